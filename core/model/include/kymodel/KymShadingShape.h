#pragma once
#include "kymodel/KymMaterial.h"
#include "kymodel/KymShape.h"
#include "kymodel/KymTexture.h"

namespace Ky {

// A shaded shape: drawn with a material and optionally a texture.
class KymShadingShape : public KymShape {
    KY_DECLARE_SERIAL_ABSTRACT(KymShadingShape)

public:
    boost::intrusive_ptr<KymMaterial> GetMaterial() const { return m_material.Get(); }
    boost::intrusive_ptr<KymTexture> GetTexture() const { return m_texture.Get(); }
    void SetMaterial(boost::intrusive_ptr<KymMaterial> material) { m_material = std::move(material); }
    void SetTexture(boost::intrusive_ptr<KymTexture> texture) { m_texture = std::move(texture); }
    std::uint32_t GetMaterialChangedCount() const { return m_material.GetChangedCount(); }
    std::uint32_t GetTextureChangedCount() const { return m_texture.GetChangedCount(); }
    std::wstring GetShapeName() const override { return L"ShadingShape"; }

    bool DeepCopy(boost::intrusive_ptr<KymShadingShape> copy, KyuDuplicateMap& map) const;

protected:
    KymShadingShape() = default;
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<boost::intrusive_ptr<KymMaterial>> m_material{this};
    KymMemberWrapper<boost::intrusive_ptr<KymTexture>> m_texture{this};
};

}  // namespace Ky
