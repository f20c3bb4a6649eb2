#pragma once
// String ids of the 3dm import and of the parts-data load and save dialogs.
#define IDS_OUTPUT_FOLDER_NOT_EMPTY 136
#define IDS_3DM_FILTER 144
#define IDS_PARTS_LIST_FILTER 145
#define IDS_PLACE_INFO_FILTER 146
#define IDS_3DM_TITLE 150
#define IDS_PARTS_LIST_TITLE 151
#define IDS_PLACE_INFO_TITLE 152
#define IDS_OUTPUT_FOLDER_TITLE 153
