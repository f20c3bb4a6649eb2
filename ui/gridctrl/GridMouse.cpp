// The mouse of the grid: the mouse-mode state machine (selecting, sizing rows and columns, preparing an edit or a
// drag), header clicks, automatic scrolling, double clicks, the right button, the wheel and the cursor.
#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

namespace {
// Turns mouse messages into grid actions through one shared state, m_MouseMode. Hovering in
// OnMouseMove marks dividers; OnLButtonDown starts from that mode and moves on to sizing,
// selecting, or preparing an edit or a drag; later moves act on it, and OnLButtonUp completes the
// action and goes back to MOUSE_NOTHING. m_LeftClickDownCell links these steps: the press stores
// it, StartSizing may shift it to the column or row to be sized, and the release reads it. A timer
// started with a cell selection lets OnTimer scroll on while the pointer rests outside the data
// cells.
constexpr UINT_PTR kAutoScrollTimer = WM_LBUTTONDOWN;
}  // namespace

// The order matters: the pressed cell and the anchor are stored first, a running edit is ended
// next, and then the helpers decide what the press means. FocusClickedCell can end the handling
// before the capture is taken, and StartSizing or StartClickSelection run with the mouse captured.
void CGridCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_TitleTip.Hide();
    SetFocus();
    m_bLMouseButtonDown = TRUE;
    m_LeftClickDownPoint = point;
    m_LeftClickDownCell = GetCellFromPt(point);
    if (!IsValid(m_LeftClickDownCell)) return;
    // Without Shift the pressed cell becomes the new anchor of the selection. With Shift the old
    // anchor stays, so that a range can grow from it; if there is none yet, the focus cell takes
    // its place.
    if ((nFlags & MK_SHIFT) != MK_SHIFT)
        m_SelectionStartCell = m_LeftClickDownCell;
    else if (!IsValid(m_SelectionStartCell))
        m_SelectionStartCell = m_idCurrentCell;
    EndEditing();
    const BOOL bInTextArea = ClickDownOnCell(point);
    if (!FocusClickedCell(nFlags, bInTextArea)) return;
    // From here on moves and the release reach the grid even outside its window, which sizing and
    // automatic scrolling depend on. OnLButtonUp gives the capture back.
    SetCapture();
    // Usually the hover branch of OnMouseMove has already found the divider. The test is repeated
    // for a press that arrives while the mode is still MOUSE_NOTHING.
    if (m_MouseMode == MOUSE_NOTHING) {
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
            ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
            ::SetCursor(LoadCursor(nullptr, IDC_SIZENS));
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        }
    }
    CRect rect;
    GetClientRect(rect);
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE || m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        if (!StartSizing(m_MouseMode == MOUSE_OVER_COL_DIVIDE ? Axis::Columns : Axis::Rows, point, rect)) return;
    } else if (m_MouseMode != MOUSE_PREPARE_DRAG) {
        StartClickSelection(nFlags);
    }
    m_LastMousePoint = point;
}

// The pressed cell hears the click; true when it fell on the cell's text.
BOOL CGridCtrl::ClickDownOnCell(CPoint point)
{
    BOOL bInTextArea = FALSE;
    if (CGridCellBase* pCell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
        pCell->OnClickDown(GetPointClicked(m_LeftClickDownCell.row, m_LeftClickDownCell.col, point));
        CRect rectCell;
        // GetTextRect narrows rectCell from the whole cell to its text, so the hit test that
        // follows is against the text and not the cell.
        if (GetCellRect(m_LeftClickDownCell.row, m_LeftClickDownCell.col, rectCell) && pCell->GetTextRect(rectCell))
            bInTextArea = rectCell.PtInRect(point);
    }
    return bInTextArea;
}

