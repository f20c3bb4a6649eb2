// The running sums behind the scroll offset to top-left cell lookup: the index against a walk over the sizes, and
// the grid's top-left cell after every kind of size change against the same walk.
#include <QScrollBar>
#include <random>

#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;

// The walk the index stands for.
int WalkTo(const CUIntArray& sizes, int first, int last, long long pos)
{
    // Finds the first entry, counted from `first`, with at least `pos` in front of it, but never
    // goes beyond `last`. For sizes 10, 0, 5 position 10 stops at entry 1, the hidden one, and
    // position 11 runs on to entry 2. A position of 0 or less gives `first`, as does a `last`
    // below `first`.
    int r = first;
    long long at = 0;
    while (at < pos && r < last) at += sizes[r++];
    return r;
}

void Fill(CUIntArray& sizes, int count, unsigned seed)
{
    // A fixed seed repeats the same sizes on every run, so a failing count can be reproduced.
    std::mt19937 rng(seed);
    sizes.SetSize(count);
    // Zero sizes (hidden rows) in runs, so that several entries share one running sum.
    for (int i = 0; i < count; i++) sizes[i] = rng() % 4 == 0 ? 0 : 1 + rng() % 40;
}

TEST(SizeIndex, FirstReachingMatchesTheWalk)
{
    // The counts include none at all, one, and values on both sides of 256 and just past 512;
    // `first` plays the part of the fixed rows.
    struct Case {
        int count, first;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {255, 0}, {256, 1}, {257, 3}, {513, 256}, {3000, 0}, {3000, 700}};
    for (const Case& c : cases) {
        CUIntArray sizes;
        Fill(sizes, c.count, static_cast<unsigned>(c.count));
        // One index serves all lookups of a case, so sums built for one `last` are used again for
        // the next.
        CGridSizeIndex index;
        long long total = 0;
        for (int i = 0; i < c.count; i++) total += sizes[i];
        // For an empty array the first of these is -1, which lies below `first`; both sides must
        // then answer 0.
        for (int last : {c.count - 1, c.count / 2, c.first}) {
            // The step grows with the position: -1 to 7 are all tried, then 9, 11, 13, 15, 18 and
            // so on. The range starts below zero and may run slightly past the total, where the
            // answer must stay within the limits.
            for (long long pos = -1; pos <= total + 2; pos += 1 + pos / 7) {
                ASSERT_EQ(index.FirstReaching(sizes, c.count, c.first, last, pos), WalkTo(sizes, c.first, last, pos))
                    << "count " << c.count << " first " << c.first << " last " << last << " pos " << pos;
            }
        }
        // An index equal to the count is allowed here and means the sum of all sizes.
        EXPECT_EQ(index.Before(sizes, c.count, c.count), total) << c.count;
    }
}

TEST(SizeIndex, ChangesFromAnEntryOnAreSeen)
{
    CUIntArray sizes;
    Fill(sizes, 2000, 7);
    CGridSizeIndex index;
    struct Change {
        // The entries jump back and forth, so that a change near the front follows one near the
        // end, and all changes pile up in one array and one index.
        int entry;
        UINT size;
    } changes[] = {{0, 100}, {255, 0}, {256, 7}, {1999, 500}, {1024, 3000}, {700, 0}};
    for (const Change& ch : changes) {
        (void)index.FirstReaching(sizes, 2000, 0, 1999, 1);
        sizes[ch.entry] = ch.size;
        // The index doesn't own the sizes, so it has to be told after a write and before the next
        // lookup. The lookup ahead of the write made sure that it already held sums which could go
        // stale.
        index.Changed(ch.entry);
        long long total = 0;
        for (int i = 0; i < 2000; i++) total += sizes[i];
        ASSERT_EQ(index.Before(sizes, 2000, 2000), total) << ch.entry;
        // Starting at entry 1 leaves the size of entry 0 out of the positions, as with a fixed
        // row. An index that forgot to subtract it would be off by 100 here.
        for (long long pos = 0; pos <= total; pos += 37)
            ASSERT_EQ(index.FirstReaching(sizes, 2000, 1, 1999, pos), WalkTo(sizes, 1, 1999, pos))
                << "after entry " << ch.entry << " pos " << pos;
    }
    // Growing and shrinking the count without a change announced for the old entries.
    sizes.SetSize(2600);
    // Nothing calls Changed for the new entries; the larger count passed to the lookup is the only
    // sign of them.
    for (int i = 2000; i < 2600; i++) sizes[i] = 11;
    for (long long pos = 0; pos < 40000; pos += 97)
        ASSERT_EQ(index.FirstReaching(sizes, 2600, 1, 2599, pos), WalkTo(sizes, 1, 2599, pos)) << pos;
    sizes.SetSize(300);
    // Entries 1 to 299 are at most 40 each, 11960 together, so most of these positions lie past
    // the end and must give 299.
    for (long long pos = 0; pos < 40000; pos += 97)
        ASSERT_EQ(index.FirstReaching(sizes, 300, 1, 299, pos), WalkTo(sizes, 1, 299, pos)) << pos;
}

