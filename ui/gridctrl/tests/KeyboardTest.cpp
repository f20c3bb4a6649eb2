// The keyboard on the grid's widget with real Qt key events, and the system messages.
#include <QApplication>
#include <QInputMethodEvent>
#include <QPalette>

#include "GridTestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;
using KyUITest::Key;
using KyUITest::Pump;

// Presses keys on the grid's widget and reads back the focus cell once the queue is pumped.
// Uniform has to run first, since Focus and After use the grid it makes.
class Keyboard : public GridTest {
protected:
    // The default client of 300 by 200 has room for at most 6 columns and 10 rows, fixed ones
    // included, so 30 rows by 12 columns must scroll both ways.
    void Uniform(int rows, int cols, int cx = 300, int cy = 200)
    {
        MakeGrid(rows, cols, 1, 1, cx, cy);
        for (int r = 0; r < rows; r++) grid->SetRowHeight(r, 20);
        for (int c = 0; c < cols; c++) grid->SetColumnWidth(c, 50);
        Pump();
    }
    void Focus(int row, int col)
    {
        grid->SetFocusCell(row, col);
        grid->SetSelectedRange(row, col, row, col);
    }
    CCellID After(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Key(Widget(), qtKey, mods);
        Pump();
        return grid->GetFocusCell();
    }
};

TEST_F(Keyboard, TableOfMoves)
{
    Uniform(30, 12);
    // Zero size hides row 5 and column 4 while the others keep their numbers: Down from row 4 must
    // land on 6, Right from column 3 on 5.
    grid->SetRowHeight(5, 0);
    grid->SetColumnWidth(4, 0);
    struct Case {
        CCellID from;
        int key;
        Qt::KeyboardModifiers mods;
        CCellID to;
    } cases[] = {
        {CCellID(4, 2), Qt::Key_Down, Qt::NoModifier, CCellID(6, 2)},  // over the hidden row
        {CCellID(6, 2), Qt::Key_Up, Qt::NoModifier, CCellID(4, 2)},
        {CCellID(1, 2), Qt::Key_Up, Qt::NoModifier, CCellID(1, 2)},  // never into the fixed rows
        {CCellID(29, 2), Qt::Key_Down, Qt::NoModifier, CCellID(29, 2)},
        {CCellID(2, 3), Qt::Key_Right, Qt::NoModifier, CCellID(2, 5)},  // over the hidden column
        {CCellID(2, 1), Qt::Key_Left, Qt::NoModifier, CCellID(2, 1)},
        {CCellID(2, 11), Qt::Key_Tab, Qt::NoModifier, CCellID(3, 1)},     // wraps to the next row
        {CCellID(4, 11), Qt::Key_Tab, Qt::NoModifier, CCellID(6, 1)},     // over the hidden row
        {CCellID(29, 11), Qt::Key_Tab, Qt::NoModifier, CCellID(29, 11)},  // the last cell stays
        {CCellID(3, 1), Qt::Key_Backtab, Qt::ShiftModifier, CCellID(2, 11)},
        {CCellID(1, 1), Qt::Key_Backtab, Qt::ShiftModifier, CCellID(1, 1)},  // not into the fixed rows
        {CCellID(7, 7), Qt::Key_Home, Qt::ControlModifier, CCellID(1, 1)},
        {CCellID(7, 7), Qt::Key_End, Qt::NoModifier, CCellID(7, 11)},
        {CCellID(7, 7), Qt::Key_End, Qt::ControlModifier, CCellID(29, 11)},
        {CCellID(7, 7), Qt::Key_Home, Qt::NoModifier, CCellID(7, 1)},
    };
    for (const Case& c : cases) {
        // Back to the top left for each case, so the visibility check below does not profit from
        // an earlier key's scrolling.
        grid->SendMessage(WM_VSCROLL, SB_TOP, 0);
        grid->SendMessage(WM_HSCROLL, SB_LEFT, 0);
        Focus(c.from.row, c.from.col);
        const CCellID to = After(c.key, c.mods);
        EXPECT_TRUE(to == c.to) << c.from.row << "," << c.from.col << " key " << c.key << " -> " << to.row << ","
                                << to.col;
        // Keys that leave the focus in place are exempt: Down on row 29 moves nothing, and with
        // the view back at the top that row, at 29 * 20 = 580, may be out of sight.
        if (!(to == c.from)) {
            EXPECT_TRUE(grid->IsCellVisible(to)) << c.key;
        }
    }
}

TEST_F(Keyboard, TabWrapScrollsBackToTheLeft)
{
    Uniform(30, 12);
    Focus(2, 11);
    grid->EnsureVisible(2, 11);
    ASSERT_GT(grid->GetScrollPos32(SB_HORZ), 0);
    // Column 11 starts at 11 * 50 = 550, so showing it scrolled the data columns; the wrap to
    // column 1 has to bring position 0 back.
    EXPECT_TRUE(After(Qt::Key_Tab) == CCellID(3, 1));
    EXPECT_EQ(grid->GetScrollPos32(SB_HORZ), 0);
}

