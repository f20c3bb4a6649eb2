// Rows, columns and fixed counts, cell storage, items, virtual mode and the modified flags.
#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;

// Checks how the grid creates, keeps and drops its cells when counts, cell types or the storage
// mode change, and how items and modified flags behave. Most tests start from a small grid with
// stored cells and look at it again through the getters after each change. In virtual mode the
// contents come from the owner instead, through the fixture's `display` handler or a callback, and
// `displayRequests` tells how often the owner was asked.
class Structure : public GridTest {};

TEST_F(Structure, ConstructedCellsCarryTheirFixedBits)
{
    MakeGrid(10, 5, 1, 1, 400, 300, false);
    int cells = 0;
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 5; c++) {
            CGridCellBase* cell = grid->GetCell(r, c);
            ASSERT_NE(cell, nullptr);
            ++cells;
            const DWORD s = cell->GetState();
            // The general bit is set for either kind, so the corner cell has all three bits.
            EXPECT_EQ((s & GV_STATE_FIXED) != 0, r == 0 || c == 0);
            EXPECT_EQ((s & GV_STATE_FIXEDROW) != 0, r == 0);
            EXPECT_EQ((s & GV_STATE_FIXEDCOL) != 0, c == 0);
            // Every new cell stores an explicit format.
            EXPECT_EQ(cell->GetFormat(), cell->GetDefaultCell()->GetFormat());
        }
    EXPECT_EQ(cells, 50);
    EXPECT_EQ(grid->GetCell(10, 0), nullptr);
}

TEST_F(Structure, FixedCountsAndShrinking)
{
    MakeGrid(2, 2, 0, 0, 400, 300, false);
    // More fixed rows than rows exist make the grid grow: 2 rows become 3.
    EXPECT_TRUE(grid->SetFixedRowCount(3));
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_TRUE(grid->GetCell(2, 1)->IsFixedRow());
    // Lowering the count also has to clear the bits of cells that already exist, here those in
    // rows 1 and 2.
    grid->SetFixedRowCount(1);
    EXPECT_FALSE(grid->GetCell(2, 1)->IsFixed());
    grid->SetRowCount(8);
    grid->SetFixedRowCount(3);
    grid->SetFocusCell(5, 1);
    EXPECT_TRUE(grid->GetFocusCell() == CCellID(5, 1));
    // Row 5 held the focus and is gone, so the focus becomes invalid, and the 3 fixed rows are cut
    // to the 2 that remain.
    grid->SetRowCount(2);
    EXPECT_FALSE(grid->GetFocusCell().IsValid());
    EXPECT_EQ(grid->GetFixedRowCount(), 2);
}

TEST_F(Structure, InsertAndDelete)
{
    MakeGrid(3, 3, 1, 1);
    grid->SetSelectedRange(1, 1, 2, 2);
    grid->SetFocusCell(1, 1);
    // An explicit row must lie past the fixed rows and before the end: 0 and 3 are both refused. A
    // column, in contrast, may be inserted at the column count.
    EXPECT_EQ(grid->InsertRow(L"x", 0), -1);
    EXPECT_EQ(grid->InsertRow(L"x", grid->GetRowCount()), -1);
    EXPECT_EQ(grid->InsertColumn(L"h", DT_LEFT, grid->GetColumnCount()), 3);
    // A successful insertion drops selection and focus, whose cell positions might no longer fit.
    EXPECT_EQ(grid->GetSelectedCount(), 0);
    EXPECT_FALSE(grid->GetFocusCell().IsValid());
    EXPECT_EQ(grid->GetItemText(0, 3), CString(L"h"));
    EXPECT_EQ(grid->GetItemFormat(2, 3), static_cast<UINT>(DT_LEFT));
    // Without a position the row is appended. An empty text gives no height to measure, so the
    // height comes from the default cell for fixed rows.
    const int empty = grid->InsertRow(L"");
    EXPECT_EQ(grid->GetRowHeight(empty),
              static_cast<CGridDefaultCell*>(grid->GetDefaultCell(TRUE, FALSE))->GetHeight());
    const int named = grid->InsertRow(L"Named", 1);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(grid->GetItemText(1, 0), CString(L"Named"));
    EXPECT_EQ(grid->GetRowHeight(1), grid->GetCell(1, 0)->GetTextExtent(L"Named").cy);
    EXPECT_TRUE(grid->DeleteRow(1));
    EXPECT_TRUE(grid->DeleteColumn(3));
    // Two insertions took 3 rows to 5 and one deletion leaves 4; the columns went from 3 to 4 and
    // back.
    EXPECT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetColumnCount(), 3);
    EXPECT_FALSE(grid->DeleteRow(9));
    EXPECT_TRUE(grid->DeleteAllItems());
    EXPECT_EQ(grid->GetRowCount() + grid->GetColumnCount() + grid->GetFixedRowCount() + grid->GetFixedColumnCount(), 0);
    // The heading needs a cell to live in, so inserting a column into an empty grid also creates
    // row 0.
    EXPECT_EQ(grid->InsertColumn(L"only"), 0);
    EXPECT_EQ(grid->GetRowCount(), 1);
}

// Adds no behaviour; the runtime class from the macros lets the grid create it by type and lets
// IsKindOf tell it from a plain cell.
class SpecialCell : public CGridCell {
    DECLARE_DYNCREATE(SpecialCell)
};
IMPLEMENT_DYNCREATE(SpecialCell, CGridCell)

