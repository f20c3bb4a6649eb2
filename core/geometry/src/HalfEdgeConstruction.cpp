// Half-edge structures from triangle lists: elements in blocks filled by one parallel loop, twins from sorted
// packed edge keys, edges of more than two triangles paired fan by fan.
#include <ppl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "kyfoundation/ParallelPolicy.h"
#include "kygeometry/PolygonConversion.h"

namespace Ky::Polygon {

namespace {

namespace D = DoublyConnectedEdgeList;
using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

constexpr std::size_t kSortChunk = 2048;

// One key for both directions of an edge, the smaller vertex in the upper 32 bits: 3 to 7 and 7 to
// 3 both give (3 << 32) | 7. Vertices must be below 2^32, since the casts drop higher bits and
// would merge different edges.
std::uint64_t EdgeKey(std::size_t a, std::size_t b)
{
    const std::uint64_t lo = static_cast<std::uint32_t>(std::min(a, b));
    const std::uint64_t hi = static_cast<std::uint32_t>(std::max(a, b));
    return (lo << 32) | hi;
}

// Looks at repeated indices only; a triangle of three different vertices on one line is kept. A
// repeated index would make a half-edge that starts and ends at the same vertex.
bool IsDegenerate(TriangleIndex const& t)
{
    return t.index[0] == t.index[1] || t.index[1] == t.index[2] || t.index[2] == t.index[0];
}

template <class Traits>
D::HalfEdgeT<Traits>*& FaceEdge(D::FaceT<Traits>& face)
{
    // The face types name this member differently; the discarded branch is not instantiated, so
    // each type needs only the one it has.
    if constexpr (requires { face.outer; })
        return face.outer;
    else
        return face.edge;
}

template <class Traits>
using KeyEntry = std::pair<std::uint64_t, D::HalfEdgeT<Traits>*>;

template <class Traits>
struct KeyLess {
    bool operator()(KeyEntry<Traits> const& a, KeyEntry<Traits> const& b) const
    {
        // Half-edges of one block: their addresses are their list order, so equal keys come out the same way
        // whatever the number of threads.
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    }
};

// Finds twins along edges shared by more than two triangles. The entries are taken in runs, a run
// being all half-edges with one key. Run repeats passes over the list; a run that meets later runs
// at both of its ends waits for the next pass, when those neighbours may be resolved and have
// twins to walk across.
template <class Traits>
class NonManifoldResolver {
public:
    using HalfEdge = D::HalfEdgeT<Traits>;
    using Entry = KeyEntry<Traits>;

    NonManifoldResolver(std::vector<Entry> pending, IndexOutput nonManifoldOut)
        : m_pending(std::move(pending)), m_out(nonManifoldOut)
    {
    }

