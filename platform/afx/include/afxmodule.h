#pragma once
// MFC's resource chain: the current resource module, the program, then the extension libraries that
// linked a CDynLinkLibrary, in the order they did. String resources are platform/win32's string tables.
#include "afxobject.h"

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#endif
#ifndef RT_STRING
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#endif

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    CRuntimeClass* pFirstSharedClass;
    void* pFirstSharedFactory;
};

// One link of the chain; made with new (MFC's way) and deleted by AfxTermExtensionModule.
// (MFC derives it from CCmdTarget, which is a GUI class here; it derives from CObject.)
class CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)

public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};

HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
// The program's module.
HINSTANCE AFXAPI AfxGetInstanceHandle();
// The first module of the chain that holds the resource; the current resource module when none does.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType);
// The first module of the chain whose string table has nID; null when none has.
HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID);
BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Unlinks and deletes the module's CDynLinkLibrary objects (all of them with bAll).
void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// Resources other than strings (menus, cursors, icons) are made by the GUI layer; it tells the chain
// which module holds which through this probe. Null: only string resources are found.
using KyResourceProbe = BOOL (*)(HINSTANCE hModule, LPCWSTR lpszName, LPCWSTR lpszType);
KyResourceProbe AFXAPI KySetResourceProbe(KyResourceProbe probe);
