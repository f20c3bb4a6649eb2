#include "kyrender/CoreModule.h"

#include <afx.h>

namespace Ky {

namespace {

// Written once, when the library is loaded.
const HINSTANCE g_coreInstance = KyModuleFromAddress(reinterpret_cast<const void*>(&GetKyrandelCoreInstanceHandle));

const ResourceChainLink g_resourceChainLink(g_coreInstance);

}  // namespace

HINSTANCE GetKyrandelCoreInstanceHandle()
{
    return g_coreInstance;
}

}  // namespace Ky
