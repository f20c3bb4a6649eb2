// The grid's clipboard text, paste rules, cut, and drag and drop within one grid and between two, through the
// platform's clipboard and Qt drag events.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>

#include <cstdlib>
#include <filesystem>

#include "GridIITestSupport.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace KyGridTest {
namespace {

using namespace KyUI;
using KyUITest::Pump;

// Drives live grids through copy, paste, cut and drag, and checks both the bytes offered and the
// cells left behind. Copied text is read back through a COleDataSource turned into Qt mime data,
// the same kind of data that a drag hands to its target. Pasting takes its text from the
// platform's clipboard, so a test has to fill that first. Drags are answered by a hook, which must
// be installed before OnBeginDrag is called. Cell texts tell where they came from, so a misplaced
// or untouched cell shows at once.
std::string Bytes(COleDataSource* source, CLIPFORMAT cf)
{
    std::unique_ptr<QMimeData> mime(source->KyMakeMimeData());
    COleDataObject data;
    // The mime data is declared before the data object, so it outlives the object attached to it.
    data.KyAttach(mime.get());
    HGLOBAL h = data.GetGlobalData(cf);
    // A format the source does not offer comes back as an empty string.
    if (!h) return {};
    // The length comes from GlobalSize, so NUL bytes are kept and can be compared. The string
    // holds its own copy, which lets the handle be freed.
    std::string bytes(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalFree(h);
    return bytes;
}

void SetClipboardText(const std::wstring& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdWString(text));
}

class ClipboardTest : public LiveGridTest {
protected:
    // a b c / d e f in rows 1-2, columns 1-3.
    void Fill()
    {
        const wchar_t* texts[2][3] = {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}};
        for (int r = 0; r < 2; r++)
            for (int c = 0; c < 3; c++) grid->SetItemText(r + 1, c + 1, texts[r][c]);
    }
    // Goes through the real clipboard, as a user's paste would, and returns the grid's own
    // verdict.
    BOOL PasteAt(int row, int col, const std::wstring& text)
    {
        SetClipboardText(text);
        COleDataObject data;
        EXPECT_TRUE(data.AttachClipboard());
        return grid->PasteTextToGrid(CCellID(row, col), &data, TRUE);
    }
    // Texts "r.c" in place of "r,c": a pasted comma splits fields.
    static void Dotted(LiveGrid* g)
    {
        for (int r = 1; r < g->GetRowCount(); r++)
            for (int c = 1; c < g->GetColumnCount(); c++)
                g->SetItemText(r, c, (std::to_wstring(r) + L"." + std::to_wstring(c)).c_str());
    }
};

TEST_F(ClipboardTest, CopyGivesTabsBetweenFieldsCrLfBetweenLinesAndOneNul)
{
    MakeGrid(4, 5);
    Fill();
    grid->SetSelectedRange(1, 1, 2, 3);
    std::unique_ptr<COleDataSource> source(grid->CopyTextFromGrid());
    ASSERT_TRUE(source);
    // The length is given because a plain literal would stop at the NUL: 7 bytes for the first
    // line with its line end, 5 for the second, and 1 NUL make 13.
    EXPECT_EQ(Bytes(source.get(), CF_TEXT), std::string("a\tb\tc\r\nd\te\tf\0", 13));
    // An unselected cell inside the box is an empty field; a hidden column gives no field.
    grid->SetSelectedRange(1, 1, 1, 3);
    // The selection is now row 1 plus cell (2, 3), so its box is rows 1-2, columns 1-3. Cell (2,
    // 1) is unselected and column 2 gets hidden, which leaves "a", "c" and then an empty field and
    // "f".
    grid->SetItemState(2, 3, grid->GetItemState(2, 3) | GV_STATE_SELECTED);
    grid->SetColumnWidth(2, 0);
    source.reset(grid->CopyTextFromGrid());
    EXPECT_EQ(Bytes(source.get(), CF_TEXT), std::string("a\tc\r\n\tf\0", 8));
    // A range of -1 clears the selection, and copying nothing gives no data source at all.
    grid->SetSelectedRange(-1, -1, -1, -1);
    EXPECT_EQ(grid->CopyTextFromGrid(), nullptr);
}

