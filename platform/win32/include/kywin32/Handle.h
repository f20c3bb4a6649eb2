#pragma once
#include "kywin32/WinTypes.h"

// Closes a mapping, a view's mapping object, a process or another kernel handle; ERROR_INVALID_HANDLE for others.
BOOL CloseHandle(HANDLE object);
