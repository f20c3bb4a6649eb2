/*
 * Implements window objects on top of Qt widgets, with handles and messages that behave like those
 * of user32. CreateEx builds a widget, registers a handle for the object, installs an event router
 * and sends WM_CREATE. A message enters at KyWindowProc, passes through WindowProc and OnWndMsg to
 * a message-map handler, and falls back to DefWindowProc; a handler reaches the same fallback
 * through Default. DestroyWindow runs the reverse path through OnNcDestroy, KyDetach and
 * PostNcDestroy, after which the object may be gone, so code that sends messages checks the handle
 * again with FromHandle. The free functions at the end resolve a handle to its object and share
 * the capture handle and the class table.
 */
#include "afxwin/Wnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "ListPosition.h"
#include "ScrollBars.h"
#include "WndEvents.h"
#include "afxwin/Menu.h"
#include "afxwin/WinApp.h"
#include "afxwin/WinThread.h"
#include "kywin32/MessageBox.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop;
// These constants are markers without a window: SetWindowPos compares their addresses, so a copy
// of one would not be recognised.
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

// CWnd itself maps just WM_NCDESTROY. Its other handlers run when a derived class lists their
// message in its own map; until then the message goes to DefWindowProc.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// The mutex covers both containers. Names are never removed, and set nodes do not move, so a
// pointer from Keep stays valid even after its class is unregistered.
struct ClassTable {
    std::mutex mutex;
    std::map<std::wstring, WNDCLASS> classes;
    std::set<std::wstring> names;  // keeps the class-name strings alive
    // Call with the mutex held. Equal strings yield the same pointer.
    LPCWSTR Keep(const std::wstring& s) { return names.insert(s).first->c_str(); }
};
ClassTable& Classes()
{
    // Allocated once and never deleted, so the table can still be used while other static objects
    // are being destroyed.
    static auto* table = new ClassTable;
    return *table;
}

// Kept as a handle, not a pointer, so that a lookup can tell whether the window still exists.
HWND g_capture = nullptr;

// A window rectangle in Windows' terms from a Qt geometry.
RECT ToRect(const QRect& r)
{
    // Windows' right and bottom lie one past the last pixel, while QRect::right() is the last
    // pixel itself. With left 10 and width 100 this gives 110, where QRect::right() would give
    // 109.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Stands in for a menu item when OnCommand asks the update handlers whether a command is enabled.
class CTestCmdUI : public CCmdUI {
public:
    // Starts as TRUE, so a command whose update handler never calls Enable is carried out.
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
};

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd) {
        // A window object deleted with its window: the window goes without the object's PostNcDestroy.
        DestroyWindow();
    }
    // The system menu belongs to this object.
    delete m_pKySystemMenu;
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* self = this;
    asm("" : "+r"(self));  // MFC code calls this through null pointers; keep the test
    return self ? self->m_hWnd : nullptr;
}

