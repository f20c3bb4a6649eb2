/*
 * Implements an axis-aligned box held as a minimum and a maximum corner, with ways to build,
 * combine, transform and measure it. A box is valid when its minimum does not exceed its maximum
 * on any axis; a reversed axis with valid coordinates marks it as empty. Growing and merging
 * depend on that state: an invalid box is replaced rather than extended, so accumulation can start
 * from an empty one. Most queries go axis by axis, while the segment query clips against the three
 * pairs of faces and falls back on segment ends and box edges.
 */
#include "opennurbs_bounding_box.h"

#include <algorithm>
#include <limits>

#include "opennurbs_intersect.h"
#include "opennurbs_interval.h"
#include "opennurbs_line.h"
#include "opennurbs_point_array.h"
#include "opennurbs_xform.h"

const ON_BoundingBox ON_BoundingBox::EmptyBoundingBox;
const ON_BoundingBox ON_BoundingBox::UnsetBoundingBox(ON_3dPoint::UnsetPoint, ON_3dPoint::UnsetPoint);
const ON_BoundingBox ON_BoundingBox::NanBoundingBox(ON_3dPoint::NanPoint, ON_3dPoint::NanPoint);

void ON_BoundingBox::Destroy()
{
    *this = EmptyBoundingBox;
}

// The ordering tests allow equality, so flat boxes and single points are valid.
bool ON_BoundingBox::IsValid() const
{
    return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z && m_min.IsValid() && m_max.IsValid();
}
// Not the opposite of IsValid: a box with unset or NaN corners is neither valid nor empty.
bool ON_BoundingBox::IsEmpty() const
{
    return (m_min.x > m_max.x || m_min.y > m_max.y || m_min.z > m_max.z) && m_min.IsValid() && m_max.IsValid();
}
bool ON_BoundingBox::IsPoint() const
{
    return IsValid() && m_min == m_max;
}

// Returns how many axes are no longer than the tolerance, 0 to 3, or 4 for a reversed box. An
// extent of (10, 0, 5) with tolerance 0 gives 1, a flat rectangle. A negative tolerance asks for
// one relative to the box size.
int ON_BoundingBox::IsDegenerate(double tolerance) const
{
    const ON_3dVector d = Diagonal();
    if (tolerance < 0.0) tolerance = d.MaximumCoordinate() * ON_SQRT_EPSILON;
    if (d.x < 0.0 || d.y < 0.0 || d.z < 0.0) return 4;
    return (d.x <= tolerance) + (d.y <= tolerance) + (d.z <= tolerance);
}

ON_3dPoint ON_BoundingBox::Center() const
{
    return 0.5 * (m_max + m_min);
}
ON_3dVector ON_BoundingBox::Diagonal() const
{
    return m_max - m_min;
}
ON_3dPoint ON_BoundingBox::Corner(int i, int j, int k) const
{
    return ON_3dPoint(i > 0 ? m_max.x : m_min.x, j > 0 ? m_max.y : m_min.y, k > 0 ? m_max.z : m_min.z);
}
bool ON_BoundingBox::GetCorners(ON_3dPoint corners[8]) const
{
    if (!IsValid()) return false;
    // The bits of n select the maximum side for x, y and z, with z changing fastest: n = 5 is
    // binary 101, giving max x, min y, max z.
    for (int n = 0; n < 8; ++n) corners[n] = Corner(n >> 2, (n >> 1) & 1, n & 1);
    return true;
}
// The array is replaced, not appended to, and stays as it was if the box is invalid.
bool ON_BoundingBox::GetCorners(ON_3dPointArray& corners) const
{
    ON_3dPoint c[8];
    if (!GetCorners(c)) return false;
    corners.Empty();
    corners.Append(8, c);
    return true;
}
double ON_BoundingBox::Volume() const
{
    const ON_3dVector d = Diagonal();
    // Testing every extent matters because two negative ones would multiply to a positive volume.
    return (d.x > 0.0 && d.y > 0.0 && d.z > 0.0) ? d.x * d.y * d.z : 0.0;
}
double ON_BoundingBox::Area() const
{
    const ON_3dVector d = Diagonal();
    // Zero extents are allowed here, so a flat 2 by 3 box has area 12, counting both sides.
    return (d.x >= 0.0 && d.y >= 0.0 && d.z >= 0.0) ? 2.0 * (d.x * d.y + d.y * d.z + d.z * d.x) : 0.0;
}
double ON_BoundingBox::Tolerance() const
{
    // A rough comparison tolerance: relative to the box size, never below ON_ZERO_TOLERANCE.
    if (!IsValid()) return ON_ZERO_TOLERANCE;
    // Position counts as well as size, since a small box far from the origin has coarser rounding
    // in its coordinates.
    const double m = std::max(m_min.MaximumCoordinate(), m_max.MaximumCoordinate());
    return std::max(ON_ZERO_TOLERANCE, std::max(m, Diagonal().MaximumCoordinate()) * ON_SQRT_EPSILON);
}

