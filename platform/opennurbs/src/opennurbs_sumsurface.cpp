#include "opennurbs_sumsurface.h"

#include <algorithm>
#include <vector>

#include "curve_util.h"
#include "opennurbs_nurbscurve.h"
#include "opennurbs_nurbssurface.h"

ON_OBJECT_IMPLEMENT(ON_SumSurface, ON_Surface, "C4CD5359-446D-4690-9FF5-29059732472B");

ON_SumSurface::ON_SumSurface(const ON_SumSurface& src) : ON_Surface(src)
{
    *this = src;
}

ON_SumSurface& ON_SumSurface::operator=(const ON_SumSurface& src)
{
    if (this == &src) return *this;
    ON_Surface::operator=(src);
    Destroy();
    for (int i = 0; i < 2; i++) m_curve[i] = src.m_curve[i] ? src.m_curve[i]->DuplicateCurve() : nullptr;
    m_basepoint = src.m_basepoint;
    return *this;
}

ON_SumSurface::~ON_SumSurface()
{
    Destroy();
}

void ON_SumSurface::Destroy()
{
    DestroyRuntimeCache();
    for (ON_Curve*& c : m_curve) {
        delete c;
        c = nullptr;
    }
    m_basepoint = ON_3dVector(0.0, 0.0, 0.0);
}

bool ON_SumSurface::Create(ON_Curve* curveA, ON_Curve* curveB)
{
    if (!curveA || !curveB || curveA->Dimension() != curveB->Dimension()) return false;
    Destroy();
    m_curve[0] = curveA;
    m_curve[1] = curveB;
    return true;
}

bool ON_SumSurface::Create(const ON_Curve& curveA, const ON_Curve& curveB)
{
    if (!Create(curveA.DuplicateCurve(), curveB.DuplicateCurve())) return false;
    const ON_3dPoint b0 = curveB.PointAtStart();
    m_basepoint = -ON_3dVector(b0.x, b0.y, b0.z);
    return true;
}

bool ON_SumSurface::IsValid(ON_TextLog*) const
{
    return m_curve[0] && m_curve[1] && m_curve[0]->Dimension() == m_curve[1]->Dimension() &&
           m_curve[0]->Domain().IsIncreasing() && m_curve[1]->Domain().IsIncreasing();
}

int ON_SumSurface::Dimension() const
{
    return m_curve[0] ? m_curve[0]->Dimension() : 0;
}

bool ON_SumSurface::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    ON_BoundingBox a, b;
    if (!IsValid() || !m_curve[0]->GetBoundingBox(a) || !m_curve[1]->GetBoundingBox(b)) return false;
    const ON_3dPoint mn = a.m_min + b.m_min + m_basepoint, mx = a.m_max + b.m_max + m_basepoint;
    const double lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
    for (int k = 0; k < Dimension() && k < 3; k++) {
        boxmin[k] = bGrowBox ? std::min(boxmin[k], lo[k]) : lo[k];
        boxmax[k] = bGrowBox ? std::max(boxmax[k], hi[k]) : hi[k];
    }
    return true;
}

bool ON_SumSurface::Transform(const ON_Xform& xform)
{
    if (!IsValid()) return false;
    DestroyRuntimeCache();
    // M(A + B + b) = M(A) + L(B) + L(b) for an affine M with linear part L.
    ON_Xform linear = xform;
    linear.m_xform[0][3] = linear.m_xform[1][3] = linear.m_xform[2][3] = 0.0;
    if (!m_curve[0]->Transform(xform) || !m_curve[1]->Transform(linear)) return false;
    m_basepoint = linear * m_basepoint;
    return ON_Surface::Transform(xform);
}

ON_Interval ON_SumSurface::Domain(int dir) const
{
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c ? c->Domain() : ON_Interval();
}

bool ON_SumSurface::SetDomain(int dir, double t0, double t1)
{
    ON_Curve* c = m_curve[dir ? 1 : 0];
    DestroyRuntimeCache();
    return c && c->SetDomain(t0, t1);
}

int ON_SumSurface::SpanCount(int dir) const
{
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c ? c->SpanCount() : 0;
}

bool ON_SumSurface::GetSpanVector(int dir, double* span_vector) const
{
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c && c->GetSpanVector(span_vector);
}

int ON_SumSurface::Degree(int dir) const
{
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c ? c->Degree() : 0;
}

