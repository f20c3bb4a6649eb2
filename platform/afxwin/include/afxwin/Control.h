#pragma once
// What every control window shares: notifications to the parent (WM_COMMAND codes, WM_NOTIFY), input that
// reaches DefWindowProc going to the Qt widget's own handling, and window text kept in step with the widget.
#include "afxwin/Wnd.h"

class QEvent;
class QString;

#ifndef WS_GROUP
#define WS_GROUP 0x00020000L
#endif

#define WM_INITDIALOG 0x0110
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLOR 0x0019
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_GETDLGCODE 0x0087
#define WM_NEXTDLGCTL 0x0028
#define WM_KICKIDLE 0x036A
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// Scroll codes of WM_HSCROLL and WM_VSCROLL (the TB_ names are the trackbar's).
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// Common WM_NOTIFY codes.
#define NM_FIRST 0U
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    KY_MAP_ENTRY(WM_COMMAND, wNotifyCode, id, idLast, nullptr, (self->*memberFxn)(call.nID); return 1;)
#define KY_SCROLL_ENTRY(msg, fn)                                                                                \
    KY_WM_ENTRY(msg, self->ThisClass::fn(                                                                       \
                         LOWORD(call.wParam), static_cast<UINT>(static_cast<short>(HIWORD(call.wParam))),       \
                         reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)))); \
                return 0;)
#define ON_WM_HSCROLL() KY_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() KY_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)

// Sends WM_COMMAND with the control's id and `code` to its parent (the dialog); the parent's result.
LRESULT KyCommandParent(CWnd* pCtrl, UINT code);
// Fills the header (sender, id, code) and sends WM_NOTIFY to the control's parent; the parent's result.
LRESULT KyNotifyParent(CWnd* pCtrl, NMHDR* pHdr, UINT code);

// A control over a Qt widget. Derived classes make the widget in KyCreateWidget and connect its signals in
// KyAttachWidget (after calling this one).
class KyControl : public CWnd {
    DECLARE_DYNAMIC(KyControl)
public:
    // Input messages nobody took go to the widget; the class's own messages go to KyControlMessage.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Controls made from a dialog template belong to the dialog and go with their window.
    BOOL m_bKyAutoDelete = FALSE;
    void PostNcDestroy() override;

    // Internal: the event filter reaches these.
    void KyRecordEvent(QEvent* event, bool push);
    virtual void KyOnQtEvent(QEvent* event);

protected:
    void KyAttachWidget(QWidget* widget) override;
    // Messages of the control class (BM_, EM_, CB_, LB_, TBM_...); TRUE when handled.
    virtual BOOL KyControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window text changed (SetWindowText): show it in the widget.
    virtual void KyTextToWidget() {}
    // The user changed the widget's text: the window text follows.
    void KyTextFromWidget(const QString& text);
    LRESULT KyNotify(UINT code) { return KyCommandParent(this, code); }
    // Programmatic changes of the widget send no notifications (as the Win32 messages do not).
    bool m_bKyInternal = false;
    // WM_CREATE has been sent: text set before it (the creation text) notifies nobody.
    bool m_bKyCreated = false;

private:
    QEvent* m_pKyEvent = nullptr;
    bool m_bKyForwarded = false;
};

// Guards m_bKyInternal for the length of a scope.
struct KyInternalChange {
    explicit KyInternalChange(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~KyInternalChange() { m_flag = m_saved; }
    bool& m_flag;
    bool m_saved;
};
