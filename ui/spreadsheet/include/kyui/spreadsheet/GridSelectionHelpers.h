#pragma once
// The spreadsheet grid's row selection as range sets, and the keeper that holds it across a sort by model rows.
#include <unordered_set>
#include <vector>

#include <afxwin.h>

namespace KyUI {

class SpreadSheetGrid;

// One range per listed row, in list order, from column 0 to columnCount - 1.
CExtGR2D MakeRowRangeSet(const std::vector<int>& rows, int columnCount);

namespace detail {

class SortSelectionKeeper {
public:
    explicit SortSelectionKeeper(SpreadSheetGrid* grid) : m_grid(grid) {}
    // Remembers the model rows of the selected rows and clears the selection and the focus.
    void RememberSelection();
    // Selects the displayed rows that show remembered model rows, then forgets them.
    void RestoreSelection();
    bool HoldsRows() const { return !m_rows.empty(); }

private:
    SpreadSheetGrid* m_grid;
    std::unordered_set<int> m_rows;
};

// True while the keeper holds remembered rows (a sort is moving the selection).
bool IsCallbackSet(const SortSelectionKeeper& keeper);

}  // namespace detail
}  // namespace KyUI
