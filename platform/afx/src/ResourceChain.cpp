#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "afxmodule.h"
#include "afxstr.h"
#include "windows.h"

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

namespace {

struct Chain {
    std::mutex mutex;
    std::vector<CDynLinkLibrary*> libraries;
};

Chain& TheChain()
{
    static Chain* chain = new Chain;
    return *chain;
}

std::atomic<KyResourceProbe> g_probe{nullptr};

// The modules in search order, each once.
std::vector<HINSTANCE> SearchOrder()
{
    std::vector<HINSTANCE> order{AfxGetResourceHandle(), AfxGetInstanceHandle()};
    Chain& c = TheChain();
    std::lock_guard lock(c.mutex);
    for (bool system : {false, true})
        for (const CDynLinkLibrary* l : c.libraries)
            if (static_cast<bool>(l->m_bSystem) == system) order.push_back(l->m_hResource);
    std::vector<HINSTANCE> unique;
    for (HINSTANCE h : order)
        if (h && std::find(unique.begin(), unique.end(), h) == unique.end()) unique.push_back(h);
    return unique;
}

bool HasString(HINSTANCE h, UINT id)
{
    std::wstring text;
    return kywin32::FindModuleString(h, id, text);
}

bool HasResource(HINSTANCE h, LPCWSTR name, LPCWSTR type)
{
    if (type == RT_STRING && IS_INTRESOURCE(name)) {
        // A string block: ids (block - 1) * 16 to block * 16 - 1.
        const UINT block = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        for (UINT id = (block - 1) * 16; block > 0 && id < block * 16; ++id)
            if (HasString(h, id)) return true;
        return false;
    }
    const KyResourceProbe probe = g_probe.load();
    return probe && probe(h, name, type);
}

}  // namespace

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : CDynLinkLibrary(state.hModule, state.hResource ? state.hResource : state.hModule)
{
    m_bSystem = bSystem;
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_bSystem(FALSE)
{
    Chain& c = TheChain();
    std::lock_guard lock(c.mutex);
    c.libraries.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    Chain& c = TheChain();
    std::lock_guard lock(c.mutex);
    c.libraries.erase(std::remove(c.libraries.begin(), c.libraries.end(), this), c.libraries.end());
}

HINSTANCE AfxGetResourceHandle()
{
    return kywin32::GetResourceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    kywin32::SetResourceHandle(hInstResource);
}

HINSTANCE AfxGetInstanceHandle()
{
    return GetModuleHandleW(nullptr);
}

HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType)
{
    for (HINSTANCE h : SearchOrder())
        if (HasResource(h, lpszName, lpszType)) return h;
    return AfxGetResourceHandle();
}

HINSTANCE AfxFindStringResourceHandle(UINT nID)
{
    for (HINSTANCE h : SearchOrder())
        if (HasString(h, nID)) return h;
    return nullptr;
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    if (state.bInitialized) return TRUE;
    if (!hModule) return FALSE;
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll)
{
    std::vector<CDynLinkLibrary*> doomed;
    {
        Chain& c = TheChain();
        std::lock_guard lock(c.mutex);
        for (CDynLinkLibrary* l : c.libraries)
            if (bAll || l->m_hModule == state.hModule) doomed.push_back(l);
    }
    for (CDynLinkLibrary* l : doomed) delete l;
}

KyResourceProbe KySetResourceProbe(KyResourceProbe probe)
{
    return g_probe.exchange(probe);
}

template <typename Ch>
BOOL CStringT<Ch>::LoadString(HINSTANCE hInstance, UINT nID)
{
    std::wstring text;
    if (!hInstance || !kywin32::FindModuleString(hInstance, nID, text)) {
        Empty();
        return FALSE;
    }
    *this = CStringT(CStringW(text.c_str()));
    return TRUE;
}

template <typename Ch>
BOOL CStringT<Ch>::LoadString(UINT nID)
{
    return LoadString(AfxFindStringResourceHandle(nID), nID);
}

template BOOL CStringT<wchar_t>::LoadString(HINSTANCE, UINT);
template BOOL CStringT<char>::LoadString(HINSTANCE, UINT);
template BOOL CStringT<wchar_t>::LoadString(UINT);
template BOOL CStringT<char>::LoadString(UINT);
