// Selection, focus cell, editability and redraw of cells, rows, columns and ranges.
#include "kyui/gridctrl/GridCtrl.h"

#include <vector>

namespace KyUI {

void CGridCtrl::SetSelectedRange(const CCellRange& Range, BOOL bForceRepaint, BOOL bSelectCells)
{
    SetSelectedRange(Range.GetMinRow(), Range.GetMinCol(), Range.GetMaxRow(), Range.GetMaxCol(), bForceRepaint,
                     bSelectCells);
}

// With bSelectCells TRUE the range replaces the present selection; with FALSE the range is
// deselected and cells outside it keep their state. Negative coordinates name no range, so a call
// with -1 and TRUE just clears the selection.
void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint,
                                 BOOL bSelectCells)
{
    if (!m_bEnableSelection) return;
    CWaitCursor wait;
    // A DC is fetched once for the whole call when immediate painting is asked for. Without one,
    // show() falls back to invalidating the cells.
    CDC* pDC = bForceRepaint ? GetDC() : nullptr;
    // The visible range is also taken once. show() drops cells outside it, so a large selection
    // costs drawing for the cells on screen alone.
    const CCellRange VisCellRange =
        ::IsWindow(GetSafeHwnd()) ? GetVisibleNonFixedCellRange() : CCellRange(-1, -1, -1, -1);
    auto show = [&](int row, int col) {
        if (!VisCellRange.IsValid() || !VisCellRange.InRange(row, col)) return;
        if (bForceRepaint && pDC)
            RedrawCell(row, col, pDC);
        else
            InvalidateCellRect(row, col);
    };
    // Fixed cells cannot be selected, so coordinates among them move to the first cell beyond:
    // with one fixed row, rows 0 to 5 become 1 to 5. Negative values pass through unchanged and
    // keep their meaning of no range.
    if (nMinRow >= 0 && nMinRow < GetFixedRowCount()) nMinRow = GetFixedRowCount();
    if (nMaxRow >= 0 && nMaxRow < GetFixedRowCount()) nMaxRow = GetFixedRowCount();
    if (nMinCol >= 0 && nMinCol < GetFixedColumnCount()) nMinCol = GetFixedColumnCount();
    if (nMaxCol >= 0 && nMaxCol < GetFixedColumnCount()) nMaxCol = GetFixedColumnCount();
    if (bSelectCells) {
        // The cells are copied out first, because changing an item's state may edit the map, which
        // must not happen while it is being walked.
        std::vector<CCellID> old;
        old.reserve(m_SelectedCellMap.size());
        for (const auto& entry : m_SelectedCellMap) old.push_back(entry.second);
        for (const CCellID& cell : old) {
            if (!IsValid(cell)) continue;
            if (GetVirtualMode()) {
                // The map is the whole selection, and the cells are drawn from it.
                SetItemState(cell.row, cell.col,
                             GetItemState(cell.row, cell.col) & ~(GV_STATE_SELECTED | GV_STATE_HALFSELECTED));
            } else if (CGridCellBase* pCell = GetCell(cell.row, cell.col)) {
                // Stored cells are drawn from their own state; the map is cleared once below.
                pCell->SetState(pCell->GetState() & ~(GV_STATE_SELECTED | GV_STATE_HALFSELECTED));
            }
            show(cell.row, cell.col);
        }
        // Every old entry goes, those of cells no longer there and those whose state disagreed with the map
        // included: one clear instead of a lookup per cell.
        m_SelectedCellMap.clear();
        // Cells remembered in m_PrevSelectedCellMap are selected again, so a new range can add to
        // an earlier selection. This is left out in single-row mode and for a call that just
        // clears.
        if (!GetSingleRowSelection() && nMinRow >= 0 && nMinCol >= 0 && nMaxRow >= 0 && nMaxCol >= 0) {
            for (const auto& entry : m_PrevSelectedCellMap) {
                const CCellID& cell = entry.second;
                if (!IsValid(cell)) continue;
                SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GV_STATE_SELECTED);
                show(cell.row, cell.col);
            }
        }
    }
    // Turns away negative ranges and those reaching past the grid. The order test also matters for
    // the reserve below: a reversed range would give a negative count, which turns into a huge
    // number as size_t.
    if (nMinRow >= 0 && nMinCol >= 0 && nMaxRow >= 0 && nMaxCol >= 0 && nMaxRow < m_nRows && nMaxCol < m_nCols &&
        nMinRow <= nMaxRow && nMinCol <= nMaxCol) {
        // The buckets for a whole range at once, rather than rehashing the growing map again and again.
        if (bSelectCells)
            m_SelectedCellMap.reserve(m_SelectedCellMap.size() + static_cast<size_t>(nMaxRow - nMinRow + 1) *
                                                                     static_cast<size_t>(nMaxCol - nMinCol + 1));
        for (int row = nMinRow; row <= nMaxRow; row++)
            for (int col = nMinCol; col <= nMaxCol; col++) {
                const BOOL bCellSelected = IsCellSelected(row, col);
                // Cells already in the wanted state, such as those just restored above, need
                // neither a state change nor a redraw.
                if (bSelectCells == bCellSelected) continue;
                if (bSelectCells)
                    SetItemState(row, col, GetItemState(row, col) | GV_STATE_SELECTED);
                else
                    SetItemState(row, col, GetItemState(row, col) & ~(GV_STATE_SELECTED | GV_STATE_HALFSELECTED));
                show(row, col);
            }
    }
    if (pDC) ReleaseDC(pDC);
}

