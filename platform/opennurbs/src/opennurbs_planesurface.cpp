/*
 * Represents a rectangle in a plane as a surface with a parameter domain and a separate pair of
 * extents. The domain holds what callers pass in as parameters, while the extents hold distances
 * along the plane's axes; PlaneCoordinate maps the first linearly onto the second. Evaluation,
 * splitting and Pushup go through that map, whereas the bounding box and NURBS form work from the
 * corner coordinates. Methods that change the shape or domain call DestroyRuntimeCache, and the
 * intervals must stay increasing for the surface to be valid.
 */
#include "opennurbs_planesurface.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "curve_util.h"
#include "cv_util.h"
#include "opennurbs_linecurve.h"
#include "opennurbs_nurbscurve.h"
#include "opennurbs_nurbssurface.h"

ON_OBJECT_IMPLEMENT(ON_PlaneSurface, ON_Surface, "4ED7D4DF-E947-11d3-BFE5-0010830122F0");

ON_PlaneSurface::ON_PlaneSurface()
{
    for (int dir = 0; dir < 2; dir++) m_domain[dir] = m_extents[dir] = ON_Interval(0.0, 1.0);
}

ON_PlaneSurface::ON_PlaneSurface(const ON_Plane& plane) : ON_PlaneSurface()
{
    m_plane = plane;
}

bool ON_PlaneSurface::SetExtents(int dir, ON_Interval extents, bool bSyncDomain)
{
    // Any nonzero dir selects the second direction, here and in several methods below.
    dir = dir ? 1 : 0;
    if (!extents.IsIncreasing()) return false;
    DestroyRuntimeCache();
    m_extents[dir] = extents;
    // Without the sync the domain stays put, and the same parameters are stretched over the new
    // extents.
    if (bSyncDomain) m_domain[dir] = extents;
    return true;
}

// Needs dir to be 0 or 1 already, since it indexes directly. With domain [0,1] and extents
// [10,20], p = 0.25 gives 12.5.
double ON_PlaneSurface::PlaneCoordinate(int dir, double p) const
{
    // Returning p itself avoids the rounding of normalizing and scaling back when the intervals
    // agree.
    if (m_extents[dir] == m_domain[dir]) return p;
    return m_extents[dir].ParameterAt(m_domain[dir].NormalizedParameterAt(p));
}

bool ON_PlaneSurface::IsValid(ON_TextLog*) const
{
    return m_plane.IsValid() && m_domain[0].IsIncreasing() && m_domain[1].IsIncreasing() &&
           m_extents[0].IsIncreasing() && m_extents[1].IsIncreasing();
}

int ON_PlaneSurface::Dimension() const
{
    return 3;
}

bool ON_PlaneSurface::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            // The rectangle is flat with straight sides, so its four corners bound it.
            const ON_3dPoint P = m_plane.PointAt(m_extents[0][i], m_extents[1][j]);
            on_cv::GrowBox(&P.x, 3, false, boxmin, boxmax, bGrowBox);
        }
    return true;
}

bool ON_PlaneSurface::Transform(const ON_Xform& xform)
{
    DestroyRuntimeCache();
    // The images of the unit axes give the new frame and the scale of the extents.
    const ON_3dPoint O = xform * m_plane.origin;
    const ON_3dVector X = xform * (m_plane.origin + m_plane.xaxis) - O;
    const ON_3dVector Y = xform * (m_plane.origin + m_plane.yaxis) - O;
    const double sx = X.Length(), sy = Y.Length();
    ON_Plane p;
    // Fails before the plane or extents change if an axis collapses or the images of the two axes
    // give no frame.
    if (!(sx > 0.0 && sy > 0.0) || !p.CreateFromFrame(O, X, Y)) return false;
    m_plane = p;
    // The new axes are unit length, so stretching goes into the extents: scaling by 2 turns [0,3]
    // into [0,6]. The domain is untouched, so a parameter pair still names the same material
    // point.
    m_extents[0].Set(m_extents[0][0] * sx, m_extents[0][1] * sx);
    m_extents[1].Set(m_extents[1][0] * sy, m_extents[1][1] * sy);
    return ON_Surface::Transform(xform);
}

