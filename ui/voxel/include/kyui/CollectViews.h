#pragma once
// KyUI::CollectViews: the open 3D views that the voxel and channel dialogs bring their settings to.
#include <vector>

namespace Ky {
class KyvView;
}

namespace KyUI {

// Appends the 3D view of every MDI child frame of the application's MDI main window (the child's first
// window, when it is a view), in window order; true when any was appended. `views` is not cleared.
bool CollectViews(std::vector<Ky::KyvView*>& views);

}  // namespace KyUI
