#pragma once
// Kernel objects behind HANDLEs. Handles are checked against the live set, so a stale or foreign handle gives
// ERROR_INVALID_HANDLE instead of a crash.
#include <memory>

#include "kywin32/WinTypes.h"

namespace kywin32::detail {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

HANDLE MakeHandle(std::unique_ptr<KernelObject> object);
KernelObject* LookupHandle(HANDLE handle);
// Removes the handle and destroys its object; false for an unknown handle.
bool DestroyHandle(HANDLE handle);

template <typename T>
T* ObjectOf(HANDLE handle)
{
    return dynamic_cast<T*>(LookupHandle(handle));
}

}  // namespace kywin32::detail
