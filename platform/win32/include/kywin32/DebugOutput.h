#pragma once
// OutputDebugString goes to the debug sink: standard error when KY_DEBUG is set, else nowhere, unless a sink is set.
#include <string_view>

#include "kywin32/WinTypes.h"

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

namespace kywin32 {

using DebugSink = void (*)(std::wstring_view text);
// Installs a sink (null: back to the KY_DEBUG rule) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace kywin32
