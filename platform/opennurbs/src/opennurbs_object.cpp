/*
 * Implements run-time class identity and the base object that carries attached user data. An
 * ON_ClassId enters itself in a shared, mutex-guarded map when constructed and leaves it when
 * destroyed; type tests climb from class to base by looking names up there. An object owns its
 * user data as a linked list: attaching hands an item to the object, detaching gives it back, and
 * copying an object duplicates the items that permit it.
 */
#include "opennurbs_object.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "opennurbs_string.h"

namespace {
// The process-wide registry. Never destroyed: class ids of other libraries may unregister after
// this library's static objects are gone.
struct ClassRegistry {
    // Not recursive: code holding it must not call ClassId lookups or BaseClass, which lock it
    // again.
    std::mutex mutex;
    std::map<std::string, const ON_ClassId*> by_name;
};

ClassRegistry& Registry()
{
    // Built on first use, so static ON_ClassId objects in different source files can register in
    // whatever order they are initialised.
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}
}  // namespace

ON_ClassId::ON_ClassId(const char* class_name, const char* baseclass_name, ON_Object* (*create)(), const char* uuid,
                       CopyFunction copy)
    : m_class_name(class_name ? class_name : ""),
      m_baseclass_name(baseclass_name ? baseclass_name : ""),
      m_create(create),
      m_copy(copy),
      m_uuid(ON_UuidFromString(uuid))
{
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The first registration of a name wins; a duplicate stays usable but is not found by name.
    r.by_name.emplace(m_class_name, this);
}

ON_ClassId::~ON_ClassId()
{
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.by_name.find(m_class_name);
    // A duplicate that never got the name must not remove the entry of the id that did.
    if (it != r.by_name.end() && it->second == this) r.by_name.erase(it);
}

const ON_ClassId* ON_ClassId::ClassId(const char* class_name)
{
    if (!class_name) return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.by_name.find(class_name);
    return it == r.by_name.end() ? nullptr : it->second;
}

const ON_ClassId* ON_ClassId::ClassId(ON_UUID class_uuid)
{
    if (ON_UuidIsNil(class_uuid)) return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The map is keyed by name only, so a search by id is linear.
    for (const auto& entry : r.by_name)
        if (entry.second->m_uuid == class_uuid) return entry.second;
    return nullptr;
}

int ON_ClassId::ClassCount()
{
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return int(r.by_name.size());
}

// Resolved by name on each call, so registration order between libraries does not matter.
const ON_ClassId* ON_ClassId::BaseClass() const
{
    return *m_baseclass_name ? ClassId(m_baseclass_name) : nullptr;
}

// A class counts as derived from itself. Equal non-nil ids match as well as equal addresses, so
// two ON_ClassId objects with the same id are treated as one class. A base name that is not
// registered ends the walk with false.
bool ON_ClassId::IsDerivedFrom(const ON_ClassId* parent) const
{
    if (!parent) return false;
    for (const ON_ClassId* p = this; p; p = p->BaseClass())
        if (p == parent || (ON_UuidIsNotNil(p->m_uuid) && p->m_uuid == parent->m_uuid)) return true;
    return false;
}

// The empty base name makes BaseClass return null, which ends the walk in IsDerivedFrom.
const ON_ClassId ON_Object::m_ON_Object_class_rtti("ON_Object", "", nullptr, "60B5DBBD-E660-11d3-BFE4-0010830122F0");

ON_Object::ON_Object(const ON_Object& src)
{
    CopyUserData(src);
}

ON_Object& ON_Object::operator=(const ON_Object& src)
{
    if (this != &src) {
        // Must come first: CopyUserData skips ids that are already present, so old items would
        // otherwise block those of the source.
        PurgeUserData();
        CopyUserData(src);
    }
    return *this;
}

ON_Object::~ON_Object()
{
    PurgeUserData();
}

const ON_ClassId* ON_Object::ClassId() const
{
    return &m_ON_Object_class_rtti;
}
bool ON_Object::IsKindOf(const ON_ClassId* pClassId) const
{
    const ON_ClassId* mine = ClassId();
    return mine && mine->IsDerivedFrom(pClassId);
}
ON_Object* ON_Object::DuplicateObject() const
{
    return nullptr;
}

// Only this object's own class copies: a base class's copy would leave the derived part stale.
bool ON_Object::CopyFrom(const ON_Object* source)
{
    if (!source) return false;
    if (source == this) return true;
    const ON_ClassId* id = ClassId();
    const ON_ClassId::CopyFunction copy = id ? id->Copy() : nullptr;
    return copy && copy(source, this);
}
bool ON_Object::IsValid(ON_TextLog*) const
{
    return true;
}
void ON_Object::Dump(ON_TextLog&) const {}
// Counts the ON_Object part alone, without attached user data.
unsigned int ON_Object::SizeOf() const
{
    return sizeof(*this);
}
ON::object_type ON_Object::ObjectType() const
{
    return ON::unknown_object_type;
}
ON_UUID ON_Object::ModelObjectId() const
{
    return ON_nil_uuid;
}
void ON_Object::DestroyRuntimeCache(bool) {}
// Classes with an archive form override these.
bool ON_Object::Write(ON_BinaryArchive&) const
{
    return false;
}
bool ON_Object::Read(ON_BinaryArchive&)
{
    return false;
}

