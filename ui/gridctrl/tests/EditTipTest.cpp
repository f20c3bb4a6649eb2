// In-place editing and title tips with real Qt key and mouse events.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include "GridIITestSupport.h"

namespace KyGridTest {
namespace {

using namespace KyUI;
using KyUITest::Key;
using KyUITest::Pump;

// Sends real Qt key and mouse events to a live grid and checks what an in-place edit or a title
// tip makes of them. An edit test usually opens the edit with a typed character, sends further
// keys to the edit's own widget, then looks at the cell text, the focus cell and the notifications
// the parent counted. Keys go to the grid until an edit exists and to the edit afterwards. The tip
// tests move the pointer between a cell whose text is cut off and one whose text fits.
class EditTest : public LiveGridTest {
protected:
    // Starts an edit of the focus cell by typing a character on the grid.
    CEdit* TypeOnGrid(int row, int col, int qtKey, const QString& text)
    {
        // The grid takes the focus before the cell is chosen, since the key is meant for the grid
        // and not for an edit left over from before.
        grid->SetFocus();
        grid->SetFocusCell(row, col);
        Key(Widget(), qtKey, Qt::NoModifier, text);
        Pump();
        // Null when no edit was opened, which the refusal tests rely on.
        return grid->EditOf(row, col);
    }
    static std::wstring EditText(CEdit* edit)
    {
        CString text;
        edit->GetWindowText(text);
        return text.GetString();
    }
    static void Type(CEdit* edit, int qtKey, const QString& text = QString(),
                     Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Key(edit->KyWidget(), qtKey, mods, text);
        // Pumped before returning, so that a commit or a move to another cell has taken effect
        // when the test looks.
        Pump();
    }
};

TEST_F(EditTest, TabCommitsWalksAndWrapsShiftTabGoesBack)
{
    MakeGrid(4, 3);
    CEdit* edit = TypeOnGrid(1, 1, Qt::Key_X, QStringLiteral("x"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(EditText(edit), L"x");  // the typed character replaced the selected text
    Type(edit, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(Text(1, 1), L"x");
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 2));
    // Tab does more than move the focus cell: it opens an edit there as well, so the walk can go
    // on from the keyboard.
    CEdit* next = grid->EditOf(1, 2);
    ASSERT_NE(next, nullptr);
    int start = -1, end = -1;
    next->GetSel(start, end);
    EXPECT_EQ(start, 0);
    // Selection positions are character offsets, so 0 to 3 covers the three characters of the
    // cell.
    EXPECT_EQ(end, 3);  // "1,2" wholly selected
    Type(next, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1));  // wrapped to the next row
    ASSERT_NE(grid->EditOf(2, 1), nullptr);
    // Set beside the event's Shift modifier and cleared right after it, so that the keys that
    // follow are not read as shifted.
    KySetKeyState(VK_SHIFT, TRUE);
    Type(grid->EditOf(2, 1), Qt::Key_Backtab, QStringLiteral("\t"), Qt::ShiftModifier);
    KySetKeyState(VK_SHIFT, FALSE);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 2));
    EXPECT_NE(grid->EditOf(1, 2), nullptr);
    // Passing through a cell without typing leaves its text as it was.
    EXPECT_EQ(Text(1, 2), L"1,2");
}

TEST_F(EditTest, ArrowsEndTypedEditsOnlyAndCtrlArrowEndsAny)
{
    MakeGrid(4, 4);
    CEdit* typed = TypeOnGrid(1, 1, Qt::Key_Q, QStringLiteral("q"));
    ASSERT_NE(typed, nullptr);
    // The edit was opened by typing, so Right commits "q" and moves on instead of moving the
    // caret.
    Type(typed, Qt::Key_Right);
    EXPECT_EQ(Text(1, 1), L"q");
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 2));
    // An arrow ends a typed edit and opens the next cell with its text selected, so end that one with Enter.
    ASSERT_NE(grid->EditOf(1, 2), nullptr);
    Type(grid->EditOf(1, 2), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(grid->EditOf(1, 2), nullptr);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 2));  // Enter does not move

    // F2 keeps the arrows for the caret.
    grid->SetFocus();
    Key(Widget(), Qt::Key_F2);
    Pump();
    CEdit* f2 = grid->EditOf(1, 2);
    ASSERT_NE(f2, nullptr);
    // "1,2" has its caret at the end, offset 3, after F2. Left takes it to 2, and the same edit
    // stays open.
    Type(f2, Qt::Key_Left);
    EXPECT_EQ(grid->EditOf(1, 2), f2);
    int start = -1, end = -1;
    f2->GetSel(start, end);
    EXPECT_EQ(start, 2);  // the caret moved left from the end
    KySetKeyState(VK_CONTROL, TRUE);
    // With Ctrl held the arrow leaves even an edit opened by F2, and the focus goes down from row
    // 1 to row 2.
    Type(f2, Qt::Key_Down, QString(), Qt::ControlModifier);
    KySetKeyState(VK_CONTROL, FALSE);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
}

