/*
 * Exercises CWnd and its controls on top of Qt, from window creation and input to painting,
 * cursors, icons and message boxes. A probe window records what its message handlers receive, and
 * the fixture creates a visible one before each test. Tests feed it either Qt events sent straight
 * to its widget or calls of the Windows-style functions, then compare the recorded values or the
 * state of the Qt widget. Synthetic input is delivered synchronously; timers, posted messages and
 * deferred paints need the queues to be pumped first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "TestApp.h"

namespace {

// Its handlers mostly just record and do not call the base class, so default processing does not
// follow for those messages. Creation and WM_NCDESTROY are passed on.
class CProbeWnd : public CWnd {
public:
    // For a wheel message, point.x holds the delta instead of a coordinate.
    struct Call {
        UINT message;
        UINT flags;
        CPoint point;
    };
    std::vector<Call> calls;
    std::vector<UINT> keys, chars;
    std::vector<UINT_PTR> timers;
    int paints = 0;
    CSize size;
    int created = 0, destroyed = 0, ncdestroyed = 0;
    // The windows named as taking over the capture; null stands for a plain release.
    std::vector<CWnd*> captureLost;
    LRESULT lastApp = 0;

    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        ++created;
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnDestroy() { ++destroyed; }
    afx_msg void OnNcDestroy()
    {
        ++ncdestroyed;
        // In MFC the base handler detaches the object from its handle, so it has to run; the tests
        // expect a null m_hWnd afterwards.
        CWnd::OnNcDestroy();
    }
    afx_msg void OnLButtonDown(UINT f, CPoint p) { calls.push_back({WM_LBUTTONDOWN, f, p}); }
    afx_msg void OnLButtonUp(UINT f, CPoint p) { calls.push_back({WM_LBUTTONUP, f, p}); }
    afx_msg void OnRButtonDown(UINT f, CPoint p) { calls.push_back({WM_RBUTTONDOWN, f, p}); }
    afx_msg void OnMouseMove(UINT f, CPoint p) { calls.push_back({WM_MOUSEMOVE, f, p}); }
    afx_msg BOOL OnMouseWheel(UINT f, short delta, CPoint p)
    {
        // The delta takes the place of p.x, so one Call can hold it; p.y stays to show which
        // coordinates the point is in.
        calls.push_back({WM_MOUSEWHEEL, f, CPoint(delta, p.y)});
        return TRUE;
    }
    afx_msg void OnKeyDown(UINT c, UINT, UINT) { keys.push_back(c); }
    afx_msg void OnChar(UINT c, UINT, UINT) { chars.push_back(c); }
    afx_msg void OnTimer(UINT_PTR id) { timers.push_back(id); }
    // Neither opens a paint DC nor validates. On Windows WM_PAINT would then keep coming; the
    // tests here expect one paint to settle the invalidation.
    afx_msg void OnPaint() { ++paints; }
    afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
    afx_msg void OnCaptureChanged(CWnd* w) { captureLost.push_back(w); }
    afx_msg LRESULT OnAppMessage(WPARAM w, LPARAM l)
    {
        lastApp = static_cast<LRESULT>(w + l);
        // An arbitrary result that default processing would not give, proving that it travels back
        // to the sender.
        return 77;
    }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { return static_cast<LRESULT>(w) + 1000; }
    DECLARE_MESSAGE_MAP()
};

// The number is known only at run time, so the map entry needs a variable and cannot use a
// constant.
const UINT g_registered = RegisterWindowMessageW(L"KyTest-Registered");

// A handler without an entry here is not called, so a new one needs both. Messages without an
// entry go on to CWnd.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_CAPTURECHANGED()
ON_MESSAGE(WM_APP + 5, &CProbeWnd::OnAppMessage)
ON_REGISTERED_MESSAGE(g_registered, &CProbeWnd::OnRegistered)
END_MESSAGE_MAP()

class CProbeTest : public WindowTest {
protected:
    CProbeWnd wnd;
    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so tests may rely on an existing
        // window.
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"probe", WS_OVERLAPPED | WS_VISIBLE,
                                 CRect(10, 10, 210, 160), nullptr, 0));
        Pump();
    }
    // sendEvent delivers before it returns, so the event can live on the stack and callers can
    // check the result at once. b is the button that changed, bs those held after the change.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs, Qt::KeyboardModifiers m = {})
    {
        QWidget* w = wnd.KyWidget();
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, bs, m);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(CProbeTest, CreateSendsWmCreateAndDestroySendsDestroyThenNcDestroy)
{
    EXPECT_EQ(wnd.created, 1);
    // Kept because m_hWnd is null after the destruction, while the old handle must still be shown
    // to be dead.
    const HWND h = wnd.m_hWnd;
    EXPECT_EQ(CWnd::FromHandle(h), &wnd);
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.destroyed, 1);
    EXPECT_EQ(wnd.ncdestroyed, 1);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    // A second destruction is refused and not repeated.
    EXPECT_FALSE(wnd.DestroyWindow());
}

TEST_F(CProbeTest, QtMouseEventsReachHandlersWithMfcFlagsAndClientPoint)
{
    Mouse(QEvent::MouseButtonPress, QPoint(12, 34), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // No button changes during a move, so the flags must come from the set of held buttons: left
    // and right here. By the same rule the release below, with none held, gives 0.
    Mouse(QEvent::MouseMove, QPoint(15, 36), Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, QPoint(16, 37), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(wnd.calls.size(), 3u);
    EXPECT_EQ(wnd.calls[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(wnd.calls[0].flags, static_cast<UINT>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(wnd.calls[0].point, CPoint(12, 34));
    EXPECT_EQ(wnd.calls[1].flags, static_cast<UINT>(MK_LBUTTON | MK_RBUTTON | MK_CONTROL));
    EXPECT_EQ(wnd.calls[1].point, CPoint(15, 36));
    EXPECT_EQ(wnd.calls[2].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(wnd.calls[2].flags, 0u);
}

TEST_F(CProbeTest, ButtonsPressedInQtShowInGetKeyState)
{
    Mouse(QEvent::MouseButtonPress, QPoint(1, 1), Qt::RightButton, Qt::RightButton);
    // The high bit of the SHORT means pressed, so a held key reads as negative and a released one
    // as zero or more.
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    Mouse(QEvent::MouseButtonRelease, QPoint(1, 1), Qt::RightButton, Qt::NoButton);
    EXPECT_GE(GetKeyState(VK_RBUTTON), 0);
}

TEST_F(CProbeTest, KeysGiveKeyDownWithVirtualKeyThenChar)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(wnd.KyWidget(), &press);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QApplication::sendEvent(wnd.KyWidget(), &esc);
    // The key code is the upper-case virtual key, while the character comes out as the lower-case
    // text of the event. Escape yields both as well.
    EXPECT_EQ(wnd.keys, (std::vector<UINT>{'A', VK_ESCAPE}));
    EXPECT_EQ(wnd.chars, (std::vector<UINT>{L'a', 0x1B}));
    EXPECT_LT(GetKeyState('A'), 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(wnd.KyWidget(), &release);
    EXPECT_GE(GetKeyState('A'), 0);
}

TEST_F(CProbeTest, TestsSetTheKeyStateThatGetKeyStateReports)
{
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    KySetKeyState(VK_SHIFT, TRUE);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1);  // toggled by the press
    KySetKeyState(VK_SHIFT, FALSE);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(CProbeTest, WheelCarriesDeltaAndScreenPoint)
{
    QWidget* w = wnd.KyWidget();
    const QPoint local(20, 30);
    // One notch is 120, so -240 is two notches towards the user.
    QWheelEvent e(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(), QPoint(0, -240), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    ASSERT_EQ(wnd.calls.size(), 1u);
    EXPECT_EQ(wnd.calls[0].message, static_cast<UINT>(WM_MOUSEWHEEL));
    EXPECT_EQ(wnd.calls[0].point.x, -240);
    // The wheel message carries a screen point, unlike the button messages, whose points are
    // relative to the client area.
    EXPECT_EQ(wnd.calls[0].point.y, w->mapToGlobal(local).y());
}

TEST_F(CProbeTest, MessageAndRegisteredMessageEntriesGiveTheirResults)
{
    // The handler stores 2 + 3 = 5 and returns 77; the registered one returns 5 + 1000.
    EXPECT_EQ(wnd.SendMessage(WM_APP + 5, 2, 3), 77);
    EXPECT_EQ(wnd.lastApp, 5);
    EXPECT_EQ(wnd.SendMessage(g_registered, 5, 0), 1005);
    EXPECT_EQ(wnd.SendMessage(WM_APP + 6, 1, 1), 0);  // no entry: default processing
}

TEST_F(CProbeTest, WindowTimerArrivesThroughThePumpUntilKilled)
{
    // Without a callback the timer arrives as WM_TIMER. The result is the id asked for.
    ASSERT_EQ(wnd.SetTimer(7, 10, nullptr), 7u);
    MSG msg;
    while (wnd.timers.size() < 2 && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    EXPECT_EQ(wnd.timers, (std::vector<UINT_PTR>{7, 7}));
    EXPECT_TRUE(wnd.KillTimer(7));
    // Emptied after the kill, so that any entry found later is a tick that came too late.
    wnd.timers.clear();
    PostMessageW(wnd.m_hWnd, WM_NULL, 0, 0);
    // Four periods of the 10 ms timer, long enough for a live one to show itself. The loop peeks
    // because GetMessageW would block once no message is left.
    const DWORD until = GetTickCount() + 40;
    while (GetTickCount() < until)
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(wnd.timers.empty());
}

TEST_F(CProbeTest, CaptureSendsOtherWindowsMouseToTheCapturingOneInItsCoordinates)
{
    CProbeWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"other", WS_OVERLAPPED | WS_VISIBLE,
                               CRect(300, 10, 400, 110), nullptr, 0));
    Pump();
    // The result is the window that held the capture before, here none.
    EXPECT_EQ(wnd.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &wnd);
    QWidget* ow = other.KyWidget();
    const QPoint local(5, 6);
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(ow->mapToGlobal(local)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(ow, &e);
    EXPECT_TRUE(other.calls.empty());
    ASSERT_EQ(wnd.calls.size(), 1u);
    // Goes through screen coordinates. With client origins at (10, 10) and (300, 10), the local
    // point (5, 6) is (305, 16) on the screen and (295, 6) in the capturing window.
    const QPoint expected = wnd.KyWidget()->mapFromGlobal(ow->mapToGlobal(local));
    EXPECT_EQ(wnd.calls[0].point, CPoint(expected.x(), expected.y()));
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Exactly one notice, with null because no other window takes over.
    EXPECT_EQ(wnd.captureLost, std::vector<CWnd*>{nullptr});
    // The same event now stays with the window it was sent to.
    QApplication::sendEvent(ow, &e);
    EXPECT_EQ(other.calls.size(), 1u);
}

TEST_F(CProbeTest, InvalidatePaintsThroughOnPaintAndUpdateWindowPaintsAtOnce)
{
    // Creation may already have painted, so the count starts afresh.
    wnd.paints = 0;
    wnd.Invalidate();
    RECT rc;
    EXPECT_TRUE(wnd.GetUpdateRect(&rc));
    wnd.UpdateWindow();
    EXPECT_GE(wnd.paints, 1);
    EXPECT_FALSE(wnd.GetUpdateRect(&rc));
    const int before = wnd.paints;
    // Invalidates and paints within the one call, so no pump is needed before the count is read.
    wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(wnd.paints, before);
}

TEST_F(CProbeTest, GeometryCallsAgreeWithEachOther)
{
    wnd.MoveWindow(20, 30, 120, 80);
    Pump();
    CRect client;
    wnd.GetClientRect(&client);
    // The client area has the full size passed to MoveWindow: no frame is taken off. The placement
    // rectangle below has the same size for that reason.
    EXPECT_EQ(client, CRect(0, 0, 120, 80));
    EXPECT_EQ(wnd.size, CSize(120, 80));
    CPoint p(3, 4);
    wnd.ClientToScreen(&p);
    wnd.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(3, 4));
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(wnd.GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(CRect(wp.rcNormalPosition).Size(), CSize(120, 80));
    wnd.SetWindowText(L"hello");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, CString(L"hello"));
    EXPECT_TRUE(wnd.IsWindowVisible());
    wnd.ShowWindow(SW_HIDE);
    EXPECT_FALSE(wnd.IsWindowVisible());
    // The result tells whether the window was disabled before, not whether the call worked: false
    // here, and true when it is enabled again below.
    EXPECT_FALSE(wnd.EnableWindow(FALSE));
    EXPECT_FALSE(wnd.IsWindowEnabled());
    EXPECT_TRUE(wnd.EnableWindow(TRUE));
}

TEST_F(CProbeTest, ChildWindowsAreFoundByIdAndWalkedInOrder)
{
    CProbeWnd a, b;
    // WS_CHILD is not passed; as in MFC, Create makes a child window by itself.
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &wnd, 101));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_VISIBLE, CRect(10, 0, 20, 10), &wnd, 102));
    EXPECT_EQ(wnd.GetDlgItem(102), &b);
    EXPECT_EQ(a.GetParent(), &wnd);
    // Siblings are walked in order of creation: a, then b, then null.
    EXPECT_EQ(wnd.GetWindow(GW_CHILD), &a);
    EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &b);
    EXPECT_EQ(b.GetWindow(GW_HWNDNEXT), nullptr);
    EXPECT_TRUE(wnd.IsChild(&b));
    EXPECT_EQ(b.GetDlgCtrlID(), 102);
    // Destroying the parent takes the children's windows along, while the objects a and b live on
    // to be inspected.
    wnd.DestroyWindow();
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_EQ(b.ncdestroyed, 1);
}

TEST_F(CProbeTest, CloseButtonGoesThroughSysCommandToCloseAndDestroys)
{
    // Qt's close() stands for a click on the title bar's button.
    wnd.KyWidget()->close();
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(wnd.destroyed, 1);
}

TEST_F(CProbeTest, GreyedSystemMenuCloseItemSwitchesTheCloseButtonOff)
{
    // Without MF_BYPOSITION the item is looked up by its command, not by its place in the menu.
    wnd.GetSystemMenu(FALSE)->EnableMenuItem(SC_CLOSE, MF_GRAYED);
    wnd.KyWidget()->close();
    EXPECT_NE(wnd.m_hWnd, nullptr);
}

TEST_F(CProbeTest, WindowClassNameIsKeptAndFindWindowFindsIt)
{
    WNDCLASS wc{};
    wc.lpszClassName = L"KyTestClass";
    ASSERT_TRUE(AfxRegisterClass(&wc));
    CProbeWnd named;
    ASSERT_TRUE(named.CreateEx(0, L"KyTestClass", L"named", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    wchar_t name[64];
    // The result counts the characters without the terminating null: 11 for this name.
    EXPECT_EQ(GetClassNameW(named.m_hWnd, name, 64), 11);
    EXPECT_STREQ(name, L"KyTestClass");
    // A null title matches any, and the window is found although it was created without
    // WS_VISIBLE.
    EXPECT_EQ(FindWindowW(L"KyTestClass", nullptr), named.m_hWnd);
    WNDCLASS found{};
    EXPECT_TRUE(GetClassInfoW(nullptr, L"KyTestClass", &found));
    EXPECT_FALSE(GetClassInfoW(nullptr, L"NoSuchClass", &found));
}

TEST_F(CProbeTest, DroppedFilesAreAcceptedOnlyWhenSwitchedOn)
{
    EXPECT_FALSE(wnd.GetExStyle() & WS_EX_ACCEPTFILES);
    wnd.DragAcceptFiles(TRUE);
    EXPECT_TRUE(wnd.GetExStyle() & WS_EX_ACCEPTFILES);
    EXPECT_TRUE(wnd.KyWidget()->acceptDrops());
    // The global function must switch the same setting as the member function, down to the
    // widget's own flag.
    DragAcceptFiles(wnd.m_hWnd, FALSE);
    EXPECT_FALSE(wnd.KyWidget()->acceptDrops());
}

}  // namespace

namespace {

TEST_F(CProbeTest, NativeWindowHostedInTheClientAreaSendsItsInputToTheSameHandlers)
{
    auto* window = new QWindow;
    QWidget* container = wnd.KyHostNativeWindow(window);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(wnd.KyHostedWindow(), window);
    // Sent to the native window and not to the widget, since a hosted window gets its input
    // directly from Qt.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(7, 8), QPointF(window->mapToGlobal(QPoint(7, 8))), Qt::LeftButton,
                  Qt::LeftButton, {});
    QCoreApplication::sendEvent(window, &e);
    ASSERT_EQ(wnd.calls.size(), 1u);
    EXPECT_EQ(wnd.calls[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(window, &key);
    EXPECT_EQ(wnd.keys, std::vector<UINT>{VK_RETURN});
}

TEST_F(CProbeTest, MouseAndWheelEventsCarryTheModifierStateIntoGetKeyState)
{
    // The keys went down while a widget without a window had the focus: only the mouse events tell.
    SHORT shiftInHandler = 0;
    Mouse(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier);
    shiftInHandler = GetKeyState(VK_SHIFT);
    EXPECT_LT(shiftInHandler, 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    QWidget* w = wnd.KyWidget();
    // Only Control is held now. An event's modifiers replace the earlier state, so Shift must read
    // as released although no key event said so.
    QWheelEvent wheel(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    Mouse(QEvent::MouseButtonPress, QPoint(6, 6), Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    Mouse(QEvent::MouseButtonRelease, QPoint(6, 6), Qt::LeftButton, Qt::NoButton);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Move, wheel, press and release: the wheel event is recorded in calls too.
    ASSERT_EQ(wnd.calls.size(), 4u);
    EXPECT_EQ(wnd.calls[0].flags, static_cast<UINT>(MK_SHIFT | MK_CONTROL));
}

TEST_F(CProbeTest, CursorsDrawnFromPlanesKeepPixelsAndHotSpotAndShowInAHostedWindow)
{
    // 20 pixels wide: rows of 4 bytes. Row 0: white, then black; row 1: see-through, then inverted (black here),
    // and its first pixel white.
    const BYTE andPlane[] = {0x00, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xF0, 0x00};
    // Rows are padded to 16 bits: 20 pixels need 3 bytes, rounded up to 4.
    const BYTE xorPlane[] = {0xFF, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x00, 0x00};
    const HCURSOR h = CreateCursor(nullptr, 3, 1, 20, 2, andPlane, xorPlane);
    ASSERT_NE(h, nullptr);
    QCursor cursor;
    ASSERT_TRUE(KyQtCursor(h, cursor));
    EXPECT_EQ(cursor.hotSpot(), QPoint(3, 1));
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(20, 2));
    // Where the AND bit is clear, the XOR bit picks black or white. Where it is set, the screen
    // shows through, or is inverted if the XOR bit is set too. A pixmap cannot invert, so black
    // stands in.
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    // Pixels 7 and 8 lie on either side of a byte boundary and 19 is the last of the row, so a
    // wrong bit order or padding would show here.
    EXPECT_EQ(image.pixel(7, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(8, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(19, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(image.pixel(8, 1), 0xFF000000u) << "inverted: black";
    EXPECT_EQ(image.pixel(15, 1), 0xFF000000u);
    EXPECT_EQ(qAlpha(image.pixel(16, 1)), 0);
    // Columns run from 0 to 19, so 20 is just outside. An empty size and a missing plane are
    // refused in the same way below.
    EXPECT_EQ(CreateCursor(nullptr, 20, 0, 20, 2, andPlane, xorPlane), nullptr) << "hot spot outside";
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 2, andPlane, xorPlane), nullptr);
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 20, 2, nullptr, xorPlane), nullptr);

    // The window under the mouse shows it, and so does a native window hosted in it.
    auto* window = new QWindow;
    ASSERT_NE(wnd.KyHostNativeWindow(window), nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), QPointF(window->mapToGlobal(QPoint(4, 4))), Qt::NoButton,
                     Qt::NoButton, {});
    // The move makes this the window under the mouse, which is the one SetCursor then changes.
    QCoreApplication::sendEvent(window, &move);
    SetCursor(h);
    EXPECT_EQ(GetCursor(), h);
    EXPECT_EQ(wnd.KyWidget()->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(window->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(window->cursor().hotSpot(), QPoint(3, 1));

    // Destroyed, it is gone; one registered for a resource is shared and stays.
    EXPECT_TRUE(DestroyCursor(h));
    // The handle no longer resolves, and destroying it again reports failure.
    EXPECT_FALSE(KyQtCursor(h, cursor));
    EXPECT_FALSE(DestroyCursor(h));
    const HCURSOR shared = CreateCursor(nullptr, 0, 0, 20, 2, andPlane, xorPlane);
    const auto module = reinterpret_cast<HINSTANCE>(0x5150);
    KyRegisterCursor(module, 42, shared);
    EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(42)), shared);
    // Reports success for a shared cursor yet leaves it usable, as the next line shows.
    EXPECT_TRUE(DestroyCursor(shared));
    EXPECT_TRUE(KyQtCursor(shared, cursor));
}

// A static drops single mnemonic marks and shows "&&" as one ampersand; with SS_NOPREFIX it shows its text as
// it stands.
TEST_F(CProbeTest, StaticTextLosesItsMnemonicMarksUnlessNoPrefix)
{
    struct Case {
        const wchar_t* text;
        const char* shown;
    };
    // Read from the left, a pair gives one ampersand and a lone mark vanishes. In "a&b&&c&" the
    // first mark goes, the pair becomes "&" and the last mark goes, leaving "ab&c". In "&&&x" the
    // pair comes first, then the mark on x.
    const Case cases[] = {{L"&Open", "Open"}, {L"A && B", "A & B"}, {L"&&&x", "&x"},      {L"x&", "x"},
                          {L"&&&&", "&&"},    {L"&&&", "&"},        {L"a&b&&c&", "ab&c"}, {L"", ""}};
    for (const Case& c : cases) {
        for (const bool noPrefix : {false, true}) {
            CStatic label;
            ASSERT_TRUE(label.Create(c.text, WS_CHILD | WS_VISIBLE | (noPrefix ? SS_NOPREFIX : 0), CRect(0, 0, 80, 20),
                                     &wnd, 6));
            auto* qlabel = qobject_cast<QLabel*>(label.KyWidget());
            ASSERT_NE(qlabel, nullptr);
            EXPECT_EQ(qlabel->text(), noPrefix ? QString::fromWCharArray(c.text) : QString::fromUtf8(c.shown))
                << QString::fromWCharArray(c.text).toStdString() << (noPrefix ? " (no prefix)" : "");
            // Text set later must follow the same rule as text given at creation.
            label.SetWindowText(L"&&&");
            EXPECT_EQ(qlabel->text(), QString::fromUtf8(noPrefix ? "&&&" : "&")) << "set again";
            label.DestroyWindow();
        }
    }
}

TEST_F(CProbeTest, IconsFromAColorBitmapAndMaskAreFoundByModuleAndIdAndShownByAStatic)
{
    // 4 × 2: red, with the mask's right half see-through.
    CBitmap color, mask;
    // No bits are given, so the contents are undefined until the fills below cover every pixel of
    // both bitmaps.
    ASSERT_TRUE(color.CreateBitmap(4, 2, 1, 32, nullptr));
    ASSERT_TRUE(mask.CreateBitmap(4, 2, 1, 1, nullptr));
    {
        // The inner scope ends the DC before the bitmaps are used to build the icon.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&color);
        dc.FillSolidRect(0, 0, 4, 2, RGB(255, 0, 0));
        dc.SelectObject(&mask);
        // In the mask black means opaque and white see-through.
        dc.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 0));
        dc.FillSolidRect(2, 0, 2, 2, RGB(255, 255, 255));
        // Puts back the DC's first bitmap, so that the mask is no longer selected when the DC
        // goes.
        dc.SelectObject(old);
    }
    // TRUE asks for an icon, for which the hot spot fields are ignored: the centre of 4 × 2 is (2,
    // 1).
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.GetSafeHandle()), static_cast<HBITMAP>(color.GetSafeHandle())};
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    QPixmap pixmap;
    ASSERT_TRUE(KyQtIcon(icon, pixmap));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(image.pixel(3, 0)), 0);
    QCursor cursor;
    ASSERT_TRUE(KyQtCursor(icon, cursor));
    EXPECT_EQ(cursor.hotSpot(), QPoint(2, 1)) << "an icon's hot spot is its centre";
    // As a cursor the same bitmaps use the given hot spot; yHotspot is still 0, hence (1, 0).
    info.fIcon = FALSE;
    info.xHotspot = 1;
    const HCURSOR colorCursor = CreateIconIndirect(&info);
    ASSERT_TRUE(KyQtCursor(colorCursor, cursor));
    EXPECT_EQ(cursor.hotSpot(), QPoint(1, 0));

    const auto module = reinterpret_cast<HINSTANCE>(0x5151);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(7)), nullptr);
    KyRegisterIcon(module, 7, icon);
    EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCEW(7)), icon);
    // The same id under another module finds nothing: the module is part of the key.
    EXPECT_EQ(LoadIconW(reinterpret_cast<HINSTANCE>(0x5152), MAKEINTRESOURCEW(7)), nullptr);
    // A null module asks for one of the system's own icons.
    EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_TRUE(DestroyIcon(icon)) << "registered: stays";
    EXPECT_TRUE(KyQtIcon(icon, pixmap));
    EXPECT_TRUE(DestroyIcon(colorCursor));
    // Unlike the registered icon, this one is really gone.
    EXPECT_FALSE(KyQtIcon(colorCursor, pixmap));

    CStatic label;
    ASSERT_TRUE(label.Create(L"", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(0, 0, 32, 32), &wnd, 5));
    // The result is the icon shown before, here none.
    EXPECT_EQ(label.SetIcon(icon), nullptr);
    EXPECT_EQ(label.GetIcon(), icon);
    auto* qlabel = qobject_cast<QLabel*>(label.KyWidget());
    ASSERT_NE(qlabel, nullptr);
    EXPECT_EQ(qlabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), image);
    label.DestroyWindow();
}

TEST(SystemMetrics, TheDragBoxIsFourPixelsAndUnknownIndicesGiveZero)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYDRAG), 4);
    EXPECT_EQ(GetSystemMetrics(-1), 0);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
}

TEST_F(CProbeTest, AWindowHostingANativeWindowGetsOnePaintPerInvalidationLeftUnpainted)
{
    auto* window = new QWindow;
    ASSERT_NE(wnd.KyHostNativeWindow(window), nullptr);
    // The hosted window's update request comes by a timer.
    auto settle = [] {
        // Runs the queue for a fixed 80 ms instead of until it is empty, so that a paint arriving
        // late, or one too many, is counted as well.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 80) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle();
    // Qt does not paint a window that is not exposed, so the counts below would mean nothing
    // without this.
    ASSERT_TRUE(window->isExposed());
    for (int round = 0; round < 3; ++round) {
        const int before = wnd.paints;
        wnd.Invalidate();
        settle();
        // An exact count: a lost paint and a repeated one both fail. Repeated rounds show that no
        // paint carries over into the next.
        EXPECT_EQ(wnd.paints, before + 1) << round;
    }
    // Painted at once, or validated, the invalidation leaves no paint behind.
    int before = wnd.paints;
    wnd.Invalidate();
    wnd.UpdateWindow();
    // Read before settling, so the paint must have happened inside UpdateWindow; the second check
    // shows that none follows.
    EXPECT_EQ(wnd.paints, before + 1);
    settle();
    EXPECT_EQ(wnd.paints, before + 1);
    before = wnd.paints;
    wnd.Invalidate();
    // Null validates the whole client area, which cancels the pending paint.
    wnd.ValidateRect(nullptr);
    settle();
    EXPECT_EQ(wnd.paints, before);
}

TEST_F(CProbeTest, MessageBoxDialogAnswersWithTheButtonPressedAndKeepsThePumpRunning)
{
    KyInstallMessageBoxDialog();
    // Posted before the box opens, so it can run only if the box keeps dispatching messages. The
    // handler stores 1 + 1 = 2.
    wnd.PostMessage(WM_APP + 5, 1, 1);
    // AfxMessageBox does not return until it is answered, so the click has to be scheduled
    // beforehand and runs from the box's own event loop.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(AfxMessageBox(L"Save?", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(wnd.lastApp, 2);  // the posted message ran while the box was open
}

}  // namespace
