/*
 * Manages a body's list of shapes and its map of cached meshes, with the back pointers that tie
 * both to the body. Adding a shape makes the list entry first, then sets the shape's parent and
 * stored position, and last calls OnParentIsChanged so that the shape can work out which body it
 * belongs to. Changes to the body, or to an object that belongs to it, raise the body's change
 * count and mark its cached boxes stale; the next GetBoundingBox call computes afresh. After an
 * archive load, OnFinishDeserialize rebuilds the stored list positions.
 */
#include "kymodel/KymBody.h"

#include <KymArchiveOperators.h>

#include <algorithm>

#include "ModelSerialize.h"
#include "ParentInstances.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymShape.h"
#include "kymodel/ModelHooks.h"

namespace Ky {

IMPLEMENT_SERIAL(KymBody, KymModelObject, KymSchema)
KY_IMPLEMENT_SERIAL_ABSTRACT(KymBodyObject, KymModelObject, KymSchema)

void KymBodyObject::OnPreModify()
{
    KymModelObject::OnPreModify();
    // The body's cached boxes depend on the objects below it, so they must hear of each change; an
    // object without a body skips the notice.
    if (KymBody* pBody = GetBodyBelongTo()) pBody->OnDescendantIsChanged(this);
}

bool KymBodyObject::DeepCopy(boost::intrusive_ptr<KymBodyObject> copy, KyuDuplicateMap& map) const
{
    return KymModelObject::DeepCopy(copy, map);
}

boost::intrusive_ptr<KymModelObject> KymBodyObject::OnDuplicate(KyuDuplicateMap& map,
                                                                boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymBodyObject>(map, std::move(model));
}

void KymBodyObject::Serialize(CArchive& ar)
{
    KymModelObject::Serialize(ar);
    SerializeReference(ar, m_pBodyBelongTo);
}

KymBody::KymBody() : m_shapes(this), m_proxyMeshes(this) {}

// NOLINTNEXTLINE(bugprone-exception-escape): it erases only its own shapes; the erase throws for another's.
KymBody::~KymBody()
{
    // During a load the stored list positions may not be rebuilt yet, and EraseShape depends on
    // them.
    if (IsDeserializing()) return;
    while (!m_shapes.Get().empty()) EraseShape(m_shapes.Get().front());
    RemoveAllProxyMeshes();
}

void KymBody::AddShape(boost::intrusive_ptr<KymShape> shape)
{
    auto& list = m_shapes.GetModifiable();
    // The shape stores this position, which lets EraseShape remove it without a search.
    const auto position = list.insert(list.end(), shape);
    m_shapes.CountChange();
    shape->OnSetParentBody(this, position);
    shape->OnParentIsChanged();
}

// A reference of another body is refused with false and no change. For shapes A, B and reference
// A, a new X gives X, A, B with bBefore and A, X, B without it. With no reference, X goes to the
// front and bBefore is ignored.
bool KymBody::InsertShape(boost::intrusive_ptr<KymShape> shape, boost::intrusive_ptr<KymShape> reference, bool bBefore)
{
    if (reference) {
        if (reference->GetParentBody() != this) return false;
        auto& list = m_shapes.GetModifiable();
        auto where = reference->m_itInParentBody.Get();
        if (!bBefore) ++where;
        shape->OnSetParentBody(this, list.insert(where, shape));
    } else if (m_shapes.Get().empty()) {
        AddShape(shape);
        return true;
    } else {
        auto& list = m_shapes.GetModifiable();
        const auto position = list.insert(list.begin(), shape);
        m_shapes.CountChange();
        shape->OnSetParentBody(this, position);
    }
    shape->OnParentIsChanged();
    return true;
}

void KymBody::EraseShape(boost::intrusive_ptr<KymShape> shape)
{
    if (shape->GetParentBody() != this) throw std::invalid_argument("shape of another body");
    // The parent is cleared before OnParentIsChanged, which reads it to find the new body. `shape`
    // is a counted pointer passed by value, so the object survives the loss of its list entry.
    shape->m_pParentBody = nullptr;
    m_shapes.GetModifiable().erase(shape->m_itInParentBody.Get());
    shape->OnParentIsChanged();
}

void KymBody::EraseAllShapes()
{
    while (!m_shapes.Get().empty()) EraseShape(m_shapes.Get().front());
    RemoveAllProxyMeshes();
}

void KymBody::AddProxyMesh(const ProxyMeshMapKey& key, boost::intrusive_ptr<KymMesh> mesh)
{
    // A mesh that is still a shape of some body leaves it first: EraseShape makes the mesh work
    // out its body again, which could undo a SetBodyBelongTo made earlier.
    if (KymBody* pBody = mesh->GetParentBody()) pBody->EraseShape(mesh);
    auto& map = m_proxyMeshes.GetModifiable();
    auto it = map.find(key);
    if (it == map.end())
        map.emplace(key, mesh);
    else
        it->second = mesh;
    mesh->SetBodyBelongTo(this);
}

void KymBody::RemoveProxyMesh(boost::intrusive_ptr<KymMesh> mesh)
{
    auto& map = m_proxyMeshes.GetModifiable();
    // The map is keyed by tolerances, so finding a mesh takes a scan by pointer. Only the first
    // matching entry goes, and a mesh that is not in the map is left alone.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second != mesh) continue;
        mesh->SetBodyBelongTo(nullptr);
        map.erase(it);
        return;
    }
}

