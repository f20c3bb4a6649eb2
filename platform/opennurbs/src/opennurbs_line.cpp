/*
 * Implements a line given by two points, used both as an infinite line and as a segment. Parameter
 * 0 is from and 1 is to; PointAt, ClosestPointTo and DistanceTo accept the whole line, while the
 * minimum and maximum distance methods keep to the segment. Closest-point projection underlies the
 * distance methods, and ON_Intersect supplies the candidate pair for two lines.
 */
#include "opennurbs_line.h"

#include <algorithm>

#include "opennurbs_intersect.h"
#include "opennurbs_plane.h"
#include "opennurbs_xform.h"

ON_Line::ON_Line() : from(0.0, 0.0, 0.0), to(0.0, 0.0, 0.0) {}
ON_Line::ON_Line(const ON_3dPoint& a, const ON_3dPoint& b) : from(a), to(b) {}

// Stores the points even when they fail the validity test, as coincident points do.
bool ON_Line::Create(const ON_3dPoint& a, const ON_3dPoint& b)
{
    from = a;
    to = b;
    return IsValid();
}

bool ON_Line::IsValid() const
{
    if (from == to) return false;
    for (int k = 0; k < 3; ++k)
        if (!ON_CV_COORDINATE_IS_VALID(from[k]) || !ON_CV_COORDINATE_IS_VALID(to[k])) return false;
    return true;
}

double ON_Line::Length() const
{
    return from.DistanceTo(to);
}

ON_3dVector ON_Line::Direction() const
{
    // Unset is tested before NaN, so it wins when both occur. The result is not scaled to unit
    // length.
    if (from.IsUnset() || to.IsUnset()) return ON_3dVector::UnsetVector;
    for (int k = 0; k < 3; ++k)
        if (std::isnan(from[k]) || std::isnan(to[k])) return ON_3dVector::NanVector;
    return to - from;
}

ON_3dVector ON_Line::Tangent() const
{
    ON_3dVector t = to - from;
    t.Unitize();
    return t;
}

// Interpolates from the nearer end, so both ends are reproduced exactly.
ON_3dPoint ON_Line::PointAt(double t) const
{
    return t < 0.5 ? from + t * (to - from) : to + (1.0 - t) * (from - to);
}

// Projects P on the infinite line, so t may fall outside 0 to 1. A line of zero length gives t =
// 0.
bool ON_Line::ClosestPointTo(const ON_3dPoint& P, double* t) const
{
    const ON_3dVector D = to - from;
    const double DoD = D * D;
    double s = 0.0;
    if (DoD > 0.0) {
        // Measuring from the nearer end reduces rounding. For (0,0,0)-(10,0,0) and P = (9,3,0),
        // the end to is nearer, so s = 1 + (-10) / 100 = 0.9.
        if ((P - from).LengthSquared() <= (P - to).LengthSquared())
            s = ((P - from) * D) / DoD;
        else
            s = 1.0 + ((P - to) * D) / DoD;
    }
    if (t) *t = s;
    return true;
}

ON_3dPoint ON_Line::ClosestPointTo(const ON_3dPoint& P) const
{
    double t = 0.0;
    ClosestPointTo(P, &t);
    return PointAt(t);
}

double ON_Line::DistanceTo(ON_3dPoint P) const
{
    return ClosestPointTo(P).DistanceTo(P);
}

double ON_Line::MinimumDistanceTo(const ON_3dPoint& P) const
{
    if (from == to) return std::min(P.DistanceTo(from), P.DistanceTo(to));
    double t = 0.0;
    ClosestPointTo(P, &t);
    return PointAt(std::clamp(t, 0.0, 1.0)).DistanceTo(P);
}

// Starts from the closest points of the infinite lines and clamps them to the segments. If they
// needed no clamping, their distance is the answer.
double ON_Line::MinimumDistanceTo(const ON_Line& L) const
{
    double a = 0.0, b = 0.0;
    const bool rc = ON_Intersect(*this, L, &a, &b);
    const double ca = std::clamp(a, 0.0, 1.0), cb = std::clamp(b, 0.0, 1.0);
    const ON_3dPoint A = PointAt(ca), B = L.PointAt(cb);
    double d = A.DistanceTo(B);
    // A clamped parameter puts A on an end point, and the best partner for that end may differ
    // from B, so it is searched for again on the other segment.
    if (!rc || ca != a) d = std::min(d, L.MinimumDistanceTo(A));
    if (!rc || cb != b) d = std::min(d, MinimumDistanceTo(B));
    if (!rc) {
        // Without a solution, as for parallel lines, a and b are still 0 and say nothing about the
        // closest pair. The minimum then involves an end point, so all four are tried.
        d = std::min({d, MinimumDistanceTo(L.from), MinimumDistanceTo(L.to), L.MinimumDistanceTo(from),
                      L.MinimumDistanceTo(to)});
    }
    return d;
}

double ON_Line::MaximumDistanceTo(const ON_3dPoint& P) const
{
    return std::max(P.DistanceTo(from), P.DistanceTo(to));
}

// Prefers a world plane parallel to the line, moved to pass through from, and builds a frame only
// for a slanted direction. A direction of (1,1,0) selects World_xy. If no component exceeds tol,
// plane is left unchanged.
bool ON_Line::InPlane(ON_Plane& plane, double tol) const
{
    const ON_3dVector d = to - from;
    if (std::fabs(d.x) <= tol && std::fabs(d.y) <= tol && std::fabs(d.z) <= tol) return false;
    if (std::fabs(d.z) <= tol) {
        plane = ON_Plane::World_xy;
    } else if (std::fabs(d.x) <= tol) {
        plane = ON_Plane::World_yz;
    } else if (std::fabs(d.y) <= tol) {
        plane = ON_Plane::World_zx;
    } else {
        const ON_3dVector X = Tangent();
        ON_3dVector Y;
        Y.PerpendicularTo(X);
        return plane.CreateFromFrame(from, X, Y);
    }
    plane.SetOrigin(from);
    return true;
}

ON_BoundingBox ON_Line::BoundingBox() const
{
    ON_BoundingBox b;
    GetBoundingBox(b, false);
    return b;
}

bool ON_Line::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    return ON_BoundingBoxToArrays(BoundingBox(), boxmin, boxmax, bGrowBox);
}

bool ON_Line::GetBoundingBox(ON_BoundingBox& bbox, bool bGrowBox) const
{
    const double pts[6] = {from.x, from.y, from.z, to.x, to.y, to.z};
    // Reads pts as two nonrational 3d points with a stride of 3.
    return bbox.Set(3, false, 2, 3, pts, bGrowBox);
}

bool ON_Line::Transform(const ON_Xform& xform)
{
    from = xform * from;
    to = xform * to;
    return true;
}

bool ON_Line::Rotate(double s, double c, const ON_3dVector& axis, const ON_3dPoint& center)
{
    ON_Xform rot;
    rot.Rotation(s, c, axis, center);
    // Recorded before the transform overwrites the ends. An end on the center must not drift
    // through rounding, so it is put back exactly afterwards.
    const bool fix_from = from == center, fix_to = to == center;
    Transform(rot);
    if (fix_from) from = center;
    if (fix_to) to = center;
    return true;
}

bool ON_Line::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    // The angle is in radians, as std::sin and std::cos expect.
    return Rotate(std::sin(angle), std::cos(angle), axis, center);
}

bool ON_Line::Translate(const ON_3dVector& delta)
{
    return Transform(ON_Xform::TranslationTransformation(delta));
}

void ON_Line::Reverse()
{
    std::swap(from, to);
}