// Growing an invalid box starts over from P, so the caller need not treat the first point
// specially.
bool ON_BoundingBox::Set(const ON_3dPoint& P, int bGrowBox)
{
    if (!bGrowBox || !IsValid()) {
        m_min = m_max = P;
        return true;
    }
    // The else is enough because the box is valid here, so P cannot be below the minimum and above
    // the maximum of one axis.
    for (int k = 0; k < 3; ++k) {
        if (P[k] < m_min[k])
            m_min[k] = P[k];
        else if (P[k] > m_max[k])
            m_max[k] = P[k];
    }
    return true;
}

// Bounds count points placed stride doubles apart; coordinates beyond the third are ignored and
// missing ones are 0. Without growing, the box is emptied before the arguments are checked, so a
// refused call still clears it. When growing, a refused call leaves a valid box alone.
bool ON_BoundingBox::Set(int dim, bool is_rat, int count, int stride, const double* points, int bGrowBox)
{
    if (bGrowBox && !IsValid()) bGrowBox = false;
    if (!bGrowBox) Destroy();
    if (count <= 0 || dim < 1 || !points || stride < dim + (is_rat ? 1 : 0)) return false;
    bool rc = true;
    bool have_point = bGrowBox;
    for (int i = 0; i < count; ++i) {
        const double* p = points + size_t(i) * size_t(stride);
        double w = 1.0;
        if (is_rat) {
            // A zero weight has no Euclidean position, and dividing by it would spoil the box.
            if (p[dim] == 0.0) {
                if (!have_point) rc = false;
                continue;
            }
            w = 1.0 / p[dim];
        }
        const ON_3dPoint P(p[0] * w, dim > 1 ? p[1] * w : 0.0, dim > 2 ? p[2] * w : 0.0);
        // have_point is false for the first point of a new box, which resets the corners; later
        // points extend them.
        Set(P, have_point);
        have_point = true;
    }
    return rc && have_point;
}

bool ON_BoundingBox::Set(const ON_SimpleArray<ON_3dPoint>& a, int grow)
{
    // An empty array passes null instead of taking the address of element 0, which does not exist.
    return Set(3, false, a.Count(), 3, a.Count() ? &a[0].x : nullptr, grow);
}
bool ON_BoundingBox::Set(const ON_SimpleArray<ON_4dPoint>& a, int grow)
{
    return Set(3, true, a.Count(), 4, a.Count() ? &a[0].x : nullptr, grow);
}
bool ON_BoundingBox::Set(const ON_SimpleArray<ON_2dPoint>& a, int grow)
{
    return Set(2, false, a.Count(), 2, a.Count() ? &a[0].x : nullptr, grow);
}

