// The keyboard of the grid, its scroll bars, window size and the system's colour, setting and font changes, and
// the state of the edit commands.
#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

namespace {
// Turns keys, characters, scroll messages, resizing and system changes into grid actions. A key
// press goes from OnKeyDown to a helper that writes the target cell and the bars it scrolled into
// a KeyMove; OnKeyDown then selects, moves the focus and brings the cell into view. Keys scroll by
// sending the same messages as the scroll bars, so both end in ScrollAlong, which ends any editing
// first. Typed characters take another path and open the cell editor.
bool Down(int vk)
{
    // The high bit says the key is held; the low bit is only its toggle state and must be masked
    // out.
    return (GetKeyState(vk) & 0x8000) != 0;
}
}  // namespace

// A dialog keeps arrows and Tab for moving between controls unless the grid claims them here.
// While Ctrl is held Tab is not claimed, so Ctrl+Tab stays with the dialog.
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
    // Without a valid focus cell there is nothing to move from, so the key gets default handling
    // only.
    if (!IsValid(m_idCurrentCell)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT);
    // The shortcut does not end the handling. Ctrl+Home matches none of its cases and goes on to
    // JumpByKey, while Ctrl+C copies, is refused by MoveByKey and reaches the default handler.
    if (ctrl) OnEditShortcut(nChar);
    if (shift && nChar == VK_INSERT) {
        OnEditPaste();
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    KeyMove move{m_idCurrentCell};
    if (!MoveByKey(nChar, nRepCnt, nFlags, ctrl, shift, move)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    CCellID next = move.next;
    // Delete, F2 and an arrow at the edge of the grid leave the target unchanged and stop here, so
    // they disturb neither selection nor focus.
    if (next == m_idCurrentCell) return;
    // Shift extends the selection from its start, except with Tab, where Shift merely reverses the
    // direction. During a mouse selection the key leaves the selection to the mouse.
    if (m_MouseMode == MOUSE_NOTHING) SelectByKey(next, !shift || nChar == VK_TAB);
    SetFocusCell(next);
    // One scrolled line may not be enough, for example when the focus had been scrolled far out of
    // sight, so EnsureVisible finishes the way.
    if (!IsCellVisible(next)) {
        ScrollTowardKeyedCell(nChar, shift, move);
        EnsureVisible(next);
        Invalidate();
    }
    EnsureVisible(next);
    // Closes the scroll as a real scroll bar would. ScrollAlong has no case for this code, so it
    // moves nothing there.
    if (move.horzScroll) SendMessage(WM_HSCROLL, SB_ENDSCROLL, 0);
    if (move.vertScroll) SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
}

void CGridCtrl::OnEditShortcut(UINT nChar)
{
    // Letter keys arrive as virtual key codes equal to the capital letters, so these cases match
    // whatever the state of Shift or Caps Lock.
    switch (nChar) {
        case 'A':
            OnEditSelectAll();
            break;
        case 'X':
            OnEditCut();
            break;
        case VK_INSERT:
        case 'C':
            OnEditCopy();
            break;
        case 'V':
            OnEditPaste();
            break;
        default:
            break;
    }
}

// Returns true for a key the grid handles, even if the target did not change, and false for one
// that OnKeyDown should pass on.
bool CGridCtrl::MoveByKey(UINT nChar, UINT nRepCnt, UINT nFlags, bool ctrl, bool shift, KeyMove& move)
{
    CCellID& next = move.next;
    if (nChar == VK_DELETE) {
        CutSelectedText();
    } else if (nChar == VK_DOWN) {
        // Hidden rows have no height and are passed over: from row 4 with rows 5 and 6 hidden,
        // Down lands on 7. If no visible row follows, the target stays where it was.
        for (int row = next.row + 1; row < GetRowCount(); row++)
            if (GetRowHeight(row) > 0) {
                next.row = row;
                break;
            }
    } else if (nChar == VK_UP) {
        // The search ends at the first unfixed row, so the keyboard cannot carry the focus into
        // the headings.
        for (int row = next.row - 1; row >= m_nFixedRows; row--)
            if (GetRowHeight(row) > 0) {
                next.row = row;
                break;
            }
    } else if (nChar == VK_RIGHT || (nChar == VK_TAB && !shift)) {
        MoveForwardByKey(nChar, nRepCnt, nFlags, move);
    } else if (nChar == VK_LEFT || (nChar == VK_TAB && shift)) {
        MoveBackByKey(nChar, nRepCnt, nFlags, move);
    } else if (nChar == VK_NEXT || nChar == VK_PRIOR) {
        PageByKey(nChar == VK_NEXT, move);
    } else if (nChar == VK_HOME || nChar == VK_END) {
        JumpByKey(nChar == VK_END, ctrl, move);
    } else if (nChar == VK_F2) {
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), VK_LBUTTON);
    } else {
        return false;
    }
    return true;
}

