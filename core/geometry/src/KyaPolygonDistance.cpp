/*
 * Computes the distance from a point to a triangle mesh, plain or with a sign: negative outside,
 * positive inside. Construction checks the indices, prepares areas and normals, and puts the
 * triangles with area into an octree. The signed kind also needs a closed mesh with consistent
 * winding, from which it derives how sharply each edge and vertex bends outward or inward. A query
 * finds the nearest triangle, determines whether the closest point lies on its face, an edge or a
 * vertex, and decides the side by the rule for that feature.
 */
#include "kygeometry/KyaPolygonDistance.h"

#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

#include "GeometryStrings.h"
#include "kyfoundation/HugePages.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

// Gives both directions of an edge the same key, with the smaller index in the low half: (7, 3)
// and (3, 7) both give 3 | 7 << 32. Indices must fit in 32 bits.
std::uint64_t EdgeKey(std::size_t i, std::size_t j)
{
    const std::uint64_t lo = static_cast<std::uint32_t>(std::min(i, j));
    const std::uint64_t hi = static_cast<std::uint32_t>(std::max(i, j));
    return lo | (hi << 32);
}

bool HasThreeCorners(TriangleIndex const& t)
{
    return t.index[0] != t.index[1] && t.index[1] != t.index[2] && t.index[2] != t.index[0];
}

[[noreturn]] void Fail(unsigned int id)
{
    throw std::runtime_error(LoadGeometryMessage(id));
}

}  // namespace

KyaPolygonDistance::KyaPolygonDistance(boost::intrusive_ptr<const KyaMeshPrimitive> mesh, DistanceType kind)
    : m_mesh(std::move(mesh)), m_kind(kind)
{
    if (m_mesh) {
        m_vertices = m_mesh->GetVertexArray();
        m_triangles = m_mesh->GetVertexIndexArray();
    }
    if (!m_triangles || m_triangles->empty()) Fail(IDS_KYA_NO_POLYGON);
    // Every table below reads corners unchecked.
    const std::size_t vertexCount = m_vertices ? m_vertices->size() : 0;
    for (TriangleIndex const& t : *m_triangles)
        for (std::size_t c : t.index)
            if (c >= vertexCount) throw std::out_of_range("invalid vector subscript");
    // The order matters: edges need the normals, the vertex table needs the edges, areas and
    // normals, and the octree needs the areas.
    if (m_kind == Signed) {
        SetupAreaAndNormal(true);
        SetupEdgeTable();
        SetupVertexTable();
    } else {
        SetupAreaAndNormal(false);
    }
    SetupLooseOctree();
}

void KyaPolygonDistance::SetupAreaAndNormal(bool withNormals)
{
    auto const& triangles = *m_triangles;
    auto const& v = *m_vertices;
    // Queries read these at random: huge pages spare most of their TLB misses.
    if (withNormals) {
        ReserveInHugePages(m_normals, triangles.size());
        m_normals.assign(triangles.size(), ON_3dVector(0.0, 0.0, 0.0));
    }
    m_areas.assign(triangles.size(), 0.0);
    const auto n = static_cast<std::int64_t>(triangles.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(triangles.size(), Ky::Parallel::kLightUnits))
    for (std::int64_t i = 0; i < n; ++i) {
        TriangleIndex const& t = triangles[i];
        // Triangles with repeated corners or almost no area keep area 0 and a zero normal.
        // SetupLooseOctree takes area 0 as its sign to leave them out.
        if (!HasThreeCorners(t)) continue;
        ON_3dPoint const &a = v[t.index[0]], &b = v[t.index[1]], &c = v[t.index[2]];
        // The cross product is twice the area long, hence the half below, and its direction
        // follows the corner order.
        const ON_3dVector normal = ON_CrossProduct(b - a, c - b);
        const double len = normal.Length();
        if (len < 1e-32) continue;
        m_areas[i] = len * 0.5;
        if (withNormals) m_normals[i] = normal / len;
    }
}

