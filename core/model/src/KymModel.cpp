/*
 * Keeps a registry of plain pointers to a model's objects, while counted references to the root
 * instance and the user objects keep those alive. Objects join when created or read and leave when
 * deleted, and listeners are told of both. Creation, deletion and modification raise a change
 * count, which decides whether a cached bounding box still holds. Since objects point back at
 * their model without owning it, each path that ends a model clears those pointers.
 */
#include "kymodel/KymModel.h"

#include <KymArchive.h>
#include <KymArchiveOperators.h>

#include <algorithm>
#include <stdexcept>

#include "ModelSerialize.h"
#include "ParentInstances.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymUserObject.h"

namespace Ky {

IMPLEMENT_SERIAL(KymModel, KymObject, KymSchema)

KymModel::KymModel() : m_rootInstance(this), m_userObjects(this) {}
KymModel::~KymModel()
{
    // Its objects forget it first: a failed load releases its objects in any order, and some may outlive it.
    for (KymModelObject* pObject : m_objects) pObject->SetModel(nullptr);
    m_objects.clear();
}

boost::intrusive_ptr<KymModel> KymModel::CreateModel()
{
    boost::intrusive_ptr<KymModel> model(new KymModel);
    // Held by a counted pointer before this runs, so a temporary reference to the model made
    // inside cannot drop the count to zero and delete it.
    model->Initialize();
    return model;
}

void KymModel::Initialize()
{
    // Builds the smallest tree: root instance, its assembly, one instance in that and its body.
    // Once the local pointers go, the model holds the root and each level holds the next.
    auto root = Create<KymInstance>();
    root->SetName(L"Root Instance");
    SetRootInstance(root);
    auto assembly = Create<KymAssembly>();
    root->SetChildAssembly(assembly);
    auto work = Create<KymInstance>();
    work->SetName(L"Work body");
    assembly->AddChildInstance(work, false);
    auto body = Create<KymBody>();
    work->SetChildBody(body);
    SetWorkBody(body.get());
    EraseAllUserObjects();
}

boost::intrusive_ptr<KymModelObject> KymModel::Create(boost::intrusive_ptr<const KymModelObject> prototype)
{
    // Only the prototype's runtime class is used, none of its contents; a class that cannot be
    // created dynamically gives null.
    CObject* pNew = prototype->GetRuntimeClass()->CreateObject();
    if (!pNew) return nullptr;
    boost::intrusive_ptr<KymModelObject> object(static_cast<KymModelObject*>(pNew));
    object->SetModel(this);
    OnCreateModelObject(object.get());
    return object;
}

boost::intrusive_ptr<KymInstance> KymModel::GetRootInstance() const
{
    return m_rootInstance.Get();
}
void KymModel::SetRootInstance(boost::intrusive_ptr<KymInstance> instance)
{
    m_rootInstance = std::move(instance);
}

void KymModel::AddUserObject(boost::intrusive_ptr<KymUserObject> object)
{
    auto& list = m_userObjects.GetModifiable();
    // The object goes into the list before it learns its parent, because it is handed its position
    // there, through which EraseUserObject later removes it.
    const auto position = list.insert(list.end(), object);
    m_userObjects.CountChange();
    object->OnSetParent(this, position);
}

void KymModel::EraseUserObject(boost::intrusive_ptr<KymUserObject> object)
{
    if (object->GetParentModel() != this) throw std::invalid_argument("user object of another model");
    m_userObjects.GetModifiable().erase(object->m_itInParentModel);
    object->m_pParentModel = nullptr;
}

void KymModel::EraseAllUserObjects()
{
    auto& list = m_userObjects.GetModifiable();
    // Back pointers go first: clearing the list may delete objects, and those held elsewhere must
    // not keep naming this model.
    for (auto& object : list) object->m_pParentModel = nullptr;
    list.clear();
}

void KymModel::AddEventListener(std::shared_ptr<KymModelEventListener> listener)
{
    m_listeners.insert(std::move(listener));
}

void KymModel::RemoveEventListener(const KymModelEventListener* pListener)
{
    // Only noted here, so a listener that removes itself while being notified does not disturb the
    // walk over the set. Until the next purge it stays in the set and can still be called.
    m_removedListeners.push_back(pListener);
}

void KymModel::RemoveUnusedEventListeners()
{
    if (m_removedListeners.empty()) return;
    // Sorted like the set, the removals need one pass through both. With listeners at 10, 20, 30
    // and removals 20, 20, 40, the first 20 is erased, the second finds 30 and does nothing, and
    // 40 runs to the end.
    std::sort(m_removedListeners.begin(), m_removedListeners.end(), std::less<const void*>());
    auto it = m_listeners.begin();
    for (const KymModelEventListener* p : m_removedListeners) {
        while (it != m_listeners.end() && std::less<const void*>()(it->get(), p)) ++it;
        if (it != m_listeners.end() && it->get() == p) it = m_listeners.erase(it);
    }
    m_removedListeners.clear();
}

template <class F>
void KymModel::NotifyListeners(F&& notify)
{
    RemoveUnusedEventListeners();
    // Listeners added meanwhile join the set in address order; removals wait for the next purge.
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) notify(**it);
}