CCellRange CGridCtrl::GetSelectedCellRange() const
{
    // Starts with the bounds inside out so that the first cell replaces all four. An empty
    // selection therefore comes back with the row and column counts as minimum and -1 as maximum.
    CCellRange Selection(GetRowCount(), GetColumnCount(), -1, -1);
    for (const auto& entry : m_SelectedCellMap) {
        const CCellID& cell = entry.second;
        Selection.SetMinRow(std::min(Selection.GetMinRow(), cell.row));
        Selection.SetMinCol(std::min(Selection.GetMinCol(), cell.col));
        Selection.SetMaxRow(std::max(Selection.GetMaxRow(), cell.row));
        Selection.SetMaxCol(std::max(Selection.GetMaxCol(), cell.col));
    }
    // This is the bounding box, which may contain unselected cells: (2, 5) and (7, 1) give rows 2
    // to 7 and columns 1 to 5.
    return Selection;
}

void CGridCtrl::ResetSelectedRange()
{
    // The remembered cells go as well, so that a later range does not bring them back.
    m_PrevSelectedCellMap.clear();
    SetSelectedRange(-1, -1, -1, -1, FALSE, TRUE);
    // Runs even when selection is disabled and the call above returned without doing anything.
    SetFocusCell(-1, -1);
}

BOOL CGridCtrl::IsCellSelected(int nRow, int nCol) const
{
    if (!IsSelectable()) return FALSE;
    // In virtual mode the map is the record of what is selected; otherwise the cell's own state
    // decides, and a missing cell counts as unselected.
    if (GetVirtualMode()) return m_SelectedCellMap.count(SelectionKey(nRow, nCol)) != 0;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->IsSelected() : FALSE;
}

void CGridCtrl::SelectAllCells()
{
    if (!m_bEnableSelection) return;
    // In a grid with nothing but fixed rows the range fails the bounds test in SetSelectedRange,
    // so the old selection is cleared and nothing is added.
    SetSelectedRange(m_nFixedRows, m_nFixedCols, GetRowCount() - 1, GetColumnCount() - 1, FALSE, TRUE);
}

