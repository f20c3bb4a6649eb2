// The grid window: construction, window class, the row and column structure, cell storage and plain settings.
#include "kyui/gridctrl/GridCtrl.h"

#include <new>

namespace KyUI {

// Builds the grid and keeps its counts, size arrays, size indexes and cell objects in step while
// rows and columns come and go. The constructor fills colours, default cells and structure before
// a window exists; creating or subclassing the window follows later. A structural change first
// drops selection or focus that would point at vanished cells, then alters storage, tells the size
// index the first position that changed, and ends with StructureChanged and ResetScrollBars.
// Outside virtual mode the grid owns its cells through the rows in m_RowData; in virtual mode that
// array stays empty and the loops over it are skipped.
IMPLEMENT_DYNCREATE(CGridCtrl, CWnd)

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols)
{
    RegisterWindowClass();
    // OLE has no start-up here: the clipboard and drag and drop of the platform need none.
    m_crWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
    // The system colours are read before SetupDefaultCells, which copies them into the default
    // cells.
    m_crWindowColor = ::GetSysColor(COLOR_WINDOW);
    m_cr3DFace = ::GetSysColor(COLOR_3DFACE);
    m_crShadow = ::GetSysColor(COLOR_3DSHADOW);
    m_crGridLineColor = RGB(192, 192, 192);
    UINT lines = 0;
    // The platform's "one screen at a time" setting, WHEEL_PAGESCROLL, is UINT_MAX and so arrives
    // in this int as -1.
    if (SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) m_nRowsPerWheelNotch = static_cast<int>(lines);
    // CreateCell instantiates this class and gives null without it, so it has to be set before the
    // counts below create cells.
    m_pRtcDefault = RUNTIME_CLASS(CGridCell);
    SetupDefaultCells();
    SetGridBkColor(m_crShadow);
    SetRowCount(nRows);
    SetColumnCount(nCols);
    // The fixed counts follow the totals; in the other order these calls would have to enlarge the
    // grid themselves.
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
    SetTitleTipTextClr(CLR_DEFAULT);
    SetTitleTipBackClr(CLR_DEFAULT);
    m_SelectedCellMap.clear();
    m_PrevSelectedCellMap.clear();
}

CGridCtrl::~CGridCtrl()
{
    // The cells go while the window still exists, because DeleteAllItems also works on the
    // selection, the scroll bars and the sort header.
    DeleteAllItems();
    if (m_bTitleTips && ::IsWindow(m_TitleTip.GetSafeHwnd())) m_TitleTip.DestroyWindow();
    if (m_hWnd) DestroyWindow();
}

// Registers the class on first use; a later grid finds it through GetClassInfo and leaves early. A
// failed registration throws a resource exception, so a normal return means TRUE.
BOOL CGridCtrl::RegisterWindowClass()
{
    WNDCLASS wndcls;
    const HINSTANCE hInst = AfxGetInstanceHandle();
    if (::GetClassInfo(hInst, GRIDCTRL_CLASSNAME, &wndcls)) return TRUE;
    // The structure was handed to GetClassInfo above, so it is zeroed before it is filled afresh.
    wndcls = WNDCLASS{};
    wndcls.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wndcls.lpfnWndProc = nullptr;
    wndcls.hInstance = hInst;
    wndcls.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // The platform accepts a system colour in place of a brush handle if its index is raised by
    // one.
    wndcls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wndcls.lpszClassName = GRIDCTRL_CLASSNAME;
    if (!AfxRegisterClass(&wndcls)) AfxThrowResourceException();
    return TRUE;
}

// The static flag stops a nested call, for instance one set off by the style change below, and is
// shared by all grids. A nested call gets FALSE and changes nothing.
BOOL CGridCtrl::Initialise()
{
    static bool bInProcedure = false;
    if (bInProcedure) return FALSE;
    bInProcedure = true;
    m_TitleTip.SetParentWnd(this);
    if (m_hWnd) ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    bInProcedure = false;
    return TRUE;
}

// Called both for a window made by Create and for an existing one that is subclassed, so either
// way Initialise runs with m_hWnd set.
void CGridCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    Initialise();
}

