#pragma once
// CObject, CRuntimeClass and the run-time class macros. Serial classes are registered in one
// process-wide registry (kept in kyafx), so a class of any library is found by its name.
#include "windows.h"

class CObject;
class CArchive;
class CDumpContext;
struct CRuntimeClass;

#ifndef PASCAL
#define PASCAL
#endif
#ifndef AFXAPI
#define AFXAPI
#endif

// The schema bit that lets one class read every stored version (GetObjectSchema gives the stored one).
#define VERSIONABLE_SCHEMA (0x80000000)

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serializable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object; null when the class is abstract.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }

    // A registered class by its name; null when none is.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass* PASCAL FromName(LPCWSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCWSTR lpszClassName);

    // The class record of an archive: WORD schema, WORD name length, the name's bytes.
    void Store(CArchive& ar) const;
    // Reads a class record and finds the class; null when the name is unknown or malformed.
    static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
};

// Entry of the class registry; IMPLEMENT_SERIAL makes one per class, alive as long as its library.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
    CRuntimeClass* m_pClass;
};

void AFXAPI AfxClassInit(CRuntimeClass* pNewClass);
void AFXAPI AfxClassTerm(CRuntimeClass* pClass);

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext& dc) const { (void)dc; }

    static CRuntimeClass classCObject;
    static CRuntimeClass* PASCAL GetThisClass() { return &classCObject; }

protected:
    CObject() = default;

public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)               \
protected:                                        \
    static CRuntimeClass* PASCAL _GetBaseClass(); \
                                                  \
public:                                           \
    static CRuntimeClass class##class_name;       \
    static CRuntimeClass* PASCAL GetThisClass();  \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name)  \
    friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                        \
    CRuntimeClass* PASCAL class_name::_GetBaseClass()                                                               \
    {                                                                                                               \
        return RUNTIME_CLASS(base_class_name);                                                                      \
    }                                                                                                               \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class class_name)),         \
                                                   static_cast<UINT>(wSchema), pfnNew, &class_name::_GetBaseClass}; \
    CRuntimeClass* PASCAL class_name::GetThisClass()                                                                \
    {                                                                                                               \
        return &class_name::class##class_name;                                                                      \
    }                                                                                                               \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                              \
    {                                                                                                               \
        return &class_name::class##class_name;                                                                      \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* PASCAL class_name::CreateObject()           \
    {                                                    \
        return new class_name;                           \
    }                                                    \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define KY_IMPLEMENT_SERIAL_READ(class_name)                                      \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));     \
    CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb)                   \
    {                                                                             \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar;                                                                \
    }

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                             \
    CObject* PASCAL class_name::CreateObject()                                             \
    {                                                                                      \
        return new class_name;                                                             \
    }                                                                                      \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    KY_IMPLEMENT_SERIAL_READ(class_name)

// A serial class that cannot be created (abstract): a schema, the registry entry and the typed >>,
// but no CreateObject. MFC has no macro for it; its classes spell the same out by hand.
#define KY_DECLARE_SERIAL_ABSTRACT(class_name) \
    DECLARE_DYNAMIC(class_name)                \
    friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define KY_IMPLEMENT_SERIAL_ABSTRACT(class_name, base_class_name, wSchema) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, nullptr)  \
    KY_IMPLEMENT_SERIAL_READ(class_name)

// Debug helpers (no-ops beyond assert, as in a release build of MFC).
#ifndef ASSERT
#include <cassert>
#define ASSERT(f) assert(f)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define ASSERT_KINDOF(class_name, p) ASSERT((p)->IsKindOf(RUNTIME_CLASS(class_name)))
#define TRACE(...) ((void)0)
#endif
