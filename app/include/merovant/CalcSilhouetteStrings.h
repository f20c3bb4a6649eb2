#pragma once
// Strings of the SVG line drawing.
#define IDS_SVG_FILE_FILTER 142
#define IDS_SVG_FILE_TITLE 148
#define IDS_SVG_HLR_FAILED 3280
#define IDS_SVG_EMPTY_RESULT 3281
#define IDS_SVG_SAVE_FAILED 3282
