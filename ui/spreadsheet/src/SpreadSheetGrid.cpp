// The spreadsheet grid: a model's rows shown under a header of filter cells, sorted by a header click with the
// selected model rows kept, filtered from the header popups, and the model told of clicks, keys and selection.
#include "kyui/spreadsheet/SpreadSheetGrid.h"
#include "kyfoundation/ParallelPolicy.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <numeric>
#include <set>
#include <string_view>
#include <vector>

namespace KyUI {

namespace {

// OnCommand recognises the popup's notifications by this control id.
constexpr UINT kFilterPopupId = 0x7FFD;

bool StringLess(const CString& a, const CString& b)
{
    return std::wcscmp(a.GetString(), b.GetString()) < 0;
}

std::wstring ValueText(const SpreadSheetValue& value)
{
    // Gives the same text that VariantAssign puts into a cell, so filter lists, chosen values and
    // displayed cells can be compared as strings; 3.0 is "3" in all of them.
    if (value.which() == 0) return boost::get<std::wstring>(value);
    return CExtGridCellVariant::NumberText(boost::get<double>(value));
}

// A data cell as the spreadsheet's cell (the default cell type), or null.
const CExtGridCellVariant* VariantOf(const CGridCellBase* cell)
{
    if (!cell) return nullptr;
    // The exact class test settles the usual case cheaply; the dynamic_cast is left for cells of a
    // derived class.
    if (cell->GetRuntimeClass() == RUNTIME_CLASS(CExtGridCellVariant))
        return static_cast<const CExtGridCellVariant*>(cell);
    return dynamic_cast<const CExtGridCellVariant*>(cell);
}

}  // namespace

namespace detail {

CustomGridWnd::CustomGridWnd() = default;

CustomGridWnd::~CustomGridWnd() = default;

bool CustomGridWnd::OnGridFilterCalcPlainUniqueValuesForColumn(std::vector<CString>& values, long column)
{
    if (column < 0 || column >= GetColumnCount()) return false;
    // The set removes duplicates and sorts in one go. Starting at the fixed row count keeps the
    // header text out of the list.
    std::set<CString, decltype(&StringLess)> unique(&StringLess);
    for (int row = GetFixedRowCount(); row < GetRowCount(); row++)
        unique.insert(GetItemText(row, static_cast<int>(column)));
    values.assign(unique.begin(), unique.end());
    return true;
}

bool CustomGridWnd::OnGridFilterCalcPlainUniqueValuesForRow(std::vector<CString>& values, long row)
{
    if (row < 0 || row >= GetRowCount()) return false;
    std::set<CString, decltype(&StringLess)> unique(&StringLess);
    for (int col = GetFixedColumnCount(); col < GetColumnCount(); col++)
        unique.insert(GetItemText(static_cast<int>(row), col));
    values.assign(unique.begin(), unique.end());
    return true;
}

bool CustomGridWnd::OnGridCellPopupListBoxInitContent(CCheckListBox&, FilterTrackInfo&)
{
    // Returning false leaves the filling of the popup to the header cell.
    return false;
}

IMPLEMENT_DYNCREATE(CustomGridCellHeaderFilter, CExtGridCellHeaderFilter)

CustomGridCellHeaderFilter::CustomGridCellHeaderFilter() = default;

CustomGridCellHeaderFilter::~CustomGridCellHeaderFilter() = default;

// A clone made for a grid's cells is one of ours with the default fields: it behaves as the plain filter cell
// and clears no grid's selection.
CExtGridCellHeaderFilter* CustomGridCellHeaderFilter::Clone(void* pAllocator) const
{
    // Without an allocator the copy is a plain CExtGridCellHeaderFilter and not an object of this
    // class.
    if (!pAllocator) return CExtGridCellHeaderFilter::Clone(nullptr);
    auto* pCell = new CustomGridCellHeaderFilter;
    pCell->CopyFilterState(*this);
    return pCell;
}

bool CustomGridCellHeaderFilter::OnPopupListBoxInitContent(CCheckListBox& listBox, FilterTrackInfo& info)
{
    return CExtGridCellHeaderFilter::OnPopupListBoxInitContent(listBox, info);
}

void CustomGridCellHeaderFilter::OnPopupFilterListBoxItemCheckSet(int nItem, bool bTick, CCheckListBox& listBox,
                                                                  FilterTrackInfo& info)
{
    // The selection goes before the filter changes, since displayed row numbers will soon mean
    // other model rows. SelectionUnset also tells the model that nothing is selected any more.
    if (m_pGrid) {
        m_pGrid->SelectionUnset(false, false);
        m_pGrid->FocusUnset(false);
    }
    CExtGridCellHeaderFilter::OnPopupFilterListBoxItemCheckSet(nItem, bTick, listBox, info);
}

bool CustomGridCellHeaderFilter::OnQueryTextValueFilteredStateVF(LPCTSTR text) const
{
    return CExtGridCellHeaderFilter::OnQueryTextValueFilteredStateVF(text);
}

bool CustomGridCellHeaderFilter::IsChosen(const CString& text) const
{
    // A column with numbers lists its values by size, for example "2" before "10", while string
    // order puts "10" first. A binary search could miss values in such a list; the linear search
    // finds them in any order.
    if (m_bDefaultFilter) return CExtGridCellHeaderFilter::IsChosen(text);
    return std::find(m_arrChosen.begin(), m_arrChosen.end(), text) != m_arrChosen.end();
}

}  // namespace detail

BEGIN_MESSAGE_MAP(SpreadSheetGrid, CGridCtrl)
ON_WM_KEYDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, &SpreadSheetGrid::OnItemChangedReflect)
END_MESSAGE_MAP()

