/*
 * Gives each test a recording parent and a grid it can rebuild at will. The parent's handler sorts
 * notifications by their structure: display requests are counted and passed to the test's display
 * function, cache hints and the rest go into notices, which Codes lists in order of arrival.
 */
#include "GridTestSupport.h"

namespace KyGridTest {

using namespace KyUI;

void GridTest::SetUp()
{
    WindowTest::SetUp();
    parent.onNotify = [this](NMHDR* hdr) {
        if (hdr->code == LVN_GETDISPINFOW) {
            ++displayRequests;
            if (display) display(reinterpret_cast<GV_DISPINFO*>(hdr));
            return;
        }
        if (hdr->code == LVN_ODCACHEHINT) {
            const auto* hint = reinterpret_cast<GV_CACHEHINT*>(hdr);
            // A hint has a row range and no cell, so here row holds its first row and col its last
            // row, not a column.
            notices.push_back({hdr->code, hint->range.GetMinRow(), hint->range.GetMaxRow()});
            return;
        }
        const auto* nm = reinterpret_cast<NM_GRIDVIEW*>(hdr);
        notices.push_back({hdr->code, nm->iRow, nm->iColumn});
    };
}

void GridTest::TearDown()
{
    delete grid;
    grid = nullptr;
    if (parent.m_hWnd) parent.DestroyWindow();
    WindowTest::TearDown();
}

void GridTest::MakeGrid(int rows, int cols, int fixedRows, int fixedCols, int cx, int cy, bool create)
{
    // A repeated call starts over with a new grid, but notices and displayRequests carry over from
    // the earlier one.
    delete grid;
    if (parent.m_hWnd) parent.DestroyWindow();
    grid = new TestGrid(rows, cols, fixedRows, fixedCols);
    if (!create) return;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy), nullptr, 0));
    ASSERT_TRUE(grid->Create(CRect(0, 0, cx, cy), &parent, 1234, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    KyUITest::Pump();
}

QPoint GridTest::CellCenter(int row, int col)
{
    CRect rc;
    EXPECT_TRUE(grid->GetCellRect(row, col, rc));
    // With rows of 20 and columns of 50, cell (1, 1) spans 50..99 by 20..39 and gives (74, 29).
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

std::vector<UINT> GridTest::Codes(bool skipDisplay) const
{
    std::vector<UINT> codes;
    for (const GridNotice& n : notices)
        if (!skipDisplay || (n.code != LVN_ODCACHEHINT && n.code != LVN_GETDISPINFOW)) codes.push_back(n.code);
    return codes;
}

}  // namespace KyGridTest
