#include "kymodel/KymShape.h"

#include <KymArchiveOperators.h>

#include "ModelSerialize.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"

namespace Ky {

KY_IMPLEMENT_SERIAL_ABSTRACT(KymShape, KymBodyObject, KymSchema)
KY_IMPLEMENT_SERIAL_ABSTRACT(KymShadingShape, KymShape, KymSchema)
IMPLEMENT_SERIAL(KymMesh, KymShadingShape, KymSchema)

boost::intrusive_ptr<KymShape> KymShape::GetNextShape() const
{
    KymBody* pBody = GetParentBody();
    if (!pBody) return nullptr;
    auto next = std::next(m_itInParentBody.Get());
    return next == pBody->GetShapes().end() ? nullptr : *next;
}

boost::intrusive_ptr<KymShape> KymShape::GetPrevShape() const
{
    KymBody* pBody = GetParentBody();
    if (!pBody || m_itInParentBody.Get() == pBody->GetShapes().begin()) return nullptr;
    return *std::prev(m_itInParentBody.Get());
}

void KymShape::OnSetParentBody(KymBody* pBody, KymShapeList::iterator position)
{
    if (KymBody* pOld = m_pParentBody.Get()) {
        m_pParentBody.CountChange();
        pOld->EraseShape(this);
    }
    m_itInParentBody = position;
    m_pParentBody = pBody;
}

void KymShape::OnParentIsChanged() const
{
    SetBodyBelongTo(m_pParentBody.Get());
}

void KymShape::EraseFromParentBody()
{
    if (KymBody* pBody = m_pParentBody.Get()) {
        m_pParentBody.CountChange();
        pBody->EraseShape(this);
    }
    m_pParentBody = nullptr;
}

void KymShape::CollectBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    ON_BoundingBox box;
    if (!CalcBoundingBox(box)) return;
    for (int i = 0; i < 8; ++i) {
        points.emplace_back(static_cast<float>((i & 1) ? box.m_max.x : box.m_min.x),
                            static_cast<float>((i & 2) ? box.m_max.y : box.m_min.y),
                            static_cast<float>((i & 4) ? box.m_max.z : box.m_min.z));
    }
}

bool KymShape::CalcBoundingBox(ON_BoundingBox&) const
{
    return false;
}

bool KymShape::CalcBoundingBoxForCalcScreenZ(ON_BoundingBox& box, const KyvView*) const
{
    return CalcBoundingBox(box);
}

std::wstring KymShape::GetLabelName() const
{
    return m_name.Get().empty() ? MakeLabelName(GetShapeName(), GetUUID()) : m_name.Get();
}

bool KymShape::DeepCopy(boost::intrusive_ptr<KymShape> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymBodyObject::DeepCopy(copy, map);
    copy->m_color = m_color.Get();
    copy->m_name = m_name.Get();
    copy->m_bVisible = m_bVisible.Get();
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymShape::OnDuplicate(KyuDuplicateMap& map,
                                                           boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymShape>(map, std::move(model));
}

void KymShape::Serialize(CArchive& ar)
{
    KymBodyObject::Serialize(ar);
    SerializeValue(ar, m_color.GetUncounted());
    SerializeReference(ar, m_pParentBody.GetUncounted());
    const int minor = StoredMinorVersion(ar);
    if (minor >= 0 && minor < 5) return;
    SerializeValue(ar, m_name.GetUncounted());
    if (minor == 5) return;
    SerializeFlag(ar, m_bVisible.GetUncounted());
}

bool KymShadingShape::DeepCopy(boost::intrusive_ptr<KymShadingShape> copy, KyuDuplicateMap& map) const
{
    bool bOk = KymShape::DeepCopy(copy, map);
    if (const auto& material = m_material.Get()) {
        bOk = DuplicateChildInto(*material, map, copy->GetModel(), [&](const auto& c) { copy->SetMaterial(c); }) && bOk;
    }
    if (const auto& texture = m_texture.Get()) {
        bOk = DuplicateChildInto(*texture, map, copy->GetModel(), [&](const auto& c) { copy->SetTexture(c); }) && bOk;
    }
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymShadingShape::OnDuplicate(KyuDuplicateMap& map,
                                                                  boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymShadingShape>(map, std::move(model));
}

void KymShadingShape::OnTraverseChildren(KyaVisitor& visitor) const
{
    if (const auto& material = m_material.Get()) material->Traverse(visitor);
    if (const auto& texture = m_texture.Get()) texture->Traverse(visitor);
}

void KymShadingShape::Serialize(CArchive& ar)
{
    KymShape::Serialize(ar);
    SerializeReference(ar, m_material.GetUncounted());
}

void KymMesh::CollectBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    const auto& primitive = m_primitive.Get();
    if (!primitive) return;
    const auto vertices = primitive->GetVertexArray();
    if (!vertices) return;
    points.reserve(points.size() + vertices->size());
    for (const ON_3dPoint& v : *vertices) points.emplace_back(ON_3fPoint(v));
}

bool KymMesh::CalcBoundingBox(ON_BoundingBox& box) const
{
    const auto& primitive = m_primitive.Get();
    return primitive && primitive->CalcBoundingBox(box);
}

bool KymMesh::Transform(const ON_Xform& xform, std::set<void*>& visited)
{
    if (!visited.insert(this).second) return true;
    const auto& primitive = m_primitive.Get();
    if (!primitive) return true;
    if (!visited.insert(primitive.get()).second) return true;
    return GetModifiablePrimitive()->Transform(xform, visited);
}

bool KymMesh::DeepCopy(boost::intrusive_ptr<KymMesh> copy, KyuDuplicateMap& map) const
{
    bool bOk = KymShadingShape::DeepCopy(copy, map);
    if (const auto& primitive = m_primitive.Get()) {
        auto primitiveCopy = boost::dynamic_pointer_cast<KyaMesh>(primitive->Duplicate(map));
        if (primitiveCopy)
            copy->SetPrimitive(primitiveCopy);
        else
            bOk = false;
    }
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymMesh::OnDuplicate(KyuDuplicateMap& map,
                                                          boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymMesh>(map, std::move(model));
}

void KymMesh::Serialize(CArchive& ar)
{
    KymShadingShape::Serialize(ar);
    SerializeReference(ar, m_primitive.GetUncounted());
}

}  // namespace Ky