SpreadSheetGrid::SpreadSheetGrid()
{
    SetDefaultCellType(RUNTIME_CLASS(CExtGridCellVariant));
}

SpreadSheetGrid::~SpreadSheetGrid()
{
    CloseFilterPopup();
}

void SpreadSheetGrid::Initialize(std::shared_ptr<SpreadSheetModel> model)
{
    CloseFilterPopup();
    m_model = std::move(model);
    // Without a model there are no names, which makes zero columns and leaves only the header row.
    m_headerNames = m_model ? m_model->HeaderNames() : std::vector<std::wstring>();
    // List mode: whole rows, several of them; nothing is edited; the header sorts and filters.
    SetEditable(FALSE);
    SetListMode(TRUE);
    SetSingleRowSelection(FALSE);
    SetFixedRowSelection(FALSE);
    SetFixedColumnSelection(FALSE);
    // The grid's own header sort is switched off because OnFixedRowClick does the sorting;
    // otherwise one click could sort twice.
    SetHeaderSort(FALSE);
    SetDefaultCellType(RUNTIME_CLASS(CExtGridCellVariant));
    SetRedraw(FALSE);
    DeleteAllItems();
    const int columns = static_cast<int>(m_headerNames.size());
    const int rows = m_model ? static_cast<int>(m_model->RowCount()) : 0;
    SetColumnCount(columns);
    // Grid row 0 is the header, hence the extra row. The count must be set before FillRows, which
    // fills existing cells and creates none.
    SetRowCount(1 + rows);
    SetFixedRowCount(1);
    // These pointers refer to cells the grid owns, so the list is built anew after the old items
    // have been deleted.
    m_headerCells.clear();
    for (int i = 0; i < columns; i++) {
        detail::CustomGridCellHeaderFilter* header = CreateCellHeader(i);
        header->TextSet(m_headerNames[static_cast<std::size_t>(i)].c_str());
        // With kRecompute off, the header cell computes its value list at the first opening and
        // keeps it for later ones.
        header->m_nOptions &= static_cast<unsigned char>(~CExtGridCellHeaderFilter::kRecompute);
        m_headerCells.push_back(header);
    }
    // The rows start unfiltered and in file order: displayed row 0 is model row 0, and so on.
    std::vector<int> all(static_cast<std::size_t>(rows));
    std::iota(all.begin(), all.end(), 0);
    const std::vector<char> numbers = FillRows(all);
    // A single number is enough to switch a column to the typed value list and the linear search.
    for (int i = 0; i < columns; i++)
        if (numbers[static_cast<std::size_t>(i)]) m_headerCells[static_cast<std::size_t>(i)]->m_bDefaultFilter = false;
    for (detail::CustomGridCellHeaderFilter* header : m_headerCells) header->m_pGrid = this;
    // Nothing has been reported for the new model yet, so its first non-empty selection counts as
    // a change.
    m_lastReported.clear();
    FitColumns();
    SetRedraw(TRUE, TRUE);
    Invalidate();
}

void SpreadSheetGrid::Reset()
{
    CloseFilterPopup();
    m_model.reset();
    const BOOL bDraw = m_bAllowDraw;
    // Drawing is held off while the items go, and the flag then returns to its earlier value,
    // which may already have been off.
    m_bAllowDraw = FALSE;
    DeleteAllItems();
    m_bAllowDraw = bDraw;
    m_lastReported.clear();
}

