#pragma once
// What the pick tests compare: a selection record reduced to its element, instance path and ids, and the pixels of
// the 8 x 6-unit orthographic camera their views use over 400 x 300 pixels.
#include <afxwin.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "kymodel/KymInstance.h"
#include "kymodel/KymShape.h"
#include "kyrender/KyvView.h"
#include "opennurbs.h"

namespace KyRenderTest {

struct Hit {
    const Ky::KymShape* element = nullptr;
    std::vector<const Ky::KymInstance*> path;
    std::optional<std::vector<unsigned>> ids;  // triangles, vertices, points or lines; none: the whole element
    bool operator==(const Hit&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Hit& hit)
{
    os << "{" << static_cast<const void*>(hit.element) << " path " << hit.path.size();
    if (hit.ids) {
        os << " ids";
        for (unsigned id : *hit.ids) os << " " << id;
    } else {
        os << " whole";
    }
    return os << "}";
}

// The client pixel (y down) of a world point in the view's camera.
inline CPoint PixelOf(Ky::KyvView* view, const ON_3dPoint& world)
{
    ON_Xform modelView, projection;
    double n, f;
    view->GetProjector(modelView, projection, n, f, nullptr);
    const ON_3dPoint ndc = (projection * modelView) * world;
    return CPoint(static_cast<int>(std::floor((ndc.x + 1) * 0.5 * 400)),
                  static_cast<int>(std::floor((1 - ndc.y) * 0.5 * 300)));
}

inline CRect Around(const CPoint& p, int r = 2)
{
    return CRect(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
}

}  // namespace KyRenderTest