void KymModel::OnCreateModelObject(KymModelObject* pObject)
{
    pObject->SetModel(this);
    m_objects.insert(pObject);
    NotifyListeners([pObject](KymModelEventListener& l) { l.OnCreateModelObject(pObject); });
    IncChangedCount();
}

void KymModel::AdoptObjects(KymModel& other)
{
    if (&other == this || other.m_objects.empty()) return;
    // Purged first, so that listeners already marked for removal do not block the adoption.
    RemoveUnusedEventListeners();
    if (!m_listeners.empty()) throw std::logic_error("a model with listeners adopts no objects");
    for (KymModelObject* pObject : other.m_objects) {
        pObject->SetModel(this);
        m_objects.insert(pObject);
    }
    // Emptied so that the other model's destructor does not reset the model pointer of objects
    // that now belong here. Its root instance and user object list stay with it.
    other.m_objects.clear();
    other.IncChangedCount();
    IncChangedCount();
}

void KymModel::OnDeleteModelObject(KymModelObject* pObject)
{
    NotifyListeners([pObject](KymModelEventListener& l) { l.OnDeleteModelObject(pObject); });
    m_objects.erase(pObject);
    // Clearing the pointer also keeps the object's destructor from unregistering it a second time
    // after OnDeleteObject has done so.
    pObject->SetModel(nullptr);
    IncChangedCount();
}

void KymModel::OnPreModifyModelObject(KymModelObject*)
{
    IncChangedCount();
}
void KymModel::OnPreModify()
{
    IncChangedCount();
}

void KymModel::OnDeleteObject()
{
    if (IsDeserializing()) {
        // A model that was never finished tells no one, but its objects must not keep pointing at it.
        for (KymModelObject* pObject : m_objects) pObject->SetModel(nullptr);
        m_objects.clear();
        return;
    }
    // Dropping the root first lets objects that only the tree holds unregister themselves; what is
    // still registered afterwards is reported as remaining.
    m_rootInstance = nullptr;
    // A listener may let go of an object it is told about, which then unregisters itself: walk
    // a snapshot and look each object up again.
    const std::vector<KymModelObject*> remaining(m_objects.begin(), m_objects.end());
    for (KymModelObject* pObject : remaining) {
        if (!m_objects.count(pObject)) continue;
        NotifyListeners([pObject](KymModelEventListener& l) { l.OnDeleteModelRemainModelObject(pObject); });
        // An erase that finds nothing means the object went away during the notification, so its
        // pointer must not be touched.
        if (m_objects.erase(pObject)) pObject->SetModel(nullptr);
    }
}

bool KymModel::GetBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const
{
    // One entry for each pair of flags, at index 0 to 3: visible only without proxy mesh is 2. A
    // failed calculation is cached too, and leaves the caller's box alone.
    auto& entry = m_boundingBoxCache[2 * bVisibleOnly + bFromProxyMesh];
    if (entry.m_nChangedCount != GetChangedCount()) {
        entry.m_nChangedCount = GetChangedCount();
        entry.m_bValid = CalcBoundingBox_impl(entry.m_box, bVisibleOnly, bFromProxyMesh);
    }
    if (!entry.m_bValid) return false;
    box = entry.m_box;
    return true;
}

bool KymModel::CalcBoundingBox_impl(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const
{
    const auto& root = m_rootInstance.Get();
    return root ? root->CalcBoundingBox(box, bVisibleOnly, bFromProxyMesh) : true;
}

void KymModel::OnTraverseChildren(KyaVisitor& visitor) const
{
    if (const auto& root = m_rootInstance.Get()) root->Traverse(visitor);
    for (const auto& object : m_userObjects.Get()) object->Traverse(visitor);
}

// Reading fills the list without AddUserObject, so the positions that EraseUserObject relies on
// are set here.
void KymModel::OnFinishDeserialize()
{
    KymObject::OnFinishDeserialize();
    // A damaged document may list a null object, one twice or one that names another model.
    LinkReadList(m_userObjects.GetModifiable(), [this](KymModel::UserObjectList::iterator it) {
        if ((*it)->GetParentModel() != this) return false;
        (*it)->m_itInParentModel = it;
        return true;
    });
}

void KymModel::Serialize(CArchive& ar)
{
    KymObject::Serialize(ar);
    SerializeReference(ar, m_rootInstance.GetUncounted());
    SerializeReference(ar, m_pWorkBody.GetUncounted());
    SerializeValue(ar, m_name.GetUncounted());
    SerializeReferenceList(ar, m_userObjects.GetUncounted());
    if (ar.IsLoading()) {
        // Objects refer to their model by a plain pointer: the archive holds a model read whole until the reader
        // takes it (one whose load failed is released with the rest of that load).
        intrusive_ptr_add_ref(this);
        // The deleter gives back the count taken above instead of deleting the model, which
        // therefore lives on if the reader holds a reference of its own by then.
        AsKymArchive(ar).HoldUntilDestroyed(
            std::shared_ptr<void>(this, [](void* p) { intrusive_ptr_release(static_cast<KymModel*>(p)); }));
    }
}

}  // namespace Ky
