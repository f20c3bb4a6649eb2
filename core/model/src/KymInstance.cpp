#include "kymodel/KymInstance.h"

#include <KymArchiveOperators.h>

#include "ModelSerialize.h"
#include "ParentInstances.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymModel.h"

#include <unordered_map>
#include <unordered_set>

namespace Ky {

IMPLEMENT_SERIAL(KymInstance, KymModelObject, KymSchema)
IMPLEMENT_SERIAL(KymAssembly, KymModelObject, KymSchema)

struct KymInstance::LoadedTree {
    std::vector<KymInstance*> instances;
    std::vector<KymAssembly*> assemblies;
    std::vector<KymBody*> bodies;
};

KymInstance::LoadedTree& KymInstance::TrackLoadedTree(CArchive& ar)
{
    auto& archive = AsKymArchive(ar);
    return *archive.GetLoadState<LoadedTree>([&archive] {
        auto made = std::make_shared<LoadedTree>();
        archive.AtEndOfLoad([made, &archive] {
            CutOwnershipCycles(made->instances);
            ReleaseUnownedAssemblies(made->instances, made->assemblies, archive);
            ReleaseUnownedInstances(*made, archive);
        });
        return made;
    });
}

KymInstance::KymInstance() : m_childBody(this), m_childAssembly(this) {}

KymInstance::~KymInstance()
{
    if (!IsDeserializing()) {
        EraseChild();
        return;
    }
    // Let go before its links were resolved (a damaged document's assembly that lists it but is not its parent
    // drops it then): its child's parent list, plain pointers, still names it, and its position there is not set.
    if (const auto& body = m_childBody.Get()) body->m_parentInstances.GetUncounted().remove(this);
    if (const auto& assembly = m_childAssembly.Get()) assembly->m_parentInstances.GetUncounted().remove(this);
}

boost::intrusive_ptr<KymBody> KymInstance::GetChildBody() const
{
    return m_childBody.Get();
}
boost::intrusive_ptr<KymAssembly> KymInstance::GetChildAssembly() const
{
    return m_childAssembly.Get();
}

void KymInstance::SetChildBody(boost::intrusive_ptr<KymBody> body)
{
    if (!body) throw std::invalid_argument("null child body");
    EraseChild();
    m_childBody = body;
    m_itInChildParents = body->OnSetParentInstance(this);
}

void KymInstance::SetChildAssembly(boost::intrusive_ptr<KymAssembly> assembly)
{
    if (!assembly) throw std::invalid_argument("null child assembly");
    EraseChild();
    m_childAssembly = assembly;
    m_itInChildParents = assembly->OnSetParentInstance(this);
}

void KymInstance::EraseChild()
{
    if (const auto body = m_childBody.Get()) {
        m_childBody.CountChange();
        body->OnEraseFromParentInstance(this);
        m_childBody = nullptr;
    } else if (const auto assembly = m_childAssembly.Get()) {
        m_childAssembly.CountChange();
        assembly->OnEraseFromParentInstance(this);
        m_childAssembly = nullptr;
    }
}

void KymInstance::OnSetParentAssembly(KymAssembly* pAssembly, KymInstanceList::iterator position)
{
    if (KymAssembly* pOld = m_pParentAssembly.Get()) pOld->EraseChildInstance(this);
    m_pParentAssembly = pAssembly;
    m_itInParentAssembly = position;
}

void KymInstance::CutOwnershipCycles(const std::vector<KymInstance*>& instances)
{
    // A damaged document can make an assembly own, through its instances, an instance of itself: that loop of
    // counted references would never be released and no walk of the tree would end. A depth-first walk over the
    // ownership links cuts every link back into the assemblies on its current path.
    enum class Mark : unsigned char { OnPath, Done };
    std::unordered_map<const KymAssembly*, Mark> marks;
    struct Step {
        KymAssembly* assembly;
        KymInstanceList::const_iterator next;
    };
    std::vector<Step> path;  // explicit: a deep tree must not need a deep stack
    const auto enter = [&](KymInstance& instance) {
        KymAssembly* child = instance.m_childAssembly.Get().get();
        if (!child) return;
        const auto [mark, bFresh] = marks.try_emplace(child, Mark::OnPath);
        if (bFresh)
            path.push_back({child, child->m_childInstances.Get().begin()});
        else if (mark->second == Mark::OnPath)
            instance.CutChildAssemblyWhileLoading();
    };
    for (KymInstance* start : instances) {
        enter(*start);
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next == step.assembly->m_childInstances.Get().end()) {
                marks[step.assembly] = Mark::Done;
                path.pop_back();
                continue;
            }
            KymInstance* instance = (step.next++)->get();
            if (instance) enter(*instance);
        }
    }
}

