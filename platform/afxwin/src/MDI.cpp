/*
 * Runs an MDI main window and its child frames on top of a QMdiArea. The frame creates a client
 * window that owns the area, and each child frame builds a QMdiSubWindow that is added to it. A
 * change of active child, whether started in Qt or by a call, ends in KyChildActivated, which
 * records the child's handle and sends WM_MDIACTIVATE to both sides. The children answer by
 * switching the frame's menu and their view's activation. Commands, accelerators and the title all
 * start from MDIGetActive, so the recorded handle is the state they share.
 */
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "WndEvents.h"
#include "afxwin/DocTemplate.h"
#include "afxwin/Frame.h"
#include "afxwin/WinApp.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

namespace {

// The MDI client window: a QMdiArea whose sub-windows are the child frames.
class CMDIClientWnd : public CWnd {
public:
    explicit CMDIClientWnd(CMDIFrameWnd* frame) : m_pFrame(frame) {}
    QMdiArea* Area() const { return qobject_cast<QMdiArea*>(m_pWidget); }
    QWidget* KyClientWidget() const override { return m_pWidget; }

    // Lets code that holds only the client's window handle drive the frame with raw MDI messages.
    // For maximise and activate, wParam carries the child's handle; for WM_MDIGETACTIVE, lParam
    // may point to a BOOL that receives the maximised state, and null is accepted.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        CWnd* child = FromHandle(reinterpret_cast<HWND>(wParam));
        switch (message) {
            case WM_MDIGETACTIVE: {
                BOOL maximized = FALSE;
                CMDIChildWnd* active = m_pFrame->MDIGetActive(&maximized);
                if (lParam) *reinterpret_cast<BOOL*>(lParam) = maximized;
                return reinterpret_cast<LRESULT>(KyHwnd(active));
            }
            case WM_MDIMAXIMIZE:
                if (child) child->ShowWindow(SW_SHOWMAXIMIZED);
                return 0;
            case WM_MDIACTIVATE:
                if (child) m_pFrame->MDIActivate(child);
                return 0;
            default:
                return CWnd::WindowProc(message, wParam, lParam);
        }
    }

    // CreateClient allocates this object with new, so it deletes itself once its window is gone.
    void PostNcDestroy() override { delete this; }

protected:
    QWidget* KyCreateWidget(CREATESTRUCT&, QWidget* parent) override
    {
        auto* area = new QMdiArea(parent);
        QObject::connect(area, &QMdiArea::subWindowActivated, area, [this](QMdiSubWindow* sub) {
            // Qt reports a null sub-window when none is active. That is ignored, so the recorded
            // active child stays as it is.
            if (!sub || !m_hWnd) return;
            if (auto* child = dynamic_cast<CMDIChildWnd*>(KyWin::WndFromWidget(sub))) m_pFrame->KyChildActivated(child);
        });
        return area;
    }

private:
    // Set once in the constructor and not owned.
    CMDIFrameWnd* m_pFrame;
};

}  // namespace

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_CASCADE, &CMDIFrameWnd::OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnWindowTile)
ON_COMMAND(ID_NEXT_PANE, &CMDIFrameWnd::OnNextPane)
ON_COMMAND(ID_PREV_PANE, &CMDIFrameWnd::OnPrevPane)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

// The frame's pane is the MDI client rather than a view, so the create context goes unused here.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    return CreateClient(lpcs, nullptr);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*)
{
    auto* client = new CMDIClientWnd(this);
    static WNDCLASS wc{0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, L"MDIClient"};
    // The class has to be registered before CreateEx names it.
    AfxRegisterClass(&wc);
    if (!client->CreateEx(WS_EX_CLIENTEDGE, L"MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                          CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST)) {
        return FALSE;
    }
    // Both members are set only after creation has worked, so KyMdiArea gives null until then and
    // its callers do nothing.
    m_pMDIClient = client;
    m_hWndMDIClient = client->m_hWnd;
    return TRUE;
}

QMdiArea* CMDIFrameWnd::KyMdiArea() const
{
    return m_pMDIClient && m_pMDIClient->m_hWnd ? qobject_cast<QMdiArea*>(m_pMDIClient->KyWidget()) : nullptr;
}

// The recorded handle decides first. If it no longer leads to a child frame, the area's current
// sub-window is taken instead, which is how a remaining child is found after the active one is
// destroyed. With no child the result is null and pbMaximized, if given, receives FALSE.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    CMDIChildWnd* active = dynamic_cast<CMDIChildWnd*>(FromHandle(m_hActiveChild));
    if (!active) {
        if (QMdiArea* area = KyMdiArea())
            if (QMdiSubWindow* sub = area->currentSubWindow())
                active = dynamic_cast<CMDIChildWnd*>(KyWin::WndFromWidget(sub));
    }
    if (pbMaximized) *pbMaximized = active && active->IsZoomed() ? TRUE : FALSE;
    return active;
}

