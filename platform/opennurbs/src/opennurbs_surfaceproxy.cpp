/*
 * Presents another surface as if it were its own, optionally with s and t exchanged. Queries are
 * forwarded to m_surface, with directions passed through RealDir and sides, quadrants and
 * derivatives reordered when m_bTransposed is set. Without a surface they return false, zero, null
 * or an empty interval. The surface behind is held by a const pointer and not modified, so it has
 * to outlive its use here.
 */
#include "opennurbs_surfaceproxy.h"

#include <vector>

#include "opennurbs_curve.h"
#include "opennurbs_nurbssurface.h"

ON_OBJECT_IMPLEMENT(ON_SurfaceProxy, ON_Surface, "4ED7D4E2-E947-11d3-BFE5-0010830122F0");

ON_SurfaceProxy::ON_SurfaceProxy(const ON_Surface* surface) : m_surface(surface) {}

// The former surface is not deleted. The cached tree goes because it describes that surface, and
// the transposition is reset, so Transpose has to be called again if still wanted.
void ON_SurfaceProxy::SetProxySurface(const ON_Surface* proxy_surface)
{
    DestroyRuntimeCache();
    m_surface = proxy_surface;
    m_bTransposed = false;
}

bool ON_SurfaceProxy::IsValid(ON_TextLog* text_log) const
{
    return m_surface && m_surface->IsValid(text_log);
}

int ON_SurfaceProxy::Dimension() const
{
    return m_surface ? m_surface->Dimension() : 0;
}

bool ON_SurfaceProxy::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // The box needs no regard for m_bTransposed, as exchanging parameters moves no points.
    return m_surface && m_surface->GetBBox(boxmin, boxmax, bGrowBox);
}

// Moving the shape would mean changing a surface held as const, so it is refused; Reverse refuses
// likewise.
bool ON_SurfaceProxy::Transform(const ON_Xform&)
{
    return false;
}

ON_Interval ON_SurfaceProxy::Domain(int dir) const
{
    return m_surface ? m_surface->Domain(RealDir(dir)) : ON_Interval();
}

int ON_SurfaceProxy::SpanCount(int dir) const
{
    return m_surface ? m_surface->SpanCount(RealDir(dir)) : 0;
}

bool ON_SurfaceProxy::GetSpanVector(int dir, double* span_vector) const
{
    return m_surface && m_surface->GetSpanVector(RealDir(dir), span_vector);
}

int ON_SurfaceProxy::Degree(int dir) const
{
    return m_surface ? m_surface->Degree(RealDir(dir)) : 0;
}

bool ON_SurfaceProxy::GetParameterTolerance(int dir, double t, double* tminus, double* tplus) const
{
    return m_surface && m_surface->GetParameterTolerance(RealDir(dir), t, tminus, tplus);
}

bool ON_SurfaceProxy::GetSurfaceSize(double* width, double* height) const
{
    if (!m_surface) return false;
    // Exchanging the output pointers is enough, and either may still be null if the surface behind
    // allows it.
    return m_bTransposed ? m_surface->GetSurfaceSize(height, width) : m_surface->GetSurfaceSize(width, height);
}

bool ON_SurfaceProxy::IsClosed(int dir) const
{
    return m_surface && m_surface->IsClosed(RealDir(dir));
}

bool ON_SurfaceProxy::IsPeriodic(int dir) const
{
    return m_surface && m_surface->IsPeriodic(RealDir(dir));
}

bool ON_SurfaceProxy::IsSingular(int side) const
{
    // Transposing swaps south with west and east with north.
    static const int transposed_side[4] = {3, 2, 1, 0};
    // The range check comes before the table lookup. On a transposed proxy side 1, east, asks for
    // side 2, north, of the surface behind.
    return m_surface && side >= 0 && side < 4 && m_surface->IsSingular(m_bTransposed ? transposed_side[side] : side);
}

bool ON_SurfaceProxy::Reverse(int)
{
    return false;
}

bool ON_SurfaceProxy::Transpose()
{
    // A tree built before the flip has its directions the old way round; only the flag changes, so
    // two calls restore the first state.
    DestroyRuntimeCache();
    m_bTransposed = !m_bTransposed;
    return true;
}

bool ON_SurfaceProxy::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant,
                               int* hint) const
{
    if (!m_surface) return false;
    if (!m_bTransposed) return m_surface->Evaluate(s, t, der_count, v_stride, v, quadrant, hint);
    // Quadrants NW and SE trade places when s and t swap.
    static const int transposed_quadrant[5] = {0, 1, 4, 3, 2};
    const int items = (der_count + 1) * (der_count + 2) / 2;
    // A separate buffer, because reordering inside v would overwrite items before they are read.
    // It also leaves v untouched when the evaluation fails.
    std::vector<double> w(items * v_stride);
    if (!m_surface->Evaluate(t, s, der_count, v_stride, w.data(),
                             quadrant >= 0 && quadrant <= 4 ? transposed_quadrant[quadrant] : 0, hint))
        return false;
    // Item (a,b) of this surface is item (b,a) of the real one.
    int item = 0;
    for (int n = 0; n <= der_count; n++)
        for (int b = 0; b <= n; b++, item++) {
            // Items of order n start at n(n+1)/2. For n = 2 that is 3, so b = 0, 1, 2 read items
            // 5, 4, 3: dss and dtt change places and dst stays.
            const int swapped = n * (n + 1) / 2 + (n - b);
            for (int m = 0; m < v_stride; m++) v[item * v_stride + m] = w[swapped * v_stride + m];
        }
    return true;
}

ON_Curve* ON_SurfaceProxy::IsoCurve(int dir, double c) const
{
    return m_surface ? m_surface->IsoCurve(RealDir(dir), c) : nullptr;
}

int ON_SurfaceProxy::GetNurbForm(ON_NurbsSurface& ns, double tolerance) const
{
    if (!m_surface) return 0;
    const int rc = m_surface->GetNurbForm(ns, tolerance);
    // The form arrives in the directions of the surface behind, so it must be transposed to agree
    // with Domain and Evaluate here.
    if (rc && m_bTransposed && !ns.Transpose()) return 0;
    return rc;
}

int ON_SurfaceProxy::HasNurbForm() const
{
    return m_surface ? m_surface->HasNurbForm() : 0;
}
