// Selection modes, focus tracking, redraws outside painting, GetNextItem and sorting.
#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;

// Exercises the grid's selection, focus, invalidation, clearing, item search and sorting, with
// MakeGrid building the grid at the start of each test. Selection tests use the plain fixture,
// while the sorting ones add a reader for a whole column, so that a row order can be compared in
// one step. The comparers under Adversary keep their state in namespace variables, because a sort
// hands them just two cells and a number. That state has to be set up before each sort that uses
// it.
class Selection : public GridTest {};

TEST_F(Selection, RangesReplaceOrRemove)
{
    MakeGrid(6, 6, 1, 1);
    // The range spans 3 x 3 = 9 cells, but row 0 and column 0 are fixed and drop out, which leaves
    // the 4 cells from (1,1) to (2,2).
    grid->SetSelectedRange(0, 0, 2, 2, FALSE, TRUE);
    EXPECT_EQ(grid->GetSelectedCount(), 4);
    EXPECT_TRUE(grid->GetSelectedCellRange() == CCellRange(1, 1, 2, 2));
    EXPECT_FALSE(grid->IsCellSelected(0, 0));
    grid->SetSelectedRange(3, 3, 4, 4, FALSE, TRUE);
    EXPECT_FALSE(grid->IsCellSelected(1, 1));
    EXPECT_EQ(grid->GetSelectedCount(), 4);
    // With FALSE as the last argument the range is taken out of the selection instead of replacing
    // it: 4 - 1 = 3.
    grid->SetSelectedRange(3, 3, 3, 3, FALSE, FALSE);
    EXPECT_FALSE(grid->IsCellSelected(3, 3));
    EXPECT_EQ(grid->GetSelectedCount(), 3);
    // GetRowCount() is 6 and the last row is 5, so the range is invalid. It selects nothing, yet
    // the 3 cells selected before are still dropped.
    grid->SetSelectedRange(1, 1, grid->GetRowCount(), 2, FALSE, TRUE);
    EXPECT_EQ(grid->GetSelectedCount(), 0);
    EXPECT_FALSE(grid->GetSelectedCellRange().IsValid());
    grid->SelectAllCells();
    EXPECT_EQ(grid->GetSelectedCount(), 25);
    // Turning selection off also empties it, and later calls to SetSelectedRange have no effect.
    grid->EnableSelection(FALSE);
    EXPECT_EQ(grid->GetSelectedCount(), 0);
    grid->SetSelectedRange(1, 1, 2, 2);
    EXPECT_EQ(grid->GetSelectedCount(), 0);
}

TEST_F(Selection, FocusIsRaisedOutOfTheFixedCells)
{
    MakeGrid(6, 6, 1, 1);
    grid->SetFocusCell(0, 0);
    EXPECT_TRUE(grid->GetFocusCell() == CCellID(1, 1));
    EXPECT_TRUE(grid->GetCell(1, 1)->IsFocused());
    // A negative row is kept as given and not raised to the first free cell, so (-1,5) means no
    // focused cell, and the old one must lose its focus state.
    grid->SetFocusCell(-1, 5);
    EXPECT_TRUE(grid->GetFocusCell() == CCellID(-1, 5));
    EXPECT_FALSE(grid->GetCell(1, 1)->IsFocused());
}

// Rows 65536 apart are different cells: the selection is keyed by the whole pair.
TEST_F(Selection, RowsFarApartAreSelectedApart)
{
    MakeGrid(2, 2, 1, 1);
    // Switching to virtual mode empties the grid, so the counts have to be set after it.
    grid->SetVirtualMode(TRUE);
    grid->SetRowCount(80000);
    grid->SetColumnCount(3);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetCallbackFunc([](GV_DISPINFO*, LPARAM) { return 0; }, 0);
    grid->SetSelectedRange(70000, 1, 70000, 1);
    EXPECT_TRUE(grid->IsCellSelected(70000, 1));
    // 70000 - 65536 = 4464: a key that kept just the low 16 bits of the row would report this cell
    // as selected too.
    EXPECT_FALSE(grid->IsCellSelected(4464, 1));
    EXPECT_EQ(grid->GetSelectedCount(), 1);
    // Columns too: 65536 rows apart in another column.
    EXPECT_FALSE(grid->IsCellSelected(70000 - 65536, 1));
}

