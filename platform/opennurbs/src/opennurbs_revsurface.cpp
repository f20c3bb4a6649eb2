#include "opennurbs_revsurface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "opennurbs_arc.h"
#include "opennurbs_arccurve.h"
#include "opennurbs_nurbscurve.h"
#include "opennurbs_nurbssurface.h"

ON_OBJECT_IMPLEMENT(ON_RevSurface, ON_Surface, "A16220D3-163B-11d4-8000-0010830122F0");

namespace {

// The box openNURBS gives a revolved surface: every corner of the profile curve's box swept about the axis through the
// angle range, as the box of that arc. A corner on the axis (or off the sweep plane) adds itself and the origin of
// the arc tried before it, as openNURBS does.
ON_BoundingBox SweptProfileBox(const ON_RevSurface& s)
{
    ON_BoundingBox box, cbox;
    if (!s.m_curve || !s.m_curve->GetBoundingBox(cbox)) return box;
    ON_3dPoint corners[8];
    cbox.GetCorners(corners);
    ON_Arc arc;
    arc.plane.zaxis = s.m_axis.Tangent();
    arc.SetAngleRadians(s.m_angle[1] - s.m_angle[0]);
    for (const ON_3dPoint& P : corners) {
        ON_BoundingBox abox;
        abox.Set(P, false);
        double t = 0.0;
        if (s.m_axis.ClosestPointTo(P, &t)) {
            abox.Set(arc.plane.origin, true);
            arc.plane.origin = s.m_axis.PointAt(t);
            arc.plane.xaxis = P - arc.plane.origin;
            arc.radius = arc.plane.xaxis.Length();
            if (arc.plane.xaxis.Unitize() && std::fabs(arc.plane.xaxis * arc.plane.zaxis) <= 0.0001) {
                arc.plane.yaxis = ON_CrossProduct(arc.plane.zaxis, arc.plane.xaxis);
                if (arc.plane.yaxis.Unitize()) {
                    arc.plane.UpdateEquation();
                    arc.plane.Rotate(s.m_angle[0], arc.plane.zaxis);
                    if (arc.IsValid()) abox = arc.BoundingBox();
                }
            }
        }
        box.Union(abox);
    }
    return box;
}

}  // namespace

ON_RevSurface::ON_RevSurface()
    : m_axis(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), m_angle(0.0, 2.0 * ON_PI), m_t(0.0, 2.0 * ON_PI)
{
}

ON_RevSurface::ON_RevSurface(const ON_RevSurface& src) : ON_Surface(src)
{
    *this = src;
}

ON_RevSurface& ON_RevSurface::operator=(const ON_RevSurface& src)
{
    if (this == &src) return *this;
    ON_Surface::operator=(src);
    delete m_curve;
    m_curve = src.m_curve ? src.m_curve->DuplicateCurve() : nullptr;
    m_axis = src.m_axis;
    m_angle = src.m_angle;
    m_t = src.m_t;
    m_bTransposed = src.m_bTransposed;
    m_bbox = src.m_bbox;
    return *this;
}

ON_RevSurface::~ON_RevSurface()
{
    delete m_curve;
}

void ON_RevSurface::Destroy()
{
    DestroyRuntimeCache();
    delete m_curve;
    m_curve = nullptr;
    *this = ON_RevSurface();
}

bool ON_RevSurface::Create(ON_Curve* curve, const ON_Line& axis, double start_angle, double end_angle)
{
    if (!curve) return false;
    DestroyRuntimeCache();
    delete m_curve;
    m_curve = curve;
    m_axis = axis;
    m_bTransposed = false;
    m_bbox = ON_BoundingBox();
    return SetAngleRadians(start_angle, end_angle);
}

bool ON_RevSurface::SetAngleRadians(double start_angle, double end_angle)
{
    const double d = end_angle - start_angle;
    if (!(d > 0.0) || d > 2.0 * ON_PI + ON_ZERO_TOLERANCE) return false;
    DestroyRuntimeCache();
    m_angle.Set(start_angle, end_angle);
    m_t = m_angle;
    return true;
}

bool ON_RevSurface::IsFullTurn() const
{
    return std::fabs(m_angle.Length() - 2.0 * ON_PI) <= ON_ZERO_TOLERANCE;
}

