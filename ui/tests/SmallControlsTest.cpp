// About boxes from this test program's own version block, the edit shortcuts, cell tool tips and the file menu.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include "UITestSupport.h"
#include "kytest/TempDir.h"
#include "kyui/AboutDlg.h"
#include "kyui/ExtEditAccelerator.h"
#include "kyui/ExtListCtrlWithToolTip.h"
#include "kyui/FileMenu.h"

using namespace KyUITest;

namespace {

// What an about box showed, copied out while it was open. The icon stays null if control 2023 is
// absent or not a static.
struct AboutTexts {
    CString caption, title, legal;
    HICON icon = nullptr;
};

// The answer has to be queued before DoModal, which blocks until the callback calls EndDialog. The
// callback writes into the local texts by reference, which works because it runs before this
// function returns.
template <class Dialog>
AboutTexts ShowAbout(Dialog& dialog)
{
    AboutTexts texts;
    KyQueueDialogAnswer([&](CDialog& d) {
        d.GetWindowText(texts.caption);
        d.GetDlgItem(2080)->GetWindowText(texts.title);
        d.GetDlgItem(2081)->GetWindowText(texts.legal);
        if (auto* icon = dynamic_cast<CStatic*>(d.GetDlgItem(2023))) texts.icon = icon->GetIcon();
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return texts;
}

class SmallControlsTest : public WindowTest {
protected:
    // The thread's UI language outlives the fixture, so it is put back before the next test can
    // see it.
    void TearDown() override
    {
        ::SetThreadUILanguage(0);
        WindowTest::TearDown();
    }
};

// An icon of the program's own module, as the program registers its resources.
HICON ProgramIcon()
{
    // The icon is made and registered once per process. Later calls return the same handle, so a
    // test can compare handles instead of pixels.
    static const HICON icon = [] {
        CBitmap color;
        color.CreateBitmap(16, 16, 1, 32, nullptr);
        ICONINFO info{TRUE, 0, 0, nullptr, static_cast<HBITMAP>(color.GetSafeHandle())};
        const HICON h = ::CreateIconIndirect(&info);
        // The dialogs below are given the same number, 128, and find the icon through it.
        KyRegisterIcon(AfxGetInstanceHandle(), 128, h);
        return h;
    }();
    return icon;
}

TEST_F(SmallControlsTest, AboutBoxesReadTheVersionBlockInTheirLanguage)
{
    // Registers the icon before the first box is built.
    const HICON icon = ProgramIcon();
    struct Case {
        LANGID uiLanguage;
        const wchar_t* caption;
        const wchar_t* title;
    };
    const Case cases[] = {
        {0x0409, L"Version Information UI tests", L"UI tests Version 3.1.4.0"},
        {0x0411, L"バージョン情報 UI テスト", L"UI テスト Version 3.1.4.0"},
    };
    for (const Case& k : cases) {
        ::SetThreadUILanguage(k.uiLanguage);
        // The language is asked for anew after each switch, so it can't be a value kept from the
        // first call.
        EXPECT_EQ(KyUI::GetAboutLanguage(), k.uiLanguage);
        KyUI::CExtAboutDlg about(128);
        const AboutTexts texts = ShowAbout(about);
        EXPECT_EQ(texts.caption, k.caption);
        EXPECT_EQ(texts.title, k.title);
        EXPECT_EQ(texts.legal, L"Copyright (C) Orvane. All rights reserved.");
        EXPECT_EQ(texts.icon, icon) << "the program's icon";
    }
    // The plain box takes its language from the caller; the caption's word follows the UI language.
    ::SetThreadUILanguage(0x0409);
    // Thread language and block language differ here, so each part of the texts shows which of the
    // two it follows.
    KyUI::CAboutDlg japanese(128, 0x0411);
    const AboutTexts texts = ShowAbout(japanese);
    EXPECT_EQ(texts.title, L"UI テスト Version 3.1.4.0");
    EXPECT_EQ(texts.caption, L"Version Information UI テスト");
    // A language the block lacks gives empty parts.
    KyUI::CAboutDlg german(128, 0x0407);
    // The title is the product name, " Version " and the number. With both parts empty only the
    // middle remains, spaces included.
    EXPECT_EQ(ShowAbout(german).title, L" Version ");
}

// Counts the key-downs that reach the edit itself.
class CountingEdit : public KyUI::CExtEditAccelerator {
public:
    int keyDowns = 0;

protected:
    // Counts first, then passes the key on, so that typing still works as in the base class.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        ++keyDowns;
        KyUI::CExtEditAccelerator::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};
// The map entry is what brings WM_KEYDOWN to the override; without it the counter would stay 0.
// Other messages go on to the base class's map.
BEGIN_MESSAGE_MAP(CountingEdit, KyUI::CExtEditAccelerator)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(SmallControlsTest, CtrlAInTheAcceleratorEditSelectsAllAndAPlainATypes)
{
    NotifyParent parent;
    ASSERT_TRUE(parent.CreateParent());
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 40), &parent, 1001));
    edit.SetWindowText(L"hello");
    edit.SetFocus();
    // Puts the caret behind the last letter without selecting anything, so that "a" is appended
    // and replaces nothing.
    edit.SetSel(5, 5);
    Key(edit.KyWidget(), Qt::Key_A, Qt::NoModifier, "a");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"helloa");
    int start = -1, end = -1;
    edit.GetSel(start, end);
    // Equal ends mean an empty selection: the plain A was not taken as the shortcut.
    EXPECT_EQ(start, end);
    EXPECT_EQ(edit.keyDowns, 1);
    // Key sends events for the A key only, so the state of Ctrl is set by hand. It is taken back
    // right after, or later keys would still count as Ctrl combinations.
    KySetKeyState(VK_CONTROL, TRUE);
    // The text is the control character that belongs to Ctrl+A. If the key got through to typing,
    // it could show up in the edit's text.
    Key(edit.KyWidget(), Qt::Key_A, Qt::ControlModifier, "\x01");
    KySetKeyState(VK_CONTROL, FALSE);
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"helloa") << "Ctrl+A types nothing";
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(edit.keyDowns, 1) << "taken before the edit sees it";
    edit.DestroyWindow();
    parent.DestroyWindow();
}

