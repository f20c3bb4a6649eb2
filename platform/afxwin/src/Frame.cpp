/*
 * Implements frames, control bars, status bars, accelerator tables and window menus over
 * QMainWindow and its dock widgets. LoadFrame gathers the resources and calls Create; OnCreate
 * then builds the client view, fills the menu bar and may start the copy-data server. Bars add
 * themselves to the frame's m_listControlBars, which lookup, idle updates and state saving walk
 * through. Commands go from the active view to the frame and then to the application. A frame
 * deletes itself after its window is destroyed, so code that may close it must not touch its
 * members afterwards.
 */
#include "afxwin/Frame.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <map>
#include <memory>

#include "CopyDataGate.h"
#include "ListPosition.h"
#include "WndEvents.h"
#include "afxwin/DocTemplate.h"
#include "afxwin/WinApp.h"
#include "kywin32/Module.h"
#include "kywin32/StringTable.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
KY_WM_ENTRY(WM_INITMENUPOPUP, self->ThisClass::OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(call.wParam)),
                                                               LOWORD(call.lParam), HIWORD(call.lParam));
            return 0;)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
ON_COMMAND(ID_APP_EXIT, &CFrameWnd::OnAppExit)
END_MESSAGE_MAP()

// Accelerator tables.

namespace {

// Holds the live tables by handle, the registered resource entries, and the handles already made
// from those resources. Both resource maps use instance and id together as the key.
struct AccelTables {
    std::map<HACCEL, std::vector<ACCEL>> tables;
    std::map<std::pair<HINSTANCE, UINT>, std::vector<ACCEL>> resources;
    std::map<std::pair<HINSTANCE, UINT>, HACCEL> loaded;
    // Handles are counter values used only as map keys, not addresses: the first is 0x40000, the
    // next 0x40004.
    std::uintptr_t next = 0x40000;
};
AccelTables& Accels()
{
    // Created on first use and never freed, so it is available to code that runs during static
    // initialisation or at exit.
    static auto* t = new AccelTables;
    return *t;
}

// The window-title string of a resource id: the text before the first '\n'.
CString ResourceTitle(UINT nID)
{
    wchar_t buffer[512];
    const int n = LoadStringW(GetModuleHandleW(nullptr), nID, buffer, 512);
    // The buffer is read only if something was loaded, as it is otherwise uninitialised; a missing
    // string gives an empty title.
    CString text(n > 0 ? buffer : L"");
    const int nl = text.Find(L'\n');
    return nl >= 0 ? text.Left(nl) : text;
}

// One menu item as the command UI sees it.
class CMenuItemCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
        // Tells DoUpdate that a handler has set the state, so the item is not greyed for want of a
        // handler.
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override
    {
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetText(LPCTSTR lpszText) override
    {
        // ModifyMenu replaces the item's flags along with its text, so the grey and check state is
        // read first and passed back in.
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                            m_nID, lpszText);
    }
};

}  // namespace

// Entries must be registered before the id is first loaded, since LoadAcceleratorsW keeps
// returning the handle it made then. The instance is part of the key, and CFrameWnd::LoadFrame
// looks up with a null instance.
void KyRegisterAcceleratorResource(HINSTANCE hInstance, UINT nID, std::vector<ACCEL> entries)
{
    Accels().resources[{hInstance, nID}] = std::move(entries);
}

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel)
{
    if (!paccel || cAccel <= 0) return nullptr;
    AccelTables& t = Accels();
    HACCEL h = reinterpret_cast<HACCEL>(t.next);
    t.next += 4;
    // The entries are copied, so the caller may free its array.
    t.tables[h] = std::vector<ACCEL>(paccel, paccel + cAccel);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    return Accels().tables.erase(hAccel) ? TRUE : FALSE;
}

HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName)
{
    // Tables are known by integer id only; a name given as a string finds nothing.
    if (!IS_INTRESOURCE(lpTableName)) return nullptr;
    const auto key = std::make_pair(hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpTableName)));
    AccelTables& t = Accels();
    // Repeated loads of one resource share a single handle.
    if (auto it = t.loaded.find(key); it != t.loaded.end()) return it->second;
    auto res = t.resources.find(key);
    if (res == t.resources.end()) return nullptr;
    HACCEL h = CreateAcceleratorTableW(res->second.data(), static_cast<int>(res->second.size()));
    t.loaded[key] = h;
    return h;
}

// Returns 1 as soon as an entry matches and its command has been sent, whether or not anything
// handled the command; the key then counts as used up.
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    if (!hAccTable || !lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return 0;
    auto it = Accels().tables.find(hAccTable);
    if (it == Accels().tables.end()) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // WM_SYSKEYDOWN itself counts as Alt being down, even if the key state does not show it.
    const bool alt = GetKeyState(VK_MENU) < 0 || lpMsg->message == WM_SYSKEYDOWN;
    for (const ACCEL& a : it->second) {
        if (!(a.fVirt & FVIRTKEY) || a.key != lpMsg->wParam) continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
            continue;
        ::SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

// CFrameWnd.

CFrameWnd::CFrameWnd() : m_pCopyDataGate(std::make_shared<KyCopyDataGate>()) {}
CFrameWnd::~CFrameWnd() = default;

// Frames must be created with new, and no pointer to one may be used after its window has gone.
void CFrameWnd::PostNcDestroy()
{
    delete this;
}

// Qt::Window keeps a frame with a parent a window of its own instead of embedding it. The client
// widget becomes the central widget, inside the ring of docked bars.
QWidget* CFrameWnd::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* main = new QMainWindow(parent, parent ? Qt::Window : Qt::WindowFlags());
    (void)cs;
    m_pClient = new QWidget(main);
    auto* layout = new QVBoxLayout(m_pClient);
    layout->setContentsMargins(0, 0, 0, 0);
    main->setCentralWidget(m_pClient);
    return main;
}

QMainWindow* CFrameWnd::KyMainWindow() const
{
    // Gives null until the widget exists, which is why callers test the result.
    return qobject_cast<QMainWindow*>(m_pWidget);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Only a missing class name is filled in. A name supplied by the caller stays, and OnCreate
    // later uses it to decide about the copy-data server.
    if (!cs.lpszClass) cs.lpszClass = KyWin::FrameOrViewClass();
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    // The menu is loaded before CreateEx because OnCreate, which runs inside that call, already
    // shows it. A default menu that is already set is kept, and a menu that fails to load does not
    // stop the creation.
    if (lpszMenuName && !m_hMenuDefault) {
        if (m_menuDefault.LoadMenu(lpszMenuName)) m_hMenuDefault = m_menuDefault.m_hMenu;
    }
    m_strTitle = lpszWindowName ? lpszWindowName : L"";
    return CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, 0, pContext);
}