void KymBody::RemoveAllProxyMeshes()
{
    auto& map = m_proxyMeshes.GetModifiable();
    // Meshes can outlive the map, and their pointer to the body holds no reference, so it is
    // cleared before the entries go.
    for (auto& entry : map) entry.second->SetBodyBelongTo(nullptr);
    map.clear();
}

// Walks back from the last key not above the requested one and takes the first entry whose
// m_dSecond is small enough. With entries A, B, C in key order holding m_dSecond 5, 10 and 30, and
// a request of 8 that sorts after C, it passes over C and B and returns A. On false, `found` is
// untouched.
bool KymBody::FindProxyMeshOfSatisfyTolerance(const ProxyMeshMapKey& key,
                                              std::pair<ProxyMeshMapKey, boost::intrusive_ptr<KymMesh>>& found) const
{
    const auto& map = m_proxyMeshes.Get();
    for (auto it = map.upper_bound(key); it != map.begin();) {
        --it;
        if (it->first.m_dSecond <= key.m_dSecond) {
            found = *it;
            return true;
        }
    }
    return false;
}

void KymBody::InvalidateBoundingBox()
{
    ForceInvalidateBoundingBox();
}

void KymBody::ForceInvalidateBoundingBox()
{
    // Only the flags are dropped; the old boxes stay in their slots until they are recomputed.
    for (auto& entry : m_boundingBoxes) entry.m_bValid = false;
}

void KymBody::OnDescendantIsChanged(KymBodyObject*)
{
    IncChangedCount();
    InvalidateBoundingBox();
}

void KymBody::OnPreModify()
{
    KymModelObject::OnPreModify();
    IncChangedCount();
    InvalidateBoundingBox();
}

const ON_BoundingBox& KymBody::GetBoundingBox(bool bVisibleOnly, bool bFromProxyMesh) const
{
    // The two flags pick one of four slots: visible shapes from proxy meshes use 2 * 1 + 1 = 3. A
    // failed calculation leaves the slot invalid, so the next call tries again.
    auto& entry = m_boundingBoxes[2 * bVisibleOnly + bFromProxyMesh];
    if (!entry.m_bValid) entry.m_bValid = CalcBoundingBox_impl(entry.m_box, bVisibleOnly, bFromProxyMesh);
    return entry.m_box;
}

