#include <algorithm>
#include <map>

#include "KyaMeshDegenJudge.h"
#include "KyaMeshIndexing.h"
#include "kyfoundation/ParallelPolicy.h"

namespace Ky {

using namespace MeshIndexing;

namespace {

// Removes, in order, the entries of a parallel index array whose triangle the judge removed.
void ReplayRemoval(KyaMeshDegenJudge& judge, IndexArray& a)
{
    judge.SetMode(KyaMeshDegenJudge::Replay);
    RemoveIf(a, [&](size_t i) { return judge(i); });
    judge.ResetIndex();
}

}  // namespace

bool KyaMeshPrimitive::OnRemoveDegenerateMesh(KyaMeshDegenJudge& judge, bool bJudge)
{
    if (!m_pVertexIndexArray) return false;
    // Normal indices that are the triangles themselves lose their entries with them.
    const bool normalsAreTriangles = SharesTrianglesWithNormalIndices();
    judge.SetMode(bJudge ? KyaMeshDegenJudge::Judge : KyaMeshDegenJudge::Replay);
    TriangleArray& triangles = *m_pVertexIndexArray;
    RemoveIf(triangles, [&](size_t i) { return judge(triangles[i]); });
    judge.ResetIndex();
    if (!judge.IsExistDegen()) return true;
    if (m_pNormalIndexArray && !normalsAreTriangles) ReplayRemoval(judge, *m_pNormalIndexArray);
    if (m_pColorIndexArray && m_pColorIndexArray != m_pNormalIndexArray) ReplayRemoval(judge, *m_pColorIndexArray);
    if (m_pTextureUVIndexArray && m_pTextureUVIndexArray != m_pVertexIndexArray) {
        judge.SetMode(KyaMeshDegenJudge::Replay);
        RemoveIf(*m_pTextureUVIndexArray, [&](size_t i) { return judge(i); });
        judge.ResetIndex();
    }
    return true;
}

bool KyaMeshPrimitive::RemoveDegenerateMesh()
{
    KyaMeshDegenJudge judge(m_pVertexIndexArray ? m_pVertexIndexArray->size() : 0);
    return OnRemoveDegenerateMesh(judge, true);
}

size_t KyaMeshPrimitive::DeleteFacetFaces(const std::vector<size_t>& triangleList)
{
    const std::shared_ptr<TriangleArray> triangles = GetModifiableVertexIndexArray();
    if (!triangles) return 0;
    const size_t count = triangles->size();
    if (triangleList.empty()) return count;

    // The list is matched in step with the positions; it must be ascending without repeats.
    std::vector<bool> removed(count, false);
    size_t next = 0;
    for (size_t p = 0; p < count && next < triangleList.size(); ++p) {
        if (p == triangleList[next]) {
            removed[p] = true;
            ++next;
        }
    }
    const auto isRemoved = [&](size_t i) { return i < count && removed[i]; };

    RemoveIf(*triangles, isRemoved);
    const std::shared_ptr<IndexArray> normalIndex = GetModifiableNormalIndexArray();
    if (normalIndex) RemoveIf(*normalIndex, isRemoved);
    const std::shared_ptr<IndexArray> colorIndex = GetModifiableColorIndexArray();
    if (colorIndex && colorIndex != normalIndex) RemoveIf(*colorIndex, isRemoved);
    const std::shared_ptr<TriangleArray> textureIndex = GetModifiableTextureUVIndexArray();
    if (textureIndex && textureIndex != triangles) {
        const auto uv = GetModifiableUVArray();
        if (uv && uv == GetModifiableTextureUVArray()) SetUVArray(std::make_shared<PointArray2d>(*uv));
        RemoveIf(*textureIndex, isRemoved);
    }
    if (const auto uv = GetModifiableUVArray(); uv && uv->size() == 3 * count)
        RemoveIf(*uv, [&](size_t i) { return isRemoved(i / 3); });
    return triangles->size();
}

namespace {

// Below this many triangles a team costs more than the index sweep it shares (a copy-shaped loop: the copy loop
// of bench_parallel_policy beside busy threads).
constexpr size_t kParallelCompactTriangles = 32768;

// Drops the vertices no triangle of `triangleArrays` uses and renumbers the triangles.
void CompactVertices(KyaMeshPrimitive::VertexArray& vertices,
                     const std::vector<KyaMeshPrimitive::TriangleArray*>& triangleArrays)
{
    const std::int64_t vertexCount = static_cast<std::int64_t>(vertices.size());
    std::vector<std::uint32_t> flags(vertices.size(), 1);
    for (auto* triangles : triangleArrays) {
        const std::int64_t n = static_cast<std::int64_t>(triangles->size());
        const TriangleIndex* t = triangles->data();
#pragma omp parallel for schedule(static) if (Parallel::Worth(triangles->size(), kParallelCompactTriangles))
        for (std::int64_t i = 0; i < n; ++i)
            for (size_t v : t[i].index)
                if (static_cast<std::int64_t>(v) < vertexCount) flags[v] = 0;
    }
    RemoveIf(vertices, [&](size_t i) { return flags[i] != 0; });
    std::uint32_t counter = 0;
    for (auto& f : flags)
        if (f == 0) f = counter++;
    for (auto* triangles : triangleArrays) {
        const std::int64_t n = static_cast<std::int64_t>(triangles->size());
        TriangleIndex* t = triangles->data();
#pragma omp parallel for schedule(static) if (Parallel::Worth(triangles->size(), kParallelCompactTriangles))
        for (std::int64_t i = 0; i < n; ++i)
            for (size_t& v : t[i].index)
                if (static_cast<std::int64_t>(v) < vertexCount) v = flags[v];
    }
}

}  // namespace

void KyaMeshPrimitive::DeleteUnusedVertices()
{
    if (!m_pVertexArray || !m_pVertexIndexArray) return;
    // The normal indices keep their numbering.
    SeparateNormalIndices();
    CompactVertices(*m_pVertexArray, {m_pVertexIndexArray.get()});
}

void KyaMeshPrimitive::DeleteUnusedVertices(const std::vector<boost::intrusive_ptr<KyaMeshPrimitive>>& meshes)
{
    // Meshes that share a vertex array are compacted together, each triangle array once.
    std::map<VertexArray*, std::vector<TriangleArray*>> groups;
    std::vector<std::shared_ptr<VertexArray>> keepAlive;
    std::vector<std::shared_ptr<TriangleArray>> keepTriangles;
    for (const auto& mesh : meshes) {
        auto vertices = mesh->GetModifiableVertexArray();
        auto triangles = mesh->GetModifiableVertexIndexArray();
        if (!vertices || !triangles) continue;
        auto& list = groups[vertices.get()];
        if (std::find(list.begin(), list.end(), triangles.get()) == list.end()) list.push_back(triangles.get());
        keepAlive.push_back(std::move(vertices));
        keepTriangles.push_back(std::move(triangles));
    }
    for (auto& [vertices, triangleArrays] : groups) CompactVertices(*vertices, triangleArrays);
}

}  // namespace Ky
