#pragma once
// Kyrandel_core's module handle (the layers above the kernel), with the kernel's and the resource guards.
#include "kyfoundation/CoreModule.h"

namespace Ky {

// The module handle of Kyrandel_core, for reaching its own resources.
HINSTANCE GetKyrandelCoreInstanceHandle();

}  // namespace Ky
