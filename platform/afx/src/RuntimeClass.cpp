#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "TextConvert.h"
#include "afxobject.h"

namespace {

// The one registry of the process. Never destroyed: libraries unregister from it at exit.
struct ClassRegistry {
    std::mutex mutex;
    std::vector<CRuntimeClass*> classes;
};

ClassRegistry& Registry()
{
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive& ar)
{
    (void)ar;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass) return FALSE;
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
        if (c == pBaseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName) return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    for (CRuntimeClass* c : r.classes)
        if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0) return c;
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    return lpszClassName ? FromName(KyAfx::WideToAnsi(lpszClassName).c_str()) : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    const CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    const CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

void AfxClassInit(CRuntimeClass* pNewClass)
{
    if (!pNewClass) return;
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.classes.push_back(pNewClass);
}

void AfxClassTerm(CRuntimeClass* pClass)
{
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    const auto it = std::find(r.classes.begin(), r.classes.end(), pClass);
    if (it != r.classes.end()) r.classes.erase(it);
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass)
{
    AfxClassInit(pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    AfxClassTerm(m_pClass);
}
