#pragma once
// The point of a triangle nearest to a point, or to where a line crosses the triangle's plane.
#include <opennurbs.h>

#include <utility>

#include "kygeometry/PointRelation.h"

namespace Ky {

namespace detail {

// Plain coordinates, so that searches evaluating many triangles inline the arithmetic.
struct Xyz {
    double x, y, z;
};
inline Xyz Sub(Xyz const& a, Xyz const& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Xyz AddScaled(Xyz const& a, double s, Xyz const& v)
{
    return {a.x + v.x * s, a.y + v.y * s, a.z + v.z * s};
}
inline double Dot(Xyz const& a, Xyz const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// An edge parameter n / (n + m); 0.5 when both parts vanish.
inline double Ratio(double n, double m)
{
    return n + m == 0.0 ? 0.5 : n / (n + m);
}

struct Closest {
    Xyz q;
    PointRelation where;
    double s, t;
};

// Tests the Voronoi regions of the vertices, then of the edges, then the inside.
inline Closest OnTriangle(Xyz const& p, Xyz const& a, Xyz const& b, Xyz const& c)
{
    const Xyz ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) return {a, PointRelation::OnVertex0, 0, 0};

    const Xyz bp = Sub(p, b);
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return {b, PointRelation::OnVertex1, 1, 0};

    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        const double s = Ratio(d1, -d3);
        return {AddScaled(a, s, ab), PointRelation::OnEdge01, s, 0};
    }

    const Xyz cp = Sub(p, c);
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return {c, PointRelation::OnVertex2, 0, 1};

    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const double t = Ratio(d2, -d6);
        return {AddScaled(a, t, ac), PointRelation::OnEdge20, 0, t};
    }

    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        const double w = Ratio(d4 - d3, d5 - d6);
        return {AddScaled(b, w, Sub(c, b)), PointRelation::OnEdge12, 1 - w, w};
    }

    const double n = 1.0 / (va + vb + vc);
    const double s = vb * n, t = vc * n;
    return {AddScaled(AddScaled(a, s, ab), t, ac), PointRelation::Inside, s, t};
}

inline Xyz Of(ON_3dPoint const& p)
{
    return {p.x, p.y, p.z};
}

}  // namespace detail

// The distance from p to the triangle, as KyaClosestPointOnTriangle(...).DistanceTo(p).
inline double KyaDistanceToTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c)
{
    const detail::Xyz q = detail::OnTriangle(detail::Of(p), detail::Of(a), detail::Of(b), detail::Of(c)).q;
    return ON_Length3d(p.x - q.x, p.y - q.y, p.z - q.z);
}

// where: Inside, a vertex or an edge relation; coords (s, t): result = a + s (b - a) + t (c - a).
// Either output may be null.
ON_3dPoint KyaClosestPointOnTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                                     PointRelation* where, std::pair<double, double>* coords);

// The triangle point nearest to the line's crossing with the triangle's plane; a line parallel to the
// plane is taken at its start (parameter 0). lineParameter may be null.
ON_3dPoint CalcNearestPointOnTriangle(const ON_Line& line, const ON_3dPoint triangle[3], double* lineParameter);

}  // namespace Ky
