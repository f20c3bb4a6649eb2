// Monitor handles over the application's screens (index + 1 in QGuiApplication::screens()).
#include "afxwin/Monitor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdint>

#include "afxwin/Wnd.h"

namespace {

bool HasScreens()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

HMONITOR HandleOf(QScreen* screen)
{
    if (!screen) return nullptr;
    const qsizetype i = QGuiApplication::screens().indexOf(screen);
    return i < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(i + 1));
}

QScreen* ScreenOf(HMONITOR h)
{
    if (!HasScreens()) return nullptr;
    const auto i = static_cast<qsizetype>(reinterpret_cast<std::uintptr_t>(h)) - 1;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return i >= 0 && i < screens.size() ? screens[i] : nullptr;
}

RECT RectOf(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The screen that overlaps the rectangle most; the fallback when none does.
HMONITOR FromRect(const QRect& rect, DWORD flags)
{
    if (!HasScreens()) return nullptr;
    QScreen* best = nullptr;
    long long bestArea = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(rect);
        const long long area = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
        if (area > bestArea && !common.isEmpty()) best = s, bestArea = area;
    }
    if (best) return HandleOf(best);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(QGuiApplication::primaryScreen());
    if (flags == MONITOR_DEFAULTTONEAREST) {
        QScreen* nearest = nullptr;
        long long nearestDistance = 0;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            const long long dx = std::max({0, g.left() - rect.right(), rect.left() - g.right()});
            const long long dy = std::max({0, g.top() - rect.bottom(), rect.top() - g.bottom()});
            const long long distance = dx * dx + dy * dy;
            if (!nearest || distance < nearestDistance) nearest = s, nearestDistance = distance;
        }
        return HandleOf(nearest);
    }
    return nullptr;
}

}  // namespace

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    return FromRect(QRect(pt.x, pt.y, 1, 1), dwFlags);
}

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags)
{
    if (!lprc) return nullptr;
    return FromRect(QRect(lprc->left, lprc->top, std::max(1, static_cast<int>(lprc->right - lprc->left)),
                          std::max(1, static_cast<int>(lprc->bottom - lprc->top))),
                    dwFlags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags)
{
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (!wnd)
        return dwFlags == MONITOR_DEFAULTTONULL || !HasScreens() ? nullptr : HandleOf(QGuiApplication::primaryScreen());
    RECT rect{};
    wnd->GetWindowRect(&rect);
    return MonitorFromRect(&rect, dwFlags);
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    QScreen* screen = ScreenOf(hMonitor);
    if (!screen || !lpmi || lpmi->cbSize != sizeof(MONITORINFO)) return FALSE;
    lpmi->rcMonitor = RectOf(screen->geometry());
    lpmi->rcWork = RectOf(screen->availableGeometry());
    lpmi->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
