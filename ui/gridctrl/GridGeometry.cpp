// Where the cells of the grid lie: origins, rectangles, hit tests, visible ranges, scrolling into view, the
// resize zones and the scroll bars with 32-bit positions.
#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

// Translates between cell indexes and client coordinates. Fixed rows and columns are laid out from
// the grid's edge, the others follow them from the top-left scrolled cell, which is derived from
// the scroll positions and cached in m_idTopLeftCell. Origins, rectangles, hit tests and visible
// ranges all build on that cell, so whatever moves the scroll position or changes sizes must mark
// it stale, as ResetScrollBars and SetScrollPos32 do. EnsureVisible works the other way, sending
// scroll messages until a cell can be seen.
BOOL CGridCtrl::IsValid(const CCellRange& range) const
{
    return range.GetMinRow() >= 0 && range.GetMinCol() >= 0 && range.GetMaxRow() >= 0 && range.GetMaxCol() >= 0 &&
           range.GetMaxRow() < GetRowCount() && range.GetMaxCol() < GetColumnCount() &&
           range.GetMinRow() <= range.GetMaxRow() && range.GetMinCol() <= range.GetMaxCol();
}

CCellID CGridCtrl::GetTopleftNonFixedCell(BOOL bForceRecalculation)
{
    // Answers from the cache unless it was marked stale by a negative row or column, or the caller
    // forces a new calculation.
    if (m_idTopLeftCell.IsValid() && !bForceRecalculation) return m_idTopLeftCell;
    const int nVertScroll = GetScrollPos(SB_VERT), nHorzScroll = GetScrollPos(SB_HORZ);
    // The first column and row whose sizes from the fixed ones on reach the scroll positions.
    m_idTopLeftCell.col =
        m_colSizeIndex.FirstReaching(m_arColWidths, m_nCols, m_nFixedCols, GetColumnCount() - 1, nHorzScroll);
    m_idTopLeftCell.row =
        m_rowSizeIndex.FirstReaching(m_arRowHeights, m_nRows, m_nFixedRows, GetRowCount() - 1, nVertScroll);
    return m_idTopLeftCell;
}

// Gives the scrolled cells that show at least in part. With a client height of 100, fixed rows of
// 20 and rows of 30, the bottoms are 50, 80 and 110, so the third row is included and the
// rectangle's bottom is cut to 100.
CCellRange CGridCtrl::GetVisibleNonFixedCellRange(LPRECT pRect, BOOL bForceRecalculation)
{
    CRect rect;
    GetClientRect(rect);
    const CCellID idTopLeft = GetTopleftNonFixedCell(bForceRecalculation);
    int bottom = GetFixedRowHeight(), i;
    for (i = idTopLeft.row; i < GetRowCount(); i++) {
        bottom += GetRowHeight(i);
        if (bottom >= rect.bottom) {
            bottom = rect.bottom;
            break;
        }
    }
    // If the rows run out before the window is full, i equals the row count and is brought back to
    // the last row.
    const int maxVisibleRow = std::min(i, GetRowCount() - 1);
    int right = GetFixedColumnWidth();
    for (i = idTopLeft.col; i < GetColumnCount(); i++) {
        right += GetColumnWidth(i);
        if (right >= rect.right) {
            right = rect.right;
            break;
        }
    }
    const int maxVisibleCol = std::min(i, GetColumnCount() - 1);
    if (pRect) {
        pRect->left = pRect->top = 0;
        pRect->right = right;
        pRect->bottom = bottom;
    }
    return CCellRange(idTopLeft.row, idTopLeft.col, maxVisibleRow, maxVisibleCol);
}

// Like GetVisibleNonFixedCellRange, but without a last row or column that the window edge cuts.
CCellRange CGridCtrl::GetUnobstructedNonFixedCellRange(BOOL bForceRecalculation)
{
    CRect rect;
    GetClientRect(rect);
    const CCellID idTopLeft = GetTopleftNonFixedCell(bForceRecalculation);
    int bottom = GetFixedRowHeight(), i;
    for (i = idTopLeft.row; i < GetRowCount(); i++) {
        bottom += GetRowHeight(i);
        if (bottom >= rect.bottom) break;
    }
    int maxVisibleRow = std::min(i, GetRowCount() - 1);
    // In a window 100 high a row ending at 110 is dropped, while one ending exactly at 100 stays.
    if (maxVisibleRow > 0 && bottom > rect.bottom) maxVisibleRow--;
    int right = GetFixedColumnWidth();
    for (i = idTopLeft.col; i < GetColumnCount(); i++) {
        right += GetColumnWidth(i);
        if (right >= rect.right) break;
    }
    int maxVisibleCol = std::min(i, GetColumnCount() - 1);
    if (maxVisibleCol > 0 && right > rect.right) maxVisibleCol--;
    return CCellRange(idTopLeft.row, idTopLeft.col, maxVisibleRow, maxVisibleCol);
}

