// The header cell with a value filter, as a filtering grid offers it: the chosen values are kept in string order
// and found by halving.
#include "kyui/spreadsheet/GridCellHeaderFilter.h"

#include <algorithm>
#include <cwchar>

#include "kyui/spreadsheet/SpreadSheetGrid.h"

namespace KyUI {

IMPLEMENT_DYNCREATE(CExtGridCellHeaderFilter, CGridCell)

namespace {
bool ChosenLess(const CString& a, const CString& b)
{
    // Compares by character code, so "B" comes before "a". Sorting, binary search and insertion
    // must all use this one order, or a chosen value would not be found again.
    return std::wcscmp(a.GetString(), b.GetString()) < 0;
}
constexpr int kDropButtonWidth = 16;
}  // namespace

CExtGridCellHeaderFilter::CExtGridCellHeaderFilter() = default;

CExtGridCellHeaderFilter::~CExtGridCellHeaderFilter() = default;

CRect CExtGridCellHeaderFilter::DropButtonRect(const CRect& cell)
{
    CRect button(cell);
    // In a cell narrower than the button, the button begins at the cell's left edge. A cell from x
    // 0 to 100 gives 84 to 100, which the deflation turns into 85 to 99.
    button.left = std::max<LONG>(cell.left, cell.right - kDropButtonWidth);
    button.DeflateRect(1, 2);
    return button;
}

CSize CExtGridCellHeaderFilter::GetCellExtent(CDC* pDC)
{
    CSize size = CGridCell::GetCellExtent(pDC);
    // Reserves the button's width, so a column fitted to this extent still shows the whole header
    // text beside the button.
    size.cx += kDropButtonWidth;
    return size;
}

BOOL CExtGridCellHeaderFilter::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd)
{
    const CRect button = DropButtonRect(rect);
    // With too little room left for the triangle, the cell is drawn without a button and the text
    // gets the full rectangle.
    if (button.Width() <= 4 || button.Height() <= 4) return CGridCell::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
    // The text and the grid's sort arrow left of the drop button.
    CRect inner(rect);
    inner.right = std::max<LONG>(inner.left, button.left - 1);
    const BOOL drawn = CGridCell::Draw(pDC, nRow, nCol, inner, bEraseBkgnd);
    pDC->FillSolidRect(CRect(inner.right, rect.top, rect.right, rect.bottom), ::GetSysColor(COLOR_BTNFACE));
    // kFilterActive stays set after the first tick change, so kAllChosen has to be tested too:
    // with every value chosen no row is held back.
    const bool active = (m_nOptions & kFilterActive) && !(m_nOptions & kAllChosen);
    pDC->FillSolidRect(button, ::GetSysColor(COLOR_BTNFACE));
    pDC->Draw3dRect(button, ::GetSysColor(COLOR_3DHIGHLIGHT), ::GetSysColor(COLOR_3DSHADOW));
    // The drop triangle; dark blue while the filter holds rows back.
    CBrush arrow(active ? RGB(0, 0, 160) : ::GetSysColor(COLOR_BTNTEXT));
    CPen pen(PS_SOLID, 1, active ? RGB(0, 0, 160) : ::GetSysColor(COLOR_BTNTEXT));
    CBrush* pOldBrush = pDC->SelectObject(&arrow);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const int cx = button.CenterPoint().x, cy = button.CenterPoint().y;
    const POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    pDC->Polygon(tri, 3);
    // The old brush and pen go back before the local ones are destroyed, because a GDI object must
    // not be deleted while it is selected into a device context.
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    return drawn;
}

// Both Clone overrides copy through this method, so a new filter field that a copy should carry
// must be added here as well.
void CExtGridCellHeaderFilter::CopyFilterState(const CExtGridCellHeaderFilter& other)
{
    *static_cast<CGridCellBase*>(this) = other;
    m_nOptions = other.m_nOptions;
    m_arrChosen = other.m_arrChosen;
    m_bChosenSorted = other.m_bChosenSorted;
    m_arrCache = other.m_arrCache;
}

CExtGridCellHeaderFilter* CExtGridCellHeaderFilter::Clone(void*) const
{
    auto* pCell = new CExtGridCellHeaderFilter;
    pCell->CopyFilterState(*this);
    return pCell;
}

bool CExtGridCellHeaderFilter::ComputeValues(FilterTrackInfo& info, std::vector<CString>& values) const
{
    // Without a grid there is nothing to compute from, and the caller's list is left as it was.
    if (!info.grid) return false;
    values.clear();
    return info.outerColumn ? info.grid->OnGridFilterCalcPlainUniqueValuesForRow(values, info.row)
                            : info.grid->OnGridFilterCalcPlainUniqueValuesForColumn(values, info.column);
}