void KyaPolygonDistance::SetupEdgeTable()
{
    auto const& triangles = *m_triangles;
    m_edges.reserve(triangles.size() * 3 / 2 + 1);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        TriangleIndex const& t = triangles[i];
        if (!HasThreeCorners(t)) continue;
        for (int k = 0; k < 3; ++k) {
            const std::size_t from = t.index[k], to = t.index[(k + 1) % 3];
            EdgeRecord& record = m_edges[EdgeKey(from, to)];
            // Neighbours with matching winding run along a shared edge in opposite directions, so
            // each takes its own slot. A filled slot means a third triangle or one wound the other
            // way.
            std::uint32_t& slot = from > to ? record.first : record.second;
            if (slot != 0xffffffffu) Fail(IDS_KYA_MULTIPLE_EDGES);
            slot = static_cast<std::uint32_t>(i);
        }
    }
    auto const& v = *m_vertices;
    for (auto& [key, record] : m_edges) {
        if (record.first == 0xffffffffu || record.second == 0xffffffffu) Fail(IDS_KYA_FREE_EDGES);
        ON_3dVector e = v[static_cast<std::uint32_t>(key)] - v[key >> 32];
        e.Unitize();
        // The vector e runs from the higher to the lower index, as the first triangle does. The
        // product is then the sine of the angle between the normals: 1 for a cube's edge, 0 for a
        // flat one and negative for an inward fold.
        record.convexity = ON_CrossProduct(m_normals[record.first], m_normals[record.second]) * e;
    }
}

void KyaPolygonDistance::SetupVertexTable()
{
    auto const& triangles = *m_triangles;
    ReserveInHugePages(m_vertexConvexities, m_vertices->size());
    ReserveInHugePages(m_pseudoNormals, m_vertices->size());
    ReserveInHugePages(m_edgeConvexities, 3 * triangles.size());
    m_vertexConvexities.assign(m_vertices->size(), 0.0);
    m_pseudoNormals.assign(m_vertices->size(), ON_3dVector(0.0, 0.0, 0.0));
    m_edgeConvexities.assign(3 * triangles.size(), 0.0);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        TriangleIndex const& t = triangles[i];
        for (int k = 0; k < 3; ++k) {
            const std::size_t a = t.index[k], b = t.index[(k + 1) % 3];
            // A triangle with repeated corners added no edges of its own, so the lookup may find
            // nothing and count as flat.
            auto it = m_edges.find(EdgeKey(a, b));
            const double convexity = it == m_edges.end() ? 0.0 : it->second.convexity;
            m_edgeConvexities[3 * i + k] = convexity;
            // Each edge is met from both of its triangles, so it counts twice at each end: a cube
            // corner with three edges of 1 sums to 6.
            m_vertexConvexities[a] += convexity;
            m_vertexConvexities[b] += convexity;
        }
    }
    // The per-corner table answers the queries; the map is large and slow to search.
    std::unordered_map<std::uint64_t, EdgeRecord>().swap(m_edges);
    // Weighting by area lets large faces dominate the direction at a vertex; it stays unnormalized
    // because only the sign of a product with it is used.
    for (std::size_t i = 0; i < triangles.size(); ++i)
        for (std::size_t c : triangles[i].index) m_pseudoNormals[c] += m_areas[i] * m_normals[i];
}

