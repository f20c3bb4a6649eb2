#include "opennurbs_polycurve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "curve_util.h"
#include "opennurbs_knot.h"
#include "opennurbs_nurbscurve.h"

ON_OBJECT_IMPLEMENT(ON_PolyCurve, ON_Curve, "4ED7D4E0-E947-11d3-BFE5-0010830122F0");

ON_PolyCurve::ON_PolyCurve(const ON_PolyCurve& src) : ON_Curve(src)
{
    *this = src;
}

ON_PolyCurve& ON_PolyCurve::operator=(const ON_PolyCurve& src)
{
    if (this == &src) return *this;
    ON_Curve::operator=(src);
    Destroy();
    for (ON_Curve* c : src.m_segment) m_segment.Append(c ? c->DuplicateCurve() : nullptr);
    m_t = src.m_t;
    return *this;
}

ON_PolyCurve::~ON_PolyCurve()
{
    Destroy();
}

void ON_PolyCurve::Destroy()
{
    DestroyRuntimeCache();
    for (ON_Curve* c : m_segment) delete c;
    m_segment.Empty();
    m_t.Empty();
}

bool ON_PolyCurve::Append(ON_Curve* curve)
{
    if (!curve || !curve->Domain().IsIncreasing()) return false;
    DestroyRuntimeCache();
    const ON_Interval d = curve->Domain();
    if (m_t.Count() == 0) m_t.Append(d[0]);
    m_t.Append(m_t[m_t.Count() - 1] + d.Length());
    m_segment.Append(curve);
    return true;
}

bool ON_PolyCurve::Prepend(ON_Curve* curve)
{
    if (!curve || !curve->Domain().IsIncreasing()) return false;
    DestroyRuntimeCache();
    const ON_Interval d = curve->Domain();
    if (m_t.Count() == 0) {
        m_t.Append(d[0]);
        m_t.Append(d[1]);
    } else
        m_t.Insert(0, m_t[0] - d.Length());
    m_segment.Insert(0, curve);
    return true;
}

ON_Curve* ON_PolyCurve::SegmentCurve(int segment_index) const
{
    return (segment_index >= 0 && segment_index < m_segment.Count()) ? m_segment[segment_index] : nullptr;
}

ON_Interval ON_PolyCurve::SegmentDomain(int segment_index) const
{
    if (segment_index < 0 || segment_index + 1 >= m_t.Count()) return ON_Interval();
    return ON_Interval(m_t[segment_index], m_t[segment_index + 1]);
}

int ON_PolyCurve::SegmentIndex(double t) const
{
    const int n = m_segment.Count();
    if (n < 1 || m_t.Count() != n + 1) return -1;
    // The order-2 span search on m_t: a joint parameter belongs to the segment that starts there.
    return ON_NurbsSpanIndex(2, n + 1, m_t.Array(), t, 0);
}

namespace {

// Segment parameter for t in [t0,t1] mapped onto [s0,s1], with the exact end handling of the format.
double MapParameter(double t, double t0, double t1, const ON_Interval& sd)
{
    if (sd[0] == t0 && sd[1] == t1) return t;
    const double d = t1 - t0;
    double a = (t - t0) / d, b = (t1 - t) / d;
    if (b == 0.0)
        a = 1.0;
    else if (b == 1.0)
        a = 0.0;
    if (a == 0.0)
        b = 1.0;
    else if (a == 1.0)
        b = 0.0;
    return b * sd[0] + a * sd[1];
}

}  // namespace

double ON_PolyCurve::SegmentCurveParameter(double polycurve_t) const
{
    const int i = SegmentIndex(polycurve_t);
    const ON_Curve* c = SegmentCurve(i);
    return c ? MapParameter(polycurve_t, m_t[i], m_t[i + 1], c->Domain()) : ON_UNSET_VALUE;
}

double ON_PolyCurve::PolyCurveParameter(int segment_index, double segmentcurve_t) const
{
    const ON_Curve* c = SegmentCurve(segment_index);
    if (!c) return ON_UNSET_VALUE;
    const ON_Interval sd = c->Domain();
    return MapParameter(segmentcurve_t, sd[0], sd[1], SegmentDomain(segment_index));
}

