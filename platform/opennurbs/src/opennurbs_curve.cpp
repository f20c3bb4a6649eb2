/*
 * Supplies the behaviour shared by curves on top of the virtual Evaluate, Domain and span queries:
 * points, tangents, curvature, shape tests, arc length and a cached curve tree. Operations that
 * depend on the concrete representation fail by default and are left to derived classes. The tree
 * in m_ctree is built from the NURBS form on first request and owned by the curve, so code that
 * changes the shape or domain must call DestroyRuntimeCache or later queries would see the old
 * curve.
 */
#include "opennurbs_curve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "curve_util.h"
#include "opennurbs_curvetree.h"
#include "opennurbs_knot.h"
#include "opennurbs_nurbscurve.h"

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Curve, ON_Geometry, "4ED7D4D7-E947-11d3-BFE5-0010830122F0");

// The source's tree is not taken over: each curve deletes its own, and a shared one would be freed
// twice.
ON_Curve::ON_Curve(const ON_Curve& src) : ON_Geometry(src) {}

ON_Curve& ON_Curve::operator=(const ON_Curve& src)
{
    if (this != &src) {
        // Through the virtual so that a derived class can take what it shares with the tree.
        DestroyRuntimeCache();
        ON_Geometry::operator=(src);
    }
    return *this;
}

// A virtual call made here would no longer reach derived classes, so the tree is freed directly.
ON_Curve::~ON_Curve()
{
    DestroyCurveTree();
}

ON_Curve* ON_Curve::DuplicateCurve() const
{
    return static_cast<ON_Curve*>(DuplicateObject());
}

// With bDelete false the pointer is dropped without freeing the tree, for cases where this curve
// must not release that memory.
void ON_Curve::DestroyRuntimeCache(bool bDelete)
{
    if (bDelete)
        DestroyCurveTree();
    else
        m_ctree = nullptr;
}

void ON_Curve::DestroyCurveTree()
{
    delete m_ctree;
    m_ctree = nullptr;
}

bool ON_Curve::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    ON_NurbsCurve nc;
    // A class whose GetNurbForm returns 0, as the default does, gets no box from here and needs
    // its own override.
    return GetNurbForm(nc) && nc.GetBBox(boxmin, boxmax, bGrowBox);
}

bool ON_Curve::Transform(const ON_Xform& xform)
{
    DestroyRuntimeCache();
    return ON_Geometry::Transform(xform);
}

bool ON_Curve::SetDomain(ON_Interval domain)
{
    // Derived classes need to override only the two-number form, which this one calls.
    return SetDomain(domain[0], domain[1]);
}

bool ON_Curve::SetDomain(double, double)
{
    return false;
}

bool ON_Curve::GetDomain(double* t0, double* t1) const
{
    const ON_Interval d = Domain();
    // The ends are written even when the result is false because the domain is empty or
    // decreasing.
    if (t0) *t0 = d[0];
    if (t1) *t1 = d[1];
    return d.IsIncreasing();
}

// Nothing is converted here; the request succeeds only when the curve already has that dimension.
bool ON_Curve::ChangeDimension(int desired_dimension)
{
    return desired_dimension > 0 && desired_dimension == Dimension();
}

bool ON_Curve::GetParameterTolerance(double t, double* tminus, double* tplus) const
{
    const ON_Interval d = Domain();
    return ON_GetParameterTolerance(d[0], d[1], t, tminus, tplus);
}

namespace {

// Point of the curve with at most 3 coordinates (missing ones 0).
bool EvaluatePoints(const ON_Curve& c, double t, int der_count, ON_3dVector* out, int side, int* hint)
{
    const int dim = c.Dimension();
    if (dim < 1) return false;
    double local[4 * 8];
    std::vector<double> heap;
    double* v = local;
    // The stack buffer holds 32 values, enough for two derivatives up to dimension 10; dimension
    // 11 needs 33 and goes to the heap.
    if ((der_count + 1) * dim > 32) {
        heap.resize((der_count + 1) * dim);
        v = heap.data();
    }
    if (!c.Evaluate(t, der_count, dim, v, side, hint)) return false;
    for (int k = 0; k <= der_count; k++) {
        const double* p = v + k * dim;
        out[k] = ON_3dVector(p[0], dim > 1 ? p[1] : 0.0, dim > 2 ? p[2] : 0.0);
    }
    return true;
}

const ON_3dPoint kUnsetPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);

}  // namespace