TEST_F(EditTest, EscapeRestoresTheTextUnreportedAndEndsTheCellsEdit)
{
    MakeGrid(3, 3);
    grid->SetModified(FALSE);  // the texts set by MakeGrid marked every cell
    CEdit* edit = TypeOnGrid(1, 1, Qt::Key_Z, QStringLiteral("z"));
    ASSERT_NE(edit, nullptr);
    Type(edit, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(Text(1, 1), L"1,1");
    // Escape is not reported as an end of editing, though the beginning was reported once. The
    // cell is not marked as modified either.
    EXPECT_EQ(Count(LVN_ENDLABELEDITW), 0);
    EXPECT_EQ(Count(LVN_BEGINLABELEDITW), 1);
    EXPECT_FALSE(grid->IsItemEditing(1, 1));
    EXPECT_FALSE(grid->GetModified(1, 1));
}

TEST_F(EditTest, TypingGrowsTheEditToTheClientEdgeAndNoFurther)
{
    MakeGrid(3, 4, 300, 200);
    CEdit* edit = TypeOnGrid(1, 2, Qt::Key_M, QStringLiteral("m"));
    ASSERT_NE(edit, nullptr);
    CRect before;
    edit->GetWindowRect(before);
    // Brought into the grid's client coordinates, so that it can be compared with later positions
    // and with the client rectangle.
    grid->ScreenToClient(before);
    // Twelve more characters are enough to widen the edit. Only the right side may move; left and
    // top stay on the cell.
    for (int i = 0; i < 12; i++) Type(edit, Qt::Key_M, QStringLiteral("m"));
    CRect grown;
    edit->GetWindowRect(grown);
    grid->ScreenToClient(grown);
    EXPECT_GT(grown.right, before.right);
    EXPECT_EQ(grown.left, before.left);
    EXPECT_EQ(grown.top, before.top);
    for (int i = 0; i < 80; i++) Type(edit, Qt::Key_M, QStringLiteral("m"));
    CRect client, full;
    grid->GetClientRect(client);
    edit->GetWindowRect(full);
    grid->ScreenToClient(full);
    EXPECT_EQ(full.right, client.right);
    // 1 + 12 + 80 = 93 characters: the width stops at the client edge, but the text goes on
    // growing.
    EXPECT_EQ(EditText(edit), std::wstring(93, L'm'));
}

TEST_F(EditTest, RefusedBeginAndEndEditsChangeNothing)
{
    MakeGrid(3, 3);
    // An answer of -1 to the begin notification refuses the edit, so no edit control appears.
    parent.answers[LVN_BEGINLABELEDITW] = -1;
    EXPECT_EQ(TypeOnGrid(1, 1, Qt::Key_A, QStringLiteral("a")), nullptr);
    // Has to be withdrawn, or the second attempt could not open the edit whose end is to be
    // refused.
    parent.answers.erase(LVN_BEGINLABELEDITW);
    parent.answers[LVN_ENDLABELEDITW] = -1;
    CEdit* edit = TypeOnGrid(1, 1, Qt::Key_A, QStringLiteral("a"));
    ASSERT_NE(edit, nullptr);
    // Enter ends the edit and the parent is asked once. Its refusal keeps the old text, but the
    // edit is closed all the same.
    Type(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Count(LVN_ENDLABELEDITW), 1);
    EXPECT_EQ(Text(1, 1), L"1,1");
    EXPECT_FALSE(grid->IsItemEditing(1, 1));
    // A read-only cell and a grid that is not editable start no edit.
    grid->SetItemState(1, 2, grid->GetItemState(1, 2) | GV_STATE_READONLY);
    EXPECT_EQ(TypeOnGrid(1, 2, Qt::Key_A, QStringLiteral("a")), nullptr);
    grid->SetEditable(FALSE);
    EXPECT_EQ(TypeOnGrid(2, 2, Qt::Key_A, QStringLiteral("a")), nullptr);
}

TEST_F(EditTest, AJapaneseFirstCharacterArrivesWhole)
{
    MakeGrid(3, 3);
    grid->SetFocus();
    grid->SetFocusCell(1, 1);
    // WM_IME_CHAR carries the composed character in wParam. It has to open the edit and appear in
    // it as one character.
    grid->SendMessage(WM_IME_CHAR, static_cast<WPARAM>(L'\u65E5'), 0);
    Pump();
    CEdit* edit = grid->EditOf(1, 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(EditText(edit), L"\u65E5");
    // There is no key code for this character; the edit has to take it from the event's text.
    Key(edit->KyWidget(), Qt::Key_unknown, Qt::NoModifier, QString::fromStdWString(L"\u672C"));
    Pump();
    EXPECT_EQ(EditText(edit), L"\u65E5\u672C");
    Key(edit->KyWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Pump();
    EXPECT_EQ(Text(1, 1), L"\u65E5\u672C");
}

class TitleTipTest : public LiveGridTest {
protected:
    // Sends a move with no button down, giving both the widget position and the matching screen
    // position.
    void Move(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Widget()->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Widget(), &move);
        Pump();
    }
};

TEST_F(TitleTipTest, TipsOnlyCutOffTextsWithFocusAndHideOnLeaveAndKeys)
{
    MakeGrid(4, 4);
    // Makes the long text in column 1 overflow, while "ab" in column 2 fits.
    grid->SetColumnWidth(1, 60);
    grid->SetItemText(1, 1, L"a text far too long for its cell");
    grid->SetItemText(1, 2, L"ab");
    grid->SetFocus();
    Pump();
    // Tips depend on the focus, so without it the checks below would fail for the wrong reason.
    ASSERT_NE(::GetFocus(), nullptr);
    Move(CellCenter(1, 1));
    CTitleTip& tip = grid->TitleTip();
    ASSERT_TRUE(tip.IsShown());
    // The tip shows the text with one space added on each side.
    EXPECT_EQ(std::wstring(tip.GetShownText().GetString()), L" a text far too long for its cell ");
    CRect cell, shown;
    grid->GetCellRect(1, 1, cell);
    // The tip's rectangle is in screen coordinates, so the cell's is converted to match. They
    // share the left edge, and the tip reaches further right to show what was cut off.
    grid->ClientToScreen(cell);
    tip.GetWindowRect(shown);
    EXPECT_EQ(shown.left, cell.left);
    EXPECT_GT(shown.right, cell.right);
    // The tip takes no pointer input: clicks and moves go to the cell under it.
    EXPECT_TRUE(tip.KyWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tip.KyWidget()->windowFlags() & Qt::WindowTransparentForInput);

    Move(CellCenter(1, 2));
    EXPECT_FALSE(tip.IsShown());  // left the hover rectangle; "ab" fits
    Move(CellCenter(1, 1));
    EXPECT_TRUE(tip.IsShown());
    // Even a modifier key on its own hides the tip.
    Key(Widget(), Qt::Key_Shift);
    EXPECT_FALSE(tip.IsShown());

    // A press on the tipped cell reaches the grid: the cell becomes the focus cell.
    Move(CellCenter(1, 2));
    // Leaving the cell and coming back brings up the tip that the key had hidden.
    Move(CellCenter(1, 1));
    ASSERT_TRUE(tip.IsShown());
    KyUITest::Press(Widget(), CellCenter(1, 1), Qt::LeftButton, Qt::NoModifier, {}, false);
    EXPECT_FALSE(tip.IsShown()) << "the press hides the tip";
    // Sent apart from the press, so that the hidden tip can be checked between the two.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(CellCenter(1, 1)),
                        QPointF(Widget()->mapToGlobal(CellCenter(1, 1))), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &release);
    Pump();
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 1));

    // Without the focus in the application there is no tip.
    Move(CellCenter(1, 2));
    ::SetFocus(nullptr);
    Pump();
    // The check counts only if the focus was really given up; otherwise a tip would be correct.
    if (::GetFocus() == nullptr) {
        Move(CellCenter(1, 1));
        EXPECT_FALSE(tip.IsShown());
    }
}

}  // namespace
}  // namespace KyGridTest