// Fails for cells that do not exist and for those scrolled out above or to the left. Cells beyond
// the right or bottom edge still get an origin, so success does not mean the cell can be seen.
BOOL CGridCtrl::GetCellOrigin(int nRow, int nCol, LPPOINT p)
{
    if (!IsValid(nRow, nCol)) return FALSE;
    CCellID idTopLeft;
    // A cell in the fixed corner does not depend on scrolling and needs no top-left cell.
    if (nCol >= m_nFixedCols || nRow >= m_nFixedRows) idTopLeft = GetTopleftNonFixedCell();
    if ((nRow >= m_nFixedRows && nRow < idTopLeft.row) || (nCol >= m_nFixedCols && nCol < idTopLeft.col)) return FALSE;
    p->x = 0;
    if (nCol < m_nFixedCols) {
        for (int i = 0; i < nCol; i++) p->x += GetColumnWidth(i);
    } else {
        for (int i = 0; i < m_nFixedCols; i++) p->x += GetColumnWidth(i);
        // With columns 50 wide, one of them fixed, and column 4 first in view, column 5 starts at
        // 50 + 50 = 100.
        for (int i = idTopLeft.col; i < nCol; i++) p->x += GetColumnWidth(i);
    }
    p->y = 0;
    if (nRow < m_nFixedRows) {
        for (int i = 0; i < nRow; i++) p->y += GetRowHeight(i);
    } else {
        for (int i = 0; i < m_nFixedRows; i++) p->y += GetRowHeight(i);
        for (int i = idTopLeft.row; i < nRow; i++) p->y += GetRowHeight(i);
    }
    return TRUE;
}

BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT pRect)
{
    CPoint CellOrigin;
    if (!GetCellOrigin(nRow, nCol, &CellOrigin)) return FALSE;
    pRect->left = CellOrigin.x;
    pRect->top = CellOrigin.y;
    // The right and bottom edges name the cell's last pixel: a column of 50 starting at 100 ends
    // at 149.
    pRect->right = CellOrigin.x + GetColumnWidth(nCol) - 1;
    pRect->bottom = CellOrigin.y + GetRowHeight(nRow) - 1;
    return TRUE;
}

BOOL CGridCtrl::GetTextRect(int nRow, int nCol, LPRECT pRect)
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    if (!GetCellRect(nRow, nCol, pRect)) return FALSE;
    return pCell->GetTextRect(pRect);
}

// Both corner cells need an origin, so a range that begins in a part scrolled out above or to the
// left fails as a whole.
BOOL CGridCtrl::GetCellRangeRect(const CCellRange& cellRange, LPRECT lpRect)
{
    CPoint MinOrigin, MaxOrigin;
    if (!GetCellOrigin(cellRange.GetMinRow(), cellRange.GetMinCol(), &MinOrigin)) return FALSE;
    if (!GetCellOrigin(cellRange.GetMaxRow(), cellRange.GetMaxCol(), &MaxOrigin)) return FALSE;
    lpRect->left = MinOrigin.x;
    lpRect->top = MinOrigin.y;
    lpRect->right = MaxOrigin.x + GetColumnWidth(cellRange.GetMaxCol()) - 1;
    lpRect->bottom = MaxOrigin.y + GetRowHeight(cellRange.GetMaxRow()) - 1;
    return TRUE;
}

CCellID CGridCtrl::GetCellFromPt(CPoint point, BOOL bAllowFixedCellCheck)
{
    CCellID cellID;
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    // Without scrolled cells there is nothing to find unless fixed cells count too; the cell ID is
    // returned as constructed.
    if (!bAllowFixedCellCheck && !IsValid(idTopLeft)) return cellID;
    cellID.col = CellAtCoordinate(Axis::Columns, point.x, idTopLeft.col, bAllowFixedCellCheck);
    cellID.row = CellAtCoordinate(Axis::Rows, point.y, idTopLeft.row, bAllowFixedCellCheck);
    return cellID;
}