// The constructor already set the counts and created the cells, so this only attaches the window
// and resets sizes. Row heights and column widths set before the call are overwritten with those
// of m_cellDefault.
BOOL CGridCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!CWnd::Create(GRIDCTRL_CLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
    KyEnableImeChar(m_hWnd);
    try {
        m_arRowHeights.SetSize(m_nRows);
        m_arColWidths.SetSize(m_nCols);
    } catch (CMemoryException* e) {
        e->ReportError();
        e->Delete();
        return FALSE;
    }
    for (int i = 0; i < m_nRows; i++) m_arRowHeights[i] = static_cast<UINT>(m_cellDefault.GetHeight());
    for (int i = 0; i < m_nCols; i++) m_arColWidths[i] = static_cast<UINT>(m_cellDefault.GetWidth());
    // Without a position the whole index is out of date, since every size was just rewritten.
    m_rowSizeIndex.Changed();
    m_colSizeIndex.Changed();
    ResetScrollBars();
    return TRUE;
}

// Ordinary cells get the window background and the three fixed kinds the 3D face colour. The
// colours are copied, so changing the members afterwards does not reach the default cells.
void CGridCtrl::SetupDefaultCells()
{
    for (CGridDefaultCell* cell : {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef})
        cell->SetGrid(this);
    m_cellDefault.SetTextClr(m_crWindowText);
    m_cellDefault.SetBackClr(m_crWindowColor);
    for (CGridDefaultCell* cell : {&m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef}) {
        cell->SetTextClr(m_crWindowText);
        cell->SetBackClr(m_cr3DFace);
    }
}

// The end of every change of the structure.
void CGridCtrl::StructureChanged()
{
    // The header cell is invalidated while m_nSortColumn still names it; after the reset nothing
    // would tell which cell showed the sort mark.
    if (m_nSortColumn >= 0) InvalidateCellRect(0, m_nSortColumn);
    m_nSortColumn = -1;
    // A negative column marks the cached top-left cell as stale, so that GetTopleftNonFixedCell
    // works it out again.
    m_idTopLeftCell.col = -1;
    SetModified(TRUE);
}

// Shrinks or grows at the bottom. An unchanged count returns at once, without touching selection,
// sort column or modified flag.
BOOL CGridCtrl::SetRowCount(int nRows)
{
    if (nRows < 0) return FALSE;
    if (nRows == GetRowCount()) return TRUE;
    BOOL bResult = TRUE;
    // Keeps the rule that the fixed rows are never more than the rows.
    if (nRows < m_nFixedRows) m_nFixedRows = nRows;
    // The focus leaves before its cell is destroyed.
    if (m_idCurrentCell.row >= nRows) SetFocusCell(-1, -1);
    const int addedRows = nRows - GetRowCount();
    if (addedRows < 0) {
        if (!GetVirtualMode()) {
            // The row array holds plain pointers, so cells and rows must be deleted before SetSize
            // cuts them off.
            for (int row = nRows; row < m_nRows; row++) {
                if (GridRow* pRow = m_RowData[row]) {
                    for (int col = 0; col < m_nCols; col++) DestroyCell(row, col);
                    delete pRow;
                }
            }
        }
        // With the count lowered here, the loops below start at nRows and add nothing.
        m_nRows = nRows;
    }
    try {
        m_arRowHeights.SetSize(nRows);
        if (GetVirtualMode()) {
            const int start = m_nRows;
            m_nRows = nRows;
            for (int row = start; row < nRows; row++)
                m_arRowHeights[row] = static_cast<UINT>(m_cellDefault.GetHeight());
        } else {
            m_RowData.SetSize(nRows);
            const int start = m_nRows;
            for (int row = start; row < nRows; row++) {
                m_arRowHeights[row] = static_cast<UINT>(m_cellDefault.GetHeight());
                m_RowData[row] = new GridRow;
                m_RowData[row]->SetSize(m_nCols);
                for (int col = 0; col < m_nCols; col++) m_RowData[row]->SetAt(col, CreateCell(row, col));
                // The count rises only once a row has all its cells, so after an exception m_nRows
                // covers just the finished rows.
                m_nRows++;
            }
        }
    } catch (CMemoryException* e) {
        e->ReportError();
        e->Delete();
        bResult = FALSE;
    } catch (std::bad_alloc&) {
        bResult = FALSE;
    }
    // Passes the smaller of the old and new count, the first row whose size may differ: growing
    // from 10 to 15 gives min(15, 10) = 10, shrinking from 10 to 6 gives min(6, 10) = 6.
    m_rowSizeIndex.Changed(std::min(nRows, nRows - addedRows));
    StructureChanged();
    ResetScrollBars();
    Refresh();
    return bResult;
}

