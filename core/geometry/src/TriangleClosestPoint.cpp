/*
 * Finds the triangle point closest to a given point, or to where a line meets the triangle's
 * plane.
 */
#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

ON_3dPoint KyaClosestPointOnTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                                     PointRelation* where, std::pair<double, double>* coords)
{
    const detail::Closest r = detail::OnTriangle(detail::Of(p), detail::Of(a), detail::Of(b), detail::Of(c));
    if (where) *where = r.where;
    if (coords) *coords = {r.s, r.t};
    return ON_3dPoint(r.q.x, r.q.y, r.q.z);
}

ON_3dPoint CalcNearestPointOnTriangle(const ON_Line& line, const ON_3dPoint triangle[3], double* lineParameter)
{
    double s = 0.0;
    // The line counts as infinite, so s may lie outside 0 to 1. A line parallel to the plane falls
    // back to its start point.
    if (!ON_Intersect(line, ON_Plane(triangle[0], triangle[1], triangle[2]), &s)) s = 0.0;
    if (lineParameter) *lineParameter = s;
    return KyaClosestPointOnTriangle(line.PointAt(s), triangle[0], triangle[1], triangle[2], nullptr, nullptr);
}

}  // namespace Ky
