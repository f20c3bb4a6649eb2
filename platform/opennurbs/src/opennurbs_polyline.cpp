#include "opennurbs_polyline.h"

#include <algorithm>

ON_Polyline::ON_Polyline(const ON_3dPointArray& points) : ON_3dPointArray(points) {}

ON_Polyline& ON_Polyline::operator=(const ON_3dPointArray& points)
{
    ON_3dPointArray::operator=(points);
    return *this;
}

bool ON_Polyline::Create(int dim, bool is_rat, int count, int stride, const double* points)
{
    Empty();
    if (dim < 2 || dim > 3 || count < 1 || !points || stride < dim + (is_rat ? 1 : 0)) return false;
    Reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double* p = points + size_t(i) * size_t(stride);
        const double w = (is_rat && p[dim] != 0.0) ? 1.0 / p[dim] : 1.0;
        Append(ON_3dPoint(w * p[0], w * p[1], dim == 3 ? w * p[2] : 0.0));
    }
    return IsValid();
}

bool ON_Polyline::IsValid(double tolerance) const
{
    if (Count() < 2) return false;
    for (int i = 1; i < Count(); ++i) {
        const bool same =
            tolerance > 0.0 ? (*this)[i - 1].DistanceTo((*this)[i]) <= tolerance : (*this)[i - 1] == (*this)[i];
        if (same) return false;
    }
    return Count() != 2 || !((*this)[0] == (*this)[1]);
}

bool ON_Polyline::IsClosed(double tolerance) const
{
    const int n = Count();
    if (n < 4) return false;
    const ON_3dPoint& a = (*this)[0];
    const ON_3dPoint& b = (*this)[n - 1];
    if (tolerance > 0.0) {
        if (a.DistanceTo(b) > tolerance) return false;
        // Not everything piled up at the start point.
        for (int i = 1; i < n - 1; ++i)
            if ((*this)[i].DistanceTo(a) > tolerance && (*this)[i].DistanceTo(b) > tolerance) return true;
        return false;
    }
    return a == b;
}

double ON_Polyline::Length() const
{
    return ON_3dPointArray::Length();
}

ON_Line ON_Polyline::Segment(int i) const
{
    if (i < 0 || i + 1 >= Count()) return ON_Line(ON_3dPoint::UnsetPoint, ON_3dPoint::UnsetPoint);
    return ON_Line((*this)[i], (*this)[i + 1]);
}

ON_3dVector ON_Polyline::SegmentDirection(int i) const
{
    if (i < 0 || i + 1 >= Count()) return ON_3dVector::ZeroVector;
    return (*this)[i + 1] - (*this)[i];
}

ON_3dVector ON_Polyline::SegmentTangent(int i) const
{
    ON_3dVector v = SegmentDirection(i);
    v.Unitize();
    return v;
}

namespace {
// Segment index and local parameter for t, clamped to the existing segments.
int SegmentOf(int segment_count, double t, double& s)
{
    int i = int(std::floor(t));
    i = std::clamp(i, 0, std::max(segment_count - 1, 0));
    s = t - i;
    return i;
}
}  // namespace

ON_3dPoint ON_Polyline::PointAt(double t) const
{
    if (Count() == 0) return ON_3dPoint::UnsetPoint;
    if (Count() == 1) return (*this)[0];
    double s = 0.0;
    const int i = SegmentOf(SegmentCount(), t, s);
    return Segment(i).PointAt(s);
}

ON_3dVector ON_Polyline::DerivativeAt(double t) const
{
    if (Count() < 2) return ON_3dVector::ZeroVector;
    double s = 0.0;
    return SegmentDirection(SegmentOf(SegmentCount(), t, s));
}

ON_3dVector ON_Polyline::TangentAt(double t) const
{
    ON_3dVector v = DerivativeAt(t);
    v.Unitize();
    return v;
}

bool ON_Polyline::ClosestPointTo(const ON_3dPoint& P, double* t, int seg0, int seg1) const
{
    const int n = SegmentCount();
    if (n < 1) {
        if (Count() == 1 && t) *t = 0.0;
        return Count() == 1;
    }
    if (seg0 < 0) seg0 = 0;
    if (seg1 <= seg0 || seg1 > n) seg1 = n;
    double best_t = seg0, best_d = -1.0;
    for (int i = seg0; i < seg1; ++i) {
        const ON_Line L = Segment(i);
        double s = 0.0;
        if (L.from == L.to)
            s = 0.0;
        else
            L.ClosestPointTo(P, &s);
        s = std::clamp(s, 0.0, 1.0);
        const double d = L.PointAt(s).DistanceTo(P);
        if (best_d < 0.0 || d < best_d) {
            best_d = d;
            best_t = i + s;
        }
    }
    if (t) *t = best_t;
    return true;
}

ON_3dPoint ON_Polyline::ClosestPointTo(const ON_3dPoint& P) const
{
    double t = 0.0;
    return ClosestPointTo(P, &t) ? PointAt(t) : ON_3dPoint::UnsetPoint;
}

int ON_Polyline::Clean(double tolerance)
{
    const int before = Count();
    for (int i = Count() - 1; i > 0; --i) {
        if ((*this)[i - 1].DistanceTo((*this)[i]) > tolerance) continue;
        // Keep both ends: drop the interior point of the pair.
        Remove((i == Count() - 1 && i - 1 > 0) ? i - 1 : i);
    }
    return before - Count();
}
