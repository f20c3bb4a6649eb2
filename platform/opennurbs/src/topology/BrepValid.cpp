// ON_Brep::IsValid: the index and reference checks that keep a brep walkable, with a reason in the text log.
#include <cmath>

#include "opennurbs.h"

namespace {

// Checks that the parts of a brep refer to each other consistently, stopping at the first fault.
// IsValid tests the arrays as a whole and their geometry, then passes over vertices, edges, trims,
// loops and faces, skipping elements whose own index is -1. Links stored at both ends are checked
// from both, such as an edge listing a trim and that trim naming the edge. The failure paths go
// through Fail, which prints the reason if there is a log and returns false, so a null log simply
// gives a silent check.
bool Fail(ON_TextLog* log, const char* format, int a, int b = 0)
{
    if (log) {
        log->Print("ON_Brep.IsValid() = false: ");
        log->Print(format, a, b);
        log->Print("\n");
    }
    return false;
}

bool Has(const ON_SimpleArray<int>& a, int value)
{
    for (int x : a)
        if (x == value) return true;
    return false;
}

// Counting, rather than a plain search, is needed for vertices, where a closed edge may rightly
// appear twice.
int CountOf(const ON_SimpleArray<int>& a, int value)
{
    int n = 0;
    for (int x : a) n += x == value ? 1 : 0;
    return n;
}

// Compares each pair, so the cost grows with the square of the length. Empty and one-element lists
// count as distinct.
bool Distinct(const ON_SimpleArray<int>& a)
{
    for (int i = 0; i < a.Count(); ++i)
        for (int j = i + 1; j < a.Count(); ++j)
            if (a[i] == a[j]) return false;
    return true;
}

// Consecutive trim ends agree in (u,v) to a relative 1e-10.
bool SamePoint2d(const ON_3dPoint& a, const ON_3dPoint& b)
{
    // The allowance grows with the coordinates: near 1000 it is 1e-10 * 2000 = 2e-7.
    // ON_ZERO_TOLERANCE is the floor for values near zero, where a relative bound would shrink to
    // nothing. A NaN coordinate fails the comparison.
    auto close = [](double x, double y) {
        return std::fabs(x - y) <= std::max(ON_ZERO_TOLERANCE, 1e-10 * (std::fabs(x) + std::fabs(y)));
    };
    return close(a.x, b.x) && close(a.y, b.y);
}

}  // namespace

// The index must be in range, as m_V[vi] is read without a test; the same holds for the edge,
// trim, loop and face versions.
bool ON_Brep::IsValidVertex(int vi, ON_TextLog* log) const
{
    const ON_BrepVertex& v = m_V[vi];
    if (v.m_vertex_index != vi) return Fail(log, "m_V[%d].m_vertex_index = %d", vi, v.m_vertex_index);
    for (int ei : v.m_ei) {
        const ON_BrepEdge* e = m_E.At(ei);
        if (!e) return Fail(log, "m_V[%d].m_ei has the bad edge index %d", vi, ei);
        if (e->m_vi[0] != vi && e->m_vi[1] != vi)
            return Fail(log, "m_V[%d] lists edge %d that does not use it", vi, ei);
        // An edge may be listed twice only if it both starts and ends at this vertex. A third
        // entry is refused even then.
        const int n = CountOf(v.m_ei, ei);
        if (n > 2 || (n == 2 && !(e->m_vi[0] == vi && e->m_vi[1] == vi)))
            return Fail(log, "m_V[%d].m_ei lists edge %d too often", vi, ei);
    }
    // Written as a negated >= so that NaN is refused together with negative values; a plain < 0
    // test would let NaN through. The edge and trim tolerances are tested the same way.
    if (!(v.m_tolerance >= 0.0)) return Fail(log, "m_V[%d].m_tolerance is not set", vi);
    if (!v.point.IsValid()) return Fail(log, "m_V[%d].point is not valid", vi);
    return true;
}

