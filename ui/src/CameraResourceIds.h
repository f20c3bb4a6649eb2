#pragma once
// Resource ids of the camera palette.
#define IDD_KYUI_CAMERA 136
#define IDD_KYUI_CAMERA_NAME 145
#define IDR_KYUI_CAMERA_MENU 4
#define IDB_KYUI_CAMERA_ICONS 170
#define IDC_KYUI_CAMERA_TREE 2010
#define IDC_KYUI_CAMERA_ADD 2013
#define IDC_KYUI_CAMERA_NAME 2042
// Commands of the camera menu; their texts are the menu's own (string 2108 is the channel preset filter).
#define ID_KYUI_CAMERA_RENAME 2106
#define ID_KYUI_CAMERA_DELETE 2108
#define IDS_KYUI_CAMERA_XY 2084
#define IDS_KYUI_CAMERA_USER_FOLDER 2092
#define IDS_KYUI_CAMERA_NAME_FORMAT 2094
#define IDS_KYUI_CAMERA_NAME_EMPTY 2104
#define IDS_KYUI_CAMERA_DEFAULT_FOLDER 2105
#define IDS_KYUI_CAMERA_PERSPECTIVE_PXPY 2135
