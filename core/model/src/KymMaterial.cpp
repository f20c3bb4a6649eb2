/*
 * Holds up to two shared materials, index 0 for the front and 1 for the back, where an empty
 * pointer means the side has none. New objects start from common defaults, and copying keeps the
 * sharing between sides that pointed at the same data. An nSide passed in must be 0 or 1, as it
 * indexes the arrays directly.
 */
#include "kymodel/KymMaterial.h"

#include <KymArchiveOperators.h>

#include <array>

#include "ModelSerialize.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymMaterial, KymModelObject, KymSchema)

bool KymMaterial::s_bEnableDefaultBackFaceMaterial = false;

const ON_Color& KymMaterial::GetDefaultDiffuse(int nSide)
{
    static const ON_Color colors[2] = {ON_Color(118, 94, 22, 255), ON_Color(0, 0, 127, 255)};
    return colors[nSide];
}

const ON_Material& KymMaterial::GetDefaultMaterial(int nSide)
{
    // Made once, under the language's guard: parts are read into their models on several threads at once.
    static const std::array<ON_Material, 2> materials = [] {
        std::array<ON_Material, 2> made;
        for (int side = 0; side < 2; ++side) {
            made[side].Default();
            made[side].SetDiffuse(GetDefaultDiffuse(side));
            made[side].SetShine(80.64);
            made[side].SetSpecular(ON_Color(128, 128, 128, 255));
        }
        return made;
    }();
    return materials[nSide];
}

KymMaterial::KymMaterial()
{
    SetDefault(0);
    // The switch is read at construction, so changing it leaves existing materials as they are;
    // while it is off, the back side starts empty.
    if (s_bEnableDefaultBackFaceMaterial) SetDefault(1);
}

void KymMaterial::SetDefault(int nSide)
{
    // A side that exists is overwritten in place, so all holders of that pointer see the defaults;
    // an empty one gets its own copy, which keeps later edits away from the common default.
    auto& material = m_materials.GetModifiable()[nSide];
    if (material)
        *material = GetDefaultMaterial(nSide);
    else
        material = std::make_shared<ON_Material>(GetDefaultMaterial(nSide));
}

bool KymMaterial::DeepCopy(boost::intrusive_ptr<KymMaterial> copy, KyuDuplicateMap& map) const
{
    if (!KymModelObject::DeepCopy(copy, map)) return false;
    for (int side = 0; side < 2; ++side) {
        const auto& source = m_materials.Get()[side];
        if (!source) continue;
        std::shared_ptr<ON_Material> sideCopy;
        // The map is keyed by the source's address: two sides that share one ON_Material get one
        // shared copy, so a later edit still reaches both.
        if (!map.FindShared(source.get(), sideCopy)) {
            sideCopy = std::make_shared<ON_Material>(*source);
            map.InsertShared(source.get(), sideCopy);
        }
        copy->m_materials.GetModifiable()[side] = sideCopy;
    }
    return true;
}

boost::intrusive_ptr<KymModelObject> KymMaterial::OnDuplicate(KyuDuplicateMap& map,
                                                              boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymMaterial>(map, std::move(model));
}

void KymMaterial::Serialize(CArchive& ar)
{
    KymModelObject::Serialize(ar);
    auto& materials = m_materials.GetUncounted();
    ar& materials[0];
    ar& materials[1];
    // The stored form has no empty side: an empty back side is stored as the default material,
    // so one that reads back as the default was empty.
    if (ar.IsLoading() && materials[1] && materials[1]->Compare(ON_Material()) == 0) materials[1].reset();
}

}  // namespace Ky
