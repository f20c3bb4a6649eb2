#pragma once
#include <string>

#include "kywin32/WinTypes.h"

namespace kywin32::detail {

// The Windows error for a failed POSIX call on `path` (ENOENT tells a missing file from a missing folder).
DWORD ErrorFromErrno(int error, const std::string& path = {});
// Sets the last error from errno and returns FALSE.
BOOL FailFromErrno(const std::string& path = {});

}  // namespace kywin32::detail
