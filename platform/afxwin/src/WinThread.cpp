/*
 * Runs MFC-style threads on detached pthreads and pumps their messages. AfxBeginThread allocates
 * an object and calls CreateThread, which starts ThreadEntry and waits until the new thread has
 * stored its queue id. ThreadEntry then runs the thread procedure, or InitInstance followed by
 * Run. Run alternates between OnIdle and PumpMessage, and both it and ExitInstance read the
 * current message from the thread-local state. A ThreadData block shared between the object and
 * its thread carries the started, resumed and finished signals.
 */
#include "afxwin/WinThread.h"

#include <pthread.h>

#include <QCoreApplication>
#include <QEvent>

#include <limits.h>
#include <condition_variable>
#include <mutex>

#include "MessageQueue.h"
#include "afxwin/WinApp.h"
#include "afxwin/Wnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

struct CWinThread::ThreadData {
    // Guards the three flags below. ThreadEntry holds its own shared reference to this block, so
    // the block outlives an object that deletes itself.
    std::mutex mutex;
    std::condition_variable changed;
    // Set by the new thread once m_nThreadID is valid; CreateThread waits for it.
    bool started = false;
    bool resumed = true;
    // Set after the object's possible self-deletion, so a waiter that sees it knows the thread is
    // done with the object.
    bool finished = false;
};

namespace {
thread_local _AFX_THREAD_STATE t_state;
}

_AFX_THREAD_STATE* AfxGetThreadState()
{
    return &t_state;
}
MSG* AfxGetCurrentMessage()
{
    return &t_state.m_msgCur;
}

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    if (t_state.m_pCurrentWinThread == this) t_state.m_pCurrentWinThread = nullptr;
}

void* CWinThread::ThreadEntry(void* param)
{
    auto* thread = static_cast<CWinThread*>(param);
    // Taken before the thread body runs, because the last steps lock this data after Delete may
    // have freed the object.
    std::shared_ptr<ThreadData> data = thread->m_pThreadData;
    t_state.m_pCurrentWinThread = thread;
    {
        std::unique_lock lock(data->mutex);
        thread->m_nThreadID = KyWin::MessageQueue::Current().ThreadId();
        // Reported before waiting for resumed. In the other order, CreateThread with
        // CREATE_SUSPENDED would block forever, since its caller could not yet call ResumeThread.
        data->started = true;
        data->changed.notify_all();
        data->changed.wait(lock, [&] { return data->resumed; });
    }
    int code = 0;
    // A thread procedure takes precedence. Without one, a FALSE from InitInstance skips the
    // message loop and takes the exit code straight from ExitInstance.
    if (thread->m_pfnThreadProc)
        code = static_cast<int>(thread->m_pfnThreadProc(thread->m_pThreadParams));
    else if (thread->InitInstance())
        code = thread->Run();
    else
        code = thread->ExitInstance();
    thread->m_nExitCode = code;
    const bool autoDelete = thread->m_bAutoDelete;
    t_state.m_pCurrentWinThread = nullptr;
    KyWin::MessageQueue::ReleaseCurrent();
    if (autoDelete) thread->Delete();
    std::lock_guard lock(data->mutex);
    data->finished = true;
    data->changed.notify_all();
    return nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES)
{
    // The data stays set after the thread ends, so one object starts at most one thread.
    if (m_pThreadData) return FALSE;
    m_pThreadData = std::make_shared<ThreadData>();
    m_pThreadData->resumed = (dwCreateFlags & CREATE_SUSPENDED) == 0;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (nStackSize) {
        // Windows rounds the reserve up to its granularity; here to the page and at least the minimum.
        const long page = 4096;
        // For example, 10000 bytes give 14095 / 4096 = 3 pages, that is 12288.
        size_t size = (static_cast<size_t>(nStackSize) + page - 1) / page * page;
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attr, size);
    }
    pthread_t id;
    std::shared_ptr<ThreadData> data = m_pThreadData;
    const int rc = pthread_create(&id, &attr, &CWinThread::ThreadEntry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // Clearing the data lets a later CreateThread on the same object try again.
        m_pThreadData.reset();
        return FALSE;
    }
    // The handle is the address of the shared block; it holds no reference and is not a pthread
    // id.
    m_hThread = reinterpret_cast<HANDLE>(data.get());
    std::unique_lock lock(data->mutex);
    data->changed.wait(lock, [&] { return data->started; });
    return TRUE;
}

// Returns the former suspend count: 1 on the first resume of a suspended thread, 0 when it was
// already running, and -1 cast to DWORD if no thread was created. Suspends are not counted beyond
// one.
DWORD CWinThread::ResumeThread()
{
    if (!m_pThreadData) return static_cast<DWORD>(-1);
    std::lock_guard lock(m_pThreadData->mutex);
    const DWORD previous = m_pThreadData->resumed ? 0 : 1;
    m_pThreadData->resumed = true;
    m_pThreadData->changed.notify_all();
    return previous;
}