detail::CustomGridCellHeaderFilter* SpreadSheetGrid::CreateCellHeader(int column)
{
    auto* header = dynamic_cast<detail::CustomGridCellHeaderFilter*>(GetCell(0, column));
    if (header) return header;
    // SetCellType replaces the cell object, so the pointer has to be fetched again below.
    SetCellType(0, column, RUNTIME_CLASS(detail::CustomGridCellHeaderFilter));
    return dynamic_cast<detail::CustomGridCellHeaderFilter*>(GetCell(0, column));
}

// The cells exist from the row count on (the grid makes them of the default cell type); this only finds one,
// so the parallel fill calls no window function.
CExtGridCellVariant* SpreadSheetGrid::CreateCellVariant(int row, int column) const
{
    // Takes displayed rows: with a grid row count of 4, rows 0 to 2 are accepted, and they are
    // grid rows 1 to 3.
    if (row < 0 || row + 1 >= GetRowCount() || column < 0 || column >= GetColumnCount()) return nullptr;
    return dynamic_cast<CExtGridCellVariant*>(GetCell(row + 1, column));
}

// Entry i of modelRows goes to displayed row i, so the caller must have set the row count to
// match. Returns one flag per column, which Initialize uses to choose the kind of filter.
std::vector<char> SpreadSheetGrid::FillRows(const std::vector<int>& modelRows)
{
    const int columns = static_cast<int>(m_headerNames.size());
    // Several threads may flag the same column, so the flags are atomic. Relaxed stores are enough
    // because the flags are read only after the parallel loop has ended.
    std::unique_ptr<std::atomic<bool>[]> numbers(new std::atomic<bool>[static_cast<std::size_t>(std::max(columns, 1))]);
    for (int j = 0; j < columns; j++) numbers[static_cast<std::size_t>(j)] = false;
    if (m_model) {
        const SpreadSheetModel& model = *m_model;
        const long long n = static_cast<long long>(modelRows.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(modelRows.size(), Ky::Parallel::kHeavyUnits))
        // Each iteration writes only the cells of its own displayed row and just reads the model,
        // so the threads never share a cell.
        for (long long i = 0; i < n; ++i) {
            const auto m = static_cast<unsigned int>(modelRows[static_cast<std::size_t>(i)]);
            const std::size_t count = model.ValueCount(m);
            for (int j = 0; j < columns; j++) {
                CExtGridCellVariant* cell = CreateCellVariant(static_cast<int>(i), j);
                if (!cell) continue;
                // A short row shows empty cells; values past the header are not shown.
                if (static_cast<std::size_t>(j) < count) {
                    const SpreadSheetValue& value = model.GetValue(m, static_cast<unsigned int>(j));
                    if (value.which() == 0) {
                        cell->VariantAssign(boost::get<std::wstring>(value));
                    } else {
                        cell->VariantAssign(boost::get<double>(value), VT_R8);
                        numbers[static_cast<std::size_t>(j)].store(true, std::memory_order_relaxed);
                    }
                } else {
                    cell->VariantClear();
                }
                // Cells left empty by a short row get the model row too, so GetOriginalRowIndex
                // can rely on column 0 whatever the row's length.
                cell->LParamSet(static_cast<LPARAM>(m));
            }
        }
    }
    std::vector<char> result(static_cast<std::size_t>(columns));
    for (int j = 0; j < columns; j++)
        result[static_cast<std::size_t>(j)] = numbers[static_cast<std::size_t>(j)].load() ? 1 : 0;
    return result;
}

