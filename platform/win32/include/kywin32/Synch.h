#pragma once
// Events and waiting on them. Included by the few files that use them rather than through windows.h.
#include "kywin32/FileApi.h"
#include "kywin32/WinTypes.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// An unnamed event (a name gives ERROR_NOT_SUPPORTED); closed with CloseHandle. A manual-reset event
// stays signalled until ResetEvent; an auto-reset one lets one wait through and clears itself.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES eventAttributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0 once the event is signalled, WAIT_TIMEOUT after `milliseconds` (INFINITE: never), WAIT_FAILED
// with ERROR_INVALID_HANDLE for anything but an event. An event closed during a wait stays valid for the wait.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