// One resource id supplies the title, the accelerators, the menu and the help id.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    const CString title = ResourceTitle(nIDResource);
    if (!m_hAccelTable) m_hAccelTable = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(nIDResource));
    if (!Create(nullptr, title.GetString(), dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEW(nIDResource), 0,
                pContext))
        return FALSE;
    m_strTitle = title;
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    // This is the pContext given to Create, passed on through CreateEx; it may be null.
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // Returning -1 cancels the window. The view is made here, so it exists by the time Create
    // returns.
    if (!OnCreateClient(lpcs, context)) return -1;
    if (m_hMenuDefault) m_hMenuShown = m_hMenuDefault;
    KySyncMenuBar();
    RecalcLayout();
    // Only top-level frames with a class name of their own are reachable from other programs;
    // child frames and names beginning with "Afx" are left out.
    if (!(m_dwStyle & WS_CHILD) && !m_strClassName.IsEmpty() && m_strClassName.Left(3) != L"Afx") {
        // Other programs reach the first window of a class by its name, as FindWindow and SendMessage do on Windows;
        // the message is handled on the GUI thread and answered once its handler has returned.
        const HWND hWnd = m_hWnd;
        m_pCopyDataServer = kywin32::CopyDataServer::Start(
            m_strClassName.GetString(),
            [hWnd](const COPYDATASTRUCT& data) {
                // The handler is given a const structure while the message carries a plain
                // pointer, so a local copy is sent. The lambda captures the handle, not the frame,
                // which may be gone by then.
                COPYDATASTRUCT copy = data;
                return static_cast<BOOL>(::SendMessageW(hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)));
            },
            [gate = std::weak_ptr<KyCopyDataGate>(m_pCopyDataGate)](std::function<void()> task) {
                // The task is queued to the application object's thread instead of being run in
                // place. The gate is held weakly, so a waiting task neither keeps it alive nor
                // touches it after the frame has gone.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [gate, task = std::move(task)]() mutable {
                        if (const auto open = gate.lock())
                            open->Run(std::move(task));
                        else
                            task();  // the frame is gone: the task answers FALSE
                    },
                    Qt::QueuedConnection);
            });
    }
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // Without a view class there is no client view, and that still counts as success.
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        // The class made something that is not a window. Deleting null is harmless, so a failed
        // creation takes this path too.
        delete object;
        return nullptr;
    }
    // The view gets the id passed in, and InitialUpdateFrame later looks it up as
    // AFX_IDW_PANE_FIRST. The empty rectangle is only a start value.
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
    return view;
}

void CFrameWnd::KyHoldCopyData()
{
    m_pCopyDataGate->Hold();
}

void CFrameWnd::KyReleaseCopyData()
{
    m_pCopyDataGate->Release();
}

void CFrameWnd::OnDestroy()
{
    // The server stops first, so that no new message is accepted for a window that is being
    // destroyed.
    m_pCopyDataServer.reset();
    // The bars go with the frame; a view that stays active would be left dangling.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Closes by role. The active document may veto first; the main frame then closes all documents;
// the last frame of an auto-delete document closes that document; otherwise only this window is
// destroyed.
void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // With no active document CanCloseFrame was not asked, so the application asks about
        // unsaved documents here.
        if (!doc && !app->SaveAllModified()) return;
        app->CloseAllDocuments(FALSE);
        // The active document went with the others.
        doc = nullptr;
        // No main window left means that closing the documents has destroyed this frame as well.
        // Only the local app pointer is used from here, and the function returns without touching
        // a member.
        if (!app->m_pMainWnd) {
            ::PostQuitMessage(0);
            return;
        }
    }
    if (doc && doc->m_bAutoDelete) {
        // The last frame of a document closes the document, which destroys its frames.
        int frames = 0;
        // Counts the document's views that sit in other frames. Two views here and one elsewhere
        // give 1, so the document stays open; none elsewhere gives 0 and the document is closed.
        for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
            CView* view = doc->GetNextView(pos);
            if (view->GetParentFrame() != this) ++frames;
        }
        if (frames == 0) {
            doc->PreCloseFrame(this);
            // This destroys the frame, so the function must return without reaching DestroyWindow.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimised frame has no useful layout to bring up to date.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnAppExit()
{
    // ID_APP_EXIT closes the main window, as MFC's CWinApp::OnAppExit does.
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
}

// A view whose window has gone counts as no active view, so callers need not test the handle
// themselves.
CView* CFrameWnd::GetActiveView() const
{
    return m_pViewActive && m_pViewActive->m_hWnd ? m_pViewActive : nullptr;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = GetActiveView();
    if (old == pViewNew) return;
    // The new view is stored before either is told, so a handler that asks for the active view
    // already gets the new one. The old view is told first.
    m_pViewActive = pViewNew;
    if (bNotify && old) old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 lets the frame choose: a visible but minimised window is restored, any other is simply
    // shown.
    if (nCmdShow == -1) nCmdShow = IsWindowVisible() ? (IsIconic() ? SW_RESTORE : SW_SHOW) : SW_SHOW;
    ShowWindow(nCmdShow);
    if (m_pWidget) {
        m_pWidget->raise();
        m_pWidget->activateWindow();
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // The first pane becomes active before the views get WM_INITIALUPDATE, because
    // GetActiveDocument, and with it the title, depends on an active view. It is set without
    // notification.
    if (!GetActiveView()) {
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST))) SetActiveView(view, FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible) ActivateFrame(-1);
    if (pDoc) pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

// Qt does the actual layout, so only the menu bar is checked. Comparing generations keeps this
// cheap enough for the calls made at idle time and on every resize.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (KyWin::MenuGeneration() != m_nMenuGeneration) KySyncMenuBar();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(m_dwStyle & FWS_ADDTOTITLE) || !bAddToTitle) {
        SetWindowText(m_strTitle.GetString());
        return;
    }
    CDocument* doc = GetActiveDocument();
    CString text = m_strTitle;
    // A document titled "Report" in a frame titled "Editor" gives "Report - Editor". Without
    // FWS_ADDTOTITLE the frame title stands alone.
    if (doc) text = doc->GetTitle() + L" - " + m_strTitle;
    SetWindowText(text.GetString());
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    // A null handle means going back to the default menu. The bar is refilled only if the handle
    // really changes.
    HMENU menu = hMenuAlt ? hMenuAlt : m_hMenuDefault;
    if (menu != m_hMenuShown) {
        m_hMenuShown = menu;
        KySyncMenuBar();
    }
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    return m_hAccelTable;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Accelerators are tried before the base class sees the key, so a shortcut wins over the
    // control that has the focus.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_SYSKEYUP) {
        HACCEL accel = GetDefaultAccelerator();
        if (accel && ::TranslateAcceleratorW(m_hWnd, accel, pMsg)) return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view (which passes it to its document) first, then the frame, then the application.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::SetMenu(CMenu* pMenu)
{
    // Only the handle is kept, so the menu must outlive its display. m_hMenuDefault is not
    // changed, and OnUpdateFrameMenu with null can bring the default back.
    m_hMenuShown = pMenu ? pMenu->m_hMenu : nullptr;
    KySyncMenuBar();
    return TRUE;
}

