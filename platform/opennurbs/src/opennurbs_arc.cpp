/*
 * Represents an arc as a circle plus the angle interval m_angle, in radians, measured from the
 * plane's x axis towards its y axis. The constructors forward to the Create overloads and drop
 * their result, so IsValid is the way to learn whether one succeeded. Overloads given a circle,
 * plane or centre all end in the interval form of Create, while those given points fit the circle
 * first and start the interval at 0. Points, length and boxes are then derived from the circle and
 * that interval.
 */
#include "opennurbs_arc.h"

#include <algorithm>

ON_Arc::ON_Arc(const ON_Circle& c, double a)
{
    Create(c, a);
}
ON_Arc::ON_Arc(const ON_Circle& c, ON_Interval i)
{
    Create(c, i);
}
ON_Arc::ON_Arc(const ON_Plane& p, double r, double a)
{
    Create(p, r, a);
}
ON_Arc::ON_Arc(const ON_3dPoint& C, double r, double a)
{
    Create(C, r, a);
}
ON_Arc::ON_Arc(const ON_Plane& p, const ON_3dPoint& C, double r, double a)
{
    Create(p, C, r, a);
}
ON_Arc::ON_Arc(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R)
{
    Create(P, Q, R);
}
ON_Arc::ON_Arc(const ON_3dPoint& P, const ON_3dVector& Pdir, const ON_3dPoint& Q)
{
    Create(P, Pdir, Q);
}

bool ON_Arc::Create(const ON_Circle& c, double a)
{
    return Create(c, ON_Interval(0.0, a));
}

bool ON_Arc::Create(const ON_Circle& c, ON_Interval I)
{
    plane = c.plane;
    // The equation is recomputed from the plane's origin and axes, so a stale one in the incoming
    // circle is not carried over.
    plane.UpdateEquation();
    radius = c.radius;
    m_angle = I;
    // A decreasing interval is turned into the same path on the flipped circle. (0, -1) is swapped
    // to (-1, 0) and reversed to (0, 1), and angle 1 on the flipped circle is the point that was
    // at -1. The arc is set, yet the result is false.
    if (m_angle.IsDecreasing()) {
        m_angle.Swap();
        Reverse();
        return false;
    }
    if (m_angle.Length() > 2.0 * ON_PI) {
        // The start is kept and the end is cut back to one full turn: (1, 9) becomes (1, 1 + 2pi),
        // again with a false result.
        m_angle.m_t[1] = m_angle.m_t[0] + 2.0 * ON_PI;
        return false;
    }
    return IsValid();
}

bool ON_Arc::Create(const ON_Plane& p, double r, double a)
{
    return Create(ON_Circle(p, r), a);
}
bool ON_Arc::Create(const ON_3dPoint& C, double r, double a)
{
    ON_Plane p;
    p.CreateFromNormal(C, ON_3dVector::ZAxis);
    return Create(ON_Circle(p, r), a);
}
bool ON_Arc::Create(const ON_Plane& p, const ON_3dPoint& C, double r, double a)
{
    return Create(ON_Circle(p, C, r), a);
}

bool ON_Arc::Create(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R)
{
    double a = 0.0;
    // The fitted circle has P at angle 0, so the angle found for R is the arc's whole sweep, with
    // Q passed on the way.
    bool rc = ON_Circle::Create(P, Q, R) && ON_Circle::ClosestPointTo(R, &a) && a > 0.0;
    if (rc) {
        m_angle.Set(0.0, a);
        rc = IsValid();
    }
    // On failure the arc gets a zero radius and an empty interval, so no half-built circle
    // remains.
    if (!rc) {
        plane = ON_Plane::World_xy;
        radius = 0.0;
        m_angle.Set(0.0, 0.0);
    }
    return rc;
}

bool ON_Arc::Create(const ON_3dPoint& P, const ON_3dVector& Pdir, const ON_3dPoint& Q)
{
    double a = 0.0;
    if (!ON_Circle::Create(P, Pdir, Q) || !ON_Circle::ClosestPointTo(Q, &a)) return false;
    m_angle.Set(0.0, a);
    // An angle near 0 or a full turn means that Q coincides with P, which leaves no arc to define.
    // Unlike the three-point form, a failure here does not reset the members.
    if (a <= ON_ZERO_TOLERANCE || a >= 2.0 * ON_PI - ON_ZERO_TOLERANCE) return false;
    return IsValid();
}

bool ON_Arc::IsValid() const
{
    const double a = AngleRadians();
    return ON_Circle::IsValid() && m_angle.IsValid() && a > ON_ZERO_TOLERANCE && a <= 2.0 * ON_PI + ON_ZERO_TOLERANCE;
}

bool ON_Arc::IsCircle() const
{
    return std::fabs(std::fabs(AngleRadians()) - 2.0 * ON_PI) <= ON_ZERO_TOLERANCE;
}
double ON_Arc::AngleRadians() const
{
    return m_angle[1] - m_angle[0];
}
double ON_Arc::AngleDegrees() const
{
    return AngleRadians() * 180.0 / ON_PI;
}
ON_Interval ON_Arc::DomainDegrees() const
{
    const double d = 180.0 / ON_PI;
    return ON_Interval(m_angle[0] * d, m_angle[1] * d);
}