// Null for a null handle and for a registered object that is not a CWnd. Callers in this file also
// use it after sending a message: comparing the result with a saved pointer shows whether the
// window survived, without touching the object.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    return hWnd ? dynamic_cast<CWnd*>(KyWin::WindowFromHandle(hWnd)) : nullptr;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // rectDefault: Windows' default position and size.
    const bool byDefault = rect.left == CW_USEDEFAULT;
    // With rectDefault, left is CW_USEDEFAULT, and a width computed from it would be meaningless,
    // so the marker is passed on as the size.
    const int cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    const int cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy, KyHwnd(pParentWnd),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // An object holds at most one window; a second creation fails and leaves the first untouched.
    if (m_hWnd) return FALSE;
    // CREATESTRUCT lists height before width and y before x, the reverse of the parameter order.
    CREATESTRUCT cs{
        lpParam,        nullptr,       nIDorHMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
        lpszWindowName, lpszClassName, dwExStyle};
    // PreCreateWindow may change any field, so everything from here on reads cs and not the
    // parameters. A refusal still calls PostNcDestroy, so a class that deletes itself there is
    // gone when FALSE comes back.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    m_dwStyle = static_cast<DWORD>(cs.style);
    m_dwExStyle = cs.dwExStyle;
    // The hMenu slot holds a control id for a child window and a menu for others, whose id
    // therefore stays 0.
    m_nID = (m_dwStyle & WS_CHILD) ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu)) : 0;
    // A class given as an integer atom has no string to copy, so the stored name is empty.
    m_strClassName = cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass) ? cs.lpszClass : L"";
    m_strText = cs.lpszName ? cs.lpszName : L"";
    CWnd* parent = FromHandle(cs.hwndParent);
    // An owner set before creation wins. A child window gets no owner, because its parent plays
    // that part.
    if (!m_pOwner && parent && !(m_dwStyle & WS_CHILD)) m_pOwner = parent;
    QWidget* parentWidget = parent ? parent->KyClientWidget() : nullptr;
    QWidget* widget = KyCreateWidget(cs, parentWidget);
    if (!widget) {
        PostNcDestroy();
        return FALSE;
    }
    // From here the handle resolves to this object, which the messages sent below depend on.
    KyAttachWidget(widget);
    PreSubclassWindow();
    // Geometry is left to Qt for default values and when neither size is positive. A width of -5
    // with a height of 30 passes the test and is applied as 0 by 30.
    if (cs.cx != CW_USEDEFAULT && cs.x != CW_USEDEFAULT && (cs.cx > 0 || cs.cy > 0))
        widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
    if (!m_strText.IsEmpty()) widget->setWindowTitle(QString::fromWCharArray(m_strText.GetString()));
    if (m_dwStyle & WS_DISABLED) widget->setEnabled(false);
    if (m_dwExStyle & WS_EX_ACCEPTFILES) widget->setAcceptDrops(true);
    // Saved because a WM_CREATE handler may destroy the window and delete the object; after that
    // only the handle can be asked about it.
    const HWND hWnd = m_hWnd;
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // A handler that refused with -1 may have destroyed the window already, so it is destroyed
        // here only if the handle still leads to this object.
        if (FromHandle(hWnd) == this) DestroyWindow();
        return FALSE;
    }
    // Catches a handler that destroyed the window but did not return -1.
    if (FromHandle(hWnd) != this) return FALSE;
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(widget->width(), widget->height()));
    // Shown last, so child windows made during WM_CREATE already exist when the window appears.
    if (m_dwStyle & WS_VISIBLE) ShowWindow((m_dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return TRUE;
}

QWidget* CWnd::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    // The widget keeps its Qt parent but becomes a window of its own, as an owned pop-up is on
    // Windows.
    if (!(cs.style & WS_CHILD) && parent) widget->setWindowFlags(Qt::Window);
    // A tool-window pop-up is a tool tip: on top, without a frame and never activated.
    if ((cs.style & WS_POPUP) && !(cs.style & WS_CHILD) && (cs.dwExStyle & WS_EX_TOOLWINDOW)) {
        widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // Layered and transparent: the pointer's input goes to the window below.
    if ((cs.dwExStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT)) {
        // Both extended styles must be present, as the masked comparison requires. The attribute
        // works among Qt's widgets, while the flag below concerns the native window.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setWindowFlag(Qt::WindowTransparentForInput);
    }
    return widget;
}

void CWnd::KyAttachWidget(QWidget* widget)
{
    m_pWidget = widget;
    m_hWnd = KyWin::RegisterWindow(this);
    KyWin::BindWidget(widget, this);
    m_pRouter = KyWin::MakeEventRouter(this);
    widget->installEventFilter(m_pRouter);
    // Without tracking, Qt reports pointer movement only while a button is held.
    widget->setMouseTracking(true);
    // The router is the connection's context, so deleting the router also ends the connection.
    QObject::connect(widget, &QObject::destroyed, m_pRouter, [this] {
        // Qt deleted the widget under us (its parent went): the window is gone without its messages.
        m_pWidget = nullptr;
        // The widget pointer is already null, so KyDetach skips the calls that would touch the
        // dying widget. PostNcDestroy is not called on this path.
        KyDetach();
    });
    // A child put into a client area that lays its children out (a frame's view) fills it.
    if (widget->parentWidget() && (m_dwStyle & WS_CHILD))
        if (auto* box = qobject_cast<QBoxLayout*>(widget->parentWidget()->layout())) box->addWidget(widget);
}

// Cuts the links between object, widget, router and handle, and drops the capture if this window
// held it. The object itself stays alive. A second call does nothing, because the handle is
// cleared at the end.
void CWnd::KyDetach()
{
    if (!m_hWnd) return;
    const HWND hWnd = m_hWnd;
    if (g_capture == hWnd) g_capture = nullptr;
    if (m_pWidget) {
        if (m_pRouter) m_pWidget->removeEventFilter(m_pRouter);
        KyWin::UnbindWidget(m_pWidget);
    }
    if (m_pHostedWindow && m_pRouter) m_pHostedWindow->removeEventFilter(m_pRouter);
    // Later: KyDetach may run inside a signal of the router's own connection.
    if (m_pRouter) {
        KyWin::DetachEventRouter(m_pRouter);
        m_pRouter->deleteLater();
    }
    m_pRouter = nullptr;
    m_pHostedWindow = nullptr;
    // From this point FromHandle no longer finds the object, which is how DestroyWindow and
    // CreateEx notice that it was detached.
    KyWin::UnregisterWindow(hWnd);
    m_hWnd = nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

// Collects the nearest window objects below this one, looking through plain Qt widgets. If the
// widget holds window A and a plain container with window B, the result is A, B; windows inside A
// are left out. The result is a snapshot, which destroying a child does not alter.
std::vector<CWnd*> CWnd::KyChildren() const
{
    std::vector<CWnd*> children;
    if (!m_pWidget) return children;
    std::vector<QWidget*> pending;
    for (QObject* o : m_pWidget->children())
        if (auto* w = qobject_cast<QWidget*>(o)) pending.push_back(w);
    // Indexed because the loop appends to the vector, which would invalidate iterators.
    for (size_t i = 0; i < pending.size(); ++i) {
        QWidget* w = pending[i];
        CWnd* wnd = KyWin::WndFromWidget(w);
        // A widget that leads back to this same object, such as an inner client area, is searched
        // further and not reported as a child.
        if (wnd && wnd != this) {
            children.push_back(wnd);
            continue;
        }
        for (QObject* o : w->children())
            if (auto* c = qobject_cast<QWidget*>(o)) pending.push_back(c);
    }
    return children;
}

// Sends WM_DESTROY to this window first, then destroys the children, then sends WM_NCDESTROY.
// Returns FALSE only if there was no window.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    const HWND hWnd = m_hWnd;
    SendMessage(WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may itself have finished the destruction. Comparing pointers is all
    // that can still be done with the object then.
    if (FromHandle(hWnd) != this) return TRUE;
    for (CWnd* child : KyChildren()) {
        if (!child->m_hWnd) continue;
        const HWND hChild = child->m_hWnd;
        if (FromHandle(hChild) == child) child->DestroyWindow();
    }
    // This pointer becomes null if Qt deletes the widget while the messages below run, so the
    // later steps can test it.
    QPointer<QWidget> widget = m_pWidget;
    if (widget) {
        // The destroyed signal would otherwise call into this object when the widget is finally
        // deleted, long after the object may have gone.
        QObject::disconnect(widget, &QObject::destroyed, m_pRouter, nullptr);
        widget->hide();
        // The mouse is released while the widget is at hand; KyDetach clears the capture handle
        // itself.
        if (g_capture == hWnd) widget->releaseMouse();
    }
    // OnNcDestroy detaches the object; its PostNcDestroy may delete it, so nothing of `this` is used after.
    ::SendMessageW(hWnd, WM_NCDESTROY, 0, 0);
    // Still registered: a handler of its own took WM_NCDESTROY without CWnd's, so the object is alive.
    if (FromHandle(hWnd) == this) KyDetach();
    if (widget) {
        // Unparenting takes the widget out of the parent's child list at once. Its deletion waits
        // for the event loop, since this call may come from within one of the widget's own events.
        widget->setParent(nullptr);
        KyWin::DropEventsUntilDeleted(widget);
        widget->deleteLater();
    }
    return TRUE;
}

// The last call an object receives for its window. Doing nothing suits objects on the stack or
// inside others; a class created with new can override this to delete itself.
void CWnd::PostNcDestroy() {}

// Records the message for Default and restores the previous record afterwards. If a WM_SIZE
// handler sends another message and then calls Default, Default must still see WM_SIZE.
LRESULT CWnd::KyWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    const MSG saved = state->m_lastSentMsg;
    state->m_lastSentMsg = MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = WindowProc(message, wParam, lParam);
    // Only the thread state is touched here, because the handler may have deleted this object.
    state->m_lastSentMsg = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// FALSE means that nobody handled the message, and WindowProc then calls DefWindowProc. pResult is
// written only on TRUE.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        // A handled command reports 1 to the sender, whatever its handler did.
        result = 1;
    } else if (message == WM_NOTIFY) {
        auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
        if (!nmhdr || !OnNotify(wParam, lParam, &result)) return FALSE;
    } else {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, 0, 0);
        if (!entry) return FALSE;
        KyMsgCall call{message, wParam, lParam, 0, 0, nullptr};
        result = entry->pfn(this, call);
    }
    if (pResult) *pResult = result;
    return TRUE;
}

