#pragma once
// The menu that holds a command.
#include "windows.h"

class CMenu;

namespace Ky {

// The menu or sub-menu that directly contains the command item, depth-first in position order;
// NULL when none does or `menu` is null.
HMENU FindMenuIncludingItem(CMenu* menu, UINT id);

}  // namespace Ky