// Compares the grid's own lookup with sizes read back through its getters, so a sum left stale by
// any change shows as a wrong cell.
class SizeChanges : public GridTest {
protected:
    // The grid's top-left cell at several scroll positions against a walk over GetRowHeight/GetColumnWidth.
    void ExpectTopLeftMatchesTheWalk(const char* what)
    {
        // Sizes and counts are read anew on each call, since the change just made may have altered
        // both.
        CUIntArray heights, widths;
        heights.SetSize(grid->GetRowCount());
        widths.SetSize(grid->GetColumnCount());
        for (int r = 0; r < grid->GetRowCount(); r++) heights[r] = static_cast<UINT>(grid->GetRowHeight(r));
        for (int c = 0; c < grid->GetColumnCount(); c++) widths[c] = static_cast<UINT>(grid->GetColumnWidth(c));
        // Nine positions, from 0 through the eighths up to the maximum.
        for (int step = 0; step <= 8; step++) {
            grid->SetScrollPos32(SB_VERT, grid->VScrollMax() * step / 8);
            grid->SetScrollPos32(SB_HORZ, grid->HScrollMax() * step / 8);
            const CCellID id = grid->GetTopleftNonFixedCell(TRUE);
            // The walk uses the position the grid reports, not the one requested, so an adjusted
            // position doesn't count as an error.
            const int vpos = grid->GetScrollPos(SB_VERT), hpos = grid->GetScrollPos(SB_HORZ);
            // The fixed count is asked for each time because deleting all items sets it to 0.
            EXPECT_EQ(id.row, WalkTo(heights, grid->GetFixedRowCount(), grid->GetRowCount() - 1, vpos))
                << what << " at " << vpos;
            EXPECT_EQ(id.col, WalkTo(widths, grid->GetFixedColumnCount(), grid->GetColumnCount() - 1, hpos))
                << what << " at " << hpos;
        }
        // The virtual size includes the fixed rows and columns, so these sums start at 0, unlike
        // the walks above.
        long long height = 0, width = 0;
        for (int r = 0; r < grid->GetRowCount(); r++) height += heights[r];
        for (int c = 0; c < grid->GetColumnCount(); c++) width += widths[c];
        EXPECT_EQ(grid->GetVirtualHeight(), height) << what;
        EXPECT_EQ(grid->GetVirtualWidth(), width) << what;
    }
};

