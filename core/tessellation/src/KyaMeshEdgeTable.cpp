/*
 * Builds two lookups from the triangles of a mesh to their sides, keyed by the two end vertices
 * whatever the direction. KyaMeshEdgeTable sorts all sides once, so the sides that triangles share
 * lie next to each other. KyaMeshEdgeTableForDivide keeps a hash multimap instead and stays in
 * step with the index array while DevideEdge splits edges and Flip swaps diagonals. In both, a
 * side refers to its triangle by a number combined with a bit for its direction. The second class
 * also records which sides were divided, flipped or moved to another triangle, for the Get
 * functions to look up.
 */
#include "kytessellation/KyaMeshEdgeTable.h"

#include <kyfoundation/HugePages.h>
#include "kyfoundation/ParallelPolicy.h"

#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <stdexcept>

#include "MeshToolsParallel.h"
#include "ppl.h"

namespace Ky {

// A null mesh or one without triangles gives an empty table. The sorted array holds pointers into
// m_edges, so m_edges must not be resized once it is filled.
KyaMeshEdgeTable::KyaMeshEdgeTable(boost::intrusive_ptr<const KyaMeshPrimitive> mesh)
{
    const auto triangles = mesh ? mesh->GetVertexIndexArray() : nullptr;
    if (!triangles || triangles->empty()) return;
    // The triangle number and the reverse bit share one word, so the number must stay below that
    // bit.
    if (triangles->size() > kMeshEdgeReverseBit - 1) throw std::out_of_range("too many triangles for an edge table");
    const auto& tri = *triangles;
    const std::int64_t n = std::int64_t(tri.size());
    // Tens of megabytes for a big mesh: in huge pages, filling them costs a fault per 2 MB, not per 4 KB.
    ReserveInHugePages(m_edges, tri.size());
    ReserveInHugePages(m_sorted, 3 * tri.size());
    m_edges.resize(tri.size());
    m_sorted.resize(3 * tri.size());
    std::uint32_t largest = 0;
#pragma omp parallel for schedule(static) \
    reduction(max                         \
              : largest) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), kMeshToolsParallelMinimum + 1))
    for (std::int64_t i = 0; i < n; ++i) {
        for (int j = 0; j < 3; ++j) {
            const auto a = std::uint32_t(tri[i].index[j]);
            const auto b = std::uint32_t(tri[i].index[(j + 1) % 3]);
            Edge& e = m_edges[i][j];
            e.m_key = MakeMeshEdgeKey(a, b);
            // The bit tells that the side runs from the larger vertex to the smaller. Triangle (5,
            // 2, 9) gives 5-2 reversed, 2-9 forward and 9-5 reversed.
            e.m_triangle = std::uint32_t(i) | (a >= b ? kMeshEdgeReverseBit : 0u);
            largest = std::max(largest, std::max(a, b));
        }
    }
    const std::int64_t count = std::int64_t(m_sorted.size());
    // Slots number the sides through all triangles, three to each: slot 7 is side 1 of triangle 2.
    const auto place = [this](std::int64_t k, std::uint64_t slot) {
        Edge& e = m_edges[slot / 3][slot % 3];
        e.m_position = std::uint32_t(k);
        m_sorted[k] = &e;
    };
    // The counting sort needs a counter for each vertex number up to the largest, so it is taken
    // only while that stays in proportion to the sides. A single triangle has 3 sides and a limit
    // of 12; with a vertex number of 1000 it goes to the comparison sort below.
    if (std::uint64_t(largest) <= 4 * std::uint64_t(count)) {
        // Counting sort by the smaller vertex, then each vertex's short run by the larger one: no comparison sort
        // over millions of keys, and no work arrays beyond one counter per vertex.
        std::vector<std::uint32_t> start(std::size_t(largest) + 2, 0);
        // Counting one place higher makes the sums below turn start[v] into the beginning of the
        // run of v and start[v + 1] into its end. Triangle (0, 1, 2) has smaller vertices 0, 1, 0,
        // which gives 0, 2, 3, 3.
        for (std::int64_t k = 0; k < count; ++k) ++start[(m_edges[k / 3][k % 3].m_key >> 32) + 1];
        for (std::size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
        // The write positions advance in a copy, because start still has to mark the runs for the
        // sorting below.
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::int64_t k = 0; k < count; ++k) {
            Edge const& e = m_edges[k / 3][k % 3];
            m_sorted[fill[e.m_key >> 32]++] = &e;
        }
        const std::int64_t runs = std::int64_t(largest) + 1;
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(count), kMeshToolsParallelMinimum + 1))
        // The runs of different vertices do not overlap, so threads can sort them independently.
        for (std::int64_t v = 0; v < runs; ++v) {
            // Stable sorts keep the slot order of equal keys: the table does not depend on the thread count.
            // Insertion sort for the short runs of most vertices; a vertex of high valence (a fan) merges.
            constexpr std::ptrdiff_t kInsertionRun = 32;
            const auto first = m_sorted.begin() + start[v], last = m_sorted.begin() + start[v + 1];
            const auto byKey = [](Edge const* x, Edge const* y) { return x->m_key < y->m_key; };
            if (last - first > kInsertionRun) {
                std::stable_sort(first, last, byKey);
                continue;
            }
            for (auto i = first; i != last; ++i)
                for (auto j = i; j != first && byKey(*j, *(j - 1)); --j) std::iter_swap(j - 1, j);
        }
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(count), kMeshToolsParallelMinimum + 1))
        // Positions are final only after the runs are sorted. Each side occurs once in m_sorted,
        // so no two threads write the same one.
        for (std::int64_t k = 0; k < count; ++k) const_cast<Edge*>(m_sorted[k])->m_position = std::uint32_t(k);
        return;
    }
    struct Slot {
        std::uint64_t key;
        std::uint32_t slot;
    };
    std::vector<Slot> order(m_sorted.size());
    for (std::int64_t k = 0; k < count; ++k) order[k] = {m_edges[k / 3][k % 3].m_key, std::uint32_t(k)};
    concurrency::parallel_buffered_sort(order.begin(), order.end(), [](Slot const& x, Slot const& y) {
        // Equal keys by slot, whichever sort runs.
        return x.key < y.key || (x.key == y.key && x.slot < y.slot);
    });
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(count), kMeshToolsParallelMinimum + 1))
    for (std::int64_t k = 0; k < count; ++k) place(k, order[k].slot);
}

