/*
 * Decides whether two triangles in space collide, working mainly from the signs of orientation
 * determinants. Each triangle's corners are placed against the other's plane: all strictly on one
 * side ends the test, all zero hands over to a separating-axis test in the plane. Otherwise two
 * edges of each triangle are picked and two more signs decide. The tolerance variant repeats the
 * test on shrunken triangles.
 */
#include "kygeometry/TriangleCollision.h"

#include <algorithm>
#include <cmath>

namespace Ky {

namespace {

using Triangle = std::array<ON_3dPoint, 3>;

// +1 when s lies on the side of plane (p, q, r) that (q - p) x (r - p) points to; 0 when the bound cannot tell.
int Orient(const ON_3dPoint& p, const ON_3dPoint& q, const ON_3dPoint& r, const ON_3dPoint& s)
{
    // For p = (0, 0, 0), q = (1, 0, 0), r = (0, 1, 0), s = (0, 0, 1) the determinant is 1, giving
    // +1.
    const ON_3dVector u = q - p, v = r - p, w = s - p;
    const double det = u * ON_CrossProduct(v, w);
    const double maxx = std::max({std::abs(u.x), std::abs(v.x), std::abs(w.x)});
    const double maxy = std::max({std::abs(u.y), std::abs(v.y), std::abs(w.y)});
    const double maxz = std::max({std::abs(u.z), std::abs(v.z), std::abs(w.z)});
    // Scales like the determinant itself: coordinates ten times larger multiply both by 1000.
    const double eps = 5.11071278299733e-15 * maxx * maxy * maxz;
    const double lo = std::min({maxx, maxy, maxz}), hi = std::max({maxx, maxy, maxz});
    // Keeps the triple products within double range: 1e-97 cubed is 1e-291 and 1e102 cubed is
    // 1e306.
    if (lo < 1e-97 || !(hi < 1e102)) return 0;
    if (det > eps) return 1;
    if (det < -eps) return -1;
    return 0;
}

// A corner equal to the first makes both sides of the test zero, so equality counts as degenerate too.
bool IsDegenerate(const Triangle& t)
{
    // The squared cross product is sin^2 times both squared lengths, so this catches a sine of at
    // most 1e-10 at the first corner.
    const ON_3dVector ab = t[1] - t[0], ac = t[2] - t[0];
    return ON_CrossProduct(ab, ac).LengthSquared() <= 1e-20 * ab.LengthSquared() * ac.LengthSquared();
}

bool Coplanar(const Triangle& a, const Triangle& b)
{
    const auto separates = [](const Triangle& s, const Triangle& o) {
        const ON_3dVector n = ON_CrossProduct(s[1] - s[0], s[2] - s[0]);
        for (int k = 0; k < 3; ++k) {
            // Lies in the common plane, perpendicular to one edge. Disjoint projections on one
            // such axis prove the triangles apart; both triangles' edges must be tried.
            const ON_3dVector axis = ON_CrossProduct(n, s[(k + 1) % 3] - s[k]);
            const auto range = [&](const Triangle& t) {
                const double d0 = ON_3dVector(t[0]) * axis, d1 = ON_3dVector(t[1]) * axis,
                             d2 = ON_3dVector(t[2]) * axis;
                return ON_Interval(std::min({d0, d1, d2}), std::max({d0, d1, d2}));
            };
            ON_Interval overlap;
            if (!overlap.Intersection(range(s), range(o))) return true;
        }
        return false;
    };
    return !separates(a, b) && !separates(b, a);
}

// Two edges, A to B and C to D, each running in the triangle's own corner order. Seen from the
// other plane, AB leaves the positive side and CD returns to it: signs +, -, - give pq and rp.
struct Corners {
    ON_3dPoint A, B, C, D;
};

// The corner order of the vertex-permutation form; false when every corner lies strictly on one side.
// `coplanar` is set when every sign is zero.
bool ChooseCorners(const Triangle& t, int dp, int dq, int dr, Corners& out, bool& coplanar)
{
    const ON_3dPoint &p = t[0], &q = t[1], &r = t[2];
    coplanar = false;
    if (dp > 0) {
        if (dq > 0) {
            if (dr > 0) return false;
            out = {q, r, r, p};
        } else if (dr > 0)
            out = {p, q, q, r};
        else
            out = {p, q, r, p};
    } else if (dp < 0) {
        if (dq < 0) {
            if (dr < 0) return false;
            out = {r, p, q, r};
        } else if (dr < 0)
            out = {q, r, p, q};
        else
            out = {r, p, p, q};
    } else if (dq > 0) {
        out = dr > 0 ? Corners{r, p, p, q} : Corners{q, r, p, q};
    } else if (dq < 0) {
        out = dr < 0 ? Corners{p, q, r, p} : Corners{p, q, q, r};
    } else if (dr > 0)
        out = {r, p, q, r};
    else if (dr < 0)
        out = {q, r, r, p};
    else
        coplanar = true;
    return true;
}

Triangle Shrunk(const Triangle& t, double tolerance)
{
    const ON_3dPoint g = (t[0] + t[1] + t[2]) / 3.0;
    Triangle s;
    for (int k = 0; k < 3; ++k) {
        ON_3dVector v = t[k] - g;
        // A corner closer to the centroid than the tolerance would overshoot it, so it stops
        // there.
        if (v.Length() < tolerance) {
            s[k] = g;
        } else {
            v.Unitize();
            s[k] = t[k] - tolerance * v;
        }
    }
    return s;
}

}  // namespace

bool KyaCollisionDetectionTriangleToTriangle(const Triangle& t1, const Triangle& t2)
{
    if (IsDegenerate(t1) || IsDegenerate(t2)) return false;
    Corners c1, c2;
    bool coplanar = false;
    if (!ChooseCorners(t1, Orient(t2[0], t2[1], t2[2], t1[0]), Orient(t2[0], t2[1], t2[2], t1[1]),
                       Orient(t2[0], t2[1], t2[2], t1[2]), c1, coplanar))
        return false;
    // Must come before the corners are used, as ChooseCorners leaves them unset in this case.
    if (coplanar) return Coplanar(t1, t2);
    if (!ChooseCorners(t2, Orient(t1[0], t1[1], t1[2], t2[0]), Orient(t1[0], t1[1], t1[2], t2[1]),
                       Orient(t1[0], t1[1], t1[2], t2[2]), c2, coplanar))
        return false;
    if (coplanar) return Coplanar(t1, t2);
    // A zero sign counts as no collision here.
    return Orient(c1.A, c1.B, c2.A, c2.B) == -1 && Orient(c1.C, c1.D, c2.D, c2.C) == -1;
}

bool KyaCollisionDetectionTriangleToTriangleWithTolerance(const Triangle& t1, const Triangle& t2, double tolerance)
{
    if (!KyaCollisionDetectionTriangleToTriangle(t1, t2)) return false;
    const Triangle s1 = Shrunk(t1, tolerance), s2 = Shrunk(t2, tolerance);
    return KyaCollisionDetectionTriangleToTriangle(s1, s2) && KyaCollisionDetectionTriangleToTriangle(s2, s1);
}

}  // namespace Ky