// Tab at a row's end with only hidden rows below keeps the focus on the grid's cell.
TEST_F(Keyboard, TabBeforeOnlyHiddenRowsKeepsTheFocus)
{
    Uniform(6, 4);
    grid->SetRowHeight(4, 0);
    grid->SetRowHeight(5, 0);
    // Column 3 is the last one and rows 4 and 5 are hidden, so Tab has no cell to go to. IsValid
    // catches a focus that ran past the end, such as row 6.
    Focus(3, 3);
    const CCellID to = After(Qt::Key_Tab);
    EXPECT_TRUE(to == CCellID(3, 3));
    EXPECT_TRUE(grid->IsValid(to));
}

TEST_F(Keyboard, PagesAndTheirEnds)
{
    Uniform(100, 3);
    Focus(1, 1);
    CCellID to = After(Qt::Key_PageDown);
    EXPECT_GT(to.row, 1);
    EXPECT_GT(grid->GetScrollPos32(SB_VERT), 0);
    // With the view at the bottom, PageDown from 90 must stop on the last row, 99. From the top,
    // PageUp from 5 must stop at 1, short of the fixed row 0.
    grid->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    Focus(90, 1);
    EXPECT_EQ(After(Qt::Key_PageDown).row, 99);
    grid->SendMessage(WM_VSCROLL, SB_TOP, 0);
    Focus(5, 1);
    EXPECT_EQ(After(Qt::Key_PageUp).row, 1);
}

TEST_F(Keyboard, ShiftExtendsPlainMovesSelectOne)
{
    Uniform(10, 6);
    Focus(2, 1);
    After(Qt::Key_Right);
    After(Qt::Key_Down, Qt::ShiftModifier);
    After(Qt::Key_Right, Qt::ShiftModifier);
    // The plain Right leaves (2, 2) as the anchor, and the two Shift moves take the opposite
    // corner to (3, 3).
    EXPECT_TRUE(grid->GetSelectedCellRange() == CCellRange(2, 2, 3, 3));
    notices.clear();
    After(Qt::Key_Down);
    EXPECT_EQ(grid->GetSelectedCount(), 1);
    EXPECT_TRUE(grid->IsCellSelected(4, 3));
    EXPECT_EQ(Codes(), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
    grid->SetListMode(TRUE);
    Focus(2, 2);
    After(Qt::Key_Down);
    // List mode selects whole rows: 6 columns less the fixed one give 5 cells, and Ctrl+A takes
    // all 9 data rows, 45 cells.
    EXPECT_EQ(grid->GetSelectedCount(), 5);
    Key(Widget(), Qt::Key_A, Qt::ControlModifier, QString());
    EXPECT_EQ(grid->GetSelectedCount(), 9 * 5);
}

TEST_F(Keyboard, CharactersStartEdits)
{
    Uniform(10, 6);
    Focus(2, 2);
    Key(Widget(), Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    ASSERT_EQ(grid->edits.size(), 1u);
    // These three keys carry the characters 27, 24 and a tab, yet none may start an edit, so the
    // count stays at 1.
    Key(Widget(), Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    Key(Widget(), Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    Key(Widget(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(grid->edits.size(), 1u);
    Focus(2, 2);
    // Committed input-method text arrives as WM_IME_CHAR.
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("日"));
    QApplication::sendEvent(Widget(), &ime);
    EXPECT_EQ(grid->edits.size(), 2u);
    Key(Widget(), Qt::Key_F2);
    EXPECT_EQ(grid->edits.size(), 3u);
}

TEST_F(Keyboard, DialogCodes)
{
    Uniform(3, 3);
    EXPECT_EQ(grid->SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB));
    KySetKeyState(VK_CONTROL, TRUE);
    EXPECT_EQ(grid->SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTCHARS));
    // Released first, or the last check could pass because of Ctrl and not because of the tab
    // setting.
    KySetKeyState(VK_CONTROL, FALSE);
    grid->SetHandleTabKey(FALSE);
    EXPECT_EQ(grid->SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTCHARS));
}

TEST_F(Keyboard, SystemColorChangeKeepsExplicitColors)
{
    Uniform(3, 3);
    grid->SetFixedBkColor(RGB(1, 2, 3));
    grid->SetGridBkColor(GetSysColor(COLOR_3DSHADOW));
    // Qt's palette change reaches the grid as WM_SYSCOLORCHANGE.
    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Base, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    Pump();
    // The palette belongs to the whole application, so it is put back for later tests. The system
    // colors compared below are read after that, and the grid's text colors must have followed.
    QApplication::setPalette(saved);
    Pump();
    EXPECT_EQ(grid->GetFixedBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(grid->GetTextBkColor(), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(grid->GetTextColor(), GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace
}  // namespace KyGridTest
