// Cell geometry with fixed rows and columns scrolled, visible ranges, scroll bars and sizing.
#include <QScrollBar>

#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;

class Geometry : public GridTest {
protected:
    // Rows of height 20 and columns of width 50, one fixed row and column.
    void Uniform(int rows, int cols, int cx, int cy)
    {
        MakeGrid(rows, cols, 1, 1, cx, cy);
        for (int r = 0; r < rows; r++) grid->SetRowHeight(r, 20);
        for (int c = 0; c < cols; c++) grid->SetColumnWidth(c, 50);
        KyUITest::Pump();
    }
};

TEST_F(Geometry, OriginsAndHitTestsWithFixedCellsScrolled)
{
    Uniform(20, 10, 300, 200);
    CPoint p;
    ASSERT_TRUE(grid->GetCellOrigin(1, 1, &p));
    EXPECT_EQ(p, CPoint(50, 20));
    CRect rc;
    ASSERT_TRUE(grid->GetCellRect(1, 1, rc));
    EXPECT_EQ(rc.right, 50 + 50 - 1);
    EXPECT_EQ(rc.bottom, 20 + 20 - 1);
    // Two columns scrolled out: column 3 is the first one shown.
    grid->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    grid->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(grid->GetTopleftNonFixedCell().col, 3);
    EXPECT_FALSE(grid->GetCellOrigin(1, 2, &p));
    ASSERT_TRUE(grid->GetCellOrigin(1, 0, &p));
    EXPECT_EQ(p.x, 0);
    ASSERT_TRUE(grid->GetCellOrigin(1, 3, &p));
    EXPECT_EQ(p.x, 50);
    struct Case {
        CPoint pt;
        BOOL fixed;
        int row, col;
    } cases[] = {{{10, 30}, FALSE, 1, -1}, {{10, 30}, TRUE, 1, 0},  {{60, 30}, TRUE, 1, 3},
                 {{60, 5}, TRUE, 0, 3},    {{60, 5}, FALSE, -1, 3}, {{-1, 30}, TRUE, 1, -1}};
    for (const Case& c : cases) {
        const CCellID id = grid->GetCellFromPt(c.pt, c.fixed);
        EXPECT_TRUE(id == CCellID(c.row, c.col)) << c.pt.x << "," << c.pt.y << " -> " << id.row << "," << id.col;
    }
}

// Past the last row or column there is no cell, on either axis.
TEST_F(Geometry, HitTestsPastTheLastCell)
{
    Uniform(3, 3, 300, 200);
    struct Case {
        CPoint pt;
        int row, col;
    } cases[] = {{{200, 30}, 1, -1}, {{60, 100}, -1, 1}, {{200, 100}, -1, -1}, {{149, 59}, 2, 2}, {{49, 19}, 0, 0}};
    for (const Case& c : cases) {
        const CCellID id = grid->GetCellFromPt(c.pt);
        EXPECT_TRUE(id == CCellID(c.row, c.col)) << c.pt.x << "," << c.pt.y << " -> " << id.row << "," << id.col;
    }
}

