// The legacy brep form (chunk version 2.x, written by version-2 era writers): counts, then every trim's 2d curve,
// every edge's 3d curve and every face's surface as bare class data, then the faces with their loops and trims
// inline. Vertices, trim types, iso flags and tolerances are derived after reading.
#include <algorithm>
#include <numeric>
#include <vector>

#include "opennurbs.h"

namespace {

// A polycurve's class data; one of a single segment stands for that segment.
ON_Curve* ReadLegacyCurve(ON_BinaryArchive& ar)
{
    auto* pc = new ON_PolyCurve();
    if (!pc->Read(ar)) {
        delete pc;
        return nullptr;
    }
    if (pc->Count() != 1 || !pc->m_segment[0]) return pc;
    ON_Curve* segment = pc->m_segment[0];
    const ON_Interval domain = pc->Domain();
    pc->m_segment.SetCount(0);
    delete pc;
    if (domain.IsIncreasing()) segment->SetDomain(domain[0], domain[1]);
    return segment;
}

// Disjoint sets of trim and edge ends: each set is one vertex.
class EndSets {
public:
    explicit EndSets(int count) : m_parent(size_t(count)) { std::iota(m_parent.begin(), m_parent.end(), 0); }
    int Find(int i)
    {
        while (m_parent[size_t(i)] != i) i = m_parent[size_t(i)] = m_parent[size_t(m_parent[size_t(i)])];
        return i;
    }
    void Join(int a, int b) { m_parent[size_t(Find(a))] = Find(b); }

private:
    std::vector<int> m_parent;
};

}  // namespace

