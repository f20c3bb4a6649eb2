/*
 * Keeps a boundary model as tables of vertices, edges, trims, loops and faces that refer to each
 * other by index, beside arrays of 2D curves, 3D curves and surfaces. Edges, trims and faces show
 * that geometry through proxies, which AttachProxies must re-point once the arrays have been
 * copied or transformed. Building goes from geometry through vertices, edges, faces and loops to
 * trims, filling in both sides of the links on the way, and the queries then read those links. The
 * bounding box and solid state are cached, so many edits clear them.
 */
#include "opennurbs.h"

#include <cmath>

#include "../io/BoxMinMax.h"

ON_OBJECT_IMPLEMENT(ON_Brep, ON_Geometry, "60B5DBC5-E660-11d3-BFE4-0010830122F0");

const ON_Curve* ON_BrepEdge::EdgeCurveOf() const
{
    return m_brep ? m_brep->EdgeCurveOf(*this) : ProxyCurve();
}
const ON_Curve* ON_BrepTrim::TrimCurveOf() const
{
    return m_brep ? m_brep->TrimCurveOf(*this) : ProxyCurve();
}

const ON_Curve* ON_BrepTrim::EdgeCurveOf() const
{
    if (!m_brep || m_ei < 0 || m_ei >= m_brep->m_E.Count()) return nullptr;
    return m_brep->m_E[m_ei].EdgeCurveOf();
}

ON_Brep::ON_Brep()
{
    m_bbox.Destroy();
}
ON_Brep* ON_Brep::New()
{
    return new ON_Brep();
}
ON_Brep::ON_Brep(const ON_Brep& src) : ON_Geometry(src)
{
    CopyMembers(src);
}

ON_Brep& ON_Brep::operator=(const ON_Brep& src)
{
    if (this != &src) {
        Destroy();
        ON_Geometry::operator=(src);
        CopyMembers(src);
    }
    return *this;
}

ON_Brep::~ON_Brep()
{
    Destroy();
}

// The elements go before the curves and surfaces because their proxies point at those.
void ON_Brep::Destroy()
{
    m_V.Destroy(), m_E.Destroy(), m_T.Destroy(), m_L.Destroy(), m_F.Destroy();
    m_C2.Destroy(), m_C3.Destroy(), m_S.Destroy();
    m_bbox.Destroy();
    m_is_solid = 0;
    m_region_topology.reset();
}

// Needs empty tables, since the curves and surfaces are appended. Null slots are copied as null so
// that stored indices keep meaning the same entry. The copied elements still refer to the source,
// so AttachProxies has to come last.
void ON_Brep::CopyMembers(const ON_Brep& s)
{
    for (const ON_Curve* c : s.m_C2) m_C2.Append(c ? c->DuplicateCurve() : nullptr);
    for (const ON_Curve* c : s.m_C3) m_C3.Append(c ? c->DuplicateCurve() : nullptr);
    for (const ON_Surface* f : s.m_S) m_S.Append(f ? f->DuplicateSurface() : nullptr);
    m_V = s.m_V, m_E = s.m_E, m_T = s.m_T, m_L = s.m_L, m_F = s.m_F;
    m_bbox = s.m_bbox;
    m_is_solid = s.m_is_solid;
    if (s.m_region_topology) m_region_topology = std::make_unique<ON_BrepRegionTopology>(*s.m_region_topology);
    AttachProxies();
}

// Takes ownership at once. A topology that fails the check is deleted here, so after false the
// passed pointer is dead; passing null just removes the old topology and also returns false.
bool ON_Brep::SetRegionTopology(ON_BrepRegionTopology* topology)
{
    m_region_topology.reset(topology);
    // openNURBS keeps only a topology with two sides for every face.
    if (m_region_topology && !m_region_topology->IsValid(m_F.Count())) m_region_topology.reset();
    return m_region_topology != nullptr;
}