// The focus goes to the pressed cell: a click on the focus cell's text prepares an edit, one on a selected cell a
// drag, Ctrl on a selected cell toggles it. False: the press is handled.
bool CGridCtrl::FocusClickedCell(UINT nFlags, BOOL bInTextArea)
{
    // The edit is merely prepared here and opens in OnLButtonUp, because a move before the release
    // turns the press into a drag. Ctrl is excluded so that it can toggle the focus cell as well.
    if (m_LeftClickDownCell == m_idCurrentCell && !(nFlags & MK_CONTROL) && bInTextArea &&
        IsCellEditable(m_LeftClickDownCell)) {
        m_MouseMode = MOUSE_PREPARE_EDIT;
        return false;
    }
    if (IsCellSelected(m_LeftClickDownCell)) {
        SetFocusCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col);
        if (nFlags & MK_CONTROL) {
            SetFocusCell(m_LeftClickDownCell);
            if (GetListMode())
                SelectRows(m_LeftClickDownCell, TRUE, FALSE);
            else
                SelectCells(m_LeftClickDownCell, TRUE, FALSE);
            return false;
        }
        // The selection is left as it is for now: the press may become a drag of all selected
        // cells. If the button comes up without a move, OnLButtonUp resets the selection.
        if (m_bAllowDragAndDrop) m_MouseMode = MOUSE_PREPARE_DRAG;
    } else if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
        // A press on a header cell takes the focus away from the data cells by setting it to (-1,
        // -1). A press on a divider does not get here and leaves the focus alone.
        if (m_LeftClickDownCell.row >= GetFixedRowCount() && m_LeftClickDownCell.col >= GetFixedColumnCount())
            SetFocusCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col);
        else
            SetFocusCell(-1, -1);
    }
    return true;
}

// A press on a divider starts sizing the column left of it or the row above it (or the hidden last one).
// False: nothing to size.
bool CGridCtrl::StartSizing(Axis axis, CPoint point, const CRect& rect)
{
    const bool columns = axis == Axis::Columns;
    m_MouseMode = columns ? MOUSE_SIZING_COL : MOUSE_SIZING_ROW;
    // A reference into m_LeftClickDownCell, not a copy: each change of index below also changes
    // the cell whose width or height OnLButtonUp sets at the end.
    int& index = columns ? m_LeftClickDownCell.col : m_LeftClickDownCell.row;
    const int at = columns ? point.x : point.y;
    const int last = CellCount(axis) - 1;
    CRect VisRect;
    GetVisibleNonFixedCellRange(VisRect);
    const int visibleEnd = columns ? VisRect.right : VisRect.bottom;
    // A last column narrower than the capture range can hardly be hit itself, so a press close to
    // the right end of the visible cells is taken as meant for it. Rows work the same way at the
    // bottom.
    if (CellSize(axis, last) < m_nResizeCaptureRange && at > visibleEnd - m_nResizeCaptureRange) index = last;
    CPoint start;
    if (!(columns ? GetCellOrigin(0, index, &start) : GetCellOrigin(m_LeftClickDownCell, &start))) return false;
    auto from = [&] { return columns ? start.x : start.y; };
    // When hidden columns may not be dragged open, they are passed over. Say column 4 is hidden
    // and the press is at the left border of column 5: offset is 1, column 4 has no width, so
    // index drops to 4; column 3 has one, so the search stops. The step further down then makes
    // index 3, and column 3 is sized. With unhiding allowed the search is left out and the same
    // press gives column 4.
    if (!(columns ? m_bHiddenColUnhide : m_bHiddenRowUnhide)) {
        // At the far border the pressed column itself is sized (offset 0), at the near border the
        // one before it (offset 1). A far border on the last column needs no search.
        const BOOL bFarBorder = at - from() >= m_nResizeCaptureRange;
        if (!(bFarBorder && index == last)) {
            const int offset = bFarBorder ? 0 : 1;
            bool found = false;
            while (index - offset >= 0) {
                if (CellSize(axis, index - offset) > 0) {
                    found = true;
                    break;
                }
                index--;
            }
            if (!found) return false;
        }
    }
    const CRect band = columns ? CRect(point.x, rect.top, point.x + 2, rect.bottom)
                               : CRect(rect.left, point.y, rect.right, point.y + 2);
    KySetSizingBand(m_hWnd, band);
    // A press within the capture range of the cell's start belongs to the neighbour before it. The
    // last column is exempt while it is narrower than the range, as otherwise the choice of a
    // hidden last one would be undone here. start is read again because the bounds below are built
    // from it.
    if (at - from() < m_nResizeCaptureRange && (index != last || CellSize(axis, last) >= m_nResizeCaptureRange)) {
        index--;
        if (!(columns ? GetCellOrigin(0, index, &start) : GetCellOrigin(index, 0, &start))) return false;
    }
    // ClipCursor has no counterpart: the sizing point is kept inside the rectangle instead, from the column's
    // (row's) start on, so that a drag to the left (up) still hides it.
    if (columns)
        m_rcSizingBounds.SetRect(start.x, rect.top, start.x + 1 + rect.Width() - GetFixedColumnWidth(), rect.bottom);
    else
        m_rcSizingBounds.SetRect(rect.left, start.y, rect.right, start.y + 1 + rect.Height() - GetFixedRowHeight());
    m_bSizingBounded = TRUE;
    return true;
}

