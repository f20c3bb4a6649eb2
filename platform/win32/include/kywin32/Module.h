#pragma once
// Modules are shared libraries and the program; an HMODULE is the module's load address (dladdr's base).
#include "kywin32/WinTypes.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

// The module that holds `address`; null when none does.
HMODULE KyModuleFromAddress(const void* address);

// Null module: the program. Truncates as Windows does (nSize - 1 characters, result nSize, ERROR_INSUFFICIENT_BUFFER).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// Null name: the program; otherwise a loaded module by file name or path.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// A relative name is taken from the program's folder when it has no '/', else from the current folder; the library
// is always opened by absolute path.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
HMODULE LoadLibraryW(LPCWSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
