// The keyboard of the grid, its scroll bars, window size and the system's colour, setting and font changes, and
// the state of the edit commands.
#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

namespace {
bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }
}  // namespace

UINT CGridCtrl::OnGetDlgCode()
{
    UINT nCode = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (m_bHandleTabKey && !Down(VK_CONTROL)) nCode |= DLGC_WANTTAB;
    return nCode;
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A key hides the title tip (the tip never has the focus, so the grid hears the key).
    m_TitleTip.Hide();
    if (!IsValid(m_idCurrentCell)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    CCellID next = m_idCurrentCell;
    BOOL bChangeLine = FALSE, bHorzScrollAction = FALSE, bVertScrollAction = FALSE;
    const bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT);
    if (ctrl) {
        switch (nChar) {
        case 'A': OnEditSelectAll(); break;
        case 'X': OnEditCut(); break;
        case VK_INSERT:
        case 'C': OnEditCopy(); break;
        case 'V': OnEditPaste(); break;
        default: break;
        }
    }
    if (shift && nChar == VK_INSERT) {
        OnEditPaste();
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const int lastRow = GetRowCount() - 1, lastCol = GetColumnCount() - 1;
    if (nChar == VK_DELETE) {
        CutSelectedText();
    } else if (nChar == VK_DOWN) {
        for (int row = next.row + 1; row < GetRowCount(); row++)
            if (GetRowHeight(row) > 0) {
                next.row = row;
                break;
            }
    } else if (nChar == VK_UP) {
        for (int row = next.row - 1; row >= m_nFixedRows; row--)
            if (GetRowHeight(row) > 0) {
                next.row = row;
                break;
            }
    } else if (nChar == VK_RIGHT || (nChar == VK_TAB && !shift)) {
        for (int col = next.col + 1; col < GetColumnCount(); col++)
            if (GetColumnWidth(col) > 0) {
                next.col = col;
                break;
            }
        if (nChar == VK_TAB) {
            if (m_idCurrentCell.col + 1 == GetColumnCount() && next.row != lastRow) {
                // Wrap to the next visible row; when every row below is hidden the focus stays.
                int row = next.row + 1;
                while (row < GetRowCount() && GetRowHeight(row) <= 0) row++;
                if (row < GetRowCount()) {
                    next.row = row;
                    next.col = m_nFixedCols;
                    while (next.col < lastCol && GetColumnWidth(next.col) <= 0) next.col++;
                    bChangeLine = TRUE;
                } else {
                    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
                }
            } else {
                CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
            }
        }
    } else if (nChar == VK_LEFT || (nChar == VK_TAB && shift)) {
        for (int col = next.col - 1; col >= m_nFixedCols; col--)
            if (GetColumnWidth(col) > 0) {
                next.col = col;
                break;
            }
        if (nChar == VK_TAB) {
            if (m_idCurrentCell.col - 1 == m_nFixedCols - 1 && next.row > m_nFixedRows) {
                int row = next.row - 1;
                while (row > m_nFixedRows && GetRowHeight(row) <= 0) row--;
                next.row = row;
                next.col = lastCol;
                bChangeLine = TRUE;
            } else {
                CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
            }
        }
    } else if (nChar == VK_NEXT) {
        const CCellID idOldTopLeft = GetTopleftNonFixedCell();
        SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        bVertScrollAction = TRUE;
        const CCellID idNewTopLeft = GetTopleftNonFixedCell();
        const int increment = idNewTopLeft.row - idOldTopLeft.row;
        next.row = increment ? std::min(lastRow, next.row + increment) : lastRow;
    } else if (nChar == VK_PRIOR) {
        const CCellID idOldTopLeft = GetTopleftNonFixedCell();
        SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        bVertScrollAction = TRUE;
        const CCellID idNewTopLeft = GetTopleftNonFixedCell();
        const int increment = idNewTopLeft.row - idOldTopLeft.row;
        next.row = increment ? std::max(m_nFixedRows, next.row + increment) : m_nFixedRows;
    } else if (nChar == VK_HOME) {
        if (ctrl) {
            SendMessage(WM_VSCROLL, SB_TOP, 0);
            SendMessage(WM_HSCROLL, SB_LEFT, 0);
            bVertScrollAction = bHorzScrollAction = TRUE;
            next.row = m_nFixedRows;
            next.col = m_nFixedCols;
        } else {
            SendMessage(WM_HSCROLL, SB_LEFT, 0);
            bHorzScrollAction = TRUE;
            next.col = m_nFixedCols;
        }
        while (next.col < lastCol && GetColumnWidth(next.col) <= 0) next.col++;
        while (next.row < lastRow && GetRowHeight(next.row) <= 0) next.row++;
    } else if (nChar == VK_END) {
        if (ctrl) {
            SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
            SendMessage(WM_HSCROLL, SB_RIGHT, 0);
            bHorzScrollAction = bVertScrollAction = TRUE;
            next.row = lastRow;
            next.col = lastCol;
        } else {
            SendMessage(WM_HSCROLL, SB_RIGHT, 0);
            bHorzScrollAction = TRUE;
            next.col = lastCol;
        }
        while (next.col > m_nFixedCols + 1 && GetColumnWidth(next.col) <= 0) next.col--;
        while (next.row > m_nFixedRows + 1 && GetRowHeight(next.row) <= 0) next.row--;
    } else if (nChar == VK_F2) {
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), VK_LBUTTON);
    } else {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    if (next == m_idCurrentCell) return;
    if (m_MouseMode == MOUSE_NOTHING) {
        m_PrevSelectedCellMap.clear();
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        if (!shift || nChar == VK_TAB) m_SelectionStartCell = next;
        SendMessageToParent(next.row, next.col, static_cast<int>(LVN_ITEMCHANGING));
        OnSelecting(next);
        SendMessageToParent(next.row, next.col, static_cast<int>(LVN_ITEMCHANGED));
        m_MouseMode = MOUSE_NOTHING;
    }
    SetFocusCell(next);
    if (!IsCellVisible(next)) {
        switch (nChar) {
        case VK_RIGHT:
            SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
            bHorzScrollAction = TRUE;
            break;
        case VK_LEFT:
            SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
            bHorzScrollAction = TRUE;
            break;
        case VK_DOWN:
            SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
            bVertScrollAction = TRUE;
            break;
        case VK_UP:
            SendMessage(WM_VSCROLL, SB_LINEUP, 0);
            bVertScrollAction = TRUE;
            break;
        case VK_TAB:
            if (!shift) {
                if (bChangeLine) {
                    SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
                    bVertScrollAction = TRUE;
                    SetScrollPos32(SB_HORZ, 0);
                } else {
                    SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
                    bHorzScrollAction = TRUE;
                }
            } else {
                if (bChangeLine) {
                    SendMessage(WM_VSCROLL, SB_LINEUP, 0);
                    bVertScrollAction = TRUE;
                    SetScrollPos32(SB_HORZ, m_nHScrollMax);
                } else {
                    SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
                    bHorzScrollAction = TRUE;
                }
            }
            break;
        default: break;
        }
        EnsureVisible(next);
        Invalidate();
    }
    EnsureVisible(next);
    if (bHorzScrollAction) SendMessage(WM_HSCROLL, SB_ENDSCROLL, 0);
    if (bVertScrollAction) SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
}

void CGridCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) { CWnd::OnKeyUp(nChar, nRepCnt, nFlags); }
void CGridCtrl::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { CWnd::OnSysKeyDown(nChar, nRepCnt, nFlags); }

void CGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!Down(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && nChar != VK_ESCAPE) {
        if (!m_bHandleTabKey || nChar != VK_TAB)
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), nChar);
    }
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

LRESULT CGridCtrl::OnImeChar(WPARAM wCharCode, LPARAM)
{
    if (!Down(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && wCharCode != VK_ESCAPE)
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), static_cast<UINT>(wCharCode));
    return 0;
}

void CGridCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar*)
{
    EndEditing();
    m_TitleTip.Hide();
    const int scrollPos = GetScrollPos32(SB_HORZ);
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    CRect rect;
    GetClientRect(rect);
    CRect below(rect);
    below.left = GetFixedColumnWidth();
    switch (nSBCode) {
    case SB_LINERIGHT:
        if (scrollPos < m_nHScrollMax) {
            int xScroll = 0, col = idTopLeft.col;
            while (col < GetColumnCount() - 1 && GetColumnWidth(col) < 1) col++;
            xScroll = GetColumnWidth(col);
            SetScrollPos32(SB_HORZ, scrollPos + xScroll);
            if (GetScrollPos32(SB_HORZ) == scrollPos) break;
            InvalidateRect(below);
        }
        break;
    case SB_LINELEFT:
        if (scrollPos > 0 && idTopLeft.col > GetFixedColumnCount()) {
            int iColToUse = idTopLeft.col - 1;
            while (iColToUse > GetFixedColumnCount() && GetColumnWidth(iColToUse) < 1) iColToUse--;
            const int xScroll = GetColumnWidth(iColToUse);
            SetScrollPos32(SB_HORZ, std::max(0, scrollPos - xScroll));
            InvalidateRect(below);
        }
        break;
    case SB_PAGERIGHT:
        if (scrollPos < m_nHScrollMax) {
            const int offset = rect.Width() - GetFixedColumnWidth();
            SetScrollPos32(SB_HORZ, std::min(m_nHScrollMax, scrollPos + offset));
            InvalidateRect(below);
        }
        break;
    case SB_PAGELEFT:
        if (scrollPos > 0) {
            const int offset = -(rect.Width() - GetFixedColumnWidth());
            SetScrollPos32(SB_HORZ, std::max(0, scrollPos + offset));
            InvalidateRect(below);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SetScrollPos32(SB_HORZ, GetScrollPos32(SB_HORZ, TRUE));
        m_idTopLeftCell.row = -1;
        const CCellID idNewTopLeft = GetTopleftNonFixedCell();
        if (idNewTopLeft != idTopLeft) InvalidateRect(below);
        break;
    }
    case SB_LEFT:
        if (scrollPos > 0) {
            SetScrollPos32(SB_HORZ, 0);
            Invalidate();
        }
        break;
    case SB_RIGHT:
        if (scrollPos < m_nHScrollMax) {
            SetScrollPos32(SB_HORZ, m_nHScrollMax);
            Invalidate();
        }
        break;
    default: break;
    }
}

void CGridCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    EndEditing();
    m_TitleTip.Hide();
    const int scrollPos = GetScrollPos32(SB_VERT);
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    CRect rect;
    GetClientRect(rect);
    CRect below(rect);
    below.top = GetFixedRowHeight();
    switch (nSBCode) {
    case SB_LINEDOWN:
        if (scrollPos < m_nVScrollMax) {
            int row = idTopLeft.row;
            while (row < GetRowCount() - 1 && GetRowHeight(row) < 1) row++;
            const int yScroll = GetRowHeight(row);
            SetScrollPos32(SB_VERT, scrollPos + yScroll);
            if (GetScrollPos32(SB_VERT) == scrollPos) break;
            InvalidateRect(below);
        }
        break;
    case SB_LINEUP:
        if (scrollPos > 0 && idTopLeft.row > GetFixedRowCount()) {
            int iRowToUse = idTopLeft.row - 1;
            while (iRowToUse > GetFixedRowCount() && GetRowHeight(iRowToUse) < 1) iRowToUse--;
            const int yScroll = GetRowHeight(iRowToUse);
            SetScrollPos32(SB_VERT, std::max(0, scrollPos - yScroll));
            InvalidateRect(below);
        }
        break;
    case SB_PAGEDOWN:
        if (scrollPos < m_nVScrollMax) {
            const int offset = rect.Height() - GetFixedRowHeight();
            SetScrollPos32(SB_VERT, std::min(m_nVScrollMax, scrollPos + offset));
            InvalidateRect(below);
        }
        break;
    case SB_PAGEUP:
        if (scrollPos > 0) {
            const int offset = -(rect.Height() - GetFixedRowHeight());
            SetScrollPos32(SB_VERT, std::max(0, scrollPos + offset));
            InvalidateRect(below);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SetScrollPos32(SB_VERT, GetScrollPos32(SB_VERT, TRUE));
        m_idTopLeftCell.row = -1;
        const CCellID idNewTopLeft = GetTopleftNonFixedCell();
        if (idNewTopLeft != idTopLeft) InvalidateRect(below);
        break;
    }
    case SB_TOP:
        if (scrollPos > 0) {
            SetScrollPos32(SB_VERT, 0);
            Invalidate();
        }
        break;
    case SB_BOTTOM:
        if (scrollPos < m_nVScrollMax) {
            SetScrollPos32(SB_VERT, m_nVScrollMax);
            Invalidate();
        }
        break;
    default: break;
    }
}

