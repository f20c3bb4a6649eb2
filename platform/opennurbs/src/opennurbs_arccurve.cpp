/*
 * Lets an arc act as a general curve by pairing m_arc with a parameter domain m_t. A parameter is
 * normalized on m_t and mapped linearly to m_arc.m_angle, and evaluation, splitting and trimming
 * all rest on that map. The NURBS form covers the same domain and points but moves along them at a
 * different pace, so ConvertParameter translates between the two. Methods that move the arc or its
 * domain drop the runtime cache before they do so.
 */
#include "opennurbs_arccurve.h"

#include <cmath>

#include "curve_util.h"
#include "opennurbs_nurbscurve.h"

ON_OBJECT_IMPLEMENT(ON_ArcCurve, ON_Curve, "CF33BE2A-09B4-11d4-BFFB-0010830122F0");

namespace {

ON_Interval LengthDomain(const ON_Arc& arc)
{
    const double len = std::fabs(arc.AngleRadians() * arc.radius);
    // The domain normally equals the arc length: a quarter turn of radius 2 gets 0 to pi. A
    // degenerate arc gets 0 to 1, because an empty domain would break every division by its
    // length.
    return ON_Interval(0.0, len > ON_ZERO_TOLERANCE ? len : 1.0);
}

ON_Arc ArcFromCircle(const ON_Circle& circle)
{
    ON_Arc arc;
    arc.Create(circle, ON_Interval(0.0, 2.0 * ON_PI));
    return arc;
}

}  // namespace

ON_ArcCurve::ON_ArcCurve() : m_t(0.0, 2.0 * ON_PI) {}

ON_ArcCurve::ON_ArcCurve(const ON_Arc& arc) : m_arc(arc), m_t(LengthDomain(arc)) {}

ON_ArcCurve::ON_ArcCurve(const ON_Arc& arc, double t0, double t1) : m_arc(arc), m_t(t0, t1) {}

ON_ArcCurve::ON_ArcCurve(const ON_Circle& circle) : ON_ArcCurve(ArcFromCircle(circle)) {}

ON_ArcCurve::ON_ArcCurve(const ON_Circle& circle, double t0, double t1) : ON_ArcCurve(ArcFromCircle(circle), t0, t1) {}

ON_ArcCurve& ON_ArcCurve::operator=(const ON_Arc& arc)
{
    DestroyRuntimeCache();
    m_arc = arc;
    m_t = LengthDomain(arc);
    return *this;
}

bool ON_ArcCurve::IsValid(ON_TextLog*) const
{
    return m_t.IsIncreasing() && m_arc.IsValid() && (m_dim == 2 || m_dim == 3);
}

bool ON_ArcCurve::IsCircle() const
{
    return m_arc.IsCircle();
}

double ON_ArcCurve::Radius() const
{
    return m_arc.radius;
}

double ON_ArcCurve::AngleRadians() const
{
    return m_arc.AngleRadians();
}

int ON_ArcCurve::Dimension() const
{
    return m_dim;
}

bool ON_ArcCurve::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // The NURBS form's CVs hold the arc; tight enough for search boxes.
    ON_NurbsCurve nc;
    // The box of the control points can exceed the arc's own: a unit arc from -45 to 45 degrees
    // has its middle control point at x = 1.414, though the arc only reaches 1. An invalid curve
    // gives false.
    return GetNurbForm(nc) && nc.GetBBox(boxmin, boxmax, bGrowBox);
}

bool ON_ArcCurve::Transform(const ON_Xform& xform)
{
    DestroyRuntimeCache();
    // The base class runs only after the arc has accepted the transformation.
    return m_arc.Transform(xform) && ON_Curve::Transform(xform);
}

ON_Interval ON_ArcCurve::Domain() const
{
    return m_t;
}

bool ON_ArcCurve::SetDomain(double t0, double t1)
{
    DestroyRuntimeCache();
    return on_curve::SetIntervalDomain(m_t, t0, t1);
}

bool ON_ArcCurve::ChangeDimension(int desired_dimension)
{
    if (desired_dimension != 2 && desired_dimension != 3) return false;
    // Only the number of coordinates written on evaluation changes; the arc keeps its plane in
    // space.
    m_dim = desired_dimension;
    return true;
}

int ON_ArcCurve::SpanCount() const
{
    // The whole domain is one smooth span here, even where the NURBS form needs up to four.
    return 1;
}

