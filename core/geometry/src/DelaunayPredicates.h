#pragma once
// The tests of point insertion and edge legalization: a quick classification of a point clearly inside a triangle
// that gives the full test's answer, and the exact orientation and in-circle decisions that keep every triangle
// counter-clockwise.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ExactPredicates.h"
#include "kygeometry/PointRelations2D.h"
#include "opennurbs.h"

namespace Ky::DelaunayTriangulator {

// GetRelationOfPointToTriangle(tolerance, p, c), where p lies more than twice the tolerance's distance inside
// every edge line. Rounding of the orientations and of the full test's feet and crossings stays below 40 units of
// rounding of the largest coordinate, which must be a twentieth of the tolerance's distance or less.
inline PointRelation RelationOfPointToTriangle(double tolerance, ON_2dPoint const& p, ON_2dPoint const c[3])
{
    const double m = std::max(
        std::max(std::max(std::fabs(p.x), std::fabs(p.y)), std::max(std::fabs(c[0].x), std::fabs(c[0].y))),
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
    // The two triangles the flip makes must turn counter-clockwise, whatever rounding says of the crossing.
    if (ExactPredicates::Orientation(A, D, P) <= 0 || ExactPredicates::Orientation(B, P, D) <= 0) return false;
    const double ux = D.x - P.x, uy = D.y - P.y;
    const double wx = B.x - A.x, wy = B.y - A.y;
    double s, tt;
    if (!Crossing(epsilon, P, A, ux, uy, wx, wy, s, tt)) return false;
    if (!ClearOfTheEnds(tolerance, std::min(s, 1.0 - s), wx, wy) ||
        !ClearOfTheEnds(tolerance, std::min(tt, 1.0 - tt), ux, uy)) {
        const double ms = tolerance / ON_Length2d(wx, wy);
        const double mt = tolerance / ON_Length2d(ux, uy);
        if (std::fabs(s) < ms || std::fabs(s - 1.0) < ms || std::fabs(tt) < mt || std::fabs(tt - 1.0) < mt)
            return false;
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
    if (specials == 0 && ExactPredicates::InCircle(P, A, B, D) <= 0) return false;
    return FlipsOnceInsideTheCircle(tolerance, epsilon, P, A, B, D, ka, kb, kp, kd, specials);
}

// Whether the segment from P to D crosses AB inside both, clear of all four ends by the tolerance: a flip of AB
// then brings a constraint from P closer to its end.
inline bool CrossesClearOfTheEnds(double tolerance, double epsilon, ON_2dPoint const& P, ON_2dPoint const& A,
                                  ON_2dPoint const& B, ON_2dPoint const& D)
{
    if (ExactPredicates::Orientation(A, D, P) <= 0 || ExactPredicates::Orientation(B, P, D) <= 0) return false;
    const ON_2dVector u = D - P;
    const ON_2dVector w = B - A;
    double s, tt;
    if (!Crossing(epsilon, P, A, u.x, u.y, w.x, w.y, s, tt)) return false;
    const double ms = tolerance / w.Length();
    const double mt = tolerance / u.Length();
    return std::fabs(s) >= ms && std::fabs(s - 1.0) >= ms && std::fabs(tt) >= mt && std::fabs(tt - 1.0) >= mt;
}

// Whether splitting the edge BC of the counter-clockwise triangle (B, C, F) at x, with D the far corner across it
// (null on a border), leaves every piece counter-clockwise; and whether flipping BC does.
inline bool SplitKeepsTurning(ON_2dPoint const& B, ON_2dPoint const& C, ON_2dPoint const& F, ON_2dPoint const* D,
                              ON_2dPoint const& x)
{
    if (ExactPredicates::Orientation(B, x, F) <= 0 || ExactPredicates::Orientation(x, C, F) <= 0) return false;
    return !D || (ExactPredicates::Orientation(C, x, *D) > 0 && ExactPredicates::Orientation(x, B, *D) > 0);
}
inline bool FlipKeepsTurning(ON_2dPoint const& B, ON_2dPoint const& C, ON_2dPoint const& F, ON_2dPoint const& D)
{
    return ExactPredicates::Orientation(B, D, F) > 0 && ExactPredicates::Orientation(C, F, D) > 0;
}

// The relation of p to the triangle c that point insertion may act on, from the one found with the tolerance:
// splitting the triangle, or the edge with the far corner across it (null on a border), must leave every piece
// counter-clockwise by exact orientation. A point near an edge whose split would turn a piece goes inside where it
// lies inside, onto the edge where it lies exactly on one; Outside says p lies outside c and must be located anew.
// far(i) gives the far corner across edge i, or null; it is asked only for edges p may be put on.
template <class Far>
PointRelation ExactRelation(PointRelation relation, ON_2dPoint const& p, ON_2dPoint const c[3], Far const& far)
{
    const int r = static_cast<int>(relation);
    if (r >= 2 && r <= 4) return relation;
    int o[3];
    for (int i = 0; i < 3; ++i) o[i] = ExactPredicates::Orientation(c[i], c[i == 2 ? 0 : i + 1], p);
    auto splits = [&](int i) {
        const int j = i == 2 ? 0 : i + 1, k = j == 2 ? 0 : j + 1;
        if (o[j] <= 0 || o[k] <= 0) return false;
        ON_2dPoint const* d = far(i);
        return !d || (ExactPredicates::Orientation(*d, c[j], p) > 0 && ExactPredicates::Orientation(c[i], *d, p) > 0);
    };
    if (r >= 5 && splits(r - 5)) return relation;
    if (o[0] < 0 || o[1] < 0 || o[2] < 0) return PointRelation::Outside;
    const int zeros = (o[0] == 0) + (o[1] == 0) + (o[2] == 0);
    if (zeros == 0) return PointRelation::Inside;
    for (int i = 0; i < 3; ++i) {
        if (o[i] != 0) continue;
        // On two edge lines: the corner between them.
        if (zeros > 1) return static_cast<PointRelation>(2 + (o[i == 0 ? 2 : i - 1] == 0 ? i : i + 1) % 3);
        return static_cast<PointRelation>(5 + i);
    }
    return PointRelation::Outside;
}

}  // namespace Ky::DelaunayTriangulator
