#pragma once
#include "kymodel/KymModelObject.h"

namespace Ky {

class KymBody;

// Base of everything inside a body; its changes are reported to that body.
class KymBodyObject : public KymModelObject {
    KY_DECLARE_SERIAL_ABSTRACT(KymBodyObject)
    friend class KymBody;

public:
    virtual KymBody* GetBodyBelongTo() const { return m_pBodyBelongTo; }
    virtual void OnParentIsChanged() const {}
    void OnPreModify() override;
    bool DeepCopy(boost::intrusive_ptr<KymBodyObject> copy, KyuDuplicateMap& map) const;

protected:
    KymBodyObject() = default;
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;
    void SetBodyBelongTo(KymBody* pBody) const { m_pBodyBelongTo = pBody; }

private:
    mutable KymBody* m_pBodyBelongTo = nullptr;
};

}  // namespace Ky
