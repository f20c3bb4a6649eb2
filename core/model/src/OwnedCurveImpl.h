#pragma once
// The members of KymOwnedCurve, instantiated once for each owner class.
#include "ModelSerialize.h"
#include "SharedGeometry.h"
#include "kymodel/KymOwnedCurve.h"

namespace Ky {

template <class Owner>
bool KymOwnedCurve<Owner>::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& primitive = m_primitive.Get();
    if (!primitive) return false;
    box = primitive->BoundingBox();
    return true;
}

template <class Owner>
void KymOwnedCurve<Owner>::OnParentIsChanged() const
{
    const Owner* pOwner = m_pOwner.Get();
    SetBodyBelongTo(pOwner ? pOwner->GetBodyBelongTo() : nullptr);
}

template <class Owner>
bool KymOwnedCurve<Owner>::DeepCopy(boost::intrusive_ptr<KymOwnedCurve> copy, KyuDuplicateMap& map) const
{
    KymBodyObject::DeepCopy(copy, map);
    const auto& primitive = m_primitive.Get();
    if (!primitive) return true;
    std::shared_ptr<ON_Curve> primitiveCopy;
    if (!DuplicateSharedGeometry(primitive, map, primitiveCopy)) return false;
    copy->m_primitive = primitiveCopy;
    return true;
}

template <class Owner>
void KymOwnedCurve<Owner>::OnSetParentOwner(Owner* pOwner, void (Owner::*release)())
{
    if (Owner* pOld = m_pOwner.Get()) {
        m_pOwner.CountChange();
        (pOld->*release)();
    }
    m_pOwner = pOwner;
}

template <class Owner>
void KymOwnedCurve<Owner>::OnEraseFromOwner()
{
    m_pOwner = nullptr;
    OnParentIsChanged();
}

template <class Owner>
void KymOwnedCurve<Owner>::OnOwnerDestroyed(const Owner* pOwner)
{
    if (m_pOwner.Get() != pOwner) return;
    m_pOwner.GetUncounted() = nullptr;
    SetBodyBelongTo(nullptr);
}

template <class Owner>
void KymOwnedCurve<Owner>::Serialize(CArchive& ar)
{
    KymBodyObject::Serialize(ar);
    SerializeReference(ar, m_pOwner.GetUncounted());
    ar& m_primitive.GetUncounted();
}

}  // namespace Ky