void KymInstance::ReleaseUnownedAssemblies(const std::vector<KymInstance*>& instances,
                                           const std::vector<KymAssembly*>& assemblies, const KymArchive& archive)
{
    // A damaged document can name, as an instance's parent, an assembly that no instance owns: only plain pointers
    // refer to it, so the load would leave it to the reader, who never takes it, and it would keep its children
    // alive. Unlink it from both sides and mark it taken, so that the end of the load lets it go.
    std::unordered_set<const KymAssembly*> owned;
    for (const KymInstance* instance : instances)
        if (const auto& child = instance->m_childAssembly.Get()) owned.insert(child.get());
    for (KymAssembly* assembly : assemblies) {
        if (owned.count(assembly) || archive.IsOutermostLoaded(assembly)) continue;
        for (KymInstance* instance : instances)
            if (instance->m_pParentAssembly.Get() == assembly) instance->m_pParentAssembly.GetUncounted() = nullptr;
        for (const auto& child : assembly->m_childInstances.Get())
            if (child && child->m_pParentAssembly.Get() == assembly) child->m_pParentAssembly.GetUncounted() = nullptr;
        assembly->m_childInstances.GetUncounted().clear();  // the load still holds the children
        assembly->m_parentInstances.GetUncounted().clear();
        boost::intrusive_ptr<KymAssembly> taken(assembly);  // taken while held: the load's end deletes it
    }
}

void KymInstance::ReleaseUnownedInstances(const LoadedTree& tree, const KymArchive& archive)
{
    // A damaged document can name an instance only in the parent list (plain pointers) of a body or an assembly:
    // nothing owns it, so the load would leave it to the reader, who never takes it, and it would keep its child
    // alive. It goes, and with it what only it holds (its child assembly and that one's instances, and so on): every
    // one of those is dropped from every parent list, and the instances nothing owns are marked taken, so that the
    // end of the load lets them go.
    std::unordered_map<const KymAssembly*, std::vector<const KymInstance*>> owners;
    std::unordered_map<const KymInstance*, std::vector<const KymAssembly*>> listers;
    for (const KymInstance* instance : tree.instances)
        if (const auto& child = instance->m_childAssembly.Get()) owners[child.get()].push_back(instance);
    for (const KymAssembly* assembly : tree.assemblies)
        for (const auto& child : assembly->m_childInstances.Get()) listers[child.get()].push_back(assembly);
    std::unordered_set<const KymInstance*> dying;
    const auto alive = [&](const KymAssembly* assembly) {
        if (archive.IsOutermostLoaded(assembly)) return true;
        const auto found = owners.find(assembly);
        if (found == owners.end()) return false;
        for (const KymInstance* owner : found->second)
            if (!dying.count(owner)) return true;
        return false;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (const KymInstance* instance : tree.instances) {
            if (dying.count(instance) || archive.IsOutermostLoaded(instance)) continue;
            const KymModel* model = instance->GetModel();
            if (model && model->GetRootInstance().get() == instance) continue;
            bool listed = false;
            if (const auto found = listers.find(instance); found != listers.end())
                for (const KymAssembly* assembly : found->second) listed = listed || alive(assembly);
            if (listed) continue;
            dying.insert(instance);
            changed = true;
        }
    }
    if (dying.empty()) return;
    const auto drop = [&dying](KymParentInstanceList& list) {
        list.remove_if([&dying](const KymInstance* p) { return dying.count(p) > 0; });
    };
    for (KymAssembly* assembly : tree.assemblies) drop(assembly->m_parentInstances.GetUncounted());
    for (KymBody* body : tree.bodies) drop(body->m_parentInstances.GetUncounted());
    // Taken while held: the load's end deletes each once nothing holds it, whatever the order of the releases.
    for (KymInstance* instance : tree.instances) {
        if (!dying.count(instance)) continue;
        instance->m_pParentAssembly.GetUncounted() = nullptr;
        boost::intrusive_ptr<KymInstance> taken(instance);
    }
    for (KymAssembly* assembly : tree.assemblies)
        if (owners.count(assembly) && !alive(assembly)) boost::intrusive_ptr<KymAssembly> taken(assembly);
}