// Best fit: every column as wide as the widest extent of its header and data cells. The data cells are ranked by
// the sum of their characters' advances (cells draw without kerning) and only the widest few are measured, one
// per distinct sum, so a column of 100,000 rows costs one pass of table look-ups instead of 100,000 text layouts.
void SpreadSheetGrid::FitColumns()
{
    const int columns = GetColumnCount(), rows = GetRowCount();
    CDC* pDC = GetDC();
    if (!pDC) return;
    CFont* pDataFont = GetDefaultCell(FALSE, FALSE)->GetFontObject();
    CFont* pOldFont = pDC->SelectObject(pDataFont);
    // One slot per character code below 0x10000, with -1 meaning not yet measured. Characters
    // above that range are measured at each occurrence.
    std::vector<int> advances(0x10000, -1);
    const auto advance = [&](wchar_t c) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x10000 && advances[u] >= 0) return advances[u];
        const int cx = pDC->GetTextExtent(&c, 1).cx;
        if (u < 0x10000) advances[u] = cx;
        return cx;
    };
    std::vector<int> sums(static_cast<std::size_t>(std::max(rows, 0)));
    for (int col = 0; col < columns; col++) {
        pDC->SelectObject(pDataFont);  // measuring a cell may have left its own font
        int widest = 0;
        std::size_t longest = 0;
        for (int row = 1; row < rows; row++) {
            const CGridCellBase* cell = GetCell(row, col);
            const wchar_t* text = cell ? cell->GetText() : nullptr;
            int sum = 0;
            std::size_t n = 0;
            for (; text && text[n]; n++) sum += advance(text[n]);
            // Indexed by grid row, so slot 0, the header's, stays unused.
            sums[static_cast<std::size_t>(row)] = sum;
            widest = std::max(widest, sum);
            longest = std::max(longest, n);
        }
        // Rounded advances may add up to half a pixel per character, layout a few pixels more.
        const int slack = 4 + static_cast<int>(longest / 2);
        std::set<int> measured;
        CGridCellBase* header = GetCell(0, col);
        // The header is measured on its own because its extent includes the drop button, which the
        // character sums know nothing of.
        int width = header ? static_cast<int>(header->GetCellExtent(pDC).cx) : 0;
        for (int row = 1; row < rows; row++) {
            const int sum = sums[static_cast<std::size_t>(row)];
            // A sum that is already in the set is not measured again, so a column of equal texts
            // costs one measurement.
            if (sum + slack < widest || !measured.insert(sum).second) continue;
            if (CGridCellBase* cell = GetCell(row, col)) width = std::max<int>(width, cell->GetCellExtent(pDC).cx);
        }
        SetColumnWidth(col, width);
    }
    // The device context gets its original font back before it is released.
    pDC->SelectObject(pOldFont);
    ReleaseDC(pDC);
}

std::wstring SpreadSheetGrid::GetValue(int row, int column) const
{
    CGridCellBase* cell = GetCell(row + 1, column);
    return cell && cell->GetText() ? std::wstring(cell->GetText()) : std::wstring();
}

