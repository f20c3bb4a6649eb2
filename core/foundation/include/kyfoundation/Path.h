#pragma once
// Paths taken apart and put together as plain strings; only GetModulePath, CreateDirectories,
// RemoveDirectories and RemoveFiles ask the file system. The separator written is '/'.
#include <string>

namespace Ky {

// a, '/' unless a ends with '\' or '/', then b without one leading '\' or '/'.
std::wstring ConnectPath(const std::wstring& a, const std::wstring& b);

// At the last '\', '/' or ':': the folder keeps the separator. No separator, or only one at the
// start, gives an empty folder and the whole path as name.
bool SplitFileName(const std::wstring& path, std::wstring& folder, std::wstring& name);
bool SplitFileName(const std::string& path, std::string& folder, std::string& name);

// At the last '.' of the whole string (not at position 0). With dotInStem the dot ends the stem,
// otherwise it starts the extension.
bool SplitFileExtension(const std::wstring& path, std::wstring& stem, std::wstring& extension, bool dotInStem);
bool SplitFileExtension(const std::string& path, std::string& stem, std::string& extension, bool dotInStem);

// The extension (given without its dot) in place of the path's; appended when the path has none.
std::wstring ConvertExt(const std::wstring& path, const std::wstring& extension);

// Case-insensitive comparison with the extension given without its dot.
bool IsFileExtension(const std::wstring& path, const std::wstring& extension);
bool IsFileExtension(const std::string& path, const std::string& extension);

// Removes one trailing '/'.
void EraseLastBackSlash(std::wstring& path);

// One trailing '/' removed, then split: true when the last component is not empty.
bool GetParentDir(const std::wstring& path, std::wstring& parent, std::wstring& name);

// The running program's folder (ending with '/') and file name; false when the system gives none.
bool GetModulePath(std::wstring& folder, std::wstring& name);

// Creates the missing levels; true when the deepest folder was created or already existed.
bool CreateDirectories(const std::wstring& path);

// Removes the folder and everything in it without following links; false for an empty path or
// when anything could not be removed.
bool RemoveDirectories(const std::wstring& path);

// Removes the files (not the sub-folders) directly in the folder; false when one cannot be removed.
bool RemoveFiles(const std::wstring& path);

}  // namespace Ky