// A press elsewhere: a header click, or the start of a selection with the automatic scrolling's timer.
void CGridCtrl::StartClickSelection(UINT nFlags)
{
    // The parent hears LVN_ITEMCHANGING before the selection is touched; the matching
    // LVN_ITEMCHANGED follows from OnLButtonUp.
    SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(LVN_ITEMCHANGING));
    m_PrevSelectedCellMap.clear();
    // Has to be copied before OnSelecting runs below, so that it holds the selection as it was
    // before this press. Without Ctrl it stays empty.
    if (nFlags & MK_CONTROL) m_PrevSelectedCellMap = m_SelectedCellMap;
    // The row is tested first, so a corner cell, fixed in both directions, goes to
    // OnFixedRowClick.
    if (m_LeftClickDownCell.row < GetFixedRowCount()) {
        OnFixedRowClick(m_LeftClickDownCell);
    } else if (m_LeftClickDownCell.col < GetFixedColumnCount()) {
        OnFixedColumnClick(m_LeftClickDownCell);
    } else {
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        OnSelecting(m_LeftClickDownCell);
        // The timer runs for selections that begin on a data cell; a selection begun on a header
        // does not scroll by itself.
        m_nTimerID = static_cast<INT_PTR>(SetTimer(kAutoScrollTimer, static_cast<UINT>(m_nTimerInterval), nullptr));
    }
}

// One click can both sort and select, as the two options are tested independently. A click on the
// column already sorted by reverses the direction, a click on another one starts ascending. In the
// corner the whole grid is selected instead of a column.
void CGridCtrl::OnFixedRowClick(CCellID& cell)
{
    if (!IsValid(cell)) return;
    if (GetHeaderSort()) {
        CWaitCursor waiter;
        if (cell.col == GetSortColumn())
            SortItems(cell.col, !GetSortAscending());
        else
            SortItems(cell.col, TRUE);
        Invalidate();
    }
    if (GetFixedColumnSelection()) {
        if (cell.col < GetFixedColumnCount()) {
            m_MouseMode = MOUSE_SELECT_ALL;
            OnSelecting(cell);
        } else {
            m_MouseMode = MOUSE_SELECT_COL;
            OnSelecting(cell);
        }
    }
}

// The counterpart for row headers, without sorting: the click selects the row and leaves the mode
// at MOUSE_SELECT_ROW, so that moving on with the button down extends the selection by rows.
void CGridCtrl::OnFixedColumnClick(CCellID& cell)
{
    if (!IsValid(cell)) return;
    if (GetFixedRowSelection()) {
        if (cell.row < GetFixedRowCount()) {
            m_MouseMode = MOUSE_SELECT_ALL;
            OnSelecting(cell);
        } else {
            m_MouseMode = MOUSE_SELECT_ROW;
            OnSelecting(cell);
        }
    }
}

// The cell's whole text in the title tip, when it has one and is not being edited; the tip itself shows only a
// text that does not fit.
void CGridCtrl::ShowTitleTip(const CCellID& cell, CGridCellBase* pCell)
{
    const LPCTSTR szTipText = pCell->GetTipText();
    if (!szTipText || !szTipText[0] || pCell->IsEditing()) return;
    // Two rectangles are needed: TextRect starts as the cell and is narrowed by GetTipTextRect to
    // the area of the text, while CellRect stays the whole cell.
    CRect TextRect, CellRect;
    if (!GetCellRect(cell.row, cell.col, &TextRect) || !pCell->GetTipTextRect(&TextRect)) return;
    if (!GetCellRect(cell.row, cell.col, CellRect)) return;
    m_TitleTip.Show(TextRect, szTipText, 0, CellRect, pCell->GetFont(), GetTitleTipTextClr(), GetTitleTipBackClr());
}

