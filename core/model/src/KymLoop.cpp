/*
 * Keeps the ordered trimming edges of a loop, where each edge also stores its parent and its
 * position in the list. Adding and erasing bring the list and the edge's parent link into step,
 * then tell the edge, so that the body it belongs to can follow. Body changes travel downwards: a
 * loop takes the body of its face and passes the news to its edges.
 */
#include "kymodel/KymLoop.h"

#include <algorithm>

#include "BackLinks.h"
#include "ModelSerialize.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymLoop, KymBodyObject, KymSchema)

// NOLINTNEXTLINE(bugprone-exception-escape): it erases only its own trimming edges; the erase throws for another's.
KymLoop::~KymLoop()
{
    // Erasing goes through positions that OnFinishDeserialize sets, so a loop still being read
    // must not try it.
    if (IsDeserializing()) return;
    ClearTEdges();
}

void KymLoop::AddTEdge(boost::intrusive_ptr<KymTEdge> tedge)
{
    if (!tedge) throw std::invalid_argument("null trimming edge");
    const auto position = AppendCounted(m_tedges, tedge);
    tedge->OnSetParentLoop(this, position);
    tedge->OnParentIsChanged();
}

void KymLoop::EraseTEdge(boost::intrusive_ptr<KymTEdge> tedge)
{
    if (tedge->GetLoop() != this) throw std::invalid_argument("trimming edge of another loop");
    // The parent check comes first because the stored position is valid only in its own loop's
    // list.
    EraseCounted(m_tedges, tedge->m_itInLoop.Get());
    tedge->m_pLoop = nullptr;
    tedge->OnParentIsChanged();
}

void KymLoop::ClearTEdges()
{
    while (!m_tedges.Get().empty()) EraseTEdge(m_tedges.Get().front());
}

void KymLoop::Reverse()
{
    // Walks a copy, since erasing and adding change the member list. Order and curves turn
    // together so that ends still meet: curves A to B, B to C become C to B, B to A.
    KymTEdge::List tedges = m_tedges.Get();
    for (const auto& tedge : tedges) {
        if (!tedge->IsDegenerate()) tedge->SetReverse3D(!tedge->IsReverse3D());
        const auto& curve = tedge->GetUVCurve();
        if (curve && curve->GetPrimitive()) curve->GetModifiablePrimitive()->Reverse();
    }
    for (const auto& tedge : tedges) EraseTEdge(tedge);
    std::reverse(tedges.begin(), tedges.end());
    for (const auto& tedge : tedges) AddTEdge(tedge);
}

void KymLoop::OnSetParentFace(KymFace* pFace, List::iterator position)
{
    // The old face is left while m_pFace and m_itInFace still describe the place there.
    if (KymFace* pOld = m_pFace.Get()) pOld->EraseLoop(this);
    m_itInFace = position;
    m_pFace = pFace;
}

void KymLoop::OnParentIsChanged() const
{
    const KymFace* pFace = m_pFace.Get();
    KymBody* pNew = pFace ? pFace->GetBodyBelongTo() : nullptr;
    // An unchanged body ends the walk here, so edges are told only when it differs; no face means
    // no body.
    if (pNew == GetBodyBelongTo()) return;
    SetBodyBelongTo(pNew);
    for (const auto& tedge : m_tedges.Get()) tedge->OnParentIsChanged();
}

void KymLoop::OnTraverseChildren(KyaVisitor& visitor) const
{
    for (const auto& tedge : m_tedges.Get()) tedge->Traverse(visitor);
}

bool KymLoop::DeepCopy(boost::intrusive_ptr<KymLoop> copy, KyuDuplicateMap& map) const
{
    KymBodyObject::DeepCopy(copy, map);
    for (const auto& tedge : m_tedges.Get()) {
        if (!DuplicateChildInto(*tedge, map, copy->GetModel(), [&](const auto& c) { copy->AddTEdge(c); })) return false;
    }
    return true;
}

boost::intrusive_ptr<KymModelObject> KymLoop::OnDuplicate(KyuDuplicateMap& map,
                                                          boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymLoop>(map, std::move(model));
}

void KymLoop::OnFinishDeserialize()
{
    KymBodyObject::OnFinishDeserialize();
    auto& tedges = m_tedges.GetModifiable();
    for (auto it = tedges.begin(); it != tedges.end(); ++it) (*it)->m_itInLoop = it;
}

void KymLoop::Serialize(CArchive& ar)
{
    KymBodyObject::Serialize(ar);
    SerializeReference(ar, m_pFace.GetUncounted());
    SerializeReferenceList(ar, m_tedges.GetUncounted());
}

}  // namespace Ky
