/*
 * Holds a NURBS curve as a knot array and an array of control vertices (CVs), and edits, evaluates
 * and converts it. A rational CV is stored in homogeneous form, its coordinates already multiplied
 * by the weight that follows them. Clamping, splitting and trimming share one path: raise a knot
 * to full multiplicity with InsertOneKnot, then cut the arrays there with KeepCVs. Append first
 * brings both curves to a common form through the rational, degree, dimension and clamping steps.
 * Edits drop the runtime cache, since anything computed from the old shape would be stale.
 */
#include "opennurbs_nurbscurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cv_util.h"
#include "opennurbs_bezier.h"
#include "opennurbs_evaluate_nurbs.h"
#include "opennurbs_knot.h"

ON_OBJECT_IMPLEMENT(ON_NurbsCurve, ON_Curve, "4ED7D4DD-E947-11d3-BFE5-0010830122F0");

ON_NurbsCurve::ON_NurbsCurve() = default;

ON_NurbsCurve::ON_NurbsCurve(int dimension, bool bIsRational, int order, int cv_count)
{
    Create(dimension, bIsRational, order, cv_count);
}

ON_NurbsCurve::ON_NurbsCurve(const ON_NurbsCurve& src) : ON_Curve(src)
{
    CopyMembers(src);
}

ON_NurbsCurve::ON_NurbsCurve(const ON_BezierCurve& bezier)
{
    *this = bezier;
}

ON_NurbsCurve& ON_NurbsCurve::operator=(const ON_NurbsCurve& src)
{
    // Self-assignment must stop here, because CopyMembers has Create zero the arrays before it
    // reads the source.
    if (this != &src) {
        ON_Curve::operator=(src);
        CopyMembers(src);
    }
    return *this;
}

ON_NurbsCurve& ON_NurbsCurve::operator=(const ON_BezierCurve& bezier)
{
    DestroyRuntimeCache();
    bezier.GetNurbForm(*this);
    return *this;
}

ON_NurbsCurve::~ON_NurbsCurve()
{
    DestroyCurveTree();
    delete[] m_cv;
    delete[] m_knot;
}

ON_NurbsCurve* ON_NurbsCurve::New()
{
    return new ON_NurbsCurve();
}

void ON_NurbsCurve::CopyMembers(const ON_NurbsCurve& src)
{
    DestroyRuntimeCache();
    // Create sets a tight stride, while the source may have a wider one, so the CVs are copied one
    // at a time and not as a block.
    Create(src.m_dim, src.m_is_rat != 0, src.m_order, src.m_cv_count);
    const int kc = src.KnotCount();
    if (src.m_knot && kc) std::memcpy(m_knot, src.m_knot, sizeof(double) * kc);
    const int cvs = CVSize();
    if (src.m_cv)
        for (int i = 0; i < m_cv_count; i++) std::memcpy(CV(i), src.CV(i), sizeof(double) * cvs);
}

bool ON_NurbsCurve::Create(int dimension, bool bIsRational, int order, int cv_count)
{
    DestroyRuntimeCache();
    // A refused size zeroes the counts but keeps the allocated arrays for later use.
    if (dimension < 1 || order < 1 || cv_count < order) {
        m_dim = m_order = m_cv_count = m_cv_stride = 0;
        m_is_rat = 0;
        return false;
    }
    m_dim = dimension;
    m_is_rat = bIsRational ? 1 : 0;
    m_order = order;
    m_cv_count = cv_count;
    m_cv_stride = CVSize();
    ReserveKnotCapacity(KnotCount());
    ReserveCVCapacity(m_cv_stride * cv_count);
    // The knots start out all zero too, so the caller has to fill them before the curve has a
    // usable domain.
    std::fill(m_knot, m_knot + m_knot_capacity, 0.0);
    std::fill(m_cv, m_cv + m_cv_capacity, 0.0);
    return true;
}

bool ON_NurbsCurve::CreateClampedUniformNurbs(int dimension, int order, int point_count, const ON_3dPoint* points,
                                              double knot_delta)
{
    // The input points have three coordinates, which limits the dimension to 1 through 3.
    if (!points || dimension < 1 || dimension > 3 || !Create(dimension, false, order, point_count)) return false;
    for (int i = 0; i < point_count; i++) SetCV(i, points[i]);
    return ON_MakeClampedUniformKnotVector(order, point_count, m_knot, knot_delta);
}

void ON_NurbsCurve::Destroy()
{
    DestroyRuntimeCache();
    delete[] m_cv;
    delete[] m_knot;
    m_cv = m_knot = nullptr;
    m_cv_capacity = m_knot_capacity = 0;
    m_dim = m_is_rat = m_order = m_cv_count = m_cv_stride = 0;
}

void ON_NurbsCurve::EmptyCurve()
{
    // Unlike Destroy, this keeps both arrays and their capacities, so refilling the curve can
    // reuse the memory.
    DestroyRuntimeCache();
    m_dim = m_is_rat = m_order = m_cv_count = 0;
}

