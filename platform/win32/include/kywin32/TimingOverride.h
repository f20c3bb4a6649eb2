#pragma once
// Tests only: timeGetTime returns what the clock gives (null restores the steady clock).
#include "kywin32/WinTypes.h"

namespace kywin32 {
void SetTimeGetTimeOverride(DWORD (*clock)());
}  // namespace kywin32