// CWnd's own map has no WM_PAINT entry, so the answer depends on the derived class's map.
bool CWnd::KyWantsPaint() const
{
    return FindMessageEntry(GetMessageMap(), WM_PAINT, 0, 0) != nullptr;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CLOSE:
            // A WM_CLOSE handler that does not call Default keeps the window open.
            DestroyWindow();
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are reserved for the system and must be masked
            // off: 0xF063 becomes 0xF060, which is SC_CLOSE.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // A greyed close item of the system menu switches the close button off.
                    if (m_pKySystemMenu) {
                        const UINT state = m_pKySystemMenu->GetMenuState(SC_CLOSE, MF_BYCOMMAND);
                        // GetMenuState returns -1 when the menu lacks the item; closing then goes
                        // ahead as usual.
                        if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) break;
                    }
                    // Sent as WM_CLOSE, and not as a direct destroy, so the window's handler can
                    // ask the user or refuse.
                    SendMessage(WM_CLOSE, 0, 0);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(SW_MAXIMIZE);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(SW_MINIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SETCURSOR: {
            // Outside the client area nothing is changed here and FALSE is returned.
            if (LOWORD(lParam) != HTCLIENT) return FALSE;
            // The parent may set the cursor for its children first, as on Windows.
            if (CWnd* parent = GetParent(); parent && (m_dwStyle & WS_CHILD))
                if (parent->SendMessage(WM_SETCURSOR, wParam, lParam)) return TRUE;
            // Reached when no ancestor claimed the cursor. Each child's default processing asks
            // its parent first, so the request climbs through the chain before an arrow is set.
            if (m_pWidget) m_pWidget->setCursor(Qt::ArrowCursor);
            return FALSE;
        }
        case WM_ERASEBKGND:
            // Nonzero tells the sender that the background counts as erased, though nothing is
            // drawn here.
            return 1;
        case WM_MOUSEWHEEL:
        case WM_CONTEXTMENU:
            // An unhandled wheel turn or context menu climbs from child to parent until a window
            // handles it or a non-child window is reached.
            if (CWnd* parent = GetParent(); parent && (m_dwStyle & WS_CHILD))
                return parent->SendMessage(message, wParam, lParam);
            return 0;
        case WM_DROPFILES:
            // Nobody took the files, so the drop handle has to be released here.
            DragFinish(reinterpret_cast<HDROP>(wParam));
            return 0;
        default:
            return 0;
    }
}