const ON_Mesh* ON_BrepFace::Mesh(ON::mesh_type mesh_type) const
{
    switch (mesh_type) {
        case ON::render_mesh:
            return m_render_mesh.get();
        case ON::analysis_mesh:
            return m_analysis_mesh.get();
        case ON::preview_mesh:
            return nullptr;
        default:
            return m_render_mesh ? m_render_mesh.get() : m_analysis_mesh.get();
    }
}

// On true the face holds the mesh and lets go of the previous one. On false nothing was taken and
// the caller still owns it.
bool ON_BrepFace::SetMesh(ON::mesh_type mesh_type, ON_Mesh* mesh)
{
    if (mesh_type == ON::render_mesh)
        m_render_mesh.reset(mesh);
    else if (mesh_type == ON::analysis_mesh)
        m_analysis_mesh.reset(mesh);
    else
        return false;
    return true;
}

// Each test excludes the opposite type, so render or analysis releases one mesh and any other type
// releases both.
void ON_BrepFace::DestroyMesh(ON::mesh_type mesh_type)
{
    if (mesh_type != ON::analysis_mesh) m_render_mesh.reset();
    if (mesh_type != ON::render_mesh) m_analysis_mesh.reset();
}

void ON_Brep::SetBackPointers()
{
    for (ON_BrepEdge& e : m_E) e.m_brep = this;
    for (ON_BrepTrim& t : m_T) t.m_brep = this;
    for (ON_BrepLoop& l : m_L) l.m_brep = this;
    for (ON_BrepFace& f : m_F) f.m_brep = this;
}

void ON_Brep::AttachProxies()
{
    SetBackPointers();
    // Keep each proxy's sub-domain, direction and own domain; only the curve it presents changes.
    auto reattach = [](ON_CurveProxy& p, const ON_Curve* c) {
        // The old range, domain and direction must be read before the proxy is cleared. Clearing
        // goes through the base class, so the edge's or trim's own indices and tolerances survive.
        const ON_Interval real = p.ProxyCurveDomain(), own = p.Domain();
        const bool rev = p.ProxyCurveIsReversed();
        p = ON_CurveProxy();
        if (!c) return;
        if (real.IsIncreasing())
            p.SetProxyCurve(c, real);
        else
            p.SetProxyCurve(c);
        if (rev) p.Reverse();
        // Comes last because reversing a curve changes its domain as well.
        if (own.IsIncreasing()) p.SetDomain(own[0], own[1]);
    };
    for (ON_BrepEdge& e : m_E) {
        ON_CurveProxy& p = e;
        reattach(p, e.m_c3i >= 0 && e.m_c3i < m_C3.Count() ? m_C3[e.m_c3i] : nullptr);
    }
    for (ON_BrepTrim& t : m_T) {
        ON_CurveProxy& p = t;
        reattach(p, t.m_c2i >= 0 && t.m_c2i < m_C2.Count() ? m_C2[t.m_c2i] : nullptr);
    }
    for (ON_BrepFace& f : m_F) f.SetProxySurface(f.m_si >= 0 && f.m_si < m_S.Count() ? m_S[f.m_si] : nullptr);
}

// Stores the curve itself, not a copy, and returns its index, or -1 for null. A curve of another
// dimension is changed to 2D in place, and no search is made for an equal curve.
int ON_Brep::AddTrimCurve(ON_Curve* c)
{
    if (!c) return -1;
    if (c->Dimension() != 2) c->ChangeDimension(2);
    m_C2.Append(c);
    return m_C2.Count() - 1;
}

int ON_Brep::AddEdgeCurve(ON_Curve* c)
{
    if (!c) return -1;
    if (c->Dimension() != 3) c->ChangeDimension(3);
    m_C3.Append(c);
    return m_C3.Count() - 1;
}

int ON_Brep::AddSurface(ON_Surface* s)
{
    if (!s || s->Dimension() != 3) return -1;
    m_S.Append(s);
    m_bbox.Destroy();
    m_is_solid = 0;
    return m_S.Count() - 1;
}

