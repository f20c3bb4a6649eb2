/*
 * Builds, checks and moves planes that are stored as an origin, three axes and a plane equation.
 * The equation repeats what the origin and z axis already say, so code that changes either must
 * refresh it, normally through UpdateEquation. The constructors forward to the CreateFrom
 * functions, and Transform rebuilds the plane through CreateFromFrame, which makes the axes
 * orthonormal again. Distances and closest points are plain dot products with the axes, so they
 * are right just while the axes are unit length and mutually perpendicular. IsValid checks both
 * that frame and its agreement with the equation.
 */
#include "opennurbs_plane.h"

#include <limits>
#include <utility>

#include "opennurbs_bounding_box.h"
#include "opennurbs_line.h"

namespace {
// The axes are taken as given, so callers must pass a right-handed orthonormal triple.
ON_Plane MakeWorldPlane(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z)
{
    ON_Plane p;
    p.origin = ON_3dPoint::Origin;
    p.xaxis = X;
    p.yaxis = Y;
    p.zaxis = Z;
    p.UpdateEquation();
    return p;
}

// x axis from zaxis.PerpendicularTo, y = z x x, both unitized.
void CompleteFrameFromNormal(ON_Plane& p)
{
    // PerpendicularTo gives a direction of arbitrary length, hence the Unitize. For zaxis (0,0,1)
    // it yields (1,0,0), and y then becomes (0,1,0), the usual xy frame.
    p.xaxis.PerpendicularTo(p.zaxis);
    p.xaxis.Unitize();
    // The order z cross x makes the frame right-handed; swapping the operands would point y the
    // other way.
    p.yaxis = ON_CrossProduct(p.zaxis, p.xaxis);
    p.yaxis.Unitize();
}

ON_Plane MakeFilledPlane(double v)
{
    ON_Plane p;
    p.origin = ON_3dPoint(v, v, v);
    p.xaxis = p.yaxis = p.zaxis = ON_3dVector(v, v, v);
    // Written directly, because Create refuses an invalid point or normal and would not store the
    // fill value.
    p.plane_equation = ON_PlaneEquation(v, v, v, v);
    return p;
}
}  // namespace

const ON_PlaneEquation ON_PlaneEquation::ZeroPlaneEquation;
const ON_PlaneEquation ON_PlaneEquation::UnsetPlaneEquation(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE,
                                                            ON_UNSET_VALUE);

bool ON_PlaneEquation::Create(ON_3dPoint P, ON_3dVector N)
{
    if (!P.IsValid() || !N.IsValid()) return false;
    // A normal already within ON_ZERO_TOLERANCE of unit length is kept bit for bit instead of
    // being divided again. On failure the stored coefficients have not been touched.
    if (std::fabs(1.0 - N.Length()) > ON_ZERO_TOLERANCE && !N.Unitize()) return false;
    x = N.x;
    y = N.y;
    z = N.z;
    // Chosen so the equation evaluates to zero at P. With P (0,0,5) and N (0,0,2), N becomes
    // (0,0,1) and d is -5.
    d = -(N.x * P.x + N.y * P.y + N.z * P.z);
    return true;
}
bool ON_PlaneEquation::IsValid() const
{
    // Stricter than IsSet: the normal must also have a nonzero component.
    return ON_IS_VALID(x) && ON_IS_VALID(y) && ON_IS_VALID(z) && ON_IS_VALID(d) && (x != 0.0 || y != 0.0 || z != 0.0);
}
bool ON_PlaneEquation::IsSet() const
{
    return ON_IS_VALID(x) && ON_IS_VALID(y) && ON_IS_VALID(z) && ON_IS_VALID(d);
}
ON_3dVector ON_PlaneEquation::UnitNormal() const
{
    return Direction().UnitVector();
}
ON_3dPoint ON_PlaneEquation::ClosestPointTo(ON_3dPoint P) const
{
    const ON_3dVector N = Direction();
    const double nn = N * N;
    // Written as a negation so that a NaN normal is caught together with a zero one.
    if (!(nn > 0.0)) return ON_3dPoint::UnsetPoint;
    // Dividing by the squared length makes this work for a normal that is not unit. For (0,0,2,-6)
    // and P (1,1,5) the value is 4 and nn is 4, giving (1,1,3).
    return P - (ValueAt(P) / nn) * N;
}