// Meant for use inside a message handler. It repeats the default processing with the parameters as
// they were sent, so changes a handler made to its own arguments have no effect.
LRESULT CWnd::Default()
{
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// Without a control handle the command comes from a menu or an accelerator. With one, the control
// is offered the notification first, and the command route gets what the control declines.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    const HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (!hWndCtrl) {
        if (nID == 0) return FALSE;
        // A command whose item is disabled is not carried out (an accelerator of a greyed item).
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnabled) return TRUE;
        // Menu and accelerator differ in the high word: an accelerator's 0x00018003 means id
        // 0x8003 with code 1. Overwriting the code sends both to the same handler.
        nCode = CN_COMMAND;
    } else if (CWnd* ctrl = FromHandle(hWndCtrl); ctrl && ctrl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) {
        return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// The sending control gets the notification first, reflected through OnChildNotify; this window's
// handlers follow if it declines. The header must not be null, which OnWndMsg has checked.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (CWnd* ctrl = FromHandle(nmhdr->hwndFrom); ctrl && ctrl->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, nmhdr};
    // The low word carries the notification code and the high word marks it as WM_NOTIFY.
    // NM_CLICK, which is -2, becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom), static_cast<int>(MAKELONG(nmhdr->code, WM_NOTIFY)), &notify,
                    nullptr);
}

// Offers a control its own notification, marked with WM_REFLECT_BASE so that it cannot match a
// parent's entry. WM_COMMAND is declined, so by default it goes on to the parent.
BOOL CWnd::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_NOTIFY) return FALSE;
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    LRESULT local = 0;
    // A caller may pass no result pointer; the handler then writes to a local that is dropped.
    AFX_NOTIFY notify{pResult ? pResult : &local, nmhdr};
    return OnCmdMsg(0, static_cast<int>(MAKELONG(nmhdr->code, WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// TRUE means the message has been translated or dispatched here, so the caller must not dispatch
// it again. Messages for windows outside this one's tree are refused.
BOOL CWnd::IsDialogMessage(LPMSG lpMsg)
{
    if (!lpMsg || !m_hWnd || !lpMsg->hwnd) return FALSE;
    CWnd* target = FromHandle(lpMsg->hwnd);
    if (!target || (target != this && !IsChild(target))) return FALSE;
    if (!PreTranslateMessage(lpMsg)) ::DispatchMessageW(lpMsg);
    return TRUE;
}

// Offers the message to the target window and then to each parent, up to and including hWndStop.
// With a null stop the climb ends at the last parent.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = FromHandle(h);
        if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    (void)bOnlyPerm;
    for (CWnd* child : KyChildren()) {
        const HWND h = child->m_hWnd;
        if (!h) continue;
        ::SendMessageW(h, message, wParam, lParam);
        // The message may have destroyed the child, so the descent goes on only if its handle
        // still leads to the same object.
        if (bDeep && FromHandle(h) == child) child->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL)
{
    if (!m_pWidget) return;
    // A single flag stands for Windows' update region; the rectangle is passed to Qt but not
    // remembered here.
    m_bInvalid = true;
    if (lpRect)
        m_pWidget->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
    else
        m_pWidget->update();
    // A hosted native window draws itself and needs its own request besides the widget's update.
    if (m_pHostedWindow) m_pHostedWindow->requestUpdate();
}

// Clears the whole flag whatever rectangle is given. An update already requested from Qt stays
// scheduled.
void CWnd::ValidateRect(LPCRECT)
{
    m_bInvalid = false;
}

// Reports the full client area when anything is invalid, even if only a small rectangle was
// invalidated.
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL)
{
    if (lpRect) {
        if (m_bInvalid)
            GetClientRect(lpRect);
        else
            *lpRect = RECT{0, 0, 0, 0};
    }
    return m_bInvalid ? TRUE : FALSE;
}

// Paints now rather than in the next event round, and only if something is invalid. A hosted
// window gets WM_PAINT directly, bracketed by KySetPainting; an ordinary visible widget goes
// through Qt's repaint.
void CWnd::UpdateWindow()
{
    if (!m_pWidget || !m_bInvalid) return;
    if (m_pHostedWindow) {
        RECT rc;
        GetClientRect(&rc);
        KySetPainting(true, rc);
        SendMessage(WM_PAINT, 0, 0);
        KySetPainting(false, RECT{0, 0, 0, 0});
        m_bInvalid = false;
        return;
    }
    if (m_pWidget->isVisible()) m_pWidget->repaint();
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    if (!m_hWnd) return FALSE;
    // Invalidation comes before the update at the end, since UpdateWindow does nothing while the
    // flag is clear.
    if (flags & RDW_INVALIDATE) InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(lpRectUpdate);
    // Children receive a null rectangle, because the one passed in is in this window's
    // coordinates; each child is treated as a whole.
    if (flags & RDW_ALLCHILDREN)
        for (CWnd* child : KyChildren()) child->RedrawWindow(nullptr, nullptr, flags);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow();
    return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (!lpRect) return;
    *lpRect = m_pWidget ? RECT{0, 0, m_pWidget->width(), m_pWidget->height()} : RECT{0, 0, 0, 0};
    // Space taken by scroll bars is not client area. The maximum stops a narrow window from going
    // negative: a width of 10 with a 16 wide bar gives 0, not -6.
    int right = 0, bottom = 0;
    KyWin::ScrollBarInsets(this, right, bottom);
    lpRect->right = std::max(lpRect->left, lpRect->right - right);
    lpRect->bottom = std::max(lpRect->top, lpRect->bottom - bottom);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (!lpRect || !m_pWidget) return;
    // A top-level window includes its frame. A child has none, so its corner is mapped to the
    // screen and its size added. Without a widget the rectangle is left as it was.
    if (m_pWidget->isWindow()) {
        *lpRect = ToRect(m_pWidget->frameGeometry());
        return;
    }
    const QPoint topLeft = m_pWidget->mapToGlobal(QPoint(0, 0));
    *lpRect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + m_pWidget->width(), topLeft.y() + m_pWidget->height()};
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    if (!lpPoint || !m_pWidget) return;
    const QPoint p = m_pWidget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
}

// Treats the rectangle as two adjacent points, left/top and right/bottom. The pointer must not be
// null.
void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    if (!lpPoint || !m_pWidget) return;
    const QPoint p = m_pWidget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!m_pWidget) return;
    // Negative sizes are raised to 0.
    m_pWidget->setGeometry(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
    if (bRepaint) Invalidate();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_pWidget) return FALSE;
    if (!(nFlags & SWP_NOMOVE)) m_pWidget->move(x, y);
    if (!(nFlags & SWP_NOSIZE)) m_pWidget->resize(std::max(cx, 0), std::max(cy, 0));
    // Besides the markers, an existing window may be given, and this one is then stacked directly
    // beneath it. A null pWndInsertAfter leaves the order as it is.
    if (!(nFlags & SWP_NOZORDER)) {
        if (pWndInsertAfter == &wndTop || pWndInsertAfter == &wndTopMost)
            m_pWidget->raise();
        else if (pWndInsertAfter == &wndBottom)
            m_pWidget->lower();
        else if (pWndInsertAfter && pWndInsertAfter->m_pWidget)
            m_pWidget->stackUnder(pWndInsertAfter->m_pWidget);
    }
    if (nFlags & SWP_SHOWWINDOW) m_pWidget->show();
    if (nFlags & SWP_HIDEWINDOW) m_pWidget->hide();
    return TRUE;
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const
{
    if (!wp || !m_pWidget) return FALSE;
    wp->flags = 0;
    // Visibility is tested first, so a hidden window reports SW_HIDE even if it is also maximised.
    wp->showCmd = !m_pWidget->isVisible()    ? SW_HIDE
                  : m_pWidget->isMaximized() ? SW_SHOWMAXIMIZED
                  : m_pWidget->isMinimized() ? SW_SHOWMINIMIZED
                                             : SW_SHOWNORMAL;
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
    // While a window is maximised or minimised, its present geometry is not the one to restore, so
    // Qt's remembered normal geometry is used.
    const QRect normal = m_pWidget->isWindow() && (m_pWidget->isMaximized() || m_pWidget->isMinimized())
                             ? m_pWidget->normalGeometry()
                             : m_pWidget->geometry();
    wp->rcNormalPosition = ToRect(normal);
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp)
{
    if (!wp || !m_pWidget) return FALSE;
    const RECT& r = wp->rcNormalPosition;
    m_pWidget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    ShowWindow(static_cast<int>(wp->showCmd));
    return TRUE;
}