// Gives three kinds of text: one of 100 characters for the length limit, an empty one for all of
// row 1, and otherwise the cell's own numbers, so that a mixed-up row or column shows.
class TipList : public KyUI::CExtListCtrlWithToolTip {
protected:
    CString GetCellToolTipText(int row, int column) override
    {
        if (row == 0 && column == 0) return CString(std::wstring(100, L'x').c_str());
        if (row == 1) return CString();
        CString s;
        s.Format(L"cell %d,%d", row, column);
        return s;
    }
};

TEST_F(SmallControlsTest, CellToolTipsNameTheirCellAndTakeTheDerivedText)
{
    NotifyParent parent;
    ASSERT_TRUE(parent.CreateParent());
    TipList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 300), &parent, 1002));
    // Three columns of 100 pixels end at x = 300 in a list 380 wide, which leaves room for a point
    // outside every cell.
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, L"col", LVCFMT_LEFT, 100);
    for (int r = 0; r < 4; ++r) {
        list.InsertItem(r, L"item");
        for (int c = 1; c < 3; ++c) list.SetItemText(r, c, L"sub");
    }
    Pump();
    auto cellPoint = [&](int r, int c) {
        CRect rect;
        EXPECT_TRUE(list.GetSubItemRect(r, c, LVIR_LABEL, rect));
        return rect.CenterPoint();
    };
    // Asks for a tip's text as the framework does, without waiting for a tip window. The
    // notification carries no position, so the cursor is first moved to the point in question.
    auto textAt = [&](CPoint client) {
        CPoint screen = client;
        list.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        NMTTDISPINFO info{};
        info.hdr.code = TTN_NEEDTEXTW;
        info.lpszText = info.szText;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, &info.hdr};
        // The notification code goes into the low word and WM_NOTIFY into the high word, the form
        // in which MFC routes notifications.
        const BOOL handled = list.OnCmdMsg(0, static_cast<int>(MAKELONG(TTN_NEEDTEXTW, WM_NOTIFY)), &notify, nullptr);
        return handled ? std::wstring(info.szText) : std::wstring(L"<none>");
    };
    TOOLINFO tool{};
    // The id is row * 1000 + column: row 3, column 2 gives 3002, and row 0, column 1 gives 1
    // further down.
    EXPECT_EQ(list.OnToolHitTest(cellPoint(3, 2), &tool), 3002);
    EXPECT_EQ(tool.uId, 3002u);
    EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACK);
    CRect client;
    list.GetClientRect(&client);
    // The tool's rectangle is the whole client area, not the cell.
    EXPECT_EQ(CRect(tool.rect), client);
    EXPECT_EQ(list.OnToolHitTest(cellPoint(0, 1), nullptr), 1);
    EXPECT_EQ(list.OnToolHitTest(CPoint(370, 290), nullptr), -1) << "outside every cell";
    EXPECT_EQ(textAt(cellPoint(3, 2)), L"cell 3,2");
    // The buffer szText has 80 characters including the final null, so 79 of the 100 are left.
    EXPECT_EQ(textAt(cellPoint(0, 0)), std::wstring(79, L'x')) << "at most 79 characters";
    EXPECT_EQ(textAt(cellPoint(1, 1)), L"<none>") << "an empty text shows nothing";
    list.DestroyWindow();
    parent.DestroyWindow();
}

