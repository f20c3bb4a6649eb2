#pragma once
// The core library's module handle and the scope guard that lends MFC's resource search to
// another module.
#include "windows.h"

class CWinApp;

namespace Ky {

// The module handle of Kyrandel_core, for reaching its own resources.
HINSTANCE GetKyrandelCoreInstanceHandle();

// The application object of the calling module (AfxGetApp).
CWinApp* GetKyCommonApp();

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
