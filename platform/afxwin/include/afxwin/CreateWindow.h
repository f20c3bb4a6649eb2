#pragma once
// ::CreateWindowExW for windows that no MFC object stands behind (a hidden helper window, say). The window
// object is made here and goes with its window (DestroyWindow).
#include "afxwin/Wnd.h"

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
#define CreateWindowEx CreateWindowExW
