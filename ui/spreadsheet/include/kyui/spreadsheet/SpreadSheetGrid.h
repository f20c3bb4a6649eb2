#pragma once
// The spreadsheet grid: one fixed header row of filter cells with the model's header names and one row per
// shown model row. Displayed row r is grid row r + 1; every data cell carries its model row, so sorting and
// filtering can move rows freely.
#include <boost/optional.hpp>
#include <memory>
#include <string>
#include <vector>

#include "kyui/gridctrl/GridCtrl.h"
#include "kyui/spreadsheet/GridCellHeaderFilter.h"
#include "kyui/spreadsheet/GridCellVariant.h"
#include "kyui/spreadsheet/GridSelectionHelpers.h"
#include "kyui/spreadsheet/SpreadSheetModel.h"

namespace KyUI {

class SpreadSheetGrid;

namespace detail {

// The grid the spreadsheet stands on, with the hooks of a filtering grid: the distinct values of a column for a
// filter popup and the popup's own initialisation.
class CustomGridWnd : public CGridCtrl {
public:
    CustomGridWnd();
    ~CustomGridWnd() override;
    // The distinct texts of the column's data cells in string order; true when computed.
    virtual bool OnGridFilterCalcPlainUniqueValuesForColumn(std::vector<CString>& values, long column);
    virtual bool OnGridFilterCalcPlainUniqueValuesForRow(std::vector<CString>& values, long row);
    // A chance for the grid to fill a filter popup itself; true when it did.
    virtual bool OnGridCellPopupListBoxInitContent(CCheckListBox& listBox, FilterTrackInfo& info);
};

class CustomGridCellHeaderFilter : public CExtGridCellHeaderFilter {
    DECLARE_DYNCREATE(CustomGridCellHeaderFilter)
public:
    CustomGridCellHeaderFilter();
    ~CustomGridCellHeaderFilter() override;
    using CExtGridCellHeaderFilter::operator=;

    CExtGridCellHeaderFilter* Clone(void* pAllocator = nullptr) const override;
    bool OnPopupListBoxInitContent(CCheckListBox& listBox, FilterTrackInfo& info) override;
    void OnPopupFilterListBoxItemCheckSet(int nItem, bool bTick, CCheckListBox& listBox,
                                          FilterTrackInfo& info) override;
    bool OnQueryTextValueFilteredStateVF(LPCTSTR text) const override;

    bool m_bDefaultFilter = true;
    SpreadSheetGrid* m_pGrid = nullptr;

protected:
    // The typed list is not in string order: chosen values are found by a linear, exact comparison.
    bool IsChosen(const CString& text) const override;
};

}  // namespace detail

class SpreadSheetGrid : public CExtNSB<CExtPPVW<detail::CustomGridWnd>> {
public:
    SpreadSheetGrid();
    ~SpreadSheetGrid() override;

    void Initialize(std::shared_ptr<SpreadSheetModel> model);
    void Reset();
    std::shared_ptr<SpreadSheetModel> GetModel() const { return m_model; }
    std::wstring GetValue(int row, int column) const;
    // Each displayed row holding a selected cell, once, ascending.
    std::vector<int> SelectedRows() const;
    bool SetSelectionRange(const std::vector<int>& rows, int columnCount, bool redraw);
    boost::optional<int> GetOriginalRowIndex(int row) const;
    boost::optional<int> GetCurrentRowIndex(int modelRow) const;

    // The members of a filtering grid that the model's hooks use, in displayed rows.
    int RowCountGet() const { return std::max(GetRowCount() - 1, 0); }
    int ColumnCountGet() const { return GetColumnCount(); }
    bool SelectionRangeSet(const CExtGR2D& ranges, bool redraw);
    void SelectionUnset(bool bSelectionChanged, bool redraw);
    void FocusUnset(bool redraw);
    // The cell at a column and row; row type -1 is the header row, 0 a displayed data row.
    CGridCellBase* GridCellGet(long column, long row, int columnType = 0, int rowType = 0) const;
    // Sets the text of a displayed data cell.
    void SetDisplayedText(int row, int column, const std::wstring& text);

    bool OnGridFilterCalcPlainUniqueValuesForColumn(std::vector<CString>& values, long column) override;
    // Sorts the rows by a column (what a header click does), keeping the selected model rows selected.
    void SortByColumn(int column, bool ascending);
    // Opens the filter popup of a column under its header cell; closes it.
    void OpenFilterPopup(int column);
    void CloseFilterPopup();
    CCheckListBox* GetFilterPopup() const { return m_pFilterPopup; }
    // The shown rows anew from the model: those that every filter passes, in the current sort order.
    void ApplyFilters();

protected:
    virtual void OnGbwSelectionChanged();
    virtual void OnDataProviderSortEnter();
    virtual void OnDataProviderSortLeave();
    virtual bool OnGbwAnalyzeCellMouseClickEvent(UINT nChar, UINT nRepCnt, UINT nFlags, CPoint point);
    void OnFixedRowClick(CCellID& cell) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnItemChangedReflect(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    detail::CustomGridCellHeaderFilter* CreateCellHeader(int column);
    CExtGridCellVariant* CreateCellVariant(int row, int column) const;
    // Fills the data rows with the model rows, in parallel; true per column that holds a number.
    std::vector<char> FillRows(const std::vector<int>& modelRows);
    void FitColumns();
    void SortRows(int column, bool ascending);
    void OnFilterCheckChange();

    std::shared_ptr<SpreadSheetModel> m_model;
    std::unique_ptr<detail::SortSelectionKeeper> m_selectionKeeper;
    std::vector<detail::CustomGridCellHeaderFilter*> m_headerCells;
    std::vector<std::wstring> m_headerNames;
    std::vector<int> m_lastReported;
    CCheckListBox* m_pFilterPopup = nullptr;
    // The popup's window: the popup is a child that goes (and deletes itself) with the grid's window.
    HWND m_hFilterPopup = nullptr;
    int m_nPopupColumn = -1;
};

}  // namespace KyUI
