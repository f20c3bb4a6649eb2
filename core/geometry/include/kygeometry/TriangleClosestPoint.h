#pragma once
// The point of a triangle nearest to a point, or to where a line crosses the triangle's plane.
#include <opennurbs.h>

#include <utility>

#include "kygeometry/PointRelation.h"

namespace Ky {

// where: Inside, a vertex or an edge relation; coords (s, t): result = a + s (b - a) + t (c - a).
// Either output may be null.
ON_3dPoint KyaClosestPointOnTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b,
                                     const ON_3dPoint& c, PointRelation* where, std::pair<double, double>* coords);

// The triangle point nearest to the line's crossing with the triangle's plane; a line parallel to the
// plane is taken at its start (parameter 0). lineParameter may be null.
ON_3dPoint CalcNearestPointOnTriangle(const ON_Line& line, const ON_3dPoint triangle[3], double* lineParameter);

}  // namespace Ky
