#pragma once
// A line segment from -> to, parameterised on [0,1] (closest-point queries treat it as infinite).
#include "opennurbs_bounding_box.h"
#include "opennurbs_point.h"

class ON_Plane;
class ON_Xform;

class ON_Line {
public:
    ON_3dPoint from;
    ON_3dPoint to;

    ON_Line();
    ON_Line(const ON_3dPoint& start, const ON_3dPoint& end);

    ON_3dPoint& operator[](int i) { return i <= 0 ? from : to; }
    const ON_3dPoint& operator[](int i) const { return i <= 0 ? from : to; }
    bool Create(const ON_3dPoint& start, const ON_3dPoint& end);

    bool IsValid() const;
    double Length() const;
    ON_3dVector Direction() const;
    ON_3dVector Tangent() const;
    ON_3dPoint PointAt(double t) const;
    // Parameter of the closest point of the infinite line (not clamped).
    bool ClosestPointTo(const ON_3dPoint& point, double* t) const;
    ON_3dPoint ClosestPointTo(const ON_3dPoint& point) const;
    double DistanceTo(ON_3dPoint point) const;
    double MinimumDistanceTo(const ON_3dPoint& point) const;
    double MinimumDistanceTo(const ON_Line& other) const;
    double MaximumDistanceTo(const ON_3dPoint& point) const;
    bool InPlane(ON_Plane& plane, double tolerance = 0.0) const;

    ON_BoundingBox BoundingBox() const;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const;
    bool GetBoundingBox(ON_BoundingBox& bbox, bool bGrowBox = false) const;

    bool Transform(const ON_Xform& xform);
    bool Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Translate(const ON_3dVector& delta);
    void Reverse();

    bool operator==(const ON_Line& other) const { return from == other.from && to == other.to; }
    bool operator!=(const ON_Line& other) const { return !(*this == other); }
};
