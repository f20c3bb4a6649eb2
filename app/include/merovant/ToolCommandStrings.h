#pragma once
// Strings of the SVG settings dialog, the balloon reset and the numeric move.
#define IDS_CONFIRM_RESET_BALLOON 137
#define IDS_XYZ_ALL_ZERO 139
// The SVG settings' tab labels, 3260 to 3266, and the check box text with %1 for a label.
#define IDS_SVG_TAB_FIRST 3260
#define IDS_SVG_EXTRACT 3267
