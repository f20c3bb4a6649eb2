#pragma once
// The shell's path helpers with '/' as the separator. Output buffers hold MAX_PATH characters.
#include "kywin32/WinTypes.h"

// Joins and removes "." and ".." parts; an absolute `file` stands alone. Null (and an empty buffer) when too long.
LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);
BOOL PathFileExistsW(LPCWSTR path);
BOOL PathIsRelativeW(LPCWSTR path);
BOOL PathIsDirectoryW(LPCWSTR path);
// The relative path from `from` to `to`; each is a folder when its attribute is FILE_ATTRIBUTE_DIRECTORY, else a file.
// "." for the same folder, "./x" below it, "../x" above. False when one is relative and the other absolute.
BOOL PathRelativePathToW(LPWSTR path, LPCWSTR from, DWORD attrFrom, LPCWSTR to, DWORD attrTo);
// Removes the last part and its separator ("/a/b" -> "/a", "/a" -> "/", "a/" -> "a"); false when nothing changed.
BOOL PathRemoveFileSpecW(LPWSTR path);
// The last '.' of the file name (an extension holds no space), or the terminating NUL.
LPWSTR PathFindExtensionW(LPCWSTR path);
// The part after the last separator that is not the last character.
LPWSTR PathFindFileNameW(LPCWSTR path);
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