bool ON_NurbsCurve::ReserveCVCapacity(int capacity)
{
    // May replace the array, so pointers obtained from CV() before this call must be fetched
    // again. Append counts on the existing values surviving the growth.
    on_cv::Reserve(m_cv, m_cv_capacity, capacity);
    return true;
}

bool ON_NurbsCurve::ReserveKnotCapacity(int capacity)
{
    on_cv::Reserve(m_knot, m_knot_capacity, capacity);
    return true;
}

bool ON_NurbsCurve::IsValid(ON_TextLog*) const
{
    // A curve needs order 2 or more here, although Create accepts order 1. The stride may be wider
    // than a CV but not narrower.
    if (m_dim < 1 || m_order < 2 || m_cv_count < m_order || m_cv_stride < CVSize() || !m_cv || !m_knot) return false;
    if (!ON_IsValidKnotVector(m_order, m_cv_count, m_knot)) return false;
    for (int i = 0; i < m_cv_count; i++) {
        const double* cv = CV(i);
        for (int k = 0; k < CVSize(); k++)
            if (!std::isfinite(cv[k])) return false;
        // A zero weight would make the division back to Euclidean coordinates impossible.
        if (m_is_rat && cv[m_dim] == 0.0) return false;
    }
    return true;
}

int ON_NurbsCurve::Dimension() const
{
    return m_dim;
}

bool ON_NurbsCurve::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // The box encloses the control polygon, so it can be loose. A quadratic Bezier with CV heights
    // 0, 2, 0 peaks at 1 but gets a box up to 2.
    if (m_dim < 1 || m_cv_count < 1 || !m_cv) return false;
    // The convex hull property: the CVs' box holds the curve.
    for (int i = 0; i < m_cv_count; i++) on_cv::GrowBox(CV(i), m_dim, m_is_rat != 0, boxmin, boxmax, bGrowBox);
    return bGrowBox;
}

bool ON_NurbsCurve::Transform(const ON_Xform& xform)
{
    if (m_dim < 1) return false;
    DestroyRuntimeCache();
    // A projective transform gives CVs differing weights, so a non-rational curve first needs room
    // for them. An affine one leaves the layout alone.
    if (!m_is_rat && !on_cv::IsAffine(xform)) MakeRational();
    for (int i = 0; i < m_cv_count; i++) on_cv::Transform(CV(i), m_dim, m_is_rat != 0, xform);
    return ON_Curve::Transform(xform);
}

ON_Interval ON_NurbsCurve::Domain() const
{
    if (m_order < 2 || m_cv_count < m_order || !m_knot) return ON_Interval();
    // With fewer end knots than textbook notation, the domain runs from knot order - 2 to knot
    // cv_count - 1. For order 4 and 5 CVs there are 7 knots, and the domain goes from knot 2 to
    // knot 4.
    return ON_Interval(m_knot[m_order - 2], m_knot[m_cv_count - 1]);
}

bool ON_NurbsCurve::SetDomain(double t0, double t1)
{
    // The negated test also turns away NaN limits.
    if (!(t0 < t1)) return false;
    const ON_Interval d = Domain();
    // Nothing changes in this case, so the runtime cache is kept.
    if (d[0] == t0 && d[1] == t1) return true;
    DestroyRuntimeCache();
    return ON_SetKnotVectorDomain(m_order, m_cv_count, m_knot, t0, t1);
}

bool ON_NurbsCurve::ChangeDimension(int desired_dimension)
{
    if (desired_dimension < 1) return false;
    if (desired_dimension == m_dim) return true;
    DestroyRuntimeCache();
    const int old_dim = m_dim, old_stride = m_cv_stride, rat = m_is_rat ? 1 : 0;
    // The stride changes, so old and new CVs would overlap in place. Reading from a copy avoids
    // overwriting values still needed.
    std::vector<double> old(m_cv, m_cv + old_stride * m_cv_count);
    m_dim = desired_dimension;
    m_cv_stride = m_dim + rat;
    ReserveCVCapacity(m_cv_stride * m_cv_count);
    for (int i = 0; i < m_cv_count; i++) {
        const double* src = old.data() + i * old_stride;
        double* dst = m_cv + i * m_cv_stride;
        for (int k = 0; k < m_dim; k++) dst[k] = k < old_dim ? src[k] : 0.0;
        // The weight has to stay last: a 2D rational CV (x, y, w) becomes (x, y, 0, w) in 3D.
        if (rat) dst[m_dim] = src[old_dim];
    }
    return true;
}

int ON_NurbsCurve::SpanCount() const
{
    return ON_KnotVectorSpanCount(m_order, m_cv_count, m_knot);
}

bool ON_NurbsCurve::GetSpanVector(double* knots) const
{
    return ON_GetKnotVectorSpanVector(m_order, m_cv_count, m_knot, knots);
}

int ON_NurbsCurve::Degree() const
{
    return m_order >= 2 ? m_order - 1 : 0;
}

