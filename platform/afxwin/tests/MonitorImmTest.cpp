// Monitors over the screens, menu item information and input contexts over the widgets' attribute.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "TestApp.h"

namespace {

// Owns the one window a test may create and destroys it before the base class tears down.
class MonitorImm : public WindowTest {
protected:
    void TearDown() override
    {
        // The handle is null when a test made no window or has already destroyed it, as the input
        // context test does.
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
        WindowTest::TearDown();
    }
    CWnd m_wnd;
};

}  // namespace

TEST_F(MonitorImm, MonitorsAreTheScreens)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(primary);
    const QRect g = primary->geometry();
    // Placed near the origin so that it lies on a screen; with MONITOR_DEFAULTTONULL a window off
    // every screen would give no monitor.
    ASSERT_TRUE(m_wnd.CreateEx(0, AfxRegisterWndClass(0), L"monitor", WS_POPUP | WS_VISIBLE, CRect(10, 10, 60, 40),
                               nullptr, 0));
    const HMONITOR h = MonitorFromWindow(m_wnd.GetSafeHwnd(), MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(h);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(h, &info));
    // Win32 rectangles exclude their right and bottom edges, while QRect::right() is left + width
    // - 1. For a screen 1920 wide at 0 that is 1919 against the expected 1920, hence the sums.
    EXPECT_EQ(CRect(info.rcMonitor), CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height()));
    EXPECT_TRUE(CRect(info.rcMonitor).PtInRect(CPoint(info.rcWork.left, info.rcWork.top)));
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));

    const POINT far{g.right() + 10000, g.bottom() + 10000};
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTOPRIMARY), h);
    // Holds as long as no other screen lies nearer to the point than the primary one.
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONEAREST), h);
    EXPECT_EQ(MonitorFromPoint(POINT{g.left() + 1, g.top() + 1}, MONITOR_DEFAULTTONULL), h);

    info.cbSize = 0;  // the size field must be set
    EXPECT_FALSE(GetMonitorInfoW(h, &info));
    info.cbSize = sizeof info;
    // A made-up handle is refused like a null one, even with a correct size field.
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(0x7777), &info));
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
}

// A rectangle is placed on the screen it overlaps most; off every screen, the nearest one's work area is the
// available geometry (what a window is pushed back into).
TEST_F(MonitorImm, RectanglesFindTheirMonitorAndItsWorkArea)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(primary);
    const QRect g = primary->geometry();
    const QRect a = primary->availableGeometry();
    const RECT inside{g.left() + 5, g.top() + 5, g.left() + 50, g.top() + 40};
    const HMONITOR h = MonitorFromRect(&inside, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(h);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(h, &info));
    // The work area must equal Qt's available geometry, which can be smaller than the full
    // geometry checked next.
    EXPECT_EQ(CRect(info.rcWork), CRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height()));
    EXPECT_EQ(CRect(info.rcMonitor), CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height()));

    // Straddling the right edge: still that screen.
    const RECT straddling{g.left() + g.width() - 10, g.top() + 10, g.left() + g.width() + 300, g.top() + 60};
    // Only 10 of the 310 columns lie on this screen, yet that is enough when no other screen holds
    // a larger share.
    EXPECT_EQ(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL), h);
    // Far to the left and above every screen.
    const RECT far{g.left() - 5000, g.top() - 4000, g.left() - 4800, g.top() - 3900};
    // The fallback flag decides only when nothing overlaps: none here, the primary or nearest
    // screen in the next two calls.
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONEAREST), h);
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTOPRIMARY), h);
    // An empty rectangle counts as its corner point.
    const RECT empty{g.left() + 7, g.top() + 7, g.left() + 7, g.top() + 7};
    // Its area is zero, so a choice by overlapping area alone would find nothing; the point 7
    // pixels inside the screen does.
    EXPECT_EQ(MonitorFromRect(&empty, MONITOR_DEFAULTTONULL), h);
    // A null rectangle gives no monitor even when the nearest one is asked for.
    EXPECT_EQ(MonitorFromRect(nullptr, MONITOR_DEFAULTTONEAREST), nullptr);
}