// Works on the index array obtained from the mesh, so splits and flips are written straight into
// that array.
KyaMeshEdgeTableForDivide::KyaMeshEdgeTableForDivide(boost::intrusive_ptr<KyaMeshPrimitive> mesh)
    : m_triangles(mesh ? mesh->GetModifiableVertexIndexArray() : nullptr)
{
    // An empty array takes the place of a missing one, so the other methods need no null test.
    if (!m_triangles) m_triangles = std::make_shared<std::vector<KyaMeshPrimitive::TriangleIndex>>();
    // The cast throws when the triangle count does not fit a signed 32-bit number.
    const auto count = boost::numeric_cast<std::int32_t>(m_triangles->size());
    const auto t32 = std::uint32_t(count);
    m_edgeMap.max_load_factor(1.0f);
    // Room for three entries per triangle up front avoids rehashing during the fill.
    m_edgeMap.reserve(3 * std::size_t(t32));
    m_edges.resize(t32);
    for (std::uint32_t t = 0; t < t32; ++t) {
        const auto& tri = (*m_triangles)[t];
        const auto a = std::uint32_t(tri.index[0]), b = std::uint32_t(tri.index[1]), c = std::uint32_t(tri.index[2]);
        m_edges[t] = {Edge(a, b, t), Edge(b, c, t), Edge(c, a, t)};
        for (Edge const& e : m_edges[t]) m_edgeMap.emplace(e.m_key, e.m_triangle);
    }
}

// Takes the two ends of e out of the triangle one corner at a time and returns what is left. This
// also works with a repeated vertex: in triangle (4, 4, 7) the side 4-4 uses up both fours and
// leaves 7. A side that does not match its triangle throws.
std::uint32_t KyaMeshEdgeTableForDivide::GetOppositeVertex(Edge const& e) const
{
    const auto& edges = m_edges.at(e.GetTriangle());
    std::uint32_t vertices[3];
    for (int j = 0; j < 3; ++j) vertices[j] = edges[j].GetEnd();
    bool used[3] = {false, false, false};
    int first = -1;
    for (int j = 0; j < 3 && first < 0; ++j)
        if (vertices[j] == e.GetVertexS()) first = j;
    if (first < 0) throw std::runtime_error("invalid triangle index");
    used[first] = true;
    int second = -1;
    for (int j = 0; j < 3 && second < 0; ++j)
        if (!used[j] && vertices[j] == e.GetVertexL()) second = j;
    if (second < 0) throw std::runtime_error("invalid triangle index");
    used[second] = true;
    for (int j = 0; j < 3; ++j)
        if (!used[j]) return vertices[j];
    throw std::runtime_error("not reached");
}

