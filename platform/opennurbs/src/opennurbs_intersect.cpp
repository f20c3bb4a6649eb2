/*
 * Intersects lines and planes by solving small linear systems. Line pairs give parameters at which
 * the two infinite lines come closest, and ON_IntersectLineLine adds segment clamping and a
 * distance tolerance on top. Plane pairs are reduced to three planes by adding one perpendicular
 * to the common direction, then share SolvePlanes with the three-plane case.
 */
#include "opennurbs_intersect.h"

#include <algorithm>
#include <utility>

// Finds the closest points of two infinite lines, so true does not mean that they meet. For
// (0,0,0)-(2,0,0) and (1,-1,0)-(1,1,0), AA = BB = 4, AB = 0 and both right sides are 2, giving a =
// b = 0.5. The outputs are written only on success.
bool ON_Intersect(const ON_Line& lineA, const ON_Line& lineB, double* a_out, double* b_out)
{
    const ON_3dVector A = lineA.to - lineA.from, B = lineB.to - lineB.from, C = lineB.from - lineA.from;
    const double AA = A * A, AB = A * B, BB = B * B;
    // Normal equations [AA -AB; -AB BB](a,b) = (A·C, -B·C); the larger diagonal goes first.
    double m[2][2] = {{AA, -AB}, {-AB, BB}};
    const double r[2] = {A * C, -(B * C)};
    const bool swapped = AA < BB;
    // Swapping columns exchanges the unknowns, so u0 then stands for b and u1 for a, and they are
    // put back in place after the solve.
    if (swapped) {
        std::swap(m[0][0], m[0][1]);
        std::swap(m[1][0], m[1][1]);
    }
    const double mag = std::fabs(m[1][1]);
    const double ztol = std::max(mag, 1.0) * ON_EPSILON;

    // Row reduction with partial pivoting on the first column.
    int p = std::fabs(m[1][0]) > std::fabs(m[0][0]) ? 1 : 0;
    const double* row0 = m[p];
    const double* row1 = m[1 - p];
    const double r0 = r[p], r1 = r[1 - p];
    // Written as a negated comparison so that NaN fails too. This stops lines of near zero length.
    if (!(std::fabs(row0[0]) > ztol)) return false;
    const double f = row1[0] / row0[0];
    const double pivot = row1[1] - f * row0[1];
    if (!(std::fabs(pivot) > ztol)) return false;

    double a, b;
    // A shared end point gets exact parameters instead of rounded ones. The pivot tests come
    // first, so parallel lines that share an end still return false.
    if (lineA.from == lineB.from) {
        a = 0.0, b = 0.0;
    } else if (lineA.from == lineB.to) {
        a = 0.0, b = 1.0;
    } else if (lineA.to == lineB.from) {
        a = 1.0, b = 0.0;
    } else if (lineA.to == lineB.to) {
        a = 1.0, b = 1.0;
    } else {
        double u1 = (r1 - f * r0) / pivot;
        double u0 = (r0 - row0[1] * u1) / row0[0];
        a = swapped ? u1 : u0;
        b = swapped ? u0 : u1;
        const double vtol = std::max(mag, 1.0) * ON_SQRT_EPSILON;
        if (std::fabs(pivot) <= vtol) {
            // Nearly parallel: keep the answer only if no end point is clearly closer.
            const ON_3dPoint PA = lineA.PointAt(a), PB = lineB.PointAt(b);
            const double d = PA.DistanceTo(PB);
            if (d > vtol && d > ON_ZERO_TOLERANCE) {
                if (lineA.ClosestPointTo(PB).DistanceTo(PB) < 0.9 * d) return false;
                if (lineB.ClosestPointTo(PA).DistanceTo(PA) < 0.9 * d) return false;
            }
        }
    }
    if (a_out) *a_out = a;
    if (b_out) *b_out = b;
    return true;
}

bool ON_IntersectLineLine(const ON_Line& lineA, const ON_Line& lineB, double* a_out, double* b_out, double tolerance,
                          bool bIntersectSegments)
{
    double a = 0.0, b = 0.0;
    if (!ON_Intersect(lineA, lineB, &a, &b)) return false;
    if (bIntersectSegments) {
        // Clamping precedes the distance test, so the tolerance applies to points on the segments.
        a = std::clamp(a, 0.0, 1.0);
        b = std::clamp(b, 0.0, 1.0);
    }
    if (tolerance > 0.0 && lineA.PointAt(a).DistanceTo(lineB.PointAt(b)) > tolerance) return false;
    if (a_out) *a_out = a;
    if (b_out) *b_out = b;
    return true;
}

// The plane equation varies linearly along the line. Values 1 at from and -3 at to give t = 1 / 4
// = 0.25. A parallel line returns false, though t_out still receives a value.
bool ON_Intersect(const ON_Line& line, const ON_PlaneEquation& e, double* t_out)
{
    const double a = e.ValueAt(line.from), b = e.ValueAt(line.to);
    const double d = a - b;
    double t;
    bool rc = false;
    if (d == 0.0) {
        t = std::fabs(a) < std::fabs(b) ? 0.0 : (std::fabs(b) < std::fabs(a) ? 1.0 : 0.5);
    } else {
        const double r = 1.0 / d;
        // A quotient can overflow only when d is below 1 in size, and the products check that
        // without dividing.
        if (std::fabs(r) > 1.0 &&
            (std::fabs(a) >= ON_DBL_MAX * std::fabs(d) || std::fabs(b) >= ON_DBL_MAX * std::fabs(d))) {
            t = 0.5;
        } else {
            t = a / d;
            rc = true;
        }
    }
    if (t_out) *t_out = t;
    return rc;
}

bool ON_Intersect(const ON_Line& line, const ON_Plane& plane, double* t)
{
    return ON_Intersect(line, plane.plane_equation, t);
}

namespace {
bool SolvePlanes(const ON_PlaneEquation& a, const ON_PlaneEquation& b, const ON_PlaneEquation& c, ON_3dPoint& P)
{
    const double r0[3] = {a.x, a.y, a.z}, r1[3] = {b.x, b.y, b.z}, r2[3] = {c.x, c.y, c.z};
    double pivot_ratio = 0.0;
    // The constants change sides, hence the minus signs. Rank 3 means a single common point.
    return ON_Solve3x3(r0, r1, r2, -a.d, -b.d, -c.d, &P.x, &P.y, &P.z, &pivot_ratio) == 3;
}
}  // namespace

bool ON_Intersect(const ON_Plane& R, const ON_Plane& S, ON_Line& L)
{
    const ON_3dVector d = ON_CrossProduct(S.zaxis, R.zaxis);
    ON_PlaneEquation T;
    // The third plane passes midway between the origins, which keeps the chosen point near both.
    // Parallel planes give a zero direction and end in false.
    if (!T.Create(0.5 * (R.origin + S.origin), d)) return false;
    ON_3dPoint P;
    if (!SolvePlanes(R.plane_equation, S.plane_equation, T, P)) return false;
    L.from = P;
    L.to = P + d;
    return true;
}

bool ON_Intersect(const ON_Plane& R, const ON_Plane& S, const ON_Plane& T, ON_3dPoint& P)
{
    return SolvePlanes(R.plane_equation, S.plane_equation, T.plane_equation, P);
}