bool ON_IsOrthogonalFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z)
{
    const double lx = X.Length(), ly = Y.Length(), lz = Z.Length();
    if (!(lx > 0.0 && ly > 0.0 && lz > 0.0)) return false;
    // Each quotient is the cosine of the angle between two axes, so the lengths of the axes don't
    // affect the test.
    return std::fabs(X * Y) / (lx * ly) <= ON_SQRT_EPSILON && std::fabs(Y * Z) / (ly * lz) <= ON_SQRT_EPSILON &&
           std::fabs(Z * X) / (lz * lx) <= ON_SQRT_EPSILON;
}
bool ON_IsOrthonormalFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z)
{
    return ON_IsOrthogonalFrame(X, Y, Z) && X.IsUnitVector() && Y.IsUnitVector() && Z.IsUnitVector();
}
bool ON_IsRightHandFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z)
{
    // For an orthonormal frame the triple product is close to +1 or -1, and its sign tells the
    // handedness.
    return ON_IsOrthonormalFrame(X, Y, Z) && ON_TripleProduct(X, Y, Z) > 0.0;
}

const ON_Plane ON_Plane::World_xy;
const ON_Plane ON_Plane::World_yz = MakeWorldPlane(ON_3dVector::YAxis, ON_3dVector::ZAxis, ON_3dVector::XAxis);
const ON_Plane ON_Plane::World_zx = MakeWorldPlane(ON_3dVector::ZAxis, ON_3dVector::XAxis, ON_3dVector::YAxis);
const ON_Plane ON_Plane::UnsetPlane = MakeFilledPlane(ON_UNSET_VALUE);
const ON_Plane ON_Plane::NanPlane = MakeFilledPlane(std::numeric_limits<double>::quiet_NaN());
const ON_Plane ON_xy_plane;
const ON_Plane ON_yz_plane = MakeWorldPlane(ON_3dVector::YAxis, ON_3dVector::ZAxis, ON_3dVector::XAxis);
const ON_Plane ON_zx_plane = MakeWorldPlane(ON_3dVector::ZAxis, ON_3dVector::XAxis, ON_3dVector::YAxis);

// This constructor and the ones below drop the success flag of the function they call. A caller
// with possibly degenerate input can ask IsValid afterwards.
ON_Plane::ON_Plane(const ON_3dPoint& P, const ON_3dVector& N)
{
    CreateFromNormal(P, N);
}
ON_Plane::ON_Plane(const ON_3dPoint& P, const ON_3dVector& X, const ON_3dVector& Y)
{
    CreateFromFrame(P, X, Y);
}
ON_Plane::ON_Plane(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R)
{
    CreateFromPoints(P, Q, R);
}
ON_Plane::ON_Plane(const double e[4])
{
    CreateFromEquation(e);
}
ON_Plane::ON_Plane(const ON_PlaneEquation& e)
{
    CreateFromEquation(e);
}

bool ON_Plane::CreateFromNormal(const ON_3dPoint& P, const ON_3dVector& N)
{
    origin = P;
    zaxis = N;
    const bool rc = zaxis.Unitize();
    CompleteFrameFromNormal(*this);
    UpdateEquation();
    // Reports whether N could be unitized. The members have been overwritten even when this is
    // false.
    return rc;
}

bool ON_Plane::CreateFromNormalYup(const ON_3dPoint& P, const ON_3dVector& N, const ON_3dVector& Y)
{
    origin = P;
    zaxis = N;
    const bool rc = zaxis.Unitize();
    // Crossing Y with the normal makes the final y axis the projection of Y into the plane. With N
    // (0,0,1) and Y (0,1,1), x is (1,0,0) and y is (0,1,0).
    xaxis = ON_CrossProduct(Y, zaxis);
    if (xaxis.Unitize()) {
        yaxis = ON_CrossProduct(zaxis, xaxis);
        yaxis.Unitize();
    } else {
        // Y is zero or parallel to the normal, so it gives no direction in the plane and an
        // arbitrary one is used.
        CompleteFrameFromNormal(*this);
    }
    UpdateEquation();
    return rc;
}

