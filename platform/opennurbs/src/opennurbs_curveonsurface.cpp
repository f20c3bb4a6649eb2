/*
 * Evaluates a curve defined by m_c2 in the parameter space of the surface m_s, composing the two
 * by the chain rule. m_c2 alone decides the domain, spans and degree, while m_s decides the
 * dimension. The optional m_c3 is a companion curve that edits keep in step but evaluation does
 * not use. The object owns whatever these pointers hold, and its edits drop the cached tree before
 * touching them.
 */
#include "opennurbs_curveonsurface.h"

#include <vector>

#include "curve_util.h"
#include "opennurbs_surface.h"

ON_OBJECT_IMPLEMENT(ON_CurveOnSurface, ON_Curve, "4ED7D4D8-E947-11d3-BFE5-0010830122F0");

// The pointers are adopted, not copied, so they must come from new and must not be deleted by the
// caller.
ON_CurveOnSurface::ON_CurveOnSurface(ON_Curve* c2, ON_Curve* c3, ON_Surface* s) : m_c2(c2), m_c3(c3), m_s(s) {}

ON_CurveOnSurface::ON_CurveOnSurface(const ON_CurveOnSurface& src) : ON_Curve(src)
{
    *this = src;
}

ON_CurveOnSurface& ON_CurveOnSurface::operator=(const ON_CurveOnSurface& src)
{
    // Without this test Destroy would delete the very curves and surface about to be duplicated.
    if (this == &src) return *this;
    ON_Curve::operator=(src);
    Destroy();
    m_c2 = src.m_c2 ? src.m_c2->DuplicateCurve() : nullptr;
    m_c3 = src.m_c3 ? src.m_c3->DuplicateCurve() : nullptr;
    m_s = src.m_s ? src.m_s->DuplicateSurface() : nullptr;
    return *this;
}

ON_CurveOnSurface::~ON_CurveOnSurface()
{
    Destroy();
}

void ON_CurveOnSurface::Destroy()
{
    DestroyRuntimeCache();
    delete m_c2;
    delete m_c3;
    delete m_s;
    // Clearing the pointers allows Destroy to run again, as it does in the destructor after an
    // explicit call.
    m_c2 = m_c3 = nullptr;
    m_s = nullptr;
}

bool ON_CurveOnSurface::IsValid(ON_TextLog* text_log) const
{
    return m_c2 && m_s && (m_c2->Dimension() == 2 || m_c2->Dimension() == 3) && m_c2->IsValid(text_log) &&
           m_s->IsValid(text_log) && (!m_c3 || m_c3->IsValid(text_log));
}

int ON_CurveOnSurface::Dimension() const
{
    return m_s ? m_s->Dimension() : 0;
}

bool ON_CurveOnSurface::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // m_c3 gives the closer box. Without it the whole surface's box is returned, which can be much
    // larger than the curve.
    if (m_c3) return m_c3->GetBBox(boxmin, boxmax, bGrowBox);
    return m_s && m_s->GetBBox(boxmin, boxmax, bGrowBox);
}

bool ON_CurveOnSurface::Transform(const ON_Xform& xform)
{
    DestroyRuntimeCache();
    // m_c2 is not transformed because it lives in the surface's parameters, which do not move with
    // the surface.
    return m_s && m_s->Transform(xform) && (!m_c3 || m_c3->Transform(xform)) && ON_Curve::Transform(xform);
}

ON_Interval ON_CurveOnSurface::Domain() const
{
    return m_c2 ? m_c2->Domain() : ON_Interval();
}

bool ON_CurveOnSurface::SetDomain(double t0, double t1)
{
    DestroyRuntimeCache();
    return m_c2 && m_c2->SetDomain(t0, t1) && (!m_c3 || m_c3->SetDomain(t0, t1));
}

int ON_CurveOnSurface::SpanCount() const
{
    return m_c2 ? m_c2->SpanCount() : 0;
}

bool ON_CurveOnSurface::GetSpanVector(double* knots) const
{
    return m_c2 && m_c2->GetSpanVector(knots);
}

int ON_CurveOnSurface::Degree() const
{
    return m_c2 ? m_c2->Degree() : 0;
}

bool ON_CurveOnSurface::Reverse()
{
    DestroyRuntimeCache();
    return m_c2 && m_c2->Reverse() && (!m_c3 || m_c3->Reverse());
}

bool ON_CurveOnSurface::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const
{
    if (!m_c2 || !m_s || der_count < 0 || der_count > 2) return false;
    const int d2 = m_c2->Dimension();
    // Values are packed by derivative order, so uv[d2] is du and uv[2 * d2] is the second
    // derivative of u. A third coordinate of m_c2 is ignored.
    std::vector<double> uv((der_count + 1) * d2);
    if (!m_c2->Evaluate(t, der_count, d2, uv.data(), side, hint)) return false;
    ON_3dPoint S;
    ON_3dVector Su, Sv, Suu, Suv, Svv;
    if (!m_s->Ev2Der(uv[0], uv[1], S, Su, Sv, Suu, Suv, Svv)) return false;
    const int dim = Dimension();
    on_curve::Store(dim, v_stride, v, 0, S.x, S.y, S.z);
    if (der_count >= 1) {
        const double du = uv[d2], dv = uv[d2 + 1];
        const ON_3dVector D = du * Su + dv * Sv;
        on_curve::Store(dim, v_stride, v, 1, D.x, D.y, D.z);
        if (der_count >= 2) {
            const double ddu = uv[2 * d2], ddv = uv[2 * d2 + 1];
            // The last two terms account for bending of m_c2 itself. For S = (u, v, u*u) and m_c2
            // = (t, 2t) at t = 1, D is (1,2,2) and DD is (0,0,2), matching (t, 2t, t*t).
            const ON_3dVector DD = (du * du) * Suu + (2.0 * du * dv) * Suv + (dv * dv) * Svv + ddu * Su + ddv * Sv;
            on_curve::Store(dim, v_stride, v, 2, DD.x, DD.y, DD.z);
        }
    }
    return true;
}