bool ON_SumSurface::GetSurfaceSize(double* width, double* height) const
{
    double size[2] = {0.0, 0.0};
    for (int dir = 0; dir < 2; dir++)
        if (!m_curve[dir] || !m_curve[dir]->GetLength(&size[dir], 1.0e-4)) return false;
    if (width) *width = size[0];
    if (height) *height = size[1];
    return true;
}

bool ON_SumSurface::IsClosed(int dir) const
{
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c && c->IsClosed();
}

bool ON_SumSurface::IsPeriodic(int dir) const
{
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c && c->IsPeriodic();
}

bool ON_SumSurface::IsSingular(int) const
{
    return false;
}

bool ON_SumSurface::Reverse(int dir)
{
    ON_Curve* c = m_curve[dir ? 1 : 0];
    DestroyRuntimeCache();
    return c && c->Reverse();
}

bool ON_SumSurface::Transpose()
{
    DestroyRuntimeCache();
    std::swap(m_curve[0], m_curve[1]);
    return true;
}

bool ON_SumSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant, int*) const
{
    if (!IsValid() || der_count < 0) return false;
    const int dim = Dimension();
    std::vector<double> a((der_count + 1) * dim), b((der_count + 1) * dim);
    const int side_s = (quadrant == 2 || quadrant == 3) ? -1 : 1, side_t = (quadrant == 3 || quadrant == 4) ? -1 : 1;
    if (!m_curve[0]->Evaluate(s, der_count, dim, a.data(), side_s) ||
        !m_curve[1]->Evaluate(t, der_count, dim, b.data(), side_t))
        return false;
    const double base[3] = {m_basepoint.x, m_basepoint.y, m_basepoint.z};
    int item = 0;
    for (int n = 0; n <= der_count; n++)
        for (int q = 0; q <= n; q++, item++) {
            const int p = n - q;  // p derivatives in s, q in t
            double* out = v + item * v_stride;
            for (int m = 0; m < dim; m++) {
                if (n == 0)
                    out[m] = a[m] + b[m] + (m < 3 ? base[m] : 0.0);
                else if (q == 0)
                    out[m] = a[p * dim + m];
                else if (p == 0)
                    out[m] = b[q * dim + m];
                else
                    out[m] = 0.0;
            }
        }
    return true;
}

ON_Curve* ON_SumSurface::IsoCurve(int dir, double c) const
{
    if (!IsValid() || (dir != 0 && dir != 1)) return nullptr;
    // dir 0: A moved by B(c) + base; dir 1: B moved by A(c) + base.
    ON_Curve* iso = m_curve[dir]->DuplicateCurve();
    const ON_3dPoint other = m_curve[1 - dir]->PointAt(c);
    const ON_3dVector offset = ON_3dVector(other.x, other.y, other.z) + m_basepoint;
    if (!iso || !iso->Transform(ON_Xform::TranslationTransformation(offset))) {
        delete iso;
        return nullptr;
    }
    return iso;
}

int ON_SumSurface::GetNurbForm(ON_NurbsSurface& ns, double tolerance) const
{
    if (!IsValid()) return 0;
    ON_NurbsCurve A, B;
    const int rcA = m_curve[0]->GetNurbForm(A, tolerance), rcB = m_curve[1]->GetNurbForm(B, tolerance);
    if (!rcA || !rcB) return 0;
    const int dim = A.Dimension();
    const bool rat = A.IsRational() || B.IsRational();
    if (!ns.Create(dim, rat, A.Order(), B.Order(), A.CVCount(), B.CVCount())) return 0;
    std::copy(A.m_knot, A.m_knot + A.KnotCount(), ns.m_knot[0]);
    std::copy(B.m_knot, B.m_knot + B.KnotCount(), ns.m_knot[1]);
    for (int i = 0; i < A.CVCount(); i++)
        for (int j = 0; j < B.CVCount(); j++) {
            ON_3dPoint a, b;
            A.GetCV(i, a);
            B.GetCV(j, b);
            const double w = A.Weight(i) * B.Weight(j);
            const ON_3dPoint P = a + b + m_basepoint;
            ns.SetCV(i, j, ON_4dPoint(P.x * w, P.y * w, P.z * w, w));
        }
    return std::max(rcA, rcB);
}

int ON_SumSurface::HasNurbForm() const
{
    return IsValid() ? std::max(m_curve[0]->HasNurbForm(), m_curve[1]->HasNurbForm()) : 0;
}
