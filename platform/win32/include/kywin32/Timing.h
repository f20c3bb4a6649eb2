#pragma once
// Milliseconds on the steady clock; the DWORD counters wrap after 49.7 days as on Windows.
#include "kywin32/WinTypes.h"

typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

DWORD timeGetTime();
// The steady clock already counts whole milliseconds: the timer period needs no raising. A period of 0 is refused
// as by winmm.
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