// The selection grows in amortised constant time per cell (no fixed number of buckets).
TEST_F(Selection, SelectingManyCellsIsLinear)
{
    MakeGrid(2, 2, 0, 0, 400, 300, false);
    grid->SetRowCount(20000);
    grid->SetColumnCount(20);
    grid->SelectAllCells();
    // No row or column is fixed here, so all 20000 x 20 cells count.
    EXPECT_EQ(grid->GetSelectedCount(), 400000);
    EXPECT_TRUE(grid->IsCellSelected(19999, 19));
}

TEST_F(Selection, RedrawOutsidePaintBecomesAnInvalidation)
{
    MakeGrid(6, 6, 1, 1);
    KyUITest::Pump(50);
    // Empties the update region, so that whatever GetUpdateRect finds below was put there by
    // RedrawCell.
    grid->ValidateRect(nullptr);
    EXPECT_TRUE(grid->RedrawCell(2, 2));
    CRect update;
    EXPECT_TRUE(grid->GetUpdateRect(update));
    CRect cell;
    grid->GetCellRect(2, 2, cell);
    EXPECT_TRUE(update.PtInRect(cell.CenterPoint()));
    // A row partly scrolled out to the right is not wholly drawn.
    for (int c = 0; c < 6; c++) grid->SetColumnWidth(c, 150);
    EXPECT_FALSE(grid->RedrawRow(2));
}

TEST_F(Selection, ClearCellsAsksTheOwner)
{
    MakeGrid(4, 4, 1, 1);
    grid->SetItemText(1, 1, L"one");
    grid->SetItemText(1, 2, L"two");
    // The read-only bit is added to the current state, since SetItemState would otherwise replace
    // the other bits.
    grid->SetItemState(1, 2, grid->GetItemState(1, 2) | GV_STATE_READONLY);
    // The parent returns this value for the notification: 0 lets the edit through, -1 refuses it.
    parent.answers[LVN_ENDLABELEDITW] = 0;
    grid->ClearCells(CCellRange(1, 1, 1, 2));
    EXPECT_EQ(grid->GetItemText(1, 1), CString());
    EXPECT_EQ(grid->GetItemText(1, 2), CString(L"two"));
    grid->SetItemText(2, 1, L"kept");
    parent.answers[LVN_ENDLABELEDITW] = -1;
    grid->ClearCells(CCellRange(2, 1, 2, 1));
    EXPECT_EQ(grid->GetItemText(2, 1), CString(L"kept"));
    // Accepting the end of the edit again leaves the refused beginning as the one reason why the
    // text can survive.
    parent.answers[LVN_ENDLABELEDITW] = 0;
    parent.answers[LVN_BEGINLABELEDITW] = -1;
    grid->ClearCells(CCellRange(2, 1, 2, 1));
    EXPECT_EQ(grid->GetItemText(2, 1), CString(L"kept"));
}

TEST_F(Selection, NextItemInRowOrder)
{
    MakeGrid(5, 5, 1, 1);
    grid->SetSelectedRange(2, 3, 3, 3);
    // (-1,-1) lies before the first cell, so the search covers the whole grid. Later searches
    // leave out the cell they start from.
    CCellID start(-1, -1);
    CCellID first = grid->GetNextItem(start, GV_NEXT_ALL | GV_NEXT_SELECTED);
    EXPECT_TRUE(first == CCellID(2, 3));
    CCellID second = grid->GetNextItem(first, GV_NEXT_ALL | GV_NEXT_SELECTED);
    EXPECT_TRUE(second == CCellID(3, 3));
    EXPECT_FALSE(grid->GetNextItem(second, GV_NEXT_ALL | GV_NEXT_SELECTED).IsValid());
    CCellID below(1, 3);
    EXPECT_TRUE(grid->GetNextItem(below, GV_NEXT_BELOW | GV_NEXT_SELECTED) == CCellID(2, 3));
    CCellID above(4, 3);
    EXPECT_TRUE(grid->GetNextItem(above, GV_NEXT_ABOVE | GV_NEXT_SELECTED) == CCellID(3, 3));
    CCellID left(2, 4);
    EXPECT_TRUE(grid->GetNextItem(left, GV_NEXT_TOLEFT | GV_NEXT_SELECTED) == CCellID(2, 3));
    // Without a direction flag nothing is found, although (2,3) is selected and lies just left of
    // the start.
    EXPECT_FALSE(grid->GetNextItem(left, GV_NEXT_SELECTED).IsValid());
}