void CMDIFrameWnd::KyChildActivated(CMDIChildWnd* pChild)
{
    // The old child must be read before the handle is overwritten, or the two would always compare
    // equal. The new handle is then stored before any message goes out, so handlers that call
    // MDIGetActive already see the new child. A repeated call for the same child ends at the
    // comparison.
    CMDIChildWnd* old = MDIGetActive();
    m_hActiveChild = KyHwnd(pChild);
    if (old == pChild) return;
    const LPARAM activated = reinterpret_cast<LPARAM>(KyHwnd(pChild));
    const WPARAM deactivated = reinterpret_cast<WPARAM>(KyHwnd(old));
    // Both children receive the same pair, the deactivated handle in wParam and the activated one
    // in lParam, and tell their role by comparing with their own. The old child goes first because
    // its handler passes the frame a null menu; in the reverse order that would wipe out the new
    // child's menu.
    if (old) old->SendMessage(WM_MDIACTIVATE, deactivated, activated);
    if (pChild && pChild->m_hWnd) pChild->SendMessage(WM_MDIACTIVATE, deactivated, activated);
    OnUpdateFrameTitle(TRUE);
}

// Ignores windows that are not MDI children. setActiveSubWindow may already reach KyChildActivated
// through the area's signal; the direct call covers the case where Qt emits nothing, and is
// otherwise a harmless repeat.
void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    auto* child = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    if (!child) return;
    if (QMdiArea* area = KyMdiArea())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->KyWidget())) area->setActiveSubWindow(sub);
    KyChildActivated(child);
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    if (pWnd) pWnd->ShowWindow(SW_SHOWMAXIMIZED);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    if (pWnd) pWnd->ShowWindow(SW_RESTORE);
}

void CMDIFrameWnd::MDINext()
{
    if (QMdiArea* area = KyMdiArea()) area->activateNextSubWindow();
}

void CMDIFrameWnd::MDIPrev()
{
    if (QMdiArea* area = KyMdiArea()) area->activatePreviousSubWindow();
}

void CMDIFrameWnd::MDICascade()
{
    if (QMdiArea* area = KyMdiArea()) area->cascadeSubWindows();
}

// QMdiArea has one tiling arrangement, so there is no choice between horizontal and vertical.
void CMDIFrameWnd::MDITile()
{
    if (QMdiArea* area = KyMdiArea()) area->tileSubWindows();
}

void CMDIFrameWnd::OnWindowCascade()
{
    MDICascade();
}
void CMDIFrameWnd::OnWindowTile()
{
    MDITile();
}
void CMDIFrameWnd::OnNextPane()
{
    MDINext();
}
void CMDIFrameWnd::OnPrevPane()
{
    MDIPrev();
}

// Does not return null: without an active child the frame itself is the answer.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CView* CMDIFrameWnd::GetActiveView() const
{
    // MFC's MDI frame has no view of its own; its active view is the active child's.
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active child frame (its view, document and itself) first, then this frame and the application.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): CFrameWnd's would route to the child's view a second time
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // The application is asked here because the CFrameWnd step that normally follows is bypassed
    // above.
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The range runs from WM_KEYDOWN to WM_SYSKEYUP and so takes in the character messages between
    // them. Both tables are translated against this frame's window, so a command from the child's
    // table also arrives here and goes through OnCmdMsg, which offers it to the child first. A
    // table shared by child and frame is tried only once.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_SYSKEYUP) {
        // The active child's table (its document's) first, then the frame's own.
        if (CMDIChildWnd* child = MDIGetActive(); child && child->m_hAccelTable &&
                                                  child->m_hAccelTable != m_hAccelTable &&
                                                  ::TranslateAcceleratorW(m_hWnd, child->m_hAccelTable, pMsg))
            return TRUE;
        HACCEL accel = GetDefaultAccelerator();
        if (accel && ::TranslateAcceleratorW(m_hWnd, accel, pMsg)) return TRUE;
    }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): CFrameWnd's would translate the frame's table a second time
    return CWnd::PreTranslateMessage(pMsg);
}

// With the title "App" and a document "Doc1", a restored child gives "App - Doc1", while a
// maximised one leaves "App" for the area to extend. Without FWS_ADDTOTITLE or a document the
// plain title is used.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* doc = nullptr;
    BOOL maximized = FALSE;
    if (CMDIChildWnd* child = MDIGetActive(&maximized)) doc = child->GetActiveDocument();
    CString text = m_strTitle;
    // A maximised child's title is added by the MDI area itself (" - [title]"), as Windows does.
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && doc && !maximized) text = m_strTitle + L" - " + doc->GetTitle();
    SetWindowText(text.GetString());
}

// CMDIChildWnd.

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

