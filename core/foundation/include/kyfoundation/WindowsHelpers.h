#pragma once
// Helpers that the framework's windows and tools share.
#include "windows.h"

namespace Ky {

// The number of logical processors.
DWORD GetNumberOfProcessors();

}  // namespace Ky
