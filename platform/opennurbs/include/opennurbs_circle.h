#pragma once
// Circles: plane plus radius; t = 0 at center + r·xaxis, counter-clockwise about zaxis.
#include "opennurbs_bounding_box.h"
#include "opennurbs_plane.h"

class ON_NurbsCurve;

class ON_Circle {
public:
    ON_Plane plane;
    double radius = 1.0;

    // Unit circle in the world XY plane.
    ON_Circle() = default;
    ON_Circle(const ON_Plane& plane, double radius);
    ON_Circle(const ON_3dPoint& center, double radius);
    ON_Circle(const ON_Plane& plane, const ON_3dPoint& center, double radius);
    ON_Circle(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R);

    bool Create(const ON_Plane& plane, double radius);
    bool Create(const ON_3dPoint& center, double radius);
    bool Create(const ON_Plane& plane, const ON_3dPoint& center, double radius);
    // Through three points: t = 0 at P, running P -> Q -> R.
    bool Create(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R);
    // Through P with tangent Pdir there, and through Q.
    bool Create(const ON_3dPoint& P, const ON_3dVector& Pdir, const ON_3dPoint& Q);

    bool IsValid() const;
    const ON_3dPoint& Center() const { return plane.origin; }
    const ON_3dVector& Normal() const { return plane.zaxis; }
    const ON_Plane& Plane() const { return plane; }
    double Radius() const { return radius; }
    double Diameter() const { return 2.0 * radius; }
    double Circumference() const { return std::fabs(2.0 * ON_PI * radius); }

    ON_3dPoint PointAt(double t) const;
    ON_3dVector DerivativeAt(int d, double t) const;
    ON_3dVector TangentAt(double t) const;
    bool ClosestPointTo(const ON_3dPoint& point, double* t) const;
    ON_3dPoint ClosestPointTo(const ON_3dPoint& point) const;
    ON_BoundingBox BoundingBox() const;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const;

    bool Transform(const ON_Xform& xform);
    bool Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis);
    bool Rotate(double angle, const ON_3dVector& axis);
    bool Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Translate(const ON_3dVector& delta);
    bool Reverse();

    // Rational quadratic form; defined with the curves.
    int GetNurbForm(ON_NurbsCurve& nurbs_curve) const;
};
