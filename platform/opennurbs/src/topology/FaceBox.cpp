// The box of a brep face, as openNURBS computes it (ON_BrepFace::InternalFaceBoundingBox in its
// opennurbs_brep.cpp): the box of the face's surface cut down to the parameter box of the first outer loop, each
// side widened by a tenth of its length and kept inside the surface domain. The surface is cut only when that
// leaves a proper part of its domain in some direction; otherwise the face box is the surface's own box (for
// revolved surfaces the box stored with them in the file).
#include <cmath>

#include "opennurbs.h"

namespace {

// A revolved surface cut in one direction: the angle range or the profile curve. Its box becomes the recomputed
// box within the box it had, as openNURBS's ON_RevSurface::Trim leaves it.
bool CutRevolved(ON_RevSurface& s, int dir, const ON_Interval& cut)
{
    if (s.m_bTransposed) dir = 1 - dir;
    if (dir == 0) {
        ON_Interval dom;
        dom.Intersection(cut, s.m_t);
        if (!dom.IsIncreasing() || !s.m_t.IsIncreasing() || !s.m_angle.IsIncreasing()) return false;
        const ON_Interval a(s.m_angle.ParameterAt(s.m_t.NormalizedParameterAt(dom[0])),
                            s.m_angle.ParameterAt(s.m_t.NormalizedParameterAt(dom[1])));
        const double d = std::fabs(a.Length());
        if (!(d > ON_ZERO_TOLERANCE && d <= 2.0 * ON_PI + ON_ZERO_TOLERANCE)) return false;
        s.m_angle = a;
        s.m_t = cut;
    } else if (!s.m_curve || !s.m_curve->Trim(cut)) {
        return false;
    }
    const ON_BoundingBox before = s.m_bbox;
    s.m_bbox = ON_BoundingBox();
    s.m_bbox = s.BoundingBox();
    if (s.m_bbox.IsValid() && before.IsValid()) s.m_bbox.Intersection(before);
    return true;
}

// A plane surface cut in one direction keeps the matching part of its extents (openNURBS's ON_PlaneSurface::Trim).
void CutPlane(ON_PlaneSurface& s, int dir, const ON_Interval& cut)
{
    const ON_Interval domain = s.Domain(dir), extents = s.Extents(dir);
    ON_Interval dom;
    dom.Intersection(cut, domain);
    if (!dom.IsIncreasing()) return;
    ON_Interval ext = dom;
    if (domain != extents)
        ext.Set(extents.ParameterAt(domain.NormalizedParameterAt(dom[0])),
                extents.ParameterAt(domain.NormalizedParameterAt(dom[1])));
    if (ext.IsIncreasing() && s.SetExtents(dir, ext)) s.SetDomain(dir, dom[0], dom[1]);
}

// The box of srf cut to cut[dir] in the directions where bCut[dir] is set.
ON_BoundingBox CutSurfaceBox(const ON_Surface& srf, const ON_Interval cut[2], const bool bCut[2])
{
    if (const ON_RevSurface* rev = ON_RevSurface::Cast(&srf)) {
        ON_RevSurface s(*rev);
        for (int dir = 0; dir < 2; ++dir)
            if (bCut[dir]) CutRevolved(s, dir, cut[dir]);
        return s.BoundingBox();
    }
    if (const ON_PlaneSurface* plane = ON_PlaneSurface::Cast(&srf)) {
        ON_PlaneSurface s(*plane);
        for (int dir = 0; dir < 2; ++dir)
            if (bCut[dir]) CutPlane(s, dir, cut[dir]);
        return s.BoundingBox();
    }
    if (const ON_SumSurface* sum = ON_SumSurface::Cast(&srf)) {
        ON_SumSurface s(*sum);
        for (int dir = 0; dir < 2; ++dir)
            if (bCut[dir] && s.m_curve[dir]) s.m_curve[dir]->Trim(cut[dir]);
        return s.BoundingBox();
    }
    ON_NurbsSurface nurbs;
    if (!srf.GetNurbForm(nurbs)) return ON_BoundingBox();
    for (int dir = 0; dir < 2; ++dir)
        if (bCut[dir]) nurbs.Trim(dir, cut[dir]);
    return nurbs.BoundingBox();
}

}  // namespace

ON_BoundingBox ON_BrepFace::FaceBoundingBox() const
{
    const ON_Surface* srf = ProxySurface();
    if (!srf) return ON_BoundingBox();
    ON_BoundingBox pbox;
    if (m_brep) {
        for (int li : m_li) {
            if (li < 0 || li >= m_brep->m_L.Count() || m_brep->m_L[li].m_type != ON_BrepLoop::outer) continue;
            const ON_BrepLoop& loop = m_brep->m_L[li];
            pbox = loop.m_pbox;
            for (int ti : loop.m_ti)  // a loop whose box was never set gets its trims' curve boxes
                if (!loop.m_pbox.IsValid() && ti >= 0 && ti < m_brep->m_T.Count() && m_brep->m_T[ti].ProxyCurve())
                    pbox.Union(m_brep->m_T[ti].ProxyCurve()->BoundingBox());
            break;
        }
    }
    if (pbox.IsValid()) {
        ON_Interval cut[2];
        bool bCut[2];
        for (int dir = 0; dir < 2; ++dir) {
            cut[dir].Set(pbox.m_min[dir], pbox.m_max[dir]);
            cut[dir].Expand(0.1 * cut[dir].Length());
            const ON_Interval dom = srf->Domain(dir);
            cut[dir].Intersection(dom);
            bCut[dir] = dom.Includes(cut[dir], true);
        }
        if (bCut[0] || bCut[1]) {
            const ON_BoundingBox box = CutSurfaceBox(*srf, cut, bCut);
            if (box.IsValid()) return box;
        }
    }
    return srf->BoundingBox();
}
