#include <kymodel/KymEdge.h>
#include <kymodel/KymTEdge.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "EdgeStitch.h"
#include "kytessellation/KyaMeshBody.h"
#include "kytessellation/MergeTable.h"

namespace Ky {

namespace {

constexpr std::size_t kNoRoot = std::numeric_limits<std::size_t>::max();

struct PairHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const noexcept
    {
        return std::hash<std::size_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
};

// Roots of the vertices on one two-face seam, over all body vertices; set entries are reset after each edge,
// so the array is filled once per body and not per edge.
class SeamRoots {
public:
    explicit SeamRoots(std::size_t vertexCount) : m_roots(vertexCount, kNoRoot) {}
    void Set(std::size_t v, std::size_t root)
    {
        if (v >= m_roots.size()) return;
        if (m_roots[v] == kNoRoot) m_set.push_back(v);
        m_roots[v] = root;
    }
    std::size_t operator[](std::size_t v) const { return v < m_roots.size() ? m_roots[v] : kNoRoot; }
    void Reset()
    {
        for (std::size_t v : m_set) m_roots[v] = kNoRoot;
        m_set.clear();
    }

private:
    std::vector<std::size_t> m_roots;
    std::vector<std::size_t> m_set;
};

}  // namespace

bool KyaMeshBody::Stitch()
{
    // Edges are stitched in the order first met, not by address: each stitch extends the merge table.
    InsertionOrderedMap<KymEdge*, std::vector<EdgeUse>> uses;
    std::vector<std::shared_ptr<MeshFaceProxy>> proxies;
    for (auto& [face, mesh] : m_faces) {
        auto proxy = std::make_shared<MeshFaceProxy>(mesh);
        proxies.push_back(proxy);
        for (auto& [tedge, list] : mesh->GetModifiableEdgeLists()) {
            const auto edge = tedge ? tedge->GetEdge() : nullptr;
            if (edge) uses[edge.get()].push_back({proxy, list});
        }
    }
    const auto vertices = GetModifiableVertexArray();
    const std::size_t vertexCount = vertices ? vertices->size() : 0;
    MergeTable vertexTable;
    vertexTable.Resize(vertexCount);

    std::map<KyaMeshFace*, std::vector<std::size_t>> doomed;
    SeamRoots roots(vertexCount);
    std::unordered_map<std::pair<std::size_t, std::size_t>, int, PairHash> sideCounts;
    for (auto& [edge, edgeUses] : uses) {
        const bool ok = StitchEdge(m_dDistTole, m_dCurveTole, *edge, edgeUses, vertexTable);
        if (!ok || edgeUses.size() != 2) continue;
        for (const EdgeUse& use : edgeUses)
            for (const MeshVertex& entry : *use.list)
                if (entry.m_nIndex < vertexCount) roots.Set(entry.m_nIndex, vertexTable.Root(entry.m_nIndex));
        const auto side = [&](const TriangleIndex& t, int k) {
            const std::size_t a = roots[t.index[k]], b = roots[t.index[(k + 1) % 3]];
            return std::make_pair(std::min(a, b), std::max(a, b));
        };
        sideCounts.clear();
        for (const EdgeUse& use : edgeUses)
            for (const TriangleIndex& t : *use.proxy->m_triangles)
                for (int k = 0; k < 3; ++k)
                    if (const auto s = side(t, k); s.second != kNoRoot) ++sideCounts[s];
        for (const EdgeUse& use : edgeUses) {
            std::vector<std::size_t>& list = doomed[use.proxy->m_face.get()];
            const auto& triangles = *use.proxy->m_triangles;
            for (std::size_t t = 0; t < triangles.size(); ++t) {
                const TriangleIndex& tri = triangles[t];
                if (roots[tri.index[0]] == kNoRoot || roots[tri.index[1]] == kNoRoot || roots[tri.index[2]] == kNoRoot)
                    continue;
                for (int k = 0; k < 3; ++k)
                    if (sideCounts[side(tri, k)] > 2) {
                        list.push_back(t);
                        break;
                    }
            }
        }
        roots.Reset();
    }
    // DeleteFacetFaces of a face mesh sorts the runs of several edges and drops the repeats of a seam it meets itself
    // on.
    for (auto& [mesh, triangles] : doomed) mesh->DeleteFacetFaces(triangles);
    proxies.clear();

    const double shortest = std::min(m_dDistTole, 0.01);
    const auto normals = GetModifiableNormalArray();
    MergeTable normalTable;
    normalTable.Resize(normals ? normals->size() : 0);
    // A narrow face (meshed with a shorter length than the body's) keeps its own length, also for the sides of its
    // neighbours that end on its vertices, so that they do not merge it away.
    std::vector<double> rootLengths;
    for (auto& [face, mesh] : m_faces) {
        if (mesh->GetShortSegmentLength() >= shortest) continue;
        if (rootLengths.empty()) rootLengths.assign(vertexCount, shortest);
        for (const TriangleIndex& t : *mesh->GetVertexIndexArray())
            for (std::size_t v : t.index)
                if (v < vertexCount) {
                    double& length = rootLengths[vertexTable.Root(v)];
                    length = std::min(length, mesh->GetShortSegmentLength());
                }
    }
    for (auto& [face, mesh] : m_faces)
        mesh->CreateShortSegmentMergeTable(std::min(shortest, mesh->GetShortSegmentLength()), vertexTable, normalTable,
                                           rootLengths.empty() ? nullptr : &rootLengths);
    for (auto& [face, mesh] : m_faces) mesh->ApplyMergeTable(vertexTable, normalTable);
    RemoveDegenerateMesh();
    return true;
}

}  // namespace Ky
