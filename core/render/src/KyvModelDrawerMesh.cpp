// Mesh shapes in the ordinary frame: queued as display objects, drawn from the chunk buffers of their display
// cache with material, texture and colours, then facet edges, facet vertices and normal lines over them.
#include <GL/glew.h>

#include "kyrender/KyvModelDrawer.h"

#include <boost/numeric/conversion/cast.hpp>
#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>

#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KymMesh.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"

namespace Ky {

namespace {

// Below this many triangles a team costs more than the normal lines it shares (a copy-shaped loop: the copy loop
// of bench_parallel_policy beside busy threads).
constexpr std::size_t kParallelNormalLineTriangles = 16384;

constexpr float kOverlayColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Red for +z, green when horizontal, blue for -z.
ON_Color NormalHue(const ON_3dVector& v)
{
    const double z = std::clamp(v.z, -1.0, 1.0);
    const double degrees = (1.0 - std::acos(-z) / ON_PI) * 240.0;
    ON_Color c;
    c.SetHSV(degrees * ON_PI / 180.0, 1.0, 1.0);
    c.SetAlpha(255);
    return c;
}

// The normal lines of every triangle corner, 3t + c for corner c of triangle t, and their colours.
void MakeNormalLines(const KyaMeshPrimitive& primitive, double length, std::vector<ON_Line>& lines,
                     std::vector<ON_Color>& colors)
{
    const auto& vertices = *primitive.GetVertexArray();
    const auto& faces = *primitive.GetVertexIndexArray();
    const auto& normals = *primitive.GetNormalArray();
    const auto& index = *primitive.GetNormalIndexArray();
    // The wrong form of index array raises here, outside the parallel loop.
    const auto* perCorner =
        primitive.IsNormalPerVertex() ? &boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(index) : nullptr;
    const auto* perFace = perCorner ? nullptr : &boost::get<std::vector<std::size_t>>(index);
    const auto n = static_cast<std::ptrdiff_t>(faces.size());
    lines.resize(3 * faces.size());
    colors.resize(3 * faces.size());
#pragma omp parallel for schedule(static) if (Parallel::Worth(faces.size(), kParallelNormalLineTriangles))
    for (std::ptrdiff_t t = 0; t < n; ++t) {
        for (int c = 0; c < 3; ++c) {
            const std::size_t ni = perCorner ? (*perCorner)[t].index[c] : (*perFace)[t];
            const ON_3dPoint& p = vertices[faces[t].index[c]];
            const ON_3dVector& v = normals[ni];
            lines[3 * t + c] = ON_Line(p, p + v * length);
            colors[3 * t + c] = NormalHue(v);
        }
    }
}

}  // namespace

void KyvModelDrawer::OnDrawMesh(boost::intrusive_ptr<KymMesh> mesh)
{
    if (m_pPickOperation || m_pDrawingSelection) return OnDrawMesh_impl(mesh.get());
    DisplayObject object;
    object.texture = mesh->GetTexture();
    object.material = mesh->GetMaterial();
    object.order = 0.0;
    glGetFloatv(GL_MODELVIEW_MATRIX, object.modelView);
    object.xform = m_xform;
    object.shape = mesh.get();
    object.drawer = this;
    object.drawID = m_drawID;
    object.draw = [](KyvModelDrawer* drawer, KymShape* shape) {
        drawer->OnDrawMesh_impl(static_cast<KymMesh*>(shape));
    };
    PushDisplayObject(object);
}

void KyvModelDrawer::OnDrawMesh_impl(KymMesh* mesh)
{
    if (mesh->IsEqualLastDrawer(this, m_drawID)) return;
    mesh->SetLastDrawer(this, m_drawID);
    const boost::intrusive_ptr<const KyaMesh> primitive = mesh->GetPrimitive();
    if (m_pPickOperation && !m_pDrawingSelection) {
        const KycPickFilter& filter = *GetPickFilter();
        if (!filter.m_bMesh && !filter.m_bBody) return;
        const auto faces = primitive ? primitive->GetVertexIndexArray() : nullptr;
        const auto [kind, count] = MeshPickKind(faces ? faces->size() : 0);
        if (!PickShape(mesh, kind, count, 0)) return;
    }
    if (!primitive) return;
    DisplayCache* cache = FindLinkedDisplayCache(mesh);
    if (!dynamic_cast<MeshDisplayCache*>(cache)) {
        MeshDisplayCacheCreator creator(this, primitive.get());
        cache = LinkDisplayCache(mesh, &creator);
    }
    OnDrawMeshPrimitiveWithShadingAttr(mesh, primitive.get(), cache);
}

void KyvModelDrawer::OnDrawMeshPrimitiveWithShadingAttr(KymShadingShape* shape, const KyaMeshPrimitive* primitive,
                                                        DisplayCache* cache)
{
    auto* mesh = dynamic_cast<MeshDisplayCache*>(cache);
    if (!mesh || mesh->chunkHolders.empty() || !primitive) return;
    if (m_pDrawingSelection) return DrawMeshPrimitiveSelection(shape, primitive, *mesh);
    if (m_pPickOperation) return DrawMeshPrimitivePick(primitive, *mesh);
    const auto faces = primitive->GetVertexIndexArray();
    const unsigned n = boost::numeric_cast<unsigned>(faces ? faces->size() : 0);
    const bool screening = IsScreening();
    const std::size_t chunks = mesh->chunkHolders.size();
    KyvRenderingContext& rc = *m_pRC;
    auto drawChunks = [&](bool cull) {
        for (std::size_t i = 0; i < chunks; ++i) {
            CullBackScope scope(cull);
            rc.DrawMesh(primitive, boost::none, mesh->chunkHolders[i], boost::none, mesh->DrawRange(i, n));
        }
    };

    // 1. Blending the texture with the shape colour.
    const bool byShapeColor = m_status->IsDrawMeshByShapeColor();
    GLint savedEnvMode = GL_MODULATE;
    if (byShapeColor) {
        const ON_Color& color = shape->GetColor();
        const float c[4] = {static_cast<float>(color.FractionRed()), static_cast<float>(color.FractionGreen()),
                            static_cast<float>(color.FractionBlue()), static_cast<float>(color.FractionAlpha())};
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &savedEnvMode);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
        glColor4fv(c);
    }
    // 2. Colours and lighting as the primitive has them.
    const bool colorMaterial = rc.GetCachedGLStatus().colorMaterial;
    if (primitive->GetColorIndexArray())
        rc.EnableColorMaterial();
    else
        rc.DisableColorMaterial();
    if (primitive->GetNormalIndexArray())
        rc.EnableLighting();
    else
        rc.DisableLighting();
    // 3-5. The shaded triangles.
    const bool textured = OnBindTexture(shape);
    OnBeginShader(shape, textured);
    if (!mesh->DrawScreened(this, 0, n)) drawChunks(screening);
    OnEndShader(shape, textured);
    if (byShapeColor) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, savedEnvMode);
    if (colorMaterial)
        rc.EnableColorMaterial();
    else
        rc.DisableColorMaterial();
    if (screening) return;

    // 6. Facet edges; the filled triangles lie behind them through the frame's polygon offset.
    if (m_status->IsShowFacetEdges()) {
        glColor4fv(kOverlayColor);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        rc.DisableLighting();
        drawChunks(false);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // 7. Facet vertices: every corner record of the chunk buffers as a point.
    const double vertexSize = m_status->GetFacetVertexSize();
    if (vertexSize > 0.0) {
        glColor4fv(kOverlayColor);
        glPointSize(static_cast<float>(vertexSize));
        rc.DisableLighting();
        const std::vector<ON_3dPoint> none;
        for (std::size_t i = 0; i < chunks; ++i)
            rc.DrawPointSet(none, boost::none, boost::none, boost::none, mesh->chunkHolders[i], boost::none,
                            boost::none);
        glPointSize(1.0f);
    }
    // 8. Normal lines, made once per normal length.
    if (m_status->IsShowNormalVectors() && primitive->GetNormalArray() && primitive->GetNormalIndexArray()) {
        mesh->UpdateNormalLength(this);
        std::vector<ON_Line> lines;
        std::vector<ON_Color> colors;
        if (mesh->normalLineHolders.empty()) {
            mesh->normalLineHolders.resize(chunks);
            MakeNormalLines(*primitive, mesh->normalLength, lines, colors);
        }
        // Through the cached switch, so that the next mesh's lighting choice reaches GL.
        const bool lit = rc.IsEnabledLighting();
        rc.DisableLighting();
        for (std::size_t i = 0; i < chunks; ++i) {
            const auto range = mesh->ChunkRange(i, n);
            rc.DrawLineSet(lines, boost::optional<const std::vector<ON_Color>&>(colors), boost::none,
                           mesh->normalLineHolders[i], boost::none, std::make_pair(3 * range.first, 3 * range.second));
        }
        if (lit) rc.EnableLighting();
    }
}

}  // namespace Ky
