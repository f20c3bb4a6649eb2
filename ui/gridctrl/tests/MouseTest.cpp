// The mouse on the grid's widget with real Qt events: selecting, sizing, header clicks, auto-scroll, the wheel,
// double and right clicks, and the parent's notifications in order.
#include <QApplication>
#include <QMimeData>
#include <QWheelEvent>

#include <algorithm>

#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;
using KyUITest::Press;
using KyUITest::Pump;

class Mouse : public GridTest {
protected:
    void Uniform(int rows, int cols, int cx = 400, int cy = 300)
    {
        MakeGrid(rows, cols, 1, 1, cx, cy);
        for (int r = 0; r < rows; r++) grid->SetRowHeight(r, 20);
        for (int c = 0; c < cols; c++) grid->SetColumnWidth(c, 50);
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++) grid->SetItemText(r, c, CString(std::to_wstring(r * 100 + c).c_str()));
        Pump();
    }
    void Click(int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(Widget(), CellCenter(row, col), Qt::LeftButton, mods);
        Pump();
    }
    void Drag(QPoint from, QPoint to)
    {
        // Moving over the divider first puts the grid in its "over a divider" mode, as a user's pointer does.
        QMouseEvent over(QEvent::MouseMove, QPointF(from), QPointF(Widget()->mapToGlobal(from)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &over);
        Press(Widget(), from, Qt::LeftButton, Qt::NoModifier, {to});
        Pump();
    }
};

TEST_F(Mouse, ClickSelectsAndNotifiesInOrder)
{
    Uniform(8, 6);
    notices.clear();
    Click(2, 3);
    EXPECT_TRUE(grid->GetFocusCell() == CCellID(2, 3));
    EXPECT_TRUE(grid->IsCellSelected(2, 3));
    EXPECT_EQ(grid->GetSelectedCount(), 1);
    EXPECT_EQ(Codes(), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK}));
    EXPECT_EQ(notices.front().row, 2);
    EXPECT_EQ(notices.front().col, 3);
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::GV_MOUSE_IDLE);
    // BN_CLICKED is posted to the parent: it arrived with the pump.
    ASSERT_FALSE(parent.commands.empty());
    EXPECT_EQ(parent.commands.back(), static_cast<WPARAM>(MAKELONG(1234, BN_CLICKED)));
}

TEST_F(Mouse, CtrlAddsAndRemovesShiftExtends)
{
    Uniform(8, 6);
    Click(1, 1);
    Click(3, 3, Qt::ControlModifier);
    EXPECT_TRUE(grid->IsCellSelected(1, 1));
    EXPECT_TRUE(grid->IsCellSelected(3, 3));
    EXPECT_EQ(grid->GetSelectedCount(), 2);
    Click(1, 1, Qt::ControlModifier);
    EXPECT_FALSE(grid->IsCellSelected(1, 1));
    EXPECT_TRUE(grid->IsCellSelected(3, 3));
    Click(2, 2);
    Click(4, 4, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedCount(), 9);
    EXPECT_TRUE(grid->GetSelectedCellRange() == CCellRange(2, 2, 4, 4));
    // Dragging extends from the pressed cell.
    Press(Widget(), CellCenter(1, 1), Qt::LeftButton, Qt::NoModifier, {CellCenter(2, 3)});
    Pump();
    EXPECT_TRUE(grid->GetSelectedCellRange() == CCellRange(1, 1, 2, 3));
}