// The column or row under client coordinate p: a fixed one from the grid's edge, a scrolled one from the first
// scrolled into view; -1 before the edge, past the last one, or on a fixed one when those are not asked for.
int CGridCtrl::CellAtCoordinate(Axis axis, int p, int firstScrolled, BOOL bAllowFixedCellCheck) const
{
    const int fixedSize = FixedSize(axis);
    if (p < 0 || (!bAllowFixedCellCheck && p < fixedSize)) return -1;
    if (p < fixedSize) {
        int pos = 0, i = 0;
        while (i < FixedCount(axis)) {
            pos += CellSize(axis, i);
            // The far edge belongs to the next cell: with sizes 20 and 30, p = 19 gives 0 and p =
            // 20 gives 1. A cell of size 0 does not move the edge and is passed over.
            if (pos > p) break;
            i++;
        }
        return i;
    }
    int pos = fixedSize, i = firstScrolled;
    while (i < CellCount(axis)) {
        pos += CellSize(axis, i);
        if (pos > p) break;
        i++;
    }
    return i >= CellCount(axis) ? -1 : i;
}

// A cell counts as visible as soon as its left and top edges lie inside the client area, even if
// the rest is cut off.
BOOL CGridCtrl::IsCellVisible(int nRow, int nCol)
{
    if (!::IsWindow(m_hWnd)) return FALSE;
    CCellID TopLeft;
    if (nCol >= GetFixedColumnCount() || nRow >= GetFixedRowCount()) {
        TopLeft = GetTopleftNonFixedCell();
        if (nCol >= GetFixedColumnCount() && nCol < TopLeft.col) return FALSE;
        if (nRow >= GetFixedRowCount() && nRow < TopLeft.row) return FALSE;
    }
    CRect rect;
    GetClientRect(rect);
    if (nCol < GetFixedColumnCount()) {
        int x = 0;
        for (int i = 0; i <= nCol; i++) {
            // Tests the left edge of column i before adding its width, so the last pass checks the
            // wanted column itself.
            if (x >= rect.right) return FALSE;
            x += GetColumnWidth(i);
        }
    } else {
        int x = GetFixedColumnWidth();
        for (int i = TopLeft.col; i <= nCol; i++) {
            if (x >= rect.right) return FALSE;
            x += GetColumnWidth(i);
        }
    }
    if (nRow < GetFixedRowCount()) {
        int y = 0;
        for (int i = 0; i <= nRow; i++) {
            if (y >= rect.bottom) return FALSE;
            y += GetRowHeight(i);
        }
    } else {
        if (nRow < TopLeft.row) return FALSE;
        int y = GetFixedRowHeight();
        for (int i = TopLeft.row; i <= nRow; i++) {
            if (y >= rect.bottom) return FALSE;
            y += GetRowHeight(i);
        }
    }
    return TRUE;
}

// Scrolls in two stages: first by the number of rows and columns between the cell and the visible
// range, then until the cell's far edges fit. Does nothing while drawing is switched off.
void CGridCtrl::EnsureVisible(int nRow, int nCol)
{
    if (!m_bAllowDraw) return;
    CWnd* pFocusWnd = GetFocus();
    // The focus window is noted and gets the focus back on both ways out, so the scrolling does
    // not leave it elsewhere.
    const HWND hFocus = KyHwnd(pFocusWnd);
    const CCellRange VisibleCells = GetVisibleNonFixedCellRange();
    // Distances in cells, where a value above zero means scrolling that way. If column 6 is the
    // last in view and 9 is wanted, right is 3 and the loop covers columns 7, 8 and 9.
    int right = nCol - VisibleCells.GetMaxCol();
    int left = VisibleCells.GetMinCol() - nCol;
    int down = nRow - VisibleCells.GetMaxRow();
    int up = VisibleCells.GetMinRow() - nRow;
    int iColumnStart = VisibleCells.GetMaxCol() + 1;
    while (right > 0) {
        // Hidden columns take no room, so they are counted off without a scroll step.
        if (GetColumnWidth(iColumnStart) > 0) SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        right--;
        iColumnStart++;
    }
    iColumnStart = VisibleCells.GetMinCol() - 1;
    while (left > 0) {
        if (GetColumnWidth(iColumnStart) > 0) SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        left--;
        iColumnStart--;
    }
    int iRowStart = VisibleCells.GetMaxRow() + 1;
    while (down > 0) {
        if (GetRowHeight(iRowStart) > 0) SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        down--;
        iRowStart++;
    }
    iRowStart = VisibleCells.GetMinRow() - 1;
    while (up > 0) {
        if (GetRowHeight(iRowStart) > 0) SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        up--;
        iRowStart--;
    }
    CRect rectCell;
    if (!GetCellRect(nRow, nCol, rectCell)) {
        if (hFocus && ::IsWindow(hFocus)) ::SetFocus(hFocus);
        return;
    }
    CRect rectWindow;
    GetClientRect(rectWindow);
    // Goes on while the cell is cut at the right, but stops once its left edge reaches the fixed
    // columns; otherwise a cell wider than the window would be scrolled past its own start.
    while (rectCell.right > rectWindow.right && rectCell.left > GetFixedColumnWidth() && IsVisibleHScroll()) {
        const int before = GetScrollPos32(SB_HORZ);
        SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        // An unchanged position means the end of the range is reached; without this test the loop
        // would not end.
        if (!GetCellRect(nRow, nCol, rectCell) || GetScrollPos32(SB_HORZ) == before) break;
    }
    while (rectCell.bottom > rectWindow.bottom && rectCell.top > GetFixedRowHeight() && IsVisibleVScroll()) {
        const int before = GetScrollPos32(SB_VERT);
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        if (!GetCellRect(nRow, nCol, rectCell) || GetScrollPos32(SB_VERT) == before) break;
    }
    if (hFocus && ::IsWindow(hFocus)) ::SetFocus(hFocus);
}

