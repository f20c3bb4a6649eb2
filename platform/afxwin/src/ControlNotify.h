#pragma once
// What the common controls share: telling the parent what happened, texts and colours in Qt's terms, and the
// device context that custom draw hands out over the control's painter.
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include "afxwin/CommCtrl.h"
#include "afxwin/Wnd.h"

class QPainter;
class QScrollBar;
class QPoint;
class CImageList;

namespace KyWin {

// Fills the header of a control's notification and sends WM_NOTIFY to the control's parent, which offers it
// to the control's reflected handlers first; a control without a parent only sees those. The parent's result.
LRESULT SendControlNotify(CWnd* ctrl, NMHDR* hdr, UINT code);

inline QString ToQt(LPCWSTR text) { return text ? QString::fromWCharArray(text) : QString(); }
inline CString FromQt(const QString& text) { return CString(text.toStdWString().c_str()); }
inline QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
// Copies a text into a caller's buffer of cch characters, cut to fit with its terminator.
void CopyText(const CString& text, LPWSTR buffer, int cch);

// WM_HSCROLL and WM_VSCROLL on one of the control's scroll bars (SB_LINEUP ... SB_BOTTOM, thumb positions).
void ScrollBarMessage(QScrollBar* bar, WPARAM wParam);
// WM_MOUSEWHEEL: three steps of the bar per notch.
void WheelMessage(QScrollBar* bar, WPARAM wParam);

// A device context for a custom-draw handler: what it draws in the area (client coordinates) is put onto the
// control's painter when the context is released with ReleasePainterDC.
HDC PainterDC(QPainter* painter, const QRect& area);
void ReleasePainterDC(HDC hdc);
// One image of an image list at a point; nothing for a missing list or index.
void DrawListImage(QPainter* painter, CImageList* list, int index, const QPoint& at);
// The size of an image list's images; 0 × 0 without a list.
QSize ListImageSize(CImageList* list);

}  // namespace KyWin
