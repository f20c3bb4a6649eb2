#include "ControlNotify.h"

#include <QPainter>
#include <QSize>

#include <algorithm>
#include <cwchar>

namespace KyWin {

LRESULT SendControlNotify(CWnd* ctrl, NMHDR* hdr, UINT code)
{
    hdr->hwndFrom = ctrl->m_hWnd;
    hdr->idFrom = static_cast<UINT_PTR>(ctrl->GetDlgCtrlID());
    hdr->code = code;
    if (CWnd* parent = ctrl->GetParent())
        return ::SendMessageW(parent->m_hWnd, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
    LRESULT result = 0;
    ctrl->OnChildNotify(WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr), &result);
    return result;
}

void CopyText(const CString& text, LPWSTR buffer, int cch)
{
    if (!buffer || cch <= 0 || buffer == LPSTR_TEXTCALLBACKW) return;
    const int n = std::min(text.GetLength(), cch - 1);
    std::wmemcpy(buffer, text.GetString(), static_cast<size_t>(n));
    buffer[n] = 0;
}

HDC PainterDC(QPainter*) { return nullptr; }
void ReleasePainterDC(HDC) {}
void DrawListImage(QPainter*, CImageList*, int, const QPoint&) {}
QSize ListImageSize(CImageList* list) { return list ? QSize(16, 16) : QSize(0, 0); }

}  // namespace KyWin