void CGridCtrl::SelectColumns(CCellID currentCell, BOOL bForceRedraw, BOOL bSelectCells)
{
    if (!m_bEnableSelection) return;
    if (currentCell.col < m_nFixedCols || !IsValid(currentCell)) return;
    if (GetSingleColSelection())
        SetSelectedRange(GetFixedRowCount(), currentCell.col, GetRowCount() - 1, currentCell.col, bForceRedraw,
                         bSelectCells);
    else
        SetSelectedRange(GetFixedRowCount(), std::min(m_SelectionStartCell.col, currentCell.col), GetRowCount() - 1,
                         std::max(m_SelectionStartCell.col, currentCell.col), bForceRedraw, bSelectCells);
}

void CGridCtrl::SelectRows(CCellID currentCell, BOOL bForceRedraw, BOOL bSelectCells)
{
    if (!m_bEnableSelection) return;
    if (currentCell.row < m_nFixedRows || !IsValid(currentCell)) return;
    // Single-row mode ignores the start cell and takes the current row alone; otherwise the rows
    // between the two are covered in either direction.
    if (GetSingleRowSelection())
        SetSelectedRange(currentCell.row, GetFixedColumnCount(), currentCell.row, GetColumnCount() - 1, bForceRedraw,
                         bSelectCells);
    else
        SetSelectedRange(std::min(m_SelectionStartCell.row, currentCell.row), GetFixedColumnCount(),
                         std::max(m_SelectionStartCell.row, currentCell.row), GetColumnCount() - 1, bForceRedraw,
                         bSelectCells);
}

void CGridCtrl::SelectCells(CCellID currentCell, BOOL bForceRedraw, BOOL bSelectCells)
{
    if (!m_bEnableSelection) return;
    const int row = currentCell.row, col = currentCell.col;
    if (row < m_nFixedRows || col < m_nFixedCols || !IsValid(currentCell)) return;
    // The two cells are opposite corners in any arrangement: start (6, 4) and current (3, 7) give
    // rows 3 to 6 and columns 4 to 7.
    SetSelectedRange(std::min(m_SelectionStartCell.row, row), std::min(m_SelectionStartCell.col, col),
                     std::max(m_SelectionStartCell.row, row), std::max(m_SelectionStartCell.col, col), bForceRedraw,
                     bSelectCells);
}

void CGridCtrl::OnSelecting(const CCellID& currentCell)
{
    if (!m_bEnableSelection) return;
    // The mouse mode decides the shape of the selection, and modes not listed leave it alone.
    // Passing FALSE for the redraw has the changed cells invalidated rather than painted at once.
    switch (m_MouseMode) {
        case MOUSE_SELECT_ALL:
            SelectAllCells();
            break;
        case MOUSE_SELECT_COL:
            SelectColumns(currentCell, FALSE, TRUE);
            break;
        case MOUSE_SELECT_ROW:
            SelectRows(currentCell, FALSE, TRUE);
            break;
        case MOUSE_SELECT_CELLS:
            SelectCells(currentCell, FALSE, TRUE);
            break;
        default:
            break;
    }
}

