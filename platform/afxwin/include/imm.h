#pragma once
// The input-method calls: a window's input context stands for its widget, whose input method is open
// while Qt::WA_InputMethodEnabled is set. A window without a widget has no context.
#include "kywin32/WinTypes.h"

KY_DECLARE_HANDLE(HIMC);

HIMC ImmGetContext(HWND hWnd);
BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
BOOL ImmGetOpenStatus(HIMC hIMC);
BOOL ImmSetOpenStatus(HIMC hIMC, BOOL fOpen);
