#pragma once
// Relations of a plane point to a segment, a triangle and a polygon. The tolerance is compared with
// squared distances: a point counts as on a segment or a vertex when its squared distance is below it.
#include <opennurbs.h>

#include <vector>

#include "kygeometry/PointRelation.h"

namespace Ky {

// Whether p lies on the segment ab; a segment with a == b holds no point.
bool IsPointOnLine(double tolerance, const ON_2dPoint& p, const ON_2dPoint& a, const ON_2dPoint& b);

// A vertex or edge relation when p lies on an edge (edges tried in order 01, 12, 20), else Inside or
// Outside by an even-odd ray count towards +x.
PointRelation GetRelationOfPointToTriangle(double tolerance, const ON_2dPoint& p, const ON_2dPoint triangle[3]);

// 1 inside, 0 on the boundary, -1 outside; the polygon closes from its last point to its first.
int GetRelationOfPointToPolygon(double tolerance, const ON_2dPoint& p, const std::vector<ON_2dPoint>& polygon);

}  // namespace Ky