TEST_F(MonitorImm, MenuItemInformationByPositionAndCommand)
{
    CMenu top, popup;
    ASSERT_TRUE(top.CreateMenu() && popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING | MF_CHECKED, 21, L"checked");
    top.AppendMenu(MF_STRING | MF_GRAYED, 11, L"grey");
    top.AppendMenu(MF_SEPARATOR);
    // With MF_POPUP the id argument carries the sub-menu's handle.
    top.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), L"popup");
    // The sub-menu now belongs to top, so popup must let go of it or both destructors would
    // destroy the same menu.
    const HMENU hPopup = popup.Detach();
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE;
    struct Case {
        UINT item;
        // Chooses how item is read: as a zero-based position in top, or as a command id that is
        // also searched for in sub-menus.
        BOOL byPosition;
        // For the popup entry this is the sub-menu's handle cut down to a UINT.
        UINT id;
        HMENU sub;
        UINT state, type;
    } cases[] = {
        {0, TRUE, 11, nullptr, MF_GRAYED, 0},
        {1, TRUE, 0, nullptr, 0, MF_SEPARATOR},
        {2, TRUE, static_cast<UINT>(reinterpret_cast<UINT_PTR>(hPopup)), hPopup, 0, 0},
        {11, FALSE, 11, nullptr, MF_GRAYED, 0},
        {21, FALSE, 21, nullptr, MF_CHECKED, 0},  // found in the sub-menu
    };
    // All rows share info, so each call must overwrite every requested field: the row after the
    // popup expects hSubMenu to be null again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << (c.byPosition ? " by position" : " by command"));
        ASSERT_TRUE(GetMenuItemInfoW(top.GetSafeHmenu(), c.item, c.byPosition, &info));
        EXPECT_EQ(info.wID, c.id);
        EXPECT_EQ(info.hSubMenu, c.sub);
        EXPECT_EQ(info.fState, c.state);
        EXPECT_EQ(info.fType, c.type);
    }
    // The menu has three entries, at positions 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(GetMenuItemInfoW(top.GetSafeHmenu(), 3, TRUE, &info));
    EXPECT_FALSE(GetMenuItemInfoW(top.GetSafeHmenu(), 99, FALSE, &info));
    EXPECT_FALSE(GetMenuItemInfoW(nullptr, 0, TRUE, &info));
    // A size too small for the structure is refused, although the item itself exists.
    info.cbSize = 4;
    EXPECT_FALSE(GetMenuItemInfoW(top.GetSafeHmenu(), 0, TRUE, &info));
}

TEST_F(MonitorImm, InputContextFollowsTheWidget)
{
    ASSERT_TRUE(m_wnd.CreateEx(0, AfxRegisterWndClass(0), L"ime", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    QWidget* widget = m_wnd.KyWidget();
    const HWND hwnd = m_wnd.GetSafeHwnd();
    // Two separate contexts for one window, each of which has to be released on its own.
    HIMC a = ImmGetContext(hwnd), b = ImmGetContext(hwnd);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(ImmSetOpenStatus(a, TRUE));
    // The open status lives in the widget's attribute, not in the context, which is why a change
    // made through a shows up through b.
    EXPECT_TRUE(widget->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(ImmGetOpenStatus(b));  // both stand for the same widget
    EXPECT_TRUE(ImmSetOpenStatus(b, FALSE));
    EXPECT_FALSE(ImmGetOpenStatus(a));
    EXPECT_FALSE(widget->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(ImmReleaseContext(hwnd, a));
    EXPECT_FALSE(ImmReleaseContext(hwnd, a));  // once only
    // A released context is refused although its widget still exists and b still refers to it.
    EXPECT_FALSE(ImmSetOpenStatus(a, TRUE));
    // The widget pointer must not be used from here on; only b is still held.
    m_wnd.DestroyWindow();
    // A context that outlives its widget answers as closed.
    EXPECT_FALSE(ImmSetOpenStatus(b, TRUE));
    EXPECT_FALSE(ImmGetOpenStatus(b));
    // Release still works once after the window is gone, so a late owner can give its context
    // back.
    EXPECT_TRUE(ImmReleaseContext(hwnd, b));
    EXPECT_EQ(ImmGetContext(nullptr), nullptr);
}
