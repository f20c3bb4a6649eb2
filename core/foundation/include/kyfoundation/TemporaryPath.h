#pragma once

#include <filesystem>
#include <string>

namespace Ky {

// A fresh name beside the target (same folder, so the same file system), for writing a file and then renaming it
// over the target in one step.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target);
std::wstring TemporaryPathBeside(const std::wstring& target);

}  // namespace Ky