bool ON_RevSurface::IsValid(ON_TextLog*) const
{
    return m_curve && m_axis.IsValid() && m_t.IsIncreasing() && m_angle.IsIncreasing() &&
           m_angle.Length() <= 2.0 * ON_PI + ON_ZERO_TOLERANCE;
}

int ON_RevSurface::Dimension() const
{
    return 3;
}

bool ON_RevSurface::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    if (!m_bbox.IsValid()) {
        const ON_BoundingBox box = SweptProfileBox(*this);
        if (!box.IsValid()) return false;
        const_cast<ON_RevSurface*>(this)->m_bbox = box;
    }
    const double lo[3] = {m_bbox.m_min.x, m_bbox.m_min.y, m_bbox.m_min.z};
    const double hi[3] = {m_bbox.m_max.x, m_bbox.m_max.y, m_bbox.m_max.z};
    for (int k = 0; k < 3; k++) {
        boxmin[k] = bGrowBox ? std::min(boxmin[k], lo[k]) : lo[k];
        boxmax[k] = bGrowBox ? std::max(boxmax[k], hi[k]) : hi[k];
    }
    return true;
}

bool ON_RevSurface::Transform(const ON_Xform& xform)
{
    if (!m_curve) return false;
    DestroyRuntimeCache();
    m_bbox = ON_BoundingBox();
    return m_curve->Transform(xform) && m_axis.Transform(xform) && ON_Surface::Transform(xform);
}

ON_Interval ON_RevSurface::Domain(int dir) const
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    if (d == 0) return m_t;
    return m_curve ? m_curve->Domain() : ON_Interval();
}

bool ON_RevSurface::SetDomain(int dir, double t0, double t1)
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    if (!(t0 < t1)) return false;
    DestroyRuntimeCache();
    if (d == 0) {
        m_t.Set(t0, t1);
        return true;
    }
    return m_curve && m_curve->SetDomain(t0, t1);
}

int ON_RevSurface::SpanCount(int dir) const
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    if (d == 0) {
        // As many spans as the arc's NURBS form: 1, 2 or 4.
        const double A = m_angle.Length(), limit = (0.5 + ON_SQRT_EPSILON) * ON_PI;
        return A <= limit ? 1 : (A <= 2.0 * limit ? 2 : 4);
    }
    return m_curve ? m_curve->SpanCount() : 0;
}

bool ON_RevSurface::GetSpanVector(int dir, double* span_vector) const
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    if (d == 1) return m_curve && m_curve->GetSpanVector(span_vector);
    const int n = SpanCount(dir);
    for (int i = 0; i <= n; i++) span_vector[i] = i == n ? m_t[1] : m_t.ParameterAt(double(i) / n);
    return true;
}

int ON_RevSurface::Degree(int dir) const
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    return d == 0 ? 2 : (m_curve ? m_curve->Degree() : 0);
}

namespace {

// Rotation about the unit axis Z by the angle a (Rodrigues).
ON_3dVector RotateAbout(const ON_3dVector& v, const ON_3dVector& Z, double c, double s)
{
    return v * c + ON_CrossProduct(Z, v) * s + Z * ((Z * v) * (1.0 - c));
}

}  // namespace

bool ON_RevSurface::GetSurfaceSize(double* width, double* height) const
{
    if (!m_curve) return false;
    // Curve direction: the profile's length; angle direction: the widest circle's arc.
    double length = 0.0;
    if (!m_curve->GetLength(&length, 1.0e-4)) return false;
    const ON_3dVector Z = m_axis.Tangent();
    double radius = 0.0;
    const ON_Interval d = m_curve->Domain();
    for (int i = 0; i <= 32; i++) {
        const ON_3dVector r = m_curve->PointAt(d.ParameterAt(i / 32.0)) - m_axis.from;
        radius = std::max(radius, (r - Z * (r * Z)).Length());
    }
    double size[2] = {radius * m_angle.Length(), length};
    if (m_bTransposed) std::swap(size[0], size[1]);
    if (width) *width = size[0];
    if (height) *height = size[1];
    return true;
}

bool ON_RevSurface::IsClosed(int dir) const
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    return d == 0 ? IsFullTurn() : (m_curve && m_curve->IsClosed());
}

