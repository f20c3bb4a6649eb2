// The processor test of IsOcclusionCulled: the mesh's triangles against the normalized-device cube.
#include "kyrender/KyvRenderingContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "kygeometry/PointRelations2D.h"
#include "kyrender/KyvView.h"

namespace Ky {

namespace {

constexpr double kTolerance = 1e-12;

bool InCube(const ON_3dPoint& p)
{
    return std::fabs(p.x) <= 1.0 && std::fabs(p.y) <= 1.0 && std::fabs(p.z) <= 1.0;
}

// The point of clip-space segment ab on the near plane z = -w.
ON_4dPoint CutAtNearPlane(const ON_4dPoint& a, const ON_4dPoint& b)
{
    const double da = a.z + a.w, db = b.z + b.w;
    if (da == db) throw std::runtime_error("cannot find intersection.");
    const double t = da / (da - db);
    return ON_4dPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w));
}

ON_3dPoint Normalized(const ON_4dPoint& c)
{
    return ON_3dPoint(c.x / c.w, c.y / c.w, c.z / c.w);
}

bool SegmentsCross(const ON_2dPoint& a, const ON_2dPoint& b, const ON_2dPoint& c, const ON_2dPoint& d)
{
    auto side = [](const ON_2dPoint& p, const ON_2dPoint& q, const ON_2dPoint& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// A convex polygon in normalized coordinates, all of it at depth -1 or more: whether it meets the cube.
bool PolygonMeetsCube(const std::vector<ON_3dPoint>& polygon)
{
    ON_BoundingBox box;
    for (const ON_3dPoint& p : polygon) {
        if (InCube(p)) return true;
        box.Set(p, box.IsValid() ? TRUE : FALSE);
    }
    // Apart from the cube by its box: no overlap.
    if (!box.IsValid() || box.m_min.x > 1 || box.m_max.x < -1 || box.m_min.y > 1 || box.m_max.y < -1 ||
        box.m_min.z > 1 || box.m_max.z < -1)
        return false;
    // The square's corners inside a fan triangle of the polygon, or the polygon's edges crossing the square.
    const ON_2dPoint corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
        const ON_2dPoint triangle[3] = {ON_2dPoint(polygon[0].x, polygon[0].y), ON_2dPoint(polygon[i].x, polygon[i].y),
                                        ON_2dPoint(polygon[i + 1].x, polygon[i + 1].y)};
        for (const ON_2dPoint& c : corners)
            if (GetRelationOfPointToTriangle(kTolerance, c, triangle) != PointRelation::Outside) return true;
    }
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ON_3dPoint& a = polygon[i];
        const ON_3dPoint& b = polygon[(i + 1) % polygon.size()];
        for (int k = 0; k < 4; ++k)
            if (SegmentsCross(ON_2dPoint(a.x, a.y), ON_2dPoint(b.x, b.y), corners[k], corners[(k + 1) % 4]))
                return true;
    }
    return false;
}

}  // namespace

bool IsOcclusionCulledOnProcessor(const KyvRenderingContext& rc, const KyaMeshPrimitive& mesh, bool perspective)
{
    const auto vertices = mesh.GetVertexArray();
    const auto triangles = mesh.GetVertexIndexArray();
    if (!vertices || !triangles) return true;
    std::vector<ON_3dPoint> points;
    std::vector<ON_4dPoint> clip;
    if (perspective)
        rc.CalcWorldToClippingCoordinate(*vertices, clip);
    else
        rc.CalcWorldToViewVolume(*vertices, points);
    for (const auto& t : *triangles) {
        std::vector<ON_3dPoint> polygon;
        if (perspective) {
            // Cut in clip space at the near plane (z = -w), before the division: what lies behind the eye
            // (w <= 0) is all on the far side of it, so the kept part divides by a positive w.
            const std::array<ON_4dPoint, 3> c{clip[t.index[0]], clip[t.index[1]], clip[t.index[2]]};
            for (int i = 0; i < 3; ++i) {
                const ON_4dPoint& a = c[i];
                const ON_4dPoint& b = c[(i + 1) % 3];
                const bool aIn = a.z >= -a.w, bIn = b.z >= -b.w;
                if (aIn && a.w > 0) {
                    const ON_3dPoint p = Normalized(a);
                    if (InCube(p)) return false;
                    polygon.push_back(p);
                }
                if (aIn != bIn) {
                    const ON_4dPoint cut = CutAtNearPlane(a, b);
                    if (cut.w > 0) polygon.push_back(Normalized(cut));
                }
            }
            if (polygon.size() < 3) continue;
        } else {
            polygon = {points[t.index[0]], points[t.index[1]], points[t.index[2]]};
            if (InCube(polygon[0]) || InCube(polygon[1]) || InCube(polygon[2])) return false;
        }
        if (PolygonMeetsCube(polygon)) return false;
    }
    return true;
}

}  // namespace Ky
