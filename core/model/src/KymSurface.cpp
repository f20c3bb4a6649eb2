#include "kymodel/KymSurface.h"

#include "ModelSerialize.h"
#include "SharedGeometry.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymSurface, KymShadingShape, KymSchema)

void KymSurface::OnSetParentFace(KymFace* pFace)
{
    // A face's surface is no shape of a body and belongs to one face only.
    EraseFromParentBody();
    if (KymFace* pOld = m_pFace.Get()) {
        m_pFace.CountChange();
        pOld->EraseSurface();
    }
    m_pFace = pFace;
}

void KymSurface::OnSetParentBody(KymBody* pBody, KymShapeList::iterator position)
{
    KymShape::OnSetParentBody(pBody, position);
    if (KymFace* pFace = m_pFace.Get()) {
        m_pFace.CountChange();
        pFace->EraseSurface();
    }
}

void KymSurface::OnParentIsChanged() const
{
    const KymFace* pFace = m_pFace.Get();
    SetBodyBelongTo(pFace ? pFace->GetBodyBelongTo() : GetParentBody());
}

bool KymSurface::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& primitive = m_primitive.Get();
    if (!primitive) return false;
    box = primitive->BoundingBox();
    return true;
}

bool KymSurface::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    const auto& primitive = m_primitive.Get();
    if (!primitive || !visited.insert(primitive.get()).second) return true;
    return GetModifiablePrimitive()->Transform(xform);
}

bool KymSurface::DeepCopy(boost::intrusive_ptr<KymSurface> copy, KyuDuplicateMap& map) const
{
    KymShadingShape::DeepCopy(copy, map);
    // The face's copy attaches this copy itself.
    const auto& primitive = m_primitive.Get();
    if (!primitive) return true;
    std::shared_ptr<ON_Surface> primitiveCopy;
    if (!DuplicateSharedGeometry(primitive, map, primitiveCopy)) return false;
    copy->m_primitive = primitiveCopy;
    return true;
}

boost::intrusive_ptr<KymModelObject> KymSurface::OnDuplicate(KyuDuplicateMap& map,
                                                             boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymSurface>(map, std::move(model));
}

void KymSurface::Serialize(CArchive& ar)
{
    KymShadingShape::Serialize(ar);
    SerializeReference(ar, m_pFace.GetUncounted());
    ar& m_primitive.GetUncounted();
}

}  // namespace Ky
