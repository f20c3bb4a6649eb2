#include "kyfoundation/CoreModule.h"

namespace Ky {

namespace {

// Written once, when the library is loaded.
const HINSTANCE g_coreInstance = KyModuleFromAddress(reinterpret_cast<const void*>(&GetKyrandelCoreInstanceHandle));

}  // namespace

HINSTANCE GetKyrandelCoreInstanceHandle() { return g_coreInstance; }

ResourceHandleSwapper::ResourceHandleSwapper(HINSTANCE module) : m_previous(kywin32::GetResourceHandle())
{
    kywin32::SetResourceHandle(module);
}

ResourceHandleSwapper::~ResourceHandleSwapper() { kywin32::SetResourceHandle(m_previous); }

}  // namespace Ky
