#pragma once
// Monitors over QScreen: a monitor handle names one of the application's screens.
#include "atltypes.h"
#include "kywin32/WinTypes.h"

KY_DECLARE_HANDLE(HMONITOR);

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;  // the screen's geometry in virtual-desktop coordinates
    RECT rcWork;     // the part that panels and docks leave free
    DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
// FALSE for an unknown handle or a cbSize other than sizeof(MONITORINFO).
BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
inline BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    return GetMonitorInfoW(hMonitor, lpmi);
}
