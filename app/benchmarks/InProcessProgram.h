#pragma once
// What the timing tools share when they run the program in their own process: message boxes printed and answered
// at once, and the event loop run for a while.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <afxwin.h>
#include <kywin32/MessageBox.h>
#include <kywin32/Utf16.h>

#include <cstdio>

namespace InProcessProgram {

inline int PrintBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    std::fprintf(stderr, "message: %s\n", kywin32::ToUtf8(text ? text : L"").c_str());
    return kywin32::DefaultMessageBoxButton(type);
}

inline void Pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    } while (timer.elapsed() < milliseconds);
}

}  // namespace InProcessProgram
