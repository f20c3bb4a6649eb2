#include "kywin32/Timing.h"
#include "kywin32/TimingOverride.h"

#include <chrono>
#include <thread>

namespace {
std::chrono::steady_clock::duration SinceEpoch()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}
}  // namespace

ULONGLONG GetTickCount64()
{
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(SinceEpoch()).count());
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64());
}

namespace {
DWORD (*g_timeGetTimeOverride)() = nullptr;
}

namespace kywin32 {
void SetTimeGetTimeOverride(DWORD (*clock)())
{
    g_timeGetTimeOverride = clock;
}
}  // namespace kywin32

DWORD timeGetTime()
{
    return g_timeGetTimeOverride ? g_timeGetTimeOverride() : static_cast<DWORD>(GetTickCount64());
}

UINT timeBeginPeriod(UINT period)
{
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}
UINT timeEndPeriod(UINT period)
{
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    count->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(SinceEpoch()).count();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}