// The counterpart of SetRowCount, but here m_nCols keeps the old count until the cells are done,
// and the loops rely on that.
BOOL CGridCtrl::SetColumnCount(int nCols)
{
    if (nCols < 0) return FALSE;
    if (nCols == GetColumnCount()) return TRUE;
    BOOL bResult = TRUE;
    if (nCols < m_nFixedCols) m_nFixedCols = nCols;
    if (m_idCurrentCell.col >= nCols) SetFocusCell(-1, -1);
    const int addedCols = nCols - GetColumnCount();
    if (addedCols < 0 && !GetVirtualMode()) {
        // Runs over the columns about to go, from the new count up to the old one, before the rows
        // are shortened and lose the pointers.
        for (int row = 0; row < m_nRows; row++)
            for (int col = nCols; col < GetColumnCount(); col++) DestroyCell(row, col);
    }
    try {
        m_arColWidths.SetSize(nCols);
        if (!GetVirtualMode())
            for (int i = 0; i < m_nRows; i++)
                if (m_RowData[i]) m_RowData[i]->SetSize(nCols);
        // When shrinking, the old count lies above nCols and the loop does not run.
        const int start = m_nCols;
        for (int col = start; col < nCols; col++) {
            m_arColWidths[col] = static_cast<UINT>(m_cellFixedColDef.GetWidth());
            if (!GetVirtualMode())
                for (int row = 0; row < m_nRows; row++)
                    if (m_RowData[row]) m_RowData[row]->SetAt(col, CreateCell(row, col));
        }
    } catch (CMemoryException* e) {
        e->ReportError();
        e->Delete();
        bResult = FALSE;
    } catch (std::bad_alloc&) {
        bResult = FALSE;
    }
    m_nCols = nCols;
    m_colSizeIndex.Changed(std::min(nCols, nCols - addedCols));
    StructureChanged();
    ResetScrollBars();
    Refresh();
    return bResult;
}

