/*
 * Provides an MDI child frame that can refuse to close, and finds the active frame and its view
 * from the current thread. m_bEnableClose governs both the greyed menu entry set up in OnCreate
 * and the refusal in OnSysCommand, which also holds off a close while the main frame counts a
 * running command.
 */
#include "kyinteraction/KywMDIChildWnd.h"

#include "InteractionStrings.h"
#include "kyfoundation/Strings.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {

IMPLEMENT_DYNCREATE(KywMDIChildWnd, CMDIChildWnd)

BEGIN_MESSAGE_MAP(KywMDIChildWnd, CMDIChildWnd)
ON_WM_CREATE()
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

int KywMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CMDIChildWnd::OnCreate(lpcs) == -1) return -1;
    // Greying alone is not enough, since Ctrl+F4 also sends SC_CLOSE; OnSysCommand therefore tests
    // the same flag.
    if (!m_bEnableClose)
        if (CMenu* menu = GetSystemMenu(FALSE)) menu->EnableMenuItem(SC_CLOSE, MF_GRAYED);
    return 0;
}

void KywMDIChildWnd::OnSysCommand(UINT nID, LPARAM lParam)
{
    if (nID == SC_CLOSE) {
        if (!m_bEnableClose) return;
        const KywMDIFrameWnd* main = KywMDIFrameWnd::GetMainFrame();
        if (main && main->IsCommandRunning()) {
            AfxMessageBox(LoadResourceString(IDS_KYW_CANNOT_CLOSE_COMMAND_RUNNING).c_str(), MB_OK, 0);
            return;
        }
    }
    CFrameWnd::OnSysCommand(nID, lParam);
}

BOOL KywMDIChildWnd::DestroyWindow()
{
    // The 3D view lets go of its GL resources before its window goes.
    if (CView* view = GetActiveView()) view->DestroyWindow();
    return CMDIChildWnd::DestroyWindow();
}

KywMDIChildWnd* GetActiveKyChildFrame()
{
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->GetMainWnd() : nullptr;
    // The static_cast below checks nothing at run time, so the class is tested first.
    if (!main || !main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) return nullptr;
    CMDIChildWnd* child = static_cast<CMDIFrameWnd*>(main)->MDIGetActive();
    if (!child || !child->IsKindOf(RUNTIME_CLASS(KywMDIChildWnd))) return nullptr;
    return static_cast<KywMDIChildWnd*>(child);
}

// Null when there is no active frame of this class, it has no active view, or that view is of
// another class.
KyvView* GetActiveKyView()
{
    KywMDIChildWnd* child = GetActiveKyChildFrame();
    CView* view = child ? child->GetActiveView() : nullptr;
    if (!view || !view->IsKindOf(RUNTIME_CLASS(KyvView))) return nullptr;
    return static_cast<KyvView*>(view);
}

}  // namespace Ky