// With the button down and a mode set, the move continues the action begun by the press; otherwise
// it is a hover that looks for dividers and informs the cell below the pointer.
void CGridCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    m_TitleTip.OnParentMouseMove(nFlags, point);
    CRect rect;
    GetClientRect(rect);
    if (m_MouseMode == MOUSE_SIZING_COL || m_MouseMode == MOUSE_SIZING_ROW) {
        // The point itself is changed, so the band drawn below and m_LastMousePoint both get the
        // limited position. With bounds from 200 to 751, a pointer at 900 counts as 750 and one at
        // 120 as 200.
        if (m_bSizingBounded) {
            point.x = std::clamp<int>(point.x, m_rcSizingBounds.left,
                                      std::max(m_rcSizingBounds.left, m_rcSizingBounds.right - 1));
            point.y = std::clamp<int>(point.y, m_rcSizingBounds.top,
                                      std::max(m_rcSizingBounds.top, m_rcSizingBounds.bottom - 1));
        }
    } else if (m_MouseMode != MOUSE_DRAGGING && !rect.PtInRect(point)) {
        return;
    }
    if (m_bLMouseButtonDown && m_MouseMode != MOUSE_NOTHING) {
        if (!IsValid(m_LeftClickDownCell)) {
            m_LastMousePoint = point;
            return;
        }
        switch (m_MouseMode) {
            case MOUSE_SELECT_ALL:
                break;
            case MOUSE_SELECT_COL:
            case MOUSE_SELECT_ROW:
            case MOUSE_SELECT_CELLS: {
                CCellID idCurrentCell = GetCellFromPt(point);
                if (!IsValid(idCurrentCell)) return;
                // Moves inside the focus cell change nothing, so the selection is worked out again
                // when the pointer has come to another cell.
                if (idCurrentCell != GetFocusCell()) {
                    OnSelecting(idCurrentCell);
                    // In cell selection the focus does not follow onto a header cell. When whole
                    // rows or columns are selected it does, since the pointer may well run along
                    // the headers.
                    if ((idCurrentCell.row >= GetFixedRowCount() && idCurrentCell.col >= GetFixedColumnCount()) ||
                        m_MouseMode == MOUSE_SELECT_COL || m_MouseMode == MOUSE_SELECT_ROW)
                        SetFocusCell(idCurrentCell);
                }
                break;
            }
            case MOUSE_SIZING_COL: {
                const CRect band(point.x, rect.top, point.x + 2, rect.bottom);
                KySetSizingBand(m_hWnd, band);
                break;
            }
            case MOUSE_SIZING_ROW: {
                const CRect band(rect.left, point.y, rect.right, point.y + 2);
                KySetSizingBand(m_hWnd, band);
                break;
            }
            case MOUSE_PREPARE_EDIT:
            case MOUSE_PREPARE_DRAG:
                // The first move with the button down is enough, there is no minimum distance. It
                // also cancels a prepared edit, as OnLButtonUp no longer finds MOUSE_PREPARE_EDIT.
                m_MouseMode = MOUSE_PREPARE_DRAG;
                OnBeginDrag();
                break;
            default:
                break;
        }
    } else {
        // The mode set here outlives the move: OnLButtonDown, OnLButtonDblClk and OnSetCursor read
        // it rather than testing the pointer for a divider first. Leaving the divider must
        // therefore put it back to MOUSE_NOTHING.
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
            if (m_MouseMode != MOUSE_OVER_COL_DIVIDE) {
                ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                m_MouseMode = MOUSE_OVER_COL_DIVIDE;
            }
        } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
            if (m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
                ::SetCursor(LoadCursor(nullptr, IDC_SIZENS));
                m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
            }
        } else if (m_MouseMode != MOUSE_NOTHING) {
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
            m_MouseMode = MOUSE_NOTHING;
        }
        // In virtual mode the cell is fetched on a hover just when title tips need it, which
        // spares a GetCell for each move.
        if (m_MouseMode == MOUSE_NOTHING && (!GetVirtualMode() || m_bTitleTips)) {
            const CCellID idCurrentCell = GetCellFromPt(point);
            CGridCellBase* pCell = IsValid(idCurrentCell) ? GetCell(idCurrentCell.row, idCurrentCell.col) : nullptr;
            if (pCell) pCell->OnMouseOver();
            if (m_bTitleTips && pCell && !m_bRMouseButtonDown) ShowTitleTip(idCurrentCell, pCell);
        }
    }
    m_LastMousePoint = point;
}

