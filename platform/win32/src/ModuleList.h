#pragma once
// The modules loaded in the process, for the module and resource calls.
#include <string>
#include <vector>

#include "kywin32/WinTypes.h"

namespace kywin32::detail {

struct LoadedModule {
    HMODULE handle;
    std::string path;  // absolute, UTF-8
};

std::vector<LoadedModule> LoadedModules();
HMODULE ProgramModule();
std::string ProgramPath();
// The path of a loaded module; empty when the handle is no module.
std::string ModulePath(HMODULE module);

}  // namespace kywin32::detail
