#include "opennurbs_polylinecurve.h"

#include <algorithm>

#include "curve_util.h"
#include "cv_util.h"
#include "opennurbs_knot.h"
#include "opennurbs_nurbscurve.h"

ON_OBJECT_IMPLEMENT(ON_PolylineCurve, ON_Curve, "4ED7D4E6-E947-11d3-BFE5-0010830122F0");

ON_PolylineCurve::ON_PolylineCurve(const ON_3dPointArray& points)
{
    *this = points;
}

ON_PolylineCurve& ON_PolylineCurve::operator=(const ON_3dPointArray& points)
{
    DestroyRuntimeCache();
    m_pline.Empty();
    m_t.Empty();
    for (int i = 0; i < points.Count(); i++) {
        m_pline.Append(points[i]);
        m_t.Append(double(i));
    }
    return *this;
}

bool ON_PolylineCurve::IsValid(ON_TextLog*) const
{
    if (m_pline.Count() < 2 || m_t.Count() != m_pline.Count() || (m_dim != 2 && m_dim != 3)) return false;
    for (int i = 1; i < m_t.Count(); i++)
        if (!(m_t[i - 1] < m_t[i])) return false;
    return true;
}

int ON_PolylineCurve::Dimension() const
{
    return m_dim;
}

bool ON_PolylineCurve::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    for (const ON_3dPoint& q : m_pline) on_cv::GrowBox(&q.x, m_dim, false, boxmin, boxmax, bGrowBox);
    return m_pline.Count() > 0;
}

bool ON_PolylineCurve::Transform(const ON_Xform& xform)
{
    DestroyRuntimeCache();
    return m_pline.Transform(xform) && ON_Curve::Transform(xform);
}

ON_Interval ON_PolylineCurve::Domain() const
{
    return on_curve::ParameterListDomain(m_t);
}

bool ON_PolylineCurve::SetDomain(double t0, double t1)
{
    DestroyRuntimeCache();
    return on_curve::SetParameterListDomain(m_t, t0, t1);
}

bool ON_PolylineCurve::ChangeDimension(int desired_dimension)
{
    if (desired_dimension != 2 && desired_dimension != 3) return false;
    DestroyRuntimeCache();
    if (desired_dimension == 2)
        for (ON_3dPoint& p : m_pline) p.z = 0.0;
    m_dim = desired_dimension;
    return true;
}

int ON_PolylineCurve::SpanCount() const
{
    return std::max(m_pline.Count() - 1, 0);
}

bool ON_PolylineCurve::GetSpanVector(double* knots) const
{
    for (int i = 0; i < m_t.Count(); i++) knots[i] = m_t[i];
    return m_t.Count() >= 2;
}

int ON_PolylineCurve::Degree() const
{
    return 1;
}

bool ON_PolylineCurve::IsShort(double tolerance, const ON_Interval* sub_domain, double* length_estimate) const
{
    return on_curve::IsShortByLength(*this, tolerance, sub_domain, length_estimate);
}

bool ON_PolylineCurve::Reverse()
{
    DestroyRuntimeCache();
    m_pline.Reverse();
    m_t.Reverse();
    for (double& t : m_t) t = -t;
    return true;
}

bool ON_PolylineCurve::SetStartPoint(ON_3dPoint start_point)
{
    if (m_pline.Count() < 2) return false;
    DestroyRuntimeCache();
    m_pline[0] = start_point;
    return true;
}

bool ON_PolylineCurve::SetEndPoint(ON_3dPoint end_point)
{
    if (m_pline.Count() < 2) return false;
    DestroyRuntimeCache();
    m_pline[m_pline.Count() - 1] = end_point;
    return true;
}