TEST_F(Mouse, PressOnTheFocusCellPreparesAnEditAndADrag)
{
    Uniform(8, 6);
    Click(2, 2);
    Click(2, 2);
    ASSERT_EQ(grid->edits.size(), 1u);
    EXPECT_TRUE(grid->edits[0] == CCellID(2, 2));
    Click(2, 2, Qt::ControlModifier);
    EXPECT_EQ(grid->edits.size(), 1u);
    // A selected cell with drag and drop: a click without moving clears the selection and the focus.
    grid->EnableDragAndDrop(TRUE);
    grid->SetSelectedRange(1, 1, 3, 3);
    grid->SetFocusCell(1, 1);
    notices.clear();
    Click(3, 3);
    EXPECT_EQ(grid->GetSelectedCount(), 0);
    EXPECT_FALSE(grid->GetFocusCell().IsValid());
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK, LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
    // Moving on a prepared drag starts it: the selection's text goes to DoDragDrop (answered here, dropped nowhere).
    grid->SetSelectedRange(1, 1, 3, 3);
    int drags = 0;
    KySetDragDropHook([&drags](const QMimeData& data, DROPEFFECT) -> DROPEFFECT {
        drags += data.hasText();
        return DROPEFFECT_NONE;
    });
    notices.clear();
    Press(Widget(), CellCenter(2, 2), Qt::LeftButton, Qt::NoModifier, {CellCenter(2, 2) + QPoint(3, 0)}, false);
    Pump();
    KySetDragDropHook(nullptr);
    EXPECT_EQ(drags, 1);
    const std::vector<UINT> codes = Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<UINT>(LVN_BEGINDRAG)), codes.end());
    EXPECT_NE(grid->GetMouseMode(), CGridCtrl::GV_MOUSE_PREPAREDRAG);
    Press(Widget(), CellCenter(2, 2), Qt::LeftButton);
    Pump();
}

TEST_F(Mouse, SizingAColumnAndARowByDragging)
{
    Uniform(8, 6);
    // Just left of the divider between columns 1 and 2, in the fixed row.
    const QPoint divider(50 + 50 - 1, 10);
    Press(Widget(), divider, Qt::LeftButton, Qt::NoModifier, {}, false);
    // (the press found the zone by itself: the grid was idle)
    Pump();
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::GV_MOUSE_SIZINGCOL);
    CRect band;
    EXPECT_TRUE(KyGetSizingBand(grid->GetSafeHwnd(), band));
    EXPECT_EQ(band.left, divider.x());
    EXPECT_EQ(band.Width(), 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 10), QPointF(Widget()->mapToGlobal(QPoint(130, 10))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &move);
    EXPECT_TRUE(KyGetSizingBand(grid->GetSafeHwnd(), band));
    EXPECT_EQ(band.left, 130);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(130, 10), QPointF(Widget()->mapToGlobal(QPoint(130, 10))),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &up);
    Pump();
    EXPECT_FALSE(KyGetSizingBand(grid->GetSafeHwnd(), nullptr));
    EXPECT_EQ(grid->GetColumnWidth(1), 130 - 50);
    // Dragged left of the column's start: hidden (width 0), or 1 when hiding is off.
    Drag(QPoint(50 + 80 - 1, 10), QPoint(20, 10));
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    grid->SetColumnWidth(1, 50);
    grid->EnableColumnHide(FALSE);
    Drag(QPoint(50 + 50 - 1, 10), QPoint(20, 10));
    EXPECT_EQ(grid->GetColumnWidth(1), 1);
    // Beyond the scrollable width the point is held at the bound.
    grid->SetColumnWidth(1, 50);
    Drag(QPoint(50 + 50 - 1, 10), QPoint(2000, 10));
    CRect client;
    grid->GetClientRect(client);
    EXPECT_LE(grid->GetColumnWidth(1), client.Width() - 50 + 1);
    // A row in the fixed column.
    Drag(QPoint(10, 20 + 20 - 1), QPoint(10, 20 + 45));
    EXPECT_EQ(grid->GetRowHeight(1), 45);
    // Releasing at the press point leaves the size.
    Drag(QPoint(10, 20 + 45 - 1), QPoint(10, 20 + 45 - 1));
    EXPECT_EQ(grid->GetRowHeight(1), 45);
}

