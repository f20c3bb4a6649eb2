#pragma once
// Strings and dialogs of the external control, print data, OBJ export, settings and attribute commands.

// Dialogs.
#define IDD_APP_SETTING 316
#define IDD_ATTR_SETTING 320

// Controls of the settings dialog.
#define IDC_USE_DEFAULT_TEMPLATE 1002
#define IDC_TEMPLATE_PATH 1003
#define IDC_BROWSE_TEMPLATE 1004
#define IDC_ROTATE_STEP 1005
#define IDC_ATTR_TITLES 1006
#define IDC_ADD_TITLE 1007
#define IDC_REMOVE_TITLE 1008
#define IDC_TITLE_UP 1009
#define IDC_TITLE_DOWN 1010
// Controls of the attribute dialog.
#define IDC_ATTR_LIST 1011
#define IDC_EDIT_ATTR 1012

// Strings: the numbers of the tools' strings (130-136 and on) are taken, so these lie 1000 above their messages'.
#define IDS_NO_WORK_PLANE 1131
#define IDS_NO_TEMPLATE 1133
#define IDS_COPY_FAILED 1134
#define IDS_TEMPLATE_NOT_FOUND 1138
#define IDS_ATTR_TITLE_SAVE_FAILED 1140
#define IDS_TEMPLATE_FILTER 1141
#define IDS_OBJ_FILTER 1143
#define IDS_TEMPLATE_TITLE 1147
#define IDS_OBJ_TITLE 1149
// The shell found no program for the workbook copy (the system answers SE_ERR_NOASSOC).
#define IDS_NO_WORKBOOK_PROGRAM 1160
#define IDS_OBJ_WRITE_FAILED 1161