bool ON_Plane::CreateFromFrame(const ON_3dPoint& P, const ON_3dVector& X, const ON_3dVector& Y)
{
    origin = P;
    xaxis = X;
    xaxis.Unitize();
    // Removes the part of Y that lies along x. X (2,0,0) and Y (3,4,0) leave (0,4,0), which
    // unitizes to (0,1,0).
    yaxis = Y - (Y * xaxis) * xaxis;
    yaxis.Unitize();
    zaxis = ON_CrossProduct(xaxis, yaxis);
    const bool rc = zaxis.Unitize();
    UpdateEquation();
    // The last test confirms that the given Y lies in the resulting plane, with a tolerance scaled
    // by its length.
    return rc && IsValid() && std::fabs(Y * zaxis) <= ON_SQRT_EPSILON * Y.Length();
}

bool ON_Plane::CreateFromPoints(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R)
{
    origin = P;
    // The normal follows the right-hand rule through P, Q, R, so R ends up on the positive y side
    // of the line from P to Q.
    const bool rc = zaxis.PerpendicularTo(P, Q, R);
    xaxis = Q - P;
    xaxis.Unitize();
    yaxis = ON_CrossProduct(zaxis, xaxis);
    yaxis.Unitize();
    if (!plane_equation.Create(origin, zaxis)) return false;
    return rc;
}

bool ON_Plane::CreateFromEquation(const double e[4])
{
    return CreateFromEquation(ON_PlaneEquation(e[0], e[1], e[2], e[3]));
}

bool ON_Plane::CreateFromEquation(const ON_PlaneEquation& e)
{
    // Stored as passed in, without scaling, so a plane made this way may hold an equation whose
    // normal is not unit length.
    plane_equation = e;
    zaxis = e.Direction();
    const double len = zaxis.Length();
    if (!(len > 0.0) || !zaxis.Unitize()) return false;
    // The plane's closest point to the world origin. For (0,0,2,-6), len is 2 and the origin
    // becomes (0,0,3).
    origin = ON_3dPoint(-(e.d / len) * zaxis);
    CompleteFrameFromNormal(*this);
    return true;
}

bool ON_Plane::UpdateEquation()
{
    return plane_equation.Create(origin, zaxis);
}

bool ON_Plane::IsValid() const
{
    if (!plane_equation.IsValid()) return false;
    const double v = std::fabs(plane_equation.ValueAt(origin));
    double tol = ON_ZERO_TOLERANCE;
    const double size = origin.MaximumCoordinate() + std::fabs(plane_equation.d);
    // Above 1000 the tolerance follows the coordinate size, as rounding error does. A size of
    // 1,000,000 allows roughly 2.2e-9.
    if (size > 1000.0) tol = size * 10.0 * ON_EPSILON;
    if (v > tol) return false;
    if (!ON_IsRightHandFrame(xaxis, yaxis, zaxis)) return false;
    // Unitized first because CreateFromEquation can leave a scaled equation. An equation facing
    // against zaxis gives -1 below and fails.
    const ON_3dVector N = plane_equation.UnitNormal();
    return std::fabs(N * zaxis - 1.0) <= ON_SQRT_EPSILON;
}

void ON_Plane::SetOrigin(const ON_3dPoint& P)
{
    origin = P;
    UpdateEquation();
}

ON_3dPoint ON_Plane::PointAt(double s, double t) const
{
    return origin + s * xaxis + t * yaxis;
}
ON_3dPoint ON_Plane::PointAt(double s, double t, double c) const
{
    return origin + s * xaxis + t * yaxis + c * zaxis;
}

ON_Line ON_Plane::IsoLine(int dir, double c) const
{
    return dir ? ON_Line(PointAt(0.0, c), PointAt(1.0, c)) : ON_Line(PointAt(c, 0.0), PointAt(c, 1.0));
}