// Completes what the press began, according to m_MouseMode, and then resets the mode on every path
// before the owner is told.
void CGridCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    Default();
    (void)nFlags;
    m_bLMouseButtonDown = FALSE;
    m_bSizingBounded = FALSE;
    if (GetCapture() == this) {
        // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so OnCaptureChanged runs in
        // between and may already have stopped the timer, set m_nTimerID to 0 and ended a
        // MOUSE_DRAGGING mode.
        ReleaseCapture();
        KillTimer(static_cast<UINT_PTR>(m_nTimerID));
        m_nTimerID = 0;
    }
    const CPoint pointClickedRel = GetPointClicked(m_idCurrentCell.row, m_idCurrentCell.col, point);
    if (m_MouseMode == MOUSE_PREPARE_EDIT) {
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, pointClickedRel, VK_LBUTTON);
    } else if (m_MouseMode == MOUSE_PREPARE_DRAG) {
        if (CGridCellBase* pCell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col)) pCell->OnClick(pointClickedRel);
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(NM_CLICK));
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(LVN_ITEMCHANGING));
        // The press was on a selected cell and no drag came of it, so it now counts as a plain
        // click. The reset lies between LVN_ITEMCHANGING and LVN_ITEMCHANGED, and the parent sees
        // the change framed by both.
        ResetSelectedRange();
        SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, static_cast<int>(LVN_ITEMCHANGED));
    } else if (m_MouseMode == MOUSE_SIZING_COL) {
        KySetSizingBand(m_hWnd, nullptr);
        // A press and release on the same spot leaves the width as it was; without this test a
        // mere click on a divider would set it to the pointer's position. A release at (0, 0) is
        // ignored too.
        if (m_LeftClickDownPoint != point && (point.x != 0 || point.y != 0)) {
            CPoint start;
            if (GetCellOrigin(m_LeftClickDownCell, &start)) {
                const int clamped = std::clamp<int>(point.x, m_rcSizingBounds.left,
                                                    std::max(m_rcSizingBounds.left, m_rcSizingBounds.right - 1));
                // The width is the distance from the column's start. With the start at 200, a
                // release at 260 gives 60; one at 150 is first limited to 200 and gives 0, which
                // hides the column, or 1 where hiding is not allowed.
                int nColumnWidth = std::max<int>(clamped - start.x, m_bAllowColHide ? 0 : 1);
                SetColumnWidth(m_LeftClickDownCell.col, nColumnWidth);
                ResetScrollBars();
                Invalidate();
            }
        }
    } else if (m_MouseMode == MOUSE_SIZING_ROW) {
        KySetSizingBand(m_hWnd, nullptr);
        if (m_LeftClickDownPoint != point && (point.x != 0 || point.y != 0)) {
            CPoint start;
            if (GetCellOrigin(m_LeftClickDownCell, &start)) {
                const int clamped = std::clamp<int>(point.y, m_rcSizingBounds.top,
                                                    std::max(m_rcSizingBounds.top, m_rcSizingBounds.bottom - 1));
                // Same calculation downwards: the distance from the row's top, with 0 allowed when
                // rows may be hidden and 1 as the least height otherwise.
                int nRowHeight = std::max<int>(clamped - start.y, m_bAllowRowHide ? 0 : 1);
                SetRowHeight(m_LeftClickDownCell.row, nRowHeight);
                ResetScrollBars();
                Invalidate();
            }
        }
    } else {
        SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, static_cast<int>(LVN_ITEMCHANGED));
        if (CGridCellBase* pCell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col)) pCell->OnClick(pointClickedRel);
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(NM_CLICK));
    }
    m_MouseMode = MOUSE_NOTHING;
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (!IsValid(m_LeftClickDownCell)) return;
    // The owner is told in the manner of a button click. The message is posted, not sent, so its
    // handler runs after this one has finished.
    CWnd* pOwner = GetOwner();
    if (pOwner && ::IsWindow(pOwner->m_hWnd))
        pOwner->PostMessage(WM_COMMAND, MAKELONG(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Windows delivers the second press here instead of to OnLButtonDown, so m_LeftClickDownCell still
// comes from the first one. On a divider the column or row is fitted to its content, elsewhere the
// cell may open for editing.
void CGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CCellID cell = GetCellFromPt(point);
    if (!IsValid(cell)) return;
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        CPoint start;
        if (!GetCellOrigin(0, cell.col, &start)) return;
        // Near its start, a border belongs to the column before. Hidden columns are then passed
        // over: with column 2 hidden, a double click at the left border of column 3 goes to 2 and
        // on to 1. At the left border of column 0 the result is -1 and nothing is sized.
        if (point.x - start.x < m_nResizeCaptureRange) cell.col--;
        while (cell.col > 0 && GetColumnWidth(cell.col) <= 0) cell.col--;
        if (cell.col < 0 || GetColumnWidth(cell.col) <= 0) return;
        AutoSizeColumn(cell.col, static_cast<UINT>(GetAutoSizeStyle()), TRUE);
        Invalidate();
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        CPoint start;
        if (!GetCellOrigin(cell.row, 0, &start)) return;
        if (point.y - start.y < m_nResizeCaptureRange) cell.row--;
        while (cell.row > 0 && GetRowHeight(cell.row) <= 0) cell.row--;
        if (cell.row < 0 || GetRowHeight(cell.row) <= 0) return;
        AutoSizeRow(cell.row, TRUE);
        Invalidate();
    } else if (m_MouseMode == MOUSE_NOTHING) {
        const CPoint pointClickedRel = GetPointClicked(cell.row, cell.col, point);
        CGridCellBase* pCell = GetCell(cell.row, cell.col);
        BOOL bInTextArea = FALSE;
        CRect rectCell;
        if (pCell && GetCellRect(cell.row, cell.col, rectCell) && pCell->GetTextRect(rectCell))
            bInTextArea = rectCell.PtInRect(point);
        // Header cells and clicks beside the text do not open an edit, but the cell and the parent
        // are still told of the double click below.
        if (cell.row >= m_nFixedRows && cell.col >= m_nFixedCols && bInTextArea &&
            (IsValid(m_LeftClickDownCell) || m_bListMode))
            OnEditCell(cell.row, cell.col, pointClickedRel, VK_LBUTTON);
        if (pCell) pCell->OnDblClick(pointClickedRel);
        SendMessageToParent(cell.row, cell.col, static_cast<int>(NM_DBLCLK));
    }
    (void)nFlags;
    Default();
}

