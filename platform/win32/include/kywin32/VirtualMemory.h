#pragma once
// Private committed memory straight from the system, zero-filled. MEM_LARGE_PAGES asks for large pages: on Linux
// they are transparent huge pages, given where the kernel has them and small pages elsewhere, so no privilege is
// needed; as on Windows, the size should be a multiple of GetLargePageMinimum().
#include "kywin32/PageProtection.h"
#include "kywin32/WinTypes.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define MEM_LARGE_PAGES 0x20000000

// Supported: no address, MEM_COMMIT | MEM_RESERVE with or without MEM_LARGE_PAGES, PAGE_READWRITE; anything else
// fails with ERROR_INVALID_PARAMETER, a failed allocation with ERROR_NOT_ENOUGH_MEMORY.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
// Only MEM_RELEASE of a whole allocation (size 0); an address VirtualAlloc did not return fails with
// ERROR_INVALID_ADDRESS.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
SIZE_T GetLargePageMinimum();