bool ON_NurbsCurve::GetParameterTolerance(double t, double* tminus, double* tplus) const
{
    if (m_order < 2 || m_cv_count < m_order) return false;
    // Near the ends the first or last span sets the scale.
    const ON_Interval d = Domain();
    const int span = ON_NurbsSpanIndex(m_order, m_cv_count, m_knot, t, 0);
    // Span i covers the knots i + order - 2 to i + order - 1, so for order 4 span 1 lies between
    // knots 3 and 4. The result is scaled by that span.
    const double a = m_knot[span + m_order - 2], b = m_knot[span + m_order - 1];
    (void)d;
    return ON_GetParameterTolerance(a, b, t, tminus, tplus);
}

bool ON_NurbsCurve::IsLinear(double tolerance) const
{
    // Only when both ends are clamped are the first and last CVs the curve's end points, which the
    // test below builds on.
    if (!IsClamped(2) || m_dim < 2 || m_dim > 3) return false;
    ON_3dPoint A, B;
    GetCV(0, A);
    GetCV(m_cv_count - 1, B);
    const ON_3dVector D = B - A;
    const double len2 = D * D;
    // Coinciding end points give no direction to measure along, so such a curve is not linear.
    if (!(len2 > 0.0)) return false;
    if (m_cv_count == 2) return true;
    const double len = std::sqrt(len2);
    for (int i = 1; i < m_cv_count - 1; i++) {
        ON_3dPoint P;
        GetCV(i, P);
        // Parameter measured from the nearer end.
        double t;
        // Both branches give the same t apart from rounding. With A at 0, B at 10 and P at 8, B is
        // nearer and t = 1 + (-2 * 10) / 100 = 0.8.
        if (P.DistanceTo(A) <= P.DistanceTo(B))
            t = ((P - A) * D) / len2;
        else
            t = 1.0 + ((P - B) * D) / len2;
        // The CV may overshoot an end by one percent of the length, which leaves room for
        // rounding. The distance test after it still applies.
        if (t < -0.01 || t > 1.01) return false;
        const ON_3dPoint Q = A + t * D;
        if (tolerance <= 0.0) {
            if (!ON_PointsAreCoincident(3, false, &P.x, &Q.x)) return false;
        } else if (P.DistanceTo(Q) > tolerance)
            return false;
        // CVs that run backwards along the line make a self-overlapping curve.
        if (i > 1) {
            ON_3dPoint P0;
            GetCV(i - 1, P0);
            if (((P - P0) * D) / len < -std::max(tolerance, 0.0)) return false;
        }
    }
    return true;
}

bool ON_NurbsCurve::IsPeriodic() const
{
    if (!ON_IsKnotVectorPeriodic(m_order, m_cv_count, m_knot)) return false;
    // The first order - 1 CVs must repeat as the last ones. With order 4 and 7 CVs, CVs 0, 1, 2
    // are matched with 4, 5, 6.
    for (int i = 0; i < m_order - 1; i++)
        if (!ON_PointsAreCoincident(m_dim, m_is_rat != 0, CV(i), CV(m_cv_count - m_order + 1 + i))) return false;
    return true;
}

bool ON_NurbsCurve::IsClosed() const
{
    // Fewer than four CVs counts as open, without a look at the end points.
    if (m_dim < 1 || m_cv_count < 4) return false;
    return IsPeriodic() || ON_Curve::IsClosed();
}

bool ON_NurbsCurve::Reverse()
{
    if (m_order < 2 || m_cv_count < m_order) return false;
    DestroyRuntimeCache();
    ON_ReverseKnotVector(m_order, m_cv_count, m_knot);
    const int cvs = CVSize();
    // Whole CVs are swapped, weights included. With an odd count the middle one stays where it is.
    for (int i = 0, j = m_cv_count - 1; i < j; i++, j--) std::swap_ranges(CV(i), CV(i) + cvs, CV(j));
    return true;
}

bool ON_NurbsCurve::SetStartPoint(ON_3dPoint start_point)
{
    // Clamping comes first, as only then does the curve pass through its first CV. It may replace
    // CV 0, so the weight is read afterwards.
    if (!IsValid() || !ClampEnd(0)) return false;
    DestroyRuntimeCache();
    const double w = m_is_rat ? Weight(0) : 1.0;
    // The point is multiplied by the existing weight to match homogeneous storage. With weight 2,
    // (1, 2, 3) is stored as (2, 4, 6, 2).
    return SetCV(0, ON_4dPoint(start_point.x * w, start_point.y * w, start_point.z * w, w));
}

bool ON_NurbsCurve::SetEndPoint(ON_3dPoint end_point)
{
    if (!IsValid() || !ClampEnd(1)) return false;
    DestroyRuntimeCache();
    const int i = m_cv_count - 1;
    const double w = m_is_rat ? Weight(i) : 1.0;
    return SetCV(i, ON_4dPoint(end_point.x * w, end_point.y * w, end_point.z * w, w));
}

