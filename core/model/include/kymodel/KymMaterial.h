#pragma once
#include <opennurbs.h>

#include <array>
#include <memory>

#include "kymodel/KymMemberWrapper.h"
#include "kymodel/KymModelObject.h"

namespace Ky {

// A front and a back openNURBS material, with process-wide defaults.
class KymMaterial : public KymModelObject {
    DECLARE_SERIAL(KymMaterial)
    friend class KymModel;

public:
    using Materials = std::array<std::shared_ptr<ON_Material>, 2>;

    static void EnableDefaultBackFaceMaterial(bool bEnable) { s_bEnableDefaultBackFaceMaterial = bEnable; }
    static bool IsEnableDefaultBackFaceMaterial() { return s_bEnableDefaultBackFaceMaterial; }
    static const ON_Color& GetDefaultDiffuse(int nSide);
    static const ON_Material& GetDefaultMaterial(int nSide);

    std::shared_ptr<const ON_Material> GetPrimitive(int nSide) const { return m_materials.Get()[nSide]; }
    std::shared_ptr<ON_Material> GetModifiablePrimitive(int nSide) { return m_materials.GetModifiable()[nSide]; }
    void SetDefault(int nSide);

    bool DeepCopy(boost::intrusive_ptr<KymMaterial> copy, KyuDuplicateMap& map) const;

protected:
    KymMaterial();
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    static bool s_bEnableDefaultBackFaceMaterial;
    KymMemberWrapper<Materials> m_materials{this};
};

}  // namespace Ky
