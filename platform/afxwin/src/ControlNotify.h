#pragma once
// What the common controls share: telling the parent what happened, texts and colours in Qt's terms, and the
// device context that custom draw hands out over the control's painter.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "afxwin/CommCtrl.h"
#include "afxwin/Wnd.h"

#include "QtText.h"

#include <cstdlib>

class QPainter;
class QAbstractScrollArea;
class QPoint;
class CImageList;

namespace KyWin {

// Fills the header of a control's notification and sends WM_NOTIFY to the control's parent, which offers it
// to the control's reflected handlers first; a control without a parent only sees those. The parent's result.
LRESULT SendControlNotify(CWnd* ctrl, NMHDR* hdr, UINT code);

inline QColor ToQColor(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
// Copies a text into a caller's buffer of cch characters, cut to fit with its terminator.
void CopyText(const CString& text, LPWSTR buffer, int cch);

// A button press on a control (a record with active, left and point): it becomes a drag once the pointer leaves
// the drag distance with the button held, else a click when that button is released. Both end the press and
// hand it over.
constexpr int kDragDistance = 4;
template <class Press>
bool TakeDrag(Press& press, WPARAM buttons, CPoint pt, Press& out)
{
    if (!press.active || !(buttons & (press.left ? MK_LBUTTON : MK_RBUTTON))) return false;
    if (std::abs(pt.x - press.point.x()) <= kDragDistance && std::abs(pt.y - press.point.y()) <= kDragDistance)
        return false;
    out = press;
    press = Press{};
    return true;
}
template <class Press>
bool TakeRelease(Press& press, bool left, Press& out)
{
    if (!press.active || press.left != left) return false;
    out = press;
    press = Press{};
    return true;
}

// The control still stands at its window handle (a parent's handler may have destroyed it).
inline bool ControlAlive(HWND hWnd, const CWnd* ctrl)
{
    return IsWindow(hWnd) && CWnd::FromHandle(hWnd) == ctrl;
}

// A key's notification (NMLVKEYDOWN, NMTVKEYDOWN) from the control to its parent; false when the parent's
// handler destroyed the control.
template <class KeyDown>
bool NotifyKeyDown(CWnd* ctrl, WPARAM key, UINT code)
{
    const HWND hWnd = ctrl->m_hWnd;
    KeyDown keyDown{};
    keyDown.wVKey = static_cast<WORD>(key);
    SendControlNotify(ctrl, &keyDown.hdr, code);
    return ControlAlive(hWnd, ctrl);
}

// What the scrolling controls answer alike: WM_MOUSEWHEEL (three steps a notch), WM_HSCROLL and WM_VSCROLL,
// WM_SETFONT and WM_GETFONT (the handle is kept in `font`), and focus changes reported as NM_SETFOCUS and
// NM_KILLFOCUS. False for other messages.
bool ScrollingControlMessage(CWnd* ctrl, QAbstractScrollArea* view, HFONT& font, UINT message, WPARAM wParam,
                             LPARAM lParam, LRESULT& result);

// A device context for a custom-draw handler: what it draws in the area (client coordinates) is put onto the
// control's painter when the context is released with ReleasePainterDC.
HDC PainterDC(QPainter* painter, const QRect& area);
void ReleasePainterDC(HDC hdc);
// One image of an image list at a point; nothing for a missing list or index.
void DrawListImage(QPainter* painter, CImageList* list, int index, const QPoint& at);
// The size of an image list's images; 0 × 0 without a list.
QSize ListImageSize(CImageList* list);

}  // namespace KyWin