bool ON_Brep::ReadOld200(ON_BinaryArchive& ar, int minor)
{
    int counts[4] = {};  // faces, edges, loops, trims
    int outer_flag = 0;
    ON_BoundingBox stored_box;
    if (!ar.ReadInt(4, counts) || !ar.ReadInt(&outer_flag) || !ar.ReadBoundingBox(stored_box)) return false;
    const int face_count = counts[0], edge_count = counts[1], loop_count = counts[2], trim_count = counts[3];
    // Smallest records: a curve 65 bytes, a surface, face 68, loop 44, trim 41.
    const std::uint64_t least =
        std::uint64_t(std::max(trim_count, 0)) * (65 + 41) + std::uint64_t(std::max(edge_count, 0)) * 65 +
        std::uint64_t(std::max(face_count, 0)) * (65 + 68) + std::uint64_t(std::max(loop_count, 0)) * 44;
    if (face_count < 1 || edge_count < 1 || loop_count < 1 || trim_count < 1 || least > ar.BytesLeftInChunk()) {
        ar.ReportError("legacy brep of %d faces, %d edges, %d loops and %d trims does not fit its data", face_count,
                       edge_count, loop_count, trim_count);
        return false;
    }
    // The sum of two counts from the file may not fit an int.
    for (std::int64_t i = 0; i < std::int64_t(trim_count) + edge_count; ++i) {
        ON_Curve* c = ReadLegacyCurve(ar);
        if (!c) return false;
        (i < trim_count ? m_C2 : m_C3).Append(c);
    }
    for (int i = 0; i < face_count; ++i) {
        auto* s = new ON_NurbsSurface();
        if (!s->Read(ar)) {
            delete s;
            return false;
        }
        m_S.Append(s);
    }
    for (int i = 0; i < edge_count; ++i) NewEdge(i);
    int ti = 0;
    for (int fi = 0; fi < face_count; ++fi) {
        int face_fields[4] = {};  // legacy index, material, reversed, face type
        ON_BoundingBox face_box;
        int face_loops = 0;
        if (!ar.ReadInt(4, face_fields) || !ar.ReadBoundingBox(face_box) || !ar.ReadInt(&face_loops)) return false;
        if (face_loops < 1) {
            ar.ReportError("legacy brep face %d has %d loops", fi, face_loops);
            return false;
        }
        NewFace(fi).m_bRev = face_fields[2] != 0;
        for (int k = 0; k < face_loops; ++k) {
            int legacy_index = 0, flag = 0, loop_trims = 0;
            double box2d[4];
            if (!ar.ReadInt(&legacy_index) || !ar.ReadInt(&flag) || !ar.ReadDouble(4, box2d) ||
                !ar.ReadInt(&loop_trims))
                return false;
            if (loop_trims < 1 || loop_trims > trim_count - ti) {
                ar.ReportError("legacy brep loop of face %d has %d trims of the %d left", fi, loop_trims,
                               trim_count - ti);
                return false;
            }
            const ON_BrepLoop::TYPE type = flag == 0    ? ON_BrepLoop::outer
                                           : flag == 1  ? ON_BrepLoop::inner
                                           : flag == -1 ? ON_BrepLoop::slit
                                                        : ON_BrepLoop::unknown;
            const int li = NewLoop(type, m_F[fi]).m_loop_index;
            for (int j = 0; j < loop_trims; ++j, ++ti) {
                ON_BrepTrim& t = NewTrim(ti);
                t.m_li = li;
                m_L[li].m_ti.Append(ti);
                int legacy_ti = 0, twin = 0, ei = -1, rev3d = 0, gcon = 0, mono = 0;
                unsigned char owns_edge = 0;
                if (!(ar.ReadInt(&legacy_ti) && ar.ReadInt(&twin) && ar.ReadChar(&owns_edge) && ar.ReadInt(&ei) &&
                      ar.ReadInt(&rev3d) && ar.ReadInt(&gcon) && ar.ReadInt(&mono) &&
                      ar.ReadDouble(&t.m__legacy_3d_tol) && ar.ReadDouble(&t.m__legacy_2d_tol)))
                    return false;
                if (ei < -1 || ei >= edge_count) {
                    if (owns_edge) {
                        ar.ReportError("legacy brep trim %d refers to the missing edge %d", ti, ei);
                        return false;
                    }
                    ei = -1;
                }
                t.m_ei = ei;
                t.m_bRev3d = rev3d != 0;
            }
        }
    }
    // Cached face meshes follow; a damaged one costs only the meshes.
    for (int pass = 0; pass < (minor >= 1 ? 2 : 1); ++pass) {
        bool ok = true;
        for (int fi = 0; ok && fi < face_count; ++fi) {
            unsigned char flag = 0;
            ok = ar.ReadChar(&flag);
            ON_Object* o = nullptr;
            if (ok && flag) ok = ar.ReadObject(&o) == 1;
            ON_Mesh* mesh = ON_Mesh::Cast(o);
            if (!mesh) delete o;
            m_F[fi].SetMesh(pass ? ON::analysis_mesh : ON::render_mesh, mesh);
        }
        if (!ok) {
            for (ON_BrepFace& f : m_F) f.DestroyMesh(ON::any_mesh);
            break;
        }
    }
    for (int i = 0; i < m_T.Count(); ++i)
        if (m_T[i].m_ei >= 0) m_E[m_T[i].m_ei].m_ti.Append(i);
    SetTrimIsoFlags();
    SetTrimTypeFlags();
    SetLegacyVertices();
    SetLegacyTolerances();
    SetTrimBoundingBoxes();
    m_bbox = stored_box;
    if (m_bbox.IsValid()) {
        RecomputeBoundingBox();
        if (!m_bbox.IsValid()) m_bbox = stored_box;
    }
    if (outer_flag == 1 && IsSolid()) m_is_solid = 1;
    return CheckIndices(ar);
}

