// Row heights and column widths: storage, defaults, measuring, automatic sizing and stretching to the window.
#include "kyui/gridctrl/GridCtrl.h"

namespace KyUI {

int CGridCtrl::GetRowHeight(int nRow) const
{
    if (nRow < 0 || nRow >= m_nRows) return -1;
    return static_cast<int>(m_arRowHeights[nRow]);
}

int CGridCtrl::GetColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= m_nCols) return -1;
    return static_cast<int>(m_arColWidths[nCol]);
}

BOOL CGridCtrl::SetRowHeight(int nRow, int height)
{
    if (nRow < 0 || nRow >= m_nRows || height < 0) return FALSE;
    m_arRowHeights[nRow] = static_cast<UINT>(height);
    m_rowSizeIndex.Changed(nRow);
    ResetScrollBars();
    return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int width)
{
    if (nCol < 0 || nCol >= m_nCols || width < 0) return FALSE;
    m_arColWidths[nCol] = static_cast<UINT>(width);
    m_colSizeIndex.Changed(nCol);
    ResetScrollBars();
    return TRUE;
}

int CGridCtrl::GetFixedRowHeight() const
{
    int nHeight = 0;
    for (int i = 0; i < m_nFixedRows; i++) nHeight += GetRowHeight(i);
    return nHeight;
}

int CGridCtrl::GetFixedColumnWidth() const
{
    int nWidth = 0;
    for (int i = 0; i < m_nFixedCols; i++) nWidth += GetColumnWidth(i);
    return nWidth;
}

long CGridCtrl::GetVirtualWidth() const
{
    return static_cast<long>(m_colSizeIndex.Before(m_arColWidths, m_nCols, m_nCols));
}

long CGridCtrl::GetVirtualHeight() const
{
    return static_cast<long>(m_rowSizeIndex.Before(m_arRowHeights, m_nRows, m_nRows));
}

void CGridCtrl::SetDefCellWidth(int nWidth)
{
    for (CGridDefaultCell* cell : {&m_cellDefault, &m_cellFixedRowDef, &m_cellFixedColDef, &m_cellFixedRowColDef})
        cell->SetWidth(nWidth);
}

void CGridCtrl::SetDefCellHeight(int nHeight)
{
    for (CGridDefaultCell* cell : {&m_cellDefault, &m_cellFixedRowDef, &m_cellFixedColDef, &m_cellFixedRowColDef})
        cell->SetHeight(nHeight);
}

void CGridCtrl::SetDefCellMargin(int nMargin)
{
    for (CGridDefaultCell* cell : {&m_cellDefault, &m_cellFixedRowDef, &m_cellFixedColDef, &m_cellFixedRowColDef})
        cell->SetMargin(static_cast<UINT>(nMargin));
}

CSize CGridCtrl::GetTextExtent(int nRow, int nCol, LPCTSTR str)
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetTextExtent(str) : CSize(0, 0);
}

namespace {
// The rows a style measures, [first, last].
void MeasuredRows(int style, int fixedRows, int rows, int& first, int& last)
{
    first = (style & GV_AUTOSIZE_HEADER) ? 0 : fixedRows;
    last = (style & GV_AUTOSIZE_DATA) ? rows - 1 : fixedRows - 1;
}
}  // namespace

BOOL CGridCtrl::AutoSizeRow(int nRow, BOOL bResetScroll)
{
    if (nRow < 0 || nRow >= m_nRows) return FALSE;
    if (m_arRowHeights[nRow] <= 0) return FALSE;
    CDC* pDC = GetDC();
    if (!pDC) return FALSE;
    const int nNumColumns = GetColumnCount();
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(nRow, 0, nRow, nNumColumns - 1));
    int nHeight = 0;
    for (int nCol = 0; nCol < nNumColumns; nCol++) {
        CGridCellBase* pCell = GetCell(nRow, nCol);
        if (!pCell) continue;
        const CSize size = pCell->GetCellExtent(pDC);
        nHeight = std::max<int>(nHeight, size.cy);
    }
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
    m_arRowHeights[nRow] = static_cast<UINT>(nHeight);
    m_rowSizeIndex.Changed(nRow);
    ReleaseDC(pDC);
    if (bResetScroll) ResetScrollBars();
    return TRUE;
}

