// The projected area by counting pixels: the triangles are filled on a GDI bitmap.
#include "kyrender/ProjectedAreaRaster.h"

#include <afxwin.h>
#include <atlimage.h>

#include <algorithm>
#include <cstdint>

#include "kyrender/WindowsHelpers.h"

namespace Ky {

// Projects the meshes along direction onto a plane through the origin, stretches the bounding box
// of the result over a bitmap, fills the triangles and returns the covered share of the bitmap
// times the box's area. Overlapping triangles count once, since they set the same pixels to the
// same colour. A larger size gives a finer estimate.
double KyaCalcProjectionAreaByRasterize(const CSize& size, const ON_3dVector& direction,
                                        const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes)
{
    if (meshes.empty() || size.cx <= 0 || size.cy <= 0) return 0.0;
    const ON_Plane plane(ON_3dPoint::Origin, direction);
    // One entry for each mesh, left empty for a null one, so that index m fits both lists in the
    // drawing loop.
    std::vector<std::vector<ON_2dPoint>> projected(meshes.size());
    ON_BoundingBox box;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        if (!meshes[m]) continue;
        const auto vertices = meshes[m]->GetVertexArray();
        if (!vertices) continue;
        projected[m].reserve(vertices->size());
        for (const ON_3dPoint& p : *vertices) {
            const ON_2dPoint q(ON_3dVector(p) * plane.xaxis, ON_3dVector(p) * plane.yaxis);
            projected[m].push_back(q);
            // The second argument is false for the first point, which starts the box, and true
            // afterwards, so later points extend it.
            box.Set(ON_3dPoint(q.x, q.y, 0.0), box.IsValid());
        }
    }
    if (!box.IsValid()) return 0.0;
    const double width = box.m_max.x - box.m_min.x, height = box.m_max.y - box.m_min.y;
    if (width * height == 0.0) return 0.0;

    ATL::CImage image;
    // The negative height asks for a top-down bitmap, whose pitch is positive and whose bits start
    // at the top row; the byte sum below needs both.
    if (!image.Create(size.cx, -size.cy, 24)) return 0.0;
    const auto hdc = GetAutoReleaseDC(image);
    if (!hdc) return 0.0;
    CDC dc;
    if (!dc.Attach(hdc.get())) return 0.0;
    // Only the auto-release holder gives the context back.
    struct Detacher {
        CDC& dc;
        ~Detacher() { dc.Detach(); }
    } detacher{dc};

    // A red of 1 on black makes a covered pixel add exactly 1 to the byte sum, so the sum is a
    // pixel count.
    CPen pen(PS_SOLID, 1, RGB(1, 0, 0));
    CBrush brush(RGB(1, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 0, 0));
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        if (!meshes[m]) continue;
        const auto triangles = meshes[m]->GetVertexIndexArray();
        if (!triangles) continue;
        const auto& points = projected[m];
        for (const auto& t : *triangles) {
            POINT corners[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                if (t.index[k] >= points.size()) {
                    valid = false;
                    break;
                }
                const ON_2dPoint& p = points[t.index[k]];
                const auto x = static_cast<LONG>((p.x - box.m_min.x) / width * size.cx);
                const auto y = static_cast<LONG>((p.y - box.m_min.y) / height * size.cy);
                // A point on the far edge of the box maps one past the end: with 100 columns it
                // gives 100, which is cut to 99.
                corners[k].x = std::clamp<LONG>(x, 0, size.cx - 1);
                corners[k].y = std::clamp<LONG>(y, 0, size.cy - 1);
            }
            if (valid) dc.Polygon(corners, 3);
        }
    }
    // The old pen and brush go back before the new ones are destroyed, as GDI objects must not be
    // deleted while selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);

    const auto* bits = static_cast<const std::uint8_t*>(image.GetBits());
    const std::size_t bytes = static_cast<std::size_t>(image.GetPitch()) * static_cast<std::size_t>(size.cy);
    std::uint64_t covered = 0;
    for (std::size_t i = 0; i < bytes; ++i) covered += bits[i];
    // On a 100 by 50 bitmap, 2500 covered pixels are half of it, so a 4 by 3 box gives an area of
    // 6.
    return static_cast<double>(covered) / size.cx / size.cy * width * height;
}

}  // namespace Ky
