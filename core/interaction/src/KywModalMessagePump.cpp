/*
 * Runs a nested message loop on the calling thread and reports how it ended. DoModal marks the
 * main frame as busy and calls Run; handlers dispatched from the loop call one of the End methods,
 * whose flag Run tests after each message.
 */
#include "kyinteraction/KywModalMessagePump.h"

#include "kyinteraction/KywMDIFrameWnd.h"

namespace Ky {

KywModalMessagePump::KywModalMessagePump()
{
    // Only MFC's pumping is used; no thread is ever started.
    m_bAutoDelete = FALSE;
}

void KywModalMessagePump::EndNormaly()
{
    m_eEndStatus = MESSAGE_PUMP_END_NORMAL;
    m_bEnd = true;
}

void KywModalMessagePump::EndByCancel()
{
    m_eEndStatus = MESSAGE_PUMP_END_CANCEL;
    m_bEnd = true;
}

KywModalMessagePump::MESSAGE_PUMP_END_STATUS KywModalMessagePump::DoModal()
{
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_bRunning);
    if (KywMDIFrameWnd* frame = KywMDIFrameWnd::GetMainFrame()) frame->SetCommandIsRunning(true);
    // Whatever is thrown, including the abort exception from Run, becomes an abort status, so the
    // lowering call below is still reached and the frame's count stays balanced.
    try {
        Run();
    } catch (...) {
        m_eEndStatus = MESSAGE_PUMP_END_ABORT;
    }
    // Looked up again because the frame may have gone while the loop ran.
    if (KywMDIFrameWnd* frame = KywMDIFrameWnd::GetMainFrame()) frame->SetCommandIsRunning(false);
    return m_eEndStatus;
}

int KywModalMessagePump::Run()
{
    m_bEnd = false;
    if (KywMDIFrameWnd* frame = KywMDIFrameWnd::GetMainFrame()) frame->IgnoreWM_CLOSE(true);
    // Lowers the ignore count on every way out of Run, the throw included.
    struct CloseGuard {
        ~CloseGuard()
        {
            if (KywMDIFrameWnd* frame = KywMDIFrameWnd::GetMainFrame()) frame->IgnoreWM_CLOSE(false);
        }
    } guard;
    // PumpMessage stores the message it fetches in this same structure, so the tests after it see
    // the one just handled.
    MSG& msg = AfxGetThreadState()->m_msgCur;
    BOOL bIdle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        while (bIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            CWinApp* app = AfxGetApp();
            if (!app || !app->OnIdle(idleCount++)) bIdle = FALSE;
        }
        do {
            if (msg.message == WM_APP) {
                // The main frame refused a close meanwhile; it closes once the caller is done.
                if (KywMDIFrameWnd* frame = KywMDIFrameWnd::GetMainFrame())
                    frame->PostMessage(WM_CLOSE);
                else
                    ::PostMessageW(nullptr, WM_CLOSE, 0, 0);
                return 0;
            }
            // False means WM_QUIT. It is posted again with its exit code so that the outer loop
            // ends too.
            if (!PumpMessage()) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                m_eEndStatus = MESSAGE_PUMP_END_ABORT;
                throw ModalMessagePumpAbortException();
            }
            if (m_bEnd) return 0;
            // Messages such as a repeated mouse move at the same position do not restart idle
            // work.
            if (IsIdleMessage(&msg)) {
                bIdle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

}  // namespace Ky