BOOL CGridCtrl::AutoSizeColumn(int nCol, UINT nAutoSizeStyle, BOOL bResetScroll)
{
    if (nCol < 0 || nCol >= m_nCols) return FALSE;
    if (m_arColWidths[nCol] <= 0) return FALSE;
    if (nAutoSizeStyle == GV_AUTOSIZE_DEFAULT) nAutoSizeStyle = static_cast<UINT>(GetAutoSizeStyle());
    CDC* pDC = GetDC();
    if (!pDC) return FALSE;
    int nStartRow, nEndRow;
    MeasuredRows(static_cast<int>(nAutoSizeStyle), GetFixedRowCount(), GetRowCount(), nStartRow, nEndRow);
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(nStartRow, nCol, nEndRow, nCol));
    int nWidth = 0;
    for (int nRow = nStartRow; nRow <= nEndRow; nRow++) {
        CGridCellBase* pCell = GetCell(nRow, nCol);
        if (!pCell) continue;
        nWidth = std::max<int>(nWidth, pCell->GetCellExtent(pDC).cx);
    }
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
    m_arColWidths[nCol] = static_cast<UINT>(nWidth);
    m_colSizeIndex.Changed(nCol);
    ReleaseDC(pDC);
    if (bResetScroll) ResetScrollBars();
    return TRUE;
}

void CGridCtrl::AutoSizeColumns(UINT nAutoSizeStyle)
{
    for (int nCol = 0; nCol < GetColumnCount(); nCol++)
        if (GetColumnWidth(nCol) > 0) AutoSizeColumn(nCol, nAutoSizeStyle, FALSE);
    ResetScrollBars();
}

void CGridCtrl::AutoSizeRows()
{
    for (int nRow = 0; nRow < GetRowCount(); nRow++)
        if (GetRowHeight(nRow) > 0) AutoSizeRow(nRow, FALSE);
    ResetScrollBars();
}

void CGridCtrl::AutoSize(UINT nAutoSizeStyle)
{
    CDC* pDC = GetDC();
    if (!pDC) return;
    const int nNumColumns = GetColumnCount();
    if (nAutoSizeStyle == GV_AUTOSIZE_DEFAULT) nAutoSizeStyle = static_cast<UINT>(GetAutoSizeStyle());
    int nStartRow, nEndRow;
    MeasuredRows(static_cast<int>(nAutoSizeStyle), GetFixedRowCount(), GetRowCount(), nStartRow, nEndRow);
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(nStartRow, 0, nEndRow, nNumColumns - 1));
    for (int nRow = nStartRow; nRow <= nEndRow; nRow++)
        if (GetRowHeight(nRow) > 0) m_arRowHeights[nRow] = 1;
    for (int nCol = 0; nCol < nNumColumns; nCol++) {
        if (GetColumnWidth(nCol) <= 0) continue;
        m_arColWidths[nCol] = 0;
        for (int nRow = nStartRow; nRow <= nEndRow; nRow++) {
            if (GetRowHeight(nRow) <= 0) continue;
            CGridCellBase* pCell = GetCell(nRow, nCol);
            if (!pCell) continue;
            const CSize size = pCell->GetCellExtent(pDC);
            if (size.cx > static_cast<int>(m_arColWidths[nCol])) m_arColWidths[nCol] = static_cast<UINT>(size.cx);
            if (size.cy > static_cast<int>(m_arRowHeights[nRow])) m_arRowHeights[nRow] = static_cast<UINT>(size.cy);
        }
    }
    if (GetVirtualMode()) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
    m_rowSizeIndex.Changed(std::max(0, nStartRow));
    m_colSizeIndex.Changed();
    ReleaseDC(pDC);
    ResetScrollBars();
    Refresh();
}