void KyaPolygonDistance::SetupLooseOctree()
{
    auto const& triangles = *m_triangles;
    m_items = std::make_shared<std::vector<Item>>(triangles.size());
    KyaLooseOctreeTriangleLightBase::SetMesh(m_mesh.get());
    // The tree and its boxes use this mesh, whatever the process-wide one becomes later.
    const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(m_mesh.get());
    auto& items = *m_items;
    const auto n = static_cast<std::int64_t>(triangles.size());
    // An exception must not leave an OpenMP loop, so the first one caught is held and rethrown
    // after the threads have joined.
    std::exception_ptr failure;
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(triangles.size(), Ky::Parallel::kLightUnits))
    for (std::int64_t i = 0; i < n; ++i) {
        if (m_areas[i] == 0.0) continue;
        try {
            items[i].SetTriangle(arrays, static_cast<std::size_t>(i));
        } catch (...) {
#pragma omp critical(KyaPolygonDistanceItems)
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    // Closes the gaps in place; kept never passes i, so no item is overwritten before it is read.
    // Afterwards an item's position is no longer its triangle number, which must be asked of the
    // item. The list is compacted before the tree receives its pointer.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (m_areas[i] != 0.0) items[kept++] = items[i];
    items.resize(kept);
    m_tree = std::make_shared<Tree>(m_items.get(), 0.001, arrays);
}

double KyaPolygonDistance::CalcDist(ON_3dPoint const& p, boost::optional<ON_3dPoint&> closest) const
{
    if (m_items->empty()) throw std::runtime_error("Tree is empty");
    double d = std::numeric_limits<double>::max();
    // The winner's triangle and corners come with it: no trips through the item and triangle lists.
    Item::Packed const* winner = m_tree->FindNearestPacked(p, d);
    // Unsigned queries end here, without the feature tests and without writing closest.
    if (m_kind == Unsigned) return d;
    if (m_normals.empty()) throw std::runtime_error("normal not set");

    // Nothing nearer than the largest double (a point not a number): the first item, as the search leaves it.
    const std::size_t triangle = winner ? winner->triangle : (*m_items)[0].GetTriangleIndex();
    // Both tables are read below whatever the feature: ask for them together.
    __builtin_prefetch(&m_normals[triangle]);
    __builtin_prefetch(&m_edgeConvexities[3 * triangle]);
    const TriangleIndex t =
        winner ? TriangleIndex{{winner->corner[0], winner->corner[1], winner->corner[2]}} : (*m_triangles)[triangle];
    auto const& v = *m_vertices;
    ON_3dPoint const* corners = winner ? winner->point : nullptr;
    ON_3dPoint const& a = corners ? corners[0] : v[t.index[0]];
    ON_3dPoint const& b = corners ? corners[1] : v[t.index[1]];
    ON_3dPoint const& c = corners ? corners[2] : v[t.index[2]];
    PointRelation where = PointRelation::Outside;
    const ON_3dPoint q = KyaClosestPointOnTriangle(p, a, b, c, &where, nullptr);
    if (closest) *closest = q;
    ON_3dVector const& normal = m_normals[triangle];
    bool outside = false;
    switch (where) {
        case PointRelation::Inside:
            outside = IsOutsidePlane(p, q, normal);
            break;
        case PointRelation::OnVertex0:
        case PointRelation::OnVertex1:
        case PointRelation::OnVertex2:
            outside =
                IsOutsideVertex(p, q, normal, t, static_cast<int>(where) - static_cast<int>(PointRelation::OnVertex0));
            break;
        case PointRelation::OnEdge01:
        case PointRelation::OnEdge12:
        case PointRelation::OnEdge20:
            // Edge k runs from corner k to the next, the order in which m_edgeConvexities was
            // filled. The subtraction relies on the enumerators for the three edges being
            // consecutive, as do those for the vertices.
            outside = IsOutsideEdge(p, q, normal, triangle,
                                    static_cast<int>(where) - static_cast<int>(PointRelation::OnEdge01));
            break;
        default:
            throw std::runtime_error("invalid triangle pos");
    }
    return outside ? -d : d;
}

bool KyaPolygonDistance::IsOutsidePlane(ON_3dPoint const& p, ON_3dPoint const& closest, ON_3dVector const& normal) const
{
    return (p - closest) * normal > 0.0;
}

bool KyaPolygonDistance::IsOutsideEdge(ON_3dPoint const& p, ON_3dPoint const& closest, ON_3dVector const& normal,
                                       std::size_t triangle, int k) const
{
    const double c = m_edgeConvexities[3 * triangle + static_cast<std::size_t>(k)];
    // A point nearest to an outward edge lies outside, and one nearest to an inward fold lies
    // inside. On an almost flat edge the sign would be rounding noise, so the face's plane
    // decides.
    if (std::abs(c) >= 1e-12) return c > 0.0;
    return IsOutsidePlane(p, closest, normal);
}

bool KyaPolygonDistance::IsOutsideVertex(ON_3dPoint const& p, ON_3dPoint const& closest, ON_3dVector const&,
                                         TriangleIndex const& triangle, int k) const
{
    const std::size_t v = triangle.index[k];
    const double c = m_vertexConvexities[v];
    // A clear sum decides as for edges: 6 at a cube's corner means outside. Near zero, at flat or
    // saddle-like vertices, the area-weighted normal decides instead.
    if (std::abs(c) >= 1.0) return c > 0.0;
    return (p - closest) * m_pseudoNormals[v] > 0.0;
}

}  // namespace Ky