// Vertices where trim ends meet: consecutive trims of a loop, the ends of a singular trim, the trims of an edge at
// its ends and the two ends of a closed edge share one. They are numbered in the order trims start them, and sit
// at the mean of the edge curve ends they join.
void ON_Brep::SetLegacyVertices()
{
    const int nt = m_T.Count(), ne = m_E.Count();
    auto trim_end = [](int ti, int end) { return 2 * ti + end; };
    auto edge_end = [nt](int ei, int end) { return 2 * nt + 2 * ei + end; };
    EndSets sets(2 * nt + 2 * ne);
    for (const ON_BrepLoop& l : m_L)
        for (int k = 0; k < l.m_ti.Count(); ++k)
            sets.Join(trim_end(l.m_ti[k], 1), trim_end(l.m_ti[(k + 1) % l.m_ti.Count()], 0));
    for (int ti = 0; ti < nt; ++ti) {
        const ON_BrepTrim& t = m_T[ti];
        if (t.m_ei < 0) {
            sets.Join(trim_end(ti, 0), trim_end(ti, 1));
            continue;
        }
        sets.Join(trim_end(ti, 0), edge_end(t.m_ei, t.m_bRev3d ? 1 : 0));
        sets.Join(trim_end(ti, 1), edge_end(t.m_ei, t.m_bRev3d ? 0 : 1));
    }
    for (int ei = 0; ei < ne; ++ei)
        if (m_E[ei].ProxyCurve() && m_E[ei].IsClosed()) sets.Join(edge_end(ei, 0), edge_end(ei, 1));
    std::vector<int> vertex_of(size_t(2 * nt + 2 * ne), -1);
    m_V.Empty();
    for (const ON_BrepFace& f : m_F)
        for (int li : f.m_li)
            for (int ti : m_L[li].m_ti) {
                int& v = vertex_of[size_t(sets.Find(trim_end(ti, 0)))];
                if (v < 0) v = NewVertex().m_vertex_index;
            }
    auto vertex = [&](int node) { return vertex_of[size_t(sets.Find(node))]; };
    for (int ti = 0; ti < nt; ++ti)
        for (int end = 0; end < 2; ++end) m_T[ti].m_vi[end] = vertex(trim_end(ti, end));
    std::vector<double> sum(3 * size_t(m_V.Count()), 0.0);
    std::vector<int> n(size_t(m_V.Count()), 0);
    for (int ei = 0; ei < ne; ++ei) {
        ON_BrepEdge& e = m_E[ei];
        for (int end = 0; end < 2; ++end) {
            e.m_vi[end] = vertex(edge_end(ei, end));
            if (e.m_vi[end] < 0) continue;
            m_V[e.m_vi[end]].m_ei.Append(ei);
            if (const ON_Curve* c = EdgeCurveOf(e)) {
                const ON_3dPoint p = c->PointAt(c->Domain()[end]);
                for (int k = 0; k < 3; ++k) sum[3 * size_t(e.m_vi[end]) + size_t(k)] += p[k];
                ++n[size_t(e.m_vi[end])];
            }
        }
    }
    for (int vi = 0; vi < m_V.Count(); ++vi)
        if (n[size_t(vi)] > 0)
            for (int k = 0; k < 3; ++k) m_V[vi].point[k] = sum[3 * size_t(vi) + size_t(k)] / double(n[size_t(vi)]);
    // A vertex reached by singular trims only lies on their surface.
    for (const ON_BrepTrim& t : m_T) {
        if (t.m_vi[0] < 0 || n[size_t(t.m_vi[0])] > 0 || !t.ProxyCurve() || t.m_li < 0) continue;
        const ON_Surface* s = SurfaceOf(m_F[m_L[t.m_li].m_fi]);
        const ON_3dPoint uv = t.PointAtStart();
        if (s) m_V[t.m_vi[0]].point = s->PointAt(uv.x, uv.y);
    }
}

// Trims take the stored 2d tolerance in both directions, edges the largest 3d tolerance of their trims, vertices
// the largest of their edges' tolerances and of their distances to the edge curve ends.
void ON_Brep::SetLegacyTolerances()
{
    for (ON_BrepTrim& t : m_T) {
        t.m_tolerance[0] = t.m_tolerance[1] = t.m__legacy_2d_tol;
        if (t.m_ei >= 0 && m_E[t.m_ei].m_tolerance < t.m__legacy_3d_tol) m_E[t.m_ei].m_tolerance = t.m__legacy_3d_tol;
    }
    for (ON_BrepVertex& v : m_V)
        for (int ei : v.m_ei) {
            const ON_BrepEdge& e = m_E[ei];
            v.m_tolerance = std::max(v.m_tolerance, e.m_tolerance);
            const ON_Curve* c = EdgeCurveOf(e);
            for (int end = 0; c && end < 2; ++end)
                if (e.m_vi[end] == v.m_vertex_index)
                    v.m_tolerance = std::max(v.m_tolerance, v.point.DistanceTo(c->PointAt(c->Domain()[end])));
        }
}