// Waits on the finished flag, as a detached pthread cannot be joined. The local reference keeps
// the mutex alive even if the object is deleted during the wait. Returns at once if no thread was
// created.
void CWinThread::KyWaitForExit()
{
    std::shared_ptr<ThreadData> data = m_pThreadData;
    if (!data) return;
    std::unique_lock lock(data->mutex);
    data->changed.wait(lock, [&] { return data->finished; });
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd) return m_pActiveWnd;
    return m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

// When the loop ended on WM_QUIT, that message is still the current one, so its wParam is the exit
// code. A thread that never pumped a message gets 0.
int CWinThread::ExitInstance()
{
    return static_cast<int>(t_state.m_msgCur.message == WM_QUIT ? t_state.m_msgCur.wParam : 0);
}

int CWinThread::Run()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // Idle work goes on only while the queue is empty. Once OnIdle returns FALSE, the
        // PumpMessage below blocks until a message comes.
        while (bIdle && !::PeekMessageW(&state->m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++)) bIdle = FALSE;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&state->m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&state->m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Does the work of PumpMessage for callers without a thread object at hand. If AfxGetThread finds
// none, the message is dispatched without pre-translation.
BOOL AfxPumpMessage()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (!::GetMessageW(&state->m_msgCur, nullptr, 0, 0)) return FALSE;
    CWinThread* thread = AfxGetThread();
    if (thread) thread->m_msgCur = state->m_msgCur;
    if (!thread || !thread->PreTranslateMessage(&state->m_msgCur)) {
        ::TranslateMessage(&state->m_msgCur);
        ::DispatchMessageW(&state->m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PumpMessage()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (!::GetMessageW(&state->m_msgCur, nullptr, 0, 0)) return FALSE;
    m_msgCur = state->m_msgCur;
    if (!PreTranslateMessage(&state->m_msgCur)) {
        ::TranslateMessage(&state->m_msgCur);
        ::DispatchMessageW(&state->m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), pMsg->message, 0, 0);
    if (!e) return FALSE;
    KyMsgCall call{pMsg->message, pMsg->wParam, pMsg->lParam, 0, 0, nullptr};
    e->pfn(this, call);
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // Messages without a window go to the thread's message map. One with no entry there returns
    // FALSE and continues to normal dispatch.
    if (!pMsg->hwnd && pMsg->message != WM_NULL && DispatchThreadMessageEx(pMsg)) return TRUE;
    if (!pMsg->hwnd) return FALSE;
    CWnd* main = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(main ? main->GetSafeHwnd() : nullptr, pMsg)) return TRUE;
    // A message for a window outside the main window's tree is still offered to the main window.
    if (main && main->GetSafeHwnd() && !main->IsChild(CWnd::FromHandle(pMsg->hwnd)) &&
        main->GetSafeHwnd() != pMsg->hwnd)
        return main->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // Qt events that were not input (painting, Qt's own timers) stand for WM_PAINT-like traffic.
    if (pMsg->message == WM_NULL) return pMsg->lParam != 0;
    if (pMsg->message == WM_PAINT || pMsg->message == WM_SYSTIMER) return FALSE;
    static thread_local POINT lastPt{-1, -1};
    static thread_local UINT lastMessage = 0;
    if (pMsg->message == WM_MOUSEMOVE) {
        // Moves at (10,20), again at (10,20), then a key press and a move at (10,20) give TRUE,
        // FALSE, TRUE, TRUE: only an immediate repeat is ignored.
        const bool same = lastMessage == pMsg->message && pMsg->pt.x == lastPt.x && pMsg->pt.y == lastPt.y;
        lastPt = pMsg->pt;
        lastMessage = pMsg->message;
        return same ? FALSE : TRUE;
    }
    lastMessage = pMsg->message;
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // Command states are refreshed on the first idle call of a round, where the count is 0.
    if (lCount <= 0) {
        CWnd* main = m_pMainWnd;
        if (main && main->GetSafeHwnd() && main->IsWindowVisible()) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    } else {
        // Objects whose deletion Qt deferred go now, as MFC frees its temporary maps here.
        if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return lCount < 0;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete) delete this;
}

CWinThread* AfxGetThread()
{
    if (t_state.m_pCurrentWinThread) return t_state.m_pCurrentWinThread;
    CWinApp* app = AfxGetApp();
    // An application object that did not come through ThreadEntry is recognised by its thread id.
    if (app && app->m_nThreadID == KyCurrentThreadId()) return app;
    return nullptr;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    auto* thread = new CWinThread(pfnThreadProc, pParam);
    if (!thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pThreadClass) return nullptr;
    auto* thread = dynamic_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!thread) return nullptr;
    if (!thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
        delete thread;
        return nullptr;
    }
    return thread;
}