TEST_F(Mouse, HiddenColumnRules)
{
    Uniform(8, 6);
    grid->SetColumnWidth(2, 0);
    // Just right of the divider after the hidden column 2: with unhiding on, column 2 is sized.
    // Column 2 has width 0: its right divider is column 1's, at x = 100.
    const QPoint right(50 + 50 + 1, 10);
    Drag(right, right + QPoint(30, 0));
    EXPECT_EQ(grid->GetColumnWidth(2), 30 + 1);
    grid->SetColumnWidth(2, 0);
    grid->EnableHiddenColUnhide(FALSE);
    Drag(right, right + QPoint(30, 0));
    EXPECT_EQ(grid->GetColumnWidth(2), 0);
    EXPECT_EQ(grid->GetColumnWidth(1), 50 + 30 + 1);
    EXPECT_EQ(grid->GetColumnWidth(3), 50);
}

// The same rules down the rows as across the columns: a press just past the divider after a hidden cell sizes
// the hidden one while unhiding is on, otherwise the visible one before it.
TEST_F(Mouse, HiddenCellRulesOnBothAxes)
{
    struct Case {
        bool columns;
        bool unhide;
        int hidden, before, after;  // the sizes after the drag
    } cases[] = {
        {true, true, 30 + 1, 50, 50},
        {true, false, 0, 50 + 30 + 1, 50},
        {false, true, 30 + 1, 20, 20},
        {false, false, 0, 20 + 30 + 1, 20},
    };
    for (const Case& c : cases) {
        Uniform(8, 6);
        auto size = [&](int i) { return c.columns ? grid->GetColumnWidth(i) : grid->GetRowHeight(i); };
        if (c.columns) {
            grid->SetColumnWidth(2, 0);
            grid->EnableHiddenColUnhide(c.unhide);
        } else {
            grid->SetRowHeight(2, 0);
            grid->EnableHiddenRowUnhide(c.unhide);
        }
        // Cell 2 is hidden: its far divider is cell 1's, one pixel before the press.
        const QPoint press = c.columns ? QPoint(50 + 50 + 1, 10) : QPoint(10, 20 + 20 + 1);
        Drag(press, press + (c.columns ? QPoint(30, 0) : QPoint(0, 30)));
        EXPECT_EQ(size(2), c.hidden) << c.columns << c.unhide;
        EXPECT_EQ(size(1), c.before) << c.columns << c.unhide;
        EXPECT_EQ(size(3), c.after) << c.columns << c.unhide;
    }
}