void KymInstance::TrackLoadedBody(CArchive& ar, KymBody* pBody)
{
    TrackLoadedTree(ar).bodies.push_back(pBody);
}

void KymInstance::CutChildAssemblyWhileLoading()
{
    // The parent links are not resolved yet: drop this one from the child's list by value. The load still holds
    // the child, so letting go of it here deletes nothing.
    m_childAssembly.GetUncounted()->m_parentInstances.GetUncounted().remove(this);
    m_childAssembly.GetUncounted() = nullptr;
}

bool KymInstance::CalcBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const
{
    if (bVisibleOnly && !IsVisible()) return false;
    bool bOk = false;
    if (const auto& body = m_childBody.Get())
        bOk = body->GetBoundingBox(box, bVisibleOnly, bFromProxyMesh);
    else if (const auto& assembly = m_childAssembly.Get())
        bOk = assembly->CalcBoundingBox(box, bVisibleOnly, bFromProxyMesh);
    else
        return false;
    if (!bOk) return false;
    if (const auto& xform = m_transform.Get()) box.Transform(*xform);
    return true;
}

void KymInstance::OnTraverseChildren(KyaVisitor& visitor) const
{
    if (const auto& assembly = m_childAssembly.Get())
        assembly->Traverse(visitor);
    else if (const auto& body = m_childBody.Get())
        body->Traverse(visitor);
}