// Turns rows at the top into fixed ones or back by changing the state flags of their cells, and
// resets their colours to the defaults. Asking for more fixed rows than there are rows enlarges
// the grid first.
BOOL CGridCtrl::SetFixedRowCount(int nFixedRows)
{
    if (m_nFixedRows == nFixedRows) return TRUE;
    if (nFixedRows < 0) return FALSE;
    ResetSelectedRange();
    if (nFixedRows > GetRowCount())
        if (!SetRowCount(nFixedRows)) return FALSE;
    if (!GetVirtualMode()) {
        if (nFixedRows > m_nFixedRows) {
            for (int i = m_nFixedRows; i < nFixedRows; i++)
                for (int j = 0; j < GetColumnCount(); j++) {
                    SetItemState(i, j, GetItemState(i, j) | GV_STATE_FIXED | GV_STATE_FIXEDROW);
                    SetItemBkColour(i, j, CLR_DEFAULT);
                    SetItemFgColour(i, j, CLR_DEFAULT);
                }
        } else {
            for (int i = nFixedRows; i < m_nFixedRows; i++) {
                // Cells in fixed columns remain fixed through their column and lose just the row
                // flag. Going from 2 fixed rows to 1 with 1 fixed column, cell (1, 0) keeps
                // GV_STATE_FIXED while (1, 1) and those to its right lose both flags.
                for (int j = 0; j < GetFixedColumnCount(); j++)
                    SetItemState(i, j, GetItemState(i, j) & ~GV_STATE_FIXEDROW);
                for (int j = GetFixedColumnCount(); j < GetColumnCount(); j++) {
                    SetItemState(i, j, GetItemState(i, j) & ~(GV_STATE_FIXED | GV_STATE_FIXEDROW));
                    SetItemBkColour(i, j, CLR_DEFAULT);
                    SetItemFgColour(i, j, CLR_DEFAULT);
                }
            }
        }
    }
    // Assigned last, because the loops above need the old count to know which rows change.
    m_nFixedRows = nFixedRows;
    Refresh();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols)
{
    if (m_nFixedCols == nFixedCols) return TRUE;
    if (nFixedCols < 0) return FALSE;
    // Growing comes first here, so the new columns already have cells when the loops below set
    // their flags.
    if (nFixedCols > GetColumnCount())
        if (!SetColumnCount(nFixedCols)) return FALSE;
    ResetSelectedRange();
    if (!GetVirtualMode()) {
        if (nFixedCols > m_nFixedCols) {
            for (int i = 0; i < GetRowCount(); i++)
                for (int j = m_nFixedCols; j < nFixedCols; j++) {
                    SetItemState(i, j, GetItemState(i, j) | GV_STATE_FIXED | GV_STATE_FIXEDCOL);
                    SetItemBkColour(i, j, CLR_DEFAULT);
                    SetItemFgColour(i, j, CLR_DEFAULT);
                }
        } else {
            // In the fixed rows the cells stay fixed through their row, so they lose only the
            // column flag and keep their colours.
            for (int i = 0; i < GetFixedRowCount(); i++)
                for (int j = nFixedCols; j < m_nFixedCols; j++)
                    SetItemState(i, j, GetItemState(i, j) & ~GV_STATE_FIXEDCOL);
            for (int i = GetFixedRowCount(); i < GetRowCount(); i++)
                for (int j = nFixedCols; j < m_nFixedCols; j++) {
                    SetItemState(i, j, GetItemState(i, j) & ~(GV_STATE_FIXED | GV_STATE_FIXEDCOL));
                    SetItemBkColour(i, j, CLR_DEFAULT);
                    SetItemFgColour(i, j, CLR_DEFAULT);
                }
        }
    }
    m_nFixedCols = nFixedCols;
    Refresh();
    return TRUE;
}

// Returns the new column's index or -1. A negative nColumn or one equal to the column count
// appends; an index inside the fixed columns is refused. With 1 fixed column out of 5, the
// positions 1 to 5 are accepted.
int CGridCtrl::InsertColumn(LPCTSTR strHeading, UINT nFormat, int nColumn)
{
    if (nColumn >= 0 && (nColumn < m_nFixedCols || nColumn > GetColumnCount())) return -1;
    ResetSelectedRange();
    // The heading is stored in row 0, so there must be one.
    if (m_nRows < 1) SetRowCount(1);
    try {
        if (nColumn < 0 || nColumn == GetColumnCount()) {
            nColumn = m_nCols;
            // A placeholder; the real width is measured from the heading further down.
            m_arColWidths.Add(0);
            if (!GetVirtualMode())
                for (int row = 0; row < m_nRows; row++) {
                    GridRow* pRow = m_RowData[row];
                    if (!pRow) return -1;
                    pRow->Add(CreateCell(row, nColumn));
                }
        } else {
            m_arColWidths.InsertAt(nColumn, static_cast<UINT>(0));
            if (!GetVirtualMode())
                for (int row = 0; row < m_nRows; row++) {
                    GridRow* pRow = m_RowData[row];
                    if (!pRow) return -1;
                    pRow->InsertAt(nColumn, CreateCell(row, nColumn));
                }
        }
    } catch (CMemoryException* e) {
        e->ReportError();
        e->Delete();
        return -1;
    }
    // The count must include the new column before its cells are addressed by index below.
    m_nCols++;
    if (!GetVirtualMode()) {
        SetItemText(0, nColumn, strHeading);
        for (int row = 0; row < m_nRows; row++) SetItemFormat(row, nColumn, nFormat);
    }
    // The cell measures the heading in its own way, and the column becomes as wide as that text;
    // without a cell the width is 0. In virtual mode the heading is not stored and serves only for
    // this measurement.
    CGridCellBase* pCell = GetCell(0, nColumn);
    m_arColWidths[nColumn] =
        pCell ? static_cast<UINT>(std::max(0L, static_cast<long>(pCell->GetTextExtent(strHeading).cx))) : 0;
    m_colSizeIndex.Changed(nColumn);
    ResetScrollBars();
    StructureChanged();
    return nColumn;
}

