#pragma once
#include "kymodel/KymShape.h"

namespace Ky {

// An open sequence of 3-D points drawn as connected segments.
class KymPolyline : public KymShape {
    DECLARE_SERIAL(KymPolyline)
    friend class KymModel;

public:
    const std::vector<ON_3dPoint>& GetPoints() const { return m_points.Get(); }
    std::vector<ON_3dPoint>& GetModifiablePoints() { return m_points.GetModifiable(); }
    void SetPoints(const std::vector<ON_3dPoint>& points);
    float GetLineWidth() const { return m_fLineWidth.Get(); }
    void SetLineWidth(float fWidth) { m_fLineWidth = fWidth; }

    void CollectBoundingPoints(std::vector<ON_3fPoint>& points) const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"Polyline"; }
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymPolyline> copy, KyuDuplicateMap& map) const;

protected:
    KymPolyline() = default;
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::vector<ON_3dPoint>> m_points{this};
    KymMemberWrapper<float> m_fLineWidth{this, 1.0f};
};

}  // namespace Ky