    bool Run()
    {
        while (!m_pending.empty()) {
            std::vector<Entry> next = Pass();
            // Runs leave the list only whole, so an equal size means the pass resolved none and
            // the search gives up. Otherwise the list gets shorter, which bounds the loop.
            if (next.size() == m_pending.size()) return false;
            m_pending = std::move(next);
        }
        return true;
    }

private:
    static std::uint32_t Low(std::uint64_t key) { return static_cast<std::uint32_t>(key); }
    static std::uint32_t High(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

    // Returns the unresolved runs in their old order, so the list stays sorted by key. m_pending
    // is unchanged meanwhile, but twins set for one run are already visible to the next.
    std::vector<Entry> Pass()
    {
        std::vector<Entry> next;
        const std::size_t n = m_pending.size();
        for (std::size_t i = 0; i < n;) {
            std::size_t j = i + 1;
            while (j < n && m_pending[j].first == m_pending[i].first) ++j;
            if (!ResolveRun(i, j)) next.insert(next.end(), m_pending.begin() + i, m_pending.begin() + j);
            i = j;
        }
        return next;
    }

    // True when the run [begin, end) is resolved.
    bool ResolveRun(std::size_t begin, std::size_t end)
    {
        const std::uint64_t key = m_pending[begin].first;
        const std::uint32_t u = High(key), w = Low(key);
        // Equal smaller vertices are neighbours in the sorted list, so one entry decides a; w can
        // be either end of a later edge, so b needs a scan. With runs 1-4, 1-6 and 4-9, the run
        // 1-4 meets 1-6 at vertex 1 and 4-9 at vertex 4 and waits. The other two meet no later run
        // and are settled, so the next pass finds 1-4 alone.
        const bool a = end < m_pending.size() && High(m_pending[end].first) == u;
        bool b = false;
        for (std::size_t k = end; k < m_pending.size() && !b; ++k)
            b = High(m_pending[k].first) == w || Low(m_pending[k].first) == w;
        if (a && b) return false;
        // 0 when only the larger vertex meets later runs, 1 when only the smaller does, 2 when
        // neither does. Mode 2 also pairs in the opposite direction and settles the run even if
        // half-edges stay unpaired.
        const int mode = !a && b ? 0 : (a && !b ? 1 : 2);

        HalfEdge* first = m_pending[begin].second;
        const std::size_t o = first->origin->index, e = first->next->origin->index;
        const std::size_t pivot = mode == 1 ? std::max(o, e) : std::min(o, e);
        // Split by direction, because twins run opposite ways: group 0 starts at the pivot, group
        // 1 at the other end.
        std::vector<HalfEdge*> groups[2];
        for (std::size_t k = begin; k < end; ++k) {
            HalfEdge* h = m_pending[k].second;
            groups[h->origin->index == pivot ? 0 : 1].push_back(h);
        }
        for (auto& g : groups) std::erase_if(g, [](HalfEdge* h) { return !h->prev->twin || !h->next->twin; });
        if (m_out && groups[0].size() >= 2 && groups[1].size() >= 2) {
            m_out->push_back(m_pending[begin].second->origin->index);
            m_out->push_back(m_pending[begin + 2].second->origin->index);
        }
        Pair(groups[0], groups[1]);
        if (!groups[0].empty() && !groups[1].empty() && mode == 2) Pair(groups[1], groups[0]);
        // An empty group also settles the run: nothing is left to pair with, and the rest of the
        // other group stays without twins.
        return groups[0].empty() || groups[1].empty() || mode == 2;
    }

    // Twins each half-edge of `from` with the first of `to` around whose origin the fan closes without
    // meeting another member of `from`; the paired ones leave both groups.
    static void Pair(std::vector<HalfEdge*>& from, std::vector<HalfEdge*>& to)
    {
        for (HalfEdge* a : from) {
            // A run put back after a partial pairing returns with its twinned half-edges too; they
            // are passed over here and erased below.
            if (a->twin) continue;
            for (HalfEdge* b : to) {
                if (b->twin) continue;
                // Linked on trial, since the fan is walked with the link in place; both ends are
                // reset when it does not close.
                a->twin = b;
                b->twin = a;
                const bool closes = D::ForEachAroundOrigin(a, [&from](std::uint32_t index) {
                    return std::none_of(from.begin(), from.end(),
                                        [index](HalfEdge* h) { return static_cast<std::uint32_t>(h->index) == index; });
                });
                if (closes) break;
                a->twin = nullptr;
                b->twin = nullptr;
            }
        }
        // Erased after the loops, as erasing inside them would invalidate the iterators over both
        // vectors.
        std::erase_if(from, [](HalfEdge* h) { return h->twin != nullptr; });
        std::erase_if(to, [](HalfEdge* h) { return h->twin != nullptr; });
    }

    std::vector<Entry> m_pending;
    IndexOutput m_out;
};

// vertexOfCorner(r, i): the vertex of corner i of the r-th kept triangle.
template <class Traits, class VertexOfCorner>
bool LinkTriangles(std::vector<TriangleIndex> const& triangles, std::vector<std::size_t> const& kept,
                   D::Factory<Traits>& factory, VertexOfCorner const& vertexOfCorner, IndexOutput nonManifoldOut)
{
    using HalfEdge = D::HalfEdgeT<Traits>;
    using Face = D::FaceT<Traits>;
    const std::size_t k = kept.size();
    // Three half-edges in a row per kept triangle, number 3r + i going from corner i to the next.
    // For r = 2, i = 1 that is half-edge 7, with next 8 and prev 6.
    HalfEdge* halfEdges = factory.CreateHalfEdges(3 * k);
    Face* faces = factory.CreateFaces(k);
    std::vector<KeyEntry<Traits>> keys(3 * k);

    const auto count = static_cast<std::int64_t>(k);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(k, Ky::Parallel::kLightUnits))
    for (std::int64_t r = 0; r < count; ++r) {
        TriangleIndex const& t = triangles[kept[r]];
        HalfEdge* h = halfEdges + 3 * r;
        Face& face = faces[r];
        FaceEdge<Traits>(face) = h;
        for (int i = 0; i < 3; ++i) {
            // The vertices' incident half-edges are set after the loop: several triangles share a vertex.
            h[i].origin = vertexOfCorner(static_cast<std::size_t>(r), i);
            h[i].face = &face;
            h[i].next = &h[(i + 1) % 3];
            h[i].prev = &h[(i + 2) % 3];
            keys[3 * r + i] = {EdgeKey(t.index[i], t.index[(i + 1) % 3]), &h[i]};
        }
    }
    // Serial and in list order, so a vertex without an incident half-edge gets the first one that
    // leaves it, whatever the thread count.
    for (std::size_t i = 0; i < 3 * k; ++i)
        if (!halfEdges[i].origin->incident) halfEdges[i].origin->incident = &halfEdges[i];

