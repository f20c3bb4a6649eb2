#pragma once
// Resource ids of the about boxes, the tree controls and the assembly palette.

// Dialog templates.
#define IDD_KYUI_ABOUTBOX 100
#define IDD_KYUI_ASSEMBLY 131

// Bitmaps: the grey tick without (138) and with (148) an image list, the assembly tree's icons (171).
#define IDB_KYUI_GREY_CHECK 138
#define IDB_KYUI_GREY_CHECK_IMAGELIST 148
#define IDB_KYUI_ASSEMBLY_ICONS 171

// Cursors of a drag: copy (an arrow with a plus) and refused (an arrow crossed by a red X).
#define IDC_KYUI_DRAG_COPY 134
#define IDC_KYUI_DRAG_NO 135

// Controls.
#define IDC_KYUI_ABOUT_ICON 2023
#define IDC_KYUI_ABOUT_VERSION 2080
#define IDC_KYUI_ABOUT_LEGAL 2081
#define IDC_KYUI_ASSEMBLY_TREE 2004

// Strings.
#define IDS_KYUI_VERSION_INFORMATION 2093
