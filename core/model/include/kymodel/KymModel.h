#pragma once
#include <opennurbs.h>

#include <array>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "kymodel/KymMemberWrapper.h"
#include "kymodel/KymModelEventListener.h"
#include "kymodel/KymModelObject.h"

namespace Ky {

class KymInstance;
class KymBody;
class KymUserObject;

// The content of one document: the instance tree, the work body, the user objects, the registry of
// its objects and the listeners that hear of objects created and deleted.
class KymModel : public KymObject {
    DECLARE_SERIAL(KymModel)
    friend class KymModelObject;

public:
    using UserObjectList = std::list<boost::intrusive_ptr<KymUserObject>>;

    ~KymModel() override;
    static boost::intrusive_ptr<KymModel> CreateModel();

    boost::intrusive_ptr<KymModelObject> Create(boost::intrusive_ptr<const KymModelObject> prototype);
    template <class T>
    boost::intrusive_ptr<T> Create()
    {
        boost::intrusive_ptr<T> object(new T);
        object->SetModel(this);
        OnCreateModelObject(object.get());
        return object;
    }

    boost::intrusive_ptr<KymInstance> GetRootInstance() const;
    void SetRootInstance(boost::intrusive_ptr<KymInstance> instance);
    KymBody* GetWorkBody() const { return m_pWorkBody.Get(); }
    void SetWorkBody(KymBody* pBody) { m_pWorkBody = pBody; }
    const std::wstring& GetName() const { return m_name.Get(); }
    void SetName(const std::wstring& name) { m_name = name; }

    const UserObjectList& GetUserObjects() const { return m_userObjects.Get(); }
    void AddUserObject(boost::intrusive_ptr<KymUserObject> object);
    void EraseUserObject(boost::intrusive_ptr<KymUserObject> object);
    void EraseAllUserObjects();

    void AddEventListener(std::shared_ptr<KymModelEventListener> listener);
    void RemoveEventListener(const KymModelEventListener* pListener);

    bool GetBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const;
    // Whether `object` is registered in this model.
    bool IsRegistered(const KymModelObject* pObject) const
    {
        return m_objects.count(const_cast<KymModelObject*>(pObject)) != 0;
    }
    size_t GetRegisteredCount() const { return m_objects.size(); }
    // Takes over every object registered in `other`, its own root structure included, as if each had been
    // created here: parts read on their own threads join the model under construction. A model with listeners
    // would hear of them in no fixed order, so it refuses (std::logic_error).
    void AdoptObjects(KymModel& other);

    void OnPreModify() override;
    void OnDeleteObject() override;
    // Back to the default structure (root instance, assembly, work body), without user objects.
    virtual void Initialize();

protected:
    KymModel();
    void Serialize(CArchive& ar) override;
    void OnFinishDeserialize() override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    bool CalcBoundingBox_impl(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const;

    virtual void OnCreateModelObject(KymModelObject* pObject);
    virtual void OnDeleteModelObject(KymModelObject* pObject);
    virtual void OnPreModifyModelObject(KymModelObject* pObject);

private:
    struct ListenerLess {
        bool operator()(const std::shared_ptr<KymModelEventListener>& a,
                        const std::shared_ptr<KymModelEventListener>& b) const
        {
            return std::less<const void*>()(a.get(), b.get());
        }
    };
    struct BoundingBoxCacheEntry {
        ON_BoundingBox m_box;
        bool m_bValid = false;
        long long m_nChangedCount = 0;
    };
    void RemoveUnusedEventListeners();
    template <class F>
    void NotifyListeners(F&& notify);

    KymMemberWrapper<boost::intrusive_ptr<KymInstance>>
        m_rootInstance;  // set up by the constructor: the pointee is incomplete here
    KymMemberWrapper<KymBody*> m_pWorkBody{this, nullptr};
    KymMemberWrapper<std::wstring> m_name{this, L"Model"};
    std::unordered_set<KymModelObject*> m_objects;
    std::set<std::shared_ptr<KymModelEventListener>, ListenerLess> m_listeners;
    std::vector<const KymModelEventListener*> m_removedListeners;
    KymMemberWrapper<UserObjectList> m_userObjects;  // set up by the constructor: the pointee is incomplete here
    mutable std::array<BoundingBoxCacheEntry, 4> m_boundingBoxCache;
};

}  // namespace Ky