// Several triangles can share a key, so the entry is identified by its reference, which holds both
// triangle and direction. Gives end() when there is none.
KyaMeshEdgeTableForDivide::EdgeMap::iterator KyaMeshEdgeTableForDivide::FindEntry(std::uint64_t key,
                                                                                  std::uint32_t reference)
{
    auto [first, last] = m_edgeMap.equal_range(key);
    for (; first != last; ++first)
        if (first->second == reference) return first;
    return m_edgeMap.end();
}

// Splits every triangle on the edge at vertex m and tells whether there was one. Each round
// removes one entry with this key and adds sides that end at m, so the loop runs out only if m
// differs from both ends of e.
bool KyaMeshEdgeTableForDivide::DevideEdge(Edge const& e, std::uint32_t m)
{
    bool divided = false;
    for (;;) {
        const auto found = m_edgeMap.find(e.m_key);
        if (found == m_edgeMap.end()) return divided;
        // Copied before the erase, which invalidates found. E has the direction of the side in
        // this triangle, which can be the opposite of e.
        Edge E;
        E.m_key = found->first;
        E.m_triangle = found->second;
        m_edgeMap.erase(found);
        const std::uint32_t t = E.GetTriangle();
        const auto n = std::uint32_t(m_edges.size());
        m_edges.emplace_back();
        // Taken only after emplace_back, which can move the array.
        auto& te = m_edges.at(t);
        int j = -1;
        for (int k = 0; k < 3 && j < 0; ++k)
            if (te[k] == E) j = k;
        if (j < 0) throw std::runtime_error("triangle not found");
        const int jn = (j + 1) % 3, jp = (j + 2) % 3;
        // a to b is the side in the triangle's own winding, and c is the corner opposite it.
        const std::uint32_t a = E.GetStart(), b = E.GetEnd(), c = te[jp].GetStart();
        const Edge oldBc = te[jn];

        // Triangle t keeps the half at a and the new triangle n takes the half at b, both in the
        // old winding. Splitting side 1-2 of (1, 2, 3) at 9 gives (1, 9, 3) and (9, 2, 3).
        std::array<Edge, 3> tNew, nNew;
        tNew[j] = Edge(a, m, t), tNew[jn] = Edge(m, c, t), tNew[jp] = Edge(c, a, t);
        nNew[j] = Edge(m, b, n), nNew[jn] = Edge(b, c, n), nNew[jp] = Edge(c, m, n);

        // Side b-c now belongs to n. Its key is unchanged, so only the reference of its entry is
        // rewritten; side c-a stays with t and needs nothing.
        const auto moved = FindEntry(oldBc.m_key, oldBc.m_triangle);
        if (moved == m_edgeMap.end()) throw std::runtime_error("cannot find in map");
        moved->second = nNew[jn].m_triangle;
        for (Edge const* s : {&tNew[j], &tNew[jn], &nNew[j], &nNew[jp]}) m_edgeMap.emplace(s->m_key, s->m_triangle);
        te = tNew;
        m_edges[n] = nNew;

        // The index array grows in step with m_edges: triangle n has the same number in both.
        m_triangles->resize(n + 1);
        auto& tt = (*m_triangles)[t];
        auto& nt = (*m_triangles)[n];
        tt.index[j] = a, tt.index[jn] = m, tt.index[jp] = c;
        nt.index[j] = m, nt.index[jn] = b, nt.index[jp] = c;

        OnDevideTriangle(t, n, m_edges[t], m_edges[n]);
        m_divided[E] = {tNew[j], nNew[j]};
        m_relocated[oldBc] = nNew[jn];
        divided = true;
    }
}

