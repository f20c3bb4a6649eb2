/*
 * Holds a face's loops and its surface and keeps their back pointers to the face in step. The face
 * belongs to its parent body, and OnParentIsChanged passes a change of body down to surface and
 * loops. Transform moves the surface and the edges reached through the loops but leaves the trim
 * curves alone, whereas Reverse changes them because it alters the surface's parameters. Boxes
 * come from the surface, or from the face's part of a cached body mesh with the surface as
 * fallback.
 */
#include "kymodel/KymFace.h"

#include <vector>

#include "BackLinks.h"
#include "ModelSerialize.h"
#include "ModelStrings.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/ModelHooks.h"

namespace Ky {

IMPLEMENT_SERIAL(KymFace, KymShape, KymSchema)

// NOLINTNEXTLINE(bugprone-exception-escape): it erases only its own loops and surface; the erase throws for another's.
KymFace::~KymFace()
{
    if (IsDeserializing()) return;
    // Loops and the surface may outlive the face.
    ClearLoops();
    EraseSurface();
}

void KymFace::AddLoop(boost::intrusive_ptr<KymLoop> loop)
{
    if (!loop) throw std::invalid_argument("null loop");
    // The loop stores this position, which EraseLoop later uses to remove it without a search.
    const auto position = AppendCounted(m_loops, loop);
    loop->OnSetParentFace(this, position);
    loop->OnParentIsChanged();
}

void KymFace::EraseLoop(boost::intrusive_ptr<KymLoop> loop)
{
    // The stored position is valid only in the list of the loop's own face, so a loop of another
    // face must not get past here.
    if (loop->GetFace() != this) throw std::invalid_argument("loop of another face");
    EraseCounted(m_loops, loop->m_itInFace.Get());
    // Cleared before the notice, so that the loop no longer finds this face. The by-value pointer
    // keeps the loop alive after its list entry is gone.
    loop->m_pFace = nullptr;
    loop->OnParentIsChanged();
}

void KymFace::ClearLoops()
{
    while (!m_loops.Get().empty()) EraseLoop(m_loops.Get().front());
}

void KymFace::SetSurface(boost::intrusive_ptr<KymSurface> surface)
{
    if (!surface) throw std::invalid_argument("null surface");
    // The old surface is released first. Setting the same surface again works, as the argument
    // holds it until it is linked anew.
    EraseSurface();
    m_surface = surface;
    surface->OnSetParentFace(this);
    surface->OnParentIsChanged();
}

void KymFace::EraseSurface()
{
    if (const auto surface = m_surface.Get()) {
        surface->m_pFace = nullptr;
        surface->OnParentIsChanged();
    }
    m_surface = nullptr;
}

bool KymFace::Reverse()
{
    if (!m_surface.Get()) return false;
    if (const auto primitive = m_surface.Get()->GetModifiablePrimitive()) primitive->Reverse(0);
    // The trim curves follow the surface's mirrored u parameter.
    ON_Xform mirror;
    // A u domain of [2, 5] becomes [-5, -2] when reversed, so a trim point (3, 1) has to move to
    // (-3, 1).
    mirror.Scale(-1.0, 1.0, 1.0);
    for (const auto& loop : m_loops.Get()) {
        for (const auto& tedge : loop->GetTEdges()) {
            const auto curve = tedge->GetUVCurve();
            if (curve && curve->GetPrimitive()) curve->GetModifiablePrimitive()->Transform(mirror);
        }
    }
    // Mirroring turns a counter-clockwise loop clockwise, so each loop is reversed to restore its
    // sense.
    for (const auto& loop : m_loops.Get()) loop->Reverse();
    return true;
}

void KymFace::OnParentIsChanged() const
{
    KymBody* pNew = GetParentBody();
    // Surface and loops are told only when the body has really changed, and after the face has
    // stored the new one.
    if (pNew == GetBodyBelongTo()) return;
    SetBodyBelongTo(pNew);
    if (const auto& surface = m_surface.Get()) surface->OnParentIsChanged();
    for (const auto& loop : m_loops.Get()) loop->OnParentIsChanged();
}

bool KymFace::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& surface = m_surface.Get();
    return surface && surface->CalcBoundingBox(box);
}