// Centres on the given window, else on the owner, else on the primary screen's available area. An
// owner area at (200,100) of 400 by 300 puts a 200 by 100 window at (300,200).
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_pWidget) return;
    QRect area;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetOwner();
    if (owner && owner->m_pWidget)
        area = QRect(owner->m_pWidget->mapToGlobal(QPoint(0, 0)), owner->m_pWidget->size());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect g = m_pWidget->frameGeometry();
    g.moveCenter(area.center());
    // The result so far is in screen coordinates; a child is moved in its parent's coordinates,
    // hence the mapping.
    m_pWidget->move(m_pWidget->isWindow() ? g.topLeft() : m_pWidget->parentWidget()->mapFromGlobal(g.topLeft()));
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_pWidget) return FALSE;
    const BOOL wasVisible = m_pWidget->isVisible() ? TRUE : FALSE;
    QWidget* w = m_pWidget;
    switch (nCmdShow) {
        case SW_HIDE:
            w->hide();
            break;
        case SW_SHOWMAXIMIZED:
            w->showMaximized();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->showMinimized();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            if (w->isWindow() || w->isMaximized() || w->isMinimized())
                w->showNormal();
            else
                w->show();
            break;
        default:
            w->show();
            break;
    }
    // The style bit follows what Qt reports after the change, and Qt counts a widget inside a
    // hidden parent as not visible.
    m_dwStyle = w->isVisible() ? (m_dwStyle | WS_VISIBLE) : (m_dwStyle & ~static_cast<DWORD>(WS_VISIBLE));
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible() ? TRUE : FALSE;
}

