#include "kyfoundation/CoreModule.h"

#include <afx.h>

namespace Ky {

namespace {

// Written once, when the library is loaded.
const HINSTANCE g_kernelInstance = KyModuleFromAddress(reinterpret_cast<const void*>(&GetKyrandelKernelInstanceHandle));

const ResourceChainLink g_resourceChainLink(g_kernelInstance);

}  // namespace

HINSTANCE GetKyrandelKernelInstanceHandle()
{
    return g_kernelInstance;
}

ResourceChainLink::ResourceChainLink(HINSTANCE module)
{
    if (AfxInitExtensionModule(m_module, module)) new CDynLinkLibrary(m_module);
}

ResourceChainLink::~ResourceChainLink()
{
    AfxTermExtensionModule(m_module);
}

ResourceHandleSwapper::ResourceHandleSwapper(HINSTANCE module) : m_previous(AfxGetResourceHandle())
{
    AfxSetResourceHandle(module);
}

ResourceHandleSwapper::~ResourceHandleSwapper()
{
    AfxSetResourceHandle(m_previous);
}

}  // namespace Ky
