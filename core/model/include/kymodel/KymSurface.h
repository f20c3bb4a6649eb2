#pragma once
#include <opennurbs.h>

#include <memory>

#include "kymodel/KymShadingShape.h"

namespace Ky {

class KymFace;

// The shading shape of an openNURBS surface: the underlying surface of one face, or a shape of a
// body, never both. The geometry may be shared with other surface objects.
class KymSurface : public KymShadingShape {
    DECLARE_SERIAL(KymSurface)
    friend class KymModel;
    friend class KymFace;

public:
    KymFace* GetFace() const { return m_pFace.Get(); }
    std::shared_ptr<const ON_Surface> GetPrimitive() const { return m_primitive.Get(); }
    std::shared_ptr<ON_Surface> GetModifiablePrimitive() { return m_primitive.GetModifiable(); }
    void SetPrimitive(std::shared_ptr<ON_Surface> primitive) { m_primitive = std::move(primitive); }
    std::uint32_t GetPrimitiveChangedCount() const { return m_primitive.GetChangedCount(); }

    void OnParentIsChanged() const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"Surface"; }
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymSurface> copy, KyuDuplicateMap& map) const;

protected:
    KymSurface() = default;
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;
    void OnSetParentBody(KymBody* pBody, KymShapeList::iterator position) override;

private:
    void OnSetParentFace(KymFace* pFace);

    KymMemberWrapper<KymFace*> m_pFace{this, nullptr};
    KymMemberWrapper<std::shared_ptr<ON_Surface>> m_primitive{this};
};

}  // namespace Ky