// Every request of both scroll bars, over a hidden column and a hidden row: the lines skip the hidden cell,
// the pages move by the client less the fixed cells, nothing goes past either end.
TEST_F(Geometry, EachScrollRequestOnBothBars)
{
    Uniform(20, 12, 300, 200);
    grid->SetColumnWidth(3, 0);
    grid->SetRowHeight(3, 0);
    KyUITest::Pump();
    // The client is 286 by 186 inside the bars; the last positions leave a client's width or height shown.
    constexpr int kLastX = 263, kLastY = 193;
    struct Case {
        int bar;
        UINT code;
        int from, to;
    } cases[] = {
        {SB_HORZ, SB_LINERIGHT, 0, 50},     {SB_HORZ, SB_LINERIGHT, 50, 100},
        {SB_HORZ, SB_LINERIGHT, 100, 150},  {SB_HORZ, SB_LINERIGHT, kLastX, kLastX},
        {SB_HORZ, SB_LINELEFT, 150, 100},   {SB_HORZ, SB_LINELEFT, 100, 50},
        {SB_HORZ, SB_LINELEFT, 0, 0},       {SB_HORZ, SB_PAGERIGHT, 0, 236},
        {SB_HORZ, SB_PAGELEFT, kLastX, 27}, {SB_HORZ, SB_PAGELEFT, 0, 0},
        {SB_HORZ, SB_LEFT, 150, 0},         {SB_HORZ, SB_RIGHT, 0, kLastX},
        {SB_VERT, SB_LINEDOWN, 0, 20},      {SB_VERT, SB_LINEDOWN, 20, 40},
        {SB_VERT, SB_LINEDOWN, 40, 60},     {SB_VERT, SB_LINEDOWN, kLastY, kLastY},
        {SB_VERT, SB_LINEUP, 60, 40},       {SB_VERT, SB_LINEUP, 40, 20},
        {SB_VERT, SB_LINEUP, 0, 0},         {SB_VERT, SB_PAGEDOWN, 0, 166},
        {SB_VERT, SB_PAGEUP, kLastY, 27},   {SB_VERT, SB_PAGEUP, 0, 0},
        {SB_VERT, SB_TOP, 60, 0},           {SB_VERT, SB_BOTTOM, 0, kLastY},
    };
    for (const Case& c : cases) {
        grid->SetScrollPos32(SB_HORZ, 0);
        grid->SetScrollPos32(SB_VERT, 0);
        grid->SetScrollPos32(c.bar, c.from);
        ASSERT_EQ(grid->GetScrollPos32(c.bar), c.from);
        grid->SendMessage(c.bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, c.code, 0);
        EXPECT_EQ(grid->GetScrollPos32(c.bar), c.to) << "bar " << c.bar << " code " << c.code << " from " << c.from;
        EXPECT_EQ(grid->GetScrollPos32(c.bar == SB_HORZ ? SB_VERT : SB_HORZ), 0) << "the other bar stays";
    }
    grid->SetScrollPos32(SB_HORZ, grid->HScrollMax());
    grid->SetScrollPos32(SB_VERT, grid->VScrollMax());
    EXPECT_EQ(grid->GetScrollPos32(SB_HORZ), kLastX);
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), kLastY);
}

TEST_F(Geometry, VisibilityAtTheClientEdge)
{
    // 301 wide: column 6 starts at 50 + 5 * 50 = 300, one pixel left of the right edge.
    Uniform(5, 7, 301, 200);
    CRect client;
    grid->GetClientRect(client);
    ASSERT_EQ(client.right, 301);
    EXPECT_TRUE(grid->IsCellVisible(1, 6));
    Uniform(5, 7, 300, 200);
    EXPECT_FALSE(grid->IsCellVisible(1, 6));
}

TEST_F(Geometry, UnobstructedRangeDropsTheCutRow)
{
    // Rows end at 20 * k: a client of 100 ends exactly on row 4's bottom; 99 cuts it.
    Uniform(10, 2, 200, 100);
    EXPECT_EQ(grid->GetUnobstructedNonFixedCellRange().GetMaxRow(), 4);
    Uniform(10, 2, 200, 99);
    EXPECT_EQ(grid->GetUnobstructedNonFixedCellRange().GetMaxRow(), 3);
    EXPECT_EQ(grid->GetVisibleNonFixedCellRange().GetMaxRow(), 4);
}