std::vector<int> SpreadSheetGrid::SelectedRows() const
{
    std::vector<int> rows;
    rows.reserve(m_SelectedCellMap.size());
    for (const auto& entry : m_SelectedCellMap)
        if (entry.second.row >= 1) rows.push_back(entry.second.row - 1);
    // The map has an entry per cell, so three selected rows of four columns give twelve entries.
    // Sorting brings equal row numbers together, and unique then reduces them to three.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool SpreadSheetGrid::SetSelectionRange(const std::vector<int>& rows, int columnCount, bool redraw)
{
    return SelectionRangeSet(MakeRowRangeSet(rows, columnCount), redraw);
}

boost::optional<int> SpreadSheetGrid::GetOriginalRowIndex(int row) const
{
    // Any column would do, since FillRows stores the same model row in all cells of a row. No
    // result for a row outside the displayed ones.
    const CExtGridCellVariant* cell = CreateCellVariant(row, 0);
    if (!cell) return boost::none;
    return static_cast<int>(cell->LParamGet());
}

boost::optional<int> SpreadSheetGrid::GetCurrentRowIndex(int modelRow) const
{
    // A linear search, because sorting and filtering leave no fixed relation between the two
    // numberings. A model row that is filtered out gives none.
    for (int row = 0; row < RowCountGet(); row++)
        if (const CExtGridCellVariant* cell = CreateCellVariant(row, 0); cell && cell->LParamGet() == modelRow)
            return row;
    return boost::none;
}

bool SpreadSheetGrid::SelectionRangeSet(const CExtGR2D& ranges, bool redraw)
{
    // The previous selection and the current one are both emptied first, so the given ranges
    // replace the selection instead of adding to it.
    m_PrevSelectedCellMap.clear();
    SetSelectedRange(-1, -1, -1, -1, FALSE, TRUE);
    for (int k = 0; k < ranges.GetSize(); k++) {
        CRect area(ranges.GetAt(k));
        area.NormalizeRect();
        // Bottom and right edges are inclusive, and parts outside the grid are cut off. An empty
        // set of ranges simply leaves nothing selected.
        for (LONG row = std::max<LONG>(area.top, 0); row <= area.bottom && row + 1 < GetRowCount(); row++)
            for (LONG col = std::max<LONG>(area.left, 0); col <= area.right && col < GetColumnCount(); col++) {
                const int r = static_cast<int>(row) + 1, c = static_cast<int>(col);
                SetItemState(r, c, GetItemState(r, c) | GV_STATE_SELECTED);
            }
    }
    if (redraw) Invalidate();
    OnGbwSelectionChanged();
    return true;
}

// The first argument has no effect: OnGbwSelectionChanged is called either way and decides by
// comparing row lists whether the model hears of it.
void SpreadSheetGrid::SelectionUnset(bool, bool redraw)
{
    m_PrevSelectedCellMap.clear();
    SetSelectedRange(-1, -1, -1, -1, FALSE, TRUE);
    if (redraw) Invalidate();
    OnGbwSelectionChanged();
}

void SpreadSheetGrid::FocusUnset(bool redraw)
{
    SetFocusCell(-1, -1);
    if (redraw) Invalidate();
}

CGridCellBase* SpreadSheetGrid::GridCellGet(long column, long row, int, int rowType) const
{
    if (column < 0 || column >= GetColumnCount()) return nullptr;
    // The header is a single row, so row type -1 accepts row 0 only; other row types are treated
    // as displayed data rows.
    if (rowType == -1) return row == 0 ? GetCell(0, static_cast<int>(column)) : nullptr;
    if (row < 0 || row + 1 >= GetRowCount()) return nullptr;
    return GetCell(static_cast<int>(row) + 1, static_cast<int>(column));
}

void SpreadSheetGrid::SetDisplayedText(int row, int column, const std::wstring& text)
{
    // Changes the displayed cell and not the model, so the next FillRows, for example after a
    // filter change, writes the model's value over it. Rows or columns outside the grid are
    // ignored.
    if (CExtGridCellVariant* cell = CreateCellVariant(row, column)) cell->VariantAssign(text);
}

void SpreadSheetGrid::OnGbwSelectionChanged()
{
    // A sort moves the selection without the model hearing of it.
    if (m_selectionKeeper && detail::IsCallbackSet(*m_selectionKeeper)) return;
    std::vector<int> rows = SelectedRows();
    // Selecting one row can bring a notification per cell; the comparison turns them into one
    // report per changed set of rows.
    if (rows == m_lastReported) return;
    // Stored before the model is called: if its handler changes the selection, this method runs
    // again and must compare with the newest list. The handler gets the local copy, which such a
    // nested call cannot alter.
    m_lastReported = rows;
    if (m_model) m_model->OnSelectionChanged(*this, rows);
}

BOOL SpreadSheetGrid::OnItemChangedReflect(NMHDR*, LRESULT* pResult)
{
    OnGbwSelectionChanged();
    if (pResult) *pResult = 0;
    return FALSE;  // the parent hears of it too
}

void SpreadSheetGrid::OnDataProviderSortEnter()
{
    // With nothing selected the keeper stays empty, and OnDataProviderSortLeave then returns
    // without touching the selection.
    if (SelectedRows().empty()) return;
    if (!m_selectionKeeper) m_selectionKeeper = std::make_unique<detail::SortSelectionKeeper>(this);
    m_selectionKeeper->RememberSelection();
}

void SpreadSheetGrid::OnDataProviderSortLeave()
{
    if (!m_selectionKeeper || !detail::IsCallbackSet(*m_selectionKeeper)) return;
    m_selectionKeeper->RestoreSelection();
    // The selection moved with its rows; the model was not told and the next change is compared with this one.
    m_lastReported = SelectedRows();
}

void SpreadSheetGrid::SortByColumn(int column, bool ascending)
{
    if (column < 0 || column >= GetColumnCount()) return;
    CWaitCursor wait;
    // The order matters: model rows are noted before the cells move and looked up after. If model
    // row 7 is selected at displayed row 2 and sorts to row 0, the selection ends on row 0.
    OnDataProviderSortEnter();
    SortRows(column, ascending);
    OnDataProviderSortLeave();
    Invalidate();
}

// The data rows in the order of one column's cells (ties keep their order), moved as whole rows: the grid's
// quicksort would reach every cell through the window for each comparison and each exchange.
void SpreadSheetGrid::SortRows(int column, bool ascending)
{
    // Recorded before the early return below, so the sort state is set even when there are fewer
    // than two rows to move.
    SetSortColumn(column);
    SetSortAscending(ascending ? TRUE : FALSE);
    // Selection and focus are kept by grid position and would point at other data after the move,
    // so both are dropped here; SortByColumn restores the selection through the keeper.
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    const int first = GetFixedRowCount(), rows = GetRowCount();
    if (column < 0 || column >= GetColumnCount() || rows - first < 2) return;
    // The compare's kind (text before number) and number held in the key, the texts as UTF-16 in one buffer: the
    // sort then reads compact memory, not the cells.
    struct Key {
        int kind;  // -1 not a spreadsheet cell (equal to everything), 0 text, 1 number
        double number;
        std::size_t offset, length;
        int row;
    };
    std::vector<char16_t> units;
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(rows - first));
    for (int row = first; row < rows; row++) {
        // The key holds an offset and not a pointer, because the shared buffer may move while
        // later rows are appended.
        Key key{-1, 0.0, units.size(), 0, row};
        if (const CExtGridCellVariant* cell = VariantOf(GetCell(row, column))) {
            // A cell without a value stays a text of length 0, which ascending order puts before
            // all other texts.
            key.kind = 0;
            if (const SpreadSheetValue* value = cell->Value()) {
                if (value->which() == 1) {
                    key.kind = 1;
                    key.number = boost::get<double>(*value);
                } else {
                    for (const wchar_t ch : boost::get<std::wstring>(*value)) {
                        const auto c = static_cast<std::uint32_t>(ch);
                        if (c < 0x10000) {
                            units.push_back(static_cast<char16_t>(c));
                        } else {
                            // The same split into surrogates as in CompareTexts, so the header
                            // sort and the cell comparison agree on characters above 0xFFFF.
                            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                        }
                    }
                    key.length = units.size() - key.offset;
                }
            }
        }
        keys.push_back(key);
    }
    const auto order = [&units](const Key& a, const Key& b) {
        if (a.kind < 0 || b.kind < 0) return 0;
        if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
        if (a.kind == 1) return CExtGridCellVariant::CompareNumbers(a.number, b.number);
        // The views are made during the sort, when the buffer no longer grows. They compare
        // unsigned 16-bit units, and a shorter prefix comes first.
        const std::u16string_view x(units.data() + a.offset, a.length), y(units.data() + b.offset, b.length);
        const int o = x.compare(y);
        return o < 0 ? -1 : o > 0 ? 1 : 0;
    };
    std::stable_sort(keys.begin(), keys.end(), [ascending, &order](const Key& a, const Key& b) {
        const int o = order(a, b);
        // Descending order tests the opposite sign instead of reversing the finished list, so
        // equal rows keep their earlier order in both directions.
        return ascending ? o < 0 : o > 0;
    });
    std::vector<CGridCellBase*> cells(keys.size());
    for (int col = 0; col < GetColumnCount(); col++) {
        // All cell pointers of the column are read before the first one is written, since SetCell
        // overwrites slots that a later row still needs.
        for (std::size_t i = 0; i < keys.size(); i++) cells[i] = GetCell(keys[i].row, col);
        // Only pointers move, so text, value and stored model row travel together. Repeating this
        // per column with the same keys keeps each row whole.
        for (std::size_t i = 0; i < keys.size(); i++) SetCell(first + static_cast<int>(i), col, cells[i]);
    }
    std::vector<int> heights(keys.size());
    bool uniform = true;
    for (std::size_t i = 0; i < keys.size(); i++) {
        // The heights are also collected before any is set, and when they are all equal the
        // writing is skipped.
        heights[i] = GetRowHeight(keys[i].row);
        uniform = uniform && heights[i] == heights[0];
    }
    if (!uniform)
        for (std::size_t i = 0; i < keys.size(); i++) SetRowHeight(first + static_cast<int>(i), heights[i]);
}