// Returns the new row's index or -1. Unlike InsertColumn, an index equal to the count is refused
// and a negative one is the way to append: with 1 fixed row out of 5, the positions 1 to 4 are
// accepted.
int CGridCtrl::InsertRow(LPCTSTR strHeading, int nRow)
{
    if (nRow >= 0 && (nRow < m_nFixedRows || nRow >= GetRowCount())) return -1;
    ResetSelectedRange();
    if (m_nCols < 1) SetColumnCount(1);
    try {
        if (nRow < 0) {
            nRow = m_nRows;
            m_arRowHeights.Add(0);
            if (!GetVirtualMode()) m_RowData.Add(new GridRow);
        } else {
            m_arRowHeights.InsertAt(nRow, static_cast<UINT>(0));
            if (!GetVirtualMode()) m_RowData.InsertAt(nRow, new GridRow);
        }
        // A new GridRow is empty; it needs its full length before SetAt can place cells in it.
        if (!GetVirtualMode()) m_RowData[nRow]->SetSize(m_nCols);
    } catch (CMemoryException* e) {
        e->ReportError();
        e->Delete();
        return -1;
    }
    m_nRows++;
    if (!GetVirtualMode()) {
        for (int col = 0; col < m_nCols; col++) {
            CGridCellBase* pCell = CreateCell(nRow, col);
            if (!pCell) return -1;
            m_RowData[nRow]->SetAt(col, pCell);
        }
        SetItemText(nRow, 0, strHeading);
    }
    // An empty heading gives no text to measure, so the row takes the height of the default
    // fixed-row cell.
    if (!strHeading || !*strHeading) {
        m_arRowHeights[nRow] = static_cast<UINT>(m_cellFixedRowDef.GetHeight());
    } else {
        CGridCellBase* pCell = GetCell(nRow, 0);
        m_arRowHeights[nRow] =
            pCell ? static_cast<UINT>(std::max(0L, static_cast<long>(pCell->GetTextExtent(strHeading).cy))) : 0;
    }
    m_rowSizeIndex.Changed(nRow);
    ResetScrollBars();
    StructureChanged();
    return nRow;
}

BOOL CGridCtrl::DeleteColumn(int nColumn)
{
    if (nColumn < 0 || nColumn >= GetColumnCount()) return FALSE;
    ResetSelectedRange();
    if (!GetVirtualMode()) {
        for (int row = 0; row < GetRowCount(); row++) {
            GridRow* pRow = m_RowData[row];
            if (!pRow) return FALSE;
            // The cell is deleted while its slot still exists; RemoveAt then closes the gap, and
            // later columns move down by one.
            DestroyCell(row, nColumn);
            pRow->RemoveAt(nColumn);
        }
    }
    m_arColWidths.RemoveAt(nColumn);
    m_colSizeIndex.Changed(nColumn);
    m_nCols--;
    // Deleting a fixed column leaves one fixed column fewer, so the next scrolled column does not
    // slip into the fixed area.
    if (nColumn < m_nFixedCols) m_nFixedCols--;
    ResetScrollBars();
    StructureChanged();
    return TRUE;
}

BOOL CGridCtrl::DeleteRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount()) return FALSE;
    ResetSelectedRange();
    if (!GetVirtualMode()) {
        GridRow* pRow = m_RowData[nRow];
        if (!pRow) return FALSE;
        for (int col = 0; col < GetColumnCount(); col++) DestroyCell(nRow, col);
        // Deletes the row object once its cells are gone; RemoveAt only takes the pointer out of
        // the array.
        delete pRow;
        m_RowData.RemoveAt(nRow);
    }
    m_arRowHeights.RemoveAt(nRow);
    m_rowSizeIndex.Changed(nRow);
    m_nRows--;
    if (nRow < m_nFixedRows) m_nFixedRows--;
    ResetScrollBars();
    StructureChanged();
    return TRUE;
}

