#pragma once
// The header cell with a value filter: a drop button that opens a check list of "(Show All)" and the column's
// values, the chosen values, and the option bits that say whether the list is computed at every popup, whether
// every value is chosen and whether the filter is in force.
#include <vector>

#include "kyui/gridctrl/GridCell.h"

namespace KyUI {

namespace detail {
class CustomGridWnd;
}

// What a popup is about: the grid, the cell's column and row, and whether the cell lies in an outer column.
struct FilterTrackInfo {
    detail::CustomGridWnd* grid = nullptr;
    long column = 0;
    long row = 0;
    bool outerColumn = false;
};

class CExtGridCellHeaderFilter : public CGridCell {
    DECLARE_DYNCREATE(CExtGridCellHeaderFilter)
public:
    static constexpr unsigned char kRecompute = 0x01;
    static constexpr unsigned char kAllChosen = 0x02;
    static constexpr unsigned char kFilterActive = 0x10;

    CExtGridCellHeaderFilter();
    ~CExtGridCellHeaderFilter() override;
    using CGridCell::operator=;

    void TextSet(LPCTSTR text) { SetText(text); }
    BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
    // Room for the drop button beside the text.
    CSize GetCellExtent(CDC* pDC) override;
    // The drop button inside the cell rectangle.
    static CRect DropButtonRect(const CRect& cell);

    virtual CExtGridCellHeaderFilter* Clone(void* pAllocator = nullptr) const;
    // The popup opens: fills the list box; true when handled.
    virtual bool OnPopupListBoxInitContent(CCheckListBox& listBox, FilterTrackInfo& info);
    // An item of the popup was ticked or unticked by the user.
    virtual void OnPopupFilterListBoxItemCheckSet(int nItem, bool bTick, CCheckListBox& listBox, FilterTrackInfo& info);
    // True when a row whose cell in this column shows the text is filtered out.
    virtual bool OnQueryTextValueFilteredStateVF(LPCTSTR text) const;

    unsigned char m_nOptions = kAllChosen;
    std::vector<CString> m_arrChosen;
    bool m_bChosenSorted = false;
    std::vector<CString> m_arrCache;

protected:
    // Whether the text is among the chosen values (here by halving in string order).
    virtual bool IsChosen(const CString& text) const;
    // The column's values through the grid, into the list.
    bool ComputeValues(FilterTrackInfo& info, std::vector<CString>& values) const;
    void SortChosen();
    void CopyFilterState(const CExtGridCellHeaderFilter& other);
};

}  // namespace KyUI
