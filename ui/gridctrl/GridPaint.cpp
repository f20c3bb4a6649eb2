// Painting of the grid: background areas, cells in clip order and grid lines, off screen by default.
#include "kyui/gridctrl/GridCtrl.h"
#include "kyui/gridctrl/MemDC.h"

namespace KyUI {

// Connects window messages, edit commands and the in-place editor's notification to their
// handlers, and paints the grid. OnPaint passes OnDraw either a memory DC or the window's own;
// OnDraw has EraseBkgnd fill the areas and then lays the fixed corner, fixed columns, fixed rows,
// data cells and grid lines over them, in this order. Both work from the clip box and from
// GetVisibleNonFixedCellRange, so fills, cells and lines have to agree on the same sizes.
BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_LBUTTONDBLCLK()
ON_WM_ERASEBKGND()
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CGridCtrl::OnUpdateEditSelectAll)
ON_COMMAND(ID_EDIT_SELECT_ALL, &CGridCtrl::OnEditSelectAllCmd)
ON_WM_SYSKEYDOWN()
ON_WM_SETCURSOR()
ON_WM_RBUTTONUP()
ON_WM_SYSCOLORCHANGE()
ON_WM_CAPTURECHANGED()
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CGridCtrl::OnUpdateEditCopy)
ON_COMMAND(ID_EDIT_COPY, &CGridCtrl::OnEditCopyCmd)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CGridCtrl::OnUpdateEditCut)
ON_COMMAND(ID_EDIT_CUT, &CGridCtrl::OnEditCutCmd)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CGridCtrl::OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_PASTE, &CGridCtrl::OnEditPasteCmd)
ON_WM_MOUSEWHEEL()
ON_MESSAGE(WM_SETFONT, &CGridCtrl::OnSetFont)
ON_MESSAGE(WM_GETFONT, &CGridCtrl::OnGetFont)
ON_MESSAGE(WM_IME_CHAR, &CGridCtrl::OnImeChar)
ON_NOTIFY(LVN_ENDLABELEDITW, IDC_INPLACE_CONTROL, &CGridCtrl::OnEndInPlaceEdit)
END_MESSAGE_MAP()

void CGridCtrl::OnPaint()
{
    // Created even when OnDraw goes on to paint nothing: its BeginPaint validates the window, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_bDoubleBuffer) {
        // Declared in the inner block, so it is destroyed while dc still exists.
        CMemDC MemDC(&dc);
        OnDraw(&MemDC);
    } else {
        OnDraw(&dc);
    }
}

BOOL CGridCtrl::OnEraseBkgnd(CDC*)
{
    // Tells Windows that the background is done. The filling happens in EraseBkgnd during the
    // paint itself, which avoids the flicker of a separate erase.
    return TRUE;
}

void CGridCtrl::EraseBkgnd(CDC* pDC)
{
    CRect VisRect, ClipRect, rect;
    CBrush FixedRowColBack(GetDefaultCell(TRUE, TRUE)->GetBackClr()),
        FixedRowBack(GetDefaultCell(TRUE, FALSE)->GetBackClr()),
        FixedColBack(GetDefaultCell(FALSE, TRUE)->GetBackClr()), TextBack(GetDefaultCell(FALSE, FALSE)->GetBackClr()),
        Back(GetGridBkColor());
    if (pDC->GetClipBox(ClipRect) == ERROR) return;
    GetVisibleNonFixedCellRange(VisRect);
    const int nFixedColumnWidth = GetFixedColumnWidth(), nFixedRowHeight = GetFixedRowHeight();
    if (ClipRect.left < nFixedColumnWidth && ClipRect.top < nFixedRowHeight)
        pDC->FillRect(CRect(ClipRect.left, ClipRect.top, nFixedColumnWidth, nFixedRowHeight), &FixedRowColBack);
    if (ClipRect.left < nFixedColumnWidth && ClipRect.top < VisRect.bottom)
        pDC->FillRect(CRect(ClipRect.left, ClipRect.top, nFixedColumnWidth, VisRect.bottom), &FixedColBack);
    if (ClipRect.top < nFixedRowHeight && ClipRect.right > nFixedColumnWidth && ClipRect.left < VisRect.right)
        pDC->FillRect(CRect(nFixedColumnWidth - 1, ClipRect.top, VisRect.right, nFixedRowHeight), &FixedRowBack);
    if (rect.IntersectRect(VisRect, ClipRect)) {
        // Cut off at the fixed columns and rows, so that the colour of the data cells does not run
        // over the headers filled before.
        const CRect CellRect(std::max<int>(nFixedColumnWidth, rect.left), std::max<int>(nFixedRowHeight, rect.top),
                             rect.right, rect.bottom);
        pDC->FillRect(CellRect, &TextBack);
    }
    // The empty area right of the last column is filled over the full clip height, the one below
    // the last row just up to VisRect.right, so the two do not overlap.
    if (VisRect.right < ClipRect.right)
        pDC->FillRect(CRect(VisRect.right, ClipRect.top, ClipRect.right, ClipRect.bottom), &Back);
    if (VisRect.bottom < ClipRect.bottom && ClipRect.left < VisRect.right)
        pDC->FillRect(CRect(ClipRect.left, VisRect.bottom, VisRect.right, ClipRect.bottom), &Back);
}

