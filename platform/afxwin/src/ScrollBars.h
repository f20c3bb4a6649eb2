#pragma once
// The window scroll bars' share of the client area (used by GetClientRect and the WM_SIZE of a resize).
#include "afxwin/Wnd.h"

namespace KyWin {
// Pixels the shown scroll bars take from the right and bottom of the window's widget.
void ScrollBarInsets(const CWnd* wnd, int& right, int& bottom);
// GetSystemMetrics and SystemParametersInfo for the scroll-bar, border and settings indices; -1 / FALSE: not one.
int ScrollMetric(int nIndex);
bool SystemParameter(UINT uiAction, UINT uiParam, void* pvParam, BOOL& result);
}  // namespace KyWin
