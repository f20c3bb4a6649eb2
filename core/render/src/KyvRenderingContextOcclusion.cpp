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

// The point of segment ab at normalized depth z.
ON_3dPoint CutAtDepth(const ON_3dPoint& a, const ON_3dPoint& b, double z)
{
    if (a.z == b.z) throw std::runtime_error("cannot find intersection.");
    const double t = (z - a.z) / (b.z - a.z);
    return a + t * (b - a);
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
    if (perspective) {
        std::vector<ON_4dPoint> clip;
        rc.CalcWorldToClippingCoordinate(*vertices, clip);
        points.reserve(clip.size());
        // Behind the eye (w <= 0) the point lies beyond depth -1 in the cut below.
        for (const ON_4dPoint& c : clip)
            points.push_back(c.w > 0 ? ON_3dPoint(c.x / c.w, c.y / c.w, c.z / c.w) : ON_3dPoint(0, 0, -2));
    } else {
        rc.CalcWorldToViewVolume(*vertices, points);
    }
    for (const auto& t : *triangles) {
        const std::array<ON_3dPoint, 3> p{points[t.index[0]], points[t.index[1]], points[t.index[2]]};
        if (InCube(p[0]) || InCube(p[1]) || InCube(p[2])) return false;
        std::vector<ON_3dPoint> polygon;
        if (perspective) {
            // The part at depth -1 or more: edges crossing the near plane are cut there.
            for (int i = 0; i < 3; ++i) {
                const ON_3dPoint& a = p[i];
                const ON_3dPoint& b = p[(i + 1) % 3];
                if (a.z >= -1.0) polygon.push_back(a);
                if ((a.z < -1.0) != (b.z < -1.0)) polygon.push_back(CutAtDepth(a, b, -1.0));
            }
            if (polygon.size() < 3) continue;
        } else {
            polygon.assign(p.begin(), p.end());
        }
        if (PolygonMeetsCube(polygon)) return false;
    }
    return true;
}

}  // namespace Ky
