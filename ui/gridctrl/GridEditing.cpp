// In-place editing on the grid's side: starting an edit, committing or refusing its text, and moving on with the
// key that ended it.
#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

// Starts an edit, takes its text back and carries the closing key on to the next cell. OnEditCell
// refuses read-only or unseen cells and lets the parent veto with a negative answer; the cell then
// opens its editor. When that ends, OnEndInPlaceEdit commits through OnEndEditCell and may start
// the next edit.
void CGridCtrl::OnEditCell(int nRow, int nCol, CPoint point, UINT nChar)
{
    m_TitleTip.Hide();
    if (!IsValid(nRow, nCol) || !IsEditable()) return;
    if (GetItemState(nRow, nCol) & GV_STATE_READONLY) return;
    EnsureVisible(nRow, nCol);
    CRect rect;
    if (!IsCellVisible(nRow, nCol) || !GetCellRect(nRow, nCol, rect)) return;
    if (SendMessageToParent(nRow, nCol, static_cast<int>(LVN_BEGINLABELEDITW)) < 0) return;
    if (CGridCellBase* pCell = GetCell(nRow, nCol)) pCell->Edit(nRow, nCol, rect, point, IDC_INPLACE_CONTROL, nChar);
}

void CGridCtrl::EndEditing()
{
    const CCellID cell = GetFocusCell();
    if (!IsValid(cell)) return;
    if (CGridCellBase* pCell = GetCell(cell.row, cell.col)) pCell->EndEdit();
}

void CGridCtrl::OnEndInPlaceEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (!::IsWindow(GetSafeHwnd())) return;
    const GV_ITEM* pgvItem = &reinterpret_cast<GV_DISPINFO*>(pNMHDR)->item;
    // Commits first, as the key handling below may change the current cell.
    OnEndEditCell(pgvItem->row, pgvItem->col, pgvItem->strText);
    switch (pgvItem->lParam) {
        case VK_TAB:
        case VK_DOWN:
        case VK_UP:
        case VK_RIGHT:
        case VK_LEFT:
        case VK_NEXT:
        case VK_PRIOR:
        case VK_HOME:
        case VK_END: {
            const UINT nKey = static_cast<UINT>(pgvItem->lParam);
            OnKeyDown(nKey, 0, 0);
            // After the key has been handled, the edit goes on in whichever cell is now current;
            // other keys simply end it.
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), nKey);
            break;
        }
        default:
            break;
    }
    if (pResult) *pResult = 0;
}

void CGridCtrl::OnEndEditCell(int nRow, int nCol, CString str)
{
    const CString strCurrentText = GetItemText(nRow, nCol);
    // Unchanged text skips validation and the parent, and leaves the modified flag alone.
    if (strCurrentText != str) {
        // The parent sees the new text while it answers the end-edit notification.
        SetItemText(nRow, nCol, str);
        if (ValidateEdit(nRow, nCol, str) &&
            SendMessageToParent(nRow, nCol, static_cast<int>(LVN_ENDLABELEDITW)) >= 0) {
            SetModified(TRUE, nRow, nCol);
            RedrawCell(nRow, nCol);
        } else {
            // A refusal by either the cell or the parent restores the old text.
            SetItemText(nRow, nCol, strCurrentText);
        }
    }
    if (CGridCellBase* pCell = GetCell(nRow, nCol)) pCell->OnEndEdit();
}

BOOL CGridCtrl::ValidateEdit(int nRow, int nCol, LPCTSTR str)
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    // With no cell to object, the text counts as valid.
    return pCell ? pCell->ValidateEdit(str) : TRUE;
}

}  // namespace KyUI