// Right, or Tab: the next visible column; Tab at a row's end wraps to the next visible row.
void CGridCtrl::MoveForwardByKey(UINT nChar, UINT nRepCnt, UINT nFlags, KeyMove& move)
{
    CCellID& next = move.next;
    const int lastRow = GetRowCount() - 1, lastCol = GetColumnCount() - 1;
    for (int col = next.col + 1; col < GetColumnCount(); col++)
        if (GetColumnWidth(col) > 0) {
            next.col = col;
            break;
        }
    // Right is finished here and stays on the last visible column; wrapping belongs to Tab alone.
    if (nChar != VK_TAB) return;
    // The test looks at the column before the move, not at the target. With ten columns, Tab from
    // 8 goes to 9 without wrapping, and the next Tab, pressed on 9, wraps.
    if (m_idCurrentCell.col + 1 == GetColumnCount() && next.row != lastRow) {
        // Wrap to the next visible row; when every row below is hidden the focus stays.
        int row = next.row + 1;
        while (row < GetRowCount() && GetRowHeight(row) <= 0) row++;
        if (row < GetRowCount()) {
            next.row = row;
            // The new row starts behind the fixed columns, and the loop then steps over hidden
            // ones.
            next.col = m_nFixedCols;
            while (next.col < lastCol && GetColumnWidth(next.col) <= 0) next.col++;
            move.changeLine = TRUE;
        } else {
            CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        }
    } else {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

// Left, or Shift+Tab: the previous visible column; Shift+Tab at a row's start wraps to the row above.
void CGridCtrl::MoveBackByKey(UINT nChar, UINT nRepCnt, UINT nFlags, KeyMove& move)
{
    CCellID& next = move.next;
    for (int col = next.col - 1; col >= m_nFixedCols; col--)
        if (GetColumnWidth(col) > 0) {
            next.col = col;
            break;
        }
    if (nChar != VK_TAB) return;
    // True when the focus stood on the first unfixed column before the move and an unfixed row
    // lies above. With one fixed column that is column 1.
    if (m_idCurrentCell.col - 1 == m_nFixedCols - 1 && next.row > m_nFixedRows) {
        int row = next.row - 1;
        while (row > m_nFixedRows && GetRowHeight(row) <= 0) row--;
        next.row = row;
        next.col = GetColumnCount() - 1;
        move.changeLine = TRUE;
    } else {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

// Page Down or Up: the rows scroll a page and the focus follows by as many rows, or stops at the end.
void CGridCtrl::PageByKey(bool down, KeyMove& move)
{
    CCellID& next = move.next;
    const int lastRow = GetRowCount() - 1;
    const CCellID idOldTopLeft = GetTopleftNonFixedCell();
    // SendMessage scrolls before it returns, so the top-left cell can be read again at once and
    // the difference gives the rows really scrolled.
    SendMessage(WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
    move.vertScroll = TRUE;
    const CCellID idNewTopLeft = GetTopleftNonFixedCell();
    const int increment = idNewTopLeft.row - idOldTopLeft.row;
    // If the top row went from 10 to 30, a focus on row 12 moves to 32, or to the last row if that
    // comes first. If nothing scrolled, the view is already at its end and the focus jumps to the
    // last or first unfixed row.
    if (down)
        next.row = increment ? std::min(lastRow, next.row + increment) : lastRow;
    else
        next.row = increment ? std::max(m_nFixedRows, next.row + increment) : m_nFixedRows;
}

// Home or End: the row's first or last visible cell; with Ctrl the grid's.
void CGridCtrl::JumpByKey(bool end, bool ctrl, KeyMove& move)
{
    CCellID& next = move.next;
    const int lastRow = GetRowCount() - 1, lastCol = GetColumnCount() - 1;
    // Without Ctrl the row is kept and only the columns scroll.
    if (ctrl) {
        SendMessage(WM_VSCROLL, end ? SB_BOTTOM : SB_TOP, 0);
        SendMessage(WM_HSCROLL, end ? SB_RIGHT : SB_LEFT, 0);
        move.vertScroll = move.horzScroll = TRUE;
        next.row = end ? lastRow : m_nFixedRows;
    } else {
        SendMessage(WM_HSCROLL, end ? SB_RIGHT : SB_LEFT, 0);
        move.horzScroll = TRUE;
    }
    next.col = end ? lastCol : m_nFixedCols;
    // The target begins at the outer edge and moves inward past hidden cells. With ten columns,
    // one of them fixed and 8 and 9 hidden, End lands on 7.
    if (end) {
        while (next.col > m_nFixedCols + 1 && GetColumnWidth(next.col) <= 0) next.col--;
        while (next.row > m_nFixedRows + 1 && GetRowHeight(next.row) <= 0) next.row--;
    } else {
        while (next.col < lastCol && GetColumnWidth(next.col) <= 0) next.col++;
        while (next.row < lastRow && GetRowHeight(next.row) <= 0) next.row++;
    }
}

// The keyed cell becomes the selection, or extends it from its start.
void CGridCtrl::SelectByKey(const CCellID& next, bool restart)
{
    m_PrevSelectedCellMap.clear();
    // OnSelecting runs under a borrowed mouse mode. OnKeyDown calls this only when the mode is
    // MOUSE_NOTHING, so setting that back below restores it; a mode left behind would keep later
    // keys from selecting and OnChar from opening the editor.
    m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
    // The start must be set before OnSelecting, or a plain arrow would stretch the old selection
    // instead of beginning a new one.
    if (restart) m_SelectionStartCell = next;
    // The answer is not looked at, so the owner hears of the change but cannot refuse it here.
    SendMessageToParent(next.row, next.col, static_cast<int>(LVN_ITEMCHANGING));
    OnSelecting(next);
    SendMessageToParent(next.row, next.col, static_cast<int>(LVN_ITEMCHANGED));
    m_MouseMode = MOUSE_NOTHING;
}

// A keyed cell out of view: the grid scrolls a line its way (a wrapped Tab a row, to the row's start or end).
void CGridCtrl::ScrollTowardKeyedCell(UINT nChar, bool shift, KeyMove& move)
{
    const bool wrapped = nChar == VK_TAB && move.changeLine;
    if (nChar == VK_DOWN || nChar == VK_UP || wrapped) {
        SendMessage(WM_VSCROLL, nChar == VK_DOWN || (wrapped && !shift) ? SB_LINEDOWN : SB_LINEUP, 0);
        move.vertScroll = TRUE;
        // Setting the position directly bypasses ScrollAlong and its repaint; OnKeyDown
        // invalidates the whole grid afterwards.
        if (wrapped) SetScrollPos32(SB_HORZ, shift ? m_nHScrollMax : 0);
    } else if (nChar == VK_RIGHT || nChar == VK_LEFT || nChar == VK_TAB) {
        SendMessage(WM_HSCROLL, nChar == VK_RIGHT || (nChar == VK_TAB && !shift) ? SB_LINERIGHT : SB_LINELEFT, 0);
        move.horzScroll = TRUE;
    }
}

void CGridCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}
void CGridCtrl::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Ctrl combinations also arrive as characters, Ctrl+C as 3 for instance, and must not open the
    // editor. Escape and Tab have the same value as key code and as character, 27 and 9, so the
    // key names can be compared with a character.
    if (!Down(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && nChar != VK_ESCAPE) {
        if (!m_bHandleTabKey || nChar != VK_TAB)
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), nChar);
    }
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

// The message is not passed on, because the default handling would turn it into WM_CHAR and OnChar
// would receive the same character again.
LRESULT CGridCtrl::OnImeChar(WPARAM wCharCode, LPARAM)
{
    if (!Down(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && wCharCode != VK_ESCAPE)
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), static_cast<UINT>(wCharCode));
    return 0;
}

void CGridCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar*)
{
    ScrollAlong(Axis::Columns, nSBCode);
}
void CGridCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    ScrollAlong(Axis::Rows, nSBCode);
}