namespace {

// Points an edge or trim proxy at curves[ci] (a sub-domain inside the curve's domain, or all of it); ci = -1
// without a sub-domain detaches it.
bool SetProxyToCurve(ON_CurveProxy& proxy, int& index, const ON_CurveArray& curves, int ci, const ON_Interval* sub)
{
    if (ci == -1 && !sub) {
        index = -1;
        proxy = ON_CurveProxy();
        return true;
    }
    // The checks come before the first assignment, so on false both index and proxy are as they
    // were.
    if (ci < 0 || ci >= curves.Count() || !curves[ci]) return false;
    const ON_Interval dom = curves[ci]->Domain();
    if (sub && !(sub->IsIncreasing() && dom.Includes(*sub))) return false;
    index = ci;
    proxy.SetProxyCurve(curves[ci], sub ? *sub : dom);
    return true;
}

}  // namespace

bool ON_Brep::SetEdgeCurve(ON_BrepEdge& edge, int c3i, const ON_Interval* sub)
{
    return SetProxyToCurve(edge, edge.m_c3i, m_C3, c3i, sub);
}

// The parameter box is taken from the whole 2D curve even when sub selects a part, so it may be
// larger than the trim. Its z range is flattened to 0.
bool ON_Brep::SetTrimCurve(ON_BrepTrim& trim, int c2i, const ON_Interval* sub)
{
    if (!SetProxyToCurve(trim, trim.m_c2i, m_C2, c2i, sub)) return false;
    trim.m_pbox.Destroy();
    if (trim.m_c2i >= 0) {
        trim.m_pbox = m_C2[c2i]->BoundingBox();
        trim.m_pbox.m_min.z = trim.m_pbox.m_max.z = 0.0;
    }
    return true;
}

// Point and tolerance start unset and must be filled in. The reference points into m_V, so adding
// another vertex can invalidate it; keep the index instead.
ON_BrepVertex& ON_Brep::NewVertex()
{
    ON_BrepVertex& v = m_V.AppendNew();
    v.m_vertex_index = m_V.Count() - 1;
    v.point = ON_3dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
    v.m_tolerance = ON_UNSET_VALUE;
    return v;
}

ON_BrepVertex& ON_Brep::NewVertex(ON_3dPoint p, double tol)
{
    ON_BrepVertex& v = NewVertex();
    v.point = p;
    v.m_tolerance = tol;
    return v;
}

ON_BrepEdge& ON_Brep::NewEdge(int c3i)
{
    ON_BrepEdge& e = m_E.AppendNew();
    e.m_edge_index = m_E.Count() - 1;
    e.m_brep = this;
    if (c3i >= 0 && c3i < m_C3.Count() && m_C3[c3i])
        SetEdgeCurve(e, c3i);
    else
        e.m_c3i = c3i;
    m_bbox.Destroy();
    m_is_solid = 0;
    return e;
}

ON_BrepEdge& ON_Brep::NewEdge(ON_BrepVertex& v0, ON_BrepVertex& v1, int c3i, const ON_Interval* sub, double tol)
{
    // v0 and v1 live in m_V, which NewEdge does not touch.
    ON_BrepEdge& e = NewEdge(c3i);
    // For a closed edge v0 and v1 are the same vertex, and its m_ei then lists the edge twice,
    // once for each end.
    e.m_vi[0] = v0.m_vertex_index;
    e.m_vi[1] = v1.m_vertex_index;
    v0.m_ei.Append(e.m_edge_index);
    v1.m_ei.Append(e.m_edge_index);
    // The range is clipped to the curve: [5,20] on a curve over [0,10] becomes [5,10]. With no
    // overlap the edge keeps the whole curve.
    if (sub && sub->IsIncreasing() && e.ProxyCurve()) {
        ON_Interval d = e.ProxyCurveDomain();
        d.Intersection(*sub);
        if (d.IsIncreasing()) e.SetProxyCurve(e.ProxyCurve(), d);
    }
    e.m_tolerance = tol;
    return e;
}

