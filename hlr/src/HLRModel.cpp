#include "kyhlr/HLRModel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <memory>
#include <unordered_map>

#include "kymodel/KymMesh.h"
#include "kytessellation/KyaMeshBody.h"

#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRCoincidentPoints.h"
#include "kyhlr/HLRError.h"

#include "HLRTriangleStorage.h"
#include "kyfoundation/FreedMemory.h"

namespace KyHLR {

std::size_t HLRShell::numberOfFreeEdgePoints() const
{
    std::size_t n = 0;
    for (HLRFreeEdge const& e : m_freeEdges) n += e.m_points.size();
    return n;
}

namespace {

// One directed side of a triangle, found in the bucket of its lower vertex index.
struct HalfEdge {
    std::uint32_t other;  // the higher vertex index
    std::uint32_t id;     // 3 × triangle position + corner
};

bool isDegenerate(HLRTriangle const& t)
{
    std::uint32_t const i0 = t.m_iVertices[0], i1 = t.m_iVertices[1], i2 = t.m_iVertices[2];
    return i0 == i1 || i1 == i2 || i2 == i0;
}

}  // namespace

void HLRTriangleData::buildEdges()
{
    // The sides of the triangles in triangle order, corner by corner, are the order in which edges first appear.
    // Sides are bucketed by their lower vertex index; a bucket sorted by (higher index, side) holds each edge's
    // sides together and in order, so every edge is settled by its own bucket and the result does not depend on
    // the number of threads.
    std::size_t const triangles = m_triangles.size(), vertices = m_vertices.size();
    std::size_t const sides = 3 * triangles;
    auto const side = [this](std::size_t id, int step) {
        HLRTriangle const& t = m_triangles[id / 3];
        return t.m_iVertices[(id % 3 + static_cast<std::size_t>(step)) % 3];
    };
    auto const lower = [&](std::size_t id) { return std::min(side(id, 0), side(id, 1)); };

    auto bucketStart = std::make_unique_for_overwrite<std::uint32_t[]>(vertices + 1);
    Storage::forEachIndex(vertices + 1, [&](std::size_t v) { bucketStart[v] = 0; });
    auto degenerate = std::make_unique_for_overwrite<bool[]>(triangles);
    Storage::forEachIndex(triangles, [&](std::size_t t) {
        degenerate[t] = isDegenerate(m_triangles[t]);
        if (degenerate[t]) return;
        for (std::size_t k = 0; k < 3; ++k)
            std::atomic_ref<std::uint32_t>(bucketStart[lower(3 * t + k) + 1]).fetch_add(1, std::memory_order_relaxed);
    });
    for (std::size_t v = 0; v < vertices; ++v) bucketStart[v + 1] += bucketStart[v];
    std::size_t const used = bucketStart[vertices];

    auto fill = std::make_unique_for_overwrite<std::uint32_t[]>(vertices);
    Storage::forEachIndex(vertices, [&](std::size_t v) { fill[v] = bucketStart[v]; });
    auto buckets = std::make_unique_for_overwrite<HalfEdge[]>(used);
    Storage::forEachIndex(triangles, [&](std::size_t t) {
        if (degenerate[t]) return;
        for (std::size_t k = 0; k < 3; ++k) {
            std::size_t const id = 3 * t + k;
            std::uint32_t const a = side(id, 0), b = side(id, 1);
            std::uint32_t const slot =
                std::atomic_ref<std::uint32_t>(fill[std::min(a, b)]).fetch_add(1, std::memory_order_relaxed);
            buckets[slot] = {std::max(a, b), static_cast<std::uint32_t>(id)};
        }
    });
    fill.reset();

    // A bit per side marks the first side of each edge; an edge's number is the count of marks before it.
    std::size_t const words = (sides + 63) / 64;
    auto marks = std::make_unique_for_overwrite<std::uint64_t[]>(words);
    Storage::forEachIndex(words, [&](std::size_t w) { marks[w] = 0; });
    auto const bucket = [&](std::size_t v) {
        return std::pair(buckets.get() + bucketStart[v], buckets.get() + bucketStart[v + 1]);
    };
    Storage::forEachIndex(vertices, [&](std::size_t v) {
        auto const [begin, end] = bucket(v);
        std::sort(begin, end, [](HalfEdge const& x, HalfEdge const& y) {
            return x.other != y.other ? x.other < y.other : x.id < y.id;
        });
        for (HalfEdge const* h = begin; h != end; ++h)
            if (h == begin || h[-1].other != h->other)
                std::atomic_ref<std::uint64_t>(marks[h->id / 64])
                    .fetch_or(std::uint64_t(1) << (h->id % 64), std::memory_order_relaxed);
    });
    auto marksBefore = std::make_unique_for_overwrite<std::uint32_t[]>(words + 1);
    marksBefore[0] = 0;
    for (std::size_t w = 0; w < words; ++w)
        marksBefore[w + 1] = marksBefore[w] + static_cast<std::uint32_t>(std::popcount(marks[w]));
    auto const number = [&](std::uint32_t id) {
        return marksBefore[id / 64] + std::popcount(marks[id / 64] & ((std::uint64_t(1) << (id % 64)) - 1));
    };

    m_edges.clear();
    Storage::resizeForParallelFill(m_edges, marksBefore[words]);
    Storage::forEachIndex(vertices, [&](std::size_t v) {
        auto const [begin, end] = bucket(v);
        for (HalfEdge const* group = begin; group != end;) {
            std::uint32_t const first = group->id;
            HLRTriangle const& t = m_triangles[first / 3];
            HLRTriangleEdge& edge = m_edges[number(first)];
            edge = HLRTriangleEdge(t.m_iVertices[first % 3], t.m_iVertices[(first + 1) % 3], first / 3);
            HalfEdge const* next = group + 1;
            // A later side in the same direction replaces the left triangle, one in the other direction the right.
            for (; next != end && next->other == group->other; ++next)
                (side(next->id, 0) == edge.m_iStart ? edge.m_iLeftTriangle : edge.m_iRightTriangle) = next->id / 3;
            group = next;
        }
    });
}

void HLRModel::setUpProgressObservation(HLRProgressCallback callback)
{
    m_callback = callback;
    HLRProgressObservableProc* build = newSession("HLRModel::build", nullptr, 1.0);
    newSession("HLRModel::preBuildShellsAndTriangleData", build, 0.3);
    newSession("HLRModel::buildShells", build, 0.4);
    newSession("HLRModel::buildTriangleData", build, 0.3);
}

HLRShell& HLRModel::newShell(HLRTriangleData& data)
{
    return m_shells.emplace_back(&data);
}

HLRTriangleData& HLRModel::newTriangleData()
{
    return m_triangleData.emplace_back();
}

void HLRModel::build(Polygon3D const& polygon)
{
    // Triangles point into the vertex vector: a second build would move it.
    if (!m_shells.empty()) throw HLRError("HLRModel::build(): Model already built.", "HLRModel", __LINE__);
    std::size_t const vertexCount = polygon.m_vertices.size();
    std::size_t const outside = Storage::foldInBlocks(
        polygon.m_triangles.size(), std::size_t(0),
        [&](std::size_t& n, std::size_t k) {
            for (std::int32_t i : polygon.m_triangles[k]) n += static_cast<std::uint32_t>(i) >= vertexCount;
        },
        [](std::size_t& n, std::size_t part) { n += part; });
    if (outside > 0) throw HLRError("HLRModel::build(): Vertex index out of range.", "HLRModel", __LINE__);

    HLRProgressSession session("HLRModel::build", 1);
    if (m_triangleData.empty()) newTriangleData();
    HLRTriangleData& data = m_triangleData.front();
    HLRFace& face = newShell(data).m_faces.emplace_back();
    Storage::resizeForParallelFill(data.m_vertices, vertexCount);
    Storage::forEachIndex(vertexCount, [&](std::size_t k) {
        ON_3dPoint const& p = polygon.m_vertices[k];
        data.m_vertices[k] = {p.x, p.y, p.z, static_cast<int>(k)};
    });
    std::size_t const triangleCount = polygon.m_triangles.size();
    Storage::resizeForParallelFill(data.m_triangles, triangleCount);
    Storage::resizeForParallelFill(face.m_triangles, triangleCount);
    Storage::forEachIndex(triangleCount, [&](std::size_t k) {
        HLRTriangle& triangle = data.m_triangles[k];
        triangle.index = static_cast<int>(k);
        for (int c = 0; c < 3; ++c) triangle.m_iVertices[c] = static_cast<std::uint32_t>(polygon.m_triangles[k][c]);
        face.m_triangles[k] = &triangle;
    });
    HLRBox3D const box = Storage::foldInBlocks(
        triangleCount, HLRBox3D(),
        [&](HLRBox3D& b, std::size_t k) {
            for (int c = 0; c < 3; ++c) {
                HLRTriangleVertex const& v = data.vertex(data.m_triangles[k], c);
                b.add(HLRVector3D(v.x, v.y, v.z));
            }
        },
        [](HLRBox3D& b, HLRBox3D const& part) { b.add(part); });
    setFrame3D(box);
    buildTriangleData();
    session.end();
}

bool HLRModel::isBodyMesh(Ky::KyaMesh const& primitive)
{
    return primitive.IsKindOf(RUNTIME_CLASS(Ky::KyaMeshBody));
}

HLRMeshPart HLRModel::compactPart(HLRMeshPart const& part)
{
    auto vertices = std::make_shared<Ky::KyaMeshPrimitive::VertexArray>();
    auto triangles = std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>();
    if (!part.vertices || !part.triangles) return {};
    std::unordered_map<std::size_t, std::size_t> renumbered;
    triangles->reserve(part.triangles->size());
    for (Ky::KyaMeshPrimitive::TriangleIndex const& t : *part.triangles) {
        Ky::KyaMeshPrimitive::TriangleIndex& out = triangles->emplace_back();
        for (int c = 0; c < 3; ++c) {
            if (t.index[c] >= part.vertices->size())
                throw HLRError("HLRModel::build(): Vertex index out of range.", "HLRModel", __LINE__);
            auto const [it, added] = renumbered.try_emplace(t.index[c], vertices->size());
            if (added) vertices->push_back((*part.vertices)[t.index[c]]);
            out.index[c] = it->second;
        }
    }
    return {std::move(vertices), std::move(triangles)};
}

namespace {

// The parts of one mesh shape: the whole mesh, or with the switch on the faces of a body mesh.
std::vector<HLRMeshPart> partsOf(Ky::KyaMesh const& primitive, bool perFace)
{
    if (perFace && HLRModel::isBodyMesh(primitive)) {
        std::vector<HLRMeshPart> parts;
        for (auto const& [face, mesh] : static_cast<Ky::KyaMeshBody const&>(primitive).GetAllTessellatedFaces())
            if (mesh) parts.push_back(HLRModel::compactPart({mesh->GetVertexArray(), mesh->GetVertexIndexArray()}));
        return parts;
    }
    return {{primitive.GetVertexArray(), primitive.GetVertexIndexArray()}};
}

}  // namespace

void HLRModel::build(std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes, bool perFace)
{
    if (!m_shells.empty()) throw HLRError("HLRModel::build(): Model already built.", "HLRModel", __LINE__);
    HLRProgressSession session("HLRModel::build", 1);
    std::vector<std::vector<HLRMeshPart>> shells;
    for (auto const& mesh : meshes) {
        boost::intrusive_ptr<Ky::KyaMesh const> const primitive = mesh ? mesh->GetPrimitive() : nullptr;
        if (!primitive) continue;
        std::vector<HLRMeshPart>& parts = shells.emplace_back();
        for (HLRMeshPart& part : partsOf(*primitive, perFace)) {
            if (!part.vertices || !part.triangles) continue;
            for (Ky::KyaMeshPrimitive::TriangleIndex const& t : *part.triangles)
                for (std::size_t i : t.index)
                    if (i >= part.vertices->size())
                        throw HLRError("HLRModel::build(): Vertex index out of range.", "HLRModel", __LINE__);
            parts.push_back(std::move(part));
        }
        if (parts.empty()) shells.pop_back();
    }

    HLRTriangleData& data = newTriangleData();
    // Faces point into the triangle vector: it is reserved in full before the first triangle is made.
    std::size_t triangleCount = 0, vertexBound = 0;
    for (std::vector<HLRMeshPart> const& parts : shells)
        for (HLRMeshPart const& part : parts) {
            triangleCount += part.triangles->size();
            vertexBound += part.vertices->size();
        }
    // Vertices and triangles are numbered by int, and corners and edges hold their 32-bit positions.
    constexpr std::size_t most = std::numeric_limits<int>::max();
    if (vertexBound > most || triangleCount > most)
        throw HLRError("HLRModel::build(): Too many triangles.", "HLRModel", __LINE__);
    data.m_triangles.reserve(triangleCount);
    data.m_vertices.reserve(vertexBound);
    Storage::touchSpareCapacity(data.m_triangles);
    Storage::touchSpareCapacity(data.m_vertices);
    std::vector<std::size_t> modelVertex;
    HLRCoincidentPoints coincident;
    HLRBox3D box;
    for (std::vector<HLRMeshPart> const& parts : shells) {
        HLRShell& shell = newShell(data);
        for (HLRMeshPart const& part : parts) {
            HLRFace& face = shell.m_faces.emplace_back();
            // Vertices are shared within one part only, by every index of a point stored more than once.
            std::vector<std::uint32_t> const& standsFor = coincident.representatives(*part.vertices, *part.triangles);
            modelVertex.assign(part.vertices->size(), ~std::size_t(0));
            face.m_triangles.reserve(part.triangles->size());
            for (Ky::KyaMeshPrimitive::TriangleIndex const& t : *part.triangles) {
                HLRTriangle& triangle = data.m_triangles.emplace_back();
                triangle.index = static_cast<int>(data.m_triangles.size() - 1);
                for (int k = 0; k < 3; ++k) {
                    std::uint32_t const point = standsFor[t.index[k]];
                    std::size_t& v = modelVertex[point];
                    if (v == ~std::size_t(0)) {
                        ON_3dPoint const& p = (*part.vertices)[point];
                        v = data.m_vertices.size();
                        data.m_vertices.push_back({p.x, p.y, p.z, static_cast<int>(v)});
                        box.add(HLRVector3D(p.x, p.y, p.z));
                    }
                    triangle.m_iVertices[k] = static_cast<std::uint32_t>(v);
                }
                face.m_triangles.push_back(&triangle);
            }
        }
    }
    if (!data.m_triangles.empty()) setFrame3D(box);
    buildTriangleData();
    session.end();
}

void HLRModel::releaseTriangles()
{
    for (HLRTriangleData& data : m_triangleData) {
        decltype(data.m_vertices)().swap(data.m_vertices);
        decltype(data.m_edges)().swap(data.m_edges);
        decltype(data.m_triangles)().swap(data.m_triangles);
    }
    for (HLRShell& shell : m_shells) {
        for (HLRFace& face : shell.m_faces) std::vector<HLRTriangle*>().swap(face.m_triangles);
        for (HLRFreeEdge& edge : shell.m_freeEdges) std::vector<ON_3dPoint>().swap(edge.m_points);
    }
    Ky::HandFreedMemoryBack();
}

void HLRModel::buildTriangleData()
{
    HLRProgressSession session("HLRModel::buildTriangleData", static_cast<int>(m_triangleData.size()));
    for (HLRTriangleData& data : m_triangleData) {
        data.buildEdges();
        session.step();
    }
    session.end();
}

}  // namespace KyHLR
