#pragma once
// What the widget kinds share: the cursor in a view's client pixels, the outline of a rectangle, and the core
// library's widget icons and hand cursors.
#include <atltypes.h>

#include <vector>

#include "kyfoundation/Vector.h"

namespace Ky {

class KyvView;
class KyvRenderingContext;

// (-1, -1) without a view, so that nothing is hit.
CPoint CursorInView(const KyvView* view);
void DrawOutline(KyvRenderingContext* rc, const CRect& rect, const vector4& colour);
// Registers the fourteen icons and the two hand cursors once.
void RegisterWidgetResources();

}  // namespace Ky
