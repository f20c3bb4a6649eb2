#pragma once
#include <KyaMeshPrimitive.h>

#include "kymodel/KymShadingShape.h"

namespace Ky {

// The shading shape that holds a triangle mesh; several mesh shapes may share one mesh.
class KymMesh : public KymShadingShape {
    DECLARE_SERIAL(KymMesh)
    friend class KymModel;

public:
    boost::intrusive_ptr<const KyaMesh> GetPrimitive() const { return m_primitive.Get(); }
    boost::intrusive_ptr<KyaMesh> GetModifiablePrimitive() { return m_primitive.GetModifiable(); }
    void SetPrimitive(boost::intrusive_ptr<KyaMesh> primitive) { m_primitive = std::move(primitive); }
    std::uint32_t GetPrimitiveChangedCount() const { return m_primitive.GetChangedCount(); }
    void IncPrimitiveChangedCount() { m_primitive.IncChangedCount(); }

    void CollectBoundingPoints(std::vector<ON_3fPoint>& points) const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"Mesh"; }
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymMesh> copy, KyuDuplicateMap& map) const;

protected:
    KymMesh() = default;
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<boost::intrusive_ptr<KyaMesh>> m_primitive{this};
};

}  // namespace Ky
