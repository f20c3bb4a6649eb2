#include "kymodel/KymTEdge.h"

#include "ModelSerialize.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymTEdge, KymBodyObject, KymSchema)

KymTEdge::~KymTEdge()
{
    if (IsDeserializing()) return;
    // The shared edge drops its entry; a UV curve held elsewhere forgets this trimming edge.
    EraseEdge();
    if (const auto& curve = m_uvCurve.Get()) curve->OnOwnerDestroyed(this);
}

void KymTEdge::SetUVCurve(boost::intrusive_ptr<KymUVCurve> curve)
{
    if (!curve) throw std::invalid_argument("null UV curve");
    EraseUVCurve();
    m_uvCurve = curve;
    curve->OnSetParentOwner(this, &KymTEdge::EraseUVCurve);
    curve->OnParentIsChanged();
}

void KymTEdge::EraseUVCurve()
{
    if (const auto curve = m_uvCurve.Get()) curve->OnEraseFromOwner();
    m_uvCurve = nullptr;
}

void KymTEdge::SetEdge(boost::intrusive_ptr<KymEdge> edge)
{
    if (!edge) throw std::invalid_argument("null edge");
    EraseEdge();
    m_edge = edge;
    m_itInEdge = edge->OnSetParentTEdge(this);
    edge->OnParentIsChanged();
}

void KymTEdge::EraseEdge()
{
    if (const auto edge = m_edge.Get()) {
        edge->OnEraseFromParentTEdge(m_itInEdge.Get());
        edge->OnParentIsChanged();
    }
    m_edge = nullptr;
}

void KymTEdge::OnSetParentLoop(KymLoop* pLoop, List::iterator position)
{
    if (KymLoop* pOld = m_pLoop.Get()) {
        m_pLoop.CountChange();
        pOld->EraseTEdge(this);
    }
    m_itInLoop = position;
    m_pLoop = pLoop;
}

void KymTEdge::OnParentIsChanged() const
{
    const KymLoop* pLoop = m_pLoop.Get();
    KymBody* pNew = pLoop ? pLoop->GetBodyBelongTo() : nullptr;
    if (pNew == GetBodyBelongTo()) return;
    SetBodyBelongTo(pNew);
    if (const auto& curve = m_uvCurve.Get()) curve->OnParentIsChanged();
    if (const auto& edge = m_edge.Get()) edge->OnParentIsChanged();
}

void KymTEdge::OnTraverseChildren(KyaVisitor& visitor) const
{
    if (const auto& curve = m_uvCurve.Get()) curve->Traverse(visitor);
    if (const auto& edge = m_edge.Get()) edge->Traverse(visitor);
}

bool KymTEdge::DeepCopy(boost::intrusive_ptr<KymTEdge> copy, KyuDuplicateMap& map) const
{
    KymBodyObject::DeepCopy(copy, map);
    KymModel* pModel = copy->GetModel();
    if (const auto& curve = m_uvCurve.Get()) {
        if (!DuplicateChildInto(*curve, map, pModel, [&](const auto& c) { copy->SetUVCurve(c); })) return false;
    }
    // An edge shared by two trimming edges is copied once through the map; both copies register in it.
    if (const auto& edge = m_edge.Get()) {
        if (!DuplicateChildInto(*edge, map, pModel, [&](const auto& c) { copy->SetEdge(c); })) return false;
    }
    copy->m_bReverse3D = m_bReverse3D.Get();
    copy->m_bDegenerate = m_bDegenerate.Get();
    return true;
}

boost::intrusive_ptr<KymModelObject> KymTEdge::OnDuplicate(KyuDuplicateMap& map,
                                                           boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymTEdge>(map, std::move(model));
}

void KymTEdge::Serialize(CArchive& ar)
{
    KymBodyObject::Serialize(ar);
    SerializeFlag(ar, m_bReverse3D.GetUncounted());
    SerializeReference(ar, m_pLoop.GetUncounted());
    SerializeReference(ar, m_uvCurve.GetUncounted());
    SerializeReference(ar, m_edge.GetUncounted());
    SerializeFlag(ar, m_bDegenerate.GetUncounted());
}

}  // namespace Ky