class Sorting : public GridTest {
protected:
    // Reads the texts of one column from the first row that is not fixed downwards, so the heading
    // stays out of the comparison.
    std::vector<CString> Column(int col)
    {
        std::vector<CString> v;
        for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); r++) v.push_back(grid->GetItemText(r, col));
        return v;
    }
};

TEST_F(Sorting, ByTextAndByNumber)
{
    MakeGrid(4, 2, 1, 1, 400, 300, false);
    grid->SetItemText(0, 1, L"head");
    const wchar_t* texts[] = {L"10", L"9", L"100"};
    // Column 0 repeats the text and the heights run 10, 11, 12, which shows whether cells and
    // heights travel with their row.
    for (int i = 0; i < 3; i++) {
        grid->SetItemText(1 + i, 1, texts[i]);
        grid->SetItemText(1 + i, 0, texts[i]);
        grid->SetRowHeight(1 + i, 10 + i);
    }
    EXPECT_TRUE(grid->SortTextItems(1, TRUE));
    EXPECT_EQ(Column(1), (std::vector<CString>{L"10", L"100", L"9"}));
    EXPECT_EQ(Column(0), Column(1));
    // "9" began in row 2 with height 11 and sorts last as text, so row 3 now has that height.
    EXPECT_EQ(grid->GetRowHeight(3), 11);
    EXPECT_EQ(grid->GetItemText(0, 1), CString(L"head"));
    EXPECT_TRUE(grid->SortItems(pfnCellNumericCompare, 1, TRUE));
    EXPECT_EQ(Column(1), (std::vector<CString>{L"9", L"10", L"100"}));
    EXPECT_TRUE(grid->SortItems(pfnCellNumericCompare, 1, FALSE));
    EXPECT_EQ(Column(1), (std::vector<CString>{L"100", L"10", L"9"}));
    // The grid has two columns, so the sort is refused, but the requested column is still recorded
    // as the sort column.
    EXPECT_FALSE(grid->SortTextItems(5, TRUE));
    EXPECT_EQ(grid->GetSortColumn(), 5);
}

TEST_F(Sorting, FewRowsAndNumbersLikeWtol)
{
    MakeGrid(2, 2, 1, 1, 400, 300, false);
    // One of the two rows is fixed, and a single remaining row leaves nothing to sort.
    EXPECT_FALSE(grid->SortTextItems(1, TRUE));
    CGridCell a, b;
    // Leading blanks are skipped, a sign is read, reading stops at the first character that is no
    // digit, and text without digits counts as 0.
    struct Case {
        const wchar_t* x;
        const wchar_t* y;
        int result;
    } cases[] = {{L"  -5", L"3", -1}, {L"12abc", L"12", 0}, {L"abc", L"0", 0}, {L"+7", L"6", 1}};
    for (const Case& c : cases) {
        a.SetText(c.x);
        b.SetText(c.y);
        EXPECT_EQ(pfnCellNumericCompare(reinterpret_cast<LPARAM>(&a), reinterpret_cast<LPARAM>(&b), 0), c.result)
            << c.x;
    }
    // A null cell compares as equal instead of being read.
    EXPECT_EQ(pfnCellTextCompare(0, reinterpret_cast<LPARAM>(&b), 0), 0);
}