TEST_F(ClipboardTest, JapaneseTextRoundTripsInAShiftJisLocaleAndTheWideTextKeepsTheRest)
{
    KyTest::TempDir locales;
    // The locale is built into a temporary directory, so none needs to be installed. Success is
    // judged by the LC_CTYPE file it should leave.
    KyTest::RunProcess({"localedef", "-c", "-f", "SHIFT_JIS", "-i", "ja_JP", (locales.Path() / "ja_JP.SJIS").string()});
    if (!std::filesystem::exists(locales.Path() / "ja_JP.SJIS" / "LC_CTYPE"))
        GTEST_SKIP() << "localedef could not make ja_JP.SJIS";
    const char* oldLocPath = std::getenv("LOCPATH");
    const char* oldLcAll = std::getenv("LC_ALL");
    // setenv may invalidate what getenv returned, so the values are copied. The old pointers serve
    // afterwards only to tell whether a variable was set.
    const std::string savedLocPath = oldLocPath ? oldLocPath : "", savedLcAll = oldLcAll ? oldLcAll : "";
    setenv("LOCPATH", locales.Path().c_str(), 1);
    setenv("LC_ALL", "ja_JP.SJIS", 1);
    // Passing 0 has the code page worked out again from the locale just set; 932 is Shift-JIS.
    KySetAnsiCodePage(0);
    ASSERT_EQ(GetACP(), 932u);
    MakeGrid(4, 4);
    grid->SetItemText(1, 1, L"\u65E5\u672C\u8A9E");
    grid->SetItemText(1, 2, L"\u0E01x");  // Thai: not in the Japanese code page
    grid->SetSelectedRange(1, 1, 1, 2);
    // In the code page this is 10 bytes: three characters of two bytes, a tab, "?x" and one NUL.
    std::unique_ptr<COleDataSource> source(grid->CopyTextFromGrid());
    ASSERT_TRUE(source);
    // Two bytes per Japanese character in the code page; the Thai letter is lost there.
    EXPECT_EQ(Bytes(source.get(), CF_TEXT), std::string("\x93\xFA\x96\x7B\x8C\xEA\t?x\0", 10));
    grid->OnEditCopy();
    grid->SetSelectedRange(2, 1, 2, 1);
    grid->OnEditPaste();
    EXPECT_EQ(Text(2, 1), L"\u65E5\u672C\u8A9E");
    EXPECT_EQ(Text(2, 2), L"\u0E01x");  // the wide text is pasted first
    // A variable that was not set before is removed, not left empty. The code page is reset last,
    // so that it follows the restored locale.
    oldLocPath ? setenv("LOCPATH", savedLocPath.c_str(), 1) : unsetenv("LOCPATH");
    oldLcAll ? setenv("LC_ALL", savedLcAll.c_str(), 1) : unsetenv("LC_ALL");
    KySetAnsiCodePage(0);
}

