#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

namespace {

ON_3dPoint Report(const ON_3dPoint& q, PointRelation relation, double s, double t, PointRelation* where,
                  std::pair<double, double>* coords)
{
    if (where) *where = relation;
    if (coords) *coords = {s, t};
    return q;
}

// An edge parameter n / (n + m); 0.5 when both parts vanish.
double Ratio(double n, double m) { return n + m == 0.0 ? 0.5 : n / (n + m); }

}  // namespace

// Tests the Voronoi regions of the vertices, then of the edges, then the inside.
ON_3dPoint KyaClosestPointOnTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b,
                                     const ON_3dPoint& c, PointRelation* where, std::pair<double, double>* coords)
{
    const ON_3dVector ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0.0 && d2 <= 0.0) return Report(a, PointRelation::OnVertex0, 0, 0, where, coords);

    const ON_3dVector bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0.0 && d4 <= d3) return Report(b, PointRelation::OnVertex1, 1, 0, where, coords);

    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        const double s = Ratio(d1, -d3);
        return Report(a + s * ab, PointRelation::OnEdge01, s, 0, where, coords);
    }

    const ON_3dVector cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0.0 && d5 <= d6) return Report(c, PointRelation::OnVertex2, 0, 1, where, coords);

    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const double t = Ratio(d2, -d6);
        return Report(a + t * ac, PointRelation::OnEdge20, 0, t, where, coords);
    }

    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        const double w = Ratio(d4 - d3, d5 - d6);
        return Report(b + w * (c - b), PointRelation::OnEdge12, 1 - w, w, where, coords);
    }

    const double n = 1.0 / (va + vb + vc);
    const double s = vb * n, t = vc * n;
    return Report(a + s * ab + t * ac, PointRelation::Inside, s, t, where, coords);
}

ON_3dPoint CalcNearestPointOnTriangle(const ON_Line& line, const ON_3dPoint triangle[3], double* lineParameter)
{
    double s = 0.0;
    if (!ON_Intersect(line, ON_Plane(triangle[0], triangle[1], triangle[2]), &s)) s = 0.0;
    if (lineParameter) *lineParameter = s;
    return KyaClosestPointOnTriangle(line.PointAt(s), triangle[0], triangle[1], triangle[2], nullptr, nullptr);
}

}  // namespace Ky
