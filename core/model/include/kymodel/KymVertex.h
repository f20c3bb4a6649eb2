#pragma once
#include <list>

#include "kymodel/KymShape.h"

namespace Ky {

class KymEdge;

// An end of one or more edges, or a free point shape of a body; never both.
class KymVertex : public KymShape {
    DECLARE_SERIAL(KymVertex)
    friend class KymModel;
    friend class KymEdge;

public:
    using EdgeList = std::list<KymEdge*>;

    const ON_3dPoint& GetPoint() const { return m_point.Get(); }
    void SetPoint(const ON_3dPoint& point) { m_point = point; }
    // One entry per end: an edge whose two ends are here is listed twice.
    const EdgeList& GetEdges() const { return m_edges.Get(); }

    void OnParentIsChanged() const override;
    void CollectBoundingPoints(std::vector<ON_3fPoint>& points) const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"Vertex"; }
    std::wstring GetLabelName() const override;
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymVertex> copy, KyuDuplicateMap& map) const;

protected:
    KymVertex() = default;
    void Serialize(CArchive& ar) override;
    void OnFinishDeserialize() override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;
    void OnSetParentBody(KymBody* pBody, KymShapeList::iterator position) override;

private:
    EdgeList::iterator OnSetParentEdge(KymEdge* pEdge);
    void OnEraseFromParentEdge(EdgeList::iterator position);

    KymMemberWrapper<EdgeList> m_edges{this};
    KymMemberWrapper<ON_3dPoint> m_point{this};
};

}  // namespace Ky
