// ::CreateWindowExW: a plain window object that deletes itself when its window goes.
#include "afxwin/CreateWindow.h"

#include <QApplication>

namespace {

class KyPlainWnd : public CWnd {
protected:
    void PostNcDestroy() override { delete this; }
};

}  // namespace

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE, LPVOID lpParam)
{
    // Windows need the widget application; without one there is no window, as on a desktop-less station.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto* wnd = new KyPlainWnd;
    // CreateEx calls PostNcDestroy on failure, which deletes the object.
    if (!wnd->CreateEx(dwExStyle, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu,
                       lpParam))
        return nullptr;
    return wnd->m_hWnd;
}