bool ON_NurbsCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const
{
    if (m_order < 2 || m_cv_count < m_order || !m_knot || !m_cv) return false;
    // At a knot, side selects which neighbouring span is evaluated. The hint carries the span
    // found from one call to the next, so a run of nearby parameters can start its search there.
    const int span = ON_NurbsSpanIndex(m_order, m_cv_count, m_knot, t, side, hint ? *hint : 0);
    if (hint) *hint = span;
    return ON_EvaluateNurbsSpan(m_dim, m_is_rat != 0, m_order, m_knot + span, m_cv_stride, CV(span), der_count, t,
                                v_stride, v);
}

bool ON_NurbsCurve::InsertOneKnot(double t)
{
    // Boehm's knot insertion: adds one knot and one CV without changing the curve. It doesn't drop
    // the runtime cache, so the caller must do that first.
    const int p = m_order - 1;
    const ON_Interval d = Domain();
    // At the domain's end the span to the left is taken, because the one to the right lies outside
    // the domain.
    const int k = ON_NurbsSpanIndex(m_order, m_cv_count, m_knot, t, t >= d[1] ? -1 : 1);
    const int cvs = CVSize(), n = m_cv_count, kc = KnotCount();
    std::vector<double> cv((n + 1) * cvs), knot(kc + 1);
    for (int i = 0; i <= n; i++) {
        double* Q = cv.data() + i * cvs;
        if (i <= k)
            std::memcpy(Q, CV(i), sizeof(double) * cvs);
        else if (i >= k + p + 1)
            std::memcpy(Q, CV(i - 1), sizeof(double) * cvs);
        else {
            // The span holding t starts at knot k + p - 1 and ends at k + p. Both knots used here
            // lie on or beyond those limits, so the divisor is never zero for a span of positive
            // length. For a line with knots 0, 1 and t = 0.25, a is 0.25 and the new CV is 0.75 *
            // P0 + 0.25 * P1.
            const double a = (t - m_knot[i - 1]) / (m_knot[i + p - 1] - m_knot[i - 1]);
            const double* P0 = CV(i - 1);
            const double* P1 = CV(i);
            // The weight is blended like any other coordinate, which is what keeps a rational
            // curve's shape.
            for (int m = 0; m < cvs; m++) Q[m] = (1.0 - a) * P0[m] + a * P1[m];
        }
    }
    // Index k + p lies directly after the span's start knot, so the knots stay in order even when
    // t equals either end of the span.
    for (int i = 0, j = 0; i <= kc; i++) knot[i] = (i == k + p) ? t : m_knot[j++];
    m_cv_count = n + 1;
    m_cv_stride = cvs;
    ReserveCVCapacity(cvs * m_cv_count);
    ReserveKnotCapacity(kc + 1);
    std::memcpy(m_cv, cv.data(), sizeof(double) * cv.size());
    std::memcpy(m_knot, knot.data(), sizeof(double) * knot.size());
    return true;
}

bool ON_NurbsCurve::KeepCVs(int first_cv, int cv_count, int first_knot)
{
    // Keeps a run of CVs and the knots that belong to it. first_knot is taken on trust from the
    // caller: it must leave enough knots for cv_count CVs.
    if (first_cv < 0 || cv_count < m_order || first_cv + cv_count > m_cv_count) return false;
    const int cvs = CVSize();
    std::vector<double> cv(cv_count * cvs);
    for (int i = 0; i < cv_count; i++) std::memcpy(cv.data() + i * cvs, CV(first_cv + i), sizeof(double) * cvs);
    const int kc = ON_KnotCount(m_order, cv_count);
    // Source and target overlap, hence memmove. The CVs go through a copy because their stride may
    // shrink as well.
    std::memmove(m_knot, m_knot + first_knot, sizeof(double) * kc);
    m_cv_count = cv_count;
    m_cv_stride = cvs;
    std::memcpy(m_cv, cv.data(), sizeof(double) * cv.size());
    return true;
}

namespace {

// Inserts t until it is fully multiple and returns the index of the first knot of that run (or -1).
int InsertToFullMultiplicity(ON_NurbsCurve& c, double t, bool (*insert)(ON_NurbsCurve&, double))
{
    // Full multiplicity is p, the degree. The curve then passes through the CV whose index equals
    // that of the run's first knot, which is why callers use the result as a CV index too. Bezier
    // knots 0, 0, 1, 1 split at 0.5 become 0, 0, 0.5, 0.5, 1, 1, the result is 2, and CV 2 is the
    // joint.
    const int p = c.m_order - 1;
    const int kc = c.KnotCount();
    int mult = 0;
    for (int i = 0; i < kc; i++)
        if (c.m_knot[i] == t) mult++;
    for (; mult < p; mult++)
        if (!insert(c, t)) return -1;
    const int n = c.KnotCount();
    for (int i = 0; i < n; i++)
        if (c.m_knot[i] == t) return i;
    return -1;
}

}  // namespace