// One scroll bar's request; the codes of the two bars share their values (a line right is a line down).
void CGridCtrl::ScrollAlong(Axis axis, UINT nSBCode)
{
    // The editor belongs to a cell that is about to move, so editing ends before the position is
    // read.
    EndEditing();
    m_TitleTip.Hide();
    const int bar = ScrollBarOf(axis);
    const int scrollPos = GetScrollPos32(bar);
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    const int first = Along(axis, idTopLeft);
    CRect rect;
    GetClientRect(rect);
    // Cells fixed along this axis do not move, so their strip is left out of the repaint. The
    // headings of the other axis do move with it and stay inside.
    CRect below(rect);
    (axis == Axis::Columns ? below.left : below.top) = FixedSize(axis);
    const int extent = axis == Axis::Columns ? rect.Width() : rect.Height();
    switch (nSBCode) {
        case SB_LINEDOWN:
            if (scrollPos < ScrollMax(axis)) {
                // A step is the size of the first visible cell at the top or left: from position
                // 100 with a first row 20 high the new position is 120. Hidden cells are skipped,
                // as their size of 0 would give no movement.
                int i = first;
                while (i < CellCount(axis) - 1 && CellSize(axis, i) < 1) i++;
                SetScrollPos32(bar, scrollPos + CellSize(axis, i));
                // If the bar did not take a new position, nothing moved and no repaint is needed.
                if (GetScrollPos32(bar) == scrollPos) break;
                InvalidateRect(below);
            }
            break;
        case SB_LINEUP:
            if (scrollPos > 0 && first > FixedCount(axis)) {
                int i = first - 1;
                while (i > FixedCount(axis) && CellSize(axis, i) < 1) i--;
                // Goes back by the size of the visible cell before the first one and stops at 0:
                // position 15 with a cell of 20 gives 0, not -5.
                SetScrollPos32(bar, std::max(0, scrollPos - CellSize(axis, i)));
                InvalidateRect(below);
            }
            break;
        case SB_PAGEDOWN:
            if (scrollPos < ScrollMax(axis)) {
                // A page is the client area less the fixed part. With a height of 400 and 40 fixed
                // it is 360, so position 900 with a maximum of 1000 ends at 1000.
                SetScrollPos32(bar, std::min(ScrollMax(axis), scrollPos + (extent - FixedSize(axis))));
                InvalidateRect(below);
            }
            break;
        case SB_PAGEUP:
            if (scrollPos > 0) {
                SetScrollPos32(bar, std::max(0, scrollPos - (extent - FixedSize(axis))));
                InvalidateRect(below);
            }
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            // The position is read from the bar because the one sent with the message has just 16
            // bits, too few for a tall grid.
            SetScrollPos32(bar, GetScrollPos32(bar, TRUE));
            // An impossible row discards the remembered top-left cell, so the next line finds it
            // for the new position.
            m_idTopLeftCell.row = -1;
            const CCellID idNewTopLeft = GetTopleftNonFixedCell();
            // Dragging the thumb within the same first cell changes nothing in view and costs no
            // repaint.
            if (idNewTopLeft != idTopLeft) InvalidateRect(below);
            break;
        }
        case SB_TOP:
            if (scrollPos > 0) {
                SetScrollPos32(bar, 0);
                Invalidate();
            }
            break;
        case SB_BOTTOM:
            if (scrollPos < ScrollMax(axis)) {
                SetScrollPos32(bar, ScrollMax(axis));
                Invalidate();
            }
            break;
        default:
            break;
    }
}