// True near the top or bottom edge of a row, with the mouse over the fixed columns. For a capture
// range of 3 and a row from 40 to 60, these are the y values 40 to 42 and 58 to 59. Row 0 has no
// row above it, so its top edge does not count.
BOOL CGridCtrl::MouseOverRowResizeArea(CPoint& point)
{
    if (point.x >= GetFixedColumnWidth()) return FALSE;
    const CCellID idCurrentCell = GetCellFromPt(point);
    CPoint start;
    if (!GetCellOrigin(idCurrentCell, &start)) return FALSE;
    const int endy = start.y + GetRowHeight(idCurrentCell.row);
    return (point.y - start.y < m_nResizeCaptureRange && idCurrentCell.row != 0) ||
           endy - point.y < m_nResizeCaptureRange;
}

// The same test across the fixed rows, where the left edge of column 0 is left out.
BOOL CGridCtrl::MouseOverColumnResizeArea(CPoint& point)
{
    if (point.y >= GetFixedRowHeight()) return FALSE;
    const CCellID idCurrentCell = GetCellFromPt(point);
    CPoint start;
    if (!GetCellOrigin(idCurrentCell, &start)) return FALSE;
    const int endx = start.x + GetColumnWidth(idCurrentCell.col);
    return (point.x - start.x < m_nResizeCaptureRange && idCurrentCell.col != 0) ||
           endx - point.x < m_nResizeCaptureRange;
}

// Turns a client point into one relative to the cell's origin; if the cell has no origin on
// screen, the result is (0, 0).
CPoint CGridCtrl::GetPointClicked(int nRow, int nCol, const CPoint& point)
{
    CPoint PointCellOrigin;
    if (!GetCellOrigin(nRow, nCol, &PointCellOrigin)) return CPoint(0, 0);
    return point - PointCellOrigin;
}

// Bit 1 of m_nBarState stands for the horizontal bar and bit 2 for the vertical one. A bar already
// in the wanted state is left alone, so repeated calls do not touch the window.
void CGridCtrl::EnableScrollBars(int nBar, BOOL bEnable)
{
    if (bEnable) {
        if (!IsVisibleHScroll() && (nBar == SB_HORZ || nBar == SB_BOTH)) {
            m_nBarState |= 1;
            CWnd::EnableScrollBarCtrl(SB_HORZ, bEnable);
        }
        if (!IsVisibleVScroll() && (nBar == SB_VERT || nBar == SB_BOTH)) {
            m_nBarState |= 2;
            CWnd::EnableScrollBarCtrl(SB_VERT, bEnable);
        }
    } else {
        if (IsVisibleHScroll() && (nBar == SB_HORZ || nBar == SB_BOTH)) {
            m_nBarState &= ~1;
            CWnd::EnableScrollBarCtrl(SB_HORZ, bEnable);
        }
        if (IsVisibleVScroll() && (nBar == SB_VERT || nBar == SB_BOTH)) {
            m_nBarState &= ~2;
            CWnd::EnableScrollBarCtrl(SB_VERT, bEnable);
        }
    }
}