bool ON_Brep::IsValidEdge(int ei, ON_TextLog* log) const
{
    const ON_BrepEdge& e = m_E[ei];
    if (e.m_edge_index != ei) return Fail(log, "m_E[%d].m_edge_index = %d", ei, e.m_edge_index);
    // The slot is tested for null as well as for range, because IsValid skips null curves in its
    // own pass over m_C3.
    if (e.m_c3i < 0 || e.m_c3i >= m_C3.Count() || !m_C3[e.m_c3i])
        return Fail(log, "m_E[%d].m_c3i = %d is not a 3d curve", ei, e.m_c3i);
    // This compares pointers: the edge must refer to the very curve object in m_C3, and an equal
    // copy elsewhere fails.
    if (e.ProxyCurve() != m_C3[e.m_c3i]) return Fail(log, "m_E[%d] does not present m_C3[%d]", ei, e.m_c3i);
    // The edge may use just a part of its curve, but that part must be an increasing interval
    // inside the curve's own domain.
    if (!e.ProxyCurveDomain().IsIncreasing() || !m_C3[e.m_c3i]->Domain().Includes(e.ProxyCurveDomain()) ||
        !e.Domain().IsIncreasing())
        return Fail(log, "m_E[%d] has a bad proxy domain", ei);
    // Each end must name an existing vertex that lists this edge in return. IsValidVertex tests
    // the opposite direction.
    for (int k = 0; k < 2; ++k) {
        const ON_BrepVertex* v = m_V.At(e.m_vi[k]);
        if (!v) return Fail(log, "m_E[%d].m_vi[] holds the bad vertex index %d", ei, e.m_vi[k]);
        if (!Has(v->m_ei, ei)) return Fail(log, "m_V[%d] does not list edge %d", e.m_vi[k], ei);
    }
    // An empty list passes, so an edge that no trim uses is acceptable.
    for (int ti : e.m_ti) {
        const ON_BrepTrim* t = m_T.At(ti);
        if (!t) return Fail(log, "m_E[%d].m_ti holds the bad trim index %d", ei, ti);
        if (t->m_ei != ei) return Fail(log, "m_T[%d].m_ei is not edge %d", ti, ei);
    }
    if (!Distinct(e.m_ti)) return Fail(log, "m_E[%d].m_ti lists a trim twice", ei);
    if (!(e.m_tolerance >= 0.0)) return Fail(log, "m_E[%d].m_tolerance is not set", ei);
    return true;
}

bool ON_Brep::IsValidTrim(int ti, ON_TextLog* log) const
{
    const ON_BrepTrim& t = m_T[ti];
    if (t.m_trim_index != ti) return Fail(log, "m_T[%d].m_trim_index = %d", ti, t.m_trim_index);
    if (t.m_c2i < 0 || t.m_c2i >= m_C2.Count() || !m_C2[t.m_c2i])
        return Fail(log, "m_T[%d].m_c2i = %d is not a 2d curve", ti, t.m_c2i);
    if (m_C2[t.m_c2i]->Dimension() != 2) return Fail(log, "m_C2[%d] is not 2-dimensional", t.m_c2i);
    if (t.ProxyCurve() != m_C2[t.m_c2i]) return Fail(log, "m_T[%d] does not present m_C2[%d]", ti, t.m_c2i);
    if (!t.Domain().IsIncreasing() || !m_C2[t.m_c2i]->Domain().Includes(t.ProxyCurveDomain()))
        return Fail(log, "m_T[%d] has a bad proxy domain", ti);
    for (int k = 0; k < 2; ++k)
        if (!m_V.At(t.m_vi[k])) return Fail(log, "m_T[%d].m_vi[] holds the bad vertex index %d", ti, t.m_vi[k]);
    if (!m_L.At(t.m_li)) return Fail(log, "m_T[%d].m_li = %d is not a loop", ti, t.m_li);
    // Both bounds are excluded, so a trim of type slit is refused, although IsValidLoop accepts
    // slit as a loop type.
    if (t.m_type <= ON_BrepTrim::unknown || t.m_type >= ON_BrepTrim::slit)
        return Fail(log, "m_T[%d].m_type = %d", ti, int(t.m_type));
    if (t.m_iso < ON_Surface::not_iso || t.m_iso >= ON_Surface::iso_count)
        return Fail(log, "m_T[%d].m_iso = %d", ti, int(t.m_iso));
    if (!(t.m_tolerance[0] >= 0.0) || !(t.m_tolerance[1] >= 0.0))
        return Fail(log, "m_T[%d].m_tolerance[] is not set", ti);
    // A singular trim is a side of the surface that collapses to a point, so it has no edge, one
    // vertex at both ends and an iso flag from W_iso upward, which means a side and not an
    // interior iso line. It returns here because the remaining checks need an edge.
    if (t.m_type == ON_BrepTrim::singular) {
        if (t.m_ei != -1) return Fail(log, "singular m_T[%d] has the edge %d", ti, t.m_ei);
        if (t.m_vi[0] != t.m_vi[1]) return Fail(log, "singular m_T[%d] has two vertices", ti);
        if (t.m_iso < ON_Surface::W_iso) return Fail(log, "singular m_T[%d] is not on a side", ti);
        return true;
    }
    const ON_BrepEdge* e = m_E.At(t.m_ei);
    if (!e) return Fail(log, "m_T[%d].m_ei = %d is not an edge", ti, t.m_ei);
    // A trim with m_bRev3d set runs against its edge, so its start is the edge's end. With edge
    // vertices {4, 7}, a reversed trim must hold {7, 4} and a forward one {4, 7}.
    if (e->m_vi[t.m_bRev3d ? 1 : 0] != t.m_vi[0] || e->m_vi[t.m_bRev3d ? 0 : 1] != t.m_vi[1])
        return Fail(log, "m_T[%d] and its edge %d have different vertices", ti, t.m_ei);
    if (!Has(e->m_ti, ti)) return Fail(log, "m_E[%d] does not list trim %d", t.m_ei, ti);
    // The number of trims on the edge must suit the type: exactly one for a boundary, at least two
    // for mated or seam. Three or more pass for mated trims, so edges where several faces meet are
    // allowed.
    const int n = e->m_ti.Count();
    if (t.m_type == ON_BrepTrim::boundary && n != 1) return Fail(log, "boundary m_T[%d] shares edge %d", ti, t.m_ei);
    if ((t.m_type == ON_BrepTrim::mated || t.m_type == ON_BrepTrim::seam) && n < 2)
        return Fail(log, "m_T[%d] is mated or seam but edge %d has one trim", ti, t.m_ei);
    if (t.m_type == ON_BrepTrim::seam) {
        // A seam needs exactly one other seam trim on the same edge and in the same loop. If three
        // shared the edge in one loop, each would count two partners and fail.
        int seams = 0;
        for (int other : e->m_ti)
            if (other != ti && m_T[other].m_li == t.m_li && m_T[other].m_type == ON_BrepTrim::seam) ++seams;
        if (seams != 1) return Fail(log, "seam m_T[%d] has %d seam partners", ti, seams);
    }
    return true;
}