BOOL CGridCtrl::DeleteNonFixedRows()
{
    ResetSelectedRange();
    const int nFixed = GetFixedRowCount();
    // Goes from the last row upwards, so a deletion does not shift the rows still to be deleted.
    for (int nRow = GetRowCount() - 1; nRow >= nFixed; nRow--) DeleteRow(nRow);
    return TRUE;
}

// Empties the grid completely, fixed rows and columns included, and sets the counts to zero. It
// stays usable: SetRowCount and SetColumnCount can fill it again.
BOOL CGridCtrl::DeleteAllItems()
{
    ResetSelectedRange();
    m_arColWidths.RemoveAll();
    m_arRowHeights.RemoveAll();
    m_rowSizeIndex.Changed();
    m_colSizeIndex.Changed();
    if (!GetVirtualMode()) {
        for (int row = 0; row < m_nRows; row++) {
            if (GridRow* pRow = m_RowData[row]) {
                // Uses the row's own length rather than m_nCols, so it frees what the row really
                // holds.
                for (int col = 0; col < pRow->GetSize(); col++) {
                    if (CGridCellBase* pCell = pRow->GetAt(col)) {
                        // DestroyCell without the selection: it is already empty.
                        delete pCell;
                        pRow->SetAt(col, nullptr);
                    }
                }
                delete pRow;
            }
        }
        m_RowData.RemoveAll();
    }
    m_idCurrentCell = CCellID(-1, -1);
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
    ResetScrollBars();
    StructureChanged();
    return TRUE;
}

// Empties the text of a range but keeps the cells. An invalid range is ignored.
void CGridCtrl::ClearCells(CCellRange Selection)
{
    if (!IsValid(Selection)) return;
    for (int row = Selection.GetMinRow(); row <= Selection.GetMaxRow(); row++) {
        // Rows of height 0 and columns of width 0 are hidden from the user, so their text is left
        // alone.
        if (m_arRowHeights[row] == 0) continue;
        for (int col = Selection.GetMinCol(); col <= Selection.GetMaxCol(); col++) {
            if (m_arColWidths[col] == 0) continue;
            ValidateAndModifyCellContents(row, col, L"");
        }
    }
    Refresh();
}

// Makes a cell of the current default class and hands it to the caller, who must store or delete
// it. The coordinates need not exist yet, as SetRowCount and InsertColumn call this before raising
// the counts.
CGridCellBase* CGridCtrl::CreateCell(int nRow, int nCol)
{
    // The derivation check is what makes the static_cast below valid.
    if (!m_pRtcDefault || !m_pRtcDefault->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) return nullptr;
    auto* pCell = static_cast<CGridCellBase*>(m_pRtcDefault->CreateObject());
    if (!pCell) return nullptr;
    pCell->SetGrid(this);
    pCell->SetCoords(nRow, nCol);
    // A cell in the corner passes both tests and carries the row flag as well as the column flag.
    if (nCol < m_nFixedCols) pCell->SetState(pCell->GetState() | GV_STATE_FIXED | GV_STATE_FIXEDCOL);
    if (nRow < m_nFixedRows) pCell->SetState(pCell->GetState() | GV_STATE_FIXED | GV_STATE_FIXEDROW);
    pCell->SetFormat(pCell->GetDefaultCell()->GetFormat());
    return pCell;
}

void CGridCtrl::DestroyCell(int nRow, int nCol)
{
    // Clearing the state takes the cell out of the selection, which has to happen while the cell
    // still exists.
    SetItemState(nRow, nCol, 0);
    if (nRow < m_RowData.GetSize() && m_RowData[nRow] && nCol < m_RowData[nRow]->GetSize()) {
        delete m_RowData[nRow]->GetAt(nCol);
        m_RowData[nRow]->SetAt(nCol, nullptr);
    }
}

