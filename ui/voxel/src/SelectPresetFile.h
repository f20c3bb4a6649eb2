#pragma once
// The file dialog that chooses a voxel preset file (".vop") and remembers its folder.
#include <afxwin.h>

namespace KyUI {

// An open or a save dialog in the folder last chosen; the chosen path, empty when cancelled.
CString SelectPresetFile(bool open);

}  // namespace KyUI
