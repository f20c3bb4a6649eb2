#pragma once
// Strings of the SVG line drawing.
#define IDS_SVG_FILE_FILTER 142
#define IDS_SVG_FILE_TITLE 148
#define IDS_SVG_HLR_FAILED 3280
#define IDS_SVG_EMPTY_RESULT 3281
#define IDS_SVG_SAVE_FAILED 3282
// Why the hidden-line removal failed, on the line after IDS_SVG_HLR_FAILED.
#define IDS_SVG_NO_DRAWING_AREA 3283
#define IDS_SVG_NO_VIEW_MATRICES 3284
#define IDS_SVG_NO_PROJECTION 3285
#define IDS_SVG_NO_REFERENCE_LINE 3286