bool ON_Arc::SetAngleRadians(double a)
{
    if (a < 0.0) {
        const double a0 = m_angle[0];
        // A negative sweep keeps the start point and runs the other way. From (1, 2) with a = -0.5
        // the interval becomes (0.5, 1), then (-1, -0.5) on the flipped circle, which still starts
        // at the old angle 1.
        m_angle.Set(a0 + a, a0);
        Reverse();
    } else {
        m_angle.m_t[1] = m_angle.m_t[0] + a;
    }
    // The angle is already stored at this point; false only reports that it exceeds a full turn.
    return std::fabs(m_angle.Length()) <= 2.0 * ON_PI;
}

bool ON_Arc::SetAngleDegrees(double a)
{
    return SetAngleRadians(a * ON_PI / 180.0);
}

bool ON_Arc::SetAngleIntervalRadians(ON_Interval I)
{
    // The negated comparison also refuses a NaN length. A refused interval leaves the arc
    // unchanged.
    if (!I.IsIncreasing() || !(I.Length() < (1.0 + ON_SQRT_EPSILON) * 2.0 * ON_PI)) return false;
    m_angle = I;
    return true;
}

bool ON_Arc::Trim(ON_Interval D)
{
    if (!D.IsIncreasing() || D.Length() > 2.0 * ON_PI + ON_ZERO_TOLERANCE) return false;
    // An excess within the tolerance is trimmed to exactly one turn.
    if (D.Length() > 2.0 * ON_PI) D.m_t[1] = D.m_t[0] + 2.0 * ON_PI;
    m_angle = D;
    return true;
}

bool ON_Arc::Reverse()
{
    // Both halves are needed: the interval (0.5, 2) becomes (-2, -0.5) while the circle flips its
    // direction, so the points stay put and only the travel reverses.
    m_angle.Reverse();
    return ON_Circle::Reverse();
}

double ON_Arc::Length() const
{
    return std::fabs(AngleRadians() * radius);
}
ON_3dPoint ON_Arc::StartPoint() const
{
    return PointAt(m_angle[0]);
}
ON_3dPoint ON_Arc::MidPoint() const
{
    return PointAt(m_angle.Mid());
}
ON_3dPoint ON_Arc::EndPoint() const
{
    return PointAt(m_angle[1]);
}

bool ON_Arc::ClosestPointTo(const ON_3dPoint& P, double* t) const
{
    double s = 0.0;
    if (!ON_Circle::ClosestPointTo(P, &s)) return false;
    // Measured from the arc start, modulo 2pi.
    s -= m_angle[0];
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn to
    // bring s into [0, 2pi).
    s = std::fmod(s, 2.0 * ON_PI);
    if (s < 0.0) s += 2.0 * ON_PI;
    const double length = AngleRadians();
    // Past the arc's end the nearer end point wins. The gap's middle lies at length / 2 + pi: for
    // a 90 degree arc that is 225 degrees, so 180 snaps to the end and 300 to the start.
    if (s > length) s = (s > 0.5 * length + ON_PI) ? 0.0 : length;
    if (t) *t = m_angle[0] + s;
    return true;
}

ON_3dPoint ON_Arc::ClosestPointTo(const ON_3dPoint& P) const
{
    // The start angle is the fallback if no closest parameter can be found.
    double t = m_angle[0];
    ClosestPointTo(P, &t);
    return PointAt(t);
}

ON_BoundingBox ON_Arc::BoundingBox() const
{
    ON_BoundingBox b;
    GetBoundingBox(b, false);
    return b;
}

bool ON_Arc::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    return ON_BoundingBoxToArrays(BoundingBox(), boxmin, boxmax, bGrowBox);
}

bool ON_Arc::GetBoundingBox(ON_BoundingBox& bbox, bool bGrowBox) const
{
    if (IsCircle()) {
        const ON_BoundingBox c = ON_Circle::BoundingBox();
        if (bGrowBox && bbox.IsValid())
            bbox.Union(c);
        else
            bbox = c;
        return bbox.IsValid();
    }
    // End points plus every axis extreme inside the angle interval.
    ON_BoundingBox b;
    b.Set(StartPoint(), false);
    b.Set(EndPoint(), true);
    for (int k = 0; k < 3; ++k) {
        // Coordinate k varies as xaxis[k] * cos t + yaxis[k] * sin t, which peaks at this angle
        // and bottoms out half a turn later. In the world xy plane that gives 0 and pi for x, pi/2
        // and 3pi/2 for y. For z both arguments are 0, which merely adds another point of the arc.
        const double t0 = std::atan2(plane.yaxis[k], plane.xaxis[k]);
        for (double t : {t0, t0 + ON_PI}) {
            double s = std::fmod(t - m_angle[0], 2.0 * ON_PI);
            if (s < 0.0) s += 2.0 * ON_PI;
            if (s <= AngleRadians()) b.Set(PointAt(m_angle[0] + s), true);
        }
    }
    if (bGrowBox && bbox.IsValid())
        bbox.Union(b);
    else
        bbox = b;
    return bbox.IsValid();
}