// Moves the focus and returns the cell that had it before. A coordinate of -1 stands for no focus
// and is not moved out of the fixed area.
CCellID CGridCtrl::SetFocusCell(CCellID cell)
{
    // Compared before the adjustment below: with one fixed row and the focus at (1, 3), a request
    // for (0, 3) does not return here, though it ends at the same cell.
    if (cell == m_idCurrentCell) return m_idCurrentCell;
    const CCellID idPrev = m_idCurrentCell;
    if (cell.row != -1 && cell.row < GetFixedRowCount()) cell.row = GetFixedRowCount();
    if (cell.col != -1 && cell.col < GetFixedColumnCount()) cell.col = GetFixedColumnCount();
    // Set before any redraw, so whatever the drawing reads from m_idCurrentCell is already the new
    // cell.
    m_idCurrentCell = cell;
    if (IsValid(idPrev)) {
        // The flag is changed before the redraw, which would otherwise show the old state.
        SetItemState(idPrev.row, idPrev.col, GetItemState(idPrev.row, idPrev.col) & ~GV_STATE_FOCUSED);
        RedrawCell(idPrev);
        if (GetTrackFocusCell()) {
            // Headings are redrawn too when they follow the focus, but not those of a row or
            // column that the move stays in.
            if (idPrev.col != m_idCurrentCell.col)
                for (int row = 0; row < m_nFixedRows; row++) RedrawCell(row, idPrev.col);
            if (idPrev.row != m_idCurrentCell.row)
                for (int col = 0; col < m_nFixedCols; col++) RedrawCell(idPrev.row, col);
        }
    }
    if (IsValid(m_idCurrentCell)) {
        SetItemState(m_idCurrentCell.row, m_idCurrentCell.col,
                     GetItemState(m_idCurrentCell.row, m_idCurrentCell.col) | GV_STATE_FOCUSED);
        RedrawCell(m_idCurrentCell);
        if (GetTrackFocusCell()) {
            if (idPrev.col != m_idCurrentCell.col)
                for (int row = 0; row < m_nFixedRows; row++) RedrawCell(row, m_idCurrentCell.col);
            if (idPrev.row != m_idCurrentCell.row)
                for (int col = 0; col < m_nFixedCols; col++) RedrawCell(m_idCurrentCell.row, col);
        }
    }
    return idPrev;
}

BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const
{
    // Both must allow it: the grid as a whole, and the cell by not being read-only.
    return IsEditable() && ((GetItemState(nRow, nCol) & GV_STATE_READONLY) != GV_STATE_READONLY);
}

void CGridCtrl::SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars)
{
    if (bAllowDraw && !m_bAllowDraw) {
        // Refresh does nothing while drawing is off, so the flag must be set first. The full
        // repaint is needed because cell redraws and invalidations asked for in the meantime were
        // dropped, not queued.
        m_bAllowDraw = TRUE;
        Refresh();
    }
    m_bAllowDraw = bAllowDraw;
    if (bResetScrollBars) ResetScrollBars();
}

namespace {
// Drawing on a window DC outside its paint event is never shown here: such a redraw becomes an invalidation.
bool Unseen(CDC* pDC)
{
    return pDC && KyDrawsUnseen(pDC->m_hDC);
}
}  // namespace

// Returns FALSE without drawing when redraw is off or the cell is out of view. A caller's DC is
// used but never released here.
BOOL CGridCtrl::RedrawCell(int nRow, int nCol, CDC* pDC)
{
    BOOL bResult = TRUE;
    const BOOL bMustReleaseDC = pDC == nullptr;
    if (!m_bAllowDraw || !IsCellVisible(nRow, nCol)) return FALSE;
    CRect rect;
    if (!GetCellRect(nRow, nCol, rect)) return FALSE;
    if (!pDC) pDC = GetDC();
    if (!pDC || Unseen(pDC)) {
        if (bMustReleaseDC && pDC) ReleaseDC(pDC);
        // InvalidateRect leaves out the right and bottom edges, while the grid lines lie exactly
        // on them: a right edge of 99 must become 100 for that column of pixels to be repainted.
        // TRUE is returned although the painting comes later.
        rect.right++;
        rect.bottom++;
        InvalidateRect(rect, TRUE);
        return TRUE;
    }
    if (CGridCellBase* pCell = GetCell(nRow, nCol)) bResult = pCell->Draw(pDC, nRow, nCol, rect, TRUE);
    // Fixed cells get no grid lines from here.
    if (nRow >= m_nFixedRows && nCol >= m_nFixedCols) {
        CPen pen(PS_SOLID, 0, m_crGridLineColor);
        CPen* pOldPen = pDC->SelectObject(&pen);
        if (m_nGridLines == GV_LINES_BOTH || m_nGridLines == GV_LINES_HORZ) {
            pDC->MoveTo(rect.left, rect.bottom);
            // LineTo stops one short of its end point, so + 1 includes the corner pixel.
            pDC->LineTo(rect.right + 1, rect.bottom);
        }
        if (m_nGridLines == GV_LINES_BOTH || m_nGridLines == GV_LINES_VERT) {
            pDC->MoveTo(rect.right, rect.top);
            pDC->LineTo(rect.right, rect.bottom + 1);
        }
        // The pen is destroyed at the end of this block and must not be selected then.
        pDC->SelectObject(pOldPen);
    }
    if (bMustReleaseDC) ReleaseDC(pDC);
    return bResult;
}

