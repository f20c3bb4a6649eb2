// Cell addresses, ranges and the cells themselves, without a window.
#include <gtest/gtest.h>

#include "GridTestSupport.h"

namespace {

using namespace KyUI;

// Pins down the arithmetic of cell ranges, then how a cell resolves its format, margin and font,
// either from its own values or from the grid's default cell. Ranges are given as first row, first
// column, last row, last column with both ends included, so (0, 0, 4, 2) spans 5 rows and 3
// columns. The later tests cover state bits, copying and text measurement; they use bare cells as
// well as cells taken from a grid, because the fallback needs a grid to fall back on.
TEST(CellRange, RangesAndIntersections)
{
    EXPECT_FALSE(CCellRange().IsValid());
    EXPECT_EQ(CCellRange(2, 3, 2, 3).Count(), 1);
    EXPECT_EQ(CCellRange(0, 0, 4, 2).GetRowSpan(), 5);
    EXPECT_EQ(CCellRange(0, 0, 4, 2).GetColSpan(), 3);
    EXPECT_TRUE(CCellRange(0, 0, 5, 5).Intersect(CCellRange(3, 4, 9, 9)) == CCellRange(3, 4, 5, 5));
    // An intersection takes the larger start and the smaller end and is not normalised: max(0, 5)
    // = 5 and min(1, 6) = 1. A start past its end is how ranges that do not meet show up as
    // invalid.
    const CCellRange apart = CCellRange(0, 0, 1, 1).Intersect(CCellRange(5, 5, 6, 6));
    EXPECT_TRUE(apart == CCellRange(5, 5, 1, 1));
    EXPECT_FALSE(apart.IsValid());
    struct Case {
        CCellRange range;
        int row, col;
        bool in;
    } cases[] = {{{1, 1, 3, 3}, 1, 1, true},
                 {{1, 1, 3, 3}, 3, 3, true},
                 {{1, 1, 3, 3}, 4, 3, false},
                 {{1, 1, 3, 3}, 0, 2, false},
                 {{-1, 0, -1, 5}, 0, 1, false}};
    for (const Case& c : cases) EXPECT_EQ(c.range.InRange(c.row, c.col) != 0, c.in) << c.row << "," << c.col;
    EXPECT_FALSE(CCellID().IsValid());
    EXPECT_TRUE(CCellID(0, 0).IsValid());
    EXPECT_TRUE(CCellID(1, 2) != CCellID(2, 1));
}

class CellTest : public KyUITest::WindowTest {};

TEST_F(CellTest, NewCellDefaultsAndFallbacks)
{
    // With no grid there is no default cell to ask, so format and margin read 0 and the font is
    // null.
    CGridCell cell;
    EXPECT_EQ(cell.GetImage(), -1);
    ASSERT_NE(cell.GetText(), nullptr);
    EXPECT_STREQ(cell.GetText(), L"");
    EXPECT_TRUE(cell.IsDefaultFont());
    EXPECT_EQ(cell.GetFormat(), 0u);
    EXPECT_EQ(cell.GetMargin(), 0u);
    EXPECT_EQ(cell.GetFont(), nullptr);

    CGridCtrl grid(3, 3, 1, 1);
    CGridCellBase* c = grid.GetCell(2, 2);
    ASSERT_NE(c, nullptr);
    c->SetFormat(DT_RIGHT);
    EXPECT_EQ(c->GetFormat(), static_cast<DWORD>(DT_RIGHT));
    // All bits set is the marker for "use the default cell's format", not a format in itself.
    c->SetFormat(0xFFFFFFFF);
    EXPECT_EQ(c->GetFormat(), grid.GetDefaultCell(FALSE, FALSE)->GetFormat());
    LOGFONT lf{};
    lf.lfHeight = -20;
    c->SetFont(&lf);
    EXPECT_FALSE(c->IsDefaultFont());
    EXPECT_EQ(c->GetFont()->lfHeight, -20);
    c->SetFont(nullptr);
    EXPECT_TRUE(c->IsDefaultFont());
}

TEST_F(CellTest, StateBits)
{
    CGridCell cell;
    // The half-selected bit counts only together with the selected bit.
    cell.SetState(GV_STATE_HALFSELECTED);
    EXPECT_FALSE(cell.IsHalfSelected());
    cell.SetState(GV_STATE_HALFSELECTED | GV_STATE_SELECTED);
    EXPECT_EQ(cell.IsHalfSelected(), 1);
    CGridDefaultCell def;
    // The default cell carries the read-only bit, yet IsReadOnly does not report it.
    EXPECT_TRUE(def.GetState() & GV_STATE_READONLY);
    EXPECT_FALSE(def.IsReadOnly());
}

TEST_F(CellTest, CopyStoresResolvedFormatAndMargin)
{
    CGridCtrl grid(2, 2, 0, 0);
    CGridCellBase* src = grid.GetCell(1, 1);
    src->SetText(L"abc");
    // Both markers make the source depend on the default cell. The assignment below has to store
    // the values they resolve to, or the copy would lose them once it is detached from the grid.
    src->SetFormat(0xFFFFFFFF);
    src->SetMargin(0xFFFFFFFF);
    CGridCell copy;
    copy = *src;
    EXPECT_STREQ(copy.GetText(), L"abc");
    EXPECT_TRUE(copy.IsDefaultFont());
    copy.SetGrid(nullptr);
    // Explicit values survive the loss of the default cell.
    EXPECT_EQ(copy.GetFormat(), grid.GetDefaultCell(FALSE, FALSE)->GetFormat());
    EXPECT_EQ(copy.GetMargin(), grid.GetDefaultCell(FALSE, FALSE)->GetMargin());
}

TEST_F(CellTest, DefaultCellSizesFromTheMessageFont)
{
    CGridDefaultCell def;
    EXPECT_EQ(def.GetFormat(), static_cast<DWORD>(DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER));
    ASSERT_NE(def.GetFont(), nullptr);
    // Loose lower bounds, since the exact size depends on the system's message font.
    EXPECT_GT(def.GetWidth(), 30);
    EXPECT_GT(def.GetHeight(), 10);
    EXPECT_GT(def.GetMargin(), 0u);
}

TEST_F(CellTest, TextExtentOfLinesAndVerticalFonts)
{
    CGridCtrl grid(2, 2, 0, 0);
    CGridCellBase* cell = grid.GetCell(1, 1);
    CDC* dc = CDC::FromHandle(::GetDC(nullptr));
    cell->SetFormat(DT_WORDBREAK | DT_LEFT);
    const CSize one = cell->GetTextExtent(L"line", dc);
    const CSize three = cell->GetTextExtent(L"line\nline\nline", dc);
    // More than two line heights shows that the line breaks were honoured, without fixing the
    // exact spacing.
    EXPECT_GT(three.cy, 2 * one.cy);
    cell->SetFormat(DT_SINGLELINE | DT_LEFT);
    const CSize single = cell->GetTextExtent(L"line\nline\nline", dc);
    EXPECT_EQ(single.cy, one.cy);
    // A copy of the structure, so the escapement is changed for this cell alone.
    LOGFONT lf = *cell->GetFont();
    // Escapement is in tenths of a degree, so 900 turns the text upright.
    lf.lfEscapement = 900;
    cell->SetFont(&lf);
    const CSize vertical = cell->GetTextExtent(L"line", dc);
    const int m = static_cast<int>(cell->GetMargin());
    EXPECT_EQ(vertical.cx, one.cy);
    // Width and height change places, and the length gains four margins: text of 30 x 16 with a
    // margin of 3 becomes 16 wide and 42 high.
    EXPECT_EQ(vertical.cy, one.cx + 4 * m);
    ::ReleaseDC(nullptr, dc->m_hDC);
}

}  // namespace
