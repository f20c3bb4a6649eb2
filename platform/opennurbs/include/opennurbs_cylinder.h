#pragma once
// Cylinders: a base circle and a height interval along its normal ([0,0] = infinite).
#include "opennurbs_circle.h"
#include "opennurbs_line.h"

class ON_NurbsSurface;

class ON_Cylinder {
public:
    ON_Circle circle;
    double height[2] = {0.0, 0.0};

    ON_Cylinder() = default;
    ON_Cylinder(const ON_Circle& circle, double height);
    bool Create(const ON_Circle& circle, double height = 0.0);

    bool IsValid() const;
    bool IsFinite() const { return height[0] != height[1]; }
    const ON_3dPoint& Center() const { return circle.plane.origin; }
    const ON_3dVector& Axis() const { return circle.plane.zaxis; }
    double Height() const { return height[1] - height[0]; }
    ON_Circle CircleAt(double t) const;
    ON_Line LineAt(double s) const;

    // s is the angle around the axis, t the height.
    ON_3dPoint PointAt(double s, double t) const;
    ON_3dVector NormalAt(double s, double t) const;
    bool ClosestPointTo(ON_3dPoint point, double* s, double* t) const;
    ON_3dPoint ClosestPointTo(ON_3dPoint point) const;

    bool Transform(const ON_Xform& xform);
    bool Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Translate(const ON_3dVector& delta);

    // Rational form; defined with the surfaces.
    int GetNurbForm(ON_NurbsSurface& nurbs_surface) const;
};
