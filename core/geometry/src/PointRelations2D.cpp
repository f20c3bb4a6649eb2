/*
 * Classifies a 2D point against a segment, a triangle or a closed polygon. The triangle and
 * polygon tests first look for a boundary hit with IsPointOnLine, and only then count the edges
 * that a ray to the right crosses, odd meaning inside. The order matters because the ray count has
 * no tolerance of its own. The tolerance is compared with squared distances, so it must be given
 * as a square.
 */
#include "kygeometry/PointRelations2D.h"

namespace Ky {

namespace {

double SquaredDistance(const ON_2dPoint& p, const ON_2dPoint& q)
{
    return (p - q).LengthSquared();
}

// Half-open rule: an edge counts when p.y lies between its end heights (one end at or below, the other
// above) and the edge crosses that height strictly right of p.
bool RayCrosses(const ON_2dPoint& p, const ON_2dPoint& a, const ON_2dPoint& b)
{
    // Horizontal edges leave here, so the division below never sees b.y == a.y. A vertex exactly
    // at p.y counts as below, so two edges passing through it give one crossing.
    if ((a.y <= p.y) == (b.y <= p.y)) return false;
    const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    return x > p.x;
}

}  // namespace

bool IsPointOnLine(double tolerance, const ON_2dPoint& p, const ON_2dPoint& a, const ON_2dPoint& b)
{
    const ON_2dVector e = b - a;
    const double L = e.LengthSquared();
    const double k = (p - a) * e;
    if (k < 0.0) {
        if (k * k / L > tolerance) return false;
        return SquaredDistance(p, a) < tolerance;
    }
    if (k > L) {
        // Overshoot past b as a share of the edge. With e = (4, 0) and p at 5 along it, k = 20, L
        // = 16 and over = 0.25, so over * over * L = 1, the squared overshoot.
        const double over = k / L - 1.0;
        if (over * over * L > tolerance) return false;
        return SquaredDistance(p, b) < tolerance;
    }
    // With a == b the quotient is 0/0 and the comparison below fails.
    const ON_2dPoint foot = a + (k / L) * e;
    return SquaredDistance(p, foot) < tolerance;
}

PointRelation GetRelationOfPointToTriangle(double tolerance, const ON_2dPoint& p, const ON_2dPoint triangle[3])
{
    for (int i = 0; i < 3; ++i) {
        const ON_2dPoint& a = triangle[i];
        const ON_2dPoint& b = triangle[(i + 1) % 3];
        if (!IsPointOnLine(tolerance, p, a, b)) continue;
        // The arithmetic on the enum needs the three vertex values, and likewise the three edge
        // values, to be consecutive.
        if (SquaredDistance(p, a) < tolerance) return PointRelation(int(PointRelation::OnVertex0) + i);
        if (SquaredDistance(p, b) < tolerance) return PointRelation(int(PointRelation::OnVertex0) + (i + 1) % 3);
        return PointRelation(int(PointRelation::OnEdge01) + i);
    }
    int crossings = 0;
    for (int i = 0; i < 3; ++i)
        if (RayCrosses(p, triangle[i], triangle[(i + 1) % 3])) ++crossings;
    return crossings % 2 ? PointRelation::Inside : PointRelation::Outside;
}

int GetRelationOfPointToPolygon(double tolerance, const ON_2dPoint& p, const std::vector<ON_2dPoint>& polygon)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
        if (IsPointOnLine(tolerance, p, polygon[i], polygon[(i + 1) % n])) return 0;
    // Must come before n - 1 below, which would wrap for an empty polygon.
    if (n == 0) return -1;
    int crossings = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (RayCrosses(p, polygon[j], polygon[i])) ++crossings;
    return crossings % 2 ? 1 : -1;
}

}  // namespace Ky
