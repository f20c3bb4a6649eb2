#pragma once
// Resource and command ids of the program.

// Menu 128, accelerator table 128, icon 128 and the document string: the document template's id.
#define IDR_MAINFRAME 128
// The two context menus: 0 the assembly tree's, 1 the view's part menu.
#define IDR_POPUP_MENU 318

#define ID_VIEW_MENUBAR 155
#define ID_VIEW_CAMERA_BAR 32773
#define ID_VIEW_ASSEMBLY_BAR 32774

#define ID_FILE_OPEN_PARTS 32776
#define ID_DEVELOPER_DATA 32778
#define ID_FILE_SAVE_OBJ 32779
#define ID_FILE_EXPORT_SVG 32781
#define ID_VIEW_FIT 32793
#define ID_FILE_PRINT_DATA 32796
#define ID_FILE_IMPORT_3DM 32797
#define ID_FILE_SAVE_PARTS 32798
#define ID_EDIT_UNDO_MOVE 32799
#define ID_EDIT_REDO_MOVE 32801
#define ID_EDIT_RESET_BALLOON 32816
#define ID_APP_SETTING 32820
#define ID_FILE_SAVE_PARTS_AS 32823
#define ID_EDIT_NUMERIC_MOVE 32824
#define ID_PARTS_LOCUS 32825
#define ID_PARTS_STEP_FORWARD 32826
#define ID_PARTS_STEP_BACK 32827
#define ID_PARTS_RESET_MOVE 32828
#define ID_SVG_SETTING 32829
#define ID_TREE_PROPERTY 32830
#define ID_TREE_LOCUS 32831
#define ID_TREE_STEP_FORWARD 32832
#define ID_TREE_STEP_BACK 32833
#define ID_TREE_RESET_MOVE 32834
#define ID_PARTS_PROPERTY 32836
#define ID_TREE_NUMERIC_MOVE 32838

// Tools: the pick tool, moves (mode 0 and 1), balloons, then the moves on a plane at an angle (mode = id - 32603).
#define ID_TOOL_VIEW 32601
#define ID_TOOL_MOVE 32602
#define ID_TOOL_MOVE_LOCUS 32603
#define ID_TOOL_BALLOON 32604
#define ID_TOOL_MOVE_PLANE_FIRST 32605
#define ID_TOOL_MOVE_PLANE_LAST 32631

// Balloons: the target and label dialogs with their controls, and the tool's strings.
#define IDD_SELECT_PARTS_ASSY 312
#define IDD_EDIT_LABEL 314
#define IDC_PARTS_ASSY_LIST 1000
#define IDC_LABEL_EDIT 1001
#define IDS_BALLOON_NO_TARGET 130
#define IDS_BALLOON_START 132
#define IDS_BALLOON_TARGET_TITLE 133
#define IDS_BALLOON_GUIDE 310

// Strings.
#define IDS_NOT_SAVED_EXIT 300
#define IDS_NO_CURRENT_FOLDER 301
