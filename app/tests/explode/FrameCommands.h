#pragma once
// Commands sent to the running program's main frame as its menus send them, and their menu state.
#include <afxwin.h>

#include "merovant/BOMInstance.h"

namespace ExplodeTest {

// WM_COMMAND to the main frame (a disabled command is ignored there, as a menu's would be), then the events.
void Menu(UINT id);
// The item's state as the frame's routing of CN_UPDATE_COMMAND_UI leaves it.
bool Enabled(UINT id);
// The instance's transform, the identity when it has none.
ON_Xform TransformOf(const BOMInstance* instance);

}  // namespace ExplodeTest