bool ON_Brep::IsValidLoop(int li, ON_TextLog* log) const
{
    const ON_BrepLoop& l = m_L[li];
    if (l.m_loop_index != li) return Fail(log, "m_L[%d].m_loop_index = %d", li, l.m_loop_index);
    if (!m_F.At(l.m_fi)) return Fail(log, "m_L[%d].m_fi = %d is not a face", li, l.m_fi);
    if (l.m_ti.Count() < 1) return Fail(log, "m_L[%d] has no trims", li);
    if (l.m_type != ON_BrepLoop::outer && l.m_type != ON_BrepLoop::inner && l.m_type != ON_BrepLoop::slit)
        return Fail(log, "m_L[%d].m_type = %d", li, int(l.m_type));
    if (!Distinct(l.m_ti)) return Fail(log, "m_L[%d].m_ti lists a trim twice", li);
    // Each trim is compared with its successor, and the modulo closes the ring: in a loop of four,
    // trim 3 is compared with trim 0. A lone trim is its own successor, so it must end at the
    // vertex and (u,v) point where it starts.
    for (int k = 0; k < l.m_ti.Count(); ++k) {
        const ON_BrepTrim* t = m_T.At(l.m_ti[k]);
        if (!t) return Fail(log, "m_L[%d].m_ti holds the bad trim index %d", li, l.m_ti[k]);
        if (t->m_li != li) return Fail(log, "m_T[%d].m_li is not loop %d", l.m_ti[k], li);
        // The successor is tested for null separately because the loop hasn't reached it as t yet.
        const ON_BrepTrim* next = m_T.At(l.m_ti[(k + 1) % l.m_ti.Count()]);
        if (!next) return Fail(log, "m_L[%d].m_ti holds a bad trim index", li);
        if (t->m_vi[1] != next->m_vi[0])
            return Fail(log, "m_T[%d] and m_T[%d] do not share a vertex", t->m_trim_index, next->m_trim_index);
        // Sharing a vertex isn't enough: on a closed surface one vertex on the seam has two (u,v)
        // locations, one on each side. Comparing the curve ends catches a jump between them.
        if (t->ProxyCurve() && next->ProxyCurve() && !SamePoint2d(t->PointAtEnd(), next->PointAtStart()))
            return Fail(log, "m_T[%d] ends where m_T[%d] does not start", t->m_trim_index, next->m_trim_index);
    }
    return true;
}