bool ON_PolyCurve::IsValid(ON_TextLog*) const
{
    const int n = m_segment.Count();
    if (n < 1 || m_t.Count() != n + 1) return false;
    for (int i = 0; i < n; i++)
        if (!m_segment[i] || !(m_t[i] < m_t[i + 1]) || m_segment[i]->Dimension() != m_segment[0]->Dimension())
            return false;
    return true;
}

int ON_PolyCurve::Dimension() const
{
    return m_segment.Count() && m_segment[0] ? m_segment[0]->Dimension() : 0;
}

bool ON_PolyCurve::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    bool rc = false;
    for (ON_Curve* c : m_segment)
        if (c && c->GetBBox(boxmin, boxmax, bGrowBox || rc)) rc = true;
    return rc;
}

bool ON_PolyCurve::Transform(const ON_Xform& xform)
{
    DestroyRuntimeCache();
    for (ON_Curve* c : m_segment)
        if (!c || !c->Transform(xform)) return false;
    return ON_Curve::Transform(xform);
}

ON_Interval ON_PolyCurve::Domain() const
{
    return on_curve::ParameterListDomain(m_t);
}

bool ON_PolyCurve::SetDomain(double t0, double t1)
{
    DestroyRuntimeCache();
    return on_curve::SetParameterListDomain(m_t, t0, t1);
}

bool ON_PolyCurve::ChangeDimension(int desired_dimension)
{
    for (ON_Curve* c : m_segment)
        if (!c || !c->ChangeDimension(desired_dimension)) return false;
    return true;
}

int ON_PolyCurve::SpanCount() const
{
    int count = 0;
    for (ON_Curve* c : m_segment) count += c ? c->SpanCount() : 0;
    return count;
}

bool ON_PolyCurve::GetSpanVector(double* knots) const
{
    if (!IsValid()) return false;
    int n = 0;
    for (int i = 0; i < m_segment.Count(); i++) {
        const int sc = m_segment[i]->SpanCount();
        std::vector<double> s(sc + 1);
        if (!m_segment[i]->GetSpanVector(s.data())) return false;
        for (int k = (i ? 1 : 0); k <= sc; k++)
            knots[n++] = (k == 0) ? m_t[i] : (k == sc ? m_t[i + 1] : PolyCurveParameter(i, s[k]));
    }
    return true;
}

int ON_PolyCurve::Degree() const
{
    int degree = 0;
    for (ON_Curve* c : m_segment) degree = std::max(degree, c ? c->Degree() : 0);
    return degree;
}

bool ON_PolyCurve::IsLinear(double tolerance) const
{
    return IsValid() && ON_Curve::IsLinear(tolerance);
}

bool ON_PolyCurve::IsShort(double tolerance, const ON_Interval* sub_domain, double* length_estimate) const
{
    return on_curve::IsShortByLength(*this, tolerance, sub_domain, length_estimate);
}

bool ON_PolyCurve::Reverse()
{
    if (!IsValid()) return false;
    DestroyRuntimeCache();
    for (ON_Curve* c : m_segment)
        if (!c->Reverse()) return false;
    m_segment.Reverse();
    m_t.Reverse();
    for (double& t : m_t) t = -t;
    return true;
}

bool ON_PolyCurve::SetStartPoint(ON_3dPoint start_point)
{
    DestroyRuntimeCache();
    return m_segment.Count() && m_segment[0] && m_segment[0]->SetStartPoint(start_point);
}

bool ON_PolyCurve::SetEndPoint(ON_3dPoint end_point)
{
    DestroyRuntimeCache();
    const int n = m_segment.Count();
    return n && m_segment[n - 1] && m_segment[n - 1]->SetEndPoint(end_point);
}

bool ON_PolyCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int*) const
{
    const int n = m_segment.Count();
    if (n < 1 || m_t.Count() != n + 1) return false;
    int i = ON_NurbsSpanIndex(2, n + 1, m_t.Array(), t, side);
    const ON_Curve* c = m_segment[i];
    if (!c) return false;
    const ON_Interval sd = c->Domain();
    const double s = MapParameter(t, m_t[i], m_t[i + 1], sd);
    // At a joint, the side selects the segment; inside it, the limit from that side.
    if (!c->Evaluate(s, der_count, v_stride, v, side)) return false;
    const double f = sd.Length() / (m_t[i + 1] - m_t[i]);
    if (f != 1.0) {
        double scale = 1.0;
        const int dim = c->Dimension();
        for (int k = 1; k <= der_count; k++) {
            scale *= f;
            for (int m = 0; m < dim; m++) v[k * v_stride + m] *= scale;
        }
    }
    return true;
}