void CGridCtrl::ResetScrollBars()
{
    // Done before the early returns, so the cached top-left cell is dropped even without a window
    // or with drawing off.
    m_idTopLeftCell.row = -1;
    if (!m_bAllowDraw || !::IsWindow(GetSafeHwnd())) return;
    CRect rect;
    GetClientRect(rect);
    // An empty client area gives nothing to measure; the bars stay as they are.
    if (rect.left == rect.right || rect.top == rect.bottom) return;
    // The client area excludes bars on show, so their size is added back to judge the need from
    // the same starting point each time.
    if (IsVisibleVScroll()) rect.right += GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER);
    if (IsVisibleHScroll()) rect.bottom += GetSystemMetrics(SM_CYHSCROLL) + GetSystemMetrics(SM_CYBORDER);
    rect.left += GetFixedColumnWidth();
    rect.top += GetFixedRowHeight();
    // The fixed cells fill the window and leave no room to scroll, so both bars go.
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        EnableScrollBarCtrl(SB_BOTH, FALSE);
        m_nBarState = 0;
        return;
    }
    const long scrollHeight = GetVirtualHeight() - GetFixedRowHeight();
    const long scrollWidth = GetVirtualWidth() - GetFixedColumnWidth();
    // The area without bars, then reduced by the bars found needed.
    CRect area = rect;
    if (area.Height() < scrollHeight) area.right -= GetSystemMetrics(SM_CXVSCROLL);
    // The vertical bar takes width and can make the horizontal one necessary: for an area of 200
    // by 100 and content of 190 by 150, a bar of 17 leaves 183, which is less than 190.
    if (area.Width() < scrollWidth) area.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    if (area.Height() < scrollHeight) {
        EnableScrollBars(SB_VERT, TRUE);
        // The range includes its upper end, hence one less than the size. With the page set below,
        // content of 500 in an area of 200 has the maximum 499 and the furthest position 499 - 200
        // + 1 = 300.
        m_nVScrollMax = static_cast<int>(scrollHeight) - 1;
    } else {
        EnableScrollBars(SB_VERT, FALSE);
        m_nVScrollMax = 0;
    }
    if (area.Width() < scrollWidth) {
        EnableScrollBars(SB_HORZ, TRUE);
        m_nHScrollMax = static_cast<int>(scrollWidth) - 1;
    } else {
        EnableScrollBars(SB_HORZ, FALSE);
        m_nHScrollMax = 0;
    }
    SCROLLINFO si{};
    si.cbSize = sizeof(SCROLLINFO);
    si.fMask = SIF_PAGE | SIF_RANGE;
    si.nPage = m_nHScrollMax > 0 ? static_cast<UINT>(area.Width()) : 0;
    si.nMin = 0;
    si.nMax = m_nHScrollMax;
    SetScrollInfo(SB_HORZ, &si, TRUE);
    // Applies to the vertical bar, which is set after it: when not needed, that bar is shown
    // disabled instead of being removed.
    si.fMask |= SIF_DISABLENOSCROLL;
    si.nPage = m_nVScrollMax > 0 ? static_cast<UINT>(area.Height()) : 0;
    si.nMin = 0;
    si.nMax = m_nVScrollMax;
    SetScrollInfo(SB_VERT, &si, TRUE);
}

// Reads the position through SCROLLINFO, as scroll messages carry only 16 bits of it. With
// bGetTrackPos it gives the place of the thumb during a drag. A failed query yields 0.
int CGridCtrl::GetScrollPos32(int nBar, BOOL bGetTrackPos)
{
    SCROLLINFO si{};
    si.cbSize = sizeof(SCROLLINFO);
    if (bGetTrackPos) {
        if (GetScrollInfo(nBar, &si, SIF_TRACKPOS)) return si.nTrackPos;
    } else {
        if (GetScrollInfo(nBar, &si, SIF_POS)) return si.nPos;
    }
    return 0;
}

BOOL CGridCtrl::SetScrollPos32(int nBar, int nPos, BOOL bRedraw)
{
    // The top-left cell depends on the position being set, so the cached one must not outlive this
    // call.
    m_idTopLeftCell.row = -1;
    SCROLLINFO si{};
    si.cbSize = sizeof(SCROLLINFO);
    si.fMask = SIF_POS;
    si.nPos = nPos;
    return SetScrollInfo(nBar, &si, bRedraw);
}

}  // namespace KyUI