TEST_F(ClipboardTest, PasteSplitsAtCommaAndTabSkipsHiddenRowsAndColumnsAndDropsTheExcess)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::pair<CCellID, std::wstring>> expected;
    };
    // Cells listed with "2,1" are outside the paste and must keep the text they had.
    const Case cases[] = {
        {L"1,2\t3", {{CCellID(1, 1), L"1"}, {CCellID(1, 2), L"2"}, {CCellID(1, 3), L"3"}, {CCellID(2, 1), L"2,1"}}},
        {L" x \r\n\r\ny", {{CCellID(1, 1), L"x"}, {CCellID(2, 1), L""}, {CCellID(3, 1), L"y"}}},
        // Row 2 and column 2 hidden: the texts land in the next visible row and column.
        {L"p\tq\r\nr\ts",
         {{CCellID(1, 1), L"p"},
          {CCellID(1, 3), L"q"},
          {CCellID(3, 1), L"r"},
          {CCellID(3, 3), L"s"},
          {CCellID(2, 1), L"2,1"}}},
        // Past the last column and row: dropped.
        {L"u\tv\tw\r\nz", {{CCellID(3, 3), L"u"}, {CCellID(4, 3), L"z"}}},
    };
    for (std::size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(i);
        // Every case starts on a fresh grid and parent, so hidden rows and pasted texts do not
        // carry over. The grid goes before its parent window.
        delete grid;
        grid = nullptr;
        if (parent.m_hWnd) parent.DestroyWindow();
        MakeGrid(5, 4);
        // The blank line in this case moves the paste down one row. Emptying the cell first makes
        // the expected text hold whether a blank field is written or skipped.
        if (i == 1) grid->SetItemText(2, 1, L"");
        if (i == 2) {
            grid->SetRowHeight(2, 0);
            grid->SetColumnWidth(2, 0);
        }
        // Case 3 starts in the last of 4 columns and the last row but one, so "v" and "w" have no
        // column while "z" still has row 4.
        const int row = i == 3 ? 3 : 1, col = i == 3 ? 3 : 1;
        ASSERT_TRUE(PasteAt(row, col, cases[i].text));
        for (const auto& [cell, text] : cases[i].expected)
            EXPECT_EQ(Text(cell.row, cell.col), text) << cell.row << "," << cell.col;
        if (i == 3) {
            // The pasted cells are selected: the range ends at the last cell written.
            EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(3, 3, 4, 3));
        }
    }
}

TEST_F(ClipboardTest, PasteIntoAnOpenEditGoesToTheEditAndCutEmptiesTheSelection)
{
    MakeGrid(4, 4);
    Dotted(grid);
    grid->SetFocus();
    grid->SetFocusCell(1, 1);
    grid->OnEditCell(1, 1, CPoint(-1, -1), VK_LBUTTON);
    Pump();
    CEdit* edit = grid->EditOf(1, 1);
    ASSERT_NE(edit, nullptr);
    SetClipboardText(L"zz");
    // While an edit is open the paste goes into it, at the caret after the old text. The cell
    // keeps "1.1" because the edit has not been committed.
    grid->OnEditPaste();
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(std::wstring(text.GetString()), L"1.1zz");
    EXPECT_EQ(Text(1, 1), L"1.1");
    // Abandons the edit so that the cut below acts on the cells.
    KyUITest::Key(edit->KyWidget(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    Pump();

    grid->SetSelectedRange(1, 1, 2, 2);
    grid->OnEditCut();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), L"1.1\t1.2\r\n2.1\t2.2");
    for (int r = 1; r <= 2; r++)
        for (int c = 1; c <= 2; c++) EXPECT_EQ(Text(r, c), L"");
    EXPECT_EQ(Text(3, 3), L"3.3");
    // Paste, Ctrl+V on the grid: back where the selection starts.
    grid->SetFocus();
    // The clipboard holds the 2 x 2 block just cut, so pasting at (2, 2) puts its first text there
    // and its last at (3, 3).
    grid->SetSelectedRange(2, 2, 2, 2);
    // The Qt event's modifier and the platform's key state are separate, so both are set. The
    // state is released straight away so that later keys are not taken as Ctrl combinations.
    KySetKeyState(VK_CONTROL, TRUE);
    KyUITest::Key(Widget(), Qt::Key_V, Qt::ControlModifier);
    KySetKeyState(VK_CONTROL, FALSE);
    EXPECT_EQ(Text(2, 2), L"1.1");
    EXPECT_EQ(Text(3, 3), L"2.2");
}