TEST_F(Geometry, ScrollBarsFollowTheSizes)
{
    Uniform(3, 3, 300, 200);
    EXPECT_FALSE(grid->IsVisibleHScroll());
    EXPECT_EQ(grid->HScrollMax(), 0);
    grid->SetColumnWidth(2, 400);
    EXPECT_TRUE(grid->IsVisibleHScroll());
    const int scrollWidth = 50 + 400;
    EXPECT_EQ(grid->HScrollMax(), scrollWidth - 1);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    ASSERT_TRUE(grid->GetScrollInfo(SB_HORZ, &si, SIF_ALL));
    EXPECT_EQ(si.nMax, scrollWidth - 1);
    EXPECT_EQ(static_cast<int>(si.nPage), 300 - 50);
    QScrollBar* bar = KyScrollBarWidget(grid->GetSafeHwnd(), SB_HORZ);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    CRect client;
    grid->GetClientRect(client);
    EXPECT_EQ(client.bottom, 200 - GetSystemMetrics(SM_CYHSCROLL));
    // Too small for more than the fixed area: no bars at all.
    grid->MoveWindow(0, 0, 40, 15);
    KyUITest::Pump();
    EXPECT_FALSE(grid->IsVisibleHScroll());
    EXPECT_FALSE(grid->IsVisibleVScroll());
    grid->MoveWindow(0, 0, 300, 200);
    KyUITest::Pump();
    EXPECT_TRUE(grid->IsVisibleHScroll());
}

TEST_F(Geometry, VerticalBarMakesTheHorizontalOneNeeded)
{
    // Columns fit exactly until the vertical bar takes its width.
    MakeGrid(30, 2, 1, 1, 300, 200);
    grid->SetColumnWidth(0, 100);
    grid->SetColumnWidth(1, 200);
    for (int r = 0; r < 30; r++) grid->SetRowHeight(r, 20);
    EXPECT_TRUE(grid->IsVisibleVScroll());
    EXPECT_TRUE(grid->IsVisibleHScroll());
    EXPECT_EQ(grid->VScrollMax(), 29 * 20 - 1);
}

TEST_F(Geometry, ResizeZones)
{
    Uniform(6, 6, 400, 200);
    CPoint nearTopOfRow3(10, 20 * 3 + 2), nearTopOfRow0(10, 2), rightOfCol1(50 + 48, 10);
    EXPECT_TRUE(grid->MouseOverRowResizeArea(nearTopOfRow3));
    EXPECT_FALSE(grid->MouseOverRowResizeArea(nearTopOfRow0));
    EXPECT_TRUE(grid->MouseOverColumnResizeArea(rightOfCol1));
    CPoint inData(60, 60);
    EXPECT_FALSE(grid->MouseOverColumnResizeArea(inData));
}

TEST_F(Geometry, EnsureVisibleSkipsHiddenColumns)
{
    Uniform(5, 12, 300, 200);
    grid->EnsureVisible(1, 11);
    EXPECT_TRUE(grid->IsCellVisible(1, 11));
    grid->SetColumnWidth(3, 0);
    int lines = 0;
    const int before = grid->GetScrollPos32(SB_HORZ);
    grid->EnsureVisible(1, 1);
    (void)lines;
    EXPECT_EQ(grid->GetTopleftNonFixedCell().col, 1);
    EXPECT_EQ(grid->GetScrollPos32(SB_HORZ), 0);
    EXPECT_GT(before, 0);
}

TEST_F(Geometry, ThumbTrackUsesTheFull32BitPosition)
{
    MakeGrid(5000, 2, 1, 1, 300, 200);
    for (int r = 0; r < 5000; r++) grid->SetRowHeight(r, 20);
    ASSERT_GT(grid->VScrollMax(), 32767);
    QScrollBar* bar = KyScrollBarWidget(grid->GetSafeHwnd(), SB_VERT);
    ASSERT_NE(bar, nullptr);
    // A user's thumb drag: Qt moves the slider and the window is told SB_THUMBTRACK.
    bar->setSliderDown(true);
    bar->setSliderPosition(40000);
    bar->setSliderDown(false);
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 40000);
    EXPECT_EQ(grid->GetTopleftNonFixedCell().row, 1 + 2000);
}