void CFrameWnd::DrawMenuBar()
{
    KySyncMenuBar();
}

void CFrameWnd::KySyncMenuBar()
{
    QMainWindow* main = KyMainWindow();
    if (!main) return;
    // Recorded on the clearing path as well, so RecalcLayout does not sync again until a menu
    // changes.
    m_nMenuGeneration = KyWin::MenuGeneration();
    if (!m_hMenuShown || !IsMenu(m_hMenuShown)) {
        // menuBar() would create a bar where there is none, so menuWidget() is asked first.
        if (main->menuWidget()) main->menuBar()->clear();
        return;
    }
    KyWin::FillMenuBar(main->menuBar(), m_hMenuShown, this);
}

// Runs the command update for one popup, called when the popup opens and again at idle time. Popup
// items are skipped here; their own menus are updated separately.
void CFrameWnd::KyUpdateMenuItems(HMENU hMenu)
{
    CMenu* menu = CMenu::FromHandle(hMenu);
    if (!menu) return;
    const UINT count = menu->GetMenuItemCount();
    CMenuItemCmdUI ui;
    ui.m_pMenu = menu;
    ui.m_nIndexMax = count;
    // The count is read again on each pass because an update handler may remove items.
    for (UINT i = 0; i < count && i < menu->GetMenuItemCount(); ++i) {
        const UINT id = menu->GetMenuItemID(static_cast<int>(i));
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        ui.m_nIndex = i;
        ui.m_nID = id;
        // System-menu ids and MDI window-list ids are left to their owners.
        if (id >= 0xF000) continue;
        // m_bAutoMenuEnable decides whether a command without a handler is greyed.
        ui.DoUpdate(this, m_bAutoMenuEnable);
    }
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu) return;
    KyUpdateMenuItems(pPopupMenu->m_hMenu);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Items of the menu bar's popups are kept current while idle, so a greyed command shows greyed.
    if (m_hMenuShown && IsMenu(m_hMenuShown) && (m_dwStyle & WS_CHILD) == 0) {
        CMenu* bar = CMenu::FromHandle(m_hMenuShown);
        for (UINT i = 0; i < bar->GetMenuItemCount(); ++i)
            if (CMenu* sub = bar->GetSubMenu(static_cast<int>(i))) KyUpdateMenuItems(sub->m_hMenu);
    }
    // The bars get the same message, so that they can update their own contents.
    for (CControlBar* b : m_listControlBars) b->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    RecalcLayout();
    return 0;
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // Does nothing unless the frame has a status bar with this id; the message goes into pane 0.
    if (auto* status = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) status->SetPaneText(0, lpszText);
}