bool ON_Curve::EvPoint(double t, ON_3dPoint& point, int side, int* hint) const
{
    ON_3dVector v[1];
    // On failure the caller's point is left unchanged; the derivative versions below do the same
    // with their outputs.
    if (!EvaluatePoints(*this, t, 0, v, side, hint)) return false;
    point = ON_3dPoint(v[0].x, v[0].y, v[0].z);
    return true;
}

bool ON_Curve::Ev1Der(double t, ON_3dPoint& point, ON_3dVector& derivative, int side, int* hint) const
{
    ON_3dVector v[2];
    if (!EvaluatePoints(*this, t, 1, v, side, hint)) return false;
    point = ON_3dPoint(v[0].x, v[0].y, v[0].z);
    derivative = v[1];
    return true;
}

bool ON_Curve::Ev2Der(double t, ON_3dPoint& point, ON_3dVector& first_derivative, ON_3dVector& second_derivative,
                      int side, int* hint) const
{
    ON_3dVector v[3];
    if (!EvaluatePoints(*this, t, 2, v, side, hint)) return false;
    point = ON_3dPoint(v[0].x, v[0].y, v[0].z);
    first_derivative = v[1];
    second_derivative = v[2];
    return true;
}

bool ON_Curve::EvTangent(double t, ON_3dPoint& point, ON_3dVector& tangent, int side, int* hint) const
{
    ON_3dVector d1, d2;
    if (!Ev2Der(t, point, d1, d2, side, hint)) return false;
    tangent = d1;
    // Where the first derivative vanishes the second gives the direction (a cusp-free degenerate end).
    if (!tangent.Unitize()) {
        tangent = d2;
        tangent.Unitize();
    }
    // True means that the evaluation worked. If both derivatives vanish the tangent still does not
    // have unit length.
    return true;
}

ON_3dPoint ON_Curve::PointAt(double t) const
{
    ON_3dPoint p;
    // Failure gives an unset point here and an unset vector in DerivativeAt, but a zero vector in
    // TangentAt and CurvatureAt.
    return EvPoint(t, p) ? p : kUnsetPoint;
}

ON_3dPoint ON_Curve::PointAtStart() const
{
    return PointAt(Domain()[0]);
}

ON_3dPoint ON_Curve::PointAtEnd() const
{
    return PointAt(Domain()[1]);
}