    concurrency::parallel_buffered_sort(keys.begin(), keys.end(), KeyLess<Traits>(), kSortChunk);

    std::vector<KeyEntry<Traits>> flagged;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i + 1;
        while (j < keys.size() && keys[j].first == keys[i].first) ++j;
        if (j - i == 2) {
            HalfEdge* a = keys[i].second;
            HalfEdge* b = keys[i + 1].second;
            // Two half-edges with the same origin run the same way, as in neighbours of opposite
            // winding, and stay without twins.
            if (a->origin->index != b->origin->index) {
                a->twin = b;
                b->twin = a;
            }
        } else if (j - i > 2) {
            flagged.insert(flagged.end(), keys.begin() + i, keys.begin() + j);
        }
        i = j;
    }
    // Reached only after the two-triangle edges are linked: the resolver reads those twins in its
    // filter and its fan walks.
    if (flagged.empty()) return true;
    if (!NonManifoldResolver<Traits>(std::move(flagged), nonManifoldOut).Run()) return false;
    if (nonManifoldOut) {
        // Runs with a common vertex, or one run tried in several passes, can report the same index
        // more than once.
        concurrency::parallel_buffered_sort(nonManifoldOut->begin(), nonManifoldOut->end(), std::less<>(), kSortChunk);
        nonManifoldOut->erase(std::unique(nonManifoldOut->begin(), nonManifoldOut->end()), nonManifoldOut->end());
    }
    return true;
}

// Both lists hold positions in the input, in rising order. Later code counts kept triangles with
// r, so kept[r] leads back to the input.
std::vector<std::size_t> KeptTriangles(std::vector<TriangleIndex> const& triangles, IndexOutput degenerateOut)
{
    if (degenerateOut) degenerateOut->clear();
    std::vector<std::size_t> kept;
    kept.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (!IsDegenerate(triangles[i]))
            kept.push_back(i);
        else if (degenerateOut)
            degenerateOut->push_back(i);
    }
    return kept;
}

template <class Traits, class Build>
std::shared_ptr<D::Factory<Traits>> Convert(Build const& build)
{
    auto factory = std::make_shared<D::Factory<Traits>>();
    // A failed build may have filled the factory in part; it is dropped here and the caller gets
    // nullptr.
    if (!build(*factory)) return nullptr;
    return factory;
}

template <class Traits>
std::shared_ptr<D::Factory<Traits>> ConvertMesh(boost::intrusive_ptr<const KyaMeshPrimitive> const& mesh,
                                                IndexOutput degenerateOut, IndexOutput nonManifoldOut,
                                                PairOutput pairsOut)
{
    if (!mesh) return nullptr;
    // A missing array counts as an empty one: no triangles is no failure, but triangles without
    // points fail the range check and give nullptr.
    static std::vector<ON_3dPoint> const noPoints;
    static std::vector<TriangleIndex> const noTriangles;
    const auto points = mesh->GetVertexArray();
    const auto triangles = mesh->GetVertexIndexArray();
    return Convert<Traits>([&](D::Factory<Traits>& factory) {
        return BuildFromTriangles(points ? *points : noPoints, triangles ? *triangles : noTriangles, factory,
                                  degenerateOut, nonManifoldOut, pairsOut);
    });
}

}  // namespace