void CGridCtrl::OnSize(UINT nType, int cx, int cy)
{
    static bool bAlreadyInsideThisProcedure = false;
    if (bAlreadyInsideThisProcedure) return;
    if (!::IsWindow(m_hWnd)) return;
    m_DropTarget.Register(this);
    bAlreadyInsideThisProcedure = true;
    EndEditing();
    CWnd::OnSize(nType, cx, cy);
    ResetScrollBars();
    bAlreadyInsideThisProcedure = false;
}

void CGridCtrl::RefreshSystemColors()
{
    for (CGridCellBase* pDefCell : {GetDefaultCell(FALSE, FALSE), GetDefaultCell(TRUE, FALSE), GetDefaultCell(FALSE, TRUE),
                                    GetDefaultCell(TRUE, TRUE)}) {
        if (pDefCell->GetTextClr() == m_crWindowText) pDefCell->SetTextClr(::GetSysColor(COLOR_WINDOWTEXT));
        if (pDefCell->GetBackClr() == m_crWindowColor) pDefCell->SetBackClr(::GetSysColor(COLOR_WINDOW));
    }
    if (GetGridBkColor() == m_crShadow) SetGridBkColor(::GetSysColor(COLOR_3DSHADOW));
    m_crWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
    m_crWindowColor = ::GetSysColor(COLOR_WINDOW);
    m_cr3DFace = ::GetSysColor(COLOR_3DFACE);
    m_crShadow = ::GetSysColor(COLOR_3DSHADOW);
}

void CGridCtrl::OnSysColorChange()
{
    Default();
    RefreshSystemColors();
}

void CGridCtrl::OnSettingChange(UINT, LPCTSTR)
{
    Default();
    RefreshSystemColors();
    UINT lines = 0;
    m_nRowsPerWheelNotch = SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) ? static_cast<int>(lines) : 3;
}

LRESULT CGridCtrl::OnSetFont(WPARAM hFont, LPARAM)
{
    const LRESULT result = Default();
    LOGFONT lf;
    if (!GetObject(reinterpret_cast<HFONT>(hFont), sizeof(LOGFONT), &lf)) return result;
    m_cellDefault.SetFont(&lf);
    m_cellFixedColDef.SetFont(&lf);
    m_cellFixedRowDef.SetFont(&lf);
    m_cellFixedRowColDef.SetFont(&lf);
    Refresh();
    return result;
}

LRESULT CGridCtrl::OnGetFont(WPARAM, LPARAM)
{
    CFont* pFont = m_cellDefault.GetFontObject();
    return pFont ? reinterpret_cast<LRESULT>(pFont->GetSafeHandle()) : 0;
}

void CGridCtrl::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedCount() > 0); }
void CGridCtrl::OnUpdateEditCut(CCmdUI* pCmdUI) { pCmdUI->Enable(IsEditable() && GetSelectedCount() > 0); }
void CGridCtrl::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    const CCellID cell = GetFocusCell();
    const BOOL bCanPaste = IsValid(cell) && IsCellEditable(cell.row, cell.col) && ::IsClipboardFormatAvailable(CF_TEXT);
    pCmdUI->Enable(bCanPaste);
}
void CGridCtrl::OnUpdateEditSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnableSelection); }

}  // namespace KyUI