bool ON_NurbsCurve::IsClamped(int end) const
{
    return ON_IsKnotVectorClamped(m_order, m_cv_count, m_knot, end);
}

bool ON_NurbsCurve::ClampEnd(int end)
{
    if (m_order < 2 || m_cv_count < m_order || !m_knot) return false;
    // At order 2 one knot is already full multiplicity, so both ends are clamped as they are.
    if (m_order == 2) return true;
    auto insert = [](ON_NurbsCurve& c, double t) { return c.InsertOneKnot(t); };
    bool rc = true;
    if ((end == 0 || end == 2) && !IsClamped(0)) {
        DestroyRuntimeCache();
        const int a = InsertToFullMultiplicity(*this, m_knot[m_order - 2], insert);
        // Everything before the joint is dropped. For order 4 with knots 0 to 6 and 5 CVs, the
        // knot 2 is raised to three copies, giving 7 CVs and a = 2. Keeping 5 CVs from there
        // leaves knots 2, 2, 2, 3, 4, 5, 6.
        rc = a >= 0 && KeepCVs(a, m_cv_count - a, a);
    }
    if (rc && (end == 1 || end == 2) && !IsClamped(1)) {
        DestroyRuntimeCache();
        // The counts are read again here, since clamping the start may have moved them.
        const int a = InsertToFullMultiplicity(*this, m_knot[m_cv_count - 1], insert);
        rc = a >= 0 && KeepCVs(0, a + 1, 0);
    }
    return rc;
}

bool ON_NurbsCurve::InsertKnot(double knot_value, int knot_multiplicity)
{
    const int p = m_order - 1;
    // knot_multiplicity is the total wanted, not the number to add: asking for 2 where the knot
    // occurs once inserts one.
    if (!IsValid() || knot_multiplicity < 1 || knot_multiplicity > p) return false;
    const ON_Interval d = Domain();
    if (knot_value < d[0] || knot_value > d[1]) return false;
    if (knot_value == d[0] || knot_value == d[1]) {
        // An end of the domain already is a knot, so a multiplicity of 1 needs no work. Full
        // multiplicity means clamping, and values in between are refused.
        if (knot_multiplicity == 1) return true;
        if (knot_multiplicity == p) return ClampEnd(knot_value == d[0] ? 0 : 1);
        return false;
    }
    DestroyRuntimeCache();
    int mult = 0;
    for (int i = 0; i < KnotCount(); i++)
        if (m_knot[i] == knot_value) mult++;
    for (; mult < knot_multiplicity; mult++)
        if (!InsertOneKnot(knot_value)) return false;
    return true;
}

bool ON_NurbsCurve::Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const
{
    if (!IsValid()) return false;
    ON_NurbsCurve* left = left_side ? ON_NurbsCurve::Cast(left_side) : nullptr;
    ON_NurbsCurve* right = right_side ? ON_NurbsCurve::Cast(right_side) : nullptr;
    // An output passed in must be a NURBS curve to be reused, and the two may not be the same
    // object, as the second result would overwrite the first.
    if ((left_side && !left) || (right_side && !right) || (left && left == right)) return false;
    const ON_Interval d = Domain();
    if (!(d[0] < t && t < d[1])) return false;
    const int span = ON_NurbsSpanIndex(m_order, m_cv_count, m_knot, t, 1);
    double split_t = t;
    const double k0 = m_knot[span + m_order - 2], k1 = m_knot[span + m_order - 1];
    // A parameter strictly inside a span may be adjusted relative to the span's ends, so the
    // domain test is repeated on the result.
    if (k0 < split_t && split_t < k1) ON_TweakSplitTrimParameter(k0, k1, split_t);
    if (split_t <= d[0] || split_t >= d[1]) return false;
    ON_NurbsCurve work(*this);
    auto insert = [](ON_NurbsCurve& c, double x) { return c.InsertOneKnot(x); };
    const int a = InsertToFullMultiplicity(work, split_t, insert);
    // Both halves contain the joint CV a: the left has a + 1 CVs, the right has count - a, and
    // neither may have fewer than the order.
    if (a < 0 || a + 1 < m_order || work.m_cv_count - a < m_order) return false;
    ON_NurbsCurve L(work), R(work);
    if (!L.KeepCVs(0, a + 1, 0) || !R.KeepCVs(a, work.m_cv_count - a, a)) return false;
    // Allocation waits until both halves exist, so a failed split leaks nothing and leaves the
    // outputs untouched. The caller owns curves created here.
    if (!left) left = new ON_NurbsCurve();
    if (!right) right = new ON_NurbsCurve();
    *left = L;
    *right = R;
    left_side = left;
    right_side = right;
    return true;
}

