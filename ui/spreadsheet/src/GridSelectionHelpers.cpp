// Row range sets and the sort selection keeper of the spreadsheet grid.
#include "kyui/spreadsheet/GridSelectionHelpers.h"

#include "kyui/spreadsheet/SpreadSheetGrid.h"

namespace KyUI {

CExtGR2D MakeRowRangeSet(const std::vector<int>& rows, int columnCount)
{
    CExtGR2D ranges;
    // One rectangle per row with inclusive edges: rows 2 and 5 with three columns give (0, 2, 2,
    // 2) and (0, 5, 2, 5).
    ranges.SetSize(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); i++)
        ranges.SetAt(static_cast<int>(i), CRect(0, rows[i], columnCount - 1, rows[i]));
    return ranges;
}

namespace detail {

void SortSelectionKeeper::RememberSelection()
{
    // The model rows have to be noted before SelectionUnset below, which empties the selection
    // they are read from.
    for (const int row : m_grid->SelectedRows())
        if (const boost::optional<int> model = m_grid->GetOriginalRowIndex(row)) m_rows.insert(*model);
    m_grid->SelectionUnset(false, true);
    m_grid->FocusUnset(false);
}

void SortSelectionKeeper::RestoreSelection()
{
    std::vector<int> rows;
    // Walks the rows in their new order, so the list of positions comes out ascending.
    for (int i = 0; i < m_grid->RowCountGet(); i++) {
        const boost::optional<int> model = m_grid->GetOriginalRowIndex(i);
        if (model && m_rows.count(*model)) rows.push_back(i);
    }
    m_grid->SetSelectionRange(rows, m_grid->ColumnCountGet(), true);
    // Emptied only after the selection is set, because OnGbwSelectionChanged stays silent while
    // the keeper holds rows.
    m_rows.clear();
}

bool IsCallbackSet(const SortSelectionKeeper& keeper)
{
    return keeper.HoldsRows();
}

}  // namespace detail
}  // namespace KyUI
