#pragma once
// Arcs: a circle and an increasing angle interval in radians (the arc's domain).
#include "opennurbs_circle.h"
#include "opennurbs_interval.h"

class ON_NurbsCurve;

class ON_Arc : public ON_Circle {
public:
    ON_Interval m_angle = ON_Interval(0.0, 2.0 * ON_PI);

    // Unit circle in the world XY plane, angle [0, 2pi].
    ON_Arc() = default;
    ON_Arc(const ON_Circle& circle, double angle_radians);
    ON_Arc(const ON_Circle& circle, ON_Interval angle_interval_radians);
    ON_Arc(const ON_Plane& plane, double radius, double angle_radians);
    ON_Arc(const ON_3dPoint& center, double radius, double angle_radians);
    ON_Arc(const ON_Plane& plane, const ON_3dPoint& center, double radius, double angle_radians);
    ON_Arc(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R);
    ON_Arc(const ON_3dPoint& P, const ON_3dVector& Pdir, const ON_3dPoint& Q);

    bool Create(const ON_Circle& circle, double angle_radians);
    bool Create(const ON_Circle& circle, ON_Interval angle_interval_radians);
    bool Create(const ON_Plane& plane, double radius, double angle_radians);
    bool Create(const ON_3dPoint& center, double radius, double angle_radians);
    bool Create(const ON_Plane& plane, const ON_3dPoint& center, double radius, double angle_radians);
    // Start at P, through Q, end at R.
    bool Create(const ON_3dPoint& P, const ON_3dPoint& Q, const ON_3dPoint& R);
    // Start at P with tangent Pdir, end at Q.
    bool Create(const ON_3dPoint& P, const ON_3dVector& Pdir, const ON_3dPoint& Q);

    bool IsValid() const;
    bool IsCircle() const;
    double AngleRadians() const;
    double AngleDegrees() const;
    ON_Interval Domain() const { return m_angle; }
    ON_Interval DomainRadians() const { return m_angle; }
    ON_Interval DomainDegrees() const;
    bool SetAngleRadians(double angle_radians);
    bool SetAngleDegrees(double angle_degrees);
    bool SetAngleIntervalRadians(ON_Interval angle_interval_radians);
    bool Trim(ON_Interval domain);
    bool Reverse();
    double Length() const;
    ON_3dPoint StartPoint() const;
    ON_3dPoint MidPoint() const;
    ON_3dPoint EndPoint() const;
    bool ClosestPointTo(const ON_3dPoint& point, double* t) const;
    ON_3dPoint ClosestPointTo(const ON_3dPoint& point) const;
    ON_BoundingBox BoundingBox() const;
    bool GetBoundingBox(ON_BoundingBox& bbox, bool bGrowBox = false) const;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const;

    // Rational quadratic form with 1, 2 or 4 spans; defined with the curves.
    int GetNurbForm(ON_NurbsCurve& nurbs_curve) const;
};