bool ON_Brep::IsValidFace(int fi, ON_TextLog* log) const
{
    const ON_BrepFace& f = m_F[fi];
    if (f.m_face_index != fi) return Fail(log, "m_F[%d].m_face_index = %d", fi, f.m_face_index);
    if (f.m_li.Count() < 1) return Fail(log, "m_F[%d] has no loops", fi);
    if (!Distinct(f.m_li)) return Fail(log, "m_F[%d].m_li lists a loop twice", fi);
    for (int k = 0; k < f.m_li.Count(); ++k) {
        const ON_BrepLoop* l = m_L.At(f.m_li[k]);
        if (!l) return Fail(log, "m_F[%d].m_li holds the bad loop index %d", fi, f.m_li[k]);
        if (l->m_fi != fi) return Fail(log, "m_L[%d].m_fi is not face %d", f.m_li[k], fi);
        // True in two cases, both faults: the first loop isn't outer, or a later one is. A face
        // therefore has exactly one outer loop, at position 0.
        if ((k == 0) != (l->m_type == ON_BrepLoop::outer))
            return Fail(log, "m_F[%d] has its outer loop at position %d", fi, k);
    }
    if (f.m_si < 0 || f.m_si >= m_S.Count() || !m_S[f.m_si])
        return Fail(log, "m_F[%d].m_si = %d is not a surface", fi, f.m_si);
    if (f.ProxySurface() != m_S[f.m_si]) return Fail(log, "m_F[%d] does not present m_S[%d]", fi, f.m_si);
    // A transposed proxy would exchange u and v, and the 2d trim curves would no longer match the
    // surface parameters.
    if (f.ProxySurfaceIsTransposed()) return Fail(log, "m_F[%d] is transposed", fi);
    return true;
}

bool ON_Brep::IsValid(ON_TextLog* log) const
{
    // A brep with nothing in it is invalid, but faces aren't required: edges and vertices alone go
    // on to the checks below.
    if (m_F.Count() == 0 && m_E.Count() == 0 && m_V.Count() == 0) return Fail(log, "empty brep%d", 0);
    if (m_F.Count() > 0 &&
        (m_E.Count() == 0 || m_L.Count() == 0 || m_S.Count() == 0 || m_T.Count() == 0 || m_C2.Count() == 0))
        return Fail(log, "%d faces without edges, loops, surfaces, trims or 2d curves", m_F.Count());
    if (m_E.Count() > 0 && (m_C3.Count() == 0 || m_V.Count() == 0))
        return Fail(log, "%d edges without 3d curves or vertices", m_E.Count());
    // Null slots are tolerated in the curve and surface arrays as long as nothing checked refers
    // to them; the edge, trim and face checks refuse a reference to a null entry.
    for (int i = 0; i < m_C2.Count(); ++i)
        if (m_C2[i] && (!m_C2[i]->IsValid() || m_C2[i]->Dimension() != 2)) return Fail(log, "m_C2[%d] is not valid", i);
    for (int i = 0; i < m_C3.Count(); ++i)
        if (m_C3[i] && (!m_C3[i]->IsValid() || m_C3[i]->Dimension() != 3)) return Fail(log, "m_C3[%d] is not valid", i);
    for (int i = 0; i < m_S.Count(); ++i)
        if (m_S[i] && (!m_S[i]->IsValid() || m_S[i]->Dimension() != 3)) return Fail(log, "m_S[%d] is not valid", i);
    // An own index of -1 marks an element as out of use, so its slot may stay in the array without
    // being checked. Any other value must equal the position, which each IsValid... method tests
    // first.
    for (int i = 0; i < m_V.Count(); ++i)
        if (m_V[i].m_vertex_index != -1 && !IsValidVertex(i, log)) return false;
    for (int i = 0; i < m_E.Count(); ++i)
        if (m_E[i].m_edge_index != -1 && !IsValidEdge(i, log)) return false;
    for (int i = 0; i < m_T.Count(); ++i)
        if (m_T[i].m_trim_index != -1 && !IsValidTrim(i, log)) return false;
    for (int i = 0; i < m_L.Count(); ++i)
        if (m_L[i].m_loop_index != -1 && !IsValidLoop(i, log)) return false;
    for (int i = 0; i < m_F.Count(); ++i)
        if (m_F[i].m_face_index != -1 && !IsValidFace(i, log)) return false;
    return true;
}
