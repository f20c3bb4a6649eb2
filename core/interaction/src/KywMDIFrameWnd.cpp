/*
 * Main frame that counts running commands and requests to ignore closing, so that nested callers
 * can overlap. Each call with true needs a matching call with false.
 */
#include "kyinteraction/KywMDIFrameWnd.h"

namespace Ky {

IMPLEMENT_DYNCREATE(KywMDIFrameWnd, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(KywMDIFrameWnd, CMDIFrameWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

KywMDIFrameWnd* KywMDIFrameWnd::GetMainFrame()
{
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->GetMainWnd() : nullptr;
    if (!main || !main->IsKindOf(RUNTIME_CLASS(KywMDIFrameWnd))) return nullptr;
    return static_cast<KywMDIFrameWnd*>(main);
}

void KywMDIFrameWnd::IgnoreWM_CLOSE(bool ignore)
{
    m_nIgnoreCloseCount += ignore ? 1 : -1;
}

void KywMDIFrameWnd::SetCommandIsRunning(bool running)
{
    // Dropped files are accepted only at zero: with two nested commands the count goes 1, 2, 1, 0
    // and dropping returns at the last step.
    m_nCommandRunningCount += running ? 1 : -1;
    ::DragAcceptFiles(m_hWnd, m_nCommandRunningCount == 0);
}

void KywMDIFrameWnd::SetCommandIsUpdating(bool updating)
{
    m_nCommandUpdatingCount += updating ? 1 : -1;
}

void KywMDIFrameWnd::EnableAccelerators(bool enable)
{
    // Saved only once; after a disabling call m_hAccelTable is null and must not replace the saved
    // table.
    if (!m_hSavedAccelTable) m_hSavedAccelTable = m_hAccelTable;
    m_hAccelTable = enable ? m_hSavedAccelTable : nullptr;
}

void KywMDIFrameWnd::OnClose()
{
    if (m_nIgnoreCloseCount != 0) {
        // Carried out once the modal loop has ended.
        PostMessage(WM_APP);
        return;
    }
    CFrameWnd::OnClose();
}

}  // namespace Ky
