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
    ~KymModelObject() override;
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

    // Duplicates an owned child through the same map into `model` and hands the copy, typed as the
    // child, to `attach`; false when it cannot be copied or the copy is not of the child's class.
    template <class T, class Attach>
    static bool DuplicateChildInto(const T& child, KyuDuplicateMap& map, KymModel* model, Attach&& attach)
    {
        const auto copy = child.Duplicate(map, model);
        if (!copy || !copy->IsKindOf(RUNTIME_CLASS(T))) return false;
        attach(boost::intrusive_ptr<T>(static_cast<T*>(copy.get())));
        return true;
    }

private:
    void SetModel(KymModel* pModel) { m_pModel = pModel; }

    KymModel* m_pModel = nullptr;
};

}  // namespace Ky
