// Items of the grid: cell contents through the grid, virtual-mode cells asked of the owner, the owner's
// notifications and the modified flags.
#include "kyui/gridctrl/GridCtrl.h"

#include <cstring>

namespace KyUI {

// Every getter and setter here reaches its cell through GetCell, which finds a stored cell or, in
// virtual mode, fills one shared cell from the owner's answer to a display request. The setters
// report failure in virtual mode, where contents belong to the owner, but the selection lives in a
// map beside the cells and changes in both modes. Edits of text, data and image go through
// SetModified, which marks the grid and calls back into SetItemState to flag the cell.
// Notifications go to the owner window as WM_NOTIFY and yield 0 when there is no window to send
// from or to.
CGridCellBase* CGridCtrl::GetCell(int nRow, int nCol) const
{
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols) return nullptr;
    if (!GetVirtualMode()) {
        GridRow* pRow = m_RowData[nRow];
        return pRow ? pRow->GetAt(nCol) : nullptr;
    }
    // One request record and one cell for every grid: refilled by each call.
    static GV_DISPINFO gvdi;
    // In virtual mode the caller gets a pointer to this one cell, so it holds good only until the
    // next virtual GetCell on any grid. Two pointers held side by side would show the same
    // contents; copy what is needed before asking for another cell.
    static CGridCell cell;
    // The default cell of the same zone seeds the request, so a field the owner leaves alone keeps
    // the default look. With one fixed row and no fixed columns, cell (0, 3) starts from the
    // fixed-row default.
    CGridCellBase* pDefault = GetDefaultCell(nRow < m_nFixedRows, nCol < m_nFixedCols);
    gvdi.item.row = nRow;
    gvdi.item.col = nCol;
    gvdi.item.mask = GV_MASK_ALL;
    // The state is rebuilt from zero on each call out of the selection, the fixed counts and the
    // focus, since the record still holds the bits of the cell asked for before. A corner cell
    // ends up with the fixed, fixed-row and fixed-column bits together.
    gvdi.item.nState = 0;
    gvdi.item.nFormat = pDefault->GetFormat();
    gvdi.item.iImage = pDefault->GetImage();
    gvdi.item.crBkClr = pDefault->GetBackClr();
    gvdi.item.crFgClr = pDefault->GetTextClr();
    gvdi.item.lParam = pDefault->GetData();
    if (const LOGFONT* plf = pDefault->GetFont()) gvdi.item.lfFont = *plf;
    gvdi.item.nMargin = pDefault->GetMargin();
    // Without this an owner that gives no text for the cell would show the text of the cell
    // requested before it.
    gvdi.item.strText.Empty();
    if (IsCellSelected(nRow, nCol)) gvdi.item.nState |= GV_STATE_SELECTED;
    if (nRow < m_nFixedRows) gvdi.item.nState |= GV_STATE_FIXED | GV_STATE_FIXEDROW;
    if (nCol < m_nFixedCols) gvdi.item.nState |= GV_STATE_FIXED | GV_STATE_FIXEDCOL;
    if (GetFocusCell() == CCellID(nRow, nCol)) gvdi.item.nState |= GV_STATE_FOCUSED;
    // A callback replaces the notification to the owner. Either one fills the record in place
    // before returning, so the answer can be read straight after.
    if (m_pfnCallback)
        m_pfnCallback(&gvdi, m_lParam);
    else
        SendDisplayRequestToParent(&gvdi);
    cell.SetState(gvdi.item.nState);
    cell.SetImage(gvdi.item.iImage);
    cell.SetFormat(gvdi.item.nFormat);
    cell.SetBackClr(gvdi.item.crBkClr);
    cell.SetTextClr(gvdi.item.crFgClr);
    cell.SetData(gvdi.item.lParam);
    // The default cell's own font when the owner kept it (its font object is made once).
    const LOGFONT* plfDefault = pDefault->GetFont();
    // The comparison covers the whole LOGFONT byte by byte, so a record that differs anywhere,
    // even behind the end of the face name, counts as a font of its own.
    cell.SetFont(plfDefault && memcmp(plfDefault, &gvdi.item.lfFont, sizeof(LOGFONT)) == 0 ? nullptr
                                                                                           : &gvdi.item.lfFont);
    cell.SetMargin(gvdi.item.nMargin);
    cell.SetText(gvdi.item.strText);
    // The shared cell may have served another grid last, so it is tied to this grid anew on each
    // call.
    cell.SetGrid(const_cast<CGridCtrl*>(this));
    return &cell;
}

