// Screen capture and the GL memory query on a real X server, in a process of its own (the test process's
// Qt runs offscreen). Prints one line of facts for the test to check.
//   kyfoundation_screen_probe capture   a one-colour window partly off the left edge, captured
//   kyfoundation_screen_probe glx       QueryVideoMemory on a GLX context
#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "afxwin.h"
#include "kyrender/CaptureImage.h"
#include "kyrender/VideoMemory.h"

namespace {

unsigned Rgb(COLORREF c)
{
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

int Capture()
{
    CWnd wnd;
    if (!wnd.CreateEx(0, AfxRegisterWndClass(0), L"capture", WS_POPUP, CRect(-40, 30, 80, 110), nullptr, 0)) return 3;
    QWidget* widget = wnd.KyWidget();
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(200, 40, 90));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    wnd.ShowWindow(SW_SHOW);
    // No window manager: the window is mapped where it was put once the server has drawn it.
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
    CRect rect;
    wnd.GetWindowRect(&rect);
    Ky::CaptureImage image, screen;
    int ok = 0, screenOk = 0;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    BOOL gotMonitor = FALSE;
    // Other tests' windows on the same display may lie over ours (mapped later, so on top): raise it and look again.
    const unsigned colour = Rgb(RGB(200, 40, 90));
    for (int attempt = 0; attempt < 20; ++attempt) {
        ok = image.CaptureWindow(&wnd);
        gotMonitor = GetMonitorInfoW(MonitorFromWindow(wnd.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
        screenOk = gotMonitor && screen.CaptureDisplayMonitor(monitor);
        if (ok && screenOk && Rgb(image.GetPixel(100, 40)) == colour && Rgb(screen.GetPixel(20, 60)) == colour) break;
        widget->raise();
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(25);
        }
    }
    Ky::CaptureImage moved(std::move(image));
    // NOLINTBEGIN(bugprone-use-after-move): the probe reports whether the moved-from image is empty
    std::printf(
        "ok %d rect %ld %ld %ld %ld size %d %d bpp %d inside %06x outside %06x moved %d "
        "monitor %d %ld %ld %ld %ld primary %lu screen %d %d %d at %06x\n",
        ok, static_cast<long>(rect.left), static_cast<long>(rect.top), static_cast<long>(rect.right),
        static_cast<long>(rect.bottom), moved.GetWidth(), moved.GetHeight(), moved.GetBPP(),
        Rgb(moved.GetPixel(100, 40)), Rgb(moved.GetPixel(10, 40)), image.IsNull() ? 1 : 0, gotMonitor,
        static_cast<long>(monitor.rcMonitor.left), static_cast<long>(monitor.rcMonitor.top),
        static_cast<long>(monitor.rcMonitor.right), static_cast<long>(monitor.rcMonitor.bottom),
        static_cast<unsigned long>(monitor.dwFlags), screenOk, screen.GetWidth(), screen.GetHeight(),
        screenOk ? Rgb(screen.GetPixel(20, 60)) : 0u);
    // NOLINTEND(bugprone-use-after-move)
    wnd.DestroyWindow();
    return 0;
}

int Glx()
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) return 3;
    const bool glx = context.nativeInterface<QNativeInterface::QGLXContext>() != nullptr;
    double megabytes = -1.0;
    const int result = Ky::QueryVideoMemory(&megabytes);
    std::fflush(stdout);
    std::printf("glx %d result %d megabytes %.1f\n", glx ? 1 : 0, result, megabytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    // Kept to the end, as in the test processes: the window layer's queue stays bound to it.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    if (std::strcmp(argv[1], "capture") == 0) return Capture();
    if (std::strcmp(argv[1], "glx") == 0) return Glx();
    return 2;
}
