#pragma once
// The UI library's module: its instance handle, through which its dialogs, bitmaps, cursors and strings are
// reached (Ky::ResourceHandleSwapper), and the default colour list of its colour maps.
#include <opennurbs_color.h>

#include <vector>

#include "windows.h"

namespace KyUI {

// Kyrandel_UI's module handle, stored when the library is loaded.
HINSTANCE GetKyrandelUIInstanceHandle();

// Blue (alpha 0) and red (alpha 10), built when the library loads.
const std::vector<ON_Color>& GetDefaultColorList();

}  // namespace KyUI