bool ON_PolylineCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const
{
    const int n = m_pline.Count();
    if (n < 2 || m_t.Count() != n || der_count < 0) return false;
    const int i = ON_NurbsSpanIndex(2, n, m_t.Array(), t, side, hint ? *hint : 0);
    if (hint) *hint = i;
    const double t0 = m_t[i], t1 = m_t[i + 1];
    const double u = (t == t1) ? 1.0 : (t - t0) / (t1 - t0);
    const ON_3dPoint P = ON_Line(m_pline[i], m_pline[i + 1]).PointAt(u);
    on_curve::Store(m_dim, v_stride, v, 0, P.x, P.y, P.z);
    if (der_count >= 1) {
        const ON_3dVector D = (m_pline[i + 1] - m_pline[i]) * (1.0 / (t1 - t0));
        on_curve::Store(m_dim, v_stride, v, 1, D.x, D.y, D.z);
    }
    for (int k = 2; k <= der_count; k++) on_curve::Store(m_dim, v_stride, v, k, 0.0, 0.0, 0.0);
    return true;
}

bool ON_PolylineCurve::Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const
{
    ON_PolylineCurve *left, *right;
    const ON_Interval d = Domain();
    if (!on_curve::SplitTargets(left_side, right_side, left, right) || !IsValid() || !(d[0] < t && t < d[1]))
        return false;
    const int n = m_pline.Count();
    const int i = ON_NurbsSpanIndex(2, n, m_t.Array(), t, 1);
    ON_PolylineCurve l, r;
    l.m_dim = r.m_dim = m_dim;
    for (int k = 0; k <= i; k++) {
        l.m_pline.Append(m_pline[k]);
        l.m_t.Append(m_t[k]);
    }
    if (t != m_t[i]) {
        const ON_3dPoint P = PointAt(t);
        l.m_pline.Append(P);
        l.m_t.Append(t);
        r.m_pline.Append(P);
        r.m_t.Append(t);
    }
    for (int k = (t != m_t[i]) ? i + 1 : i; k < n; k++) {
        r.m_pline.Append(m_pline[k]);
        r.m_t.Append(m_t[k]);
    }
    on_curve::StoreSplit(l, r, left, right, left_side, right_side);
    return true;
}

bool ON_PolylineCurve::Trim(const ON_Interval& domain)
{
    if (!domain.IsIncreasing() || !IsValid()) return false;
    const ON_Interval d = Domain();
    ON_Curve* l = nullptr;
    ON_Curve* r = nullptr;
    ON_PolylineCurve piece(*this);
    if (domain[1] < d[1]) {
        if (!piece.Split(domain[1], l, r)) return false;
        piece = *ON_PolylineCurve::Cast(l);
        delete l;
        delete r;
        l = r = nullptr;
    }
    if (domain[0] > d[0]) {
        if (!piece.Split(domain[0], l, r)) return false;
        piece = *ON_PolylineCurve::Cast(r);
        delete l;
        delete r;
    }
    *this = piece;
    return true;
}

int ON_PolylineCurve::GetNurbForm(ON_NurbsCurve& nc, double, const ON_Interval* sub_domain) const
{
    const int n = m_pline.Count();
    if (n < 2 || m_t.Count() != n || !nc.Create(m_dim, false, 2, n)) return 0;
    for (int i = 0; i < n; i++) {
        nc.SetCV(i, m_pline[i]);
        nc.m_knot[i] = m_t[i];
    }
    if (sub_domain && !nc.Trim(*sub_domain)) return 0;
    return 1;
}

int ON_PolylineCurve::HasNurbForm() const
{
    return 1;
}

bool ON_PolylineCurve::GetLength(double* length, double, const ON_Interval* sub_domain) const
{
    if (!length || !IsValid()) return false;
    ON_Interval d = Domain();
    if (!on_curve::ClipToSubDomain(d, sub_domain)) return false;
    double total = 0.0;
    for (int i = 0; i + 1 < m_pline.Count(); i++) {
        const double a = std::max(d[0], m_t[i]), b = std::min(d[1], m_t[i + 1]);
        if (a < b) total += m_pline[i].DistanceTo(m_pline[i + 1]) * (b - a) / (m_t[i + 1] - m_t[i]);
    }
    *length = total;
    return true;
}