bool ON_PolyCurve::Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const
{
    ON_PolyCurve *left, *right;
    const ON_Interval d = Domain();
    if (!on_curve::SplitTargets(left_side, right_side, left, right) || !IsValid() || !(d[0] < t && t < d[1]))
        return false;
    const int i = SegmentIndex(t);
    ON_PolyCurve l, r;
    for (int k = 0; k < i; k++) l.m_segment.Append(m_segment[k]->DuplicateCurve());
    for (int k = 0; k <= i; k++) l.m_t.Append(m_t[k]);
    if (t == m_t[i]) {
        // At a joint: whole segments on either side.
        l.m_t.Remove();
        l.m_t.Append(t);
    } else {
        ON_Curve* a = nullptr;
        ON_Curve* b = nullptr;
        if (!m_segment[i]->Split(SegmentCurveParameter(t), a, b)) {
            l.Destroy();
            return false;
        }
        l.m_segment.Append(a);
        l.m_t.Append(t);
        r.m_segment.Append(b);
        r.m_t.Append(t);
        r.m_t.Append(m_t[i + 1]);
    }
    if (r.m_t.Count() == 0) r.m_t.Append(t);
    for (int k = (t == m_t[i]) ? i : i + 1; k < m_segment.Count(); k++) {
        r.m_segment.Append(m_segment[k]->DuplicateCurve());
        r.m_t.Append(m_t[k + 1]);
    }
    on_curve::StoreSplit(l, r, left, right, left_side, right_side);
    return true;
}

int ON_PolyCurve::GetNurbForm(ON_NurbsCurve& nc, double tolerance, const ON_Interval* sub_domain) const
{
    if (!IsValid()) return 0;
    int rc = 0;
    for (int i = 0; i < m_segment.Count(); i++) {
        ON_NurbsCurve c;
        const int rci = m_segment[i]->GetNurbForm(c, tolerance);
        if (!rci || !c.SetDomain(m_t[i], m_t[i + 1])) return 0;
        rc = std::max(rc, rci);
        if (i == 0) {
            nc = c;
            continue;
        }
        // Close small gaps at the joint: both ends move to their average (weights kept).
        const ON_3dPoint P = 0.5 * (nc.PointAtEnd() + c.PointAtStart());
        if (!(nc.PointAtEnd() == P)) {
            nc.ClampEnd(1);
            const double w = nc.Weight(nc.m_cv_count - 1);
            nc.SetCV(nc.m_cv_count - 1, ON_4dPoint(P.x * w, P.y * w, P.z * w, w));
        }
        if (!(c.PointAtStart() == P)) {
            c.ClampEnd(0);
            const double w = c.Weight(0);
            c.SetCV(0, ON_4dPoint(P.x * w, P.y * w, P.z * w, w));
        }
        if (!nc.Append(c)) return 0;
    }
    if (sub_domain && !nc.Trim(*sub_domain)) return 0;
    return rc;
}

int ON_PolyCurve::HasNurbForm() const
{
    int rc = 1;
    for (ON_Curve* c : m_segment) rc = std::max(rc, c ? c->HasNurbForm() : 0);
    return m_segment.Count() ? rc : 0;
}

bool ON_PolyCurve::GetLength(double* length, double fractional_tolerance, const ON_Interval* sub_domain) const
{
    if (!length || !IsValid()) return false;
    ON_Interval d = Domain();
    if (!on_curve::ClipToSubDomain(d, sub_domain)) return false;
    double total = 0.0;
    for (int i = 0; i < m_segment.Count(); i++) {
        const double a = std::max(d[0], m_t[i]), b = std::min(d[1], m_t[i + 1]);
        if (!(a < b)) continue;
        const ON_Interval part(SegmentCurveParameter(a),
                               i + 1 < m_segment.Count() && b == m_t[i + 1]
                                   ? m_segment[i]->Domain()[1]
                                   : MapParameter(b, m_t[i], m_t[i + 1], m_segment[i]->Domain()));
        double len = 0.0;
        if (!m_segment[i]->GetLength(&len, fractional_tolerance, &part)) return false;
        total += len;
    }
    *length = total;
    return true;
}