bool ON_ArcCurve::GetSpanVector(double* knots) const
{
    return on_curve::SingleSpanVector(m_t, knots);
}

int ON_ArcCurve::Degree() const
{
    return 2;
}

bool ON_ArcCurve::IsLinear(double) const
{
    return false;
}

bool ON_ArcCurve::IsClosed() const
{
    return m_arc.IsCircle();
}

bool ON_ArcCurve::IsPeriodic() const
{
    return m_arc.IsCircle();
}

bool ON_ArcCurve::IsShort(double tolerance, const ON_Interval* sub_domain, double* length_estimate) const
{
    return on_curve::IsShortByLength(*this, tolerance, sub_domain, length_estimate);
}

bool ON_ArcCurve::Reverse()
{
    DestroyRuntimeCache();
    if (!m_arc.Reverse()) return false;
    // The domain is negated along with the arc, so (0, 5) becomes (-5, 0) and the point once at t
    // is now at -t.
    m_t.Reverse();
    return true;
}

bool ON_ArcCurve::SetStartPoint(ON_3dPoint start_point)
{
    // A full circle starts and ends at one point, so moving just one of them has no meaning.
    if (IsCircle()) return false;
    const ON_3dPoint mid = m_arc.MidPoint(), end = m_arc.EndPoint();
    ON_Arc arc;
    // The new arc passes through the moved start and the old middle and end. It is built
    // separately so that a failure leaves the curve as it was. The domain is kept, so points
    // between the ends may shift to other parameters.
    if (!arc.Create(start_point, mid, end)) return false;
    DestroyRuntimeCache();
    m_arc = arc;
    return true;
}

bool ON_ArcCurve::SetEndPoint(ON_3dPoint end_point)
{
    if (IsCircle()) return false;
    const ON_3dPoint start = m_arc.StartPoint(), mid = m_arc.MidPoint();
    ON_Arc arc;
    if (!arc.Create(start, mid, end_point)) return false;
    DestroyRuntimeCache();
    m_arc = arc;
    return true;
}

bool ON_ArcCurve::Evaluate(double t, int der_count, int v_stride, double* v, int, int*) const
{
    if (!(m_t[0] != m_t[1]) || der_count < 0) return false;
    // The parameter is not clamped: one outside the domain continues around the same circle.
    const double a = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(t));
    // d(angle)/dt of the linear map m_t -> m_angle.
    const double f = m_arc.m_angle.Length() / m_t.Length();
    const double r = m_arc.radius, c = std::cos(a), s = std::sin(a);
    const ON_Plane& pl = m_arc.plane;
    const ON_3dPoint P = pl.PointAt(r * c, r * s);
    on_curve::Store(m_dim, v_stride, v, 0, P.x, P.y, P.z);
    double scale = r;
    for (int k = 1; k <= der_count; k++) {
        // By the chain rule, each derivative brings one more factor f, so at step k the scale is r
        // * f^k.
        scale *= f;
        double x = 0.0, y = 0.0;
        // The derivatives of (cos, sin) repeat with period four, so the fifth has the same
        // direction as the first.
        switch (k % 4) {
            case 0:
                x = c;
                y = s;
                break;
            case 1:
                x = -s;
                y = c;
                break;
            case 2:
                x = -c;
                y = -s;
                break;
            default:
                x = s;
                y = -c;
                break;
        }
        const ON_3dVector D = (scale * x) * pl.xaxis + (scale * y) * pl.yaxis;
        on_curve::Store(m_dim, v_stride, v, k, D.x, D.y, D.z);
    }
    return true;
}

bool ON_ArcCurve::Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const
{
    ON_ArcCurve *left, *right;
    if (!on_curve::SplitTargets(left_side, right_side, left, right) || !IsValid() || !(m_t[0] < t && t < m_t[1]))
        return false;
    // With domain 0 to 10 over angles 0 to pi, t = 2.5 gives pi/4: the left part gets 0 to pi/4
    // over 0 to 2.5 and the right part the rest. Both keep the original pace.
    const double a = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(t));
    // Both parts start as full copies, so they inherit the plane, radius and dimension, and they
    // are finished before StoreSplit writes to the targets.
    ON_ArcCurve l(*this), r(*this);
    l.m_arc.m_angle.Set(m_arc.m_angle[0], a);
    r.m_arc.m_angle.Set(a, m_arc.m_angle[1]);
    l.m_t.Set(m_t[0], t);
    r.m_t.Set(t, m_t[1]);
    on_curve::StoreSplit(l, r, left, right, left_side, right_side);
    return true;
}