bool ON_RevSurface::IsPeriodic(int dir) const
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    return d == 0 ? IsFullTurn() : (m_curve && m_curve->IsPeriodic());
}

bool ON_RevSurface::IsSingular(int side) const
{
    if (!m_curve || side < 0 || side > 3) return false;
    // The curve's ends lie on sides south/north (untransposed) or west/east (transposed).
    int end = -1;
    if (!m_bTransposed)
        end = side == 0 ? 0 : (side == 2 ? 1 : -1);
    else
        end = side == 3 ? 0 : (side == 1 ? 1 : -1);
    if (end < 0) return false;
    const ON_3dPoint P = end ? m_curve->PointAtEnd() : m_curve->PointAtStart();
    const ON_3dPoint A = m_axis.ClosestPointTo(P);
    return P.DistanceTo(A) <= ON_ZERO_TOLERANCE;
}

bool ON_RevSurface::Reverse(int dir)
{
    const int d = m_bTransposed ? 1 - (dir ? 1 : 0) : (dir ? 1 : 0);
    DestroyRuntimeCache();
    if (d == 1) return m_curve && m_curve->Reverse();
    // Turning the other way about the reversed axis: angle a becomes 2pi - a.
    m_angle.Set(2.0 * ON_PI - m_angle[1], 2.0 * ON_PI - m_angle[0]);
    m_t.Reverse();
    const ON_3dPoint p = m_axis.from;
    m_axis.from = m_axis.to;
    m_axis.to = p;
    return true;
}

bool ON_RevSurface::Transpose()
{
    DestroyRuntimeCache();
    m_bTransposed = !m_bTransposed;
    return true;
}

bool ON_RevSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant, int*) const
{
    if (!IsValid() || der_count < 0) return false;
    const double a_param = m_bTransposed ? t : s, c_param = m_bTransposed ? s : t;
    const int side_s = (quadrant == 2 || quadrant == 3) ? -1 : 1, side_t = (quadrant == 3 || quadrant == 4) ? -1 : 1;
    const int curve_side = m_bTransposed ? side_s : side_t;
    const int dim = m_curve->Dimension();
    std::vector<double> cv((der_count + 1) * dim);
    if (!m_curve->Evaluate(c_param, der_count, dim, cv.data(), curve_side)) return false;
    const double angle = m_angle.ParameterAt(m_t.NormalizedParameterAt(a_param));
    const double f = m_angle.Length() / m_t.Length();
    const double c = std::cos(angle), sn = std::sin(angle);
    const ON_3dVector Z = m_axis.Tangent();
    const ON_3dPoint O = m_axis.from;
    // D[a][b]: a angle derivatives of the rotated b-th curve derivative.
    auto curve_vec = [&](int b) {
        const double* p = cv.data() + b * dim;
        ON_3dVector w(p[0], dim > 1 ? p[1] : 0.0, dim > 2 ? p[2] : 0.0);
        return b == 0 ? w - ON_3dVector(O.x, O.y, O.z) : w;
    };
    int item = 0;
    for (int n = 0; n <= der_count; n++)
        for (int q = 0; q <= n; q++, item++) {
            // Item (n-q, q) of this surface in its own parameter order.
            const int ds = n - q, dt = q;
            const int a = m_bTransposed ? dt : ds, b = m_bTransposed ? ds : dt;
            ON_3dVector r = RotateAbout(curve_vec(b), Z, c, sn);
            for (int k = 0; k < a; k++) r = ON_CrossProduct(Z, r) * f;
            if (a == 0 && b == 0) r = r + ON_3dVector(O.x, O.y, O.z);
            double* out = v + item * v_stride;
            out[0] = r.x;
            out[1] = r.y;
            out[2] = r.z;
        }
    return true;
}

