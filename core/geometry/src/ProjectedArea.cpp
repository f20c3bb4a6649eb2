/*
 * Adds up the area the meshes cover when projected along a direction, using the merged polygons of
 * KyaGetProjectedLoops. Holes run opposite to outer rings, so their terms subtract. An empty list
 * gives 0, while a failed projection or an exception gives -1.
 */
#include "kygeometry/ProjectedArea.h"

#include <algorithm>
#include <cstdint>

#include "kygeometry/ProjectedLoops.h"

namespace Ky {

namespace {

// Area for a clockwise closed ring, minus the area for a counter-clockwise one.
template <typename Ring>
double RingTerm(const Ring& ring)
{
    if (ring.size() < 4) return 0.0;
    double s = 0.0;
    // Clockwise square (0,0), (0,1), (1,1), (1,0), (0,0): the only non-zero term is 1 * 2, so the
    // area is 1.
    for (std::size_t k = 1; k < ring.size(); ++k) s += (ring[k - 1].y - ring[k].y) * (ring[k - 1].x + ring[k].x);
    return 0.5 * s;
}

}  // namespace

double KyaCalcProjectionArea(const ON_3dVector& direction,
                             const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes)
{
    if (meshes.empty()) return 0.0;
    try {
        const ON_Plane plane(ON_3dPoint::Origin, direction);
        GeometryImple::ProjectedMultiPolygon polygons;
        if (!GeometryImple::KyaGetProjectedLoops(plane, meshes, polygons)) return -1.0;
        double area = 0.0;
        for (const auto& polygon : polygons) {
            area += RingTerm(polygon.outer());
            for (const auto& inner : polygon.inners()) area += RingTerm(inner);
        }
        return area;
    } catch (...) {
        return -1.0;
    }
}

}  // namespace Ky
