#pragma once
#include <KyuDuplicateMap.h>

#include "kymodel/KymObject.h"

namespace Ky {

class KymModel;

// Base of every object that belongs to a model.
class KymModelObject : public KymObject {
    KY_DECLARE_SERIAL_ABSTRACT(KymModelObject)
    friend class KymModel;

public:
    KymModel* GetModel() const { return m_pModel; }

    boost::intrusive_ptr<KymModelObject> Duplicate(KyuDuplicateMap& map, boost::intrusive_ptr<KymModel> model) const;
    boost::intrusive_ptr<KymModelObject> Duplicate(boost::intrusive_ptr<KymModel> model) const;
    bool DeepCopy(boost::intrusive_ptr<KymModelObject> copy, KyuDuplicateMap& map) const;

    void OnPreModify() override;
    void OnDeleteObject() override;

protected:
    KymModelObject() = default;
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> CreateForDuplicate(boost::intrusive_ptr<KymModel> model) const;
    virtual boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                             boost::intrusive_ptr<KymModel> model) const = 0;

    // The OnDuplicate of every class X: an empty object of the source's class, then X's DeepCopy.
    template <class X>
    boost::intrusive_ptr<KymModelObject> DuplicateAs(KyuDuplicateMap& map, boost::intrusive_ptr<KymModel> model) const
    {
        boost::intrusive_ptr<X> copy(static_cast<X*>(CreateForDuplicate(std::move(model)).get()));
        if (!copy || !static_cast<const X*>(this)->X::DeepCopy(copy, map)) return nullptr;
        return copy;
    }

    // An owned child duplicated through the same map into `model`, typed as the child.
    template <class T>
    static boost::intrusive_ptr<T> DuplicateChild(const T& child, KyuDuplicateMap& map, KymModel* model)
    {
        return boost::intrusive_ptr<T>(static_cast<T*>(child.Duplicate(map, model).get()));
    }

    // Duplicates an owned child and hands the copy to `attach`; false when it cannot be copied or
    // the copy is not of the child's class.
    template <class T, class Attach>
    static bool DuplicateChildInto(const T& child, KyuDuplicateMap& map, KymModel* model, Attach&& attach)
    {
        auto copy = DuplicateChild(child, map, model);
        if (!copy || !copy->IsKindOf(RUNTIME_CLASS(T))) return false;
        attach(copy);
        return true;
    }

private:
    void SetModel(KymModel* pModel) { m_pModel = pModel; }

    KymModel* m_pModel = nullptr;
};

}  // namespace Ky
