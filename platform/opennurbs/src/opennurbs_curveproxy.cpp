/*
 * Presents a stretch of another curve as a curve in its own right, keeping only a pointer, two
 * intervals and a direction flag. A parameter in m_this_domain is normalised, flipped when
 * m_bReversed is set, and mapped into m_real_curve_domain, after which the real curve does the
 * work. Results that depend on parametrisation are converted back on the way out: derivatives are
 * scaled, span vectors remapped and NURBS forms given the proxy's domain. The real curve is
 * referenced, not copied, so it must outlive the proxy.
 */
#include "opennurbs_curveproxy.h"

#include <cmath>

#include "curve_util.h"
#include "opennurbs_nurbscurve.h"

ON_OBJECT_IMPLEMENT(ON_CurveProxy, ON_Curve, "4ED7D4D9-E947-11d3-BFE5-0010830122F0");

ON_CurveProxy::ON_CurveProxy(const ON_Curve* curve)
{
    SetProxyCurve(curve);
}

ON_CurveProxy::ON_CurveProxy(const ON_Curve* curve, ON_Interval domain)
{
    SetProxyCurve(curve, domain);
}

void ON_CurveProxy::SetProxyCurve(const ON_Curve* real_curve)
{
    // A null curve gets a default interval, so the proxy is left in a state that IsValid() reports
    // as false.
    SetProxyCurve(real_curve, real_curve ? real_curve->Domain() : ON_Interval());
}

void ON_CurveProxy::SetProxyCurve(const ON_Curve* real_curve, ON_Interval real_curve_subdomain)
{
    DestroyRuntimeCache();
    m_real_curve = real_curve;
    // Direction and both domains start afresh, so an earlier Reverse(), Trim() or SetDomain() has
    // no effect on the new curve. The subdomain is stored unchecked; IsValid() tells whether it
    // fits the real curve.
    m_bReversed = false;
    m_real_curve_domain = real_curve_subdomain;
    m_this_domain = real_curve_subdomain;
}

bool ON_CurveProxy::SetProxyCurveDomain(ON_Interval proxy_curve_subdomain)
{
    if (!m_real_curve || !proxy_curve_subdomain.IsIncreasing() ||
        !m_real_curve->Domain().Includes(proxy_curve_subdomain))
        return false;
    DestroyRuntimeCache();
    // m_this_domain is left alone, so the same proxy parameters now run over a different stretch
    // of the real curve.
    m_real_curve_domain = proxy_curve_subdomain;
    return true;
}

// The map is affine. With m_this_domain [0,1] and m_real_curve_domain [10,20], t = 0.25 gives
// 12.5, or 17.5 when reversed. ThisCurveParameter() is the inverse.
double ON_CurveProxy::RealCurveParameter(double t) const
{
    double s = m_this_domain.NormalizedParameterAt(t);
    if (m_bReversed) s = 1.0 - s;
    return m_real_curve_domain.ParameterAt(s);
}

double ON_CurveProxy::ThisCurveParameter(double real_curve_parameter) const
{
    double s = m_real_curve_domain.NormalizedParameterAt(real_curve_parameter);
    if (m_bReversed) s = 1.0 - s;
    return m_this_domain.ParameterAt(s);
}

ON_Interval ON_CurveProxy::RealCurveInterval(const ON_Interval* sub_domain) const
{
    if (!sub_domain) return m_real_curve_domain;
    ON_Interval r(RealCurveParameter((*sub_domain)[0]), RealCurveParameter((*sub_domain)[1]));
    // On a reversed proxy the two mapped ends come out in decreasing order, while the real curve
    // is queried with an increasing interval.
    r.MakeIncreasing();
    return r;
}

bool ON_CurveProxy::IsValid(ON_TextLog*) const
{
    return m_real_curve && m_real_curve_domain.IsIncreasing() && m_this_domain.IsIncreasing() &&
           m_real_curve->Domain().Includes(m_real_curve_domain);
}

int ON_CurveProxy::Dimension() const
{
    return m_real_curve ? m_real_curve->Dimension() : 0;
}