// An invalid operand is ignored, so the result is the valid one of the two; if both are invalid
// the box becomes empty.
bool ON_BoundingBox::Union(const ON_BoundingBox& a)
{
    if (IsValid()) {
        if (a.IsValid()) {
            for (int k = 0; k < 3; ++k) {
                m_min[k] = std::min(m_min[k], a.m_min[k]);
                m_max[k] = std::max(m_max[k], a.m_max[k]);
            }
        }
    } else if (a.IsValid()) {
        *this = a;
    } else {
        Destroy();
    }
    return IsValid();
}
bool ON_BoundingBox::Union(const ON_BoundingBox& a, const ON_BoundingBox& b)
{
    // Working on a copy lets either argument be this same box.
    ON_BoundingBox r = a;
    r.Union(b);
    *this = r;
    return IsValid();
}
// Boxes that do not overlap need no special case: 0..1 and 2..3 on one axis give a minimum of 2
// and a maximum of 1, which is no longer valid, so the result is false.
bool ON_BoundingBox::Intersection(const ON_BoundingBox& a)
{
    if (IsValid() && a.IsValid()) {
        for (int k = 0; k < 3; ++k) {
            m_min[k] = std::max(m_min[k], a.m_min[k]);
            m_max[k] = std::min(m_max[k], a.m_max[k]);
        }
    } else {
        Destroy();
    }
    return IsValid();
}
bool ON_BoundingBox::Intersection(const ON_BoundingBox& a, const ON_BoundingBox& b)
{
    ON_BoundingBox r = a;
    r.Intersection(b);
    *this = r;
    return IsValid();
}
// With proper set, equal boxes fail, because at least one face of other must lie strictly inside.
bool ON_BoundingBox::Includes(const ON_BoundingBox& other, bool proper) const
{
    bool strictly = false;
    for (int k = 0; k < 3; ++k) {
        if (!ON_Interval(m_min[k], m_max[k]).Includes(ON_Interval(other.m_min[k], other.m_max[k]))) return false;
        if (other.m_min[k] > m_min[k] || other.m_max[k] < m_max[k]) strictly = true;
    }
    return !proper || strictly;
}
// Boxes that merely touch are not disjoint, while a reversed box is disjoint from everything.
bool ON_BoundingBox::IsDisjoint(const ON_BoundingBox& other) const
{
    for (int k = 0; k < 3; ++k) {
        if (m_min[k] > m_max[k] || other.m_min[k] > other.m_max[k]) return true;
        if (m_min[k] > other.m_max[k] || m_max[k] < other.m_min[k]) return true;
    }
    return false;
}
// The strict form excludes the faces, so a flat box has no strictly inside points.
bool ON_BoundingBox::IsPointIn(const ON_3dPoint& P, int strictly) const
{
    for (int k = 0; k < 3; ++k) {
        const bool in = strictly ? (m_min[k] < P[k] && P[k] < m_max[k]) : (m_min[k] <= P[k] && P[k] <= m_max[k]);
        if (!in) return false;
    }
    return true;
}

// Boxes the images of the eight corners, so the result can be larger than the transformed
// contents: a unit square turned by 45 degrees gets a side of about 1.414. An invalid box returns
// false unchanged.
bool ON_BoundingBox::Transform(const ON_Xform& xform)
{
    ON_3dPoint c[8];
    if (!GetCorners(c)) return false;
    for (ON_3dPoint& p : c) p = xform * p;
    Set(3, false, 8, 3, &c[0].x, false);
    return IsValid();
}

