#pragma once
// The kernel library's module handle, a library's place in MFC's resource chain, and the scope guard that lends
// MFC's resource search to another module. Kyrandel_core's own handle is in kyrender/CoreModule.h.
#include "afxmodule.h"
#include "windows.h"

namespace Ky {

// The module handle of Kyrandel_kernel (the layers foundation to exchange), for reaching its own resources.
HINSTANCE GetKyrandelKernelInstanceHandle();

// The library joins MFC's resource chain as an extension library while it is loaded, so that its string tables
// are found after the current resource module and the program. Each of the kernel and Kyrandel_core holds one.
class ResourceChainLink {
public:
    explicit ResourceChainLink(HINSTANCE module);
    ~ResourceChainLink();
    ResourceChainLink(const ResourceChainLink&) = delete;
    ResourceChainLink& operator=(const ResourceChainLink&) = delete;

private:
    AFX_EXTENSION_MODULE m_module{};
};

// Makes `module` the current resource module until the guard ends.
class ResourceHandleSwapper {
public:
    explicit ResourceHandleSwapper(HINSTANCE module);
    ~ResourceHandleSwapper();
    ResourceHandleSwapper(const ResourceHandleSwapper&) = delete;
    ResourceHandleSwapper& operator=(const ResourceHandleSwapper&) = delete;

private:
    HINSTANCE m_previous;
};

}  // namespace Ky