void SpreadSheetGrid::OnFixedRowClick(CCellID& cell)
{
    if (!IsValid(cell) || cell.row != 0) return;
    // The place where the button was pressed decides: on the drop button the filter popup opens
    // and the rows are not sorted, elsewhere on the header cell they are sorted.
    CRect rect;
    if (GetCellRect(0, cell.col, rect) &&
        CExtGridCellHeaderFilter::DropButtonRect(rect).PtInRect(m_LeftClickDownPoint)) {
        OpenFilterPopup(cell.col);
        return;
    }
    // The first click on a column sorts ascending, the next one on the same column the other way.
    SortByColumn(cell.col, cell.col == GetSortColumn() ? !GetSortAscending() : true);
}

bool SpreadSheetGrid::OnGridFilterCalcPlainUniqueValuesForColumn(std::vector<CString>& values, long column)
{
    // Without a model, or for a column without a filter cell, the base class lists the texts of
    // the displayed cells.
    if (!m_model || column < 0 || column >= static_cast<long>(m_headerCells.size()))
        return CustomGridWnd::OnGridFilterCalcPlainUniqueValuesForColumn(values, column);
    const auto col = static_cast<unsigned int>(column);
    // The values of every model row (also those filtered out of view); a row without this column has none.
    std::vector<const SpreadSheetValue*> all;
    // Holds pointers into the model, so sorting copies no texts. They are used only within this
    // call, while the model's rows stay unchanged.
    all.reserve(m_model->RowCount());
    for (unsigned int row = 0; row < m_model->RowCount(); row++)
        if (m_model->ValueCount(row) > col) all.push_back(&m_model->GetValue(row, col));
    values.clear();
    if (m_headerCells[col]->m_bDefaultFilter) {
        // Texts only: the distinct texts in string order, as the plain filter cell lists them.
        std::set<CString, decltype(&StringLess)> unique(&StringLess);
        for (const SpreadSheetValue* value : all) unique.insert(CString(ValueText(*value).c_str()));
        values.assign(unique.begin(), unique.end());
        return true;
    }
    // Texts come first and then numbers by size: the values 10, "x" and 2 are listed as x, 2, 10.
    // The sort also brings equal values together, which the unique step below needs.
    std::sort(all.begin(), all.end(), [](const SpreadSheetValue* a, const SpreadSheetValue* b) {
        return CExtGridCellVariant::CompareValues(*a, *b) < 0;
    });
    // NaN values compare equal here, so they give one item.
    all.erase(std::unique(all.begin(), all.end(),
                          [](const SpreadSheetValue* a, const SpreadSheetValue* b) {
                              return CExtGridCellVariant::CompareValues(*a, *b) == 0;
                          }),
              all.end());
    for (const SpreadSheetValue* value : all) values.emplace_back(ValueText(*value).c_str());
    return true;
}

