/*
 * Links an edge to its two vertices, its curve and the trimming edges that use it. Vertices and
 * curve are held by counted pointers, while trimming edges appear as raw back links. For each
 * vertex slot the edge keeps the position of its entry in the vertex's own list, so a link can be
 * cut without a search. The body it belongs to is derived from its trimming edges or its parent
 * body in OnParentIsChanged, which passes a change on to the curve and vertices.
 */
#include "kymodel/KymEdge.h"

#include "BackLinks.h"
#include "ModelSerialize.h"
#include "ModelStrings.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTEdge.h"

namespace Ky {

IMPLEMENT_SERIAL(KymEdge, KymShape, KymSchema)

KymEdge::~KymEdge()
{
    if (IsDeserializing()) return;
    // The vertices and the curve may outlive the edge.
    EraseVertex(0);
    EraseVertex(1);
    if (const auto& curve = m_curve.Get()) curve->OnOwnerDestroyed(this);
}

// A vertex that is not on the edge also gets slot 0, and a closed edge with one vertex in both
// slots gives that same vertex back.
boost::intrusive_ptr<KymVertex> KymEdge::GetOtherSide(boost::intrusive_ptr<const KymVertex> vertex) const
{
    return vertex == m_vertices.Get()[0] ? GetVertex(1) : GetVertex(0);
}

void KymEdge::SetVertex(size_t nIndex, boost::intrusive_ptr<KymVertex> vertex)
{
    if (!vertex) throw std::invalid_argument("null vertex");
    // The range check of `at` in EraseVertex throws here for an index above 1, before anything has
    // changed.
    EraseVertex(nIndex);
    m_vertices.GetModifiable().at(nIndex) = vertex;
    // The vertex is told once per slot, so a closed edge registers twice and needs both iterators.
    const auto position = vertex->OnSetParentEdge(this);
    m_vertexIterators.GetModifiable()[nIndex] = position;
    vertex->OnParentIsChanged();
}

void KymEdge::EraseVertex(size_t nIndex)
{
    // The local pointer keeps the vertex alive for its notice after the slot has let go.
    if (const auto vertex = m_vertices.Get().at(nIndex)) {
        m_vertexIterators.CountChange();
        vertex->OnEraseFromParentEdge(m_vertexIterators.Get()[nIndex]);
        m_vertices.GetModifiable()[nIndex] = nullptr;
        vertex->OnParentIsChanged();
        return;
    }
    m_vertices.GetModifiable()[nIndex] = nullptr;
}

void KymEdge::EraseVertex(boost::intrusive_ptr<KymVertex> vertex)
{
    // Both slots are tested because a closed edge holds the vertex twice.
    if (m_vertices.Get()[0] == vertex) EraseVertex(0);
    if (m_vertices.Get()[1] == vertex) EraseVertex(1);
}

void KymEdge::SetCurve(boost::intrusive_ptr<KymCurve> curve)
{
    if (!curve) throw std::invalid_argument("null curve");
    EraseCurve();
    m_curve = curve;
    // The curve receives EraseCurve along with its owner, as the way to make this edge let go of
    // it.
    curve->OnSetParentOwner(this, &KymEdge::EraseCurve);
    curve->OnParentIsChanged();
}

void KymEdge::EraseCurve()
{
    if (const auto curve = m_curve.Get()) curve->OnEraseFromOwner();
    m_curve = nullptr;
}

KymEdge::TEdgeList::iterator KymEdge::OnSetParentTEdge(KymTEdge* pTEdge)
{
    return AppendCounted(m_tedges, pTEdge);
}

void KymEdge::OnEraseFromParentTEdge(TEdgeList::iterator position)
{
    // `position` is dead after this, and the edge may have lost the link that gave it its body, so
    // it works out the body again.
    EraseCounted(m_tedges, position);
    OnParentIsChanged();
}

void KymEdge::OnSetParentBody(KymBody* pBody, KymShapeList::iterator position)
{
    KymShape::OnSetParentBody(pBody, position);
    // A shape of a body is taken out of the B-rep.
    m_tedges.CountChange();
    m_tedges.CountChange();
    // EraseEdge must take its own entry out of m_tedges, or this loop would not end.
    while (!m_tedges.Get().empty()) {
        m_tedges.Get().front()->EraseEdge();
        m_tedges.CountChange();
    }
}

void KymEdge::OnParentIsChanged() const
{
    KymBody* pOld = GetBodyBelongTo();
    KymBody* pNew = nullptr;
    // The first trimming edge with a body decides, and the parent body counts only when none has
    // one. If the first has no body and the second belongs to A, the edge belongs to A.
    for (const KymTEdge* pTEdge : m_tedges.Get()) {
        if (pTEdge && (pNew = pTEdge->GetBodyBelongTo())) break;
    }
    if (!pNew) pNew = GetParentBody();
    // An unchanged body ends the cascade here, before the curve and vertices are told.
    if (pNew == pOld) return;
    SetBodyBelongTo(pNew);
    if (const auto& curve = m_curve.Get()) curve->OnParentIsChanged();
    for (const auto& vertex : m_vertices.Get())
        if (vertex) vertex->OnParentIsChanged();
}

bool KymEdge::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& curve = m_curve.Get();
    return curve && curve->CalcBoundingBox(box);
}