namespace {
// Spreads `difference` pixels over the visible sizes from `first` on: the share of each, then the remainder one
// pixel at a time. A visible size never goes below one pixel, so a shrink that would take a narrow column or
// row below zero leaves it at 1 instead.
void Spread(CUIntArray& sizes, int first, int count, int difference)
{
    int visible = 0;
    for (int i = first; i < count; i++)
        if (sizes[i] > 0) visible++;
    if (visible == 0) return;
    const int share = difference / visible;
    for (int i = first; i < count; i++)
        if (sizes[i] > 0) sizes[i] = static_cast<UINT>(std::max(1, static_cast<int>(sizes[i]) + share));
    const int remainder = difference > 0 ? difference % visible : (-difference) % visible;
    const int step = difference > 0 ? 1 : -1;
    for (int i = first, n = 0; n < remainder && i < count; i++, n++)
        if (sizes[i] > 0) sizes[i] = static_cast<UINT>(std::max(1, static_cast<int>(sizes[i]) + step));
}
}  // namespace

void CGridCtrl::ExpandColumnsToFit(BOOL bExpandFixed)
{
    if (bExpandFixed) {
        if (GetColumnCount() <= 0) return;
    } else if (GetColumnCount() <= GetFixedColumnCount()) {
        return;
    }
    EnableScrollBars(SB_HORZ, FALSE);
    CRect rect;
    GetClientRect(rect);
    const int nFirstColumn = bExpandFixed ? 0 : GetFixedColumnCount();
    int nNumColumnsAffected = 0;
    for (int col = nFirstColumn; col < GetColumnCount(); col++)
        if (m_arColWidths[col] > 0) nNumColumnsAffected++;
    if (nNumColumnsAffected <= 0) return;
    const long virtualWidth = GetVirtualWidth();
    const int nDifference = rect.Width() - static_cast<int>(virtualWidth);
    Spread(m_arColWidths, nFirstColumn, GetColumnCount(), nDifference);
    m_colSizeIndex.Changed(nFirstColumn);
    Refresh();
    ResetScrollBars();
}

void CGridCtrl::ExpandRowsToFit(BOOL bExpandFixed)
{
    if (bExpandFixed) {
        if (GetRowCount() <= 0) return;
    } else if (GetRowCount() <= GetFixedRowCount()) {
        return;
    }
    EnableScrollBars(SB_VERT, FALSE);
    CRect rect;
    GetClientRect(rect);
    const int nFirstRow = bExpandFixed ? 0 : GetFixedRowCount();
    int nNumRowsAffected = 0;
    for (int row = nFirstRow; row < GetRowCount(); row++)
        if (m_arRowHeights[row] > 0) nNumRowsAffected++;
    if (nNumRowsAffected <= 0) return;
    const long virtualHeight = GetVirtualHeight();
    const int nDifference = rect.Height() - static_cast<int>(virtualHeight);
    Spread(m_arRowHeights, nFirstRow, GetRowCount(), nDifference);
    m_rowSizeIndex.Changed(nFirstRow);
    Refresh();
    ResetScrollBars();
}

void CGridCtrl::ExpandLastColumn()
{
    if (GetColumnCount() <= 0) return;
    int nLastColumn = GetColumnCount() - 1;
    while (nLastColumn >= 0 && m_arColWidths[nLastColumn] <= 0) nLastColumn--;
    if (nLastColumn <= 0) return;
    EnableScrollBars(SB_HORZ, FALSE);
    CRect rect;
    GetClientRect(rect);
    const long virtualWidth = GetVirtualWidth();
    const int nDifference = rect.Width() - static_cast<int>(virtualWidth);
    if (nDifference > 0) {
        m_arColWidths[nLastColumn] += static_cast<UINT>(nDifference);
        m_colSizeIndex.Changed(nLastColumn);
        Refresh();
    }
    ResetScrollBars();
}

void CGridCtrl::ExpandToFit(BOOL bExpandFixed)
{
    ExpandColumnsToFit(bExpandFixed);
    ExpandRowsToFit(bExpandFixed);
    ExpandColumnsToFit(bExpandFixed);
    Refresh();
}

void CGridCtrl::AutoFill()
{
    if (!::IsWindow(m_hWnd)) return;
    CRect rect;
    GetClientRect(rect);
    SetColumnCount(rect.Width() / m_cellDefault.GetWidth() + 1);
    SetRowCount(rect.Height() / m_cellDefault.GetHeight() + 1);
    SetFixedRowCount(1);
    SetFixedColumnCount(1);
    ExpandToFit();
}

}  // namespace KyUI
