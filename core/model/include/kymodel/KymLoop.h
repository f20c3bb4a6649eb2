#pragma once
#include <list>

#include "kymodel/KymTEdge.h"

namespace Ky {

class KymFace;

// A boundary loop of a face: its trimming edges in loop order.
class KymLoop : public KymBodyObject {
    DECLARE_SERIAL(KymLoop)
    friend class KymModel;
    friend class KymFace;

public:
    using List = std::list<boost::intrusive_ptr<KymLoop>>;

    ~KymLoop() override;  // NOLINT(bugprone-exception-escape): see the definition

    KymFace* GetFace() const { return m_pFace.Get(); }
    const KymTEdge::List& GetTEdges() const { return m_tedges.Get(); }
    void AddTEdge(boost::intrusive_ptr<KymTEdge> tedge);
    void EraseTEdge(boost::intrusive_ptr<KymTEdge> tedge);
    void ClearTEdges();
    // The same trimming edges in reverse order, each running the other way.
    void Reverse();

    void OnParentIsChanged() const override;
    bool DeepCopy(boost::intrusive_ptr<KymLoop> copy, KyuDuplicateMap& map) const;

protected:
    KymLoop() = default;
    void Serialize(CArchive& ar) override;
    void OnFinishDeserialize() override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    void OnSetParentFace(KymFace* pFace, List::iterator position);

    KymMemberWrapper<KymFace*> m_pFace{this, nullptr};
    KymMemberWrapper<List::iterator> m_itInFace{this};
    KymMemberWrapper<KymTEdge::List> m_tedges{this};
};

}  // namespace Ky
