#pragma once
#include "kymodel/KymMemberWrapper.h"
#include "kymodel/KymModel.h"

namespace Ky {

// A model object that hangs on the model itself; applications derive their own from it.
class KymUserObject : public KymModelObject {
    DECLARE_SERIAL(KymUserObject)
    friend class KymModel;

public:
    ~KymUserObject() override = default;
    KymModel* GetParentModel() const { return m_pParentModel.Get(); }
    bool DeepCopy(boost::intrusive_ptr<KymUserObject> copy, KyuDuplicateMap& map) const;

protected:
    KymUserObject() = default;
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    void OnSetParent(KymModel* pModel, KymModel::UserObjectList::iterator position);

    KymMemberWrapper<KymModel*> m_pParentModel{this, nullptr};
    KymModel::UserObjectList::iterator m_itInParentModel;
};

}  // namespace Ky