// On success the object owns ud and deletes it in PurgeUserData; on false it stays with the
// caller. Refused are null, an item that has an owner, a nil id and an id already in the list.
bool ON_Object::AttachUserData(ON_UserData* ud)
{
    if (!ud || ud->m_userdata_owner || ON_UuidIsNil(ud->m_userdata_uuid) || GetUserData(ud->m_userdata_uuid))
        return false;
    ud->m_userdata_owner = this;
    ud->m_userdata_next = m_userdata_list;
    m_userdata_list = ud;
    return true;
}

bool ON_Object::DetachUserData(ON_UserData* ud)
{
    if (!ud || ud->m_userdata_owner != this) return false;
    // link addresses the pointer that leads to the current item, so the head and later items are
    // removed by the same assignment.
    for (ON_UserData** link = &m_userdata_list; *link; link = &(*link)->m_userdata_next) {
        if (*link == ud) {
            *link = ud->m_userdata_next;
            ud->m_userdata_owner = nullptr;
            ud->m_userdata_next = nullptr;
            return true;
        }
    }
    return false;
}

ON_UserData* ON_Object::GetUserData(const ON_UUID& uuid) const
{
    for (ON_UserData* ud = m_userdata_list; ud; ud = ud->m_userdata_next)
        if (ud->m_userdata_uuid == uuid) return ud;
    return nullptr;
}

void ON_Object::PurgeUserData()
{
    while (ON_UserData* ud = m_userdata_list) {
        // Unlinked and disowned before deletion, so the ON_UserData destructor does not call back
        // into DetachUserData.
        m_userdata_list = ud->m_userdata_next;
        ud->m_userdata_owner = nullptr;
        ud->m_userdata_next = nullptr;
        delete ud;
    }
}

void ON_Object::CopyUserData(const ON_Object& src)
{
    for (const ON_UserData* ud = src.m_userdata_list; ud; ud = ud->m_userdata_next) {
        // A copy count of 0 marks data that is not copied along with its object.
        if (ud->m_userdata_copycount == 0 || GetUserData(ud->m_userdata_uuid)) continue;
        ON_UserData* copy = ON_UserData::Cast(ud->DuplicateObject());
        if (!copy) continue;
        // Counts copy generations: an item with 1 produces a copy with 2.
        copy->m_userdata_copycount = ud->m_userdata_copycount + 1;
        // AttachUserData refuses an item that has an owner.
        copy->m_userdata_owner = nullptr;
        copy->m_userdata_next = nullptr;
        if (!AttachUserData(copy)) delete copy;
    }
}

// Transfers the items themselves, whatever their copy count. Where this object already holds an
// item with the same id, it keeps its own and the incoming one is deleted.
void ON_Object::MoveUserData(ON_Object& src)
{
    while (ON_UserData* ud = src.m_userdata_list) {
        src.DetachUserData(ud);
        if (!AttachUserData(ud)) delete ud;
    }
}

void ON_Object::TransformUserData(const ON_Xform& xform)
{
    for (ON_UserData* ud = m_userdata_list; ud; ud = ud->m_userdata_next) ud->Transform(xform);
}

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_UserData, ON_Object, "850324A7-050E-11d4-BFFA-0010830122F0")

ON_UserData::ON_UserData()
    : m_userdata_uuid(ON_nil_uuid), m_application_uuid(ON_nil_uuid), m_userdata_xform(ON_Xform::IdentityTransformation)
{
}

// The copy belongs to no object until it is attached.
ON_UserData::ON_UserData(const ON_UserData& src)
    : ON_Object(src),
      m_userdata_uuid(src.m_userdata_uuid),
      m_application_uuid(src.m_application_uuid),
      m_userdata_copycount(src.m_userdata_copycount),
      m_userdata_xform(src.m_userdata_xform)
{
}

// Owner and list link are not assigned, so the target stays attached where it was.
ON_UserData& ON_UserData::operator=(const ON_UserData& src)
{
    if (this != &src) {
        ON_Object::operator=(src);
        m_userdata_uuid = src.m_userdata_uuid;
        m_application_uuid = src.m_application_uuid;
        m_userdata_copycount = src.m_userdata_copycount;
        m_userdata_xform = src.m_userdata_xform;
    }
    return *this;
}

ON_UserData::~ON_UserData()
{
    // Covers deletion while still attached; the owner's list would otherwise keep a dangling
    // pointer.
    if (m_userdata_owner) m_userdata_owner->DetachUserData(this);
}

bool ON_UserData::Transform(const ON_Xform& xform)
{
    // The new matrix goes on the left so it acts after the earlier ones: translation T followed by
    // scaling S accumulates to S * T.
    m_userdata_xform = xform * m_userdata_xform;
    return true;
}

bool ON_UserData::GetDescription(ON_wString& description)
{
    description = ON_wString(ClassId()->ClassName());
    return true;
}