// Control bars on the QMainWindow.

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    QMainWindow* main = KyMainWindow();
    if (!main) return;
    // The style is not used at frame level; the sides a bar may dock on are set by
    // CControlBar::EnableDocking.
    main->setDockNestingEnabled(true);
    (void)dwDockStyle;
}

static Qt::DockWidgetArea DockArea(UINT nDockBarID)
{
    switch (nDockBarID) {
        case AFX_IDW_DOCKBAR_LEFT:
            return Qt::LeftDockWidgetArea;
        case AFX_IDW_DOCKBAR_RIGHT:
            return Qt::RightDockWidgetArea;
        case AFX_IDW_DOCKBAR_BOTTOM:
            return Qt::BottomDockWidgetArea;
        // An id that is not one of the other three dock bars means the top.
        default:
            return Qt::TopDockWidgetArea;
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT)
{
    QMainWindow* main = KyMainWindow();
    auto* dock = pBar ? qobject_cast<QDockWidget*>(pBar->KyWidget()) : nullptr;
    // Status bars and menu bars are not dock widgets and are left where they are.
    if (!main || !dock) return;
    if (!nDockBarID) {
        const DWORD s = pBar->m_dwDockStyle;
        // With no dock bar named, the first allowed side is taken in the order top, left, right,
        // then bottom. A bar allowed on both left and right goes to the left.
        nDockBarID = (s & CBRS_ALIGN_TOP)     ? AFX_IDW_DOCKBAR_TOP
                     : (s & CBRS_ALIGN_LEFT)  ? AFX_IDW_DOCKBAR_LEFT
                     : (s & CBRS_ALIGN_RIGHT) ? AFX_IDW_DOCKBAR_RIGHT
                                              : AFX_IDW_DOCKBAR_BOTTOM;
    }
    dock->setFloating(false);
    main->addDockWidget(DockArea(nDockBarID), dock);
    pBar->m_pDockSite = this;
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD)
{
    auto* dock = pBar ? qobject_cast<QDockWidget*>(pBar->KyWidget()) : nullptr;
    if (!dock) return;
    // Floating comes first: only as a window of its own can the dock be moved freely, and the
    // point is then a screen position.
    dock->setFloating(true);
    dock->move(point.x, point.y);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar || !pBar->KyWidget()) return;
    pBar->KyWidget()->setVisible(bShow != FALSE);
    RecalcLayout();
}

void CFrameWnd::KyDockTabbed(CControlBar* pBar, CControlBar* pWith)
{
    QMainWindow* main = KyMainWindow();
    auto* a = pBar ? qobject_cast<QDockWidget*>(pBar->KyWidget()) : nullptr;
    auto* b = pWith ? qobject_cast<QDockWidget*>(pWith->KyWidget()) : nullptr;
    // Qt moves the second argument onto the first, hence the reversed order: pBar joins pWith,
    // which stays in place.
    if (main && a && b) main->tabifyDockWidget(b, a);
}

// Bars whose window has gone are passed over even while they are still in the list.
CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    for (CControlBar* b : m_listControlBars)
        if (static_cast<UINT>(b->GetDlgCtrlID()) == nID && b->m_hWnd) return b;
    return nullptr;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // The search starts at the parent, so a frame does not find itself. GetTopLevelFrame differs
    // in that it begins with the window itself and climbs until no frame lies above.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(p)) return frame;
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(this));
    if (!frame) frame = GetParentFrame();
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up) break;
        frame = up;
    }
    return frame;
}