BOOL CGridCtrl::RedrawRow(int row)
{
    BOOL bResult = TRUE;
    CDC* pDC = GetDC();
    // RedrawCell stands before the && so that a cell which fails does not stop the rest from being
    // drawn. One column out of view is enough to make the result FALSE.
    for (int col = 0; col < GetColumnCount(); col++) bResult = RedrawCell(row, col, pDC) && bResult;
    if (pDC) ReleaseDC(pDC);
    return bResult;
}

BOOL CGridCtrl::RedrawColumn(int col)
{
    BOOL bResult = TRUE;
    CDC* pDC = GetDC();
    // The same order as in RedrawRow, for the same reason; rows scrolled out of view turn the
    // result to FALSE.
    for (int row = 0; row < GetRowCount(); row++) bResult = RedrawCell(row, col, pDC) && bResult;
    if (pDC) ReleaseDC(pDC);
    return bResult;
}

// Marks one cell for a later paint. FALSE means nothing was invalidated: no window, redraw turned
// off, or a cell that is invalid or not visible.
BOOL CGridCtrl::InvalidateCellRect(int row, int col)
{
    if (!::IsWindow(GetSafeHwnd()) || !m_bAllowDraw) return FALSE;
    if (!IsValid(row, col)) return FALSE;
    if (!IsCellVisible(row, col)) return FALSE;
    CRect rect;
    if (!GetCellRect(row, col, rect)) return FALSE;
    rect.right++;
    rect.bottom++;
    InvalidateRect(rect, TRUE);
    return TRUE;
}

BOOL CGridCtrl::InvalidateCellRect(const CCellRange& cellRange)
{
    if (!::IsWindow(GetSafeHwnd()) || !m_bAllowDraw) return FALSE;
    // Fixed cells in the range are cut away here and are not invalidated.
    const CCellRange visibleCellRange = GetVisibleNonFixedCellRange().Intersect(cellRange);
    CRect rect;
    if (!GetCellRangeRect(visibleCellRange, rect)) return FALSE;
    rect.right++;
    rect.bottom++;
    InvalidateRect(rect, TRUE);
    return TRUE;
}

void CGridCtrl::Refresh()
{
    if (GetSafeHwnd() && m_bAllowDraw) Invalidate();
}

// Puts new text into a cell as if the user had edited it, with the same begin and end
// notifications to the parent. A negative answer to the first one leaves the cell untouched.
void CGridCtrl::ValidateAndModifyCellContents(int nRow, int nCol, LPCTSTR strText)
{
    if (!IsCellEditable(nRow, nCol)) return;
    if (SendMessageToParent(nRow, nCol, static_cast<int>(LVN_BEGINLABELEDITW)) >= 0) {
        const CString strCurrentText = GetItemText(nRow, nCol);
        // Text that is already there ends the matter: no validation, no end notification and no
        // modified mark.
        if (strCurrentText != strText) {
            // The text goes in before the checks, so a handler that reads the cell sees the new
            // value. The end notification is not sent if ValidateEdit refuses.
            SetItemText(nRow, nCol, strText);
            if (ValidateEdit(nRow, nCol, strText) &&
                SendMessageToParent(nRow, nCol, static_cast<int>(LVN_ENDLABELEDITW)) >= 0) {
                SetModified(TRUE, nRow, nCol);
                RedrawCell(nRow, nCol);
            } else {
                // A refusal by either check puts the saved text back, and the cell is not marked
                // as modified.
                SetItemText(nRow, nCol, strCurrentText);
            }
        }
    }
}

}  // namespace KyUI
