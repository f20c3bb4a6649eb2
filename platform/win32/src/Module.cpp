#include <dlfcn.h>

#include "windows.h"

HMODULE KyModuleFromAddress(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fbase) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}