// CControlBar: a QDockWidget whose client hosts the palette's window.

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    // Takes the bar out of the frame's list so that no dead pointer stays there. m_pDockSite is
    // followed here, so a bar has to be deleted before its frame object.
    if (m_pDockSite) std::erase(m_pDockSite->m_listControlBars, this);
}

QWidget* CControlBar::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* frame = dynamic_cast<CFrameWnd*>(FromHandle(cs.hwndParent));
    auto* dock = new QDockWidget(frame ? frame->KyMainWindow() : parent);
    // For a child window hMenu carries the control id, so the bar with id 59 is named "bar59". Qt
    // identifies dock widgets by such names.
    dock->setObjectName(QString("bar%1").arg(reinterpret_cast<UINT_PTR>(cs.hMenu)));
    m_pClient = new QWidget(dock);
    auto* layout = new QVBoxLayout(m_pClient);
    layout->setContentsMargins(0, 0, 0, 0);
    dock->setWidget(m_pClient);
    if (cs.lpszName) dock->setWindowTitle(QString::fromWCharArray(cs.lpszName));
    return dock;
}

BOOL CControlBar::Create(CWnd* pParentWnd, LPCTSTR lpszTitle, DWORD dwStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    // The low 16 bits are the bar style and the rest the window style: 0x50002000 splits into
    // 0x2000 and 0x50000000.
    m_dwBarStyle = dwStyle & 0xFFFF;
    if (!CreateEx(0, nullptr, lpszTitle, (dwStyle & ~0xFFFFu) | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    if (frame) {
        m_pDockSite = frame;
        frame->m_listControlBars.push_back(this);
        // The left area is only the starting place, and DockControlBar can move the bar later. A
        // bar whose widget is not a dock widget, such as the menu bar, is listed but not docked.
        if (auto* dock = qobject_cast<QDockWidget*>(m_pWidget))
            frame->KyMainWindow()->addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    return TRUE;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    // Kept for DockControlBar, which reads it when no dock bar is named.
    m_dwDockStyle = dwDockStyle;
    auto* dock = qobject_cast<QDockWidget*>(m_pWidget);
    if (!dock) return;
    // Starts empty and replaces the earlier set, so a side that is not named is no longer allowed.
    Qt::DockWidgetAreas areas;
    if (dwDockStyle & CBRS_ALIGN_LEFT) areas |= Qt::LeftDockWidgetArea;
    if (dwDockStyle & CBRS_ALIGN_RIGHT) areas |= Qt::RightDockWidgetArea;
    if (dwDockStyle & CBRS_ALIGN_TOP) areas |= Qt::TopDockWidgetArea;
    if (dwDockStyle & CBRS_ALIGN_BOTTOM) areas |= Qt::BottomDockWidgetArea;
    dock->setAllowedAreas(areas);
}

BOOL CControlBar::IsFloating() const
{
    auto* dock = qobject_cast<QDockWidget*>(m_pWidget);
    return dock && dock->isFloating() ? TRUE : FALSE;
}

BOOL CControlBar::IsVisible() const
{
    // Asks whether the bar would show if its parent did, so a bar that was not hidden itself
    // counts as visible even while the frame is hidden or not yet shown.
    return m_pWidget && m_pWidget->isVisibleTo(m_pWidget->parentWidget()) ? TRUE : FALSE;
}

void CControlBar::KySetChild(CWnd* pChild)
{
    // Adding the widget to the layout makes the client widget its Qt parent. The client exists
    // only after Create.
    if (pChild && pChild->KyWidget() && m_pClient && m_pClient->layout())
        m_pClient->layout()->addWidget(pChild->KyWidget());
}

// CStatusBar on the frame's QStatusBar.

QWidget* CStatusBar::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* frame = dynamic_cast<CFrameWnd*>(FromHandle(cs.hwndParent));
    auto* bar = new QStatusBar(parent);
    // The main window takes ownership of the status bar and replaces the one it had.
    if (frame && frame->KyMainWindow()) frame->KyMainWindow()->setStatusBar(bar);
    return bar;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    m_dwBarStyle = dwStyle & 0xFFFF;
    if (!CreateEx(0, nullptr, nullptr, (dwStyle & ~0xFFFFu) | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // The status bar joins the frame's list, so GetControlBar and ShowControlBar reach it, but it
    // is not docked.
    if (frame) {
        m_pDockSite = frame;
        frame->m_listControlBars.push_back(this);
    }
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* bar = qobject_cast<QStatusBar*>(m_pWidget);
    if (!bar || nIDCount < 0) return FALSE;
    for (QWidget* p : m_panes) {
        // removeWidget only takes the label off the bar, so it has to be deleted separately.
        bar->removeWidget(p);
        delete p;
    }
    m_panes.clear();
    // Ids and panes are filled in the same order, so one index serves for both.
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    for (int i = 0; i < nIDCount; ++i) {
        auto* label = new QLabel(bar);
        if (m_ids[static_cast<size_t>(i)] != ID_SEPARATOR) {
            wchar_t text[256];
            if (LoadStringW(GetModuleHandleW(nullptr), m_ids[static_cast<size_t>(i)], text, 256) > 0)
                label->setText(QString::fromWCharArray(text));
        }
        if (i == 0) {
            // As on Windows, a long message is cut at the bar's end instead of holding the window wide.
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
            // Pane 0 alone stretches and fills the space left of the others, which are added as
            // permanent widgets at the right end.
            bar->addWidget(label, 1);
        } else
            bar->addPermanentWidget(label);
        m_panes.push_back(label);
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size())) return FALSE;
    // The cast holds because SetIndicators puts nothing but labels into m_panes. A null text
    // empties the pane.
    static_cast<QLabel*>(m_panes[static_cast<size_t>(nIndex)])
        ->setText(QString::fromWCharArray(lpszNewText ? lpszNewText : L""));
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size())) return CString();
    return CString(static_cast<QLabel*>(m_panes[static_cast<size_t>(nIndex)])->text().toStdWString().c_str());
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    // The first match wins when an id occurs twice. In ID_SEPARATOR, 200, 201 the id 201 gives
    // index 2; an unknown id gives -1.
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind) return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_ids.size()) ? m_ids[static_cast<size_t>(nIndex)] : 0;
}

