#pragma once
#include <opennurbs.h>

#include <cstdint>
#include <memory>

#include "kymodel/KymBodyObject.h"
#include "kymodel/KymMemberWrapper.h"

namespace Ky {

// A body object holding an openNURBS curve for the one B-rep object that owns it (an edge holds a
// 3-D curve, a trimming edge a curve in the surface's parameter plane). The geometry may be shared
// with other curve objects. The owner keeps its side of the link; this class keeps the other.
template <class Owner>
class KymOwnedCurve : public KymBodyObject {
public:
    std::shared_ptr<const ON_Curve> GetPrimitive() const { return m_primitive.Get(); }
    std::shared_ptr<ON_Curve> GetModifiablePrimitive() { return m_primitive.GetModifiable(); }
    void SetPrimitive(std::shared_ptr<ON_Curve> primitive) { m_primitive = std::move(primitive); }
    std::uint32_t GetPrimitiveChangedCount() const { return m_primitive.GetChangedCount(); }

    bool CalcBoundingBox(ON_BoundingBox& box) const;
    void OnParentIsChanged() const override;
    bool DeepCopy(boost::intrusive_ptr<KymOwnedCurve> copy, KyuDuplicateMap& map) const;

protected:
    KymOwnedCurve() = default;
    Owner* GetOwner() const { return m_pOwner.Get(); }
    // Becomes the curve of `pOwner`; an owner that held it before lets it go through `release`.
    void OnSetParentOwner(Owner* pOwner, void (Owner::*release)());
    // The owner lets the curve go.
    void OnEraseFromOwner();
    // The owner dies while the curve lives on elsewhere: no pointer to it may remain.
    void OnOwnerDestroyed(const Owner* pOwner);
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}

private:
    KymMemberWrapper<Owner*> m_pOwner{this, nullptr};
    KymMemberWrapper<std::shared_ptr<ON_Curve>> m_primitive{this};
};

}  // namespace Ky