bool KymInstance::DeepCopy(boost::intrusive_ptr<KymInstance> copy, KyuDuplicateMap& map) const
{
    bool bOk = KymModelObject::DeepCopy(copy, map);
    copy->m_name = m_name.Get();
    copy->m_transform = m_transform.Get();
    copy->m_bVisible = m_bVisible.Get();
    if (const auto& body = m_childBody.Get()) {
        bOk = DuplicateChildInto(*body, map, copy->GetModel(), [&](const auto& c) { copy->SetChildBody(c); }) && bOk;
    }
    if (const auto& assembly = m_childAssembly.Get()) {
        bOk = DuplicateChildInto(*assembly, map, copy->GetModel(), [&](const auto& c) { copy->SetChildAssembly(c); }) &&
              bOk;
    }
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymInstance::OnDuplicate(KyuDuplicateMap& map,
                                                              boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymInstance>(map, std::move(model));
}

void KymInstance::Serialize(CArchive& ar)
{
    KymModelObject::Serialize(ar);
    SerializeReference(ar, m_pParentAssembly.GetUncounted());
    SerializeReference(ar, m_childAssembly.GetUncounted());
    SerializeReference(ar, m_childBody.GetUncounted());
    if (ar.IsLoading()) TrackLoadedTree(ar).instances.push_back(this);
    SerializeFlag(ar, m_bVisible.GetUncounted());
    auto& xform = m_transform.GetUncounted();
    if (ar.IsStoring()) {
        ar << m_name.Get();
        ar << static_cast<BYTE>(xform ? 1 : 0);
        if (xform) ar << *xform;
    } else {
        ar >> m_name.GetUncounted();
        BYTE present = 0;
        ar >> present;
        if (present) {
            ON_Xform loaded;
            ar >> loaded;
            xform = loaded;
        }
    }
}

KymAssembly::KymAssembly() = default;
KymAssembly::~KymAssembly() = default;

void KymAssembly::AddChildInstance(boost::intrusive_ptr<KymInstance> instance, bool bAtFront)
{
    auto& list = m_childInstances.GetModifiable();
    const auto position = list.insert(bAtFront ? list.begin() : list.end(), instance);
    m_childInstances.CountChange();
    instance->OnSetParentAssembly(this, position);
}

void KymAssembly::EraseChildInstance(boost::intrusive_ptr<KymInstance> instance)
{
    if (instance->GetParentAssembly() != this) throw std::invalid_argument("instance of another assembly");
    instance->m_pParentAssembly = nullptr;
    // By the instance: a damaged document may name this assembly as the parent of an instance it does not list.
    auto& list = m_childInstances.GetModifiable();
    const auto position = std::find(list.begin(), list.end(), instance);
    if (position != list.end()) list.erase(position);
}

void KymAssembly::EraseAllChildInstances()
{
    while (!m_childInstances.Get().empty()) EraseChildInstance(m_childInstances.Get().front());
}

KymParentInstanceList::iterator KymAssembly::OnSetParentInstance(KymInstance* pInstance)
{
    return AddParentInstance(m_parentInstances, pInstance);
}

void KymAssembly::OnEraseFromParentInstance(KymInstance* pInstance)
{
    EraseParentInstance(m_parentInstances, pInstance);
}

bool KymAssembly::CalcBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const
{
    bool bAny = false;
    for (const auto& child : m_childInstances.Get()) {
        ON_BoundingBox childBox;
        if (!child->CalcBoundingBox(childBox, bVisibleOnly, bFromProxyMesh)) continue;
        if (bAny)
            box.Union(childBox);
        else
            box = childBox;
        bAny = true;
    }
    return bAny;
}

void KymAssembly::OnTraverseChildren(KyaVisitor& visitor) const
{
    for (const auto& child : m_childInstances.Get()) child->Traverse(visitor);
}

bool KymAssembly::DeepCopy(boost::intrusive_ptr<KymAssembly> copy, KyuDuplicateMap& map) const
{
    bool bOk = KymModelObject::DeepCopy(copy, map);
    for (const auto& child : m_childInstances.Get()) {
        bOk = DuplicateChildInto(*child, map, copy->GetModel(),
                                 [&](const auto& c) { copy->AddChildInstance(c, false); }) &&
              bOk;
    }
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymAssembly::OnDuplicate(KyuDuplicateMap& map,
                                                              boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymAssembly>(map, std::move(model));
}

void KymAssembly::OnFinishDeserialize()
{
    KymModelObject::OnFinishDeserialize();
    m_childInstances.CountChange();
    LinkReadList(m_childInstances.GetModifiable(), [this](KymInstanceList::iterator it) {
        if ((*it)->m_pParentAssembly.Get() != this) return false;
        (*it)->m_itInParentAssembly = it;
        return true;
    });
    LinkReadList(m_parentInstances.GetModifiable(), [this](KymParentInstanceList::iterator it) {
        if ((*it)->m_childAssembly.Get().get() != this) return false;
        (*it)->m_itInChildParents = it;
        return true;
    });
}

void KymAssembly::Serialize(CArchive& ar)
{
    KymModelObject::Serialize(ar);
    if (ar.IsLoading()) KymInstance::TrackLoadedTree(ar).assemblies.push_back(this);
    SerializeReferenceList(ar, m_childInstances.GetUncounted());
    SerializeReferenceList(ar, m_parentInstances.GetUncounted());
}

}  // namespace Ky