template <class Traits>
bool BuildFromTriangles(std::vector<ON_3dPoint> const& points, std::vector<TriangleIndex> const& triangles,
                        D::Factory<Traits>& factory, IndexOutput degenerateOut, IndexOutput nonManifoldOut,
                        PairOutput /*pairsOut*/)
{
    // Checked before anything is cleared, so a bad index leaves the factory and the outputs as
    // they were.
    for (TriangleIndex const& t : triangles)
        for (std::size_t c : t.index)
            if (c >= points.size()) return false;
    factory.ClearLists();
    const std::vector<std::size_t> kept = KeptTriangles(triangles, degenerateOut);
    D::VertexT<Traits>* vertices = factory.CreateVertices(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) vertices[i].point = points[i];
    return LinkTriangles(
        triangles, kept, factory, [&](std::size_t r, int i) { return vertices + triangles[kept[r]].index[i]; },
        nonManifoldOut);
}

template bool BuildFromTriangles<PolygonTraits>(std::vector<ON_3dPoint> const&, std::vector<TriangleIndex> const&,
                                                PolygonFactory&, IndexOutput, IndexOutput, PairOutput);
template bool BuildFromTriangles<TriangleTraits>(std::vector<ON_3dPoint> const&, std::vector<TriangleIndex> const&,
                                                 TriangleFactory&, IndexOutput, IndexOutput, PairOutput);

bool BuildFromTriangles(std::vector<TriangleIndex> const& triangles, IndexFactory& factory, IndexOutput degenerateOut,
                        IndexOutput nonManifoldOut, PairOutput /*pairsOut*/)
{
    // EdgeKey keeps 32 bits of an id: 2^32 + 5 would share its keys with 5.
    constexpr std::size_t kIdLimit = std::size_t{1} << 32;
    for (TriangleIndex const& t : triangles)
        for (std::size_t c : t.index)
            if (c >= kIdLimit) return false;
    factory.ClearLists();
    const std::vector<std::size_t> kept = KeptTriangles(triangles, degenerateOut);

    // Vertices in order of first use, so every vertex index is fixed by the input alone.
    std::vector<std::uint32_t> cornerVertex(3 * kept.size());
    // Triangles (40, 10, 20) and (10, 40, 30) give ids 40, 10, 20, 30 and cornerVertex 0, 1, 2, 1,
    // 0, 3.
    std::vector<std::size_t> ids;
    {
        std::unordered_map<std::size_t, std::uint32_t> vertexOfId;
        vertexOfId.reserve(kept.size());
        for (std::size_t r = 0; r < kept.size(); ++r)
            for (int i = 0; i < 3; ++i) {
                const std::size_t id = triangles[kept[r]].index[i];
                auto [it, added] = vertexOfId.try_emplace(id, static_cast<std::uint32_t>(ids.size()));
                if (added) ids.push_back(id);
                cornerVertex[3 * r + i] = it->second;
            }
    }
    D::VertexT<IndexTraits>* vertices = factory.CreateVertices(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) vertices[i].point = ids[i];
    return LinkTriangles(
        triangles, kept, factory, [&](std::size_t r, int i) { return vertices + cornerVertex[3 * r + i]; },
        nonManifoldOut);
}

std::shared_ptr<PolygonFactory> ConvertPolygon(boost::intrusive_ptr<const KyaMeshPrimitive> mesh,
                                               IndexOutput degenerateOut, IndexOutput nonManifoldOut,
                                               PairOutput pairsOut)
{
    return ConvertMesh<PolygonTraits>(mesh, degenerateOut, nonManifoldOut, pairsOut);
}

std::shared_ptr<TriangleFactory> ConvertTriPolygon(boost::intrusive_ptr<const KyaMeshPrimitive> mesh,
                                                   IndexOutput degenerateOut, IndexOutput nonManifoldOut,
                                                   PairOutput pairsOut)
{
    return ConvertMesh<TriangleTraits>(mesh, degenerateOut, nonManifoldOut, pairsOut);
}

// Gives nullptr for an id of 2^32 or more, or when the resolver gives up.
std::shared_ptr<IndexFactory> ConvertTriPolygonIndex(std::vector<TriangleIndex> const& triangles,
                                                     IndexOutput degenerateOut, IndexOutput nonManifoldOut,
                                                     PairOutput pairsOut)
{
    return Convert<IndexTraits>([&](IndexFactory& factory) {
        return BuildFromTriangles(triangles, factory, degenerateOut, nonManifoldOut, pairsOut);
    });
}

}  // namespace Ky::Polygon