ON_Curve* ON_RevSurface::IsoCurve(int dir, double c) const
{
    if (!IsValid() || (dir != 0 && dir != 1)) return nullptr;
    // Along the curve parameter: the profile turned to the angle at c.
    const bool along_curve = m_bTransposed ? dir == 0 : dir == 1;
    if (along_curve) {
        ON_Curve* iso = m_curve->DuplicateCurve();
        const double angle = m_angle.ParameterAt(m_t.NormalizedParameterAt(c));
        iso->ChangeDimension(3);
        if (!iso->Transform(ON_Xform::RotationTransformation(angle, m_axis.Tangent(), m_axis.from))) {
            delete iso;
            return nullptr;
        }
        return iso;
    }
    // Along the angle: the arc traced by the profile point at c.
    const ON_3dPoint P = m_curve->PointAt(c);
    const ON_3dPoint C = m_axis.ClosestPointTo(P);
    const ON_3dVector Z = m_axis.Tangent();
    ON_3dVector X = P - C;
    const double r = X.Length();
    if (!(r > ON_ZERO_TOLERANCE)) return nullptr;
    X = X * (1.0 / r);
    ON_Plane plane(C, X, ON_CrossProduct(Z, X));
    ON_Arc arc;
    if (!arc.Create(ON_Circle(plane, r), m_angle)) return nullptr;
    return new ON_ArcCurve(arc, m_t[0], m_t[1]);
}

int ON_RevSurface::GetNurbForm(ON_NurbsSurface& ns, double tolerance) const
{
    if (!IsValid()) return 0;
    // The unit arc of the turn, its knots remapped to m_t.
    ON_Plane xy;
    xy.CreateFromNormal(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1));
    ON_Arc unit;
    if (!unit.Create(ON_Circle(xy, 1.0), ON_Interval(0.0, m_angle.Length()))) return 0;
    ON_NurbsCurve a, c;
    if (!unit.GetNurbForm(a)) return 0;
    if (m_t.IsIncreasing()) a.SetDomain(m_t[0], m_t[1]);
    if (!m_curve->GetNurbForm(c, tolerance)) return 0;
    if (c.Dimension() == 2) c.ChangeDimension(3);
    if (m_angle[0] != 0.0) c.Transform(ON_Xform::RotationTransformation(m_angle[0], m_axis.Direction(), m_axis.from));
    const ON_3dPoint O = m_axis.from;
    ON_3dVector Z = m_axis.Direction();
    Z.Unitize();
    ON_3dVector X;
    X.PerpendicularTo(Z);
    X.Unitize();
    ON_3dVector Y = ON_CrossProduct(Z, X);
    Y.Unitize();
    if (!ns.Create(3, true, 3, c.Order(), a.CVCount(), c.CVCount())) return 0;
    std::copy(a.m_knot, a.m_knot + a.KnotCount(), ns.m_knot[0]);
    std::copy(c.m_knot, c.m_knot + c.KnotCount(), ns.m_knot[1]);
    for (int i = 0; i < a.CVCount(); i++) {
        ON_4dPoint A;
        a.GetCV(i, A);
        const double ca = A.x * (1.0 / A.w), sa = A.y * (1.0 / A.w);
        for (int j = 0; j < c.CVCount(); j++) {
            ON_3dPoint Q;
            c.GetCV(j, Q);
            const double Cw = c.Weight(j);
            const ON_3dVector d = Q - O;
            const double x = d * X, y = d * Y, z = d * Z;
            const double rx = ca * x - sa * y, ry = sa * x + ca * y;
            const ON_3dPoint S = O + rx * X + ry * Y + z * Z;
            const double W = A.w * Cw;
            ns.SetCV(i, j, ON_4dPoint(W * S.x, W * S.y, W * S.z, W));
        }
    }
    // Profile ends on the axis become exact poles.
    for (int end = 0; end < 2; end++) {
        const ON_3dPoint P = end ? c.PointAtEnd() : c.PointAtStart();
        const ON_3dPoint A0 = m_axis.ClosestPointTo(P);
        if (P.DistanceTo(A0) <= ON_ZERO_TOLERANCE) {
            const int j = end ? c.CVCount() - 1 : 0;
            for (int i = 0; i < a.CVCount(); i++) {
                const double w = ns.Weight(i, j);
                ns.SetCV(i, j, ON_4dPoint(w * A0.x, w * A0.y, w * A0.z, w));
            }
        }
    }
    if (m_bTransposed) ns.Transpose();
    return 2;
}

int ON_RevSurface::HasNurbForm() const
{
    return m_curve ? 2 : 0;
}