ON_3dVector ON_Curve::DerivativeAt(double t) const
{
    ON_3dPoint p;
    ON_3dVector d;
    return Ev1Der(t, p, d) ? d : ON_3dVector(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
}

ON_3dVector ON_Curve::TangentAt(double t) const
{
    ON_3dPoint p;
    ON_3dVector T;
    return EvTangent(t, p, T) ? T : ON_3dVector(0.0, 0.0, 0.0);
}

ON_3dVector ON_Curve::CurvatureAt(double t) const
{
    ON_3dPoint p;
    ON_3dVector d1, d2;
    if (!Ev2Der(t, p, d1, d2)) return ON_3dVector(0.0, 0.0, 0.0);
    const double d1d1 = d1 * d1;
    // Written as a negated test so that NaN is rejected along with zero speed. For a circle of
    // radius 2 by angle, D1 and D2 are perpendicular with length 2, giving curvature 2 / 4 = 1/2.
    if (!(d1d1 > 0.0)) return ON_3dVector(0.0, 0.0, 0.0);
    // K = (D2 - (D2.T)T) / |D1|^2
    const ON_3dVector T = d1 * (1.0 / std::sqrt(d1d1));
    return (d2 - (d2 * T) * T) * (1.0 / d1d1);
}

bool ON_Curve::IsLinear(double tolerance) const
{
    const int dim = Dimension();
    if (dim != 2 && dim != 3) return false;
    if (tolerance == 0.0) tolerance = ON_ZERO_TOLERANCE;
    const ON_3dPoint A = PointAtStart(), B = PointAtEnd();
    const ON_3dVector D = B - A;
    const double len2 = D * D;
    // A closed or nearly closed curve has no usable chord direction, so it is not linear, and the
    // division by len2 stays valid.
    if (!(std::sqrt(len2) > tolerance)) return false;
    const int span_count = SpanCount();
    if (span_count < 1) return false;
    std::vector<double> s(span_count + 1);
    if (!GetSpanVector(s.data())) return false;
    // Sampling grows with the degree: a cubic gets 7 steps per span.
    const int n = 2 * std::max(Degree(), 1) + 1;
    double prev = -ON_DBL_MAX;
    for (int span = 0; span < span_count; span++) {
        const ON_Interval I(s[span], s[span + 1]);
        // The first span skips i = 0 because that is A itself. A span's end is not sampled here,
        // being the start of the next one.
        for (int i = span ? 0 : 1; i < n; i++) {
            const ON_3dPoint P = PointAt(I.ParameterAt(double(i) / double(n)));
            const double t = ((P - A) * D) / len2;
            // t is the position along the chord, 0 at A and 1 at B. A curve that doubles back or
            // runs past B is rejected even if it stays on the line.
            if (t < prev || t > 1.0 + ON_SQRT_EPSILON) return false;
            prev = t;
            if (P.DistanceTo(A + t * D) > tolerance) return false;
        }
    }
    return true;
}

bool ON_Curve::IsClosed() const
{
    if (Dimension() < 2) return false;
    const ON_Interval d = Domain();
    ON_3dPoint P0, P1, Q0, Q1;
    // Each end is evaluated from inside the domain, so a jump in the evaluation there cannot pick
    // the wrong side.
    if (!EvPoint(d[0], P0, 1) || !EvPoint(d[1], P1, -1)) return false;
    if (!ON_PointsAreCoincident(3, false, &P0.x, &P1.x)) return false;
    // A curve that collapses to one point is not closed.
    if (!EvPoint(d.ParameterAt(1.0 / 3.0), Q0) || !EvPoint(d.ParameterAt(2.0 / 3.0), Q1)) return false;
    return !ON_PointsAreCoincident(3, false, &Q0.x, &P0.x) && !ON_PointsAreCoincident(3, false, &Q0.x, &P1.x) &&
           !ON_PointsAreCoincident(3, false, &Q1.x, &P0.x) && !ON_PointsAreCoincident(3, false, &Q1.x, &P1.x);
}

bool ON_Curve::IsPeriodic() const
{
    return false;
}

bool ON_Curve::IsShort(double tolerance, const ON_Interval* sub_domain, double* length_estimate) const
{
    ON_Interval d = Domain();
    if (sub_domain && !sub_domain->Includes(d)) {
        ON_Interval I = *sub_domain;
        I.MakeIncreasing();
        // A sub-domain that misses the curve, or only touches it, leaves nothing to measure and
        // counts as short with length 0.
        if (!d.Intersection(I) || !d.IsIncreasing()) {
            if (length_estimate) *length_estimate = 0.0;
            return true;
        }
    }
    // Polylines through 5, 9 and then 65 points: a long curve is found long early.
    double length = 0.0;
    for (int step : {16, 8, 1}) {
        length = 0.0;
        ON_3dPoint prev = PointAt(d[0]);
        for (int i = step; i <= 64; i += step) {
            const ON_3dPoint P = PointAt(d.ParameterAt(double(i) / 64.0));
            length += prev.DistanceTo(P);
            prev = P;
        }
        // A polyline is never longer than the curve through its points, so exceeding the tolerance
        // on a coarse pass settles the answer. The estimate returned is then that coarse length, a
        // lower bound.
        if (length > tolerance) break;
    }
    if (length_estimate) *length_estimate = length;
    return length <= tolerance;
}

// The base class cannot move ends, split or trim: these defaults refuse and leave their arguments
// alone.
bool ON_Curve::SetStartPoint(ON_3dPoint)
{
    return false;
}

bool ON_Curve::SetEndPoint(ON_3dPoint)
{
    return false;
}

bool ON_Curve::Split(double, ON_Curve*&, ON_Curve*&) const
{
    return false;
}

bool ON_Curve::Trim(const ON_Interval&)
{
    return false;
}

int ON_Curve::GetNurbForm(ON_NurbsCurve&, double, const ON_Interval*) const
{
    return 0;
}

int ON_Curve::HasNurbForm() const
{
    return 0;
}

ON_NurbsCurve* ON_Curve::NurbsCurve(ON_NurbsCurve* pNurbsCurve, double tolerance, const ON_Interval* sub_domain) const
{
    // A curve allocated here belongs to the caller on success, and the unique_ptr frees it if the
    // conversion fails. A curve passed in is never deleted.
    std::unique_ptr<ON_NurbsCurve> made;
    if (!pNurbsCurve) {
        made.reset(new ON_NurbsCurve());
        pNurbsCurve = made.get();
    }
    if (!GetNurbForm(*pNurbsCurve, tolerance, sub_domain)) return nullptr;
    return made ? made.release() : pNurbsCurve;
}

// This holds only when the NURBS form keeps the curve's parameter. A class whose form changes it
// must override this and the inverse below together.
bool ON_Curve::GetCurveParameterFromNurbFormParameter(double nurbs_t, double* curve_t) const
{
    *curve_t = nurbs_t;
    return true;
}

bool ON_Curve::GetNurbFormParameterFromCurveParameter(double curve_t, double* nurbs_t) const
{
    *nurbs_t = curve_t;
    return true;
}

namespace {

// 10-point Gauss-Legendre nodes and weights on [-1,1].
constexpr double kGaussX[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
                               0.9739065285171717};
constexpr double kGaussW[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                               0.0666713443086881};

double SpeedIntegral(const ON_Curve& c, double a, double b)
{
    // The nodes are mapped from [-1,1] to [a,b]. A constant speed of 3 on [0,2] has h = 1 and
    // weights summing to 2, giving 6.
    const double m = 0.5 * (a + b), h = 0.5 * (b - a);
    double sum = 0.0;
    for (int i = 0; i < 5; i++)
        for (double sgn : {-1.0, 1.0}) {
            const double t = m + sgn * h * kGaussX[i];
            const int side = sgn < 0 ? 1 : -1;  // stay inside [a,b] at span ends
            ON_3dPoint p;
            ON_3dVector d;
            if (c.Ev1Der(t, p, d, side)) sum += kGaussW[i] * d.Length();
        }
    return sum * h;
}

double AdaptiveLength(const ON_Curve& c, double a, double b, double whole, double tol, int depth)
{
    const double m = 0.5 * (a + b);
    const double left = SpeedIntegral(c, a, m), right = SpeedIntegral(c, m, b);
    const double both = left + right;
    // One estimate over the interval is compared with the sum over its halves. The tolerance is
    // relative to each piece, so it is not divided on the way down, and the depth limit ends the
    // recursion at points where the speed never settles.
    if (depth >= 24 || std::fabs(both - whole) <= tol * std::max(both, ON_ZERO_TOLERANCE)) return both;
    return AdaptiveLength(c, a, m, left, tol, depth + 1) + AdaptiveLength(c, m, b, right, tol, depth + 1);
}

}  // namespace

bool ON_GetCurveArcLength(const ON_Curve& curve, double t0, double t1, double fractional_tolerance, double* length)
{
    // The negated comparison also rejects NaN limits.
    if (!length || !(t0 <= t1)) return false;
    const int span_count = curve.SpanCount();
    std::vector<double> s(std::max(span_count, 1) + 1);
    // Integrating span by span keeps knots, where the speed may have a kink, at interval ends.
    // Without a span vector the whole domain is one interval.
    if (span_count < 1 || !curve.GetSpanVector(s.data())) {
        s = {curve.Domain()[0], curve.Domain()[1]};
    }
    const double tol = std::max(fractional_tolerance, 1.0e-15);
    double total = 0.0;
    for (size_t i = 0; i + 1 < s.size(); i++) {
        // Each span is clipped to the request: spans 0, 1, 2, 3 with limits 0.5 and 2.25 give
        // [0.5,1], [1,2] and [2,2.25]. Anything beyond the domain adds nothing.
        const double a = std::max(s[i], t0), b = std::min(s[i + 1], t1);
        if (!(a < b)) continue;
        total += AdaptiveLength(curve, a, b, SpeedIntegral(curve, a, b), tol, 0);
    }
    *length = total;
    return true;
}

bool ON_Curve::GetLength(double* length, double fractional_tolerance, const ON_Interval* sub_domain) const
{
    if (!length) return false;
    ON_Interval d = Domain();
    if (!on_curve::ClipToSubDomain(d, sub_domain)) return false;
    return ON_GetCurveArcLength(*this, d[0], d[1], fractional_tolerance, length);
}

// Callers must not delete the result or keep it past a change to the curve. Null means there was
// no valid NURBS form; nothing is remembered then, so the next call tries again.
ON_CurveTree* ON_Curve::CurveTree() const
{
    if (!m_ctree) {
        ON_NurbsCurve nc;
        if (GetNurbForm(nc) && nc.IsValid()) m_ctree = new ON_CurveTree(nc);
    }
    return m_ctree;
}