void CGridCtrl::OnSize(UINT nType, int cx, int cy)
{
    // Resetting the scroll bars can show or hide one, which changes the client area and sends
    // WM_SIZE again from inside this call. The flag makes that nested call return at once instead
    // of recursing.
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
    // Only colours still equal to the previous system colour are replaced, so a colour the program
    // chose itself survives the change.
    for (CGridCellBase* pDefCell : {GetDefaultCell(FALSE, FALSE), GetDefaultCell(TRUE, FALSE),
                                    GetDefaultCell(FALSE, TRUE), GetDefaultCell(TRUE, TRUE)}) {
        if (pDefCell->GetTextClr() == m_crWindowText) pDefCell->SetTextClr(::GetSysColor(COLOR_WINDOWTEXT));
        if (pDefCell->GetBackClr() == m_crWindowColor) pDefCell->SetBackClr(::GetSysColor(COLOR_WINDOW));
    }
    if (GetGridBkColor() == m_crShadow) SetGridBkColor(::GetSysColor(COLOR_3DSHADOW));
    // The remembered colours are renewed last, because the comparisons above need the old values.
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
    // If the query fails, 3 lines are used. Windows reports scrolling by whole pages as the
    // largest UINT, which becomes -1 here, and 0 means no wheel scrolling, so users of the field
    // must expect both.
    m_nRowsPerWheelNotch = SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) ? static_cast<int>(lines) : 3;
}

