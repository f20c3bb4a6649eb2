#pragma once
// Run-time class ids, the ON_Object base class and user data.
#include "opennurbs_defines.h"
#include "opennurbs_uuid.h"
#include "opennurbs_xform.h"

class ON_BinaryArchive;
class ON_Object;
class ON_TextLog;
class ON_UserData;

// One per class; all of them live in one registry for the whole process, so a class
// registered by any library is found by name or id from any other.
class ON_ClassId {
public:
    // copy(source, destination): assigns source to destination when both are of the class; optional.
    using CopyFunction = bool (*)(const ON_Object* source, ON_Object* destination);

    ON_ClassId(const char* class_name, const char* baseclass_name, ON_Object* (*create)(), const char* uuid,
               CopyFunction copy = nullptr);
    ~ON_ClassId();
    ON_ClassId(const ON_ClassId&) = delete;
    ON_ClassId& operator=(const ON_ClassId&) = delete;

    static const ON_ClassId* ClassId(const char* class_name);
    static const ON_ClassId* ClassId(ON_UUID class_uuid);
    static int ClassCount();

    const char* ClassName() const { return m_class_name; }
    const char* BaseClassName() const { return m_baseclass_name; }
    const ON_ClassId* BaseClass() const;
    bool IsDerivedFrom(const ON_ClassId* potential_parent) const;
    ON_Object* Create() const { return m_create ? m_create() : nullptr; }
    CopyFunction Copy() const { return m_copy; }
    ON_UUID Uuid() const { return m_uuid; }

private:
    const char* m_class_name;
    const char* m_baseclass_name;
    ON_Object* (*m_create)();
    CopyFunction m_copy;
    ON_UUID m_uuid;
};

// Declares the run-time class members of cls (inside its class body).
#define ON_OBJECT_DECLARE(cls)                    \
public:                                           \
    static const ON_ClassId m_##cls##_class_rtti; \
    static cls* Cast(ON_Object* p);               \
    static const cls* Cast(const ON_Object* p);   \
    const ON_ClassId* ClassId() const override;   \
    ON_Object* DuplicateObject() const override;  \
    cls* Duplicate() const;

// The optional last argument is the class's copy function (see ON_ClassId).
#define ON_OBJECT_IMPLEMENT_BODY(cls, basecls, uuid, create, duplicate, ...)                            \
    const ON_ClassId cls::m_##cls##_class_rtti(#cls, #basecls, create, uuid __VA_OPT__(, __VA_ARGS__)); \
    cls* cls::Cast(ON_Object* p)                                                                        \
    {                                                                                                   \
        return (p && p->IsKindOf(&cls::m_##cls##_class_rtti)) ? static_cast<cls*>(p) : nullptr;         \
    }                                                                                                   \
    const cls* cls::Cast(const ON_Object* p)                                                            \
    {                                                                                                   \
        return (p && p->IsKindOf(&cls::m_##cls##_class_rtti)) ? static_cast<const cls*>(p) : nullptr;   \
    }                                                                                                   \
    const ON_ClassId* cls::ClassId() const                                                              \
    {                                                                                                   \
        return &cls::m_##cls##_class_rtti;                                                              \
    }                                                                                                   \
    ON_Object* cls::DuplicateObject() const                                                             \
    {                                                                                                   \
        duplicate;                                                                                      \
    }                                                                                                   \
    cls* cls::Duplicate() const                                                                         \
    {                                                                                                   \
        return static_cast<cls*>(DuplicateObject());                                                    \
    }

// Concrete classes: created by the registry, duplicated through the copy constructor and copied by
// assignment.
#define ON_OBJECT_IMPLEMENT(cls, basecls, uuid)                                              \
    ON_OBJECT_IMPLEMENT_BODY(                                                                \
        cls, basecls, uuid, []() -> ON_Object* { return new cls(); }, return new cls(*this), \
        [](const ON_Object* source, ON_Object* destination) -> bool {                        \
            const cls* from = cls::Cast(source);                                             \
            cls* to = cls::Cast(destination);                                                \
            if (!from || !to) return false;                                                  \
            *to = *from;                                                                     \
            return true;                                                                     \
        })

// Abstract classes: the registry cannot create them and DuplicateObject gives nullptr.
#define ON_VIRTUAL_OBJECT_IMPLEMENT(cls, basecls, uuid) \
    ON_OBJECT_IMPLEMENT_BODY(cls, basecls, uuid, nullptr, return nullptr)

class ON_Object {
public:
    static const ON_ClassId m_ON_Object_class_rtti;

    ON_Object() = default;
    // Copies the user data that asks to be copied.
    ON_Object(const ON_Object& src);
    ON_Object& operator=(const ON_Object& src);
    virtual ~ON_Object();

    virtual const ON_ClassId* ClassId() const;
    bool IsKindOf(const ON_ClassId* pClassId) const;
    virtual ON_Object* DuplicateObject() const;
    ON_Object* Duplicate() const { return DuplicateObject(); }
    // Copies source into this object through this object's class copy function; false (nothing changed)
    // when the class has none or source is not of this object's class or one derived from it.
    bool CopyFrom(const ON_Object* source);
    static ON_Object* Cast(ON_Object* p) { return p; }
    static const ON_Object* Cast(const ON_Object* p) { return p; }

    virtual bool IsValid(ON_TextLog* text_log = nullptr) const;
    virtual void Dump(ON_TextLog& text_log) const;
    virtual unsigned int SizeOf() const;
    virtual ON::object_type ObjectType() const;
    virtual ON_UUID ModelObjectId() const;
    // Frees cached values (bounding boxes, render meshes...) that can be recomputed.
    virtual void DestroyRuntimeCache(bool bDelete = true);
    virtual void MemoryRelocate() {}

    virtual bool Write(ON_BinaryArchive& archive) const;
    virtual bool Read(ON_BinaryArchive& archive);

    // User data: a list owned by this object.
    bool AttachUserData(ON_UserData* user_data);
    bool DetachUserData(ON_UserData* user_data);
    ON_UserData* GetUserData(const ON_UUID& userdata_uuid) const;
    ON_UserData* FirstUserData() const { return m_userdata_list; }
    void PurgeUserData();
    void CopyUserData(const ON_Object& source_object);
    void MoveUserData(ON_Object& source_object);
    void TransformUserData(const ON_Xform& xform);

private:
    ON_UserData* m_userdata_list = nullptr;
};

// Data a plug-in attaches to an object; found by m_userdata_uuid.
class ON_UserData : public ON_Object {
    ON_OBJECT_DECLARE(ON_UserData);

public:
    ON_UserData();
    ON_UserData(const ON_UserData& src);
    ON_UserData& operator=(const ON_UserData& src);
    ~ON_UserData() override;

    ON::object_type ObjectType() const override { return ON::userdata_object; }
    ON_Object* Owner() const { return m_userdata_owner; }
    ON_UserData* Next() const { return m_userdata_next; }
    // Called with the owner's transformation; the default accumulates it in m_userdata_xform.
    virtual bool Transform(const ON_Xform& xform);
    virtual bool Archive() const { return false; }
    virtual bool GetDescription(class ON_wString& description);

    ON_UUID m_userdata_uuid;
    ON_UUID m_application_uuid;
    // 0: not copied with its owner; otherwise incremented on each copy.
    unsigned int m_userdata_copycount = 0;
    ON_Xform m_userdata_xform;

private:
    friend class ON_Object;
    ON_Object* m_userdata_owner = nullptr;
    ON_UserData* m_userdata_next = nullptr;
};
