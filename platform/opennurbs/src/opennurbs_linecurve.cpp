/*
 * Presents a line segment as a curve with its own parameter domain. Evaluate normalizes a
 * parameter over m_t and looks up the point on m_line; Split, Trim and GetLength build on such
 * points. The domain need not match the length, so derivatives depend on both. Methods that edit
 * the curve in place call DestroyRuntimeCache before changing it, and new ones must do the same so
 * that no cached data outlives the old shape.
 */
#include "opennurbs_linecurve.h"

#include <algorithm>
#include <cmath>

#include "curve_util.h"
#include "cv_util.h"
#include "opennurbs_nurbscurve.h"

ON_OBJECT_IMPLEMENT(ON_LineCurve, ON_Curve, "4ED7D4DB-E947-11d3-BFE5-0010830122F0");

namespace {

// [0, length], or [0,1] for a degenerate line.
ON_Interval DefaultDomain(const ON_Line& line)
{
    const double len = line.Length();
    // The fallback keeps the domain increasing, which IsValid and GetNurbForm require.
    return ON_Interval(0.0, len > ON_ZERO_TOLERANCE ? len : 1.0);
}

}  // namespace

ON_LineCurve::ON_LineCurve() : m_line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), m_t(0.0, 1.0) {}

ON_LineCurve::ON_LineCurve(const ON_2dPoint& a, const ON_2dPoint& b)
    : m_line(ON_3dPoint(a.x, a.y, 0.0), ON_3dPoint(b.x, b.y, 0.0)), m_dim(2)
{
    m_t = DefaultDomain(m_line);
}

ON_LineCurve::ON_LineCurve(const ON_3dPoint& a, const ON_3dPoint& b) : m_line(a, b)
{
    m_t = DefaultDomain(m_line);
}

ON_LineCurve::ON_LineCurve(const ON_Line& line) : m_line(line)
{
    m_t = DefaultDomain(m_line);
}

ON_LineCurve::ON_LineCurve(const ON_Line& line, double t0, double t1) : m_line(line), m_t(t0, t1) {}

ON_LineCurve& ON_LineCurve::operator=(const ON_Line& line)
{
    DestroyRuntimeCache();
    m_line = line;
    m_t = DefaultDomain(m_line);
    return *this;
}

bool ON_LineCurve::IsValid(ON_TextLog*) const
{
    return m_t.IsIncreasing() && m_line.IsValid() && (m_dim == 2 || m_dim == 3);
}

int ON_LineCurve::Dimension() const
{
    return m_dim;
}

bool ON_LineCurve::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    on_cv::GrowBox(&m_line.from.x, m_dim, false, boxmin, boxmax, bGrowBox);
    on_cv::GrowBox(&m_line.to.x, m_dim, false, boxmin, boxmax, bGrowBox);
    return true;
}

bool ON_LineCurve::Transform(const ON_Xform& xform)
{
    DestroyRuntimeCache();
    return m_line.Transform(xform) && ON_Curve::Transform(xform);
}

ON_Interval ON_LineCurve::Domain() const
{
    return m_t;
}

bool ON_LineCurve::SetDomain(double t0, double t1)
{
    DestroyRuntimeCache();
    return on_curve::SetIntervalDomain(m_t, t0, t1);
}

bool ON_LineCurve::ChangeDimension(int desired_dimension)
{
    if (desired_dimension != 2 && desired_dimension != 3) return false;
    DestroyRuntimeCache();
    // Dropping to 2d discards z for good; going back to 3d leaves it at 0.
    if (desired_dimension == 2) {
        m_line.from.z = 0.0;
        m_line.to.z = 0.0;
    }
    m_dim = desired_dimension;
    return true;
}

int ON_LineCurve::SpanCount() const
{
    return 1;
}

bool ON_LineCurve::GetSpanVector(double* knots) const
{
    return on_curve::SingleSpanVector(m_t, knots);
}

int ON_LineCurve::Degree() const
{
    return 1;
}

bool ON_LineCurve::IsLinear(double) const
{
    // A segment is straight at any tolerance, so only validity matters.
    return IsValid();
}

bool ON_LineCurve::IsClosed() const
{
    return false;
}

bool ON_LineCurve::IsShort(double tolerance, const ON_Interval* sub_domain, double* length_estimate) const
{
    return on_curve::IsShortByLength(*this, tolerance, sub_domain, length_estimate);
}

