/*
 * Gives the selection portions their link to real shapes: triangles, edges and vertices of a mesh,
 * points of a point set, lines of a line set. The classes supply an empty portion of their own
 * kind and the number of ids a shape has, and the shared set operations do the rest. A null shape
 * or one of the wrong kind throws. Mesh edges are the exception: they are pairs of vertex indices,
 * so their reversal collects the edges that the triangles really have.
 */
#include "kyrender/KyvSelectionPortions.h"

#include <kymodel/KymLineSet.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymPointSet.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Ky {

namespace {

// The shape as a T, or `message` thrown: the kind is tested on the run-time class chain.
template <class T>
const T& ShapeOfKind(const boost::intrusive_ptr<const KymShape>& shape, const char* message)
{
    // The run-time check must come before the static_cast, which verifies nothing itself.
    if (!shape || !shape->IsKindOf(RUNTIME_CLASS(T))) throw std::runtime_error(message);
    return static_cast<const T&>(*shape);
}

// A mesh without a primitive or an index array counts as having no triangles.
size_t TriangleCount(const KymMesh& mesh)
{
    const auto primitive = mesh.GetPrimitive();
    const auto triangles = primitive ? primitive->GetVertexIndexArray() : nullptr;
    return triangles ? triangles->size() : 0;
}

}  // namespace

// Returns distinct edges in ascending order, as KyvMeshSelectionEdgePortion::SetReverse needs.
// Take triangles (0, 1, 2) and (2, 1, 3) on four vertices: six sides, five edges, because (1, 2)
// is shared.
std::vector<PairSorted<unsigned int>> CollectMeshEdges(const KyaMeshPrimitive& mesh)
{
    std::vector<PairSorted<unsigned int>> edges;
    const auto triangles = mesh.GetVertexIndexArray();
    if (!triangles || triangles->empty()) return edges;

    // Bucketed by the smaller index (a counting sort), so that the work grows with the triangles. A triangle
    // with an index outside the vertex array (a corrupt file) gives no edges.
    const auto vertices = mesh.GetVertexArray();
    const unsigned int nVertices = static_cast<unsigned int>(
        std::min<size_t>(vertices ? vertices->size() : 0, std::numeric_limits<unsigned int>::max()));
    auto inside = [&](const KyaMeshPrimitive::TriangleIndex& t) {
        return t.index[0] < nVertices && t.index[1] < nVertices && t.index[2] < nVertices;
    };
    std::vector<unsigned int> start(size_t(nVertices) + 1, 0);
    // Both passes go through this helper with the same filter, so the sides counted first are
    // exactly those stored afterwards.
    auto forEachSide = [&](auto&& f) {
        for (const auto& t : *triangles)
            if (inside(t))
                for (int c = 0; c < 3; ++c)
                    f(PairSorted<unsigned int>(static_cast<unsigned int>(t.index[c]),
                                               static_cast<unsigned int>(t.index[(c + 1) % 3])));
    };
    forEachSide([&](PairSorted<unsigned int> e) { ++start[e.first + 1]; });
    // Turns the counts into bucket limits: in the example 2, 3, 1 and 0 sides become start = {0,
    // 2, 5, 6, 6}, and vertex 1 owns places 2 to 4.
    for (size_t v = 0; v < nVertices; ++v) start[v + 1] += start[v];
    std::vector<unsigned int> seconds(start.back());
    // A separate write position per vertex, because start is still needed for the bucket limits
    // below.
    std::vector<unsigned int> fill(start.begin(), start.end() - 1);
    forEachSide([&](PairSorted<unsigned int> e) { seconds[fill[e.first]++] = e.second; });

    // In a closed mesh two triangles share an edge, so half the sides is a good estimate; open
    // meshes have more edges and the vector grows.
    edges.reserve(seconds.size() / 2 + 1);
    for (unsigned int v = 0; v < nVertices; ++v) {
        const auto begin = seconds.begin() + start[v], end = seconds.begin() + start[v + 1];
        // Sorting puts equal seconds side by side, so comparing with the previous one drops
        // repeats: bucket {2, 2, 3} of vertex 1 gives (1, 2) and (1, 3).
        std::sort(begin, end);
        for (auto it = begin; it != end; ++it)
            if (it == begin || *it != *(it - 1)) edges.emplace_back(v, *it);
    }
    return edges;
}