TEST_F(Structure, CellTypes)
{
    MakeGrid(3, 3, 1, 1, 400, 300, false);
    grid->SetItemText(1, 1, L"keep");
    grid->SetItemBkColour(1, 1, RGB(1, 2, 3));
    EXPECT_FALSE(grid->SetCellType(1, 1, RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(grid->GetCell(1, 1)->IsKindOf(RUNTIME_CLASS(SpecialCell)));
    // The cell object is replaced by one of the new type, so it must be fetched again, while text
    // and colour are carried over.
    EXPECT_TRUE(grid->SetCellType(1, 1, RUNTIME_CLASS(SpecialCell)));
    EXPECT_TRUE(grid->GetCell(1, 1)->IsKindOf(RUNTIME_CLASS(SpecialCell)));
    EXPECT_EQ(grid->GetItemText(1, 1), CString(L"keep"));
    EXPECT_EQ(grid->GetItemBkColour(1, 1), RGB(1, 2, 3));
    EXPECT_FALSE(grid->SetDefaultCellType(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(grid->SetDefaultCellType(RUNTIME_CLASS(SpecialCell)));
    // The new default type applies to cells made from now on, such as those of the added row 3.
    grid->SetRowCount(4);
    EXPECT_TRUE(grid->GetCell(3, 2)->IsKindOf(RUNTIME_CLASS(SpecialCell)));
}

TEST_F(Structure, ItemsAndModifiedFlags)
{
    MakeGrid(4, 4, 1, 1, 400, 300, false);
    grid->SetModified(FALSE);
    GV_ITEM item{};
    item.row = 2;
    item.col = 3;
    // The mask names the fields that count; the others are zero and must not reach the cell.
    item.mask = GV_MASK_TEXT;
    item.strText = L"set";
    EXPECT_TRUE(grid->SetItem(&item));
    EXPECT_EQ(grid->GetItemText(2, 3), CString(L"set"));
    EXPECT_TRUE(grid->GetModified(2, 3));
    EXPECT_TRUE(grid->GetModified());
    GV_ITEM font{};
    font.row = 1;
    font.col = 1;
    // The cell has no font of its own, so the face name of the default cell is returned.
    font.mask = GV_MASK_FONT;
    EXPECT_TRUE(grid->GetItem(&font));
    EXPECT_EQ(std::wstring(font.lfFont.lfFaceName),
              std::wstring(grid->GetDefaultCell(FALSE, FALSE)->GetFont()->lfFaceName));
    grid->SetModified(FALSE);
    EXPECT_FALSE(grid->GetModified(2, 3));
    // Marking one cell also marks the grid as a whole.
    grid->SetModified(TRUE, 2, 3);
    EXPECT_TRUE(grid->GetModified());
    grid->SetModified(FALSE);
    grid->SetModified(TRUE, 1, 1);
    grid->SetModified(FALSE, 1, 2);
    EXPECT_TRUE(grid->GetModified(1, 1));
    // Outside the grid, reading gives an empty text or -1 and writing returns FALSE.
    EXPECT_EQ(grid->GetItemText(99, 0), CString());
    EXPECT_EQ(grid->GetItemImage(99, 0), -1);
    EXPECT_FALSE(grid->SetItemText(99, 0, L"x"));
    grid->SetItemTextFmt(1, 2, L"%d-%s", 7, L"x");
    EXPECT_EQ(grid->GetItemText(1, 2), CString(L"7-x"));
}

TEST_F(Structure, VirtualModeAsksTheOwner)
{
    MakeGrid(5, 5, 1, 1);
    grid->SetVirtualMode(TRUE);
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_FALSE(grid->IsEditable());
    grid->SetRowCount(100000);
    grid->SetColumnCount(3);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    display = [](GV_DISPINFO* d) { d->item.strText.Format(L"r%dc%d", d->item.row, d->item.col); };
    // Taken before the read, so that exactly one request per text can be proved.
    const int before = displayRequests;
    EXPECT_EQ(grid->GetItemText(5, 2), CString(L"r5c2"));
    EXPECT_EQ(displayRequests, before + 1);
    EXPECT_FALSE(grid->SetItemText(5, 2, L"x"));
    // Different positions share one cell object in virtual mode, so a pointer from GetCell is good
    // only until the next request refills it.
    EXPECT_EQ(grid->GetCell(1, 1), grid->GetCell(2, 2));
    // The corner request carries every fixed bit and the corner default's format.
    UINT state = 0;
    DWORD format = 0;
    display = [&](GV_DISPINFO* d) {
        state = d->item.nState;
        format = d->item.nFormat;
    };
    grid->GetCell(0, 0);
    EXPECT_EQ(state & (GV_STATE_FIXED | GV_STATE_FIXEDROW | GV_STATE_FIXEDCOL),
              GV_STATE_FIXED | GV_STATE_FIXEDROW | GV_STATE_FIXEDCOL);
    EXPECT_EQ(format, grid->GetDefaultCell(TRUE, TRUE)->GetFormat());
    // A callback replaces the owner's requests.
    grid->SetCallbackFunc(
        [](GV_DISPINFO* d, LPARAM) {
            d->item.strText = L"cb";
            return 0;
        },
        0);
    // The count must stand still from here on, as the callback now answers in place of the parent.
    const int now = displayRequests;
    EXPECT_EQ(grid->GetItemText(3, 1), CString(L"cb"));
    EXPECT_EQ(displayRequests, now);
    // The selection lives in the map only.
    EXPECT_FALSE(grid->SetItemState(4, 1, GV_STATE_SELECTED));
    EXPECT_TRUE(grid->IsCellSelected(4, 1));
}

}  // namespace
}  // namespace KyGridTest