void SpreadSheetGrid::ApplyFilters()
{
    if (!m_model) return;
    // The sort state is read before the rows are rebuilt, so the new rows can be put in the same
    // order and the state set again at the end.
    const int sortColumn = GetSortColumn();
    const BOOL sortAscending = GetSortAscending();
    std::vector<int> shown;
    for (unsigned int row = 0; row < m_model->RowCount(); row++) {
        bool pass = true;
        // The first filter that rejects the row ends the loop, so a row is shown only if it passes
        // all of them.
        for (std::size_t col = 0; col < m_headerCells.size() && pass; col++) {
            const detail::CustomGridCellHeaderFilter* header = m_headerCells[col];
            if (!(header->m_nOptions & CExtGridCellHeaderFilter::kFilterActive)) continue;
            // A row too short for this column is tested as the empty text, so an active filter
            // shows it only if that text is among the chosen ones.
            const std::wstring text = m_model->ValueCount(row) > col
                                          ? ValueText(m_model->GetValue(row, static_cast<unsigned int>(col)))
                                          : std::wstring();
            pass = !header->OnQueryTextValueFilteredStateVF(text.c_str());
        }
        if (pass) shown.push_back(static_cast<int>(row));
    }
    SetRedraw(FALSE);
    // The row count must fit the shown rows before FillRows runs, because that method skips rows
    // for which no cells exist.
    SetRowCount(1 + static_cast<int>(shown.size()));
    FillRows(shown);
    // The rows were filled in model order, so an earlier sort is applied again. SortRows is called
    // directly, without the selection keeping that SortByColumn adds.
    if (sortColumn >= 0) SortRows(sortColumn, sortAscending != FALSE);
    SetSortColumn(sortColumn);
    SetSortAscending(sortAscending);
    SetRedraw(TRUE, TRUE);
    Invalidate();
}

void SpreadSheetGrid::OpenFilterPopup(int column)
{
    // Only one popup is open at a time; the fields below describe that one.
    CloseFilterPopup();
    if (column < 0 || column >= static_cast<int>(m_headerCells.size())) return;
    CRect cell, client;
    if (!GetCellRect(0, column, cell)) return;
    GetClientRect(client);
    // As wide as the header cell but at least 180 pixels: a cell of 100 gives 180, one of 250
    // stays at 250.
    CRect rect(cell.left, cell.bottom + 1, cell.left + std::max<LONG>(cell.Width(), 180), cell.bottom + 1 + 220);
    // Shifts the popup left by its overrun, but not beyond the client's left edge. With a client
    // width of 500, a popup from 400 to 580 moves to 320; one from 50 to 230 in a width of 150
    // moves only by 50.
    if (rect.right > client.right) rect.OffsetRect(std::max<LONG>(client.right - rect.right, -rect.left), 0);
    auto* popup = new CCheckListBox;
    // Once its window exists the popup deletes itself along with it, so the explicit delete is
    // only for a failed Create.
    popup->m_bKyAutoDelete = TRUE;
    if (!popup->Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY | LBS_OWNERDRAWFIXED, rect,
            this, kFilterPopupId)) {
        delete popup;
        return;
    }
    m_pFilterPopup = popup;
    // The handle is kept beside the pointer because IsWindow can test it even after the popup
    // object is gone.
    m_hFilterPopup = popup->GetSafeHwnd();
    m_nPopupColumn = column;
    FilterTrackInfo info{this, column, 0, false};
    m_headerCells[static_cast<std::size_t>(column)]->OnPopupListBoxInitContent(*popup, info);
    // The header cell records ticks as item data; this copies them to the check boxes the user
    // sees.
    for (int i = 0; i < popup->GetCount(); i++) popup->SetCheck(i, popup->GetItemData(i) ? 1 : 0);
    popup->SetFocus();
}