std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> KyvMeshSelectionTrianglePortion::OnNewPortion() const
{
    return std::make_shared<KyvMeshSelectionTrianglePortion>();
}

// The bound is exclusive: a mesh of 12 triangles has ids 0 to 11.
size_t KyvMeshSelectionTrianglePortion::OnMaxID(boost::intrusive_ptr<const KymShape> shape) const
{
    return TriangleCount(ShapeOfKind<KymMesh>(shape, "invalid KyvMeshSelectionTrianglePortion"));
}

std::shared_ptr<KyvSelectionPortionCommonImpl<PairSorted<unsigned int>>> KyvMeshSelectionEdgePortion::OnNewPortion()
    const
{
    return std::make_shared<KyvMeshSelectionEdgePortion>();
}

size_t KyvMeshSelectionEdgePortion::OnMaxID(boost::intrusive_ptr<const KymShape> shape) const
{
    return TriangleCount(ShapeOfKind<KymMesh>(shape, "invalid KyvMeshSelectionEdgePortion"));
}

// Replaces the general pair reversal, which would return every possible pair and not just edges of
// the mesh. A mesh without a primitive gives an empty portion.
std::shared_ptr<KyvSelectionPortion> KyvMeshSelectionEdgePortion::SetReverse(
    boost::intrusive_ptr<const KymShape> shape) const
{
    const auto& mesh = ShapeOfKind<KymMesh>(shape, "invalid KyvMeshSelectionEdgePortion");
    auto result = OnNewPortion();
    const auto primitive = mesh.GetPrimitive();
    if (!primitive) return result;
    const auto edges = CollectMeshEdges(*primitive);
    auto& out = IdsOf(*result);
    if (edges.size() > m_ids.size()) out.reserve(edges.size() - m_ids.size());
    // Needs both ranges sorted: CollectMeshEdges and SetIds provide that. Held pairs that are no
    // edge of this mesh are ignored.
    std::set_difference(edges.begin(), edges.end(), m_ids.begin(), m_ids.end(), std::back_inserter(out));
    return result;
}

std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> KyvMeshSelectionVertexPortion::OnNewPortion() const
{
    return std::make_shared<KyvMeshSelectionVertexPortion>();
}

// Counts the whole vertex array, so vertices that no triangle uses are also selected by a
// reversal.
size_t KyvMeshSelectionVertexPortion::OnMaxID(boost::intrusive_ptr<const KymShape> shape) const
{
    const auto& mesh = ShapeOfKind<KymMesh>(shape, "invalid KyvMeshSelectionVertexPortion");
    const auto primitive = mesh.GetPrimitive();
    const auto vertices = primitive ? primitive->GetVertexArray() : nullptr;
    return vertices ? vertices->size() : 0;
}

std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> KyvPointSetSelectionPortion::OnNewPortion() const
{
    return std::make_shared<KyvPointSetSelectionPortion>();
}

size_t KyvPointSetSelectionPortion::OnMaxID(boost::intrusive_ptr<const KymShape> shape) const
{
    return ShapeOfKind<KymPointSet>(shape, "invalid KyvPointSetSelectionPortion").GetPoints().size();
}

std::shared_ptr<KyvSelectionPortionCommonImpl<unsigned int>> KyvLineSetSelectionPortion::OnNewPortion() const
{
    return std::make_shared<KyvLineSetSelectionPortion>();
}

// Ids number whole lines, not their points.
size_t KyvLineSetSelectionPortion::OnMaxID(boost::intrusive_ptr<const KymShape> shape) const
{
    return ShapeOfKind<KymLineSet>(shape, "invalid KyvLineSetSelectionPortion").GetLines().size();
}

}  // namespace Ky