TEST_F(Geometry, SizesAndAutomaticSizing)
{
    Uniform(4, 4, 400, 300);
    EXPECT_EQ(grid->GetRowHeight(-1), -1);
    EXPECT_EQ(grid->GetColumnWidth(4), -1);
    EXPECT_FALSE(grid->SetColumnWidth(1, -3));
    grid->SetItemText(0, 1, L"A much longer heading");
    grid->SetItemText(2, 1, L"x");
    EXPECT_TRUE(grid->AutoSizeColumn(1, 4, TRUE));
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    EXPECT_FALSE(grid->AutoSizeColumn(1));
    grid->SetColumnWidth(1, 10);
    grid->SetAutoSizeStyle(GV_AUTOSIZE_HEADER);
    EXPECT_TRUE(grid->AutoSizeColumn(1, GV_AUTOSIZE_DEFAULT, TRUE));
    EXPECT_EQ(grid->GetColumnWidth(1), grid->GetCell(0, 1)->GetCellExtent(grid->GetDC()).cx);
    grid->SetColumnWidth(2, 0);
    grid->AutoSize();
    EXPECT_EQ(grid->GetColumnWidth(2), 0);
}

// The remainder of a stretch goes one pixel at a time from the first column, both ways.
TEST_F(Geometry, ExpandColumnsSpreadsTheSevenPixelRemainder)
{
    struct Case {
        int diff;
        int first, others;
    } cases[] = {{7, 50 + 3, 50 + 2}, {-7, 50 - 3, 50 - 2}};
    for (const Case& c : cases) {
        MakeGrid(2, 3, 0, 0, 150 + c.diff, 100);
        for (int col = 0; col < 3; col++) grid->SetColumnWidth(col, 50);
        grid->ExpandColumnsToFit(TRUE);
        EXPECT_EQ(grid->GetColumnWidth(0), c.first) << c.diff;
        EXPECT_EQ(grid->GetColumnWidth(1), c.others) << c.diff;
        EXPECT_EQ(grid->GetColumnWidth(2), c.others) << c.diff;
        delete grid;
        grid = nullptr;
        parent.DestroyWindow();
    }
}

// A shrink larger than a narrow column leaves it at one pixel instead of below zero.
TEST_F(Geometry, ExpandNeverTakesAColumnBelowOnePixel)
{
    MakeGrid(2, 3, 0, 0, 100, 100);
    grid->SetColumnWidth(0, 5);
    grid->SetColumnWidth(1, 200);
    grid->SetColumnWidth(2, 200);
    grid->ExpandColumnsToFit(TRUE);
    for (int col = 0; col < 3; col++) {
        EXPECT_GE(grid->GetColumnWidth(col), 1) << col;
        EXPECT_LT(grid->GetColumnWidth(col), 1000) << col;
    }
    grid->SetRowHeight(0, 3);
    grid->SetRowHeight(1, 400);
    grid->ExpandRowsToFit(TRUE);
    EXPECT_GE(grid->GetRowHeight(0), 1);
    EXPECT_LT(grid->GetRowHeight(0), 1000);
}

TEST_F(Geometry, ExpandLastColumnAndAutoFill)
{
    MakeGrid(2, 2, 0, 0, 300, 100);
    grid->SetColumnWidth(0, 50);
    grid->SetColumnWidth(1, 0);
    grid->ExpandLastColumn();
    EXPECT_EQ(grid->GetColumnWidth(0), 50);
    grid->SetColumnWidth(0, 500);
    grid->SetColumnWidth(1, 10);
    grid->ExpandLastColumn();
    EXPECT_EQ(grid->GetColumnWidth(1), 10);
    delete grid;
    grid = nullptr;
    parent.DestroyWindow();
    MakeGrid(0, 0, 0, 0, 100, 100);
    grid->SetDefCellWidth(30);
    grid->AutoFill();
    EXPECT_EQ(grid->GetColumnCount(), 4);
}

}  // namespace
}  // namespace KyGridTest
