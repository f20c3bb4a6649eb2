#pragma once
#include <kymodel/KymObject.h>

#include <unordered_set>

namespace Ky {

class KymModel;

// Finishes a load: FinishDeserialize once on every object of the model, parents before children.
class KywBackIteratorResolver : public KymObjectFriend, public KyaVisitor {
public:
    bool Visit(boost::intrusive_ptr<KymObject> object) override;
    void Leave(boost::intrusive_ptr<KymObject>) override {}

    // Walks `model` with a fresh resolver.
    static void Resolve(KymModel& model);

private:
    // An object reached twice (a body placed by two instances, a shared material) is finished once.
    std::unordered_set<const KymObject*> m_finished;
};

}  // namespace Ky