// Returns TRUE if the window was disabled before the call.
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_pWidget) return FALSE;
    const BOOL wasDisabled = m_pWidget->isEnabled() ? FALSE : TRUE;
    m_pWidget->setEnabled(bEnable != FALSE);
    m_dwStyle = bEnable ? (m_dwStyle & ~static_cast<DWORD>(WS_DISABLED)) : (m_dwStyle | WS_DISABLED);
    // The two values are equal exactly when the state changes: disabled before and now enabled, or
    // enabled before and now disabled. Repeating the current state sends no message.
    if (wasDisabled == (bEnable ? TRUE : FALSE)) SendMessage(WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_pWidget && m_pWidget->isEnabled() ? TRUE : FALSE;
}
BOOL CWnd::IsIconic() const
{
    return m_pWidget && m_pWidget->isMinimized() ? TRUE : FALSE;
}
BOOL CWnd::IsZoomed() const
{
    return m_pWidget && m_pWidget->isMaximized() ? TRUE : FALSE;
}

void CWnd::BringWindowToTop()
{
    if (m_pWidget) m_pWidget->raise();
}

CWnd* CWnd::SetActiveWindow()
{
    // Read before activation, which would change the answer.
    CWnd* previous = FromHandle(::GetActiveWindow());
    if (m_pWidget) m_pWidget->activateWindow();
    return previous;
}

BOOL CWnd::SetForegroundWindow()
{
    if (!m_pWidget) return FALSE;
    m_pWidget->raise();
    m_pWidget->activateWindow();
    return TRUE;
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    m_strText = lpszString ? lpszString : L"";
    if (m_pWidget) m_pWidget->setWindowTitle(QString::fromWCharArray(m_strText.GetString()));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (!lpszStringBuf || nMaxCount <= 0) return 0;
    // One place is kept for the terminator: "Hello" with nMaxCount 4 copies "Hel" and returns 3.
    const int n = std::min(m_strText.GetLength(), nMaxCount - 1);
    std::wmemcpy(lpszStringBuf, m_strText.GetString(), static_cast<size_t>(n));
    lpszStringBuf[n] = 0;
    return n;
}

void CWnd::GetWindowText(CString& rString) const
{
    rString = m_strText;
}
int CWnd::GetWindowTextLength() const
{
    return m_strText.GetLength();
}

// Searches the nearest child windows only, not their children. If an id occurs twice, the first in
// child order is returned.
CWnd* CWnd::GetDlgItem(int nID) const
{
    for (CWnd* child : KyChildren())
        if (child->m_nID == static_cast<UINT>(nID)) return child;
    return nullptr;
}

int CWnd::SetDlgCtrlID(int nID)
{
    const int previous = static_cast<int>(m_nID);
    m_nID = static_cast<UINT>(nID);
    return previous;
}

// Skips Qt widgets that have no window object. When no such parent is found, a non-child window
// answers with its owner, so code that climbs with GetParent can pass from a pop-up to its owner.
CWnd* CWnd::GetParent() const
{
    if (!m_pWidget) return nullptr;
    for (QWidget* w = m_pWidget->parentWidget(); w; w = w->parentWidget())
        if (CWnd* wnd = KyWin::WndFromWidget(w)) return wnd;
    return (m_dwStyle & WS_CHILD) ? nullptr : m_pOwner;
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    CWnd* previous = GetParent();
    if (m_pWidget) {
        // Qt hides a widget when its parent changes, so a visible one has to be shown again.
        const bool visible = m_pWidget->isVisible();
        m_pWidget->setParent(pWndNewParent ? pWndNewParent->KyClientWidget() : nullptr);
        if (visible) m_pWidget->show();
    }
    return previous;
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    if (nCmd == GW_CHILD) {
        auto children = KyChildren();
        return children.empty() ? nullptr : children.front();
    }
    if (nCmd == GW_OWNER) return m_pOwner;
    CWnd* parent = GetParent();
    // Sibling queries are answered for child windows that have a parent; others get null.
    if (!parent || !(m_dwStyle & WS_CHILD)) return nullptr;
    auto siblings = parent->KyChildren();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return nullptr;
    switch (nCmd) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return it + 1 == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* wnd = this;
    while (CWnd* parent = wnd->GetParent()) wnd = parent;
    return const_cast<CWnd*>(wnd);
}

// Climbs with GetParent, so an owned pop-up also counts as a child of its owner. A window is not
// its own child.
BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    if (!pWnd) return FALSE;
    for (CWnd* p = pWnd->GetParent(); p; p = p->GetParent())
        if (p == this) return TRUE;
    return FALSE;
}

// Changes the stored bits only; the widget is not touched. A bit present in both masks ends up
// set, since adding comes last. FALSE means that nothing changed.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    const DWORD style = (m_dwStyle & ~dwRemove) | dwAdd;
    if (style == m_dwStyle) return FALSE;
    m_dwStyle = style;
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    const DWORD style = (m_dwExStyle & ~dwRemove) | dwAdd;
    if (style == m_dwExStyle) return FALSE;
    m_dwExStyle = style;
    // Accepting files is the one extended style passed on to the widget after creation.
    if (m_pWidget) m_pWidget->setAcceptDrops((m_dwExStyle & WS_EX_ACCEPTFILES) != 0);
    return TRUE;
}