ON_Interval ON_PlaneSurface::Domain(int dir) const
{
    return m_domain[dir ? 1 : 0];
}

bool ON_PlaneSurface::SetDomain(int dir, double t0, double t1)
{
    if (!(t0 < t1)) return false;
    DestroyRuntimeCache();
    m_domain[dir ? 1 : 0].Set(t0, t1);
    return true;
}

int ON_PlaneSurface::SpanCount(int) const
{
    return 1;
}

bool ON_PlaneSurface::GetSpanVector(int dir, double* span_vector) const
{
    // The caller supplies room for two doubles, the ends of the single span.
    span_vector[0] = m_domain[dir ? 1 : 0][0];
    span_vector[1] = m_domain[dir ? 1 : 0][1];
    return true;
}

int ON_PlaneSurface::Degree(int) const
{
    return 1;
}

bool ON_PlaneSurface::GetSurfaceSize(double* width, double* height) const
{
    // Measured from the extents, so the result is a length in space and not a parameter range.
    if (width) *width = m_extents[0].Length();
    if (height) *height = m_extents[1].Length();
    return true;
}

bool ON_PlaneSurface::IsClosed(int) const
{
    return false;
}

bool ON_PlaneSurface::IsSingular(int) const
{
    return false;
}

bool ON_PlaneSurface::Reverse(int dir)
{
    dir = dir ? 1 : 0;
    DestroyRuntimeCache();
    // Reversing an interval negates and swaps its ends: [2,5] becomes [-5,-2]. Together with the
    // negated axis this covers the same rectangle, traversed the other way.
    m_domain[dir].Reverse();
    m_extents[dir].Reverse();
    // The negated extents are measured along the negated axis.
    if (dir == 0)
        m_plane.xaxis = -m_plane.xaxis;
    else
        m_plane.yaxis = -m_plane.yaxis;
    // Negating one axis flips the handedness, so z must flip too or the plane would no longer be
    // valid.
    m_plane.zaxis = -m_plane.zaxis;
    m_plane.UpdateEquation();
    return true;
}

bool ON_PlaneSurface::Transpose()
{
    DestroyRuntimeCache();
    std::swap(m_plane.xaxis, m_plane.yaxis);
    m_plane.zaxis = -m_plane.zaxis;
    m_plane.UpdateEquation();
    // Domain and extents must move with their axes; swapping one pair alone would change the
    // surface's shape or its parameters.
    std::swap(m_domain[0], m_domain[1]);
    std::swap(m_extents[0], m_extents[1]);
    return true;
}

bool ON_PlaneSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v, int, int*) const
{
    if (der_count < 0) return false;
    const ON_3dPoint P = m_plane.PointAt(PlaneCoordinate(0, s), PlaneCoordinate(1, t));
    on_curve::Store(3, v_stride, v, 0, P.x, P.y, P.z);
    if (der_count >= 1) {
        // Chain rule: the derivative is the axis times the rate at which plane distance grows with
        // the parameter. Extents of length 10 over a domain of length 1 give 10 times xaxis.
        const ON_3dVector Ds = m_plane.xaxis * (m_extents[0].Length() / m_domain[0].Length());
        const ON_3dVector Dt = m_plane.yaxis * (m_extents[1].Length() / m_domain[1].Length());
        on_curve::Store(3, v_stride, v, 1, Ds.x, Ds.y, Ds.z);
        on_curve::Store(3, v_stride, v, 2, Dt.x, Dt.y, Dt.z);
    }
    // Counts the point and all partials up to der_count. For 2 that is 3 * 4 / 2 = 6, so slots 3
    // to 5 are zeroed, the map being linear. The buffer needs room for all of them.
    const int items = (der_count + 1) * (der_count + 2) / 2;
    for (int k = 3; k < items; k++) on_curve::Store(3, v_stride, v, k, 0.0, 0.0, 0.0);
    return true;
}