bool ON_NurbsCurve::Trim(const ON_Interval& domain)
{
    if (!IsValid() || !domain.IsIncreasing()) return false;
    const ON_Interval d = Domain();
    // An unchanged domain returns before any clamping, so the ends stay as they were.
    if (domain[0] == d[0] && domain[1] == d[1]) return true;
    DestroyRuntimeCache();
    auto insert = [](ON_NurbsCurve& c, double x) { return c.InsertOneKnot(x); };
    // Only limits inside the current domain cut anything. Trimming a curve on [0, 3] to [-1, 2]
    // shortens the end and leaves the start at 0.
    if (domain[1] < d[1]) {
        const int a = InsertToFullMultiplicity(*this, domain[1], insert);
        if (a < 0 || !KeepCVs(0, a + 1, 0)) return false;
    }
    if (domain[0] > d[0]) {
        const int a = InsertToFullMultiplicity(*this, domain[0], insert);
        if (a < 0 || !KeepCVs(a, m_cv_count - a, a)) return false;
    }
    // An end that wasn't cut may still be unclamped, so both are brought to the same form.
    return ClampEnd(2);
}

int ON_NurbsCurve::GetNurbForm(ON_NurbsCurve& nurbs_curve, double /*tolerance*/, const ON_Interval* sub_domain) const
{
    if (!IsValid()) return 0;
    // The target can be this curve, in which case the trim works on it directly.
    if (&nurbs_curve != this) nurbs_curve = *this;
    if (sub_domain && !nurbs_curve.Trim(*sub_domain)) return 0;
    return 1;
}

int ON_NurbsCurve::HasNurbForm() const
{
    return 1;
}

int ON_NurbsCurve::KnotCount() const
{
    return ON_KnotCount(m_order, m_cv_count);
}

double* ON_NurbsCurve::CV(int cv_index) const
{
    // The pointer is writable although the method is const. Writing through it bypasses the
    // runtime cache, so the writer has to drop the cache itself.
    return (m_cv && cv_index >= 0 && cv_index < m_cv_count) ? m_cv + cv_index * m_cv_stride : nullptr;
}

double ON_NurbsCurve::Weight(int cv_index) const
{
    const double* cv = CV(cv_index);
    // A non-rational curve reports weight 1, and so does an index out of range.
    return (cv && m_is_rat) ? cv[m_dim] : 1.0;
}

bool ON_NurbsCurve::SetWeight(int cv_index, double weight)
{
    double* cv = CV(cv_index);
    if (!cv) return false;
    if (!m_is_rat) {
        // Weight 1 is what a non-rational CV already has, so the curve needn't turn rational.
        if (weight == 1.0) return true;
        MakeRational();
        // MakeRational changes the stride and may move the array, so the old pointer no longer
        // fits.
        cv = CV(cv_index);
    }
    DestroyRuntimeCache();
    // Keep the Euclidean location: scale the homogeneous coordinates with the weight.
    const double w = cv[m_dim];
    // Changing the weight of (2, 4, 1) to 3 gives s = 3 and the CV (6, 12, 3), still at (2, 4). An
    // old weight of zero has no location to keep, so the coordinates become zero.
    const double s = w != 0.0 ? weight / w : 0.0;
    for (int k = 0; k < m_dim; k++) cv[k] *= s;
    cv[m_dim] = weight;
    return true;
}

bool ON_NurbsCurve::SetCV(int cv_index, const ON_3dPoint& point)
{
    DestroyRuntimeCache();
    return on_cv::SetCVAt(CV(cv_index), *this, point);
}

bool ON_NurbsCurve::SetCV(int cv_index, const ON_4dPoint& point)
{
    DestroyRuntimeCache();
    return on_cv::SetCVAt(CV(cv_index), *this, point);
}

bool ON_NurbsCurve::GetCV(int cv_index, ON_3dPoint& point) const
{
    return on_cv::GetCVAt(CV(cv_index), *this, point);
}

bool ON_NurbsCurve::GetCV(int cv_index, ON_4dPoint& point) const
{
    return on_cv::GetCVAt(CV(cv_index), *this, point);
}

double ON_NurbsCurve::Knot(int knot_index) const
{
    // An index out of range gives 0.0, which can also be a real knot value.
    return (m_knot && knot_index >= 0 && knot_index < KnotCount()) ? m_knot[knot_index] : 0.0;
}

bool ON_NurbsCurve::SetKnot(int knot_index, double knot_value)
{
    if (!m_knot || knot_index < 0 || knot_index >= KnotCount()) return false;
    DestroyRuntimeCache();
    // The order of the knots isn't checked, so the caller has to keep them from decreasing. That
    // allows several to be set in turn before IsValid is asked.
    m_knot[knot_index] = knot_value;
    return true;
}

int ON_NurbsCurve::KnotMultiplicity(int knot_index) const
{
    return ON_KnotMultiplicity(m_order, m_cv_count, m_knot, knot_index);
}

