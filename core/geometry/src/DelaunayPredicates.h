#pragma once
// Quick forms of two tests of point insertion that give the full tests' answers: the in-circle test of edge
// legalization and the classification of a point clearly inside a triangle. Each decides by sums and products
// where its margin exceeds the rounding of both forms, and leaves the rest to the full test.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kygeometry/PointRelations2D.h"
#include "opennurbs.h"

namespace Ky::DelaunayTriangulator {

// The circumcentre c of P, A, B relative to P; D is inside when |c - P| > |D - c|. Relative to P the formula is
// the absolute one in exact arithmetic, without the cancellation that ruins it far from the origin.
inline bool InsideCircumcircleByCentre(ON_2dPoint const& P, ON_2dPoint const& A, ON_2dPoint const& B,
                                       ON_2dPoint const& D)
{
    const double ax = A.x - P.x, ay = A.y - P.y;
    const double bx = B.x - P.x, by = B.y - P.y;
    const double dx = D.x - P.x, dy = D.y - P.y;
    const double la = ax * ax + ay * ay;
    const double lb = bx * bx + by * by;
    const double dd = (by - ay) * ax - (bx - ax) * ay;
    const double cx = (la * by - lb * ay) / (2.0 * dd);
    const double cy = (lb * ax - la * bx) / (2.0 * dd);
    const double rp = cx * cx + cy * cy;
    const double rd = (dx - cx) * (dx - cx) + (dy - cy) * (dy - cy);
    return rp > rd;
}

// The same answer as InsideCircumcircleByCentre. In exact arithmetic on the differences to P, the formula's
// |c - P|^2 - |D - c|^2 is det / dd with the determinant det below and twice the area dd. With S the largest
// difference, the formula's rounding stays below about 2e-14 (S^6 / dd + S^4) and det's below 1.4e-14 S^4 while
// dd is known to a few percent; the margin takes four times that, and anything closer goes to the formula.
inline bool InsideCircumcircle(ON_2dPoint const& P, ON_2dPoint const& A, ON_2dPoint const& B, ON_2dPoint const& D)
{
    const double ax = A.x - P.x, ay = A.y - P.y;
    const double bx = B.x - P.x, by = B.y - P.y;
    const double dx = D.x - P.x, dy = D.y - P.y;
    const double s = std::max(std::max(std::max(std::fabs(ax), std::fabs(ay)), std::max(std::fabs(bx), std::fabs(by))),
                              std::max(std::fabs(dx), std::fabs(dy)));
    const double s2 = s * s;
    const double dd = (by - ay) * ax - (bx - ax) * ay;
    // Far from overflow and underflow, and the area's own rounding below a sixtieth of it.
    if (s > 1e-45 && s < 1e45 && dd > 1e-13 * s2) {
        const double la = ax * ax + ay * ay;
        const double lb = bx * bx + by * by;
        const double ld = dx * dx + dy * dy;
        const double det = dx * (la * by - lb * ay) + dy * (lb * ax - la * bx) - ld * dd;
        const double margin = 1e-13 * s2 * s2 * (s2 + dd);
        const double q = det * dd;
        if (q > margin) return true;
        if (-q > margin) return false;
    }
    return InsideCircumcircleByCentre(P, A, B, D);
}

// GetRelationOfPointToTriangle(tolerance, p, c), where p lies more than twice the tolerance's distance inside
// every edge line. Rounding of the orientations and of the full test's feet and crossings stays below 40 units of
// rounding of the largest coordinate, which must be a twentieth of the tolerance's distance or less.
inline PointRelation RelationOfPointToTriangle(double tolerance, ON_2dPoint const& p, ON_2dPoint const c[3])
{
    const double m = std::max(std::max(std::max(std::fabs(p.x), std::fabs(p.y)), std::max(std::fabs(c[0].x), std::fabs(c[0].y))),
                              std::max(std::max(std::fabs(c[1].x), std::fabs(c[1].y)), std::max(std::fabs(c[2].x), std::fabs(c[2].y))));
    bool inside = 1e-26 * m * m <= tolerance;
    for (int i = 0; i < 3 && inside; ++i) {
        ON_2dPoint const& a = c[i];
        ON_2dPoint const& b = c[i == 2 ? 0 : i + 1];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double o = ex * (p.y - a.y) - ey * (p.x - a.x);
        inside = o > 0.0 && o * o > 4.0 * tolerance * (ex * ex + ey * ey);
    }
    return inside ? PointRelation::Inside : GetRelationOfPointToTriangle(tolerance, p, c);
}

// True when a crossing at the fraction f (0 to 1/2) of a diagonal along (x, y) lies clearly farther than the
// tolerance from both ends: the plain length differs from openNURBS's scaled one by a few units of rounding, far
// inside the margin, so the exact comparisons would all say the same.
inline bool ClearOfTheEnds(double tolerance, double f, double x, double y)
{
    const double squared = x * x + y * y;
    if (!(squared > 1e-280 && squared < 1e280)) return false;
    return f > tolerance / std::sqrt(squared) * (1.0 + 1e-9);
}

// The relation of p to the triangle, decided by orientations alone when p is clearly inside or outside
// (farther than the tolerance from every edge line, so the full test would say the same).
inline PointRelation Relation(double tolerance, ON_2dPoint const& p, ON_2dPoint const c[3])
{
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const ON_2dPoint& a = c[i];
        const ON_2dPoint& b = c[i == 2 ? 0 : i + 1];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double o = ex * (p.y - a.y) - ey * (p.x - a.x);
        const bool far = o * o > tolerance * (ex * ex + ey * ey);
        if (!far) {
            inside = false;
            continue;
        }
        if (o < 0.0) return PointRelation::Outside;
    }
    return inside ? PointRelation::Inside : GetRelationOfPointToTriangle(tolerance, p, c);
}