// dir names the parameter that varies and c fixes the other one. The caller owns the returned
// curve.
ON_Curve* ON_PlaneSurface::IsoCurve(int dir, double c) const
{
    if (dir != 0 && dir != 1) return nullptr;
    const ON_Interval d = m_domain[dir];
    const ON_3dPoint a = dir ? PointAt(c, d[0]) : PointAt(d[0], c);
    const ON_3dPoint b = dir ? PointAt(c, d[1]) : PointAt(d[1], c);
    // The curve keeps the surface's domain in dir, so a curve parameter equals the surface
    // parameter at the same point.
    return new ON_LineCurve(ON_Line(a, b), d[0], d[1]);
}

bool ON_PlaneSurface::Split(int dir, double c, ON_Surface*& west_or_south_side, ON_Surface*& east_or_north_side) const
{
    dir = dir ? 1 : 0;
    // Each output may arrive null or as an existing plane surface to be reused. Another surface
    // type, the same object in both places, or a c not strictly inside the domain is refused
    // before anything is written.
    ON_PlaneSurface* a = west_or_south_side ? ON_PlaneSurface::Cast(west_or_south_side) : nullptr;
    ON_PlaneSurface* b = east_or_north_side ? ON_PlaneSurface::Cast(east_or_north_side) : nullptr;
    if ((west_or_south_side && !a) || (east_or_north_side && !b) || (a && a == b) ||
        !(m_domain[dir][0] < c && c < m_domain[dir][1]))
        return false;
    // Both halves are finished in local copies before either output is assigned, so an output may
    // be this surface itself.
    ON_PlaneSurface lo(*this), hi(*this);
    // Taken from the unsplit mapping so both halves share the edge. Domain [0,1], extents [10,20]
    // and c = 0.25 give [10,12.5] and [12.5,20].
    const double x = PlaneCoordinate(dir, c);
    lo.m_domain[dir].Set(m_domain[dir][0], c);
    lo.m_extents[dir].Set(m_extents[dir][0], x);
    hi.m_domain[dir].Set(c, m_domain[dir][1]);
    hi.m_extents[dir].Set(x, m_extents[dir][1]);
    // Allocated after the checks have passed; the caller receives ownership.
    if (!a) a = new ON_PlaneSurface();
    if (!b) b = new ON_PlaneSurface();
    *a = lo;
    *b = hi;
    west_or_south_side = a;
    east_or_north_side = b;
    return true;
}

int ON_PlaneSurface::GetNurbForm(ON_NurbsSurface& ns, double) const
{
    if (!IsValid() || !ns.Create(3, false, 2, 2, 2, 2)) return 0;
    for (int dir = 0; dir < 2; dir++) {
        // openNURBS knot vectors hold order + CV count - 2 knots, here two, which are simply the
        // domain ends.
        ns.m_knot[dir][0] = m_domain[dir][0];
        ns.m_knot[dir][1] = m_domain[dir][1];
    }
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) ns.SetCV(i, j, m_plane.PointAt(m_extents[0][i], m_extents[1][j]));
    // The bilinear patch gives the same point as this surface at equal parameters.
    return 1;
}

int ON_PlaneSurface::HasNurbForm() const
{
    return 1;
}

ON_Curve* ON_PlaneSurface::Pushup(const ON_Curve& curve_2d, double, const ON_Interval* curve_2d_subdomain) const
{
    auto nc = std::make_unique<ON_NurbsCurve>();
    // A failed conversion returns null, and the unique_ptr frees the partly built curve.
    if (!curve_2d.GetNurbForm(*nc, 0.0, curve_2d_subdomain) || !nc->ChangeDimension(3)) return nullptr;
    for (int i = 0; i < nc->CVCount(); i++) {
        ON_3dPoint uv;
        nc->GetCV(i, uv);
        const double w = nc->Weight(i);
        const ON_3dPoint P = m_plane.PointAt(PlaneCoordinate(0, uv.x), PlaneCoordinate(1, uv.y));
        // The parameter-to-space map is affine, so mapping control points gives the exact curve.
        // GetCV yields the divided point, so the weight is multiplied back in: (4,6,0) with weight
        // 0.5 is stored as (2,3,0,0.5).
        nc->SetCV(i, ON_4dPoint(P.x * w, P.y * w, P.z * w, w));
    }
    return nc.release();
}