bool ON_CurveProxy::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    ON_NurbsCurve nc;
    // Boxing the NURBS form limits the box to the part in use; the real curve's own box would also
    // cover what has been trimmed away.
    return GetNurbForm(nc) && nc.GetBBox(boxmin, boxmax, bGrowBox);
}

bool ON_CurveProxy::Transform(const ON_Xform&)
{
    // The real curve is held through a const pointer and may be used elsewhere, so the proxy does
    // not move it.
    return false;
}

ON_Interval ON_CurveProxy::Domain() const
{
    return m_this_domain;
}

bool ON_CurveProxy::SetDomain(double t0, double t1)
{
    if (!(t0 < t1)) return false;
    DestroyRuntimeCache();
    // Only the proxy's parametrisation changes. The locus stays the same, and Evaluate() picks up
    // the new derivative scale from the ratio of the two lengths.
    m_this_domain.Set(t0, t1);
    return true;
}

int ON_CurveProxy::SpanCount() const
{
    if (!m_real_curve) return 0;
    const int n = m_real_curve->SpanCount();
    std::vector<double> s(n + 1);
    if (!m_real_curve->GetSpanVector(s.data())) return 0;
    int count = 0;
    // Strict comparisons drop spans that merely touch an end of the subdomain. For real spans
    // 0,1,2,3 and subdomain [0.5,2], the spans [0,1] and [1,2] count and [2,3] does not.
    for (int i = 0; i < n; i++)
        if (s[i + 1] > m_real_curve_domain[0] && s[i] < m_real_curve_domain[1]) count++;
    return count;
}

// Writes SpanCount() + 1 values, so knots must have that much room. Real breaks strictly inside
// the subdomain are kept, its two ends are added, and a reversed proxy fills the array from the
// back so the result still increases.
bool ON_CurveProxy::GetSpanVector(double* knots) const
{
    if (!m_real_curve) return false;
    const int n = m_real_curve->SpanCount();
    std::vector<double> s(n + 1), out;
    if (!m_real_curve->GetSpanVector(s.data())) return false;
    out.push_back(m_real_curve_domain[0]);
    for (int i = 1; i < n; i++)
        if (s[i] > m_real_curve_domain[0] && s[i] < m_real_curve_domain[1]) out.push_back(s[i]);
    out.push_back(m_real_curve_domain[1]);
    const int m = int(out.size());
    // The end values are copied from m_this_domain instead of being mapped, so rounding cannot
    // make them differ from Domain().
    for (int i = 0; i < m; i++)
        knots[m_bReversed ? m - 1 - i : i] = (i == 0 || i == m - 1)
                                                 ? ((i == 0) != m_bReversed ? m_this_domain[0] : m_this_domain[1])
                                                 : ThisCurveParameter(out[i]);
    return true;
}

int ON_CurveProxy::Degree() const
{
    return m_real_curve ? m_real_curve->Degree() : 0;
}

bool ON_CurveProxy::IsLinear(double tolerance) const
{
    return IsValid() && ON_Curve::IsLinear(tolerance);
}

bool ON_CurveProxy::IsClosed() const
{
    return IsValid() && ON_Curve::IsClosed();
}

bool ON_CurveProxy::IsPeriodic() const
{
    // A proper piece of a periodic curve is not periodic, so the proxy must cover the real curve's
    // full domain.
    return m_real_curve && m_real_curve_domain == m_real_curve->Domain() && m_real_curve->IsPeriodic();
}

bool ON_CurveProxy::IsShort(double tolerance, const ON_Interval* sub_domain, double* length_estimate) const
{
    if (!m_real_curve) return true;
    const ON_Interval r = RealCurveInterval(sub_domain);
    return m_real_curve->IsShort(tolerance, &r, length_estimate);
}

bool ON_CurveProxy::Reverse()
{
    DestroyRuntimeCache();
    m_bReversed = !m_bReversed;
    // ON_Interval::Reverse() turns [a,b] into [-b,-a], so [2,5] becomes [-5,-2]. The domain stays
    // increasing, and the new start -5 maps to the old end because m_bReversed has flipped too.
    m_this_domain.Reverse();
    return true;
}