void CGridCtrl::OnRButtonDown(UINT, CPoint)
{
    Default();
    m_bRMouseButtonDown = TRUE;
}

void CGridCtrl::OnRButtonUp(UINT, CPoint point)
{
    Default();
    m_bRMouseButtonDown = FALSE;
    const CCellID FocusCell = GetCellFromPt(point);
    EndEditing();
    // A click beside the cells is reported as (-1, -1), which lets the parent offer something for
    // the empty area.
    if (!IsValid(FocusCell)) {
        SendMessageToParent(-1, -1, static_cast<int>(NM_RCLICK));
        return;
    }
    // The focus is dropped and then set anew, even if it was on this cell before.
    SetFocusCell(-1, -1);
    // A header cell cannot take the focus, so the nearest data cell gets it: with one fixed row
    // and one fixed column, a click on (0, 3) focuses (1, 3). OnRClick and NM_RCLICK still name
    // the cell really clicked.
    SetFocusCell(std::max(FocusCell.row, m_nFixedRows), std::max(FocusCell.col, m_nFixedCols));
    if (CGridCellBase* pCell = GetCell(FocusCell.row, FocusCell.col))
        pCell->OnRClick(GetPointClicked(FocusCell.row, FocusCell.col, point));
    SendMessageToParent(FocusCell.row, FocusCell.col, static_cast<int>(NM_RCLICK));
}

