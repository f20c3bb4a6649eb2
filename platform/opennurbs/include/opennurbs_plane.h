#pragma once
// Planes: an equation x·X + y·Y + z·Z + d = 0 and a frame (origin, xaxis, yaxis, zaxis).
#include "opennurbs_point.h"
#include "opennurbs_xform.h"

class ON_BoundingBox;
class ON_Line;

class ON_PlaneEquation {
public:
    double x = 0.0, y = 0.0, z = 0.0, d = 0.0;

    constexpr ON_PlaneEquation() = default;
    constexpr ON_PlaneEquation(double xx, double yy, double zz, double dd) : x(xx), y(yy), z(zz), d(dd) {}
    static const ON_PlaneEquation ZeroPlaneEquation;
    static const ON_PlaneEquation UnsetPlaneEquation;

    // (x,y,z) = N (unitized unless it is already unit within ON_ZERO_TOLERANCE), d = -(N·P).
    bool Create(ON_3dPoint P, ON_3dVector N);
    bool IsValid() const;
    bool IsSet() const;
    ON_3dVector Direction() const { return ON_3dVector(x, y, z); }
    ON_3dVector UnitNormal() const;
    // Signed distance when (x,y,z) is a unit vector.
    double ValueAt(ON_3dPoint P) const { return x * P.x + y * P.y + z * P.z + d; }
    double ValueAt(ON_4dPoint P) const { return x * P.x + y * P.y + z * P.z + d * P.w; }
    ON_3dPoint ClosestPointTo(ON_3dPoint P) const;
    bool operator==(const ON_PlaneEquation& e) const { return x == e.x && y == e.y && z == e.z && d == e.d; }
    bool operator!=(const ON_PlaneEquation& e) const { return !(*this == e); }
};

class ON_Plane {
public:
    ON_3dPoint origin;
    ON_3dVector xaxis;
    ON_3dVector yaxis;
    ON_3dVector zaxis;
    ON_PlaneEquation plane_equation;

    // The world XY plane.
    constexpr ON_Plane()
        : origin(0.0, 0.0, 0.0),
          xaxis(1.0, 0.0, 0.0),
          yaxis(0.0, 1.0, 0.0),
          zaxis(0.0, 0.0, 1.0),
          plane_equation(0.0, 0.0, 1.0, 0.0)
    {
    }
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& normal);
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);
    ON_Plane(const ON_3dPoint& origin, const ON_3dPoint& x_point, const ON_3dPoint& y_point);
    explicit ON_Plane(const double equation[4]);
    explicit ON_Plane(const ON_PlaneEquation& equation);

    static const ON_Plane World_xy;
    static const ON_Plane World_yz;
    static const ON_Plane World_zx;
    static const ON_Plane UnsetPlane;
    static const ON_Plane NanPlane;

    // x axis = zaxis.PerpendicularTo, unitized; normal (0,0,1) gives the world axes.
    bool CreateFromNormal(const ON_3dPoint& origin, const ON_3dVector& normal);
    bool CreateFromNormalYup(const ON_3dPoint& origin, const ON_3dVector& normal, const ON_3dVector& y_up);
    bool CreateFromFrame(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);
    bool CreateFromPoints(const ON_3dPoint& origin, const ON_3dPoint& point_on_x, const ON_3dPoint& point_on);
    bool CreateFromEquation(const double equation[4]);
    bool CreateFromEquation(const ON_PlaneEquation& equation);
    bool UpdateEquation();

    bool IsValid() const;
    const ON_3dPoint& Origin() const { return origin; }
    const ON_3dVector& Xaxis() const { return xaxis; }
    const ON_3dVector& Yaxis() const { return yaxis; }
    const ON_3dVector& Normal() const { return zaxis; }
    void SetOrigin(const ON_3dPoint& origin);

    ON_3dPoint PointAt(double s, double t) const;
    ON_3dPoint PointAt(double s, double t, double c) const;
    ON_Line IsoLine(int dir, double c) const;
    // Signed distance along the z axis.
    double DistanceTo(const ON_3dPoint& point) const;
    bool GetDistanceToBoundingBox(const ON_BoundingBox& bbox, double* min, double* max) const;
    bool ClosestPointTo(ON_3dPoint point, double* s, double* t) const;
    ON_3dPoint ClosestPointTo(ON_3dPoint point) const;

    bool Transform(const ON_Xform& xform);
    bool Translate(const ON_3dVector& delta);
    bool Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis);
    bool Rotate(double angle, const ON_3dVector& axis);
    bool Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    // Swaps the x and y axes and reverses z; the origin stays.
    bool Flip();

    bool operator==(const ON_Plane& other) const;
    bool operator!=(const ON_Plane& other) const { return !(*this == other); }
};

extern const ON_Plane ON_xy_plane;
extern const ON_Plane ON_yz_plane;
extern const ON_Plane ON_zx_plane;

bool ON_IsOrthogonalFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z);
bool ON_IsOrthonormalFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z);
bool ON_IsRightHandFrame(const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z);