bool ON_CurveProxy::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const
{
    if (!m_real_curve || !m_this_domain.IsIncreasing()) return false;
    const double r = RealCurveParameter(t);
    // Approaching t from below on a reversed proxy means approaching the real parameter from
    // above, so the side changes sign.
    const int real_side = m_bReversed ? -side : side;
    if (!m_real_curve->Evaluate(r, der_count, v_stride, v, real_side, hint)) return false;
    // Chain rule for the affine (and possibly reversing) parameter change.
    double f = m_real_curve_domain.Length() / m_this_domain.Length();
    if (m_bReversed) f = -f;
    if (f != 1.0) {
        double scale = 1.0;
        const int dim = m_real_curve->Dimension();
        for (int k = 1; k <= der_count; k++) {
            // The k-th derivative is multiplied by f to the power k. With a real length of 10 over
            // a proxy length of 2, f is 5 and second derivatives grow by 25; reversal changes the
            // sign of odd orders only.
            scale *= f;
            for (int m = 0; m < dim; m++) v[k * v_stride + m] *= scale;
        }
    }
    return true;
}

bool ON_CurveProxy::Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const
{
    ON_CurveProxy *left, *right;
    if (!on_curve::SplitTargets(left_side, right_side, left, right) || !IsValid() ||
        !(m_this_domain[0] < t && t < m_this_domain[1]))
        return false;
    const double r = RealCurveParameter(t);
    // Both halves start as copies of this proxy and are finished before StoreSplit() touches the
    // outputs, so nothing below reads a half that is already modified.
    ON_CurveProxy l(*this), rr(*this);
    const ON_Interval lo(m_real_curve_domain[0], r), hi(r, m_real_curve_domain[1]);
    // On a reversed proxy the left half is the upper real piece. With real domain [0,10], proxy
    // domain [-10,0] and t = -7, r is 7, so left takes [7,10] and right takes [0,7].
    l.m_real_curve_domain = m_bReversed ? hi : lo;
    rr.m_real_curve_domain = m_bReversed ? lo : hi;
    l.m_this_domain.Set(m_this_domain[0], t);
    rr.m_this_domain.Set(t, m_this_domain[1]);
    on_curve::StoreSplit(l, rr, left, right, left_side, right_side);
    return true;
}

bool ON_CurveProxy::Trim(const ON_Interval& domain)
{
    if (!IsValid() || !domain.IsIncreasing()) return false;
    DestroyRuntimeCache();
    // Must come before m_this_domain is replaced, because RealCurveInterval() maps through the old
    // domain.
    m_real_curve_domain = RealCurveInterval(&domain);
    m_this_domain = domain;
    return true;
}

int ON_CurveProxy::GetNurbForm(ON_NurbsCurve& nc, double tolerance, const ON_Interval* sub_domain) const
{
    if (!IsValid()) return 0;
    const ON_Interval r = RealCurveInterval(sub_domain);
    const ON_Interval* real_sub = (r == m_real_curve->Domain()) ? nullptr : &r;
    const int rc = m_real_curve->GetNurbForm(nc, tolerance, real_sub);
    if (!rc) return 0;
    // Reversal comes first, since it changes the domain of nc; SetDomain() then gives the result
    // the proxy's parameters or those of sub_domain.
    if (m_bReversed && !nc.Reverse()) return 0;
    const ON_Interval d = sub_domain ? *sub_domain : m_this_domain;
    return nc.SetDomain(d[0], d[1]) ? rc : 0;
}

int ON_CurveProxy::HasNurbForm() const
{
    return m_real_curve ? m_real_curve->HasNurbForm() : 0;
}

bool ON_CurveProxy::GetLength(double* length, double fractional_tolerance, const ON_Interval* sub_domain) const
{
    if (!m_real_curve) return false;
    const ON_Interval r = RealCurveInterval(sub_domain);
    // Length depends on neither direction nor parametrisation, so the real curve's answer needs no
    // scaling.
    return m_real_curve->GetLength(length, fractional_tolerance, &r);
}