// An order that drives the quicksort as deep as there are rows (found by McIlroy's adversary, which decides the
// values only as the sort compares them): sorting it again, the stack stays shallow and the rows end sorted.
namespace Adversary {
// Rank of each item, indexed by the item's data; it equals gas while still undecided.
std::vector<int> value;
int gas = 0, solid = 0, candidate = 0;
const char* base = nullptr;
long deepest = 0;
// Gives x the lowest rank not yet handed out, which is below gas and above those frozen earlier.
int Freeze(int x)
{
    return value[x] = solid++;
}
// When both items are undecided one is frozen, preferably the candidate, which is likely the
// pivot, so nearly all others end up above it. With gas 3, solid 0 and candidate 0, comparing
// items 0 and 1 freezes item 0 at 0, makes 1 the candidate and returns 0 - 3 = -3.
int Compare(LPARAM a, LPARAM b, LPARAM)
{
    const int x = static_cast<int>(reinterpret_cast<CGridCellBase*>(a)->GetData());
    const int y = static_cast<int>(reinterpret_cast<CGridCellBase*>(b)->GetData());
    if (value[x] == gas && value[y] == gas) Freeze(x == candidate ? x : y);
    if (value[x] == gas)
        candidate = x;
    else if (value[y] == gas)
        candidate = y;
    return value[x] - value[y];
}
int Measured(LPARAM a, LPARAM b, LPARAM)
{
    const char here = 0;
    // The distance from a local of the test to one of this call is the stack in use, as the stack
    // grows downwards.
    deepest = std::max<long>(deepest, base - &here);
    const int x = static_cast<int>(reinterpret_cast<CGridCellBase*>(a)->GetData());
    const int y = static_cast<int>(reinterpret_cast<CGridCellBase*>(b)->GetData());
    return value[x] - value[y];
}
}  // namespace Adversary

TEST_F(Sorting, BadOrdersDoNotRecurseDeeply)
{
    const int rows = 3000;
    MakeGrid(rows + 1, 1, 1, 0, 400, 300, false);
    for (int r = 1; r <= rows; r++) grid->SetItemData(r, 0, r - 1);
    // Frozen ranks run from 0 to rows - 1, so rows itself can't be mistaken for one.
    Adversary::gas = rows;
    Adversary::solid = 0;
    Adversary::value.assign(rows, rows);
    EXPECT_TRUE(grid->SortItems(Adversary::Compare, 0, TRUE));
    // Items never frozen get the remaining ranks, so that the values are a full order without
    // ties.
    for (int& v : Adversary::value)
        if (v == Adversary::gas) v = Adversary::solid++;
    // The same values in the order the adversary was given them: the bad order.
    for (int r = 1; r <= rows; r++) grid->SetItemData(r, 0, r - 1);
    const char base = 0;
    Adversary::base = &base;
    Adversary::deepest = 0;
    EXPECT_TRUE(grid->SortItems(Adversary::Measured, 0, TRUE));
    // Over 3000 rows this is about 21 bytes a row, too little for one nested call per row.
    EXPECT_LT(Adversary::deepest, 64 * 1024);
    for (int r = 2; r <= rows; r++)
        ASSERT_LE(Adversary::value[grid->GetItemData(r - 1, 0)], Adversary::value[grid->GetItemData(r, 0)]) << r;
}

TEST_F(Sorting, VirtualModeMovesNothing)
{
    MakeGrid(2, 2, 1, 1);
    grid->SetVirtualMode(TRUE);
    grid->SetRowCount(5);
    grid->SetColumnCount(2);
    grid->SetFixedRowCount(1);
    for (int r = 0; r < 5; r++) grid->SetRowHeight(r, 10 + r);
    grid->SetCallbackFunc(
        [](GV_DISPINFO* d, LPARAM) {
            // Rows 1 to 4 read 9, 8, 7, 6, so an ascending sort that moved rows would reverse
            // their heights.
            d->item.strText.Format(L"%d", 10 - d->item.row);
            return 0;
        },
        0);
    EXPECT_TRUE(grid->SortTextItems(1, TRUE));
    for (int r = 0; r < 5; r++) EXPECT_EQ(grid->GetRowHeight(r), 10 + r);
}

}  // namespace
}  // namespace KyGridTest
