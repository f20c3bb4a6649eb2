// B-rep faces, edges, vertices and surfaces: faces and edges from the body's cached tessellation (its proxy mesh)
// so that the shaded mesh and the boundary polylines agree, else surfaces as iso-curves and edges as curves.
#include <GL/glew.h>

#include "kyrender/KyvModelDrawer.h"

#include <boost/numeric/conversion/cast.hpp>

#include "DrawStamp.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymCurve.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymVertex.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"
#include "kytessellation/KyaMeshBody.h"
#include "kytessellation/KyaMeshFace.h"

namespace Ky {

namespace {

// Draws faces with their edges and vertices, preferring the body's proxy mesh: a face takes its
// triangles from it and an edge its polyline, so both share the same vertices. Where the mesh has
// nothing for them, the face falls back to iso-curves of its surface and the edge to its curve.
// Drawing descends from face to edge to vertex, and Stamp stops a shape met twice in one pass.
// During a pick, faces, edges and vertices test their own filter and announce themselves with
// PickShape before drawing; a selection draws only the shape asked for, in the selection colour.
constexpr double kProxyMeshSecondKey = 8.0;
constexpr double kCurveTolerance = 0.001;
constexpr int kIsoCurveCount = 5;
constexpr float kVertexPointSize = 7.0f;

using detail::Stamp;

boost::intrusive_ptr<const KyaMeshFace> TessellatedFace(const KymMesh& proxy, const KymFace& face)
{
    const auto* body = dynamic_cast<const KyaMeshBody*>(proxy.GetPrimitive().get());
    // A counted pointer is made from a plain reference, so the face must already be held by
    // another counted pointer; otherwise releasing this one would delete it.
    return body ? body->GetTessellatedFace(boost::intrusive_ptr<const KymFace>(&face)) : nullptr;
}

}  // namespace

boost::intrusive_ptr<KymMesh> KyvModelDrawer::FindProxyMesh(const KymBody& body) const
{
    const double tolerance = m_status->GetRenderMeshDistTol();
    std::pair<ProxyMeshMapKey, boost::intrusive_ptr<KymMesh>> found{ProxyMeshMapKey(0.0, 0.0), nullptr};
    if (body.FindProxyMeshOfSatisfyTolerance(ProxyMeshMapKey(tolerance, kProxyMeshSecondKey), found) && found.second &&
        !(found.first.m_dFirst < tolerance))
        return found.second;
    const KymProxyMeshMap& meshes = body.GetProxyMeshes();
    // A mesh the search did not settle on is still preferred to none. Null is the callers' signal
    // to fall back to surfaces and curves.
    return meshes.empty() ? nullptr : meshes.begin()->second;
}

void KyvModelDrawer::OnDrawFace(boost::intrusive_ptr<KymFace> face)
{
    if (Stamp(*face, this)) return;
    if (!m_pDrawingSelection) {
        // The edges come before the face's own pick filter is tested, because they have a filter
        // of their own: with faces filtered out, they can still be picked.
        for (const auto& loop : face->GetLoops())
            for (const auto& tedge : loop->GetTEdges())
                if (auto edge = tedge->GetEdge()) OnDrawEdge(edge);
    }
    const bool picking = m_pPickOperation && !m_pDrawingSelection;
    if (picking && !GetPickFilter()->m_bFace && !GetPickFilter()->m_bBody) return;
    // True means the face is dealt with, not that something was drawn: a hidden proxy mesh or a
    // refused pick also ends here, without iso-curves.
    if (TryToDrawPolygonFace(face)) return;
    const boost::intrusive_ptr<KymSurface> surface = face->GetSurface();
    if (!surface) return;
    // The iso-curves count for the face, not for whatever shape was announced before it.
    if (picking && !PickShape(face, 1, 0, 0)) return;
    OnDrawSurface(surface);
}

bool KyvModelDrawer::TryToDrawPolygonFace(boost::intrusive_ptr<KymFace> face)
{
    const KymBody* body = face->GetBodyBelongTo();
    if (!body) return false;
    const boost::intrusive_ptr<KymMesh> proxy = FindProxyMesh(*body);
    if (!proxy) return false;
    if (!proxy->IsVisible()) return true;
    const boost::intrusive_ptr<const KyaMeshFace> mesh = TessellatedFace(*proxy, *face);
    if (!mesh) return false;
    if (m_pPickOperation && !m_pDrawingSelection) {
        const auto faces = mesh->GetVertexIndexArray();
        const auto [kind, count] = MeshPickKind(faces ? faces->size() : 0);
        if (!PickShape(face, kind, count, 0)) return true;
    }
    const boost::intrusive_ptr<KymSurface> surface = face->GetSurface();
    if (!surface) return false;
    DisplayCache* cache = FindLinkedDisplayCache(face.get());
    // The cast is null both for a missing cache and for one of another kind; either way a mesh
    // cache takes the face's place in the map. The creator's bare mesh pointer is used only during
    // the link call, while mesh is held here.
    if (!dynamic_cast<MeshDisplayCache*>(cache)) {
        MeshDisplayCacheCreator creator(this, mesh.get());
        cache = LinkDisplayCache(face.get(), &creator);
    }
    OnDrawMeshPrimitiveWithShadingAttr(surface.get(), mesh.get(), cache);
    return true;
}

void KyvModelDrawer::OnDrawEdge(boost::intrusive_ptr<KymEdge> edge)
{
    if (Stamp(*edge, this)) return;
    if (!m_pDrawingSelection && m_status->IsShowVertex()) {
        // The end vertices go first, for they test their own pick filter and must not be lost when
        // the edge's filter returns below.
        for (std::size_t i = 0; i < 2; ++i)
            if (auto vertex = edge->GetVertex(i)) OnDrawVertex(vertex);
    }
    if (m_pPickOperation && !m_pDrawingSelection) {
        if (!GetPickFilter()->m_bEdge && !GetPickFilter()->m_bBody) return;
        if (!PickShape(edge, 1, 0, 0)) return;
    }
    const boost::intrusive_ptr<KymCurve> curve = edge->GetCurve();
    if (!curve) return;
    DisplayCache* cache = FindLinkedDisplayCache(edge.get());
    // Without a creator the edge gets a plain cache, whose geometry holder is all that both ways
    // of drawing below need.
    if (!cache) cache = LinkDisplayCache(edge.get(), nullptr);
    // With lighting and texturing off, the colour set next is what appears on the screen.
    m_pRC->DisableLighting();
    m_pRC->DisableTexture2D();
    if (m_pDrawingSelection)
        glColor4fv(m_selectionColor);
    else
        m_pRC->SetColor(edge->GetColor());
    if (!TryToDrawPolylineEdge(edge, cache->geometry))
        m_pRC->DrawCurve(curve->GetPrimitive().get(), kCurveTolerance, cache->geometry);
}

bool KyvModelDrawer::TryToDrawPolylineEdge(boost::intrusive_ptr<KymEdge> edge, KyvVboHolder& holder)
{
    // A filled buffer is drawn again with an empty point list, which spares the search through the
    // faces. It stays in use until a change of the shape invalidates its cache.
    if (holder.IsValid()) {
        m_pRC->DrawPolyline({}, holder);
        return true;
    }
    for (const KymTEdge* tedge : edge->GetTEdges()) {
        const KymLoop* loop = tedge->GetLoop();
        const KymFace* face = loop ? loop->GetFace() : nullptr;
        const KymBody* body = face ? face->GetBodyBelongTo() : nullptr;
        const boost::intrusive_ptr<KymMesh> proxy = body ? FindProxyMesh(*body) : nullptr;
        // A proxy is found only by way of a face, so face is not null where it is dereferenced.
        const boost::intrusive_ptr<const KyaMeshFace> mesh = proxy ? TessellatedFace(*proxy, *face) : nullptr;
        const auto indices = mesh ? mesh->GetTessellatedEdge(edge) : nullptr;
        // Fewer than two points make no line, so the next face using this edge is tried. The first
        // usable one ends the search, and an edge between two faces is not drawn twice.
        if (!indices || indices->size() < 2) continue;
        const auto vertices = mesh->GetVertexArray();
        std::vector<ON_3dPoint> points;
        points.reserve(indices->size());
        // at throws on an index outside the face's vertex array instead of reading past its end.
        for (std::size_t index : *indices) points.push_back(vertices->at(index));
        m_pRC->DrawPolyline(points, holder);
        return true;
    }
    return false;
}

void KyvModelDrawer::OnDrawSurface(boost::intrusive_ptr<KymSurface> surface)
{
    if (Stamp(*surface, this)) return;
    auto* cache = dynamic_cast<SurfaceDisplayCache*>(FindLinkedDisplayCache(surface.get()));
    if (!cache) {
        SurfaceDisplayCacheCreator creator;
        // The static cast holds because this creator makes a SurfaceDisplayCache and nothing else.
        cache = static_cast<SurfaceDisplayCache*>(LinkDisplayCache(surface.get(), &creator));
    }
    m_pRC->DisableLighting();
    m_pRC->DisableTexture2D();
    // Outside a selection the curves get a third of the surface's alpha by integer division: 255
    // becomes 85.
    ON_Color color = surface->GetColor();
    if (m_pDrawingSelection)
        color.SetFractionalRGBA(m_selectionColor[0], m_selectionColor[1], m_selectionColor[2], m_selectionColor[3]);
    else
        color.SetAlpha(color.Alpha() / 3);
    glColor4ub(static_cast<GLubyte>(color.Red()), static_cast<GLubyte>(color.Green()),
               static_cast<GLubyte>(color.Blue()), static_cast<GLubyte>(color.Alpha()));
    m_pRC->DrawIsoSurface(surface->GetPrimitive().get(), kCurveTolerance, kIsoCurveCount, cache->curves);
}

void KyvModelDrawer::OnDrawVertex(boost::intrusive_ptr<KymVertex> vertex)
{
    if (Stamp(*vertex, this)) return;
    // Drawing a selection bypasses the filter and the announcement, even while a pick operation is
    // set.
    if (m_pPickOperation && !m_pDrawingSelection) {
        if (!GetPickFilter()->m_bVertex && !GetPickFilter()->m_bBody) return;
        if (!PickShape(vertex, 0, 0, 0)) return;
    }
    glPointSize(kVertexPointSize);
    m_pRC->DisableLighting();
    m_pRC->DisableTexture2D();
    if (m_pDrawingSelection)
        glColor4fv(m_selectionColor);
    else
        m_pRC->SetColor(vertex->GetColor());
    m_pRC->DrawPoint(vertex->GetPoint());
}

}  // namespace Ky