double ON_NurbsCurve::SuperfluousKnot(int end) const
{
    if (!m_knot || m_order < 2 || m_cv_count < m_order) return 0.0;
    const int kc = KnotCount();
    // A last pair of 4, 5 gives 6 further down and a clamped pair 4, 4 gives 4. At order 2 the end
    // knot itself is returned.
    if (m_order <= 2) return end ? m_knot[kc - 1] : m_knot[0];
    // The implied end knot continues the spacing of its neighbour (a clamped end repeats it).
    return end ? 2.0 * m_knot[kc - 1] - m_knot[kc - 2] : 2.0 * m_knot[0] - m_knot[1];
}

double ON_NurbsCurve::ControlPolygonLength() const
{
    // Fewer than two CVs give a length of zero.
    double length = 0.0;
    ON_3dPoint a, b;
    for (int i = 0; i + 1 < m_cv_count; i++) {
        GetCV(i, a);
        GetCV(i + 1, b);
        length += a.DistanceTo(b);
    }
    return length;
}

bool ON_NurbsCurve::MakeRational()
{
    if (m_is_rat) return true;
    if (m_dim < 1) return false;
    DestroyRuntimeCache();
    const int old = m_cv_stride;
    // The CVs are spread out to make room for the weight, so they are read from a copy. Weight 1
    // leaves their locations and the curve unchanged.
    std::vector<double> cv(m_cv, m_cv + old * m_cv_count);
    m_is_rat = 1;
    m_cv_stride = m_dim + 1;
    ReserveCVCapacity(m_cv_stride * m_cv_count);
    for (int i = 0; i < m_cv_count; i++) {
        std::memcpy(m_cv + i * m_cv_stride, cv.data() + i * old, sizeof(double) * m_dim);
        m_cv[i * m_cv_stride + m_dim] = 1.0;
    }
    return true;
}

bool ON_NurbsCurve::MakeNonRational()
{
    if (!m_is_rat) return true;
    DestroyRuntimeCache();
    std::vector<double> cv(m_cv, m_cv + m_cv_stride * m_cv_count);
    const int old = m_cv_stride;
    m_is_rat = 0;
    m_cv_stride = m_dim;
    for (int i = 0; i < m_cv_count; i++) {
        const double* src = cv.data() + i * old;
        // Divides the weight out, so (6, 12, 3) becomes (2, 4). The CVs keep their locations, but
        // the curve is sure to stay the same only if all weights are equal. With weight zero the
        // coordinates are copied undivided.
        const double w = src[m_dim] != 0.0 ? 1.0 / src[m_dim] : 1.0;
        for (int k = 0; k < m_dim; k++) m_cv[i * m_cv_stride + k] = src[k] * w;
    }
    return true;
}

bool ON_NurbsCurve::IncreaseDegree(int desired_degree)
{
    if (!IsValid() || desired_degree < Degree()) return false;
    if (desired_degree == Degree()) return true;
    // Both ends are clamped before the first step, so a raised curve comes out clamped. Asking for
    // the present degree returns earlier and changes nothing.
    if (!ClampEnd(2)) return false;
    DestroyRuntimeCache();
    const int cvs = CVSize();
    while (Degree() < desired_degree) {
        // Each pass raises the degree by one, from p to q.
        const int p = m_order - 1, q = p + 1;
        const int kc = KnotCount();
        // Every distinct knot gains one in multiplicity.
        std::vector<double> knot;
        knot.reserve(kc * 2);
        for (int i = 0; i < kc; i++) {
            knot.push_back(m_knot[i]);
            if (i + 1 == kc || m_knot[i + 1] != m_knot[i]) knot.push_back(m_knot[i]);
        }
        const int n_new = int(knot.size()) - q + 1;
        std::vector<double> cv(n_new * cvs, 0.0), args(p), P(cvs);
        for (int i = 0; i < n_new; i++) {
            // Finds a span of non-zero length among those the new CV influences, kept within the
            // domain. Its midpoint then picks the old polynomial piece without the ambiguity of
            // landing on a knot.
            int j = std::max(i - 1, q - 1);
            const int j_end = std::min(i + q - 1, n_new - 2);
            while (j <= j_end && !(knot[j] < knot[j + 1])) j++;
            if (j > j_end) return false;
            const int span = ON_NurbsSpanIndex(m_order, m_cv_count, m_knot, 0.5 * (knot[j] + knot[j + 1]), 0);
            double* Q = cv.data() + i * cvs;
            // The new CV is the mean of q blossom values, each leaving out one of its q knots. A
            // line with knots 0, 1 gets 0, 0, 1, 1, and its middle CV averages the values at 1 and
            // 0, the midpoint.
            for (int r = 0; r <= p; r++) {
                for (int a = 0, b = 0; a <= p; a++)
                    if (a != r) args[b++] = knot[i + a];
                if (!ON_EvaluateNurbsBlossom(cvs, m_order, m_cv_stride, CV(span), m_knot + span, args.data(), P.data()))
                    return false;
                for (int m = 0; m < cvs; m++) Q[m] += P[m] / double(q);
            }
        }
        // The members change only now, because the loop above was still reading the old CVs and
        // knots.
        m_order = q + 1;
        m_cv_count = n_new;
        m_cv_stride = cvs;
        ReserveCVCapacity(cvs * n_new);
        ReserveKnotCapacity(int(knot.size()));
        std::memcpy(m_cv, cv.data(), sizeof(double) * cv.size());
        std::memcpy(m_knot, knot.data(), sizeof(double) * knot.size());
    }
    return true;
}

