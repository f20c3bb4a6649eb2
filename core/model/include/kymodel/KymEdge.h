#pragma once
#include <array>
#include <list>

#include "kymodel/KymCurve.h"
#include "kymodel/KymVertex.h"

namespace Ky {

class KymTEdge;

// A B-rep edge: a 3-D curve between two vertices, used by the trimming edges of the faces that
// meet along it; it can also be a free shape of a body.
class KymEdge : public KymShape {
    DECLARE_SERIAL(KymEdge)
    friend class KymModel;
    friend class KymTEdge;
    friend class KymVertex;

public:
    using TEdgeList = std::list<KymTEdge*>;

    ~KymEdge() override;

    const TEdgeList& GetTEdges() const { return m_tedges.Get(); }
    boost::intrusive_ptr<KymVertex> GetVertex(size_t nIndex) const { return m_vertices.Get().at(nIndex); }
    // The end opposite `vertex`; the start for a vertex that is neither end.
    boost::intrusive_ptr<KymVertex> GetOtherSide(boost::intrusive_ptr<const KymVertex> vertex) const;
    boost::intrusive_ptr<KymCurve> GetCurve() const { return m_curve.Get(); }

    void SetVertex(size_t nIndex, boost::intrusive_ptr<KymVertex> vertex);
    void EraseVertex(size_t nIndex);
    void EraseVertex(boost::intrusive_ptr<KymVertex> vertex);
    void SetCurve(boost::intrusive_ptr<KymCurve> curve);
    void EraseCurve();

    void OnParentIsChanged() const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override;
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymEdge> copy, KyuDuplicateMap& map) const;

protected:
    KymEdge() = default;
    void Serialize(CArchive& ar) override;
    void OnFinishDeserialize() override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;
    void OnSetParentBody(KymBody* pBody, KymShapeList::iterator position) override;

private:
    TEdgeList::iterator OnSetParentTEdge(KymTEdge* pTEdge);
    void OnEraseFromParentTEdge(TEdgeList::iterator position);

    KymMemberWrapper<TEdgeList> m_tedges{this};
    KymMemberWrapper<std::array<boost::intrusive_ptr<KymVertex>, 2>> m_vertices{this};
    KymMemberWrapper<std::array<KymVertex::EdgeList::iterator, 2>> m_vertexIterators{this};
    KymMemberWrapper<boost::intrusive_ptr<KymCurve>> m_curve{this};
};

}  // namespace Ky
