/*
 * Represents a circle as a plane frame plus a radius; parameters are angles in radians from the
 * plane's xaxis towards its yaxis. The constructors forward to the Create overloads and drop the
 * result, so a caller learns of bad input from IsValid or by calling Create directly. Code here
 * that writes the plane's origin or axes calls UpdateEquation afterwards, because the plane also
 * stores an equation derived from them.
 */
#include "opennurbs_circle.h"

#include "opennurbs_intersect.h"
#include "opennurbs_line.h"

ON_Circle::ON_Circle(const ON_Plane& p, double r)
{
    Create(p, r);
}
ON_Circle::ON_Circle(const ON_3dPoint& C, double r)
{
    Create(C, r);
}
ON_Circle::ON_Circle(const ON_Plane& p, const ON_3dPoint& C, double r)
{
    Create(p, C, r);
}
ON_Circle::ON_Circle(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R)
{
    Create(P, Q, R);
}

bool ON_Circle::Create(const ON_Plane& p, double r)
{
    plane = p;
    if (!plane.IsValid()) plane.UpdateEquation();
    // The radius is stored even when it is not positive; only the return value tells the caller.
    radius = r;
    return radius > 0.0;
}

bool ON_Circle::Create(const ON_3dPoint& C, double r)
{
    ON_Plane p = ON_Plane::World_xy;
    p.origin = C;
    p.UpdateEquation();
    return Create(p, r);
}

bool ON_Circle::Create(const ON_Plane& p, const ON_3dPoint& C, double r)
{
    ON_Plane q = p;
    q.origin = C;
    q.UpdateEquation();
    return Create(q, r);
}

// Collinear or coincident points have no unique normal and end in the fallback, world xy with
// radius 0. For (1,0,0), (0,1,0), (-1,0,0) the bisector planes are x = y and x + y = 0, which
// gives centre (0,0,0) and radius 1. The xaxis points at P, so parameter 0 returns P.
bool ON_Circle::Create(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R)
{
    ON_3dVector Z;
    bool rc = Z.PerpendicularTo(P, Q, R);
    ON_3dPoint C;
    if (rc) {
        // Centre: on the points' plane and on both perpendicular bisector planes.
        const ON_Plane p0(P, Z), p1(0.5 * (P + Q), P - Q), p2(0.5 * (R + Q), R - Q);
        rc = ON_Intersect(p0, p1, p2, C);
    }
    if (rc) {
        ON_3dVector X = P - C;
        radius = X.Length();
        rc = X.Unitize() && radius > 0.0;
        if (rc) {
            ON_3dVector Y = ON_CrossProduct(Z, X);
            Y.Unitize();
            plane.origin = C;
            plane.xaxis = X;
            plane.yaxis = Y;
            plane.zaxis = Z;
            plane.UpdateEquation();
        }
    }
    if (!rc) {
        plane = ON_Plane::World_xy;
        radius = 0.0;
    }
    return rc;
}

bool ON_Circle::Create(const ON_3dPoint& P, const ON_3dVector& Pdir, const ON_3dPoint& Q)
{
    // The centre is where the bisector of PQ meets the normal to Pdir at P. With P = (0,0,0), Pdir
    // = (1,0,0) and Q = (0,2,0) that is (0,1,0), radius 1. Z cannot be unitized when Q lies on the
    // tangent line, and the circle is then left as it was.
    ON_3dVector Z = ON_CrossProduct(Q - P, Pdir);
    if (!Z.Unitize()) return false;
    const ON_3dPoint M = 0.5 * (P + Q);
    const ON_Line bisector(M, M + ON_CrossProduct(Q - P, Z));
    const ON_Line normal_at_P(P, P + ON_CrossProduct(Pdir, Z));
    double a = 0.0, b = 0.0;
    if (!ON_Intersect(bisector, normal_at_P, &a, &b)) return false;
    const ON_3dPoint C = bisector.PointAt(a);
    ON_3dVector X = P - C;
    radius = C.DistanceTo(P);
    if (!X.Unitize()) return false;
    ON_3dVector Y = ON_CrossProduct(Z, X);
    // Travel at P must follow Pdir. Flipping Y and Z together keeps the frame right-handed and P
    // at parameter 0.
    if (Y * Pdir < 0.0) {
        Z = -Z;
        Y = -Y;
    }
    plane.origin = C;
    plane.xaxis = X;
    plane.yaxis = Y;
    plane.zaxis = Z;
    plane.UpdateEquation();
    return IsValid();
}

bool ON_Circle::IsValid() const
{
    return ON_IS_VALID(radius) && radius > 0.0 && plane.IsValid();
}

ON_3dPoint ON_Circle::PointAt(double t) const
{
    return plane.PointAt(radius * std::cos(t), radius * std::sin(t));
}