bool KymBody::GetBoundingBox(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const
{
    // This call fills the slot, so the valid flag has meaning only after it. On false, `box` keeps
    // its old value.
    const ON_BoundingBox& cached = GetBoundingBox(bVisibleOnly, bFromProxyMesh);
    if (!m_boundingBoxes[2 * bVisibleOnly + bFromProxyMesh].m_bValid) return false;
    box = cached;
    return true;
}

bool KymBody::CalcBoundingBox_impl(ON_BoundingBox& box, bool bVisibleOnly, bool bFromProxyMesh) const
{
    const auto& shapes = m_shapes.Get();
    if (shapes.empty()) return false;
    // When no shape is hidden, both variants have the same box, so the cached one for all shapes
    // serves. The inner call passes false and so cannot come back to this branch.
    if (bVisibleOnly && std::all_of(shapes.begin(), shapes.end(), [](const auto& s) { return s->IsVisible(); })) {
        box = GetBoundingBox(false, bFromProxyMesh);
        return box.m_max.x >= box.m_min.x && box.m_max.y >= box.m_min.y && box.m_max.z >= box.m_min.z;
    }
    bool bAny = false;
    for (const auto& shape : shapes) {
        if (bVisibleOnly && !shape->IsVisible()) continue;
        ON_BoundingBox shapeBox;
        if (!(bFromProxyMesh ? shape->CalcBoundingBoxFromProxyMesh(shapeBox) : shape->CalcBoundingBox(shapeBox)))
            continue;
        // The first box replaces whatever `box` held, which may be an outdated cached box; a Union
        // there would keep the old extent.
        if (bAny)
            box.Union(shapeBox);
        else
            box = shapeBox;
        bAny = true;
    }
    return bAny;
}

// The new mesh is only returned: caching it takes a call to AddProxyMesh.
boost::intrusive_ptr<KymMesh> KymBody::Tessellate(double d1, double d2, double d3, KyaTessellateObserver* pObserver)
{
    // The mesh shape is made in the body's model: a body outside a model cannot be tessellated.
    KymModel* pModel = GetModel();
    if (!pModel) return nullptr;
    boost::intrusive_ptr<KyaMesh> bodyMesh = BodyTessellationHook()(*this, d1, d2, d3, pObserver);
    if (!bodyMesh) return nullptr;
    auto mesh = pModel->Create<KymMesh>();
    mesh->SetPrimitive(bodyMesh);
    return mesh;
}

bool KymBody::Transform(const ON_Xform& xform)
{
    // One set serves all shapes and proxy meshes, so geometry that several of them share is moved
    // once.
    std::set<void*> visited;
    bool bOk = true;
    // The call stands left of `&& bOk`, so one failure does not keep later shapes from moving.
    for (const auto& shape : m_shapes.GetModifiable()) bOk = shape->Transform(xform, visited) && bOk;
    for (const auto& entry : m_proxyMeshes.GetModifiable()) bOk = entry.second->Transform(xform, visited) && bOk;
    return bOk;
}

std::wstring KymBody::GetLabelName() const
{
    return m_name.Get().empty() ? MakeLabelName(L"Body", GetUUID()) : m_name.Get();
}

void KymBody::OnTraverseChildren(KyaVisitor& visitor) const
{
    for (const auto& shape : m_shapes.Get()) shape->Traverse(visitor);
    for (const auto& entry : m_proxyMeshes.Get()) entry.second->Traverse(visitor);
}

bool KymBody::DeepCopy(boost::intrusive_ptr<KymBody> copy, KyuDuplicateMap& map) const
{
    bool bOk = KymModelObject::DeepCopy(copy, map);
    copy->m_name = m_name.Get();
    // Each copied child is linked through AddShape or AddProxyMesh, which set the back pointers to
    // the new body. A failed child does not stop the rest, and parent instances are not copied.
    for (const auto& shape : m_shapes.Get()) {
        bOk = DuplicateChildInto(*shape, map, copy->GetModel(), [&](const auto& c) { copy->AddShape(c); }) && bOk;
    }
    for (const auto& entry : m_proxyMeshes.Get()) {
        bOk = DuplicateChildInto(*entry.second, map, copy->GetModel(),
                                 [&](const auto& c) { copy->AddProxyMesh(entry.first, c); }) &&
              bOk;
    }
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymBody::OnDuplicate(KyuDuplicateMap& map,
                                                          boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymBody>(map, std::move(model));
}

KymParentInstanceList::iterator KymBody::OnSetParentInstance(KymInstance* pInstance)
{
    return AddParentInstance(m_parentInstances, pInstance);
}

void KymBody::OnEraseFromParentInstance(KymInstance* pInstance)
{
    EraseParentInstance(m_parentInstances, pInstance);
}

void KymBody::OnFinishDeserialize()
{
    KymModelObject::OnFinishDeserialize();
    // A damaged document may list a shape twice, or one whose parent is another body, or one that names another
    // body as the body it belongs to (a plain pointer that would outlive that body): the list keeps each shape this
    // body parents once, and they belong to this body.
    LinkReadList(m_shapes.GetModifiable(), [this](KymShapeList::iterator it) {
        if ((*it)->m_pParentBody.Get() != this) return false;
        (*it)->m_itInParentBody = it;
        (*it)->SetBodyBelongTo(this);
        return true;
    });
    // List positions are not archived, so they are set again here; an instance whose child is
    // another body is dropped.
    LinkReadList(m_parentInstances.GetModifiable(), [this](KymParentInstanceList::iterator it) {
        if ((*it)->m_childBody.Get().get() != this) return false;
        (*it)->m_itInChildParents = it;
        return true;
    });
}

void KymBody::SerializeProxyMeshes(CArchive& ar)
{
    auto& map = m_proxyMeshes.GetUncounted();
    if (ar.IsStoring()) {
        ar << static_cast<ULONGLONG>(map.size());
        for (auto& entry : map) {
            ar << entry.first.m_dFirst << entry.first.m_dSecond;
            SerializeReference(ar, entry.second);
        }
        return;
    }
    const int minor = StoredMinorVersion(ar);
    // Minor versions 0 to 3 hold only m_dFirst, and m_dSecond then keeps the 8.0 given in the
    // loop: a stored 0.1 becomes the key (0.1, 8.0). A negative version reads as the newer form.
    // Storing always writes both numbers.
    const bool bOldForm = minor >= 0 && minor <= 3;
    if (bOldForm) m_proxyMeshes.CountChange();
    const std::uint64_t count = LoadListCount(ar, map.max_size());
    for (std::uint64_t i = 0; i < count; ++i) {
        ProxyMeshMapKey key(0.0, 8.0);
        ar >> key.m_dFirst;
        if (!bOldForm) ar >> key.m_dSecond;
        boost::intrusive_ptr<KymMesh> mesh;
        SerializeReference(ar, mesh);
        // Equal keys end differently by form: the last mesh wins in the old one, the first in the
        // newer one.
        if (bOldForm)
            map[key] = mesh;
        else
            map.emplace(key, mesh);
    }
}

void KymBody::Serialize(CArchive& ar)
{
    // Loading and storing share this order, so moving one of these calls would break the reading
    // of stored documents.
    KymModelObject::Serialize(ar);
    if (ar.IsLoading()) KymInstance::TrackLoadedBody(ar, this);
    SerializeReferenceList(ar, m_parentInstances.GetUncounted());
    SerializeReferenceList(ar, m_shapes.GetUncounted());
    SerializeValue(ar, m_name.GetUncounted());
    SerializeProxyMeshes(ar);
}

}  // namespace Ky