// Scrolls by playing arrow keys to the grid while the pointer is beyond an edge. The key is sent,
// not posted, so the grid has handled it before OnSelecting extends the selection to the cell at
// that edge.
void CGridCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kAutoScrollTimer) return;
    CPoint pt;
    if (!GetCursorPos(&pt)) return;
    ScreenToClient(&pt);
    CRect rect;
    GetClientRect(rect);
    const int nFixedRowHeight = GetFixedRowHeight(), nFixedColWidth = GetFixedColumnWidth();
    const CPoint origPt = pt;
    if (pt.y > rect.bottom) {
        SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        if (pt.x < rect.left) pt.x = rect.left;
        if (pt.x > rect.right) pt.x = rect.right;
        pt.y = rect.bottom;
        OnSelecting(GetCellFromPt(pt));
    } else if (pt.y < nFixedRowHeight) {
        SendMessage(WM_KEYDOWN, VK_UP, 0);
        if (pt.x < rect.left) pt.x = rect.left;
        if (pt.x > rect.right) pt.x = rect.right;
        pt.y = nFixedRowHeight + 1;
        OnSelecting(GetCellFromPt(pt));
    }
    // The vertical part may have moved pt inside, so the horizontal test starts from the real
    // position again. A pointer beyond a corner thus scrolls in both directions on one tick.
    pt = origPt;
    if (pt.x > rect.right) {
        SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
        if (pt.y < rect.top) pt.y = rect.top;
        if (pt.y > rect.bottom) pt.y = rect.bottom;
        pt.x = rect.right;
        OnSelecting(GetCellFromPt(pt));
    } else if (pt.x < nFixedColWidth) {
        SendMessage(WM_KEYDOWN, VK_LEFT, 0);
        if (pt.y < rect.top) pt.y = rect.top;
        if (pt.y > rect.bottom) pt.y = rect.bottom;
        pt.x = nFixedColWidth + 1;
        OnSelecting(GetCellFromPt(pt));
    }
}

BOOL CGridCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // The value -1 stands for a page per notch. A notch is 120, so a zDelta of 240 posts two
    // SB_PAGEUP, and -120 posts one SB_PAGEDOWN.
    if (m_nRowsPerWheelNotch == -1) {
        int nPagesScrolled = zDelta / 120;
        if (nPagesScrolled > 0)
            for (int i = 0; i < nPagesScrolled; i++) PostMessage(WM_VSCROLL, SB_PAGEUP, 0);
        else
            for (int i = 0; i > nPagesScrolled; i--) PostMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    } else {
        // Multiplying before dividing keeps small steps of fine wheels: with 3 rows per notch, a
        // zDelta of 40 gives 3 * 40 / 120 = 1 row, where 40 / 120 alone would be 0.
        int nRowsScrolled = m_nRowsPerWheelNotch * zDelta / 120;
        if (nRowsScrolled > 0)
            for (int i = 0; i < nRowsScrolled; i++) PostMessage(WM_VSCROLL, SB_LINEUP, 0);
        else
            for (int i = 0; i > nRowsScrolled; i--) PostMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    }
    (void)nFlags;
    (void)pt;
    return static_cast<BOOL>(Default());
}

// Over a divider the sizing cursor has to be set here as well, because Windows asks again on mouse
// moves and the arrow would replace it.
BOOL CGridCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest != HTCLIENT) return CWnd::OnSetCursor(pWnd, nHitTest, message);
    switch (m_MouseMode) {
        case MOUSE_OVER_COL_DIVIDE:
            ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            break;
        case MOUSE_OVER_ROW_DIVIDE:
            ::SetCursor(LoadCursor(nullptr, IDC_SIZENS));
            break;
        // The cursor is left alone here, so that the one shown during the drag stays.
        case MOUSE_DRAGGING:
            break;
        default:
            // Outside virtual mode the cell below the pointer chooses the cursor and its answer is
            // returned; the arrow is for places without a cell and for virtual mode, where no cell
            // is fetched.
            if (!GetVirtualMode()) {
                CPoint pt;
                GetCursorPos(&pt);
                ScreenToClient(&pt);
                const CCellID cell = GetCellFromPt(pt);
                if (IsValid(cell))
                    if (CGridCellBase* pCell = GetCell(cell.row, cell.col)) return pCell->OnSetCursor();
            }
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    return TRUE;
}

void CGridCtrl::OnCaptureChanged(CWnd* pWnd)
{
    // Capture passing to the grid itself is no loss. In other cases the timer must stop, or
    // OnTimer would go on selecting without a button held. Of the modes just MOUSE_DRAGGING is
    // ended here; the others wait for OnLButtonUp.
    if (pWnd && pWnd->GetSafeHwnd() == GetSafeHwnd()) return;
    if (m_nTimerID != 0) {
        KillTimer(static_cast<UINT_PTR>(m_nTimerID));
        m_nTimerID = 0;
    }
    if (m_MouseMode == MOUSE_DRAGGING) m_MouseMode = MOUSE_NOTHING;
}

}  // namespace KyUI
