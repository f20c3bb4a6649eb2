#pragma once
// String ids of the notes on the model shown.
#define IDS_ONE_FACE_NOT_MESHED 3340
#define IDS_FACES_NOT_MESHED 3341