void SpreadSheetGrid::CloseFilterPopup()
{
    // The handle is saved and the fields are cleared before the window is destroyed, so a
    // notification arriving meanwhile finds no open popup and OnFilterCheckChange returns.
    const HWND hwnd = m_hFilterPopup;
    m_pFilterPopup = nullptr;
    m_hFilterPopup = nullptr;
    m_nPopupColumn = -1;
    // Once the grid's window is gone the popup object is too: only a live window is asked to close.
    if (hwnd && ::IsWindow(hwnd))
        if (CWnd* popup = CWnd::FromHandlePermanent(hwnd)) popup->DestroyWindow();
}

void SpreadSheetGrid::OnFilterCheckChange()
{
    CCheckListBox* popup = m_pFilterPopup;
    if (!popup || m_nPopupColumn < 0) return;
    for (int i = 0; i < popup->GetCount(); i++) {
        const bool tick = popup->GetCheck(i) == 1;
        // The changed item is the one whose check box no longer agrees with its item data. The
        // search stops there, as one notification stands for one click.
        if (tick == (popup->GetItemData(i) != 0)) continue;
        FilterTrackInfo info{this, m_nPopupColumn, 0, false};
        m_headerCells[static_cast<std::size_t>(m_nPopupColumn)]->OnPopupFilterListBoxItemCheckSet(i, tick, *popup,
                                                                                                  info);
        break;
    }
    // One click can alter several items, as "(Show All)" does, so the check boxes are all set
    // again from the item data. That also makes the two agree for the next comparison.
    for (int i = 0; i < popup->GetCount(); i++) popup->SetCheck(i, popup->GetItemData(i) ? 1 : 0);
    ApplyFilters();
}

BOOL SpreadSheetGrid::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kFilterPopupId && HIWORD(wParam) == CLBN_CHKCHANGE) {
        OnFilterCheckChange();
        return TRUE;
    }
    return CGridCtrl::OnCommand(wParam, lParam);
}

void SpreadSheetGrid::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) CloseFilterPopup();
    // The model sees the key before the grid acts on it, so its handler still finds the selection
    // as it was before the key press.
    if (m_model) m_model->OnKeyDown(*this, nChar, nRepCnt, nFlags);
    CGridCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void SpreadSheetGrid::OnLButtonDown(UINT nFlags, CPoint point)
{
    CloseFilterPopup();
    // A click on the empty area of the grid deselects.
    if (!IsValid(GetCellFromPt(point)) && !SelectedRows().empty()) {
        // Focus goes first without a redraw, and SelectionUnset then repaints once for both and
        // reports the empty selection.
        FocusUnset(false);
        SelectionUnset(false, true);
    }
    CGridCtrl::OnLButtonDown(nFlags, point);
}

bool SpreadSheetGrid::OnGbwAnalyzeCellMouseClickEvent(UINT nChar, UINT nRepCnt, UINT, CPoint point)
{
    // 1 stands for the left button and 2 for a double click, as OnLButtonDblClk passes them; other
    // combinations are ignored.
    if (nChar == 1 && nRepCnt == 2) {
        const CCellID cell = GetCellFromPt(point);
        // Double clicks on the header or outside the cells do not reach the model. The row is
        // passed as a displayed row: grid row 4 becomes 3.
        if (IsValid(cell) && cell.row >= GetFixedRowCount() && cell.col >= GetFixedColumnCount() && m_model)
            m_model->OnLDoubleClicked(*this, cell.row - 1, cell.col);
    }
    return false;
}

void SpreadSheetGrid::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The model is told before the grid's own double-click handling runs, and the result does not
    // stop that handling.
    OnGbwAnalyzeCellMouseClickEvent(1, 2, nFlags, point);
    CGridCtrl::OnLButtonDblClk(nFlags, point);
}

}  // namespace KyUI
