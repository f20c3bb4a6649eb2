#pragma once
// The standard view directions; the numbers are fixed (they come through the program's command interface).
#include <opennurbs.h>

namespace Ky {

enum EViewDirection : int {
    VIEW_TOP = 0,
    VIEW_TOP_TURNED = 1,
    VIEW_RIGHT = 2,
    VIEW_RIGHT_TURNED = 3,
    VIEW_BACK_TURNED = 4,
    VIEW_FRONT = 5,
    VIEW_ISO = 6,
    VIEW_ISO_BELOW = 7,
    VIEW_ISO_FRONT_LEFT = 8,
    VIEW_ISO_BACK_LEFT = 9,
    VIEW_ISO_SAME = 10,
    VIEW_ISO_FRONT_RIGHT = 11,
    VIEW_BOTTOM = 12,
    VIEW_LEFT = 13,
    VIEW_BACK = 14,
};

// The world directions that become the screen's right and up; false outside 0 ... 14.
bool GetViewDirectionAxes(int direction, ON_3dVector& right, ON_3dVector& up);

}  // namespace Ky
