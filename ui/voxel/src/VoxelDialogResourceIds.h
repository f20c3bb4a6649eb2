#pragma once
// Resource ids of the voxel dialog.
#define IDD_KYUI_VOXEL_DIALOG 2082

#define IDC_KYUI_VOXEL_PRESET 2078
// Group boxes: preset, display setting, range, threshold, gradation, colour map, picked items.
#define IDC_KYUI_VOXEL_GROUP_FIRST 3100
#define IDC_KYUI_VOXEL_GROUP_RANGE 3102
#define IDC_KYUI_VOXEL_GROUP_LAST 3106
// Labels 3000-3010; 3004 shows the threshold as a continuous value.
#define IDC_KYUI_VOXEL_LABEL_FIRST 3000
#define IDC_KYUI_VOXEL_CONTINUOUS 3004
#define IDC_KYUI_VOXEL_LABEL_LAST 3010
// Edits: brightness, range min, range max, threshold, gradation start, end, start alpha, end alpha.
#define IDC_KYUI_VOXEL_BRIGHTNESS 3200
#define IDC_KYUI_VOXEL_RANGE_MIN 3201
#define IDC_KYUI_VOXEL_RANGE_MAX 3202
#define IDC_KYUI_VOXEL_THRESHOLD 3203
#define IDC_KYUI_VOXEL_GRADATION_MIN 3204
#define IDC_KYUI_VOXEL_GRADATION_MAX 3205
#define IDC_KYUI_VOXEL_ALPHA_MIN 3206
#define IDC_KYUI_VOXEL_ALPHA_MAX 3207
#define IDC_KYUI_VOXEL_SPIN_BRIGHTNESS 3210
// Spins of 3201-3205, in that order.
#define IDC_KYUI_VOXEL_SPIN_FIRST 3300
#define IDC_KYUI_VOXEL_SPIN_LAST 3304
#define IDC_KYUI_VOXEL_SLIDER_THRESHOLD 3400
#define IDC_KYUI_VOXEL_SLIDER_MIN 3401
#define IDC_KYUI_VOXEL_SLIDER_MAX 3402
// Mode boxes: boundary surface, gradation, colour map; then invert.
#define IDC_KYUI_VOXEL_CHECK_V 3500
#define IDC_KYUI_VOXEL_CHECK_G 3501
#define IDC_KYUI_VOXEL_CHECK_M 3502
#define IDC_KYUI_VOXEL_CHECK_REVERSE 3503
#define IDC_KYUI_VOXEL_REGISTER 3600
#define IDC_KYUI_VOXEL_DELETE 3601
#define IDC_KYUI_VOXEL_IMPORT 3602
#define IDC_KYUI_VOXEL_EXPORT 3603
#define IDC_KYUI_VOXEL_COLOR_V 3604
#define IDC_KYUI_VOXEL_COLOR_S 3605
#define IDC_KYUI_VOXEL_COLOR_E 3606
#define IDC_KYUI_VOXEL_COLOR_HIT 3607
#define IDC_KYUI_VOXEL_COLOR_PICKED 3608
#define IDC_KYUI_VOXEL_COLOR_MAP 3610

// The range group's text with the allowed span, and the colour-map button's text.
#define IDS_KYUI_VOXEL_RANGE_GROUP 2111
#define IDS_KYUI_VOXEL_EDIT_COLOR_MAP 2120
// The texts of the file dialog that chooses a preset file.
#define IDS_KYUI_VOXEL_PRESET_FILTER 2107
#define IDS_KYUI_VOXEL_PRESET_TITLE 2109
