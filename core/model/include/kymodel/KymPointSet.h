#pragma once
#include "kymodel/KymShape.h"

namespace Ky {

// A point cloud with optional normals, colours and segment labels, index-aligned with the points.
class KymPointSet : public KymShape {
    DECLARE_SERIAL(KymPointSet)
    friend class KymModel;

public:
    ~KymPointSet() override;

    const std::vector<ON_3fPoint>& GetPoints() const { return m_points.Get(); }
    const std::vector<ON_3fVector>& GetNormals() const { return m_normals.Get(); }
    const std::vector<ON_Color>& GetColors() const { return m_colors.Get(); }
    const std::vector<unsigned short>& GetSegments() const { return m_segments.Get(); }
    std::vector<ON_3fPoint>& GetModifiablePoints() { return m_points.GetModifiable(); }
    std::vector<ON_3fVector>& GetModifiableNormals() { return m_normals.GetModifiable(); }
    std::vector<ON_Color>& GetModifiableColors() { return m_colors.GetModifiable(); }
    std::vector<unsigned short>& GetModifiableSegments() { return m_segments.GetModifiable(); }
    void SetPoints(const std::vector<ON_3fPoint>& points) { m_points = points; }
    void SetNormals(const std::vector<ON_3fVector>& normals) { m_normals = normals; }
    void SetColors(const std::vector<ON_Color>& colors) { m_colors = colors; }
    void SetSegments(const std::vector<unsigned short>& segments) { m_segments = segments; }
    // Removes the points at `indices`, read as an ascending list, with their normals, colours and
    // labels (a single label shared by the whole set stays); returns the number of points left.
    size_t DeletePoints(const std::vector<size_t>& indices);

    void CollectBoundingPoints(std::vector<ON_3fPoint>& points) const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"PointSet"; }
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymPointSet> copy, KyuDuplicateMap& map) const;

protected:
    KymPointSet() = default;
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::vector<ON_3fPoint>> m_points{this};
    KymMemberWrapper<std::vector<ON_3fVector>> m_normals{this};
    KymMemberWrapper<std::vector<ON_Color>> m_colors{this};
    KymMemberWrapper<std::vector<unsigned short>> m_segments{this};
};

}  // namespace Ky
