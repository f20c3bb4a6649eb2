#pragma once
// Polylines: a point list; parameter i + s lies on segment i (0 <= s <= 1).
#include "opennurbs_line.h"
#include "opennurbs_point_array.h"

class ON_Polyline : public ON_3dPointArray {
public:
    ON_Polyline() = default;
    ON_Polyline(const ON_3dPointArray& points);
    ON_Polyline& operator=(const ON_3dPointArray& points);

    bool Create(int dim, bool is_rat, int point_count, int stride, const double* points);
    // At least two points and no consecutive duplicates (within tolerance).
    bool IsValid(double tolerance = 0.0) const;
    int PointCount() const { return Count(); }
    int SegmentCount() const { return Count() > 0 ? Count() - 1 : 0; }
    bool IsClosed(double tolerance = 0.0) const;
    double Length() const;
    ON_Line Segment(int segment_index) const;
    ON_3dVector SegmentDirection(int segment_index) const;
    ON_3dVector SegmentTangent(int segment_index) const;
    ON_3dPoint PointAt(double t) const;
    ON_3dVector DerivativeAt(double t) const;
    ON_3dVector TangentAt(double t) const;
    bool ClosestPointTo(const ON_3dPoint& point, double* t, int segment_index0 = 0, int segment_index1 = 0) const;
    ON_3dPoint ClosestPointTo(const ON_3dPoint& point) const;
    // Removes consecutive points closer than tolerance; returns how many were removed.
    int Clean(double tolerance = 0.0);
};
