#pragma once
#include <list>

#include "kymodel/KymEdge.h"
#include "kymodel/KymUVCurve.h"

namespace Ky {

class KymLoop;

// A trimming edge: one use of an edge by a loop, with the edge's curve in the surface's parameter plane.
class KymTEdge : public KymBodyObject {
    DECLARE_SERIAL(KymTEdge)
    friend class KymModel;
    friend class KymLoop;
    friend class KymEdge;

public:
    using List = std::list<boost::intrusive_ptr<KymTEdge>>;

    ~KymTEdge() override;

    bool IsReverse3D() const { return m_bReverse3D.Get(); }
    bool IsDegenerate() const { return m_bDegenerate.Get(); }
    void SetReverse3D(bool bValue) { m_bReverse3D = bValue; }
    void SetDegenerate(bool bValue) { m_bDegenerate = bValue; }
    KymLoop* GetLoop() const { return m_pLoop.Get(); }
    boost::intrusive_ptr<KymUVCurve> GetUVCurve() const { return m_uvCurve.Get(); }
    boost::intrusive_ptr<KymEdge> GetEdge() const { return m_edge.Get(); }

    void SetUVCurve(boost::intrusive_ptr<KymUVCurve> curve);
    void EraseUVCurve();
    void SetEdge(boost::intrusive_ptr<KymEdge> edge);
    void EraseEdge();

    void OnParentIsChanged() const override;
    bool DeepCopy(boost::intrusive_ptr<KymTEdge> copy, KyuDuplicateMap& map) const;

protected:
    KymTEdge() = default;
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    void OnSetParentLoop(KymLoop* pLoop, List::iterator position);

    KymMemberWrapper<bool> m_bReverse3D{this, false};
    KymMemberWrapper<KymLoop*> m_pLoop{this, nullptr};
    KymMemberWrapper<List::iterator> m_itInLoop{this};
    KymMemberWrapper<boost::intrusive_ptr<KymUVCurve>> m_uvCurve{this};
    KymMemberWrapper<boost::intrusive_ptr<KymEdge>> m_edge{this};
    KymMemberWrapper<KymEdge::TEdgeList::iterator> m_itInEdge{this};
    KymMemberWrapper<bool> m_bDegenerate{this, false};
};

}  // namespace Ky