ON_BrepTrim& ON_Brep::NewTrim(int c2i)
{
    m_is_solid = 0;
    ON_BrepTrim& t = m_T.AppendNew();
    t.m_trim_index = m_T.Count() - 1;
    t.m_brep = this;
    if (c2i >= 0 && c2i < m_C2.Count() && m_C2[c2i])
        SetTrimCurve(t, c2i);
    else
        t.m_c2i = c2i;
    return t;
}

ON_BrepTrim& ON_Brep::NewTrim(ON_BrepEdge& edge, bool bRev3d, int c2i)
{
    const int ei = edge.m_edge_index;
    ON_BrepTrim& t = NewTrim(c2i);
    ON_BrepEdge& e = m_E[ei];
    t.m_ei = ei;
    e.m_ti.Append(t.m_trim_index);
    // A reversed trim starts where the edge ends: on an edge from vertex 3 to vertex 7 it runs
    // from 7 to 3.
    t.m_vi[0] = e.m_vi[bRev3d ? 1 : 0];
    t.m_vi[1] = e.m_vi[bRev3d ? 0 : 1];
    t.m_bRev3d = bRev3d;
    return t;
}

// Adds the trim to its edge and loop, then settles its type and corrects the types of trims
// already on that edge. The first trim of an edge is a boundary; when a second face joins, both
// become mated.
ON_BrepTrim& ON_Brep::NewTrim(ON_BrepEdge& edge, bool bRev3d, ON_BrepLoop& loop, int c2i)
{
    const int li = loop.m_loop_index;
    const int ei = edge.m_edge_index;
    ON_BrepTrim& t = NewTrim(edge, bRev3d, c2i);
    t.m_li = li;
    m_L[li].m_ti.Append(t.m_trim_index);
    if (t.m_pbox.IsValid()) m_L[li].m_pbox.Union(t.m_pbox);
    // The type follows from the other trims of the edge, found through their loops' faces.
    const ON_BrepEdge& e = m_E[ei];
    const int fi = m_L[li].m_fi;
    if (e.m_ti.Count() == 1) {
        t.m_type = ON_BrepTrim::boundary;
    } else {
        ON_BrepTrim::TYPE type = ON_BrepTrim::mated;
        // The new trim is last in m_ti, so stopping one short compares it with the others only.
        for (int k = 0; k + 1 < e.m_ti.Count(); ++k) {
            ON_BrepTrim& other = m_T[e.m_ti[k]];
            const int ofi = other.m_li >= 0 && other.m_li < m_L.Count() ? m_L[other.m_li].m_fi : -1;
            // The same face on both sides is a seam if the trims share a loop, and otherwise
            // unknown. Both trims get that type.
            if (ofi == fi && fi >= 0) {
                type = other.m_li == li ? ON_BrepTrim::seam : ON_BrepTrim::unknown;
                other.m_type = type;
            } else if (other.m_type == ON_BrepTrim::boundary) {
                other.m_type = ON_BrepTrim::mated;
            }
        }
        t.m_type = type;
    }
    return t;
}

ON_BrepTrim& ON_Brep::NewTrim(bool bRev3d, ON_BrepLoop& loop, int c2i)
{
    const int li = loop.m_loop_index;
    ON_BrepTrim& t = NewTrim(c2i);
    t.m_bRev3d = bRev3d;
    t.m_li = li;
    m_L[li].m_ti.Append(t.m_trim_index);
    if (t.m_pbox.IsValid()) m_L[li].m_pbox.Union(t.m_pbox);
    return t;
}

// A side collapsed to a point: the trim has a place for a 2D curve but no edge, and starts and
// ends at the same vertex.
ON_BrepTrim& ON_Brep::NewSingularTrim(const ON_BrepVertex& vertex, ON_BrepLoop& loop, ON_Surface::ISO iso, int c2i)
{
    const int vi = vertex.m_vertex_index;
    ON_BrepTrim& t = NewTrim(false, loop, c2i);
    t.m_vi[0] = t.m_vi[1] = vi;
    t.m_type = ON_BrepTrim::singular;
    t.m_iso = iso;
    t.m_tolerance[0] = t.m_tolerance[1] = 0.0;
    t.m__legacy_2d_tol = t.m__legacy_3d_tol = 0.0;
    return t;
}