// Picks the item of that text in the popup that shows next.
void ChooseWhenShown(const QString& text, QStringList* seen = nullptr)
{
    // The timer must be started before TrackPopupMenu, which blocks, and it fires inside that
    // call's loop. The list behind seen has to live until then.
    QTimer::singleShot(50, [text, seen] {
        QMenu* menu = KyWin::TrackedPopup();
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            // A submenu is noted with a slash at the end and its entries as "sub/c", one level
            // deep.
            if (seen) seen->append(a->menu() ? a->text() + "/" : a->text());
            if (a->menu() && seen)
                for (QAction* s : a->menu()->actions()) seen->append(a->text() + "/" + s->text());
        }
        // The choice comes after the whole listing, since triggering an entry may already end the
        // menu.
        for (QAction* a : menu->actions())
            if (a->text() == text) a->trigger();
        // Lets TrackPopupMenu return even if no entry had the wanted text.
        menu->close();
    });
}

TEST_F(SmallControlsTest, FileMenuOffersTheFilteredFilesAndSubfoldersAndSurvivesALinkLoop)
{
    KyTest::TempDir dir;
    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / "b.csv") << "b";
    std::filesystem::create_directory(dir / "sub.d");
    std::ofstream(dir / "sub.d" / "c.csv") << "c";
    std::ofstream(dir / "sub.d" / "noext") << "n";
    // Links back up the path: without care the menu would recurse until the stack ends.
    std::filesystem::create_directory_symlink(dir.Path(), dir / "sub.d" / "up");
    std::filesystem::create_directory_symlink(dir / "sub.d", dir / "sub.d" / "self");
    // The folder is passed with its final slash, so that adding a file name gives the full path
    // the menu returns.
    const CString folder = (dir.Path().wstring() + L"/").c_str();

    KyUI::CFileMenu menu(folder, L"csv");
    QStringList seen;
    ChooseWhenShown("b", &seen);
    EXPECT_EQ(menu.TrackPopupMenu(CPoint(20, 20)), folder + L"b.csv");
    seen.sort();
    // "a" and "noext" fail the csv filter. "up" leads to the top folder and "self" to sub.d, both
    // already on the path, so neither is offered. Names appear without their extension, even that
    // of the folder sub.d.
    EXPECT_EQ(seen, QStringList({"b", "sub/", "sub/c"}));

    // Dismissed: empty; an unreadable folder: an empty menu and result.
    QTimer::singleShot(50, [] {
        if (QMenu* m = KyWin::TrackedPopup()) m->close();
    });
    EXPECT_EQ(menu.TrackPopupMenu(CPoint(20, 20)), L"");
    KyUI::CFileMenu missing(L"/no/such/folder/", L"");
    EXPECT_EQ(missing.TrackPopupMenu(CPoint(0, 0)), L"");
    // The cast selects the overload that takes a window, here with none.
    EXPECT_EQ(missing.TrackPopupMenu(static_cast<CWnd*>(nullptr)), L"");

    // Without a filter every file is offered, one without an extension too.
    KyUI::CFileMenu all(folder + L"sub.d/", L"");
    QStringList allSeen;
    ChooseWhenShown("noext", &allSeen);
    EXPECT_EQ(all.TrackPopupMenu(CPoint(5, 5)), folder + L"sub.d/noext");
    EXPECT_TRUE(allSeen.contains("c"));
    EXPECT_TRUE(allSeen.contains("noext"));
    // From sub.d, "up" leads to the top folder, whose link back to sub.d is on the path: left out; so is "self".
    EXPECT_TRUE(allSeen.contains("up/"));
    EXPECT_TRUE(allSeen.contains("up/b"));
    EXPECT_FALSE(allSeen.contains("up/sub"));
    EXPECT_FALSE(allSeen.contains("self/"));
}

}  // namespace