namespace {

// This face's mesh in the body's first (finest) cached tessellation, when that is a body mesh.
boost::intrusive_ptr<const KyaMesh> ProxyFaceMesh(const KymFace& face)
{
    const KymBody* body = face.GetParentBody();
    // A face outside a body, an empty cache or an entry without a primitive gives null, and the
    // callers then fall back to other geometry.
    if (!body || body->GetProxyMeshes().empty()) return nullptr;
    const auto& mesh = body->GetProxyMeshes().begin()->second;
    const auto primitive = mesh ? mesh->GetPrimitive() : nullptr;
    if (!primitive) return nullptr;
    return FaceMeshInBodyHook()(*primitive, face);
}

}  // namespace

bool KymFace::CalcBoundingBoxFromProxyMesh(ON_BoundingBox& box) const
{
    if (const auto faceMesh = ProxyFaceMesh(*this)) return faceMesh->CalcBoundingBox(box);
    return CalcBoundingBox(box);
}

// Without a face mesh the base class supplies the points; a face mesh with no vertex array adds
// none. Vertices are narrowed from double to float and appended, so points already collected stay.
void KymFace::CollectBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    const auto faceMesh = ProxyFaceMesh(*this);
    if (!faceMesh) {
        KymShape::CollectBoundingPoints(points);
        return;
    }
    if (const auto vertices = faceMesh->GetVertexArray())
        for (const ON_3dPoint& v : *vertices) points.emplace_back(ON_3fPoint(v));
}

std::wstring KymFace::GetShapeName() const
{
    return LoadModelString(IDS_KYM_FACE);
}

bool KymFace::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    bool bOk = true;
    for (const auto& loop : m_loops.GetModifiable()) {
        // The edges are gathered as counted pointers before the first one moves. A seam edge used
        // by two trimming edges is listed twice, but `visited` lets it move once.
        std::vector<boost::intrusive_ptr<KymEdge>> edges;
        for (const auto& tedge : loop->GetTEdges())
            if (auto edge = tedge->GetEdge()) edges.push_back(std::move(edge));
        // A failed edge is remembered in bOk without holding back the other edges or the surface.
        for (const auto& edge : edges) bOk = edge->Transform(xform, visited) && bOk;
    }
    // Loops and UV curves live in the surface's parameter plane and do not move.
    if (!m_surface.Get()) return bOk;
    return m_surface.GetModifiable()->Transform(xform, visited) && bOk;
}

void KymFace::OnTraverseChildren(KyaVisitor& visitor) const
{
    if (const auto& surface = m_surface.Get()) surface->Traverse(visitor);
    for (const auto& loop : m_loops.Get()) loop->Traverse(visitor);
}

bool KymFace::DeepCopy(boost::intrusive_ptr<KymFace> copy, KyuDuplicateMap& map) const
{
    KymShape::DeepCopy(copy, map);
    KymModel* pModel = copy->GetModel();
    for (const auto& loop : m_loops.Get()) {
        // AddLoop appends, so the copy keeps the loop order. A failure returns at once and leaves
        // the loops added so far in the copy.
        if (!DuplicateChildInto(*loop, map, pModel, [&](const auto& c) { copy->AddLoop(c); })) return false;
    }
    if (const auto& surface = m_surface.Get()) {
        if (!DuplicateChildInto(*surface, map, pModel, [&](const auto& c) { copy->SetSurface(c); })) return false;
    }
    return true;
}

boost::intrusive_ptr<KymModelObject> KymFace::OnDuplicate(KyuDuplicateMap& map,
                                                          boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymFace>(map, std::move(model));
}

void KymFace::OnFinishDeserialize()
{
    KymShape::OnFinishDeserialize();
    auto& loops = m_loops.GetModifiable();
    // EraseLoop depends on these positions, which the archive does not hold.
    for (auto it = loops.begin(); it != loops.end(); ++it) (*it)->m_itInFace = it;
}

void KymFace::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    // Loops come before the surface in the archive, for loading and storing alike.
    SerializeReferenceList(ar, m_loops.GetUncounted());
    SerializeReference(ar, m_surface.GetUncounted());
}

}  // namespace Ky