class DragTest : public ClipboardTest {
protected:
    // Answers the drag as a user dropping at a cell of the target grid would, with real Qt drag events.
    void DropOn(LiveGrid* target, int row, int col, bool copy)
    {
        KySetDragDropHook([this, target, row, col, copy](const QMimeData& data, DROPEFFECT) -> DROPEFFECT {
            QWidget* w = target->KyWidget();
            const QPointF at(CellCenter(row, col, target));
            const Qt::KeyboardModifiers mods = copy ? Qt::ControlModifier : Qt::NoModifier;
            const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, mods);
            QApplication::sendEvent(w, &enter);
            QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, mods);
            QApplication::sendEvent(w, &move);
            // A target that refuses the move gets no drop, as in a real drag.
            if (!move.isAccepted() || move.dropAction() == Qt::IgnoreAction) return DROPEFFECT_NONE;
            QDropEvent drop(at, actions, &data, Qt::LeftButton, mods);
            QApplication::sendEvent(w, &drop);
            if (!drop.isAccepted()) return DROPEFFECT_NONE;
            return drop.dropAction() == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        });
    }
};

TEST_F(DragTest, AMoveToAnotherGridEmptiesTheSourceAndACopyKeepsIt)
{
    MakeGrid(4, 4);
    MakeGrid(4, 4, 400, 300, &parent2);
    Dotted(grid);
    Dotted(grid2);
    // Needed on both grids: one to start the drag and the other to accept the drop.
    for (LiveGrid* g : {grid, grid2}) g->EnableDragAndDrop(TRUE);
    Pump();
    ASSERT_TRUE(grid2->KyWidget()->acceptDrops());  // registered on the first size
    grid->SetSelectedRange(1, 1, 1, 2);
    DropOn(grid2, 2, 2, false);
    grid->OnBeginDrag();
    EXPECT_EQ(Text(2, 2, grid2), L"1.1");
    EXPECT_EQ(Text(2, 3, grid2), L"1.2");
    EXPECT_EQ(Text(1, 1), L"");
    EXPECT_EQ(Text(1, 2), L"");
    EXPECT_EQ(Count(LVN_BEGINDRAG), 1);
    // The drop highlight must be gone from the target once the drop is over.
    EXPECT_EQ(grid2->GetItemState(2, 2) & GV_STATE_DROPHILITED, 0u);

    grid->SetSelectedRange(2, 1, 2, 1);
    // The copy flag is sent as the Ctrl modifier, and the source cell then keeps its text.
    DropOn(grid2, 3, 1, true);
    grid->OnBeginDrag();
    EXPECT_EQ(Text(3, 1, grid2), L"2.1");
    EXPECT_EQ(Text(2, 1), L"2.1");
}

TEST_F(DragTest, AMoveWithinOneGridPastesAndKeepsTheSourceAndReadOnlyCellsRefuse)
{
    MakeGrid(4, 4);
    Dotted(grid);
    grid->EnableDragAndDrop(TRUE);
    Pump();
    grid->SetSelectedRange(1, 1, 1, 1);
    DropOn(grid, 3, 3, false);
    grid->OnBeginDrag();
    EXPECT_EQ(Text(3, 3), L"1.1");
    EXPECT_EQ(Text(1, 1), L"1.1");  // the paste cleared the selection before the cut

    grid->SetItemState(2, 2, grid->GetItemState(2, 2) | GV_STATE_READONLY);
    grid->SetSelectedRange(1, 2, 1, 2);
    // The read-only target refuses, so neither the target nor the source may change.
    DropOn(grid, 2, 2, false);
    grid->OnBeginDrag();
    EXPECT_EQ(Text(2, 2), L"2.2");
    EXPECT_EQ(Text(1, 2), L"1.2");
    // Drag and drop off: no drag starts.
    grid->EnableDragAndDrop(FALSE);
    grid->SetSelectedRange(1, 3, 1, 3);
    DropOn(grid, 3, 1, false);
    // The hook is still installed, so an unchanged (3, 1) shows that the drag itself was not
    // carried out.
    grid->OnBeginDrag();
    EXPECT_EQ(Text(3, 1), L"3.1");
}

}  // namespace
}  // namespace KyGridTest