bool ON_NurbsCurve::ConvertSpanToBezier(int span_index, ON_BezierCurve& bezier_curve) const
{
    if (span_index < 0 || span_index > m_cv_count - m_order || !m_knot || !m_cv) return false;
    const double t0 = m_knot[span_index + m_order - 2], t1 = m_knot[span_index + m_order - 1];
    // A repeated knot gives a span without length, which has no Bezier form.
    if (!(t0 < t1)) return false;
    if (!bezier_curve.Create(m_dim, m_is_rat != 0, m_order)) return false;
    const int cvs = CVSize();
    for (int i = 0; i < m_order; i++) std::memcpy(bezier_curve.CV(i), CV(span_index + i), sizeof(double) * cvs);
    // The conversion runs in place on the copied CVs. Passing cvs as the dimension makes the
    // weight one more coordinate.
    return ON_ConvertNurbSpanToBezier(cvs, m_order, bezier_curve.m_cv_stride, bezier_curve.m_cv, m_knot + span_index,
                                      t0, t1);
}

bool ON_NurbsCurve::Append(const ON_NurbsCurve& other)
{
    if (!IsValid() || !other.IsValid()) return false;
    // Working on a copy leaves other unchanged and allows a curve to be appended to itself.
    ON_NurbsCurve c(other);
    if (c.m_is_rat || m_is_rat) {
        MakeRational();
        c.MakeRational();
    }
    const int degree = std::max(Degree(), c.Degree());
    if (!IncreaseDegree(degree) || !c.IncreaseDegree(degree)) return false;
    const int dim = std::max(m_dim, c.m_dim);
    if (!ChangeDimension(dim) || !c.ChangeDimension(dim) || !ClampEnd(1) || !c.ClampEnd(0)) return false;
    DestroyRuntimeCache();
    const int cvs = CVSize();
    if (m_is_rat) {
        // The joint keeps one CV, so both curves must agree on its weight. Multiplying all of c's
        // homogeneous values by one factor doesn't move its points: weights 2 and 4 give s = 0.5.
        const double w0 = Weight(m_cv_count - 1), w1 = c.Weight(0);
        if (w0 != w1 && w1 != 0.0) {
            const double s = w0 / w1;
            for (int i = 0; i < c.m_cv_count; i++)
                for (int k = 0; k < cvs; k++) c.CV(i)[k] *= s;
        }
    }
    // Shifts c's parameters so that its domain starts where this one ends. c's length in parameter
    // space is kept.
    const double dk = m_knot[m_cv_count - 1] - c.m_knot[c.m_order - 2];
    const int p = m_order - 1;
    const int n1 = m_cv_count, n2 = c.m_cv_count;
    const int k1 = KnotCount();
    // The CVs and knots already here aren't written again, so they have to survive this growth.
    ReserveCVCapacity(cvs * (n1 + n2 - 1));
    ReserveKnotCapacity(ON_KnotCount(m_order, n1 + n2 - 1));
    // The joint CV is this curve's last one; c's start knots (all equal after clamping) are the joint knots.
    for (int i = 1; i < n2; i++) std::memcpy(m_cv + (n1 - 1 + i) * cvs, c.CV(i), sizeof(double) * cvs);
    // Skips c's first p knots, since this curve already ends with them. Two cubics with knots 0,
    // 0, 0, 1, 1, 1 give dk = 1 and the result 0, 0, 0, 1, 1, 1, 2, 2, 2 with 7 CVs.
    for (int i = p; i < c.KnotCount(); i++) m_knot[k1 + i - p] = c.m_knot[i] + dk;
    m_cv_count = n1 + n2 - 1;
    m_cv_stride = cvs;
    return true;
}

int ON_BezierCurve::GetNurbForm(ON_NurbsCurve& nurbs_curve) const
{
    // The checks come before Create, so an invalid Bezier curve leaves nurbs_curve as it was.
    if (!IsValid() || m_order < 2 || !nurbs_curve.Create(m_dim, m_is_rat != 0, m_order, m_order)) return 0;
    for (int i = 0; i < m_order; i++) std::memcpy(nurbs_curve.CV(i), CV(i), sizeof(double) * CVSize());
    // A Bezier curve is a single span on [0, 1] clamped at both ends. Order 4 gives the knots 0,
    // 0, 0, 1, 1, 1, and the CVs carry over unchanged.
    for (int i = 0; i < m_order - 1; i++) {
        nurbs_curve.m_knot[i] = 0.0;
        nurbs_curve.m_knot[m_order - 1 + i] = 1.0;
    }
    return 1;
}