ON_BrepLoop& ON_Brep::NewLoop(ON_BrepLoop::TYPE type)
{
    m_is_solid = 0;
    m_bbox.Destroy();
    ON_BrepLoop& l = m_L.AppendNew();
    l.m_loop_index = m_L.Count() - 1;
    l.m_type = type;
    l.m_brep = this;
    return l;
}

// An outer loop is put first in the face's list and others at the end, so m_li[0] is the outer
// loop once there is one.
ON_BrepLoop& ON_Brep::NewLoop(ON_BrepLoop::TYPE type, ON_BrepFace& face)
{
    const int fi = face.m_face_index;
    ON_BrepLoop& l = NewLoop(type);
    l.m_fi = fi;
    if (type == ON_BrepLoop::outer)
        m_F[fi].m_li.Insert(0, l.m_loop_index);
    else
        m_F[fi].m_li.Append(l.m_loop_index);
    return l;
}

ON_BrepFace& ON_Brep::NewFace(int si)
{
    m_bbox.Destroy();
    m_is_solid = 0;
    ON_BrepFace& f = m_F.AppendNew();
    f.m_face_index = m_F.Count() - 1;
    f.m_si = si;
    f.m_brep = this;
    if (si >= 0 && si < m_S.Count()) f.SetProxySurface(m_S[si]);
    return f;
}

// Works on a duplicate, so the caller keeps its surface. The returned pointer leads into m_F and
// can go stale when another face is added.
ON_BrepFace* ON_Brep::NewFace(const ON_Surface& surface)
{
    const int si = AddSurface(surface.DuplicateSurface());
    if (si < 0) return nullptr;
    const int fi = NewFace(si).m_face_index;
    if (!NewOuterLoop(fi)) return nullptr;
    return &m_F[fi];
}

