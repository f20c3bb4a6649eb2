#pragma once
// Axis-aligned boxes. The default box is empty: min (1,0,0) > max (-1,0,0).
#include "opennurbs_array.h"
#include "opennurbs_point.h"

class ON_3dPointArray;
class ON_Line;
class ON_Xform;

class ON_BoundingBox {
public:
    ON_3dPoint m_min;
    ON_3dPoint m_max;

    constexpr ON_BoundingBox() : m_min(1.0, 0.0, 0.0), m_max(-1.0, 0.0, 0.0) {}
    constexpr ON_BoundingBox(const ON_3dPoint& min_pt, const ON_3dPoint& max_pt) : m_min(min_pt), m_max(max_pt) {}

    static const ON_BoundingBox EmptyBoundingBox;
    static const ON_BoundingBox UnsetBoundingBox;
    static const ON_BoundingBox NanBoundingBox;

    void Destroy();
    bool IsValid() const;
    bool IsNotEmpty() const { return IsValid(); }
    bool IsEmpty() const;
    bool IsPoint() const;
    int IsDegenerate(double tolerance = ON_UNSET_VALUE) const;

    ON_3dPoint& operator[](int i) { return i > 0 ? m_max : m_min; }
    const ON_3dPoint& operator[](int i) const { return i > 0 ? m_max : m_min; }
    const ON_3dPoint& Min() const { return m_min; }
    const ON_3dPoint& Max() const { return m_max; }
    ON_3dPoint Center() const;
    ON_3dVector Diagonal() const;
    ON_3dPoint Corner(int x_index, int y_index, int z_index) const;
    bool GetCorners(ON_3dPoint corners[8]) const;
    bool GetCorners(ON_3dPointArray& corners) const;
    double Volume() const;
    double Area() const;
    double Tolerance() const;

    bool Set(const ON_3dPoint& P, int bGrowBox = false);
    bool Set(int dim, bool is_rat, int count, int stride, const double* points, int bGrowBox = false);
    bool Set(const ON_SimpleArray<ON_3dPoint>& points, int bGrowBox = false);
    bool Set(const ON_SimpleArray<ON_4dPoint>& points, int bGrowBox = false);
    bool Set(const ON_SimpleArray<ON_2dPoint>& points, int bGrowBox = false);

    bool Union(const ON_BoundingBox& other);
    bool Union(const ON_BoundingBox& a, const ON_BoundingBox& b);
    bool Intersection(const ON_BoundingBox& other);
    bool Intersection(const ON_BoundingBox& a, const ON_BoundingBox& b);
    bool Includes(const ON_BoundingBox& other, bool bProperSubSet = false) const;
    bool IsDisjoint(const ON_BoundingBox& other) const;
    bool IsPointIn(const ON_3dPoint& P, int bStrictlyIn = false) const;

    bool Transform(const ON_Xform& xform);
    ON_3dPoint ClosestPoint(const ON_3dPoint& P) const;
    ON_3dPoint FarPoint(const ON_3dPoint& P) const;
    double MinimumDistanceTo(const ON_3dPoint& P) const;
    double MaximumDistanceTo(const ON_3dPoint& P) const;
    double MinimumDistanceTo(const ON_BoundingBox& other) const;
    double MinimumDistanceTo(const ON_Line& line) const;
    // 0 failure, 1 the segment misses the box, 2 it touches it in one point, 3 it overlaps it in [t0,t1].
    int GetClosestPoint(const ON_Line& line, ON_3dPoint& box_point, double* t0, double* t1) const;
};

ON_BoundingBox ON_BoundingBoxUnion(const ON_BoundingBox& a, const ON_BoundingBox& b);

// The tail of a GetBBox: box (grown by the box in boxmin/boxmax when bGrowBox) copied into the arrays;
// false, arrays untouched, when the result is not a valid box.
bool ON_BoundingBoxToArrays(ON_BoundingBox box, double* boxmin, double* boxmax, bool bGrowBox);
