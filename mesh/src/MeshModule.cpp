// Start-up of the library as an MFC extension module, so that archives find its serial classes
// by name. Static objects stand in for DllMain's process attach and detach.
#include <afx.h>

#include <cstdio>
#include <cstdlib>

#include "KyaMeshPrimitive.h"

namespace Ky {

namespace {

AFX_EXTENSION_MODULE g_meshModule = {};

struct MeshModule {
    MeshModule()
    {
        if (!AfxInitExtensionModule(g_meshModule, KyModuleFromAddress(&g_meshModule))) {
            // A library that cannot register its classes must not run.
            std::fputs("Kyrandel_Mesh: extension module initialisation failed\n", stderr);
            std::abort();
        }
        new CDynLinkLibrary(g_meshModule);
        AfxClassInit(RUNTIME_CLASS(KyaMeshPrimitive));
        AfxClassInit(RUNTIME_CLASS(KyaMesh));
    }
    ~MeshModule() { AfxTermExtensionModule(g_meshModule); }
};

const MeshModule g_module;

}  // namespace

}  // namespace Ky