// Puts the given cell in place without deleting the one it replaces; the caller has to keep hold
// of that one, as SetCellType does. A null pCell empties the slot.
BOOL CGridCtrl::SetCell(int nRow, int nCol, CGridCellBase* pCell)
{
    if (GetVirtualMode() || !IsValid(nRow, nCol)) return FALSE;
    GridRow* pRow = m_RowData[nRow];
    if (!pRow) return FALSE;
    if (pCell) pCell->SetCoords(nRow, nCol);
    pRow->SetAt(nCol, pCell);
    return TRUE;
}

BOOL CGridCtrl::SetCellType(int nRow, int nCol, CRuntimeClass* pRuntimeClass)
{
    if (GetVirtualMode() || !IsValid(nRow, nCol) || !pRuntimeClass ||
        !pRuntimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase)))
        return FALSE;
    auto* pNewCell = static_cast<CGridCellBase*>(pRuntimeClass->CreateObject());
    if (!pNewCell) return FALSE;
    CGridCellBase* pCurrCell = GetCell(nRow, nCol);
    // The new cell takes over the old one's contents by base-class assignment, so the old cell
    // must live until this is done.
    if (pCurrCell) *pNewCell = *pCurrCell;
    SetCell(nRow, nCol, pNewCell);
    delete pCurrCell;
    return TRUE;
}

// Affects cells created from now on; existing ones keep their class.
BOOL CGridCtrl::SetDefaultCellType(CRuntimeClass* pRuntimeClass)
{
    if (!pRuntimeClass || !pRuntimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) return FALSE;
    m_pRtcDefault = pRuntimeClass;
    return TRUE;
}

// Takes the constness off on purpose: callers may change the returned cell, and the change then
// shows in the cells that fall back to it.
CGridCellBase* CGridCtrl::GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const
{
    if (bFixedRow && bFixedCol) return const_cast<CGridDefaultCell*>(&m_cellFixedRowColDef);
    if (bFixedRow) return const_cast<CGridDefaultCell*>(&m_cellFixedRowDef);
    if (bFixedCol) return const_cast<CGridDefaultCell*>(&m_cellFixedColDef);
    return const_cast<CGridDefaultCell*>(&m_cellDefault);
}

void CGridCtrl::SetVirtualMode(BOOL bVirtual)
{
    // Runs while the old mode is still set, because DeleteAllItems frees the stored cells only
    // outside virtual mode. It also zeroes the counts, so they must be set again after a switch.
    DeleteAllItems();
    m_bVirtualMode = bVirtual;
    if (m_bVirtualMode) {
        SetEditable(FALSE);
        SetAutoSizeStyle(GV_AUTOSIZE_HEADER);
        SetFixedColumnSelection(FALSE);
        SetFixedRowSelection(FALSE);
        SetHeaderSort(FALSE);
    }
}

void CGridCtrl::SetFixedTextColor(COLORREF clr)
{
    m_cellFixedRowDef.SetTextClr(clr);
    m_cellFixedColDef.SetTextClr(clr);
    m_cellFixedRowColDef.SetTextClr(clr);
}

void CGridCtrl::SetFixedBkColor(COLORREF clr)
{
    m_cellFixedRowDef.SetBackClr(clr);
    m_cellFixedColDef.SetBackClr(clr);
    m_cellFixedRowColDef.SetBackClr(clr);
}

void CGridCtrl::SetGridLines(int nWhichLines)
{
    m_nGridLines = nWhichLines;
    Refresh();
}

void CGridCtrl::EnableSelection(BOOL bEnable)
{
    ResetSelectedRange();
    m_bEnableSelection = bEnable;
    ResetSelectedRange();
}

void CGridCtrl::SetListMode(BOOL bEnableListMode)
{
    ResetSelectedRange();
    SetSortColumn(-1);
    m_bListMode = bEnableListMode;
    SetFixedRowSelection(FALSE);
    Refresh();
}

// Repaints the old and the new header cell, as the mark moves from one to the other; -1 means no
// sort column.
void CGridCtrl::SetSortColumn(int nCol)
{
    if (m_nSortColumn >= 0) InvalidateCellRect(0, m_nSortColumn);
    m_nSortColumn = nCol;
    if (nCol >= 0) InvalidateCellRect(0, nCol);
}

}  // namespace KyUI