// Replaces the side shared by two triangles with the other diagonal of their quadrilateral.
// Triangles (1, 2, 3) and (2, 1, 4) become (3, 4, 2) and (4, 3, 1). False means that nothing was
// changed.
bool KyaMeshEdgeTableForDivide::Flip(Edge const& e)
{
    auto [first, last] = m_edgeMap.equal_range(e.m_key);
    // The edge must belong to exactly two triangles; the tests run in this order so that the
    // iterator never steps past the end.
    if (first == last || std::next(first) == last || std::next(first, 2) != last) return false;
    Edge A{}, B{};
    A.m_key = B.m_key = e.m_key;
    A.m_triangle = first->second;
    B.m_triangle = std::next(first)->second;
    // Two sides running the same way mean that the triangles wind against each other, and such a
    // pair is not flipped.
    if (A.IsReverse() == B.IsReverse()) return false;
    if (A.IsReverse()) std::swap(A, B);
    const std::uint32_t ta = A.GetTriangle(), tb = B.GetTriangle();
    const std::uint32_t s = A.GetVertexS(), l = A.GetVertexL();
    const std::uint32_t p = GetOppositeVertex(A), q = GetOppositeVertex(B);
    const Edge newA(p, q, ta), newB(q, p, tb);
    // If another triangle already has the side p-q, the flip would put too many triangles on it.
    if (m_edgeMap.count(newA.m_key)) return false;
    if (!CanFlip(A, p, B, q, newA, l, newB, s)) return false;

    // Both moved sides are looked up before anything changes, so a table that does not match stops cleanly.
    const Edge oldQl(q, l, tb), oldPs(p, s, ta);
    const auto ql = FindEntry(oldQl.m_key, oldQl.m_triangle);
    const auto ps = FindEntry(oldPs.m_key, oldPs.m_triangle);
    if (ql == m_edgeMap.end() || ps == m_edgeMap.end()) throw std::runtime_error("edge not found");
    const Edge newQl(q, l, ta), newPs(p, s, tb);
    ql->second = newQl.m_triangle;
    ps->second = newPs.m_triangle;
    m_relocated.emplace(oldQl, newQl);
    m_relocated.emplace(oldPs, newPs);

    m_edges[ta] = {newA, newQl, Edge(l, p, ta)};
    m_edges[tb] = {newB, newPs, Edge(s, q, tb)};
    (*m_triangles)[ta] = {{p, q, l}};
    (*m_triangles)[tb] = {{q, p, s}};
    m_edgeMap.erase(FindEntry(A.m_key, A.m_triangle));
    m_edgeMap.erase(FindEntry(B.m_key, B.m_triangle));
    m_edgeMap.emplace(newA.m_key, newA.m_triangle);
    m_edgeMap.emplace(newB.m_key, newB.m_triangle);
    m_flipped[A] = newA;
    m_flipped[B] = newB;
    return true;
}

// Null when no split was recorded for e. The first half runs from the start of e to the new
// vertex, the second from there to its end.
std::pair<KyaMeshEdgeTableForDivide::Edge, KyaMeshEdgeTableForDivide::Edge> const*
KyaMeshEdgeTableForDivide::GetDividedEdge(Edge const& e) const
{
    const auto it = m_divided.find(e);
    return it == m_divided.end() ? nullptr : &it->second;
}

KyaMeshEdgeTableForDivide::Edge const* KyaMeshEdgeTableForDivide::GetFlippedEdge(Edge const& e) const
{
    const auto it = m_flipped.find(e);
    return it == m_flipped.end() ? nullptr : &it->second;
}

KyaMeshEdgeTableForDivide::Edge const* KyaMeshEdgeTableForDivide::GetRelocatedEdge(Edge const& e) const
{
    const auto it = m_relocated.find(e);
    return it == m_relocated.end() ? nullptr : &it->second;
}

// Accepts every flip by default. Flip asks here before it changes anything, passing each old and
// new side with the vertex opposite it.
bool KyaMeshEdgeTableForDivide::CanFlip(Edge const&, std::uint32_t, Edge const&, std::uint32_t, Edge const&,
                                        std::uint32_t, Edge const&, std::uint32_t)
{
    return true;
}

// Does nothing by default. It is called when both triangles are already in place, but before this
// split is recorded in m_divided and m_relocated.
void KyaMeshEdgeTableForDivide::OnDevideTriangle(std::size_t, std::size_t, std::array<Edge, 3> const&,
                                                 std::array<Edge, 3> const&)
{
}

}  // namespace Ky