bool ON_ArcCurve::Trim(const ON_Interval& domain)
{
    if (!domain.IsIncreasing() || !IsValid()) return false;
    DestroyRuntimeCache();
    // Both angles must be computed before m_angle or m_t changes, since each lookup uses the old
    // pair.
    const double a0 = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(domain[0]));
    const double a1 = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(domain[1]));
    m_arc.m_angle.Set(a0, a1);
    m_t = domain;
    return true;
}

int ON_ArcCurve::GetNurbForm(ON_NurbsCurve& nc, double, const ON_Interval* sub_domain) const
{
    if (!IsValid() || !m_arc.GetNurbForm(nc)) return 0;
    if (m_dim == 2) nc.ChangeDimension(2);
    // The domain is set before the trim because sub_domain is given on the scale of m_t.
    nc.SetDomain(m_t[0], m_t[1]);
    if (sub_domain && !nc.Trim(*sub_domain)) return 0;
    // 2 tells the caller that the points agree but the parameters do not; 0 means failure.
    return 2;
}

int ON_ArcCurve::HasNurbForm() const
{
    return 2;
}

namespace {

// Arc parameter <-> NURBS form parameter: both split the domain into the same equal spans (1, 2 or 4);
// inside a span the angle and the rational parameter differ by the tangent-half-angle relation.
bool ConvertParameter(const ON_ArcCurve& curve, double t_in, double* t_out, bool to_nurbs)
{
    ON_NurbsCurve nc;
    if (!curve.GetNurbForm(nc)) return false;
    const ON_Interval d = curve.m_t;
    const int spans = nc.SpanCount();
    const double span_len = d.Length() / spans;
    // A half turn has two spans of 90 degrees, so half is 45 degrees and tan_half is tan(22.5
    // degrees), about 0.414.
    const double half = 0.5 * curve.m_arc.AngleRadians() / spans;  // half the span angle
    const double tan_half = std::tan(0.5 * half);
    // Position inside the domain and the span it falls in.
    const double x = (t_in - d[0]) / span_len;
    int k = int(std::floor(x));
    if (k < 0) k = 0;
    // The end of the domain gives x == spans, one past the last index; the clamp puts it at u = 1
    // of the last span.
    if (k >= spans) k = spans - 1;
    const double u = x - k;  // 0..1 in the span
    double w;
    if (to_nurbs) {
        // A rational quadratic arc of half-angle a at parameter s has tan(phi/2) = (2s-1) tan(a/2),
        // phi measured from the span's middle.
        const double phi = (u * 2.0 - 1.0) * half;
        // In a 90 degree span, u = 0.25 gives phi = -22.5 degrees and w = 0.5 + 0.5 * (-0.199 /
        // 0.414), about 0.26. At the span's ends and middle w equals u.
        w = 0.5 + 0.5 * std::tan(0.5 * phi) / tan_half;
    } else {
        // This inverts the other branch: u of about 0.26 gives phi = -22.5 degrees again and w =
        // 0.25.
        const double phi = 2.0 * std::atan((2.0 * u - 1.0) * tan_half);
        w = 0.5 + 0.5 * phi / half;
    }
    *t_out = d[0] + (k + w) * span_len;
    return true;
}

}  // namespace

bool ON_ArcCurve::GetCurveParameterFromNurbFormParameter(double nurbs_t, double* curve_t) const
{
    return ConvertParameter(*this, nurbs_t, curve_t, false);
}

bool ON_ArcCurve::GetNurbFormParameterFromCurveParameter(double curve_t, double* nurbs_t) const
{
    return ConvertParameter(*this, curve_t, nurbs_t, true);
}

bool ON_ArcCurve::GetLength(double* length, double, const ON_Interval* sub_domain) const
{
    if (!length || !IsValid()) return false;
    ON_Interval d = m_t;
    // The pace along the arc is constant, so the length scales with the share of the domain: a
    // curve of length 6 over 0 to 10 measures 3 between 2 and 7. The result is exact, which is why
    // the tolerance argument goes unused.
    if (!on_curve::ClipToSubDomain(d, sub_domain)) return false;
    *length = std::fabs(m_arc.AngleRadians() * m_arc.radius) * d.Length() / m_t.Length();
    return true;
}