void CGridCtrl::OnDraw(CDC* pDC)
{
    // While drawing is off, the window keeps its old content, since not even the background is
    // filled.
    if (!m_bAllowDraw) return;
    CRect clipRect;
    if (pDC->GetClipBox(&clipRect) == ERROR) return;
    EraseBkgnd(pDC);
    const int nFixedRowHeight = GetFixedRowHeight(), nFixedColWidth = GetFixedColumnWidth();
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    const int minVisibleRow = idTopLeft.row, minVisibleCol = idTopLeft.col;
    CRect VisRect;
    const CCellRange VisCellRange = GetVisibleNonFixedCellRange(VisRect);
    const int maxVisibleRow = VisCellRange.GetMaxRow(), maxVisibleCol = VisCellRange.GetMaxCol();
    // Sent before the first GetCell, so that the parent can have the visible range ready when the
    // cells are asked for.
    if (GetVirtualMode()) SendCacheHintToParent(VisCellRange);

    auto drawCell = [&](int row, int col, const CRect& rect) {
        // A position without a cell is skipped and shows the background from EraseBkgnd. The cell
        // learns its position before it draws.
        if (CGridCellBase* pCell = GetCell(row, col)) {
            pCell->SetCoords(row, col);
            pCell->Draw(pDC, row, col, rect, FALSE);
        }
    };
    CRect rect;
    // The fixed corner.
    rect.bottom = -1;
    // Edges are inclusive here: bottom is the last pixel row of a cell, and starting at -1 puts
    // the first one at 0. Heights of 20 and 18 give 0 to 19 and 20 to 37. Hidden rows and columns
    // are skipped without moving the edge. The corner is drawn without a test against the clip
    // box.
    for (int row = 0; row < m_nFixedRows; row++) {
        if (GetRowHeight(row) <= 0) continue;
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(row) - 1;
        rect.right = -1;
        for (int col = 0; col < m_nFixedCols; col++) {
            if (GetColumnWidth(col) <= 0) continue;
            rect.left = rect.right + 1;
            rect.right = rect.left + GetColumnWidth(col) - 1;
            drawCell(row, col, rect);
        }
    }
    // The fixed columns of the visible rows.
    rect.bottom = nFixedRowHeight - 1;
    // The edge starts at the last pixel of the fixed rows, so the first visible row follows
    // directly, however far the grid is scrolled.
    for (int row = minVisibleRow; row <= maxVisibleRow; row++) {
        if (GetRowHeight(row) <= 0) continue;
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(row) - 1;
        // Rows run downwards, so the first one below the clip box ends the loop. A row above it is
        // merely skipped, and after its edges are set, because the next row is placed from them.
        if (rect.top > clipRect.bottom) break;
        if (rect.bottom < clipRect.top) continue;
        rect.right = -1;
        for (int col = 0; col < m_nFixedCols; col++) {
            if (GetColumnWidth(col) <= 0) continue;
            rect.left = rect.right + 1;
            rect.right = rect.left + GetColumnWidth(col) - 1;
            if (rect.left > clipRect.right) break;
            if (rect.right < clipRect.left) continue;
            drawCell(row, col, rect);
        }
    }
    // The fixed rows of the visible columns.
    rect.bottom = -1;
    for (int row = 0; row < m_nFixedRows; row++) {
        if (GetRowHeight(row) <= 0) continue;
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(row) - 1;
        if (rect.top > clipRect.bottom) break;
        if (rect.bottom < clipRect.top) continue;
        rect.right = nFixedColWidth - 1;
        // Columns start at the first visible one, right behind the fixed columns, just as for the
        // data cells below; the headers stay aligned with their columns that way.
        for (int col = minVisibleCol; col <= maxVisibleCol; col++) {
            if (GetColumnWidth(col) <= 0) continue;
            rect.left = rect.right + 1;
            rect.right = rect.left + GetColumnWidth(col) - 1;
            if (rect.left > clipRect.right) break;
            if (rect.right < clipRect.left) continue;
            drawCell(row, col, rect);
        }
    }
    // The data cells.
    rect.bottom = nFixedRowHeight - 1;
    // Takes the vertical steps of the fixed columns' loop and the horizontal ones of the fixed
    // rows' loop. A change to how edges advance has to be made in all of them, or headers and data
    // drift apart.
    for (int row = minVisibleRow; row <= maxVisibleRow; row++) {
        if (GetRowHeight(row) <= 0) continue;
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(row) - 1;
        if (rect.top > clipRect.bottom) break;
        if (rect.bottom < clipRect.top) continue;
        rect.right = nFixedColWidth - 1;
        for (int col = minVisibleCol; col <= maxVisibleCol; col++) {
            if (GetColumnWidth(col) <= 0) continue;
            rect.left = rect.right + 1;
            rect.right = rect.left + GetColumnWidth(col) - 1;
            if (rect.left > clipRect.right) break;
            if (rect.right < clipRect.left) continue;
            drawCell(row, col, rect);
        }
    }
    CPen pen;
    // Width 0 means a line one pixel wide. The lines come after the cells, as a cell's own drawing
    // would cover them.
    pen.CreatePen(PS_SOLID, 0, m_crGridLineColor);
    pDC->SelectObject(&pen);
    if (m_nGridLines == GV_LINES_BOTH || m_nGridLines == GV_LINES_VERT) {
        int x = nFixedColWidth;
        for (int col = minVisibleCol; col <= maxVisibleCol; col++) {
            if (GetColumnWidth(col) <= 0) continue;
            x += GetColumnWidth(col);
            // The line lies on the column's last pixel, inside the cell: with fixed columns of 50
            // and a column of 80, x is 130 and the line is at 129, the same as rect.right above.
            // Only the data area gets lines from here.
            pDC->MoveTo(x - 1, nFixedRowHeight);
            pDC->LineTo(x - 1, VisRect.bottom);
        }
    }
    if (m_nGridLines == GV_LINES_BOTH || m_nGridLines == GV_LINES_HORZ) {
        int y = nFixedRowHeight;
        for (int row = minVisibleRow; row <= maxVisibleRow; row++) {
            if (GetRowHeight(row) <= 0) continue;
            y += GetRowHeight(row);
            // Likewise on the last pixel of the row: fixed rows of 20 and a row of 18 give y = 38
            // and a line at 37.
            pDC->MoveTo(nFixedColWidth, y - 1);
            pDC->LineTo(VisRect.right, y - 1);
        }
    }
    // Takes the pen out of the DC before its destructor deletes it; a GDI object must not be
    // deleted while it is selected.
    pDC->SelectStockObject(NULL_PEN);
    // The range of -1 values closes the hint sent before drawing and tells the parent that this
    // pass needs no more cells.
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
}

}  // namespace KyUI