// Trims a face to its full parameter rectangle, running counterclockwise through the sides. Closed
// and collapsed sides decide what is shared: a cylinder closed in u gets two vertices, three edges
// and four trims, with E and W on one edge.
ON_BrepLoop* ON_Brep::NewOuterLoop(int fi)
{
    if (fi < 0 || fi >= m_F.Count()) return nullptr;
    const ON_Surface* srf = m_F[fi].ProxySurface();
    if (!srf) return nullptr;
    const ON_Interval u = srf->Domain(0), v = srf->Domain(1);
    // Sides in loop order S, E, N, W; corners 0..3 at (u0,v0), (u1,v0), (u1,v1), (u0,v1).
    const ON_2dPoint corner[4] = {{u[0], v[0]}, {u[1], v[0]}, {u[1], v[1]}, {u[0], v[1]}};
    const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    const bool closed_u = srf->IsClosed(0), closed_v = srf->IsClosed(1);
    bool singular[4];
    for (int k = 0; k < 4; ++k) singular[k] = srf->IsSingular(k);
    // Vertices at the corners, shared where a side is collapsed or the surface closes: side k joins corners k
    // and k+1.
    int root[4] = {0, 1, 2, 3};
    auto find = [&](int c) {
        while (root[c] != c) c = root[c];
        return c;
    };
    auto join = [&](int a, int b) { root[find(b)] = find(a); };
    // Closed in u makes corners 0 and 1 one point, and likewise 3 and 2; closed in v joins 0 with
    // 3 and 1 with 2. A torus closes both ways, so one vertex remains.
    if (closed_u) join(0, 1), join(3, 2);
    if (closed_v) join(0, 3), join(1, 2);
    for (int k = 0; k < 4; ++k)
        if (singular[k]) join(k, (k + 1) % 4);
    int vid[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        const int r = find(k);
        if (vid[r] < 0) vid[r] = NewVertex(srf->PointAt(corner[r].x, corner[r].y), 0.0).m_vertex_index;
        vid[k] = vid[r];
    }
    // Edges: sides that close onto another side reuse its edge reversed.
    int eid[4] = {-1, -1, -1, -1};
    bool rev[4] = {false, false, false, false};
    ON_BrepLoop& loop = NewLoop(ON_BrepLoop::outer, m_F[fi]);
    const int li = loop.m_loop_index;
    for (int k = 0; k < 4; ++k) {
        const int a = vid[k], b = vid[(k + 1) % 4];
        // A straight line in parameter space as a degree 1 curve. It runs in loop order while its
        // knots take the side's increasing range, so on N and W the curve parameter rises as u or
        // v falls.
        ON_NurbsCurve* line2d = new ON_NurbsCurve(2, false, 2, 2);
        line2d->SetCV(0, ON_3dPoint(corner[k].x, corner[k].y, 0));
        line2d->SetCV(1, ON_3dPoint(corner[(k + 1) % 4].x, corner[(k + 1) % 4].y, 0));
        const ON_Interval d = (k % 2 == 0) ? u : v;
        line2d->SetKnot(0, d[0]);
        line2d->SetKnot(1, d[1]);
        const int c2i = AddTrimCurve(line2d);
        if (singular[k]) {
            NewSingularTrim(m_V[a], m_L[li], iso[k], c2i);
            continue;
        }
        // S and E come first in the loop, so N and W can take over their edges, run backwards.
        if (k == 2 && closed_v) eid[2] = eid[0], rev[2] = !rev[0];
        if (k == 3 && closed_u) eid[3] = eid[1], rev[3] = !rev[1];
        if (eid[k] < 0) {
            // S and E follow the surface's directions; N and W run against them, so reverse their iso curves.
            ON_Curve* c3 =
                (k % 2 == 0) ? srf->IsoCurve(0, k == 0 ? v[0] : v[1]) : srf->IsoCurve(1, k == 1 ? u[1] : u[0]);
            if (!c3) return nullptr;
            if (k >= 2) c3->Reverse();
            eid[k] = NewEdge(m_V[a], m_V[b], AddEdgeCurve(c3), nullptr, 0.0).m_edge_index;
        }
        ON_BrepTrim& t = NewTrim(m_E[eid[k]], rev[k], m_L[li], c2i);
        t.m_iso = iso[k];
        t.m_tolerance[0] = t.m_tolerance[1] = 0.0;
        if ((k % 2 == 0 && closed_v) || (k % 2 == 1 && closed_u)) t.m_type = ON_BrepTrim::seam;
    }
    return &m_L[li];
}

// The order of the tests matters. The loop's special types win, then a missing edge means
// singular, a lone trim boundary, another trim of the edge in the same loop seam, and the rest are
// mated.
ON_BrepTrim::TYPE ON_Brep::TrimType(const ON_BrepTrim& trim) const
{
    const ON_BrepLoop* loop = m_L.At(trim.m_li);
    if (loop && loop->m_type == ON_BrepLoop::ptonsrf) return ON_BrepTrim::ptonsrf;
    if (loop && loop->m_type == ON_BrepLoop::crvonsrf) return ON_BrepTrim::crvonsrf;
    const ON_BrepEdge* edge = m_E.At(trim.m_ei);
    if (!edge) return ON_BrepTrim::singular;
    if (edge->m_ti.Count() == 1) return ON_BrepTrim::boundary;
    for (int ti : edge->m_ti)
        if (ti != trim.m_trim_index && m_T.At(ti) && m_T[ti].m_li == trim.m_li) return ON_BrepTrim::seam;
    return ON_BrepTrim::mated;
}

// Works from the loop types and the loop and edge links, so those must be complete; the old trim
// types have no influence.
bool ON_Brep::SetTrimTypeFlags()
{
    for (ON_BrepTrim& t : m_T) t.m_type = TrimType(t);
    return true;
}

