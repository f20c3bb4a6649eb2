// Searching cells by state, and sorting the rows by one column.
#include "kyui/gridctrl/GridCtrl.h"

#include <cwchar>
#include <cwctype>

namespace KyUI {

CCellID CGridCtrl::GetNextItem(CCellID& cell, int nFlags) const
{
    const int stateMask = nFlags & 0xFF;
    auto matches = [&](int row, int col) {
        const UINT state = GetItemState(row, col);
        UINT wanted = 0;
        if (stateMask & GV_NEXT_FOCUSED) wanted |= GV_STATE_FOCUSED;
        if (stateMask & GV_NEXT_SELECTED) wanted |= GV_STATE_SELECTED;
        if (stateMask & GV_NEXT_DROPHILITED) wanted |= GV_STATE_DROPHILITED;
        if (stateMask & GV_NEXT_READONLY) wanted |= GV_STATE_READONLY;
        if (stateMask & GV_NEXT_FIXED) wanted |= GV_STATE_FIXED;
        if (stateMask & GV_NEXT_MODIFIED) wanted |= GV_STATE_MODIFIED;
        if (stateMask & GV_NEXT_HALFSELECTED) wanted |= GV_STATE_HALFSELECTED;
        return (state & wanted) != 0;
    };
    if ((nFlags & GV_NEXT_ALL) == GV_NEXT_ALL) {
        int row = cell.row <= 0 ? GetFixedRowCount() : cell.row;
        int col = cell.col + 1 <= 0 ? GetFixedColumnCount() : cell.col + 1;
        for (; row < GetRowCount(); row++) {
            for (; col < GetColumnCount(); col++)
                if (matches(row, col)) return CCellID(row, col);
            col = GetFixedColumnCount();
        }
    } else if ((nFlags & GV_NEXT_BELOW) && (nFlags & GV_NEXT_TORIGHT)) {
        const int firstCol = cell.col + 1 <= 0 ? GetFixedColumnCount() : cell.col + 1;
        for (int row = cell.row <= 0 ? GetFixedRowCount() : cell.row; row < GetRowCount(); row++)
            for (int col = firstCol; col < GetColumnCount(); col++)
                if (matches(row, col)) return CCellID(row, col);
    } else if (nFlags & GV_NEXT_ABOVE) {
        for (int row = cell.row - 1; row >= GetFixedRowCount(); row--)
            if (matches(row, cell.col)) return CCellID(row, cell.col);
    } else if (nFlags & GV_NEXT_BELOW) {
        for (int row = cell.row + 1; row < GetRowCount(); row++)
            if (matches(row, cell.col)) return CCellID(row, cell.col);
    } else if (nFlags & GV_NEXT_TOLEFT) {
        for (int col = cell.col - 1; col >= GetFixedColumnCount(); col--)
            if (matches(cell.row, col)) return CCellID(cell.row, col);
    } else if (nFlags & GV_NEXT_TORIGHT) {
        for (int col = cell.col + 1; col < GetColumnCount(); col++)
            if (matches(cell.row, col)) return CCellID(cell.row, col);
    }
    return CCellID(-1, -1);
}

BOOL CGridCtrl::SortTextItems(int nCol, BOOL bAscending, LPARAM data)
{
    return SortItems(pfnCellTextCompare, nCol, bAscending, data);
}

BOOL CGridCtrl::SortItems(int nCol, BOOL bAscending, LPARAM data)
{
    return SortItems(m_pfnCompare ? m_pfnCompare : pfnCellTextCompare, nCol, bAscending, data);
}

BOOL CGridCtrl::SortItems(PFNLVCOMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data)
{
    SetSortColumn(nCol);
    SetSortAscending(bAscending);
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    return SortItems(pfnCompare, nCol, bAscending, data, GetFixedRowCount(), -1);
}

// A quicksort of rows low..high by the cells of one column. It recurses into the smaller part and loops on the
// larger, so that its depth stays logarithmic whatever the order; the order it gives is the plain recursion's.
// In virtual mode the cells are the owner's: nothing moves (the owner orders its own data).
BOOL CGridCtrl::SortItems(PFNLVCOMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data, int low, int high)
{
    if (nCol >= GetColumnCount()) return FALSE;
    if (high == -1) high = GetRowCount() - 1;
    if (high <= low) return FALSE;
    if (GetVirtualMode()) return TRUE;
    while (low < high) {
        int lo = low, hi = high;
        CGridCellBase* pMidCell = GetCell((low + high) / 2, nCol);
        const LPARAM pMid = reinterpret_cast<LPARAM>(pMidCell);
        auto cell = [&](int row) { return reinterpret_cast<LPARAM>(GetCell(row, nCol)); };
        while (lo <= hi) {
            if (bAscending)
                while (lo < high && pfnCompare(cell(lo), pMid, data) < 0) ++lo;
            else
                while (lo < high && pfnCompare(cell(lo), pMid, data) > 0) ++lo;
            if (bAscending)
                while (hi > low && pfnCompare(cell(hi), pMid, data) > 0) --hi;
            else
                while (hi > low && pfnCompare(cell(hi), pMid, data) < 0) --hi;
            if (lo <= hi) {
                if (pfnCompare(cell(lo), cell(hi), data) != 0) {
                    for (int col = 0; col < GetColumnCount(); col++) {
                        CGridCellBase* pCell = GetCell(lo, col);
                        SetCell(lo, col, GetCell(hi, col));
                        SetCell(hi, col, pCell);
                    }
                    const UINT nRowHeight = m_arRowHeights[lo];
                    m_arRowHeights[lo] = m_arRowHeights[hi];
                    m_arRowHeights[hi] = nRowHeight;
                    m_rowSizeIndex.Changed(lo);
                }
                ++lo;
                --hi;
            }
        }
        // The parts low..hi and lo..high are independent: the smaller one by recursion, the larger by the loop.
        if (hi - low < high - lo) {
            if (low < hi) SortItems(pfnCompare, nCol, bAscending, data, low, hi);
            if (!(lo < high)) break;
            low = lo;
        } else {
            if (lo < high) SortItems(pfnCompare, nCol, bAscending, data, lo, high);
            if (!(low < hi)) break;
            high = hi;
        }
    }
    return TRUE;
}

int pfnCellTextCompare(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    auto* pCell1 = reinterpret_cast<CGridCellBase*>(lParam1);
    auto* pCell2 = reinterpret_cast<CGridCellBase*>(lParam2);
    if (!pCell1 || !pCell2) return 0;
    return wcscmp(pCell1->GetText(), pCell2->GetText());
}

namespace {
// _wtol: leading white space, an optional sign and decimal digits; 0 without digits.
long WToL(const wchar_t* s)
{
    while (*s && std::iswspace(static_cast<wint_t>(*s))) s++;
    bool negative = false;
    if (*s == L'+' || *s == L'-') negative = *s++ == L'-';
    unsigned long value = 0;
    while (*s >= L'0' && *s <= L'9') value = value * 10 + static_cast<unsigned long>(*s++ - L'0');
    const int v = static_cast<int>(static_cast<unsigned int>(value));
    return negative ? -static_cast<long>(v) : v;
}
}  // namespace

int pfnCellNumericCompare(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    auto* pCell1 = reinterpret_cast<CGridCellBase*>(lParam1);
    auto* pCell2 = reinterpret_cast<CGridCellBase*>(lParam2);
    if (!pCell1 || !pCell2) return 0;
    const long nValue1 = WToL(pCell1->GetText()), nValue2 = WToL(pCell2->GetText());
    return nValue1 < nValue2 ? -1 : nValue1 == nValue2 ? 0 : 1;
}

}  // namespace KyUI
