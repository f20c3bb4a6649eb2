#pragma once

#include <filesystem>
#include <string>

namespace Ky {

// A fresh name beside the target (same folder, so the same file system), for writing a file and then renaming it
// over the target in one step; within the file system's name limit whatever the target's length.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target);
std::wstring TemporaryPathBeside(const std::wstring& target);

// Removes the temporary files of the folder (not of its sub-folders) whose writer is no longer running: what an
// import or save that was killed left behind. Files still being written, and every other file, stay.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace Ky