bool ON_Brep::SetTrimIsoFlags()
{
    for (ON_BrepTrim& t : m_T) {
        const ON_BrepLoop* loop = m_L.At(t.m_li);
        const ON_BrepFace* face = loop ? m_F.At(loop->m_fi) : nullptr;
        const ON_Surface* srf = face ? SurfaceOf(*face) : nullptr;
        const ON_Curve* c2 = TrimCurveOf(t);
        if (!srf || !c2) continue;
        // c2 is the stored curve, so the range must be in that curve's own parameter, which
        // ProxyCurveDomain gives and Domain may not.
        const ON_Interval r = t.ProxyCurveDomain();
        t.m_iso = srf->IsIsoparametric(*c2, &r);
    }
    return true;
}

// Counterclockwise loops are outer, clockwise ones inner. The unit square (0,0), (1,0), (1,1),
// (0,1) sums to 2, twice its area; only the sign is used. A loop without usable trims sums to 0
// and is unknown.
ON_BrepLoop::TYPE ON_Brep::ComputeLoopType(const ON_BrepLoop& loop) const
{
    // Signed area of the loop's trims in (u,v), from a polyline of each trim.
    double area = 0.0;
    bool have = false;
    ON_2dPoint start(0, 0);
    for (int ti : loop.m_ti) {
        const ON_BrepTrim* t = m_T.At(ti);
        if (!t || !t->ProxyCurve()) continue;
        const ON_Interval d = t->Domain();
        constexpr int kSteps = 64;
        ON_3dPoint prev = t->PointAt(d[0]);
        // Measuring from the first point makes the closing step back to it contribute nothing, so
        // it need not be added.
        if (!have) start = ON_2dPoint(prev.x, prev.y), have = true;
        for (int k = 1; k <= kSteps; ++k) {
            const ON_3dPoint p = t->PointAt(d.ParameterAt(double(k) / kSteps));
            area += (prev.x - start.x) * (p.y - start.y) - (p.x - start.x) * (prev.y - start.y);
            prev = p;
        }
    }
    return area > 0 ? ON_BrepLoop::outer : area < 0 ? ON_BrepLoop::inner : ON_BrepLoop::unknown;
}

const ON_Curve* ON_Brep::EdgeCurveOf(const ON_BrepEdge& e) const
{
    return e.m_c3i >= 0 && e.m_c3i < m_C3.Count() ? m_C3[e.m_c3i] : e.ProxyCurve();
}

const ON_Curve* ON_Brep::TrimCurveOf(const ON_BrepTrim& t) const
{
    return t.m_c2i >= 0 && t.m_c2i < m_C2.Count() ? m_C2[t.m_c2i] : t.ProxyCurve();
}

const ON_Surface* ON_Brep::SurfaceOf(const ON_BrepFace& f) const
{
    return f.m_si >= 0 && f.m_si < m_S.Count() ? m_S[f.m_si] : f.ProxySurface();
}

// Besides two trims on each live edge, no live trim may be marked boundary, so the type flags must
// be up to date. Elements with a negative index are skipped.
bool ON_Brep::IsManifoldClosed() const
{
    if (m_F.Count() == 0) return false;
    for (const ON_BrepEdge& e : m_E)
        if (e.m_edge_index >= 0 && e.m_ti.Count() != 2) return false;
    for (const ON_BrepTrim& t : m_T)
        if (t.m_trim_index >= 0 && t.m_type == ON_BrepTrim::boundary) return false;
    return true;
}

