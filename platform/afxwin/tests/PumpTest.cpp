/*
 * Tests message pumping: loops nested inside other loops, idle processing, WM_QUIT, and threads
 * started with AfxBeginThread. ModalPump is the nested loop; handlers in CPumpWnd end it by
 * setting its flag, while a quit or a deferred close leaves it aborted. CDeferringFrame and
 * ModalPump share a counter on the main frame, which tells the frame to put off closing while a
 * loop runs. Because DoModal blocks, the message or event that will end a loop is posted, or its
 * timer started, beforehand.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>

#include "TestApp.h"

namespace {

// The nested modal loop that commands run while they wait for input (a modal pick, a modeless dialog):
// built on CWinThread's pumping, ended by a handler, aborted by WM_QUIT, and deferring a close of the main frame.
class CDeferringFrame : public CMDIFrameWnd {
public:
    // A count rather than a flag, because loops nest: with two running it is 2, and a close goes
    // through only after both have left.
    int ignoreClose = 0;
    int closes = 0;
    afx_msg void OnClose()
    {
        ++closes;
        // While a loop runs, the close becomes a WM_APP message. Run sees it, posts a fresh
        // WM_CLOSE and returns, so the frame is destroyed only after the loop has gone.
        if (ignoreClose)
            PostMessage(WM_APP);
        else
            CFrameWnd::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDeferringFrame, CMDIFrameWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

class ModalPump : public CWinThread {
public:
    enum Status { normal, cancelled, aborted };
    struct Abort {};
    // Starting as aborted means a loop that leaves without a handler having set a result, as on
    // WM_APP, reports aborted.
    Status status = aborted;
    bool end = false;
    int idle = 0;

    // Turns the exception thrown on WM_QUIT into a status, so the caller sees a return value
    // whichever way the loop ended.
    Status DoModal()
    {
        try {
            Run();
        } catch (...) {
            status = aborted;
        }
        return status;
    }
    // Only sets the flags. The loop leaves once the handler that called this has returned to Run.
    void EndNormaly()
    {
        status = normal;
        end = true;
    }
    void EndByCancel()
    {
        status = cancelled;
        end = true;
    }

    int Run() override
    {
        // Cleared on entry so the same pump can run again after an earlier loop ended it.
        end = false;
        // Null when there is no main window or it is of another class; the loop then runs without
        // deferring closes.
        auto* frame = dynamic_cast<CDeferringFrame*>(AfxGetMainWnd());
        if (frame) ++frame->ignoreClose;
        // The destructor lowers the counter on each way out, including the thrown Abort. It looks
        // the main window up again because that window may have gone while the loop ran.
        struct Guard {
            ~Guard()
            {
                if (auto* f = dynamic_cast<CDeferringFrame*>(AfxGetMainWnd())) --f->ignoreClose;
            }
        } guard;
        // A reference to the thread's current message, the one PumpMessage fills in. That is how
        // the quit code and the idle test below see the message just handled.
        MSG& msg = AfxGetThreadState()->m_msgCur;
        BOOL bIdle = TRUE;
        LONG count = 0;
        for (;;) {
            // While the queue is empty, OnIdle is called with 0, 1, 2 and so on until it returns
            // FALSE; PumpMessage then blocks for the next message. PM_NOREMOVE leaves what is
            // found for PumpMessage to take.
            while (bIdle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                ++idle;
                if (!AfxGetApp()->OnIdle(count++)) bIdle = FALSE;
            }
            do {
                // This message has only been peeked at, so it is still queued when Run returns.
                // The WM_CLOSE posted here lies behind it and reaches the loop outside.
                if (msg.message == WM_APP) {
                    if (CWnd* main = AfxGetMainWnd())
                        main->PostMessage(WM_CLOSE);
                    else
                        PostMessageW(nullptr, WM_CLOSE, 0, 0);
                    return 0;
                }
                // PumpMessage has taken WM_QUIT off the queue. Posting it again with the same code
                // lets the outer loop end too; otherwise it would wait on.
                if (!PumpMessage()) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    status = aborted;
                    throw Abort();
                }
                // Tested right after each message, before another is taken, so whatever is still
                // queued is left for the loop outside.
                if (end) return 0;
                // Not all messages count as activity; those that do restart the idle calls from 0.
                if (IsIdleMessage(&msg)) {
                    bIdle = TRUE;
                    count = 0;
                }
            } while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
        }
    }
};

// A window whose keys and messages drive the pumps of a test.
class CPumpWnd : public CWnd {
public:
    // pump is the outer loop. inner stays null except in the nesting test, and the handlers for
    // WM_APP + 2 and WM_APP + 3 need it set.
    ModalPump* pump = nullptr;
    ModalPump* inner = nullptr;
    std::vector<int> order;
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT)
    {
        if (nChar == VK_RETURN) pump->EndNormaly();
        if (nChar == VK_ESCAPE) pump->EndByCancel();
    }
    afx_msg LRESULT OnQuit(WPARAM code, LPARAM)
    {
        PostQuitMessage(static_cast<int>(code));
        return 0;
    }
    afx_msg LRESULT OnNest(WPARAM, LPARAM)
    {
        // Posted before DoModal, which blocks: the inner loop itself has to dispatch the message
        // that ends it. The 100 is recorded only after that loop has returned.
        PostMessage(WM_APP + 3);
        order.push_back(inner->DoModal());
        order.push_back(100);
        return 0;
    }
    afx_msg LRESULT OnEndInner(WPARAM, LPARAM)
    {
        inner->EndNormaly();
        // The inner loop stops after this handler, so the message posted here is left for the
        // outer loop, which it ends.
        PostMessage(WM_APP + 4);
        return 0;
    }
    afx_msg LRESULT OnEndOuter(WPARAM, LPARAM)
    {
        pump->EndByCancel();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPumpWnd, CWnd)
ON_WM_KEYDOWN()
ON_MESSAGE(WM_APP + 1, &CPumpWnd::OnQuit)
ON_MESSAGE(WM_APP + 2, &CPumpWnd::OnNest)
ON_MESSAGE(WM_APP + 3, &CPumpWnd::OnEndInner)
ON_MESSAGE(WM_APP + 4, &CPumpWnd::OnEndOuter)
END_MESSAGE_MAP()

class PumpTest : public WindowTest {
protected:
    CPumpWnd wnd;
    ModalPump pump;
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"pump", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 100, 100),
                                 nullptr, 0));
        wnd.pump = &pump;
        // The pump is a member of the fixture, not a heap object, so it must not delete itself.
        pump.m_bAutoDelete = FALSE;
    }
};

struct KeyCase {
    int qtKey;
    ModalPump::Status expected;
};

TEST_F(PumpTest, KeyHandlerEndsTheModalLoopWithItsStatus)
{
    for (const KeyCase& c :
         {KeyCase{Qt::Key_Return, ModalPump::normal}, KeyCase{Qt::Key_Escape, ModalPump::cancelled}}) {
        // Qt takes ownership of a posted event, hence the new. Both cases use the same pump, so
        // the second also shows that a finished loop can be started again.
        QCoreApplication::postEvent(wnd.KyWidget(), new QKeyEvent(QEvent::KeyPress, c.qtKey, Qt::NoModifier));
        EXPECT_EQ(pump.DoModal(), c.expected);
    }
}

TEST_F(PumpTest, IdleRunsWhileTheLoopWaitsAndTheLoopEndsOnlyAfterTheEndingMessage)
{
    // Static because the timer callback is a plain function pointer and its lambda cannot capture.
    // They are assigned separately so that a repeated run of the test gets the current window.
    static HWND target;
    static const int* idleCount;
    target = wnd.m_hWnd;
    idleCount = &pump.idle;
    // The ending message waits until the loop has been idle, however late the timer runs.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (*idleCount == 0) return;
        // Stops the timer first, so that only one ending message is posted.
        KillTimer(nullptr, id);
        PostMessageW(target, WM_APP + 4, 0, 0);
    });
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(pump.DoModal(), ModalPump::cancelled);
    EXPECT_GE(pump.idle, 1);
    MSG msg;
    // The ending message must have been taken off the queue, not left behind for the next loop.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP + 4, WM_APP + 4, PM_NOREMOVE));
}

TEST_F(PumpTest, QuitInsideTheLoopAbortsItAndIsPassedToTheOuterLoop)
{
    wnd.PostMessage(WM_APP + 1, 4);
    EXPECT_EQ(pump.DoModal(), ModalPump::aborted);
    MSG msg;
    // GetMessageW returns FALSE for WM_QUIT. The code 4 went through PostQuitMessage, was taken by
    // the inner loop and posted again unchanged.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(PumpTest, NestedLoopRunsToItsEndBeforeTheOuterOne)
{
    ModalPump inner;
    inner.m_bAutoDelete = FALSE;
    wnd.inner = &inner;
    wnd.PostMessage(WM_APP + 2);
    EXPECT_EQ(pump.DoModal(), ModalPump::cancelled);
    // normal has the value 0, so the expected order is 0 for the inner loop's status, then 100 for
    // the code after it.
    EXPECT_EQ(wnd.order, (std::vector<int>{ModalPump::normal, 100}));
}

TEST_F(PumpTest, CloseDuringTheLoopIsDeferredUntilTheLoopHasEnded)
{
    auto* frame = new CDeferringFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // Has to be set before DoModal, since Run finds the frame to count on through the main window.
    TheApp().m_pMainWnd = frame;
    const HWND hFrame = frame->m_hWnd;
    QCoreApplication::postEvent(frame->KyWidget(), new QCloseEvent);
    // The close arrives with ignoreClose at 1, so it turns into WM_APP. Run then returns without a
    // handler having set a status, leaving the initial aborted.
    EXPECT_EQ(pump.DoModal(), ModalPump::aborted);
    EXPECT_EQ(frame->ignoreClose, 0);
    EXPECT_TRUE(IsWindow(hFrame));
    EXPECT_EQ(frame->closes, 1);
    // Back in the outer loop: the ignored WM_APP, then the close that now goes through.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    // The second close found the counter back at 0 and went to the base class, which destroyed the
    // window; closing the main window also brought the WM_QUIT that ended the loop above.
    EXPECT_FALSE(IsWindow(hFrame));
    EXPECT_EQ(TheApp().m_pMainWnd, nullptr);  // the frame deleted itself with its window
}

class CIdleThread : public CWinThread {
public:
    std::vector<LONG> idleCounts;
    BOOL OnIdle(LONG lCount) override
    {
        idleCounts.push_back(lCount);
        // The third call, with count 2, posts a message and returns FALSE, so the loop waits and
        // then wakes on it. The count restarts at 0, and the sixth call posts the quit with code
        // 9.
        if (idleCounts.size() == 3) PostMessageW(nullptr, WM_APP + 7, 0, 0);
        if (idleCounts.size() == 6) PostQuitMessage(9);
        return lCount < 2;
    }
};

TEST_F(PumpTest, RunCallsOnIdleUntilItIsDoneAndAgainAfterAMessage)
{
    CIdleThread thread;
    thread.m_bAutoDelete = FALSE;
    // Run is called directly, so this loop pumps the test's own thread and no new one is started.
    EXPECT_EQ(thread.Run(), 9);
    ASSERT_GE(thread.idleCounts.size(), 6u);
    EXPECT_EQ(std::vector<LONG>(thread.idleCounts.begin(), thread.idleCounts.begin() + 6),
              (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
}

// A UI thread of its own: a queue and a pump, thread messages through its map, its exit code from WM_QUIT.
class CCountingThread : public CWinThread {
    DECLARE_DYNCREATE(CCountingThread)
public:
    // Atomic because the new thread adds to it while the test's thread resets and reads it.
    static std::atomic<int> seen;
    BOOL InitInstance() override
    {
        // Keeps the object after its thread has ended, so the test can still wait on it, read the
        // exit code and delete it.
        m_bAutoDelete = FALSE;
        return TRUE;
    }
    afx_msg void OnCount(WPARAM w, LPARAM)
    {
        seen += static_cast<int>(w);
        // The messages carry 1 and 2, so the second brings the total to 3 and ends the thread with
        // exit code 3.
        if (seen >= 3) PostQuitMessage(seen);
    }
    DECLARE_MESSAGE_MAP()
};
std::atomic<int> CCountingThread::seen{0};
IMPLEMENT_DYNCREATE(CCountingThread, CWinThread)
BEGIN_MESSAGE_MAP(CCountingThread, CWinThread)
ON_THREAD_MESSAGE(WM_APP + 1, &CCountingThread::OnCount)
END_MESSAGE_MAP()

TEST_F(PumpTest, UserInterfaceThreadPumpsItsOwnThreadMessages)
{
    CCountingThread::seen = 0;
    CWinThread* thread =
        AfxBeginThread(RUNTIME_CLASS(CCountingThread), THREAD_PRIORITY_NORMAL, 128 * 1024, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->m_nThreadID, KyCurrentThreadId());
    // Posted while the thread is still suspended: the queue must accept messages before the thread
    // has run, and hand them over after it resumes.
    EXPECT_TRUE(thread->PostThreadMessage(WM_APP + 1, 1, 0));
    EXPECT_TRUE(thread->PostThreadMessage(WM_APP + 1, 2, 0));
    thread->ResumeThread();
    thread->KyWaitForExit();
    EXPECT_EQ(CCountingThread::seen, 3);
    EXPECT_EQ(thread->KyExitCode(), 3);
    delete thread;
}

std::atomic<size_t> g_stack{0};
UINT StackProbe(LPVOID param)
{
    pthread_attr_t attr;
    // Reads the attributes of the running thread, so the size is the one really in force rather
    // than the one requested.
    pthread_getattr_np(pthread_self(), &attr);
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    g_stack = size;
    // The value becomes the thread's exit code. param points at a local variable of the test,
    // which stays valid because the test waits for the thread before returning.
    return *static_cast<UINT*>(param);
}

TEST_F(PumpTest, WorkerThreadGetsTheStackSizeAskedFor)
{
    UINT code = 42;
    CWinThread* thread = AfxBeginThread(StackProbe, &code, THREAD_PRIORITY_NORMAL, 1024 * 1024, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Set while the thread is suspended; once it runs it could finish and delete the object before
    // this line took effect.
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    thread->KyWaitForExit();
    // At least the 1 MiB asked for, with some slack for rounding, but below 2 MiB, so a request
    // that was ignored in favour of a large default shows up.
    EXPECT_GE(g_stack.load(), 1024u * 1024u);
    EXPECT_LT(g_stack.load(), 2u * 1024u * 1024u);
    EXPECT_EQ(thread->KyExitCode(), 42);
    delete thread;
}

}  // namespace