QWidget* CMDIChildWnd::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    // The creation parent is the MDI frame, but the widget belongs in that frame's area. With an
    // area the sub-window starts without a parent, since addSubWindow gives it one.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(FromHandle(cs.hwndParent));
    QMdiArea* area = frame ? frame->KyMdiArea() : nullptr;
    auto* sub = new QMdiSubWindow(area ? nullptr : parent);
    // Closing must not make Qt delete the widget, because the frame object still refers to it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pClient = new QWidget(sub);
    auto* layout = new QVBoxLayout(m_pClient);
    layout->setContentsMargins(0, 0, 0, 0);
    sub->setWidget(m_pClient);
    // Clears just the system menu hint and keeps the other flags. The caption test that follows
    // compares with the whole mask because WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME: a
    // style with only WS_BORDER counts as having no caption.
    if (!(cs.style & WS_SYSMENU)) sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowSystemMenuHint);
    // Without a caption the child has no title bar, and so none of its buttons, also when maximised.
    if ((cs.style & WS_CAPTION) != WS_CAPTION) sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
    if (area) area->addSubWindow(sub);
    // Maximised or restored, the frame's title takes or gives back the document's name.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [sub] {
        // The child is looked up from the widget at each signal, so a sub-window without a frame
        // object is passed over.
        if (auto* child = dynamic_cast<CMDIChildWnd*>(KyWin::WndFromWidget(sub)))
            if (CMDIFrameWnd* frame = child->GetMDIFrame()) frame->OnUpdateFrameTitle(TRUE);
    });
    return sub;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    // A missing parent falls back to the main window, and creation fails if that is not an MDI
    // frame either. The title is stored before the window exists, ready for OnUpdateFrameTitle
    // when there is no document.
    if (!pParentWnd) pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!pParentWnd) return FALSE;
    m_strTitle = lpszWindowName ? lpszWindowName : L"";
    return CWnd::CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, 0, pContext);
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    auto* frame = dynamic_cast<CMDIFrameWnd*>(pParentWnd);
    // WS_VISIBLE is removed so that the child stays hidden until ActivateFrame shows it, which is
    // where the maximised state is decided. A parent of another type becomes null here and Create
    // then tries the main window.
    if (!Create(nullptr, nullptr, dwDefaultStyle & ~static_cast<DWORD>(WS_VISIBLE), rectDefault, frame, pContext))
        return FALSE;
    return TRUE;
}

// Climbs the whole parent chain, so it does not matter whether the direct parent is the frame or a
// window between them.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* frame = dynamic_cast<CMDIFrameWnd*>(p)) return frame;
    return nullptr;
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    // The frame translates the child's table (MDI accelerators go through the main frame), so CFrameWnd's is skipped.
    return CWnd::PreTranslateMessage(pMsg);  // NOLINT(bugprone-parent-virtual-call)
}

BOOL CMDIChildWnd::DestroyWindow()
{
    // The frame is fetched first because the parent chain cannot be followed once the window is
    // gone. After the base call only local variables are used, as destruction may also delete this
    // object.
    CMDIFrameWnd* frame = GetMDIFrame();
    const BOOL result = CFrameWnd::DestroyWindow();
    if (frame && frame->m_hWnd) {
        // A child that is left is recorded as the active one; with none left the frame is given a
        // null menu.
        CMDIChildWnd* next = frame->MDIGetActive();
        if (next) frame->KyChildActivated(next);
        frame->OnUpdateFrameTitle(TRUE);
        if (!next) frame->OnUpdateFrameMenu(nullptr);
    }
    return result;
}

void CMDIChildWnd::MDIDestroy()
{
    DestroyWindow();
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
    ShowWindow(SW_SHOWMAXIMIZED);
}
void CMDIChildWnd::MDIRestore()
{
    ShowWindow(SW_RESTORE);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) nCmdShow = SW_SHOW;
    CMDIFrameWnd* frame = GetMDIFrame();
    BOOL maximized = FALSE;
    if (frame) {
        // Read before MDIActivate makes this child the active one. If the previous child is
        // maximised, -1 becomes SW_SHOW and then SW_SHOWMAXIMIZED, whereas an explicit
        // SW_SHOWMINIMIZED is kept.
        CMDIChildWnd* active = frame->MDIGetActive(&maximized);
        // A new child joins the maximised state of the one before it.
        if (maximized && active != this && nCmdShow == SW_SHOW) nCmdShow = SW_SHOWMAXIMIZED;
    }
    ShowWindow(nCmdShow);
    if (frame) frame->MDIActivate(this);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && doc) {
        SetWindowText(doc->GetTitle().GetString());
    } else {
        SetWindowText(m_strTitle.GetString());
    }
    // The frame's title includes the document's name, so it is refreshed along with the child's.
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(TRUE);
}

// An alternative menu takes precedence over the child's shared one. Deactivation passes null to
// the frame whichever of them is set.
void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd*, HMENU hMenuAlt)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame) return;
    HMENU menu = hMenuAlt ? hMenuAlt : m_hMenuShared;
    frame->OnUpdateFrameMenu(bActivate ? menu : nullptr);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
    if (CView* view = GetActiveView())
        view->OnActivateView(bActivate, bActivate ? view : nullptr, bActivate ? nullptr : view);
}