LRESULT CGridCtrl::OnSetFont(WPARAM hFont, LPARAM)
{
    const LRESULT result = Default();
    LOGFONT lf;
    // A null or invalid handle yields no LOGFONT, and the cells then keep their present font.
    if (!GetObject(reinterpret_cast<HFONT>(hFont), sizeof(LOGFONT), &lf)) return result;
    m_cellDefault.SetFont(&lf);
    m_cellFixedColDef.SetFont(&lf);
    m_cellFixedRowDef.SetFont(&lf);
    m_cellFixedRowColDef.SetFont(&lf);
    Refresh();
    return result;
}

// Answers with the default cell's font, the one OnSetFont sets, and not one held by the window.
// The handle still belongs to the grid, so the caller must not delete it; 0 stands for the system
// font.
LRESULT CGridCtrl::OnGetFont(WPARAM, LPARAM)
{
    CFont* pFont = m_cellDefault.GetFontObject();
    return pFont ? reinterpret_cast<LRESULT>(pFont->GetSafeHandle()) : 0;
}

void CGridCtrl::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetSelectedCount() > 0);
}
void CGridCtrl::OnUpdateEditCut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsEditable() && GetSelectedCount() > 0);
}
void CGridCtrl::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    const CCellID cell = GetFocusCell();
    // Pasting depends on the focus cell, not on the selection. IsValid comes first so that
    // IsCellEditable is not asked about a missing cell. Windows offers CF_TEXT for Unicode text as
    // well, so one format check covers both.
    const BOOL bCanPaste = IsValid(cell) && IsCellEditable(cell.row, cell.col) && ::IsClipboardFormatAvailable(CF_TEXT);
    pCmdUI->Enable(bCanPaste);
}
void CGridCtrl::OnUpdateEditSelectAll(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bEnableSelection);
}

}  // namespace KyUI
