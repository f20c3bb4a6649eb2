#include "kyfoundation/CoreModule.h"

#include <afx.h>

namespace Ky {

namespace {

// Written once, when the library is loaded.
const HINSTANCE g_coreInstance = KyModuleFromAddress(reinterpret_cast<const void*>(&GetKyrandelCoreInstanceHandle));

// The library joins MFC's resource chain as an extension library while it is loaded, so that its
// string tables are found after the current resource module and the program.
class ExtensionLibrary {
public:
    ExtensionLibrary()
    {
        if (AfxInitExtensionModule(m_module, g_coreInstance)) new CDynLinkLibrary(m_module);
    }
    ~ExtensionLibrary() { AfxTermExtensionModule(m_module); }

private:
    AFX_EXTENSION_MODULE m_module{};
};

const ExtensionLibrary g_extensionLibrary;

}  // namespace

HINSTANCE GetKyrandelCoreInstanceHandle() { return g_coreInstance; }

ResourceHandleSwapper::ResourceHandleSwapper(HINSTANCE module) : m_previous(AfxGetResourceHandle())
{
    AfxSetResourceHandle(module);
}

ResourceHandleSwapper::~ResourceHandleSwapper() { AfxSetResourceHandle(m_previous); }

}  // namespace Ky