ON_3dPoint ON_BoundingBox::ClosestPoint(const ON_3dPoint& P) const
{
    ON_3dPoint q = P;
    for (int k = 0; k < 3; ++k) {
        if (q[k] < m_min[k])
            q[k] = m_min[k];
        else if (q[k] > m_max[k])
            q[k] = m_max[k];
    }
    return q;
}
// The axes are independent, so the farthest corner is found by taking the farther side on each
// one.
ON_3dPoint ON_BoundingBox::FarPoint(const ON_3dPoint& P) const
{
    ON_3dPoint q;
    for (int k = 0; k < 3; ++k) q[k] = std::fabs(P[k] - m_max[k]) > std::fabs(P[k] - m_min[k]) ? m_max[k] : m_min[k];
    return q;
}
// Distance is zero inside the box. Gaps of 3, 4 and 0 along the axes give 5.
double ON_BoundingBox::MinimumDistanceTo(const ON_3dPoint& P) const
{
    ON_3dVector gap(0.0, 0.0, 0.0);
    for (int k = 0; k < 3; ++k) {
        if (P[k] < m_min[k])
            gap[k] = m_min[k] - P[k];
        else if (P[k] > m_max[k])
            gap[k] = P[k] - m_max[k];
    }
    return gap.Length();
}
double ON_BoundingBox::MaximumDistanceTo(const ON_3dPoint& P) const
{
    ON_3dPoint q;
    for (int k = 0; k < 3; ++k) q[k] = P[k] < 0.5 * (m_min[k] + m_max[k]) ? m_max[k] : m_min[k];
    return q.DistanceTo(P);
}
double ON_BoundingBox::MinimumDistanceTo(const ON_BoundingBox& other) const
{
    ON_3dVector gap(0.0, 0.0, 0.0);
    for (int k = 0; k < 3; ++k) {
        if (other.m_max[k] < m_min[k])
            gap[k] = m_min[k] - other.m_max[k];
        else if (other.m_min[k] > m_max[k])
            gap[k] = other.m_min[k] - m_max[k];
    }
    return gap.Length();
}

// The box is passed by value because growing modifies it. With bGrowBox the arrays are also input
// and must be initialised; if they hold an invalid box they are simply overwritten. On failure
// they are not written.
bool ON_BoundingBoxToArrays(ON_BoundingBox box, double* boxmin, double* boxmax, bool bGrowBox)
{
    if (!boxmin || !boxmax) return false;
    if (bGrowBox) box.Union(ON_BoundingBox(ON_3dPoint(boxmin), ON_3dPoint(boxmax)));
    if (!box.IsValid()) return false;
    for (int k = 0; k < 3; ++k) {
        boxmin[k] = box.m_min[k];
        boxmax[k] = box.m_max[k];
    }
    return true;
}

ON_BoundingBox ON_BoundingBoxUnion(const ON_BoundingBox& a, const ON_BoundingBox& b)
{
    ON_BoundingBox r;
    r.Union(a, b);
    return r;
}

namespace {
// Closest parameters of two segments.
void SegmentClosestParameters(const ON_Line& A, const ON_Line& B, double& a, double& b)
{
    // Parallel lines have no unique closest pair, so the search then starts from the beginning of
    // A.
    if (!ON_Intersect(A, B, &a, &b)) a = 0.0;
    a = std::clamp(a, 0.0, 1.0);
    // Clamping a may move it off the true closest point, so b is recomputed for the clamped a, and
    // then a again for the clamped b.
    B.ClosestPointTo(A.PointAt(a), &b);
    b = std::clamp(b, 0.0, 1.0);
    A.ClosestPointTo(B.PointAt(b), &a);
    a = std::clamp(a, 0.0, 1.0);
}
}  // namespace