// Manifold here means that no live edge has zero trims or more than two. One trim marks a
// boundary, which is still manifold. When the answer is false both flags are set to false as well;
// either pointer may be null.
bool ON_Brep::IsManifold(bool* bIsOriented, bool* bHasBoundary) const
{
    bool manifold = m_F.Count() > 0, oriented = manifold, boundary = false;
    // Whether a trim runs along its edge as its face is seen from outside.
    auto alongEdge = [this](const ON_BrepTrim& t) -> int {
        if (t.m_li < 0 || t.m_li >= m_L.Count()) return -1;
        const int fi = m_L[t.m_li].m_fi;
        if (fi < 0 || fi >= m_F.Count()) return -1;
        return t.m_bRev3d != m_F[fi].m_bRev ? 1 : 0;
    };
    for (const ON_BrepEdge& e : m_E) {
        if (!manifold) break;
        if (e.m_edge_index < 0) continue;
        const int n = e.m_ti.Count();
        if (n == 1) {
            boundary = true;
        } else if (n == 2) {
            const int t0 = e.m_ti[0], t1 = e.m_ti[1];
            if (t0 < 0 || t0 >= m_T.Count() || t1 < 0 || t1 >= m_T.Count()) {
                manifold = false;
                break;
            }
            // Consistently facing neighbours run along their common edge in opposite directions,
            // so equal values mean the two faces disagree. With both faces unflipped, m_bRev3d
            // values of false and true are consistent; false and false are not.
            const int a = alongEdge(m_T[t0]), b = alongEdge(m_T[t1]);
            if (a < 0 || b < 0)
                manifold = false;
            else if (a == b)
                oriented = false;
        } else {
            manifold = false;
        }
    }
    if (!manifold) oriented = boundary = false;
    if (bIsOriented) *bIsOriented = oriented;
    if (bHasBoundary) *bHasBoundary = boundary;
    return manifold;
}

// m_is_solid of 1 or 2 means solid and 3 not solid without a check; other values trigger the full
// test, whose result is not stored.
bool ON_Brep::IsSolid() const
{
    if (m_is_solid == 1 || m_is_solid == 2) return true;
    if (m_is_solid == 3) return false;
    bool oriented = false, boundary = true;
    return IsManifold(&oriented, &boundary) && oriented && !boundary;
}

ON::object_type ON_Brep::ObjectType() const
{
    return ON::brep_object;
}
int ON_Brep::Dimension() const
{
    return 3;
}

void ON_Brep::RecomputeBoundingBox()
{
    ON_BoundingBox box;
    for (ON_BrepFace& f : m_F) {
        if (f.m_face_index < 0) continue;
        f.m_bbox = f.FaceBoundingBox();
        if (f.m_bbox.IsValid()) box.Union(f.m_bbox);
    }
    m_bbox = box;
}

// Despite const, a call without a valid box computes and stores m_bbox and the boxes of the live
// faces.
bool ON_Brep::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    if (!m_bbox.IsValid()) const_cast<ON_Brep*>(this)->RecomputeBoundingBox();
    return on_io::BoxToMinMax(m_bbox, boxmin, boxmax, bGrowBox);
}

// Moves 3D curves, surfaces and vertices; the 2D curves stay because they live in the surfaces'
// parameter space. A failure is remembered but does not stop the rest.
bool ON_Brep::Transform(const ON_Xform& xform)
{
    bool ok = true;
    for (ON_Curve* c : m_C3)
        if (c) ok = c->Transform(xform) && ok;
    for (ON_Surface* s : m_S)
        if (s) ok = s->Transform(xform) && ok;
    for (ON_BrepVertex& v : m_V) v.point = xform * v.point;
    // The geometry changed under the proxies: re-point them so cached data follow.
    AttachProxies();
    m_bbox.Destroy();
    for (ON_BrepFace& f : m_F) {
        f.m_bbox.Destroy();
        // Copies share the face meshes: move a private copy.
        for (ON::mesh_type mt : {ON::render_mesh, ON::analysis_mesh})
            if (const ON_Mesh* m = f.Mesh(mt)) {
                auto* moved = new ON_Mesh(*m);
                ok = moved->Transform(xform) && ok;
                f.SetMesh(mt, moved);
            }
    }
    if (m_region_topology)
        for (ON_BrepRegion& r : m_region_topology->m_R)
            if (r.m_bbox.IsValid()) r.m_bbox.Transform(xform);
    // A negative determinant mirrors the model, so the two solid states trade places: 3 - 1 = 2
    // and 3 - 2 = 1. The states 0 and 3 are left alone.
    if (xform.Determinant() < 0.0 && (m_is_solid == 1 || m_is_solid == 2)) m_is_solid = 3 - m_is_solid;
    return ON_Geometry::Transform(xform) && ok;
}
