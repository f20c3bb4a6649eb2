#include "afxwin/Control.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "WndEvents.h"

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(KyControl, CWnd)

LRESULT KyCommandParent(CWnd* pCtrl, UINT code)
{
    if (!pCtrl || !pCtrl->m_hWnd) return 0;
    CWnd* parent = pCtrl->GetParent();
    if (!parent) return 0;
    return parent->SendMessage(WM_COMMAND, MAKEWPARAM(pCtrl->GetDlgCtrlID(), code),
                               reinterpret_cast<LPARAM>(pCtrl->m_hWnd));
}

LRESULT KyNotifyParent(CWnd* pCtrl, NMHDR* pHdr, UINT code)
{
    if (!pCtrl || !pCtrl->m_hWnd || !pHdr) return 0;
    pHdr->hwndFrom = pCtrl->m_hWnd;
    pHdr->idFrom = static_cast<UINT_PTR>(pCtrl->GetDlgCtrlID());
    pHdr->code = code;
    CWnd* parent = pCtrl->GetParent();
    if (!parent) return 0;
    return parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(pHdr->idFrom), reinterpret_cast<LPARAM>(pHdr));
}

namespace {

bool IsInputEvent(QEvent::Type t)
{
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
    }
}

bool IsInputMessage(UINT m)
{
    return (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN ||
           m == WM_SYSKEYUP;
}

// Stands in front of the window's event router: the router turns the event into messages, and whatever reaches
// the control's DefWindowProc is then handled by the widget itself.
class ControlFilter : public QObject {
public:
    ControlFilter(KyControl* ctrl, QObject* router, QWidget* widget)
        : QObject(router), m_ctrl(ctrl), m_router(router), m_widget(widget)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget || KyWin::WndFromWidget(m_widget) != m_ctrl) return false;
        const bool input = IsInputEvent(event->type());
        if (input) m_ctrl->KyRecordEvent(event, true);
        const bool eaten = m_router->eventFilter(watched, event);
        // The handler may have destroyed the control (a button that closes its dialog).
        const bool alive = KyWin::WndFromWidget(m_widget) == m_ctrl;
        if (input) {
            if (alive) m_ctrl->KyRecordEvent(event, false);
            return true;
        }
        if (alive) m_ctrl->KyOnQtEvent(event);
        return eaten;
    }

private:
    KyControl* m_ctrl;
    QObject* m_router;
    QPointer<QWidget> m_widget;
};

}  // namespace

void KyControl::KyAttachWidget(QWidget* widget)
{
    CWnd::KyAttachWidget(widget);
    widget->removeEventFilter(m_pRouter);
    widget->installEventFilter(new ControlFilter(this, m_pRouter, widget));
    // Controls keep their place in a dialog's layout when hidden, as Windows' controls do.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void KyControl::KyRecordEvent(QEvent* event, bool push)
{
    if (push) {
        m_pKyEvent = event;
        m_bKyForwarded = false;
    } else if (m_pKyEvent == event) {
        m_pKyEvent = nullptr;
    }
}

void KyControl::KyOnQtEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange) KyTextToWidget();
}

void KyControl::KyTextFromWidget(const QString& text)
{
    m_strText = CString(reinterpret_cast<const wchar_t*>(text.toStdWString().c_str()));
}

BOOL KyControl::KyControlMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    switch (message) {
        case WM_SETTEXT:
            SetWindowText(reinterpret_cast<LPCWSTR>(lParam));
            result = TRUE;
            return TRUE;
        case WM_GETDLGCODE:
            result = 0;
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT KyControl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsInputMessage(message)) {
        if (m_pKyEvent && !m_bKyForwarded && m_pWidget && IsInputEvent(m_pKyEvent->type())) {
            m_bKyForwarded = true;
            static_cast<QObject*>(m_pWidget)->event(m_pKyEvent);
        }
        return 0;
    }
    // The character of a key press already went to the widget with the press; a posted or sent one does not.
    if (message == WM_CHAR && m_pKyEvent) return 0;
    if (message == WM_SETCURSOR) {
        // The widget's own cursor (an I-beam over an edit) stays unless the parent sets one.
        if (CWnd* parent = GetParent()) return parent->SendMessage(WM_SETCURSOR, wParam, lParam);
        return FALSE;
    }
    LRESULT result = 0;
    if (KyControlMessage(message, wParam, lParam, result)) return result;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

LRESULT KyControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) m_bKyCreated = true;
    return CWnd::WindowProc(message, wParam, lParam);
}

void KyControl::PostNcDestroy()
{
    if (m_bKyAutoDelete) delete this;
}
