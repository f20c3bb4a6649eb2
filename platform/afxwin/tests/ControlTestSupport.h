#pragma once
// A parent window that records the notifications of its controls and answers them, and mouse input sent
// through Qt to a control's client area.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "TestApp.h"

struct NotifyRecord {
    UINT code = 0;
    UINT_PTR id = 0;
    HWND from = nullptr;
    // What the handler saw, copied while the notification ran.
    NMTREEVIEWW tree{};
    NMTVCUSTOMDRAW draw{};
    NMLVCUSTOMDRAW listDraw{};
    NMLISTVIEW list{};
    LVITEMW dispItem{};
    std::wstring text;
    bool textNull = false;
    BOOL checkAtNotify = -1;
    HTREEITEM caretAtNotify = nullptr;
};

class CNotifyParent : public CWnd {
public:
    std::vector<NotifyRecord> log;
    // Answers by notification code; a handler may also look at the record and change the notification.
    std::map<UINT, LRESULT> results;
    std::function<LRESULT(NMHDR*, NotifyRecord&)> handler;
    CTreeCtrl* tree = nullptr;

    BOOL CreateParent()
    {
        return CreateEx(0, nullptr, L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr, 0);
    }
    // The codes in order; painting and focus notices only when asked for.
    std::vector<UINT> Codes(bool all = false) const
    {
        std::vector<UINT> codes;
        for (const NotifyRecord& r : log)
            if (all || (r.code != NM_CUSTOMDRAW && r.code != NM_SETFOCUS && r.code != NM_KILLFOCUS))
                codes.push_back(r.code);
        return codes;
    }
    const NotifyRecord* Find(UINT code) const
    {
        for (const NotifyRecord& r : log)
            if (r.code == code) return &r;
        return nullptr;
    }

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Reflection first, as the framework does.
        if (CWnd* ctrl = CWnd::FromHandle(hdr->hwndFrom); ctrl && ctrl->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
            return TRUE;
        NotifyRecord r;
        r.code = hdr->code;
        r.id = hdr->idFrom;
        r.from = hdr->hwndFrom;
        const UINT code = hdr->code;
        if (code == TVN_SELCHANGINGW || code == TVN_SELCHANGEDW || code == TVN_ITEMEXPANDINGW ||
            code == TVN_ITEMEXPANDEDW || code == TVN_BEGINDRAGW || code == TVN_BEGINRDRAGW || code == TVN_DELETEITEMW)
            r.tree = *reinterpret_cast<NMTREEVIEWW*>(hdr);
        if (code == TVN_BEGINLABELEDITW || code == TVN_ENDLABELEDITW) {
            auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
            r.tree.itemNew = di->item;
            r.textNull = di->item.pszText == nullptr;
            if (di->item.pszText) r.text = di->item.pszText;
        }
        if (code == NM_CUSTOMDRAW && tree && hdr->hwndFrom == tree->m_hWnd)
            r.draw = *reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        if (code == NM_CUSTOMDRAW && (!tree || hdr->hwndFrom != tree->m_hWnd))
            r.listDraw = *reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        if (code == LVN_ITEMCHANGED || code == LVN_ITEMCHANGING || code == LVN_COLUMNCLICK || code == LVN_BEGINDRAG)
            r.list = *reinterpret_cast<NMLISTVIEW*>(hdr);
        if ((code == NM_CLICK || code == NM_DBLCLK || code == NM_RCLICK) && (!tree || hdr->hwndFrom != tree->m_hWnd))
            r.list = *reinterpret_cast<NMLISTVIEW*>(hdr);
        if (code == LVN_GETDISPINFOW) r.dispItem = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item;
        if (tree && hdr->hwndFrom == tree->m_hWnd) r.caretAtNotify = tree->GetSelectedItem();
        LRESULT result = results.count(code) ? results[code] : 0;
        if (handler) result = handler(hdr, r);
        log.push_back(r);
        *pResult = result;
        return TRUE;
    }
};

// Mouse input of the kind a user makes, delivered to a control's client area (Qt's viewport).
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
    QApplication::sendEvent(target, &e);
}

inline void Click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(target, QEvent::MouseButtonPress, at, button);
    SendMouse(target, QEvent::MouseButtonRelease, at, button);
}

inline QPoint Center(const RECT& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The widget that is a control's client area.
inline QWidget* ClientOf(CWnd& wnd)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(wnd.KyWidget());
    return area ? area->viewport() : wnd.KyWidget();
}
