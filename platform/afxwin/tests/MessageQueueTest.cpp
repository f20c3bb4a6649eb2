/*
 * Checks a Win32-style message queue that runs on top of Qt's event loop: posting, filtered looks,
 * quitting, timers, traffic between threads and the WM_NULL messages that stand for Qt events. The
 * windows are bare handles registered for a recording target, so whatever DispatchMessageW or
 * SendMessageW delivers ends up in a vector the test can read. The fixture empties the queue
 * before each test body, because several tests count or order everything they find there. Tests
 * that show a widget drain once more, since showing it queues events of its own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <thread>
#include <vector>

#include "afxwin.h"
#include "kytest/QtTest.h"

namespace {

// Returns twice wParam, so a test can tell that a result came through this procedure: 7 gives 14
// and 21 gives 42. The thread id is that of the latest call only.
struct Recorder : KyWindowTarget {
    std::vector<UINT> seen;
    DWORD thread = 0;
    LRESULT KyWindowProc(UINT msg, WPARAM wParam, LPARAM) override
    {
        seen.push_back(msg);
        thread = KyCurrentThreadId();
        return static_cast<LRESULT>(wParam) * 2;
    }
};

// Member order matters: rec is built before its address is registered, and the destructor
// unregisters the handle while rec still exists.
struct Window {
    Recorder rec;
    HWND hWnd = KyWin::RegisterWindow(&rec);
    ~Window() { KyWin::UnregisterWindow(hWnd); }
};

// Takes messages without dispatching them, so a posted message is dropped and its window procedure
// does not run.
void Drain()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

class MessageQueueTest : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        KyTest::QtTest::SetUp();
        // Runs after the base set-up so that anything queued there is thrown away too.
        Drain();
    }
};

TEST_F(MessageQueueTest, PeekNoRemoveLeavesTheMessageAndRemoveTakesIt)
{
    Window w;
    ASSERT_TRUE(PostMessageW(w.hWnd, WM_APP + 1, 7, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 1));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w.hWnd);
    // The posted wParam of 7 comes back doubled by the recorder.
    EXPECT_EQ(DispatchMessageW(&msg), 14);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // A single entry shows that neither look called the procedure; only the dispatch did.
    EXPECT_EQ(w.rec.seen, std::vector<UINT>{WM_APP + 1});
}

TEST_F(MessageQueueTest, FiltersByRangeAndWindowKeepOtherMessagesInOrder)
{
    Window a, b;
    PostMessageW(a.hWnd, WM_USER + 1, 0, 0);
    PostMessageW(b.hWnd, WM_USER + 2, 0, 0);
    PostMessageW(a.hWnd, WM_APP, 0, 0);
    MSG msg{};
    // Equal bounds select one message number, so both WM_USER messages stay queued although they
    // are older.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    // Bounds of 0 and 0 mean no filter by number; the window alone picks b's message over a's
    // earlier one.
    ASSERT_TRUE(PeekMessageW(&msg, b.hWnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    Window w;
    // Requested before the post on purpose: the quit must still wait until the posted message has
    // been taken.
    PostQuitMessage(3);
    PostMessageW(w.hWnd, WM_APP, 0, 0);
    MSG msg{};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    // GetMessageW returns zero for WM_QUIT but still fills msg, with the exit code in wParam.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, TimersArriveAsWmTimerWhenTheQueueIsEmpty)
{
    Window w;
    ASSERT_EQ(SetTimer(w.hWnd, 5, 20, nullptr), 5u);
    PostMessageW(w.hWnd, WM_APP, 0, 0);
    MSG msg{};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    // The posted message is gone and the filter admits only WM_TIMER for this window, so the call
    // waits for the 20 ms timer to fire.
    ASSERT_TRUE(GetMessageW(&msg, w.hWnd, WM_TIMER, WM_TIMER));
    EXPECT_EQ(msg.wParam, 5u);
    // The timer was set without a procedure, so dispatching hands WM_TIMER to the window's target.
    DispatchMessageW(&msg);
    EXPECT_EQ(w.rec.seen.back(), static_cast<UINT>(WM_TIMER));
    EXPECT_TRUE(KillTimer(w.hWnd, 5));
    EXPECT_FALSE(KillTimer(w.hWnd, 5));
}

TEST_F(MessageQueueTest, ThreadTimerCallsItsProcedure)
{
    // Static because a lambda that captures nothing is needed to convert to a plain function
    // pointer; reset below in case the test is repeated in one process.
    static int calls = 0;
    calls = 0;
    // Without a window the passed id of 0 is not used as the timer's id; the returned one is
    // needed to kill it.
    UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    MSG msg{};
    while (calls < 2 && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(MessageQueueTest, PostFromAnotherThreadWakesGetMessage)
{
    Window w;
    std::thread poster([&] {
        // The pause makes it likely that the main thread is already waiting in GetMessageW when
        // the post arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageW(w.hWnd, WM_APP + 9, 1, 2);
    });
    MSG msg{};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, WM_APP + 9, WM_APP + 9));
    EXPECT_EQ(msg.lParam, 2);
    poster.join();
}

TEST_F(MessageQueueTest, SendFromAnotherThreadRunsOnTheWindowsThreadAndReturnsItsResult)
{
    Window w;
    LRESULT result = 0;
    std::thread sender([&] { result = SendMessageW(w.hWnd, WM_COPYDATA, 21, 0); });
    // The sender blocks until this thread looks at its queue. Even a look that removes nothing
    // runs the sent message, and since the procedure runs here, seen needs no lock.
    while (w.rec.seen.empty()) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    // The procedure records the message before the sender has its return value, so result may be
    // read only after the join.
    sender.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(w.rec.thread, KyCurrentThreadId());
}

TEST_F(MessageQueueTest, QtInputShowsAsAnIdleResettingMessage)
{
    QWidget widget;
    widget.show();
    // Clears the events caused by showing the widget, which would otherwise appear as WM_NULL
    // ahead of the key press.
    Drain();
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_NULL));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_NULL));
}

// Any object's or widget's Qt event stands as a WM_NULL; the events of the queue's own objects (the waker that a
// message sent from another thread posts) do not.
TEST_F(MessageQueueTest, QtEventsStandAsMessagesExceptTheQueuesOwn)
{
    Window w;
    QObject plain;
    QWidget widget;
    widget.show();
    struct Case {
        const char* name;
        std::function<void()> make;
        // Number of WM_NULL messages the counting loop must find after make has run.
        int nulls;
    };
    const Case cases[] = {
        {"an object's event", [&] { QCoreApplication::postEvent(&plain, new QEvent(QEvent::User)); }, 1},
        {"a widget's event", [&] { QCoreApplication::postEvent(&widget, new QEvent(QEvent::User)); }, 1},
        {"a message sent from another thread",
         [&] {
             std::thread sender([&] { SendMessageW(w.hWnd, WM_COPYDATA, 1, 0); });
             // Keeps looking so that the sent message gets run; without this the sender would
             // never return and the join would hang.
             MSG msg;
             while (w.rec.seen.empty()) PeekMessageW(&msg, w.hWnd, 0, 0, PM_NOREMOVE);
             sender.join();
         },
         0},
    };
    for (const Case& c : cases) {
        Drain();
        // The cross-thread case waits for seen to fill, so a leftover entry would end its wait at
        // once.
        w.rec.seen.clear();
        c.make();
        int nulls = 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) nulls += msg.message == WM_NULL;
        EXPECT_EQ(nulls, c.nulls) << c.name;
    }
}

// PM_NOYIELD takes what is queued and leaves the toolkit's events for the next plain look.
struct KeyCounter : QObject {
    int keys = 0;
    // Counts key presses at delivery, not at posting, and returns false so that the widget still
    // receives them.
    bool eventFilter(QObject*, QEvent* event) override
    {
        keys += event->type() == QEvent::KeyPress;
        return false;
    }
};

TEST_F(MessageQueueTest, NoYieldLooksAtTheQueueAlone)
{
    Window w;
    QWidget widget;
    KeyCounter counter;
    widget.installEventFilter(&counter);
    widget.show();
    Drain();
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    PostMessageW(w.hWnd, WM_APP + 3, 0, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, w.hWnd, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 3));
    // The key event is still pending here, yet it neither satisfies this look nor gets delivered
    // by it.
    EXPECT_FALSE(PeekMessageW(&msg, w.hWnd, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(counter.keys, 0);
    // A plain look that finds nothing queued for the window runs the toolkit's events.
    EXPECT_FALSE(PeekMessageW(&msg, w.hWnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(counter.keys, 1);
}

TEST_F(MessageQueueTest, RegisteredMessagesAreSharedByNameAndAboveTheAppRange)
{
    UINT a = RegisterWindowMessageW(L"KyTest-Msg");
    // Registered messages start at 0xC000, just past the WM_APP range that ends at 0xBFFF.
    EXPECT_GE(a, 0xC000u);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessageW(L"kytest-msg"), a);
    EXPECT_NE(RegisterWindowMessageW(L"KyTest-Other"), a);
}

TEST_F(MessageQueueTest, MessagesToAGoneWindowAreRefused)
{
    HWND gone;
    {
        // The inner scope unregisters the window while its handle value lives on in gone.
        Window w;
        gone = w.hWnd;
        EXPECT_TRUE(IsWindow(gone));
    }
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(PostMessageW(gone, WM_APP, 0, 0));
    // The recorder would have answered 2 for a wParam of 1, so 0 shows that it was not reached.
    EXPECT_EQ(SendMessageW(gone, WM_APP, 1, 0), 0);
}

}  // namespace