// Treats line as a segment with parameters 0 to 1. Returns 0 for invalid input, 1 when the segment
// does not meet the box, 2 when it meets it at one parameter, and 3 when t0..t1 is the stretch
// inside.
int ON_BoundingBox::GetClosestPoint(const ON_Line& line, ON_3dPoint& box_point, double* t0, double* t1) const
{
    if (!IsValid() || !line.from.IsValid() || !line.to.IsValid()) return 0;
    const ON_3dVector D = line.to - line.from;
    // A segment this short has no usable direction, so its midpoint stands for all of it.
    if (D.Length() <= ON_SQRT_EPSILON) {
        const ON_3dPoint mid = line.PointAt(0.5);
        if (t0) *t0 = 0.0;
        if (t1) *t1 = 1.0;
        box_point = ClosestPoint(mid);
        return IsPointIn(mid) ? 3 : 1;
    }

    // Parameter interval of the infinite line inside each slab.
    ON_Interval inside(-ON_DBL_MAX, ON_DBL_MAX);
    bool hits = true;
    for (int k = 0; k < 3 && hits; ++k) {
        ON_Interval slab;
        // Parallel to this pair of faces: there is no crossing to compute, and the line is either
        // between them for its whole length or misses the box.
        if (D[k] == 0.0) {
            if (line.from[k] < m_min[k] || line.from[k] > m_max[k]) hits = false;
            continue;
        }
        const ON_Interval coord(line.from[k], line.to[k]);
        // A segment running from x = 10 to 0 crosses a box spanning 2..4 at 0.8 and 0.6, so the
        // interval has to be put in increasing order before intersecting.
        slab.Set(coord.NormalizedParameterAt(m_min[k]), coord.NormalizedParameterAt(m_max[k]));
        slab.MakeIncreasing();
        hits = inside.Intersection(slab);
    }
    if (hits) {
        // The slabs were clipped for the infinite line; this limits the result to the segment.
        const double s0 = std::max(inside.Min(), 0.0), s1 = std::min(inside.Max(), 1.0);
        if (s0 <= s1) {
            if (t0) *t0 = s0;
            if (t1) *t1 = s1;
            box_point = ClosestPoint(line.PointAt(s0));
            return s0 < s1 ? 3 : 2;
        }
        // The line meets the box beyond an end of the segment: that end is nearest.
        const double t = inside.Max() < 0.0 ? 0.0 : 1.0;
        if (t0) *t0 = t;
        if (t1) *t1 = t;
        return 1;
    }

    // The line misses the box: the nearest pair involves a segment end or a box edge.
    double best_t = 0.0, best_d = ON_DBL_MAX;
    ON_3dPoint best_point = ClosestPoint(line.from);
    // Keeps the closest pair seen so far. The strict comparison lets the earlier candidate win a
    // tie, so segment ends take precedence over edges.
    const auto consider = [&](double t, const ON_3dPoint& on_box) {
        const double d = line.PointAt(t).DistanceTo(on_box);
        if (d < best_d) {
            best_d = d;
            best_t = t;
            best_point = on_box;
        }
    };
    consider(0.0, ClosestPoint(line.from));
    consider(1.0, ClosestPoint(line.to));
    // Faces need no test of their own: if the nearest pair lies inside both a face and the
    // segment, the two are parallel, and sliding along reaches a segment end or an edge at the
    // same distance.
    for (int n = 0; n < 8; ++n) {
        const ON_3dPoint c = Corner(n >> 2, (n >> 1) & 1, n & 1);
        for (int k = 0; k < 3; ++k) {
            // Skipping corners already on the max side of axis k leaves four starting corners per
            // axis, twelve edges in all.
            if ((n >> (2 - k)) & 1) continue;  // each edge once, from its min end
            ON_3dPoint e = c;
            e[k] = m_max[k];
            const ON_Line edge(c, e);
            double a = 0.0, b = 0.0;
            SegmentClosestParameters(line, edge, a, b);
            consider(a, edge.PointAt(b));
        }
    }
    if (t0) *t0 = best_t;
    if (t1) *t1 = best_t;
    box_point = best_point;
    return 1;
}

// Invalid input yields ON_UNSET_VALUE, a huge negative number, so test for it before comparing
// distances.
double ON_BoundingBox::MinimumDistanceTo(const ON_Line& line) const
{
    ON_3dPoint P;
    double t0 = 0.0, t1 = 0.0;
    const int rc = GetClosestPoint(line, P, &t0, &t1);
    if (rc == 0) return ON_UNSET_VALUE;
    if (rc >= 2) return 0.0;
    const ON_3dPoint Q = line.PointAt(t0);
    return ClosestPoint(Q).DistanceTo(Q);
}