// The system menu and the menu of a window.

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    auto* self = const_cast<CWnd*>(this);
    // Reverting deletes the window's own copy and returns null, so pointers obtained earlier are
    // no longer valid. The next call builds a fresh menu.
    if (bRevert && self->m_pKySystemMenu) {
        delete self->m_pKySystemMenu;
        self->m_pKySystemMenu = nullptr;
        return nullptr;
    }
    // Built on first request and then kept, so changes a caller makes to the menu last until it is
    // reverted.
    if (!self->m_pKySystemMenu) {
        auto* menu = new CMenu;
        menu->CreatePopupMenu();
        menu->AppendMenu(MF_STRING, SC_RESTORE, L"&Restore");
        menu->AppendMenu(MF_STRING, SC_MOVE, L"&Move");
        menu->AppendMenu(MF_STRING, SC_SIZE, L"&Size");
        menu->AppendMenu(MF_STRING, SC_MINIMIZE, L"Mi&nimize");
        menu->AppendMenu(MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, SC_CLOSE, L"&Close");
        self->m_pKySystemMenu = menu;
    }
    return self->m_pKySystemMenu;
}

CMenu* CWnd::GetMenu() const
{
    // A frame answers with the menu now shown, which may differ from its default; other windows
    // return the pointer stored by SetMenu.
    if (auto* frame = dynamic_cast<const CFrameWnd*>(this)) return CMenu::FromHandle(frame->m_hMenuShown);
    return m_pMenu;
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    // Only the pointer is stored and nothing is drawn, so the menu object must live as long as the
    // window may be asked for it.
    m_pMenu = pMenu;
    return TRUE;
}
