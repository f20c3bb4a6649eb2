#pragma once
// Helpers without windows that the framework's tools share: the processor count and external programs. The window,
// image and input-method helpers are in kyrender/WindowsHelpers.h.
#include <string>
#include <vector>

#include "windows.h"

namespace Ky {

// The number of logical processors.
DWORD GetNumberOfProcessors();

// `arguments` is the whole argument vector, the program's name first. With `wait` the exit code,
// otherwise the process id; throws std::runtime_error when the program cannot be started.
long long CallExternalProgram(const std::wstring& program, const std::vector<std::wstring>& arguments, bool wait);
// Each part is one argument (the first the program); a pair of double quotes around a part is removed.
// The exit code, or 0xFFFFFFFF when the program could not be started. No window is shown either way.
long long CallExternalProgram(const std::vector<std::wstring>& parts, bool showWindow);
// As above; the child's peak memory in kilobytes goes to `peak` when it is not null.
long long CallExternalProgramWithGetMemoryInfo(const std::vector<std::wstring>& parts, unsigned long long* peak);
// As above, with the child's standard error written to `errorFile`.
long long CallExternalProgramWithRedirect(const std::vector<std::wstring>& parts, const std::wstring& errorFile);

}  // namespace Ky