std::wstring KymEdge::GetShapeName() const
{
    return LoadModelString(IDS_KYM_EDGE);
}

bool KymEdge::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    for (const auto& vertex : m_vertices.GetModifiable())
        if (vertex) vertex->Transform(xform, visited);
    if (!m_curve.Get()) return true;
    const auto primitive = m_curve.GetModifiable()->GetModifiablePrimitive();
    // The primitive goes into the set as well as the edge, so one shared by several curves is not
    // moved a second time.
    if (!primitive || !visited.insert(primitive.get()).second) return true;
    return primitive->Transform(xform);
}

void KymEdge::OnTraverseChildren(KyaVisitor& visitor) const
{
    if (const auto& curve = m_curve.Get()) curve->Traverse(visitor);
    for (const auto& vertex : m_vertices.Get())
        if (vertex) vertex->Traverse(visitor);
}

bool KymEdge::DeepCopy(boost::intrusive_ptr<KymEdge> copy, KyuDuplicateMap& map) const
{
    KymShape::DeepCopy(copy, map);
    // Trimming edges register themselves in the copy when they are copied.
    if (const auto& curve = m_curve.Get()) {
        // The first child that fails ends the copy, and children linked so far stay in it.
        if (!DuplicateChildInto(*curve, map, copy->GetModel(), [&](const auto& c) { copy->SetCurve(c); })) return false;
    }
    for (size_t i = 0; i < 2; ++i) {
        const auto& vertex = m_vertices.Get()[i];
        if (vertex &&
            !DuplicateChildInto(*vertex, map, copy->GetModel(), [&](const auto& c) { copy->SetVertex(i, c); }))
            return false;
    }
    return true;
}

boost::intrusive_ptr<KymModelObject> KymEdge::OnDuplicate(KyuDuplicateMap& map,
                                                          boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymEdge>(map, std::move(model));
}

void KymEdge::OnFinishDeserialize()
{
    KymShape::OnFinishDeserialize();
    auto& tedges = m_tedges.GetModifiable();
    // List positions are not archived, so each trimming edge gets the iterator of its entry again.
    for (auto it = tedges.begin(); it != tedges.end(); ++it)
        if (*it) (*it)->m_itInEdge = it;
}

void KymEdge::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    SerializeReferenceList(ar, m_tedges.GetUncounted());
    auto& vertices = m_vertices.GetUncounted();
    SerializeReference(ar, vertices[0]);
    SerializeReference(ar, vertices[1]);
    SerializeReference(ar, m_curve.GetUncounted());
}

}  // namespace Ky
