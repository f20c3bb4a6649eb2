// Single mesh elements: the highlight of a mesh or of its selected triangles, edges or vertices in the flat
// highlight colour, and the pick pass that draws triangles, edges or vertices so that the pick operation can
// tell them apart (triangle t is t; the edge from corner c and that corner's vertex are 3t + c).
#include <GL/glew.h>

#include "kyrender/KyvModelDrawer.h"

#include <boost/numeric/conversion/cast.hpp>

#include <functional>

#include "kyfoundation/ScopeExit.h"
#include "kymodel/KymShadingShape.h"
#include "kyrender/DrawNamedMesh.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortions.h"
#include "kyrender/KyvVboManager.h"
#include "kyrender/PortionElements.h"

namespace Ky {

namespace {

// Edges or vertices of a portion between the mesh's own vertices (client memory, doubles), by an index buffer
// the portion keeps once it is larger than its threshold.
template <class T>
void DrawVertexIndexed(KyvRenderingContext& rc, const KyaMeshPrimitive& primitive, unsigned mode,
                       const boost::optional<const std::vector<T>&>& elements, KyvVboHolder* holder,
                       const std::function<void()>& before, const std::function<void()>& after)
{
    // Elements are read as tightly packed unsigned values, one for a vertex and two for an edge,
    // so ten edges make 20 indices.
    constexpr unsigned perElement = sizeof(T) / sizeof(unsigned);
    KyvVboManager* vbo = rc.GetVboMan();
    // The buffer is filled once and reused while it stays valid. Its header records the number of
    // indices, not of elements, because the draw below takes its count from there.
    if (holder && !holder->IsValid() && elements) {
        *holder = vbo->CreateVbo();
        holder->SetHeader(KyvVboHeader({{GL_INDEX_ARRAY, GL_UNSIGNED_INT, 1}}, perElement * elements->size()));
        vbo->SetBufferData(holder->GetName(), GL_ELEMENT_ARRAY_BUFFER,
                           static_cast<long long>(elements->size() * sizeof(T)), elements->data(), GL_STATIC_DRAW);
    }
    const auto vertices = primitive.GetVertexArray();
    if (!vertices || vertices->empty()) return;
    const bool fromHolder = holder && holder->IsValid();
    // With neither a filled buffer nor a list there is nothing to draw, and the return comes
    // before any array pointer is changed.
    if (!fromHolder && !elements) return;
    rc.DisableTexture2D();
    vbo->SetVertexPointer(0, 3, GL_DOUBLE, 0, vertices->data());
    // Only positions are supplied. Arrays left on from an earlier draw would be read with indices
    // that belong to the mesh's own vertices.
    vbo->SetNormalPointer(KyvVboManager::kDisabled, GL_FLOAT, 0, nullptr);
    vbo->SetColorPointer(KyvVboManager::kDisabled, 4, GL_UNSIGNED_BYTE, 0, nullptr);
    vbo->SetTexCoordPointer(KyvVboManager::kDisabled, 2, GL_FLOAT, 0, nullptr);
    // Calling an empty std::function throws, so both hooks are tested; the edge draw passes none.
    if (before) before();
    // With a buffer bound, the null pointer is an offset to its start; otherwise buffer 0 makes GL
    // read the indices from client memory.
    if (fromHolder)
        vbo->DrawElements(holder->GetName(), mode, static_cast<int>(holder->GetHeader().GetElementCount()),
                          GL_UNSIGNED_INT, nullptr);
    else
        vbo->DrawElements(0, mode, static_cast<int>(perElement * elements->size()), GL_UNSIGNED_INT, elements->data());
    if (after) after();
}

}  // namespace

// Vertices take precedence over edges and edges over faces. Ten triangles give 30 vertices, 30
// edges or 10 faces; with none of these filters on, the count is 0 and the mesh is picked as a
// whole. The kinds and their precedence must match those in DrawMeshPrimitivePick, and a count too
// large for unsigned throws.
std::pair<unsigned, unsigned> KyvModelDrawer::MeshPickKind(std::size_t n) const
{
    const KycPickFilter& filter = *GetPickFilter();
    if (filter.m_bMeshVertex) return {0u, boost::numeric_cast<unsigned>(3 * n)};
    if (filter.m_bMeshEdge) return {1u, boost::numeric_cast<unsigned>(3 * n)};
    if (filter.m_bMeshFace) return {2u, boost::numeric_cast<unsigned>(n)};
    return {2u, 0u};
}

void KyvModelDrawer::DrawMeshPrimitiveSelection(KymShadingShape* shape, const KyaMeshPrimitive* primitive,
                                                MeshDisplayCache& cache)
{
    KyvRenderingContext& rc = *m_pRC;
    KyvVboManager* vbo = rc.GetVboMan();
    const auto faces = primitive->GetVertexIndexArray();
    const unsigned n = boost::numeric_cast<unsigned>(faces ? faces->size() : 0);
    const std::size_t chunks = cache.chunkHolders.size();
    const bool screening = IsScreening();

    // Read before it is switched off below, so the exit handler can put it back.
    const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    rc.DisableLighting();
    rc.DisableColorMaterial();
    // The buffer's colours would override the flat highlight colour, and normals serve no purpose
    // with lighting off.
    vbo->SetIgnorePointer(GL_COLOR_ARRAY, true);
    vbo->SetIgnorePointer(GL_NORMAL_ARRAY, true);
    bool textured = false;
    // Runs on each way out, including the early returns and exceptions. It captures textured by
    // reference, so it sees the value set later; for edges and vertices that is still false and
    // the texture state is left alone.
    Ky::ScopeExit exit([&rc, colorMaterial, &textured] {
        rc.GetVboMan()->SetIgnorePointer(GL_COLOR_ARRAY, false);
        rc.GetVboMan()->SetIgnorePointer(GL_NORMAL_ARRAY, false);
        if (colorMaterial) rc.EnableColorMaterial();
        if (!textured) return;
        // A texture may have been bound for the triangles.
        rc.DisableTexture2D();
        rc.DisableAlphaTest();
        rc.BindTexture2D(0);
    });
    glColor4fv(m_selectionColor);

    // At most one of the three casts gives a pointer. No portion, or one of another type, leaves
    // all three null and highlights the whole mesh.
    KyvSelectionPortion* portion = m_pDrawingSelection->GetPortion().get();
    auto* triangles = dynamic_cast<KyvMeshSelectionTrianglePortion*>(portion);
    auto* edges = triangles ? nullptr : dynamic_cast<KyvMeshSelectionEdgePortion*>(portion);
    auto* vertices = triangles || edges ? nullptr : dynamic_cast<KyvMeshSelectionVertexPortion*>(portion);

    if (edges) {
        boost::optional<const std::vector<PairSorted<unsigned>>&> elements;
        KyvVboHolder* holder = nullptr;
        // The elements and holder filled in here are a reference and a pointer that own nothing,
        // so the returned value is kept by name until the draw is over.
        const auto keep = GetPortionEdgeElements(this, 0, edges, elements, holder);
        DrawVertexIndexed(rc, *primitive, GL_LINES, elements, holder, {}, {});
        return;
    }
    if (vertices) {
        boost::optional<const std::vector<unsigned>&> elements;
        KyvVboHolder* holder = nullptr;
        const auto keep = GetPortionVertexElements(this, 0, vertices, elements, holder);
        // Five more than the ordinary facet vertices, so a size of 3 becomes 8. At size 0, where
        // the ordinary frame draws no vertices, selected ones still show at 5.
        const float size = static_cast<float>(m_status->GetFacetVertexSize() + 5.0);
        DrawVertexIndexed(
            rc, *primitive, GL_POINTS, elements, holder, [size] { glPointSize(size); }, [] { glPointSize(1.0f); });
        return;
    }

    // The whole mesh, or its selected triangles, from the chunk buffers.
    textured = true;
    const bool bound = OnBindTexture(shape);
    OnBeginShader(shape, bound);
    if (!triangles) {
        // The chunks are drawn here only when DrawScreened reports that it has not done the
        // drawing.
        if (!cache.DrawScreened(this, 0, n)) {
            CullBackScope cull(screening);
            for (std::size_t i = 0; i < chunks; ++i)
                rc.DrawMesh(primitive, boost::none, cache.chunkHolders[i], boost::none, cache.DrawRange(i, n));
        }
    } else {
        boost::optional<const std::vector<unsigned>&> elements;
        std::vector<KyvVboHolder>* holders = nullptr;
        const auto keep = GetPortionTriangleElements(this, 0, triangles, elements, holders);
        CullBackScope cull(screening);
        // The portion keeps one index buffer per chunk, so the list must have its full length
        // before it is indexed by chunk.
        if (holders && holders->empty()) holders->resize(chunks);
        for (std::size_t i = 0; i < chunks; ++i) {
            // With neither a list nor a filled index buffer, nothing tells which triangles of this
            // chunk are selected, so it is skipped.
            if (!elements && !(holders && (*holders)[i].IsValid())) continue;
            boost::optional<KyvVboHolder&> index;
            // Assigning to an optional reference rebinds it, so DrawMesh works on the portion's
            // own holder and not on a copy.
            if (holders) index = (*holders)[i];
            rc.DrawMesh(primitive, elements, cache.chunkHolders[i], index, cache.DrawRange(i, n));
        }
    }
    OnEndShader(shape, bound);
}

void KyvModelDrawer::DrawMeshPrimitivePick(const KyaMeshPrimitive* primitive, MeshDisplayCache& cache)
{
    KyvRenderingContext& rc = *m_pRC;
    KyvVboManager* vbo = rc.GetVboMan();
    const KycPickFilter& filter = *GetPickFilter();
    const auto faces = primitive->GetVertexIndexArray();
    const unsigned n = boost::numeric_cast<unsigned>(faces ? faces->size() : 0);
    const std::size_t chunks = cache.chunkHolders.size();
    rc.DisableLighting();
    rc.DisableColorMaterial();
    // Picking needs no shading or texture, so both arrays are ignored until the exit handler turns
    // them on again.
    vbo->SetIgnorePointer(GL_NORMAL_ARRAY, true);
    vbo->SetIgnorePointer(GL_TEXTURE_COORD_ARRAY, true);
    Ky::ScopeExit exit([vbo] {
        vbo->SetIgnorePointer(GL_NORMAL_ARRAY, false);
        vbo->SetIgnorePointer(GL_TEXTURE_COORD_ARRAY, false);
    });
    // A mesh never drawn in a frame gets its chunk buffers here, without drawing anything.
    const std::vector<unsigned> none;
    // The list passed is empty, which selects no triangles, whereas boost::none would draw them
    // all.
    for (std::size_t i = 0; i < chunks; ++i)
        if (!cache.chunkHolders[i].IsValid())
            rc.DrawMesh(primitive, none, cache.chunkHolders[i], boost::none, cache.DrawRange(i, n));
    const bool glSelect = IsGLSelectPick();

    if (filter.m_bMeshVertex || filter.m_bMeshEdge) {
        const bool points = filter.m_bMeshVertex;
        if (glSelect) {
            points ? DrawNamedMeshVertices(&rc, primitive) : DrawNamedMeshEdges(&rc, primitive);
            return;
        }
        // The product is formed in 64 bits so that the cast can see an overflow: 2,000,000,000
        // triangles give 6,000,000,000 and throw instead of wrapping.
        const unsigned count = boost::numeric_cast<unsigned>(3 * static_cast<std::uint64_t>(n));
        for (std::size_t i = 0; i < chunks; ++i) {
            const auto range = cache.ChunkRange(i, n);
            // The first chunk is covered by the PickShape call in OnDrawMesh_impl. Later ones pass
            // their first corner as the offset, so a chunk starting at triangle 1000 counts on
            // from 3000. A false result ends the pass for all remaining chunks.
            if (i > 0 && !PickShape(nullptr, points ? 0 : 1, count, 3 * range.first)) return;
            if (points) {
                VboUtils::Draw(vbo, GL_POINTS, cache.chunkHolders[i], VboUtils::Range());
                continue;
            }
            // Made at the first edge pick of this chunk and kept in the cache for later ones.
            if (!cache.edgeIndexHolders[i].IsValid()) {
                std::vector<unsigned> indices;
                indices.reserve(6 * static_cast<std::size_t>(range.second - range.first));
                for (unsigned j = 0; j < range.second - range.first; ++j)
                    for (unsigned k : {0u, 1u, 1u, 2u, 2u, 0u}) indices.push_back(3 * j + k);
                // The list holds corner numbers until this call turns them into record numbers of
                // the chunk buffer, so it must come before the index buffer is made.
                VboUtils::CornersToRecords(vbo, cache.chunkHolders[i], indices);
                cache.edgeIndexHolders[i] = VboUtils::CreateIndexVbo(vbo, indices);
            }
            VboUtils::Draw(vbo, GL_LINES, cache.chunkHolders[i], cache.edgeIndexHolders[i]);
        }
        return;
    }
    if (glSelect && filter.m_bMeshFace) {
        DrawNamedMeshTriangles(&rc, primitive);
        return;
    }
    // Zero means the mesh is picked as a whole, in step with the count from MeshPickKind.
    const unsigned count = filter.m_bMeshFace ? n : 0u;
    for (std::size_t i = 0; i < chunks; ++i) {
        const auto range = cache.ChunkRange(i, n);
        // The offset here counts triangles, not corners as in the edge and vertex pass.
        if (i > 0 && !PickShape(nullptr, 2, count, range.first)) return;
        VboUtils::Draw(vbo, GL_TRIANGLES, cache.chunkHolders[i], VboUtils::Range());
    }
}

}  // namespace Ky