void CExtGridCellHeaderFilter::SortChosen()
{
    if (m_bChosenSorted) std::sort(m_arrChosen.begin(), m_arrChosen.end(), ChosenLess);
}

bool CExtGridCellHeaderFilter::IsChosen(const CString& text) const
{
    // Correct only while m_arrChosen is in ChosenLess order; a class that keeps another order has
    // to override this.
    return std::binary_search(m_arrChosen.begin(), m_arrChosen.end(), text, ChosenLess);
}

bool CExtGridCellHeaderFilter::OnPopupListBoxInitContent(CCheckListBox& listBox, FilterTrackInfo& info)
{
    // The grid gets the first chance to fill the list; only when it declines are the items built
    // here.
    if (info.grid && info.grid->OnGridCellPopupListBoxInitContent(listBox, info)) return true;
    listBox.SetItemData(listBox.AddString(L"(Show All)"), 1);
    std::vector<CString> temporary;
    // With kRecompute the values go into a temporary list at each opening. Otherwise they go into
    // m_arrCache, which later openings reuse unless it is empty.
    const bool recompute = (m_nOptions & kRecompute) != 0;
    const std::vector<CString>* values = &m_arrCache;
    if (recompute || m_arrCache.empty()) {
        std::vector<CString>& target = recompute ? temporary : m_arrCache;
        if (!ComputeValues(info, target)) return false;
        values = &target;
    }
    // While everything is chosen, the chosen list is refreshed from the full value list, so
    // unticking one item later removes just that value.
    if (m_nOptions & kAllChosen) {
        m_arrChosen = *values;
        SortChosen();
    }
    for (const CString& value : *values) {
        const int index = listBox.AddString(value);
        // The item data holds the tick state, 1 or 0; the grid copies it to the visible check
        // marks afterwards.
        listBox.SetItemData(index, (m_nOptions & kAllChosen) || IsChosen(value) ? 1 : 0);
    }
    listBox.SelectString(-1, GetText());
    // Item 0 counts as ticked only if the two lists are equally long: 4 chosen out of 5 values
    // gives 0.
    listBox.SetItemData(0, m_arrChosen.size() == values->size() ? 1 : 0);
    return true;
}

void CExtGridCellHeaderFilter::OnPopupFilterListBoxItemCheckSet(int nItem, bool bTick, CCheckListBox& listBox,
                                                                FilterTrackInfo& info)
{
    listBox.SetItemData(nItem, bTick ? 1 : 0);
    const int nCount = listBox.GetCount();
    m_nOptions |= kFilterActive;
    // Item 0 stands for all values: ticking it chooses the complete list, unticking it leaves none
    // chosen, and the other items follow.
    if (nItem == 0) {
        m_arrChosen.clear();
        if (bTick) {
            if (m_nOptions & kRecompute) {
                if (!ComputeValues(info, m_arrChosen)) return;
            } else {
                m_arrChosen = m_arrCache;
            }
            SortChosen();
            m_nOptions |= kAllChosen;
        } else {
            m_nOptions &= static_cast<unsigned char>(~kAllChosen);
        }
        for (int i = 1; i < nCount; i++) listBox.SetItemData(i, bTick ? 1 : 0);
        return;
    }
    CString text;
    listBox.GetText(nItem, text);
    if (bTick) {
        if (m_arrChosen.empty()) m_bChosenSorted = true;
        const auto at = std::lower_bound(m_arrChosen.begin(), m_arrChosen.end(), text, ChosenLess);
        // Inserting at the lower bound keeps the order, and the equality test keeps a value from
        // being entered twice.
        if (at == m_arrChosen.end() || *at != text) m_arrChosen.insert(at, text);
    } else {
        const auto at = std::find(m_arrChosen.begin(), m_arrChosen.end(), text);
        if (at != m_arrChosen.end()) m_arrChosen.erase(at);
    }
    bool all = true;
    // Stops at the first unticked item; item 0 is left out because its state is derived from the
    // others.
    for (int i = 1; i < nCount && all; i++) all = listBox.GetItemData(i) != 0;
    if (all)
        m_nOptions |= kAllChosen;
    else
        m_nOptions &= static_cast<unsigned char>(~kAllChosen);
    listBox.SetItemData(0, all ? 1 : 0);
}

bool CExtGridCellHeaderFilter::OnQueryTextValueFilteredStateVF(LPCTSTR text) const
{
    // True means the row is to be hidden. With "a" and "c" chosen, "b" gives true and "a" gives
    // false; a null text is tested as the empty text.
    if (!(m_nOptions & kFilterActive) || (m_nOptions & kAllChosen)) return false;
    return !IsChosen(CString(text ? text : L""));
}

}  // namespace KyUI
