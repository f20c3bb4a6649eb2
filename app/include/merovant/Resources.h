#pragma once
// Icon 128 of the program, drawn once the GUI is there (the about box and the frame show it).
void RegisterProgramIcon();