TEST_F(SizeChanges, TopLeftCellFollowsEveryKindOfChange)
{
    MakeGrid(1200, 600, 1, 1, 400, 300);
    // Each change is made after a lookup, so that a change the index missed shows.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"start", [] {}},
        {"row height", [&] { grid->SetRowHeight(3, 90); }},
        {"hidden row", [&] { grid->SetRowHeight(700, 0); }},
        {"column width", [&] { grid->SetColumnWidth(2, 300); }},
        {"insert row", [&] { grid->InsertRow(L"a taller heading\nof two lines", 5); }},
        {"delete row", [&] { grid->DeleteRow(2); }},
        {"insert column", [&] { grid->InsertColumn(L"a wide heading", DT_LEFT, 3); }},
        {"delete column", [&] { grid->DeleteColumn(1); }},
        {"auto-size row", [&] { grid->SetItemText(10, 1, L"two\nlines"), grid->AutoSizeRow(10); }},
        {"auto-size column", [&] { grid->AutoSizeColumn(2); }},
        {"sort",
         [&] {
             // 7919 shares no factor with 1200, so the rows get distinct numbers in scrambled
             // order: row 1 gets 719, row 2 gets 238. The sort then has real work to do.
             for (int r = 1; r < grid->GetRowCount(); r++) grid->SetItemTextFmt(r, 1, L"%d", (r * 7919) % 1200);
             // Every third row gets a height from 10 to 26, so that moving rows also changes the
             // running sums.
             for (int r = 1; r < grid->GetRowCount(); r += 3) grid->SetRowHeight(r, 10 + r % 17);
             grid->SortItems(pfnCellNumericCompare, 1, TRUE);
         }},
        {"row count shrinks", [&] { grid->SetRowCount(800); }},
        {"row count grows", [&] { grid->SetRowCount(1500); }},
        {"column count", [&] { grid->SetColumnCount(400); }},
        {"auto-size", [&] { grid->AutoSize(); }},
        {"expand rows to fit", [&] { grid->SetRowCount(30), grid->ExpandRowsToFit(); }},
        {"expand last column", [&] { grid->SetColumnCount(3), grid->ExpandLastColumn(); }},
        {"expand columns to fit", [&] { grid->SetColumnCount(40), grid->ExpandColumnsToFit(); }},
        {"delete all", [&] { grid->DeleteAllItems(), grid->SetRowCount(50), grid->SetColumnCount(20); }},
    };
    // The entries build on each other and their order matters: each starts from the grid the
    // previous one left, such as 800 rows growing to 1500.
    for (const auto& [what, change] : changes) {
        (void)grid->GetTopleftNonFixedCell(TRUE);
        change();
        ExpectTopLeftMatchesTheWalk(what);
    }
}

TEST_F(SizeChanges, MillionRowVirtualGridScrolledByThumbWheelAndKeys)
{
    MakeGrid(2, 2, 1, 1, 400, 300);
    grid->SetVirtualMode(TRUE);
    grid->SetRowCount(1000000);
    grid->SetColumnCount(20);
    // Rows of other heights spread over the blocks: hidden, tall, and one in the last block.
    for (int row : {7, 255, 256, 300000, 512345, 999998}) grid->SetRowHeight(row, row % 2 ? 0 : 61);
    KyUITest::Pump();
    ExpectTopLeftMatchesTheWalk("sized");
    QScrollBar* bar = KyScrollBarWidget(grid->GetSafeHwnd(), SB_VERT);
    ASSERT_NE(bar, nullptr);
    // Going down to the end and then back to 1 covers both directions, including a jump across
    // almost the whole grid.
    for (int target : {grid->VScrollMax() / 3, grid->VScrollMax() - grid->VScrollMax() / 7, grid->VScrollMax(), 1}) {
        // Pressing, moving and releasing the slider plays a thumb drag; the position must change
        // while the slider is down.
        bar->setSliderDown(true);
        bar->setSliderPosition(target);
        bar->setSliderDown(false);
        const int pos = grid->GetScrollPos(SB_VERT);
        long long top = 0;
        // Walks the heights independently of the index, stopping at the last row as the lookup
        // does.
        int row = grid->GetFixedRowCount();
        while (top < pos && row < grid->GetRowCount() - 1) top += grid->GetRowHeight(row++);
        EXPECT_EQ(grid->GetTopleftNonFixedCell().row, row) << "thumb at " << pos;
        // A wheel notch down, its line scrolls posted and handled, then the keys' end.
        grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        // The wheel's line scrolls wait in the queue, and without this the position read next
        // would still be the old one.
        KyUITest::Pump();
        const int after = grid->GetScrollPos(SB_VERT);
        top = 0;
        row = grid->GetFixedRowCount();
        while (top < after && row < grid->GetRowCount() - 1) top += grid->GetRowHeight(row++);
        EXPECT_EQ(grid->GetTopleftNonFixedCell().row, row) << "wheel to " << after;
    }
    grid->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    const CCellRange shown = grid->GetVisibleNonFixedCellRange();
    // Rows count from 0, so the last of 1000000 is 999999.
    EXPECT_EQ(shown.GetMaxRow(), 999999);
}

}  // namespace
}  // namespace KyGridTest
