// The developer message box holds its messages back while the first 3D view draws; it asks the views through the
// hook installed here when the library loads.
#include <vector>

#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {
namespace {

bool FirstViewDrawing()
{
    std::vector<KyvView*> views;
    if (!GetAllKyViews(views)) return false;
    const KyvRenderingContext* rc = views.front()->GetWindowRenderingContext();
    return rc && rc->IsDrawing();
}

const bool kViewDrawingHookInstalled = (KyuDeveloperMessageBox::ViewDrawingHook().Install(&FirstViewDrawing), true);

}  // namespace
}  // namespace Ky
