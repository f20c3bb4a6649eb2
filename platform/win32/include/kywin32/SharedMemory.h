#pragma once
// Page-file-backed file mappings over POSIX shared memory. A named mapping is the object "/Orvane-<name>-<uid>"
// (mode 0600, zero-filled when new, refused when another user owns it); every handle and view holds a shared lock on
// the lock object "<object>.users" beside it (whatever the program's runtime folder), and the last one to go removes
// the object, so a fresh start sees zeros as on Windows. The namespace prefixes "Local\" and "Global\" are accepted
// and dropped.
#include "kywin32/FileApi.h"
#include "kywin32/PageProtection.h"
#include "kywin32/WinTypes.h"

#define SEC_COMMIT 0x8000000

#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

#define ERROR_MAPPED_ALIGNMENT 1132L

// Only INVALID_HANDLE_VALUE (the page file) is accepted as `file`. An existing mapping of that name is opened
// (GetLastError() == ERROR_ALREADY_EXISTS) with its own size.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// Length 0 maps to the end; a view beyond the mapping's real size fails with ERROR_INVALID_PARAMETER.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T length);
BOOL UnmapViewOfFile(LPCVOID baseAddress);