// Copies just the fields whose mask bit is set, so a caller fills in those members and leaves the
// rest unset. The state goes through SetItemState rather than straight to the cell, which keeps
// the selection map in step with the selected bit.
BOOL CGridCtrl::SetItem(const GV_ITEM* pItem)
{
    if (!pItem || GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(pItem->row, pItem->col);
    if (!pCell) return FALSE;
    SetModified(TRUE, pItem->row, pItem->col);
    if (pItem->mask & GV_MASK_TEXT) pCell->SetText(pItem->strText);
    if (pItem->mask & GV_MASK_PARAM) pCell->SetData(pItem->lParam);
    if (pItem->mask & GV_MASK_IMAGE) pCell->SetImage(pItem->iImage);
    if (pItem->mask & GV_MASK_STATE) SetItemState(pItem->row, pItem->col, pItem->nState);
    if (pItem->mask & GV_MASK_FORMAT) pCell->SetFormat(pItem->nFormat);
    if (pItem->mask & GV_MASK_BKCLR) pCell->SetBackClr(pItem->crBkClr);
    if (pItem->mask & GV_MASK_FGCLR) pCell->SetTextClr(pItem->crFgClr);
    if (pItem->mask & GV_MASK_FONT) pCell->SetFont(&pItem->lfFont);
    if (pItem->mask & GV_MASK_MARGIN) pCell->SetMargin(pItem->nMargin);
    return TRUE;
}

// Row, column and mask are input, the remaining members output. Members without their mask bit
// stay as the caller left them, and so does the font when the cell reports none. It works in
// virtual mode too, where each call asks the owner.
BOOL CGridCtrl::GetItem(GV_ITEM* pItem)
{
    if (!pItem) return FALSE;
    CGridCellBase* pCell = GetCell(pItem->row, pItem->col);
    if (!pCell) return FALSE;
    if (pItem->mask & GV_MASK_TEXT) pItem->strText = GetItemText(pItem->row, pItem->col);
    if (pItem->mask & GV_MASK_PARAM) pItem->lParam = pCell->GetData();
    if (pItem->mask & GV_MASK_IMAGE) pItem->iImage = pCell->GetImage();
    if (pItem->mask & GV_MASK_STATE) pItem->nState = pCell->GetState();
    if (pItem->mask & GV_MASK_FORMAT) pItem->nFormat = pCell->GetFormat();
    if (pItem->mask & GV_MASK_BKCLR) pItem->crBkClr = pCell->GetBackClr();
    if (pItem->mask & GV_MASK_FGCLR) pItem->crFgClr = pCell->GetTextClr();
    if (pItem->mask & GV_MASK_FONT)
        if (const LOGFONT* plf = pCell->GetFont()) pItem->lfFont = *plf;
    if (pItem->mask & GV_MASK_MARGIN) pItem->nMargin = pCell->GetMargin();
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCTSTR str)
{
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    pCell->SetText(str);
    SetModified(TRUE, nRow, nCol);
    return TRUE;
}

// The text is copied into a string of its own, so it outlives the next refill of the shared
// virtual cell. A position outside the grid gives an empty string.
CString CGridCtrl::GetItemText(int nRow, int nCol) const
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? CString(pCell->GetText()) : CString();
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam)
{
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    pCell->SetData(lParam);
    SetModified(TRUE, nRow, nCol);
    return TRUE;
}

// A missing cell also gives 0, so the result alone cannot tell it from a cell whose data is 0.
LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetData() : 0;
}

BOOL CGridCtrl::SetItemImage(int nRow, int nCol, int iImage)
{
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    SetModified(TRUE, nRow, nCol);
    pCell->SetImage(iImage);
    return TRUE;
}

// A missing cell gives -1 and not 0, because 0 is a usable image index.
int CGridCtrl::GetItemImage(int nRow, int nCol) const
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetImage() : -1;
}

// The state replaces the old one entirely, so a caller that wants to change one bit reads the
// state first, as SetModified does. In virtual mode the return is FALSE even though the selection
// may have changed.
BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state)
{
    // The map is settled before the virtual-mode return because a virtual cell stores no state:
    // GetCell derives its selected bit from the selection.
    const BOOL bSelected = IsCellSelected(nRow, nCol);
    const long long key = SelectionKey(nRow, nCol);
    if (bSelected && !(state & GV_STATE_SELECTED))
        m_SelectedCellMap.erase(key);
    else if (!bSelected && (state & GV_STATE_SELECTED))
        m_SelectedCellMap[key] = CCellID(nRow, nCol);
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    pCell->SetState(state);
    return TRUE;
}

UINT CGridCtrl::GetItemState(int nRow, int nCol) const
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetState() : 0;
}

BOOL CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat)
{
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    pCell->SetFormat(nFormat);
    return TRUE;
}

UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetFormat() : 0;
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr)
{
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    pCell->SetBackClr(cr);
    return TRUE;
}

COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetBackClr() : 0;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr)
{
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    pCell->SetTextClr(cr);
    return TRUE;
}

COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetTextClr() : 0;
}

BOOL CGridCtrl::SetItemFont(int nRow, int nCol, const LOGFONT* plf)
{
    if (GetVirtualMode()) return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return FALSE;
    pCell->SetFont(plf);
    return TRUE;
}