// Where the segment from P along u meets the one from A along w, as the fractions s of w and tt of u: false when
// the two are parallel within epsilon or the crossing lies outside either.
inline bool Crossing(double epsilon, ON_2dPoint const& P, ON_2dPoint const& A, double ux, double uy, double wx,
                     double wy, double& s, double& tt)
{
    const double det = uy * wx - ux * wy;
    if (std::fabs(det) < epsilon) return false;
    s = ((A.y - P.y) * ux - (A.x - P.x) * uy) / det;
    tt = ((A.y - P.y) * wx - (A.x - P.x) * wy) / det;
    return s >= 0.0 && s <= 1.0 && tt >= 0.0 && tt <= 1.0;
}

// The rest of IsIllegalByCorners, once the circle holds D (or a corner is the enclosing triangle's): the quad must
// be convex, clear of its ends, and the enclosing corners ranked.
[[gnu::noinline]] inline bool FlipsOnceInsideTheCircle(double tolerance, double epsilon, ON_2dPoint const& P,
                                                       ON_2dPoint const& A, ON_2dPoint const& B, ON_2dPoint const& D,
                                                       int ka, int kb, int kp, int kd, int specials)
{
    const double ux = D.x - P.x, uy = D.y - P.y;
    const double wx = B.x - A.x, wy = B.y - A.y;
    double s, tt;
    if (!Crossing(epsilon, P, A, ux, uy, wx, wy, s, tt)) return false;
    if (!ClearOfTheEnds(tolerance, std::min(s, 1.0 - s), wx, wy) || !ClearOfTheEnds(tolerance, std::min(tt, 1.0 - tt), ux, uy)) {
        const double ms = tolerance / ON_Length2d(wx, wy);
        const double mt = tolerance / ON_Length2d(ux, uy);
        if (std::fabs(s) < ms || std::fabs(s - 1.0) < ms || std::fabs(tt) < mt || std::fabs(tt - 1.0) < mt) return false;
    }
    if (specials == 1) return ka != 0 || kb != 0;
    if (specials == 2) return std::abs(std::min(ka, kb)) >= std::abs(std::min(kp, kd));
    if (specials > 2) throw std::runtime_error("error in edge illegal judgement");
    return true;
}

// The in-circle and convexity decision of edge legalization, for an edge AB whose face has apex P and whose face
// across has apex D; ka to kd say which corners are the enclosing triangle's (0, or -1 to -3), not both A and B.
// The circle's test stays inline in the callers, the rest out of line: most edges pass the circle.
inline bool IsIllegalByCorners(double tolerance, double epsilon, ON_2dPoint const& P, ON_2dPoint const& A,
                               ON_2dPoint const& B, ON_2dPoint const& D, int ka, int kb, int kp, int kd)
{
    const int specials = (ka != 0) + (kb != 0) + (kp != 0) + (kd != 0);
    // Among real points the edge must fail both the circle and the convexity test; most pass the circle.
    if (specials == 0 && !InsideCircumcircle(P, A, B, D)) return false;
    return FlipsOnceInsideTheCircle(tolerance, epsilon, P, A, B, D, ka, kb, kp, kd, specials);
}

// Whether the segment from P to D crosses AB inside both, clear of all four ends by the tolerance: a flip of AB
// then brings a constraint from P closer to its end.
inline bool CrossesClearOfTheEnds(double tolerance, double epsilon, ON_2dPoint const& P, ON_2dPoint const& A,
                                  ON_2dPoint const& B, ON_2dPoint const& D)
{
    const ON_2dVector u = D - P;
    const ON_2dVector w = B - A;
    double s, tt;
    if (!Crossing(epsilon, P, A, u.x, u.y, w.x, w.y, s, tt)) return false;
    const double ms = tolerance / w.Length();
    const double mt = tolerance / u.Length();
    return std::fabs(s) >= ms && std::fabs(s - 1.0) >= ms && std::fabs(tt) >= mt && std::fabs(tt - 1.0) >= mt;
}

}  // namespace Ky::DelaunayTriangulator
