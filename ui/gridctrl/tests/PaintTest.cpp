// Painting probed at pixels: a small grid drawn into an image through its paint path.
#include <QImage>
#include <QWidget>

#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;
using KyUITest::Pump;

COLORREF Pixel(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

class Paint : public GridTest {
protected:
    // Rows 20 high, columns 50 wide, one fixed row and column; cell (1,1) has the focus, (2,1) to (2,2) are
    // selected, (3,2) is half-selected; column 1 is sorted.
    void Build(BOOL buffered)
    {
        MakeGrid(6, 4, 1, 1, 220, 140);
        for (int r = 0; r < 6; r++) grid->SetRowHeight(r, 20);
        for (int c = 0; c < 4; c++) grid->SetColumnWidth(c, 50);
        grid->SetDoubleBuffering(buffered);
        grid->SetFocusCell(1, 1);
        grid->SetSelectedRange(2, 1, 2, 2);
        grid->SetItemState(3, 2, grid->GetItemState(3, 2) | GV_STATE_SELECTED | GV_STATE_HALFSELECTED);
        grid->SetSortColumn(1);
        Pump();
    }
    QImage Grab() { return Widget()->grab().toImage(); }
};

TEST_F(Paint, LinesEdgesFocusSelectionHatchAndArrow)
{
    Build(TRUE);
    const QImage image = Grab();
    ASSERT_FALSE(image.isNull());
    const COLORREF line = grid->GetGridLineColor();
    // Grid lines on the data cells' right and bottom edges (inclusive rectangles end at x = 99, y = 79).
    EXPECT_EQ(Pixel(image, 50 + 50 + 50 - 1, 90), line);
    EXPECT_EQ(Pixel(image, 175, 20 + 4 * 20 - 1), line);
    // Raised fixed edge: the highlight on the top and left, the dark shadow on the right and bottom.
    EXPECT_EQ(Pixel(image, 160, 0), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(Pixel(image, 199, 10), GetSysColor(COLOR_3DDKSHADOW));
    // The focus cell's column header is drawn sunken (track focus cell), so its top line is not the highlight.
    EXPECT_NE(Pixel(image, 75, 0), GetSysColor(COLOR_3DHIGHLIGHT));
    // The focus frame in the text colour around (1,1): its left edge.
    EXPECT_EQ(Pixel(image, 50, 30), GetSysColor(COLOR_WINDOWTEXT));
    // The selection fill.
    EXPECT_EQ(Pixel(image, 60, 50), GetSysColor(COLOR_HIGHLIGHT));
    // The hatched half-selected cell: both the highlight and the background appear in it.
    int hatch = 0, back = 0;
    for (int y = 62; y < 78; y++)
        for (int x = 102; x < 148; x++) {
            const COLORREF c = Pixel(image, x, y);
            hatch += c == GetSysColor(COLOR_HIGHLIGHT);
            back += c == GetSysColor(COLOR_WINDOW);
        }
    EXPECT_GT(hatch, 20);
    EXPECT_GT(back, 20);
    // The ascending sort arrow in (0,1): shadow pixels near the cell's right bottom.
    int shadow = 0;
    for (int y = 2; y < 20; y++)
        for (int x = 80; x < 100; x++) shadow += Pixel(image, x, y) == GetSysColor(COLOR_BTNSHADOW);
    EXPECT_GT(shadow, 4);
}

TEST_F(Paint, DescendingArrowPointsDown)
{
    Build(TRUE);
    auto arrowRows = [&] {
        const QImage image = Grab();
        int top = -1, bottom = -1;
        for (int y = 1; y < 19; y++)
            for (int x = 80; x < 99; x++)
                if (Pixel(image, x, y) == GetSysColor(COLOR_BTNSHADOW)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        // The widest shadow row: the base of the triangle.
        int widestRow = -1, widest = 0;
        for (int y = std::max(top, 0); y <= bottom; y++) {
            int n = 0;
            for (int x = 80; x < 99; x++) n += Pixel(image, x, y) == GetSysColor(COLOR_BTNSHADOW);
            if (n > widest) widest = n, widestRow = y;
        }
        return std::pair(top, widestRow);
    };
    const auto up = arrowRows();
    grid->SetSortAscending(FALSE);
    grid->Invalidate();
    Pump();
    const auto down = arrowRows();
    ASSERT_GE(up.first, 0);
    ASSERT_GE(down.first, 0);
    // Ascending: the base is at the bottom; descending: at the top.
    EXPECT_GT(up.second, down.second);
}

TEST_F(Paint, DoubleBufferingPaintsTheSamePixels)
{
    Build(TRUE);
    const QImage buffered = Grab();
    delete grid;
    grid = nullptr;
    parent.DestroyWindow();
    Build(FALSE);
    const QImage direct = Grab();
    ASSERT_EQ(buffered.size(), direct.size());
    // Opaque both ways: the off-screen copy does not carry GDI's zero alpha onto the window.
    EXPECT_EQ(qAlpha(buffered.pixel(60, 50)), 255);
    EXPECT_TRUE(buffered.convertToFormat(QImage::Format_RGB32) == direct.convertToFormat(QImage::Format_RGB32));
}

TEST_F(Paint, NothingWhileDrawingIsOff)
{
    Build(TRUE);
    grid->SetRedraw(FALSE);
    grid->SetItemText(1, 2, L"hidden");
    const QImage before = Grab();
    EXPECT_FALSE(grid->RedrawCell(1, 2));
    grid->SetRedraw(TRUE);
}

// A virtual grid asks only for painted cells, between two cache hints.
TEST_F(Paint, VirtualModeAsksOnlyForPaintedCells)
{
    MakeGrid(2, 2, 1, 1, 220, 140);
    grid->SetVirtualMode(TRUE);
    grid->SetRowCount(1000000);
    grid->SetColumnCount(20);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    for (int c = 0; c < 20; c++) grid->SetColumnWidth(c, 50);
    std::vector<std::pair<int, int>> asked;
    display = [&](GV_DISPINFO* d) { asked.emplace_back(d->item.row, d->item.col); };
    Pump();
    notices.clear();
    asked.clear();
    const QImage image = Grab();
    ASSERT_FALSE(asked.empty());
    for (auto [row, col] : asked) {
        EXPECT_LT(row, 20);
        EXPECT_LT(col, 6);
    }
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices.front().code, LVN_ODCACHEHINT);
    EXPECT_EQ(notices.front().row, 1);
    EXPECT_EQ(notices.back().code, LVN_ODCACHEHINT);
    EXPECT_EQ(notices.back().row, -1);
}

}  // namespace
}  // namespace KyGridTest