int CWnd::GetClassName(LPTSTR lpClassName, int nMaxCount) const
{
    return ::GetClassNameW(m_hWnd, lpClassName, nMaxCount);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

// Embeds a native window so that it fills the widget, and returns the container that Qt makes for
// it. The container takes over ownership of the window. Needs an attached widget, otherwise null
// is returned.
QWidget* CWnd::KyHostNativeWindow(QWindow* window)
{
    if (!m_pWidget || !window) return nullptr;
    if (!m_pWidget->layout()) {
        auto* layout = new QVBoxLayout(m_pWidget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QWidget* container = QWidget::createWindowContainer(window, m_pWidget);
    container->setMouseTracking(true);
    m_pWidget->layout()->addWidget(container);
    m_pHostedWindow = window;
    // The native window's events do not pass through this widget's filter, so the same router is
    // installed on it as well.
    window->installEventFilter(m_pRouter);
    return container;
}

// Handlers that only pass the message on to the default processing.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    // The default result for WM_CREATE is 0, which lets the creation go on; an override stops it
    // by returning -1.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
// Removes the thread's pointers to this window before detaching it. PostNcDestroy must stay the
// last step, because it may delete the object.
void CWnd::OnNcDestroy()
{
    CWinThread* thread = AfxGetThread();
    if (thread && thread->m_pMainWnd == this) {
        // The main window's end ends the thread's message loop.
        ::PostQuitMessage(0);
        thread->m_pMainWnd = nullptr;
    }
    if (thread && thread->m_pActiveWnd == this) thread->m_pActiveWnd = nullptr;
    KyDetach();
    PostNcDestroy();
}
void CWnd::OnClose()
{
    // The default for WM_CLOSE destroys the window, so the object may no longer exist when this
    // returns.
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    // The default passes the wheel on to the parent of a child window.
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnDropFiles(HDROP)
{
    // The default releases the drop handle, so an override that calls DragFinish itself must not
    // call this as well.
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}

// user32 over the window objects.

HWND SetCapture(HWND hWnd)
{
    const HWND previous = g_capture;
    // Taking the capture again is a no-op and sends no WM_CAPTURECHANGED.
    if (previous == hWnd) return previous;
    CWnd* wnd = CWnd::FromHandle(hWnd);
    // A null or unknown handle leaves the present capture in place.
    if (!wnd) return previous;
    if (CWnd* old = CWnd::FromHandle(previous); old && old->KyWidget()) old->KyWidget()->releaseMouse();
    // Stored before the message below, so the old holder's handler already sees the new window
    // when it calls GetCapture.
    g_capture = hWnd;
    // Qt can grab the mouse only for a visible widget. For a hidden one the capture is still
    // recorded, without a grab.
    if (wnd->KyWidget() && wnd->KyWidget()->isVisible()) wnd->KyWidget()->grabMouse();
    if (previous) ::SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL ReleaseCapture()
{
    const HWND previous = g_capture;
    if (!previous) return TRUE;
    // Cleared before the message goes out, so a WM_CAPTURECHANGED handler that calls
    // ReleaseCapture returns at once instead of recursing.
    g_capture = nullptr;
    if (CWnd* old = CWnd::FromHandle(previous)) {
        if (old->KyWidget()) old->KyWidget()->releaseMouse();
        ::SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    // Filters out a handle whose window no longer exists.
    return IsWindow(g_capture) ? g_capture : nullptr;
}

// The focus may be on an inner Qt widget without a window object, so the nearest bound ancestor
// stands for it.
static CWnd* WndOfWidget(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (CWnd* wnd = KyWin::WndFromWidget(w)) return wnd;
    return nullptr;
}

HWND GetFocus()
{
    // The widget calls below need a QApplication, not merely a core application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    CWnd* wnd = WndOfWidget(QApplication::focusWidget());
    return wnd ? wnd->m_hWnd : nullptr;
}

// A hosted native window is activated in its own right besides its widget. An unknown handle
// changes nothing, and the current focus is still returned.
HWND SetFocus(HWND hWnd)
{
    const HWND previous = GetFocus();
    if (CWnd* wnd = CWnd::FromHandle(hWnd)) {
        if (wnd->KyHostedWindow()) wnd->KyHostedWindow()->requestActivate();
        if (wnd->KyWidget()) {
            wnd->KyWidget()->setFocusPolicy(Qt::StrongFocus);
            wnd->KyWidget()->setFocus(Qt::OtherFocusReason);
        }
    }
    return previous;
}

HWND GetActiveWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    CWnd* wnd = WndOfWidget(QApplication::activeWindow());
    return wnd ? wnd->m_hWnd : nullptr;
}

// Expands to a whole function body: it looks the handle up, returns the fail value for an unknown
// one, and otherwise runs the given statements with wnd set. Those statements must supply the
// return.
#define KY_WND_CALL(hWnd, fail, ...)    \
    CWnd* wnd = CWnd::FromHandle(hWnd); \
    if (!wnd) return fail;              \
    __VA_ARGS__

BOOL ScreenToClient(HWND hWnd, LPPOINT p)
{
    KY_WND_CALL(hWnd, FALSE, wnd->ScreenToClient(p); return TRUE;)
}
BOOL ClientToScreen(HWND hWnd, LPPOINT p)
{
    KY_WND_CALL(hWnd, FALSE, wnd->ClientToScreen(p); return TRUE;)
}
BOOL GetClientRect(HWND hWnd, LPRECT r)
{
    KY_WND_CALL(hWnd, FALSE, wnd->GetClientRect(r); return TRUE;)
}
BOOL GetWindowRect(HWND hWnd, LPRECT r)
{
    KY_WND_CALL(hWnd, FALSE, wnd->GetWindowRect(r); return TRUE;)
}
BOOL InvalidateRect(HWND hWnd, const RECT* r, BOOL erase)
{
    KY_WND_CALL(hWnd, FALSE, wnd->InvalidateRect(r, erase); return TRUE;)
}
BOOL RedrawWindow(HWND hWnd, const RECT* r, void* rgn, UINT flags)
{
    KY_WND_CALL(hWnd, FALSE, return wnd->RedrawWindow(r, rgn, flags);)
}
BOOL UpdateWindow(HWND hWnd)
{
    KY_WND_CALL(hWnd, FALSE, wnd->UpdateWindow(); return TRUE;)
}
BOOL ShowWindow(HWND hWnd, int n)
{
    KY_WND_CALL(hWnd, FALSE, return wnd->ShowWindow(n);)
}
BOOL DestroyWindow(HWND hWnd)
{
    KY_WND_CALL(hWnd, FALSE, return wnd->DestroyWindow();)
}
BOOL EnableWindow(HWND hWnd, BOOL b)
{
    KY_WND_CALL(hWnd, FALSE, return wnd->EnableWindow(b);)
}
BOOL IsWindowVisible(HWND hWnd)
{
    KY_WND_CALL(hWnd, FALSE, return wnd->IsWindowVisible();)
}
HWND GetParent(HWND hWnd)
{
    KY_WND_CALL(hWnd, nullptr, return KyHwnd(wnd->GetParent());)
}
HWND GetWindow(HWND hWnd, UINT cmd)
{
    KY_WND_CALL(hWnd, nullptr, return KyHwnd(wnd->GetWindow(cmd));)
}

// Goes through ModifyStyleEx, which keeps the style bit and the widget's drop setting in step.
void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd) return;
    if (fAccept)
        wnd->ModifyStyleEx(0, WS_EX_ACCEPTFILES);
    else
        wnd->ModifyStyleEx(WS_EX_ACCEPTFILES, 0);
}

BOOL RegisterClassW(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName) return FALSE;
    ClassTable& t = Classes();
    std::lock_guard lock(t.mutex);
    const std::wstring name(wc->lpszClassName);
    // A name can be registered once; the first definition stays as it is.
    if (t.classes.count(name)) return FALSE;
    WNDCLASS copy = *wc;
    // The caller's string may be a temporary buffer, so the stored copy points to the table's own.
    // The menu name gets the same care unless it is an integer resource.
    copy.lpszClassName = t.Keep(name);
    if (copy.lpszMenuName && !IS_INTRESOURCE(copy.lpszMenuName)) copy.lpszMenuName = t.Keep(copy.lpszMenuName);
    t.classes[name] = copy;
    return TRUE;
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE)
{
    if (!lpClassName) return FALSE;
    ClassTable& t = Classes();
    std::lock_guard lock(t.mutex);
    // The class entry goes, but its name string is kept, so pointers handed out earlier remain
    // valid.
    return t.classes.erase(lpClassName) ? TRUE : FALSE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASS lpWndClass)
{
    if (!lpClassName || !lpWndClass || IS_INTRESOURCE(lpClassName)) return FALSE;
    ClassTable& t = Classes();
    std::lock_guard lock(t.mutex);
    auto it = t.classes.find(lpClassName);
    if (it == t.classes.end()) return FALSE;
    *lpWndClass = it->second;
    return TRUE;
}

LPCWSTR KyWin::FrameOrViewClass()
{
    static WNDCLASS wc{0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, L"AfxFrameOrView140u"};
    // A function-local static, so the class is registered on the first call and not again.
    static const bool registered = AfxRegisterClass(&wc) != FALSE;
    (void)registered;
    return wc.lpszClassName;
}

// Succeeds if the name already exists, without comparing or replacing the earlier definition.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass)
{
    WNDCLASS existing;
    if (GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
    return RegisterClassW(lpWndClass);
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The longest name needs 4 + 8 + 1 characters, three pointers of up to 18 and two colons, 69
    // in all, so 96 is enough.
    wchar_t name[96];
    // The name is built from the arguments, so equal arguments find the class registered before.
    std::swprintf(name, 96, L"Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    WNDCLASS wc{nClassStyle, nullptr, 0, 0, nullptr, hIcon, hCursor, hbrBackground, nullptr, name};
    AfxRegisterClass(&wc);
    // Locked only after AfxRegisterClass has returned, because that call takes the same mutex,
    // which is not recursive.
    ClassTable& t = Classes();
    std::lock_guard lock(t.mutex);
    // The local buffer ends with this function, so the caller gets the table's lasting copy.
    return t.Keep(name);
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd || !lpClassName || nMaxCount <= 0) return 0;
    const CString name = wnd->KyClassName();
    const int n = std::min(name.GetLength(), nMaxCount - 1);
    std::wmemcpy(lpClassName, name.GetString(), static_cast<size_t>(n));
    lpClassName[n] = 0;
    return n;
}

// Searches top-level windows only. A null class or title matches anything, given ones must match
// exactly, and the first hit in Qt's order is returned.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        CWnd* wnd = KyWin::WndFromWidget(w);
        if (!wnd || !wnd->m_hWnd) continue;
        if (lpClassName && wnd->KyClassName() != lpClassName) continue;
        CString text;
        wnd->GetWindowText(text);
        if (lpWindowName && text != lpWindowName) continue;
        return wnd->m_hWnd;
    }
    return nullptr;
}