double ON_Plane::DistanceTo(const ON_3dPoint& P) const
{
    // Signed: positive on the side zaxis points to.
    return (P - origin) * zaxis;
}

bool ON_Plane::GetDistanceToBoundingBox(const ON_BoundingBox& bbox, double* min, double* max) const
{
    ON_3dPoint c[8];
    if (!bbox.GetCorners(c)) return false;
    // Distance is linear in the point, so its extremes over a box occur at corners and eight
    // evaluations are enough.
    double mn = DistanceTo(c[0]), mx = mn;
    for (const ON_3dPoint& p : c) {
        const double d = DistanceTo(p);
        mn = std::min(mn, d);
        mx = std::max(mx, d);
    }
    if (min) *min = mn;
    if (max) *max = mx;
    return true;
}

bool ON_Plane::ClosestPointTo(ON_3dPoint P, double* s, double* t) const
{
    const ON_3dVector v = P - origin;
    if (s) *s = v * xaxis;
    if (t) *t = v * yaxis;
    return true;
}

ON_3dPoint ON_Plane::ClosestPointTo(ON_3dPoint P) const
{
    double s = 0.0, t = 0.0;
    ClosestPointTo(P, &s, &t);
    return PointAt(s, t);
}

bool ON_Plane::Transform(const ON_Xform& xform)
{
    // The identity leaves the members exactly as they are, but the result still reports whether
    // the plane is valid.
    if (xform.IsIdentity()) return IsValid();
    const ON_3dPoint O = xform * origin;
    ON_3dVector X, Y;
    if (xform.IsAffine()) {
        X = xform * xaxis;
        Y = xform * yaxis;
    } else {
        // Under a perspective map a direction has no image of its own, so the axis tips are mapped
        // as points and the mapped origin is subtracted.
        X = xform * (origin + xaxis) - O;
        Y = xform * (origin + yaxis) - O;
    }
    // Scale and shear are lost here, and z is recomputed as x cross y. Mirroring the xy plane in z
    // therefore keeps its normal at (0,0,1).
    return CreateFromFrame(O, X, Y);
}

bool ON_Plane::Translate(const ON_3dVector& delta)
{
    return Transform(ON_Xform::TranslationTransformation(delta));
}

bool ON_Plane::Rotate(double s, double c, const ON_3dVector& axis)
{
    return Rotate(s, c, axis, origin);
}
bool ON_Plane::Rotate(double angle, const ON_3dVector& axis)
{
    return Rotate(std::sin(angle), std::cos(angle), axis);
}
bool ON_Plane::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    return Rotate(std::sin(angle), std::cos(angle), axis, center);
}

bool ON_Plane::Rotate(double s, double c, const ON_3dVector& axis, const ON_3dPoint& center)
{
    // Turning about the plane's own origin rotates just the axes, so the origin picks up no
    // rounding.
    if (center == origin) {
        ON_Xform rot;
        rot.Rotation(s, c, axis, ON_3dPoint::Origin);
        xaxis = rot * xaxis;
        yaxis = rot * yaxis;
        // Rotation about zaxis cannot change it, so skipping the product avoids drift. The
        // comparison is exact; a scaled copy of zaxis goes through the rotation.
        if (!(axis == zaxis)) zaxis = rot * zaxis;
        return UpdateEquation();
    }
    ON_Xform rot;
    rot.Rotation(s, c, axis, center);
    return Transform(rot);
}

bool ON_Plane::Flip()
{
    // Swapping x and y reverses the handedness and negating z restores it. The origin stays where
    // it is.
    std::swap(xaxis, yaxis);
    zaxis = -zaxis;
    UpdateEquation();
    return true;
}

bool ON_Plane::operator==(const ON_Plane& o) const
{
    // Exact comparison of the frame. plane_equation is left out, so planes whose equations differ
    // by a scale can be equal.
    return origin == o.origin && xaxis == o.xaxis && yaxis == o.yaxis && zaxis == o.zaxis;
}
