// Start-up of the UI library. Static objects stand in for DllMain's process attach and detach: the module handle
// is kept, and the library registers as an MFC extension module and joins the resource chain.
#include "kyui/UIModule.h"

#include <afx.h>

#include <cstdio>
#include <cstdlib>

namespace KyUI {

namespace {

const HINSTANCE g_uiInstance = KyModuleFromAddress(reinterpret_cast<const void*>(&GetKyrandelUIInstanceHandle));

const std::vector<ON_Color> g_defaultColors{ON_Color(0, 0, 255, 0), ON_Color(255, 0, 0, 10)};

class ExtensionLibrary {
public:
    ExtensionLibrary()
    {
        if (!AfxInitExtensionModule(m_module, g_uiInstance)) {
            // A failed attach refuses the library: it must not run without its resources.
            std::fputs("Kyrandel_UI: extension module initialisation failed\n", stderr);
            std::abort();
        }
        new CDynLinkLibrary(m_module);
    }
    ~ExtensionLibrary() { AfxTermExtensionModule(m_module); }
    ExtensionLibrary(const ExtensionLibrary&) = delete;
    ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;

private:
    AFX_EXTENSION_MODULE m_module{};
};

const ExtensionLibrary g_extensionLibrary;

}  // namespace

HINSTANCE GetKyrandelUIInstanceHandle()
{
    return g_uiInstance;
}

const std::vector<ON_Color>& GetDefaultColorList()
{
    return g_defaultColors;
}

}  // namespace KyUI