bool ON_LineCurve::Reverse()
{
    DestroyRuntimeCache();
    const ON_3dPoint p = m_line.from;
    m_line.from = m_line.to;
    m_line.to = p;
    // The domain is negated as the ends swap, so the point once at t is now at -t. With domain
    // [0,5], the point at 2 moves to -2.
    m_t.Reverse();
    return true;
}

bool ON_LineCurve::SetStartPoint(ON_3dPoint start_point)
{
    DestroyRuntimeCache();
    // The domain stays as it was, so the speed along the curve changes with the new length.
    m_line.from = start_point;
    return true;
}

bool ON_LineCurve::SetEndPoint(ON_3dPoint end_point)
{
    DestroyRuntimeCache();
    m_line.to = end_point;
    return true;
}

// Parameters outside the domain extend the line, since nothing clamps them. Only a domain with
// equal ends or a negative der_count is refused.
bool ON_LineCurve::Evaluate(double t, int der_count, int v_stride, double* v, int, int*) const
{
    if (!(m_t[0] != m_t[1]) || der_count < 0) return false;
    const double s = m_t.NormalizedParameterAt(t);
    const ON_3dPoint P = m_line.PointAt(s);
    on_curve::Store(m_dim, v_stride, v, 0, P.x, P.y, P.z);
    if (der_count >= 1) {
        const ON_3dVector D = (m_line.to - m_line.from) * (1.0 / m_t.Length());
        on_curve::Store(m_dim, v_stride, v, 1, D.x, D.y, D.z);
    }
    // Higher derivatives of a line are zero, but the caller's slots still have to be filled.
    for (int k = 2; k <= der_count; k++) on_curve::Store(m_dim, v_stride, v, k, 0.0, 0.0, 0.0);
    return true;
}

bool ON_LineCurve::Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const
{
    ON_LineCurve *left, *right;
    // The parameter must lie strictly inside the domain, because a split at an end would leave one
    // side with no length.
    if (!on_curve::SplitTargets(left_side, right_side, left, right) || !(m_t[0] < t && t < m_t[1])) return false;
    const ON_3dPoint P = PointAt(t);
    // Both halves are complete before StoreSplit runs, and they share P and t, so they join
    // without a gap.
    ON_LineCurve l(ON_Line(m_line.from, P), m_t[0], t), r(ON_Line(P, m_line.to), t, m_t[1]);
    // The constructor used above takes no dimension, so it is copied across.
    l.m_dim = r.m_dim = m_dim;
    on_curve::StoreSplit(l, r, left, right, left_side, right_side);
    return true;
}

bool ON_LineCurve::Trim(const ON_Interval& domain)
{
    if (!domain.IsIncreasing()) return false;
    DestroyRuntimeCache();
    // Both points are taken before m_line and m_t change, as PointAt depends on the old values.
    const ON_3dPoint a = PointAt(domain[0]), b = PointAt(domain[1]);
    m_line = ON_Line(a, b);
    m_t = domain;
    return true;
}

int ON_LineCurve::GetNurbForm(ON_NurbsCurve& nc, double, const ON_Interval* sub_domain) const
{
    if (!m_t.IsIncreasing()) return 0;
    const int dim = m_dim == 2 ? 2 : 3;
    // Order 2 with two control points needs just two knots, and these take the domain ends, so the
    // NURBS curve has the same parameterization as the line.
    if (!nc.Create(dim, false, 2, 2)) return 0;
    nc.SetCV(0, m_line.from);
    nc.SetCV(1, m_line.to);
    nc.m_knot[0] = m_t[0];
    nc.m_knot[1] = m_t[1];
    // Trimming comes last because it needs the finished curve. On failure the result is 0, though
    // nc has already been overwritten.
    if (sub_domain && !nc.Trim(*sub_domain)) return 0;
    return 1;
}

int ON_LineCurve::HasNurbForm() const
{
    return 1;
}

bool ON_LineCurve::GetLength(double* length, double, const ON_Interval* sub_domain) const
{
    if (!length) return false;
    // Works on a copy, so clipping to the subdomain leaves the curve's own domain alone. The
    // distance between two points of a line is its exact length there, so the tolerance is not
    // needed.
    ON_Interval d = m_t;
    if (!on_curve::ClipToSubDomain(d, sub_domain)) return false;
    *length = PointAt(d[0]).DistanceTo(PointAt(d[1]));
    return true;
}
