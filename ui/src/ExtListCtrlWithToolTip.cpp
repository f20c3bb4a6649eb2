#include "kyui/ExtListCtrlWithToolTip.h"

#include <algorithm>
#include <cwchar>

namespace KyUI {

IMPLEMENT_DYNAMIC(CExtListCtrlWithToolTip, CExtListCtrl)

BEGIN_MESSAGE_MAP(CExtListCtrlWithToolTip, CExtListCtrl)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, &CExtListCtrlWithToolTip::OnToolTipText)
END_MESSAGE_MAP()

void CExtListCtrlWithToolTip::PreSubclassWindow()
{
    CExtListCtrl::PreSubclassWindow();
    // The list view shows no tips of its own here; the window's tips take the cells.
    EnableToolTips(TRUE);
}

bool CExtListCtrlWithToolTip::CellAt(CPoint point, int& row, int& column) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    const_cast<CExtListCtrlWithToolTip*>(this)->SubItemHitTest(&hit);
    if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEMLABEL)) return false;
    row = hit.iItem;
    column = hit.iSubItem;
    return true;
}

INT_PTR CExtListCtrlWithToolTip::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    int row = 0, column = 0;
    if (!CellAt(point, row, column)) return -1;
    const INT_PTR id = static_cast<INT_PTR>(row) * 1000 + column;
    if (pTI) {
        pTI->hwnd = m_hWnd;
        pTI->uId = static_cast<UINT_PTR>(id);
        pTI->lpszText = LPSTR_TEXTCALLBACK;
        GetClientRect(&pTI->rect);
    }
    return id;
}

BOOL CExtListCtrlWithToolTip::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* info = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    int row = 0, column = 0;
    if (!CellAt(point, row, column)) return FALSE;
    const CString text = GetCellToolTipText(row, column);
    if (text.IsEmpty()) return FALSE;
    const int n = std::min(text.GetLength(), 79);
    std::wmemcpy(info->szText, text.GetString(), static_cast<size_t>(n));
    info->szText[n] = L'\0';
    return TRUE;
}

}  // namespace KyUI
