/*
 * Shows tool tips through Qt's QToolTip in place of a tip window. There are two sources:
 * CWnd::EnableToolTips asks the window's OnToolHitTest, while CToolTipCtrl looks the point up
 * among the tools added to it. Both use a TipWatcher, an event filter that turns Qt's ToolTip
 * event into a call for the text at the mouse position. A text can be a plain string, a string
 * resource or a callback, and a callback's text is requested from the window each time a tip is
 * due.
 */
#include <cstdlib>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include "WndEvents.h"
#include "afxwin/Controls.h"
#include "kywin32/StringTable.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// The pointer may be a real string, a resource id packed into it, or the callback marker, so both
// special forms are ruled out before it is read. An id is looked up in the given module first and
// then among the resources at large; an unknown id gives an empty text.
QString TipText(LPCWSTR text, HINSTANCE hinst)
{
    if (!text || text == LPSTR_TEXTCALLBACK) return QString();
    if (IS_INTRESOURCE(text)) {
        std::wstring s;
        const UINT id = LOWORD(reinterpret_cast<UINT_PTR>(text));
        if ((hinst && kywin32::FindModuleString(hinst, id, s)) || kywin32::FindResourceString(id, s))
            return QString::fromStdWString(s);
        return QString();
    }
    return QString::fromWCharArray(text);
}

// Asks the window for a callback text (TTN_NEEDTEXT), as the tool tip control does.
QString AskText(HWND hWnd, UINT_PTR id, UINT flags, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (!wnd) return QString();
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = nullptr;
    info.hdr.idFrom = id;
    info.hdr.code = TTN_NEEDTEXTW;
    // A handler may write into szText or point lpszText at its own string or a resource id. The
    // comparison after the call tells which; untouched, the zeroed buffer gives an empty text.
    info.lpszText = info.szText;
    info.uFlags = flags;
    info.lParam = lParam;
    // As from a tool tip control (whose own id is 0): the handlers' id range covers 0, idFrom holds the tool.
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &info.hdr};
    wnd->OnCmdMsg(0, static_cast<int>(MAKELONG(TTN_NEEDTEXTW, WM_NOTIFY)), &notify, nullptr);
    if (info.lpszText == info.szText)
        return QString::fromWCharArray(info.szText, static_cast<qsizetype>(std::wcslen(info.szText)));
    return TipText(info.lpszText, info.hinst);
}

// Shows tips for a window's widget (and its viewport, where a list's mouse events land).
class TipWatcher : public QObject {
public:
    TipWatcher(QObject* parent, std::function<QString(QWidget*, QPoint)> tip) : QObject(parent), m_tip(std::move(tip))
    {
    }
    void Watch(QWidget* w)
    {
        w->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip) return false;
        auto* w = static_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        // The watched widget may be a viewport with its own origin, so the callback gets the
        // screen position and converts it itself.
        const QString text = m_tip(w, help->globalPos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, w);
        // The event stops here even without a text, so Qt neither shows the widget's own tip nor
        // passes the event on.
        return true;
    }

private:
    std::function<QString(QWidget*, QPoint)> m_tip;
};

}  // namespace

void CWnd::PreSubclassWindow() {}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // A child window under the point is the tool (its id the window), with its text asked for.
    for (CWnd* child : KyChildren()) {
        if (!child->KyWidget() || !child->KyWidget()->isVisible()) continue;
        CRect rc;
        child->GetWindowRect(&rc);
        ScreenToClient(&rc);
        if (!rc.PtInRect(point)) continue;
        if (pTI) {
            // hwnd names this window, not the child, so this window is asked for the text; the
            // child's handle arrives as the id, marked by TTF_IDISHWND.
            pTI->hwnd = m_hWnd;
            pTI->uId = reinterpret_cast<UINT_PTR>(child->m_hWnd);
            pTI->uFlags |= TTF_IDISHWND;
            pTI->lpszText = LPSTR_TEXTCALLBACK;
        }
        return child->GetDlgCtrlID();
    }
    return -1;
}

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    if (!m_pWidget) return FALSE;
    const char* key = "kyToolTipWatcher";
    // The watcher is remembered as a property of the widget, which keeps repeated calls from
    // installing a second one.
    auto* existing = m_pWidget->property(key).value<QObject*>();
    if (!bEnable) {
        // Deleting a QObject also removes it as an event filter; without a watcher this deletes
        // null, which does nothing.
        delete existing;
        m_pWidget->setProperty(key, QVariant());
        return TRUE;
    }
    if (existing) return TRUE;
    // The handle is captured instead of this, and looked up afresh for each tip, so a window that
    // no longer exists just gives no text.
    const HWND self = m_hWnd;
    auto* watcher = new TipWatcher(m_pWidget, [self](QWidget*, QPoint global) -> QString {
        CWnd* wnd = CWnd::FromHandle(self);
        if (!wnd) return QString();
        POINT p{global.x(), global.y()};
        wnd->ScreenToClient(&p);
        TOOLINFO ti{};
        ti.cbSize = sizeof(ti);
        if (wnd->OnToolHitTest(CPoint(p.x, p.y), &ti) == -1) return QString();
        const HWND target = ti.hwnd ? ti.hwnd : self;
        const QString text = ti.lpszText == LPSTR_TEXTCALLBACK ? AskText(target, ti.uId, ti.uFlags, ti.lParam)
                                                               : TipText(ti.lpszText, ti.hinst);
        // The text was copied into the QString above. Only a true string pointer is freed, so an
        // OnToolHitTest override must allocate its text with malloc; the callback marker and
        // resource ids are no memory blocks.
        if (ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti.lpszText))
            free(ti.lpszText);  // MFC frees a hit test's text
        return text;
    });
    watcher->Watch(m_pWidget);
    m_pWidget->setProperty(key, QVariant::fromValue<QObject*>(watcher));
    return TRUE;
}

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl()
{
    if (m_hWnd) DestroyWindow();
}