// A missing cell falls back to the default font of its zone. An index of -1 lies below the fixed
// count and so counts as fixed.
const LOGFONT* CGridCtrl::GetItemFont(int nRow, int nCol)
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell) return GetDefaultCell(nRow < GetFixedRowCount(), nCol < GetFixedColumnCount())->GetFont();
    return pCell->GetFont();
}

BOOL CGridCtrl::IsItemEditing(int nRow, int nCol)
{
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->IsEditing() : FALSE;
}

void CGridCtrl::SetModified(BOOL bModified, int nRow, int nCol)
{
    // A change in the sorted column may break its order, and a negative column stands for all of
    // them, so the sort mark is dropped. This happens when the flag is being cleared as well.
    if (nCol < 0 || nCol == GetSortColumn()) SetSortColumn(-1);
    if (nRow >= 0 && nCol >= 0) {
        if (bModified) {
            SetItemState(nRow, nCol, GetItemState(nRow, nCol) | GV_STATE_MODIFIED);
            m_bModified = TRUE;
        } else {
            // Clearing one cell leaves the grid's own flag alone, since other cells may still be
            // modified.
            SetItemState(nRow, nCol, GetItemState(nRow, nCol) & ~GV_STATE_MODIFIED);
        }
    } else {
        m_bModified = bModified;
    }
    // Once the grid is unmodified no cell may keep the flag. SetModified(FALSE, -1, -1) clears the
    // grid and sweeps all cells, while SetModified(FALSE, 2, 3) on a modified grid clears just
    // that cell. Virtual mode skips the sweep, which would ask the owner for every cell and write
    // into the shared one.
    if (!m_bModified && !GetVirtualMode()) {
        for (int row = 0; row < GetRowCount(); row++)
            for (int col = 0; col < GetColumnCount(); col++)
                if (CGridCellBase* pCell = GetCell(row, col); pCell && (pCell->GetState() & GV_STATE_MODIFIED))
                    pCell->SetState(pCell->GetState() & ~GV_STATE_MODIFIED);
    }
}

// With both indexes at 0 or above the answer is the cell's flag; a negative one asks about the
// grid as a whole.
BOOL CGridCtrl::GetModified(int nRow, int nCol)
{
    if (nRow >= 0 && nCol >= 0) return (GetItemState(nRow, nCol) & GV_STATE_MODIFIED) == GV_STATE_MODIFIED;
    return m_bModified;
}

namespace {
CWnd* NotifyTarget(const CWnd* grid)
{
    CWnd* owner = grid->GetOwner();
    return owner && owner->GetSafeHwnd() ? owner : nullptr;
}
}  // namespace

// SendMessage returns only after the owner has handled the notification, so the record can live on
// the stack. The owner must not keep its address.
LRESULT CGridCtrl::SendMessageToParent(int nRow, int nCol, int nMessage) const
{
    if (!m_hWnd) return 0;
    CWnd* pOwner = NotifyTarget(this);
    if (!pOwner) return 0;
    NM_GRIDVIEW nmgv;
    nmgv.iRow = nRow;
    nmgv.iColumn = nCol;
    nmgv.hdr.hwndFrom = m_hWnd;
    nmgv.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nmgv.hdr.code = static_cast<UINT>(nMessage);
    return pOwner->SendMessage(WM_NOTIFY, nmgv.hdr.idFrom, reinterpret_cast<LPARAM>(&nmgv));
}

LRESULT CGridCtrl::SendDisplayRequestToParent(GV_DISPINFO* pDisplayInfo) const
{
    if (!m_hWnd) return 0;
    CWnd* pOwner = NotifyTarget(this);
    if (!pOwner) return 0;
    pDisplayInfo->hdr.hwndFrom = m_hWnd;
    pDisplayInfo->hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    // The wide code is named outright, so the owner sees the same code whatever character set the
    // build uses.
    pDisplayInfo->hdr.code = LVN_GETDISPINFOW;
    return pOwner->SendMessage(WM_NOTIFY, pDisplayInfo->hdr.idFrom, reinterpret_cast<LPARAM>(pDisplayInfo));
}

// Tells the owner which range is about to be needed, so that it can load those rows ahead of the
// single display requests.
LRESULT CGridCtrl::SendCacheHintToParent(const CCellRange& range) const
{
    if (!m_hWnd) return 0;
    CWnd* pOwner = NotifyTarget(this);
    if (!pOwner) return 0;
    GV_CACHEHINT CacheHint;
    CacheHint.hdr.hwndFrom = m_hWnd;
    CacheHint.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    CacheHint.hdr.code = LVN_ODCACHEHINT;
    CacheHint.range = range;
    return pOwner->SendMessage(WM_NOTIFY, CacheHint.hdr.idFrom, reinterpret_cast<LPARAM>(&CacheHint));
}

}  // namespace KyUI
