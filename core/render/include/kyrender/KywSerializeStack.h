#pragma once
#include <windows.h>

namespace Ky {

// Storing and loading recurse once per object reference, so a deep model needs far more stack
// than a thread's default: the document's serialize thread is started with this much.
constexpr UINT KywSerializeThreadStackSize = 512u << 20;

}  // namespace Ky