TEST_F(Mouse, DoubleClickOnADividerAutoSizes)
{
    Uniform(8, 6);
    grid->SetItemText(3, 1, L"a rather long text for the column");
    const QPoint divider(50 + 50 - 1, 10);
    QMouseEvent over(QEvent::MouseMove, QPointF(divider), QPointF(Widget()->mapToGlobal(divider)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &over);
    ASSERT_EQ(grid->GetMouseMode(), CGridCtrl::GV_MOUSE_OVERCOLDIVIDER);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(divider), QPointF(Widget()->mapToGlobal(divider)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &dbl);
    CDC* dc = grid->GetDC();
    EXPECT_EQ(grid->GetColumnWidth(1), grid->GetCell(3, 1)->GetCellExtent(dc).cx);
    grid->ReleaseDC(dc);
}

TEST_F(Mouse, HeaderClicksSortAscendingThenDescending)
{
    Uniform(6, 3);
    grid->SetHeaderSort(TRUE);
    const wchar_t* texts[] = {L"c", L"a", L"e", L"b", L"d"};
    for (int r = 1; r < 6; r++) grid->SetItemText(r, 1, texts[r - 1]);
    Click(0, 1);
    EXPECT_EQ(grid->GetSortColumn(), 1);
    EXPECT_TRUE(grid->GetSortAscending());
    EXPECT_EQ(grid->GetItemText(1, 1), CString(L"a"));
    // The column got selected too.
    EXPECT_TRUE(grid->IsCellSelected(5, 1));
    Click(0, 1);
    EXPECT_FALSE(grid->GetSortAscending());
    EXPECT_EQ(grid->GetItemText(1, 1), CString(L"e"));
    // The row header selects the row; the corner everything.
    Click(2, 0);
    EXPECT_EQ(grid->GetSelectedCount(), 2);
    Click(0, 0);
    EXPECT_EQ(grid->GetSelectedCount(), 10);
}

TEST_F(Mouse, AutoScrollWhileHeldBelowAndLeft)
{
    Uniform(40, 20, 300, 200);
    Press(Widget(), CellCenter(3, 2), Qt::LeftButton, Qt::NoModifier, {}, false);
    const QPoint below = Widget()->mapToGlobal(QPoint(100, 260));
    ::SetCursorPos(below.x(), below.y());
    Pump(200);
    EXPECT_GT(grid->GetScrollPos32(SB_VERT), 0);
    EXPECT_GT(grid->GetSelectedCellRange().GetMaxRow(), 8);
    EXPECT_EQ(grid->GetSelectedCellRange().GetMinRow(), 3);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(100, 199), QPointF(below), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(Widget(), &up);
    // Left of the data, after a scroll to the right: back to the first non-fixed column.
    grid->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    Pump();
    const CCellID topLeft = grid->GetTopleftNonFixedCell();
    Press(Widget(), CellCenter(topLeft.row + 1, topLeft.col + 1), Qt::LeftButton, Qt::NoModifier, {}, false);
    const QPoint left = Widget()->mapToGlobal(QPoint(10, 100));
    ::SetCursorPos(left.x(), left.y());
    Pump(1000);
    EXPECT_EQ(grid->GetScrollPos32(SB_HORZ), 0);
    EXPECT_EQ(grid->GetFocusCell().col, 1);
    QMouseEvent up2(QEvent::MouseButtonRelease, QPointF(10, 100), QPointF(left), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(Widget(), &up2);
    Pump();
}

TEST_F(Mouse, WheelPostsLineScrolls)
{
    Uniform(100, 3, 300, 200);
    ASSERT_EQ(grid->RowsPerNotch(), 3);
    auto wheel = [&](int delta) {
        QWheelEvent we(QPointF(100, 100), QPointF(Widget()->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, delta),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Widget(), &we);
    };
    wheel(-120);
    // Posted: nothing has moved yet.
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 0);
    Pump();
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 3 * 20);
    wheel(60);
    Pump();
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 2 * 20);
}

TEST_F(Mouse, RightClickMovesTheFocusOnly)
{
    Uniform(8, 6);
    grid->SetSelectedRange(1, 1, 2, 2);
    notices.clear();
    Press(Widget(), CellCenter(4, 3), Qt::RightButton);
    Pump();
    EXPECT_TRUE(grid->GetFocusCell() == CCellID(4, 3));
    EXPECT_EQ(grid->GetSelectedCount(), 4);
    ASSERT_EQ(Codes(), (std::vector<UINT>{NM_RCLICK}));
    EXPECT_EQ(notices[0].row, 4);
    notices.clear();
    Press(Widget(), QPoint(390, 290), Qt::RightButton);
    Pump();
    ASSERT_EQ(Codes(), (std::vector<UINT>{NM_RCLICK}));
    EXPECT_EQ(notices[0].row, -1);
}

TEST_F(Mouse, DoubleClickOnACellStartsAnEditAndNotifies)
{
    Uniform(8, 6);
    Click(2, 2);
    grid->edits.clear();
    notices.clear();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(CellCenter(2, 2)),
                    QPointF(Widget()->mapToGlobal(CellCenter(2, 2))), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &dbl);
    EXPECT_EQ(grid->edits.size(), 1u);
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_DBLCLK}));
}

}  // namespace
}  // namespace KyGridTest