QWidget* CToolTipCtrl::KyCreateWidget(CREATESTRUCT&, QWidget* parent)
{
    // Qt shows the tips; the control's window only stands for it.
    auto* w = new QWidget(parent);
    w->hide();
    return w;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // WS_VISIBLE is dropped because this window has nothing to show.
    if (!CreateEx(0, L"tooltips_class32", nullptr, (dwStyle & ~static_cast<DWORD>(WS_VISIBLE)) | WS_CHILD,
                  CRect(0, 0, 0, 0), pParentWnd, 0))
        return FALSE;
    m_pWatcher = new TipWatcher(m_pWidget, [this](QWidget* w, QPoint global) -> QString {
        if (!m_bActive) return QString();
        CWnd* wnd = KyWin::WndFromWidget(w);
        // The event can come from a viewport or another inner widget without a window of its own;
        // the nearest ancestor that has one is taken, and the point is converted to its client
        // area, where the tools' rectangles lie.
        for (QWidget* p = w; !wnd && p; p = p->parentWidget()) wnd = KyWin::WndFromWidget(p);
        if (!wnd) return QString();
        POINT pt{global.x(), global.y()};
        wnd->ScreenToClient(&pt);
        const CString tip = KyTipAt(wnd, CPoint(pt.x, pt.y));
        return QString::fromWCharArray(tip.GetString(), tip.GetLength());
    });
    return TRUE;
}

// Several tools in one window lead here repeatedly; Qt keeps a filter installed once per object,
// so a tip is still handled once.
void CToolTipCtrl::KyWatch(CWnd* pWnd)
{
    if (m_pWatcher && pWnd && pWnd->KyWidget()) static_cast<TipWatcher*>(m_pWatcher)->Watch(pWnd->KyWidget());
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd || !pWnd->m_hWnd) return FALSE;
    if (!lpRectTool && nIDTool != 0) return FALSE;  // a tool with an id needs its rectangle
    // A string or resource id is turned into stored text now, so the caller's buffer may go
    // afterwards. A callback tool stores an empty text and is asked later.
    Tool tool{pWnd->m_hWnd,
              nIDTool,
              lpRectTool ? *lpRectTool : RECT{0, 0, 0, 0},
              lpRectTool == nullptr,
              lpszText == LPSTR_TEXTCALLBACK,
              lpszText == LPSTR_TEXTCALLBACK ? CString() : CString(TipText(lpszText, nullptr).toStdWString().c_str())};
    // Adding a tool with the same window and id replaces the old one, and the new one goes to the
    // end of the list.
    DelTool(pWnd, nIDTool);
    m_tools.push_back(tool);
    KyWatch(pWnd);
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    return AddTool(pWnd, MAKEINTRESOURCE(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    const HWND h = KyHwnd(pWnd);
    std::erase_if(m_tools, [&](const Tool& t) { return t.hWnd == h && t.nID == nIDTool; });
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    for (Tool& t : m_tools)
        if (t.hWnd == KyHwnd(pWnd) && t.nID == nIDTool) {
            t.bCallback = lpszText == LPSTR_TEXTCALLBACK;
            t.text = t.bCallback ? CString() : CString(TipText(lpszText, nullptr).toStdWString().c_str());
        }
}

// Gives an empty string for an unknown tool and for a callback tool, whose text is not stored.
void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    str.Empty();
    for (const Tool& t : m_tools)
        if (t.hWnd == KyHwnd(pWnd) && t.nID == nIDTool) str = t.text;
}

// Tools are tried in the order they were added and the first match wins, so a whole-window tool
// answers ahead of rectangles added after it.
CString CToolTipCtrl::KyTipAt(CWnd* pWnd, CPoint point) const
{
    for (const Tool& t : m_tools) {
        if (t.hWnd != KyHwnd(pWnd)) continue;
        if (!t.bWholeWindow && !CRect(t.rect).PtInRect(point)) continue;
        if (t.bCallback)
            return CString(AskText(t.hWnd, t.bWholeWindow ? reinterpret_cast<UINT_PTR>(t.hWnd) : t.nID,
                                   t.bWholeWindow ? TTF_IDISHWND : 0, 0)
                               .toStdWString()
                               .c_str());
        return t.text;
    }
    return CString();
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_bActive = bActivate != FALSE;
    // A tip already on screen would otherwise stay after the control is switched off.
    if (!m_bActive) QToolTip::hideText();
}

void CToolTipCtrl::RelayEvent(LPMSG) {}  // Qt brings the tool tip events itself

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    const int previous = m_nMaxWidth;
    m_nMaxWidth = iWidth;
    return previous;
}

void CToolTipCtrl::SetDelayTime(DWORD, int iTime)
{
    m_nDelay = static_cast<UINT>(std::max(0, iTime));
}