ON_3dVector ON_Circle::DerivativeAt(int d, double t) const
{
    const double r0 = radius * std::cos(t), r1 = radius * std::sin(t);
    double a = 0.0, b = 0.0;
    // Derivatives repeat every four orders. Adding 4 before the second remainder keeps the index
    // in 0..3 for negative d, so -1 selects case 3.
    switch (((d % 4) + 4) % 4) {
        case 0:
            a = r0, b = r1;
            break;
        case 1:
            a = -r1, b = r0;
            break;
        case 2:
            a = -r0, b = -r1;
            break;
        default:
            a = r1, b = -r0;
            break;
    }
    return a * plane.xaxis + b * plane.yaxis;
}

ON_3dVector ON_Circle::TangentAt(double t) const
{
    ON_3dVector T = DerivativeAt(1, t);
    T.Unitize();
    return T;
}

bool ON_Circle::ClosestPointTo(const ON_3dPoint& P, double* t) const
{
    double u = 0.0, v = 0.0;
    const bool rc = plane.ClosestPointTo(P, &u, &v);
    if (t) {
        double a = (u == 0.0 && v == 0.0) ? 0.0 : std::atan2(v, u);
        if (a < 0.0) a += 2.0 * ON_PI;
        // A tiny negative angle plus 2 pi can round to exactly 2 pi; folding it to 0 keeps the
        // result in [0, 2 pi).
        if (a >= 2.0 * ON_PI) a = 0.0;
        *t = a;
    }
    return rc;
}

ON_3dPoint ON_Circle::ClosestPointTo(const ON_3dPoint& P) const
{
    ON_3dVector V = plane.ClosestPointTo(P) - Center();
    // On the circle's axis every point is equally near, so parameter 0 is chosen, matching the
    // overload above.
    if (!V.Unitize()) return PointAt(0.0);
    return Center() + radius * V;
}

ON_BoundingBox ON_Circle::BoundingBox() const
{
    // Per axis the extent is r·sqrt(X_k² + Y_k²).
    ON_3dVector e;
    // X_k cos(t) + Y_k sin(t) peaks at the length of (X_k, Y_k). With r = 5, X = (1,0,0) and Y =
    // (0,0.6,0.8) the half extents are 5, 3 and 4.
    for (int k = 0; k < 3; ++k) e[k] = std::fabs(radius) * ON_Length2d(plane.xaxis[k], plane.yaxis[k]);
    return ON_BoundingBox(Center() - e, Center() + e);
}

bool ON_Circle::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    return ON_BoundingBoxToArrays(BoundingBox(), boxmin, boxmax, bGrowBox);
}

bool ON_Circle::Transform(const ON_Xform& xform)
{
    const ON_Plane saved = plane;
    const ON_3dPoint O = xform * plane.origin;
    const ON_3dVector X = xform * (plane.origin + plane.xaxis) - O;
    const ON_3dVector Y = xform * (plane.origin + plane.yaxis) - O;
    if (!plane.Transform(xform)) {
        plane = saved;
        return false;
    }
    // In-plane scale: the common length of the images of the axes for a similarity, else the area scale.
    const double r1 = X.Length(), r2 = Y.Length();
    double s;
    // A stretch by 4 along one axis and 1 along the other takes the second branch: sqrt(4) = 2,
    // which preserves the ellipse's area.
    if (std::fabs(r1 - r2) <= ON_SQRT_EPSILON * std::fmax(r1, r2))
        s = 0.5 * (r1 + r2);
    else
        s = std::sqrt(ON_CrossProduct(X, Y).Length());
    if (std::fabs(s - 1.0) <= 1.0e-12) s = 1.0;
    // Scales this close to 1 leave the radius untouched, so repeated rigid motions do not make it
    // drift.
    if (std::fabs(s - 1.0) > ON_SQRT_EPSILON) radius *= s;
    return true;
}

bool ON_Circle::Rotate(double s, double c, const ON_3dVector& axis)
{
    return plane.Rotate(s, c, axis);
}
bool ON_Circle::Rotate(double angle, const ON_3dVector& axis)
{
    return plane.Rotate(angle, axis);
}
bool ON_Circle::Rotate(double s, double c, const ON_3dVector& axis, const ON_3dPoint& center)
{
    return plane.Rotate(s, c, axis, center);
}
bool ON_Circle::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    return plane.Rotate(angle, axis, center);
}
bool ON_Circle::Translate(const ON_3dVector& delta)
{
    return plane.Translate(delta);
}

bool ON_Circle::Reverse()
{
    // The xaxis is kept, so the start point stays and the point formerly at t is now at 2 pi - t.
    // The normal turns over, hence the new equation.
    plane.yaxis = -plane.yaxis;
    plane.zaxis = -plane.zaxis;
    plane.UpdateEquation();
    return true;
}
