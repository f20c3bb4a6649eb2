#pragma once
// The outline of what a set of triangle meshes covers when projected onto a plane, as polygons with holes.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>
#include <boost/geometry/core/cs.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/register/point.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <vector>

#include "kygeometry/TrimmedFace2D.h"

BOOST_GEOMETRY_REGISTER_POINT_2D(ON_2dPoint, double, boost::geometry::cs::cartesian, x, y)

namespace Ky {

namespace GeometryImple {

// Clockwise outer rings, counter-clockwise holes, every ring closed (its last point repeats the first).
using ProjectedPolygon = boost::geometry::model::polygon<ON_2dPoint, true, true>;
using ProjectedMultiPolygon = boost::geometry::model::multi_polygon<ProjectedPolygon>;

// Unites the meshes' projected triangles into `out` (not cleared first). Points go to (p . X, p . Y) of the
// plane's axes; triangles seen edge-on take no part and null meshes are skipped. False when a boundary could
// not be traced; `out` then holds the meshes united before.
bool KyaGetProjectedLoops(const ON_Plane& plane,
                          const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes,
                          ProjectedMultiPolygon& out);

}  // namespace GeometryImple

// The same outline as one face per polygon; `faces` is replaced on success only.
bool KyaGetProjectedLoops(const ON_Plane& plane,
                          const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes,
                          std::vector<TrimmedFace2D>& faces);

// The most frequent label; ties go to the smallest, an empty list gives 0.
std::size_t KyaGetLargestClusterLabel(const std::vector<std::size_t>& labels);

}  // namespace Ky
