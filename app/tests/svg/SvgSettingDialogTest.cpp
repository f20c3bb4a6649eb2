// The SVG settings dialog run through its command: the pages as the settings open them, the check boxes that
// enable their page, refused values, OK and Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabBar>
#include <QWidget>

#include <afxwin.h>
#include <kywin32/MessageBox.h>
#include <kywin32/StringTable.h>

#include <functional>

#include "kyinteraction/KywMDIFrameWnd.h"
#include "kytest/QtTest.h"
#include "merovant/CTarvikApp.h"
#include "merovant/Resource.h"
#include "merovant/SvgSettingCommand.h"
#include "merovant/SvgSettingDialog.h"

namespace {

// The one application object of this program, shared by its tests. Settings changed by one test
// would reach the next, so SetUp resets them.
CTarvikApp theApp;

using Page = SvgSettingDialog::SvgSettingAttribute;

// The message box hook is a plain function and cannot capture a test's variables, so the recorded
// texts live in this shared list. SetUp empties it.
std::vector<std::wstring>& Boxes()
{
    static std::vector<std::wstring> texts;
    return texts;
}

// Stands in for the real message box, which would wait for a user. It notes the text, null as
// empty, and answers with the default button for the box's type.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    Boxes().push_back(text ? text : L"");
    return kywin32::DefaultMessageBoxButton(type);
}

CString Text(CDialog& page, UINT id)
{
    CString text;
    page.GetDlgItemText(static_cast<int>(id), text);
    return text;
}

// The control must exist on the page, since the result of GetDlgItem is used without a check.
// Loops over a range of ids test for it first.
bool Enabled(CWnd& page, UINT id)
{
    return page.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE;
}
// Shown on its page, whether or not the page is the one on display.
bool Shown(CWnd& page, UINT id)
{
    // isHidden() reads the control's own state. A test for visibility would be false for each
    // control of a page that is not on display.
    return !page.GetDlgItem(static_cast<int>(id))->KyWidget()->isHidden();
}

// Clicks through the Qt button, so the check box toggles and the dialog reacts as it does to a
// user. The id must belong to a button, because the cast is unchecked, and Qt ignores the click
// while the button is disabled.
void Click(CWnd& page, UINT id)
{
    static_cast<QAbstractButton*>(page.GetDlgItem(static_cast<int>(id))->KyWidget())->click();
}

// The tests change tabs through the Qt tab bar inside the control, so that the dialog gets to
// react to the change and can refuse it.
QTabBar* Bar(SvgSettingDialog& dialog)
{
    return dialog.GetTabCtrl().KyWidget()->findChild<QTabBar*>();
}

class SvgSettingDialogTest : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        KyTest::QtTest::SetUp();
        // Commands run only under the program's kind of main frame.
        static Ky::KywMDIFrameWnd* frame = [] {
            // Made once, in the first SetUp, and shared by the later tests. It is created after
            // the base class has set up and is not deleted here.
            auto* made = new Ky::KywMDIFrameWnd;
            made->LoadFrame(IDR_MAINFRAME);
            return made;
        }();
        theApp.m_pMainWnd = frame;
        // The earlier hook is kept so that TearDown can put it back.
        m_previous = kywin32::SetMessageBoxHook(&RecordBox);
        Boxes().clear();
        // Has to be set before a dialog opens, since the tests expect its Japanese texts. A test
        // for another language sets its own before calling Run.
        SetThreadUILanguage(kywin32::kLangJapanese);
        theApp.GetSettings().Reset();
        // Copied after the reset, so it holds the defaults that a test can compare untouched
        // settings with.
        m_before = theApp.GetSettings();
    }
    void TearDown() override
    {
        // An answer left over from a test whose dialog did not open would otherwise answer the
        // first dialog of the next test.
        KyClearDialogAnswers();
        SetThreadUILanguage(0);
        kywin32::SetMessageBoxHook(m_previous);
    }
    // Runs the command with the answer; returns whether the answer ran.
    static bool Run(std::function<void(SvgSettingDialog&)> answer)
    {
        bool ran = false;
        // The answer is queued before the command starts, because DoCommand returns only once the
        // dialog has closed. It refers to locals of Run by reference, so it has to run within that
        // call.
        KyQueueDialogAnswer([&](CDialog& dialog) {
            auto* settings = dynamic_cast<SvgSettingDialog*>(&dialog);
            // A failed ASSERT leaves only this lambda. ran then stays false, and the caller's
            // EXPECT_TRUE fails as well.
            ASSERT_NE(settings, nullptr);
            ran = true;
            answer(*settings);
        });
        SvgSettingCommand command;
        command.DoCommand();
        EXPECT_TRUE(command.GetError().empty()) << std::string(command.GetError().begin(), command.GetError().end());
        return ran;
    }
    // Sends the message a press of the button sends, so the dialog's own handling of OK, including
    // its checks, takes place.
    static void Ok(SvgSettingDialog& dialog) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    static void Cancel(SvgSettingDialog& dialog)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }

    kywin32::MessageBoxHook m_previous = nullptr;
    AppSetting m_before;
};

TEST_F(SvgSettingDialogTest, OpensWithTheDefaults)
{
    EXPECT_TRUE(Run([](SvgSettingDialog& dialog) {
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, L"SVG出力設定");
        CTabCtrl& tabs = dialog.GetTabCtrl();
        // The general page comes first and the six attribute pages follow, so tab i + 1 shows
        // attribute page i. Tab 6, for example, shows page 5, the balloons.
        ASSERT_EQ(tabs.GetItemCount(), 7);
        const wchar_t* labels[] = {L"全般",
                                   L"外形線",
                                   L"陰線",
                                   L"シャープエッジ(凹)",
                                   L"シャープエッジ(凸)",
                                   L"オブジェクト移動線",
                                   L"バルーン、引出線"};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(Bar(dialog)->tabText(i).toStdWString(), labels[i]);
        EXPECT_EQ(tabs.GetCurSel(), 0);
        EXPECT_TRUE(dialog.GetGeneralPage().IsWindowVisible());
        // Pages not on display exist already and can be read and filled without being shown, which
        // the other tests rely on.
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(dialog.GetAttributePage(i).IsWindowVisible()) << i;
        EXPECT_EQ(Text(dialog.GetGeneralPage(), SvgSettingDialog::SvgSettingGeneral::IDC_ANGLE), L"120");

        // The page's caption is the tab's label set into a common sentence.
        EXPECT_EQ(Text(dialog.GetAttributePage(0), Page::IDC_EXTRACT), L"外形線を抽出する(&V)");
        EXPECT_EQ(Text(dialog.GetAttributePage(3), Page::IDC_EXTRACT), L"シャープエッジ(凸)を抽出する(&V)");
        // Hidden lines open switched off, every field disabled, their stroke kept.
        Page& hidden = dialog.GetAttributePage(1);
        EXPECT_EQ(hidden.IsDlgButtonChecked(Page::IDC_EXTRACT), 0u);
        EXPECT_TRUE(Enabled(hidden, Page::IDC_EXTRACT));
        // Ids in the range that have no control on the page are passed over.
        for (UINT id = Page::IDC_STROKE; id <= Page::IDC_RADIUS; ++id)
            if (hidden.GetDlgItem(static_cast<int>(id))) {
                EXPECT_FALSE(Enabled(hidden, id)) << id;
            }
        EXPECT_EQ(Text(hidden, Page::IDC_STROKE), L"black");
        // The hidden lines page is left out, as it was checked above and is the only one that
        // opens switched off.
        for (int i : {0, 2, 3, 4, 5}) {
            Page& page = dialog.GetAttributePage(i);
            EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_EXTRACT), 1u) << i;
            EXPECT_EQ(Text(page, Page::IDC_STROKE), L"black") << i;
            EXPECT_TRUE(Enabled(page, Page::IDC_STROKE + 1)) << i;
            // Move lines and balloons have no check box; only the balloon page has the text fields.
            EXPECT_EQ(Shown(page, Page::IDC_EXTRACT), i < 4) << i;
            EXPECT_EQ(Shown(page, Page::IDC_RADIUS), i == 5) << i;
            EXPECT_EQ(Shown(page, Page::IDC_TEXT_STROKE_LABEL + 2), i == 5) << i;
        }
        Page& balloon = dialog.GetAttributePage(5);
        EXPECT_EQ(Text(balloon, Page::IDC_TEXT_STROKE), L"none");
        EXPECT_EQ(Text(balloon, Page::IDC_TEXT_STROKE + 1), L"black");
        EXPECT_EQ(Text(balloon, Page::IDC_TEXT_STROKE + 2), L"arial");
        EXPECT_EQ(Text(balloon, Page::IDC_RADIUS), L"18");

        Bar(dialog)->setCurrentIndex(6);
        // The change of tab shows the new page and hides the one before it.
        EXPECT_TRUE(balloon.IsWindowVisible());
        EXPECT_FALSE(dialog.GetGeneralPage().IsWindowVisible());
        Cancel(dialog);
    }));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SvgSettingDialogTest, OkStoresEveryPage)
{
    // The edits are made on pages that are never brought to the front. A single OK has to gather
    // all of them, not just the page on display.
    EXPECT_TRUE(Run([](SvgSettingDialog& dialog) {
        dialog.GetGeneralPage().SetDlgItemText(SvgSettingDialog::SvgSettingGeneral::IDC_ANGLE, L"90.5");
        // The outline switch off: its fields are disabled, their texts stay and are stored.
        Page& outline = dialog.GetAttributePage(0);
        // The fields of a page have consecutive ids from IDC_STROKE: + 1 is the stroke width, + 2
        // the dash array and + 6 the miter limit, as the stored values below show.
        outline.SetDlgItemText(Page::IDC_STROKE + 1, L"0.5");
        Click(outline, Page::IDC_EXTRACT);
        EXPECT_FALSE(Enabled(outline, Page::IDC_STROKE));
        EXPECT_FALSE(Enabled(outline, Page::IDC_RADIUS)) << "hidden controls follow too";
        Page& hidden = dialog.GetAttributePage(1);
        // This record is off by default, so one click switches it on and enables its fields.
        Click(hidden, Page::IDC_EXTRACT);
        EXPECT_TRUE(Enabled(hidden, Page::IDC_STROKE + 2));
        hidden.SetDlgItemText(Page::IDC_STROKE, L"gray");
        hidden.SetDlgItemText(Page::IDC_STROKE + 2, L"4 2");
        Page& balloon = dialog.GetAttributePage(5);
        // Two spaces count as a value and must be stored untrimmed.
        balloon.SetDlgItemText(Page::IDC_STROKE + 6, L"  ");
        // The text fields run the same way from IDC_TEXT_STROKE: + 1 is the fill and + 2 the font
        // family.
        balloon.SetDlgItemText(Page::IDC_TEXT_STROKE + 2, L"ＭＳ 明朝");
        balloon.SetDlgItemText(Page::IDC_RADIUS, L"25");
        Ok(dialog);
    }));
    const AppSetting& s = theApp.GetSettings();
    EXPECT_EQ(s.m_svg_sharp_edge_angle, 90.5);
    EXPECT_FALSE(s.m_svg_lines_attr6[0].bValid);
    EXPECT_EQ(s.m_svg_lines_attr6[0].wsStroke, L"black");
    EXPECT_EQ(s.m_svg_lines_attr6[0].wsStrokeWidth, L"0.5");
    EXPECT_TRUE(s.m_svg_lines_attr6[1].bValid);
    EXPECT_EQ(s.m_svg_lines_attr6[1].wsStroke, L"gray");
    EXPECT_EQ(s.m_svg_lines_attr6[1].wsStrokeDashArray, L"4 2");
    EXPECT_TRUE(s.m_svg_lines_attr6[5].bValid);
    EXPECT_EQ(s.m_svg_lines_attr6[5].wsStrokeMiterLimit, L"  ");
    EXPECT_EQ(s.m_svg_balloon_text_attrs.wsFontFamily, L"ＭＳ 明朝");
    EXPECT_EQ(s.m_svg_balloon_text_attrs.wsFill, L"black");
    EXPECT_EQ(s.m_svg_balloon_radius, 25.0);
    // A setting that the dialog does not show has to survive its OK.
    EXPECT_EQ(s.m_dViewRotateStep, m_before.m_dViewRotateStep);
    EXPECT_TRUE(Boxes().empty());
}

// The edits are mixed with changes of tab, which must not store anything by themselves. After
// Cancel the settings still hold the defaults: angle 120, hidden lines off in black, radius 18.
TEST_F(SvgSettingDialogTest, CancelAfterEditsChangesNothing)
{
    EXPECT_TRUE(Run([](SvgSettingDialog& dialog) {
        dialog.GetGeneralPage().SetDlgItemText(SvgSettingDialog::SvgSettingGeneral::IDC_ANGLE, L"10");
        Bar(dialog)->setCurrentIndex(2);
        Click(dialog.GetAttributePage(1), Page::IDC_EXTRACT);
        dialog.GetAttributePage(1).SetDlgItemText(Page::IDC_STROKE, L"red");
        Bar(dialog)->setCurrentIndex(6);
        dialog.GetAttributePage(5).SetDlgItemText(Page::IDC_RADIUS, L"40");
        Cancel(dialog);
    }));
    const AppSetting& s = theApp.GetSettings();
    EXPECT_EQ(s.m_svg_sharp_edge_angle, 120.0);
    EXPECT_FALSE(s.m_svg_lines_attr6[1].bValid);
    EXPECT_EQ(s.m_svg_lines_attr6[1].wsStroke, L"black");
    EXPECT_EQ(s.m_svg_balloon_radius, 18.0);
}

// Each case enters a wrong value, tries to leave the tab, tries OK, then enters a right value and
// closes with OK. Both attempts with the wrong value must show a message and leave the dialog
// where it was.
TEST_F(SvgSettingDialogTest, WrongValuesKeepTheirPageAndTheDialog)
{
    struct Case {
        const char* what;
        int tab;
        UINT id;
        const wchar_t* wrong;
        const wchar_t* right;
    };
    // The right values include the limits themselves, so a radius of 0 or 100 and an angle of 0
    // are accepted.
    const Case cases[] = {
        {"angle above 180", 0, SvgSettingDialog::SvgSettingGeneral::IDC_ANGLE, L"200", L"179"},
        {"angle not a number", 0, SvgSettingDialog::SvgSettingGeneral::IDC_ANGLE, L"abc", L"0"},
        {"radius above 100", 6, Page::IDC_RADIUS, L"100.5", L"100"},
        {"radius below 0", 6, Page::IDC_RADIUS, L"-1", L"0"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count of two below belongs to this case alone.
        Boxes().clear();
        bool stayed = false;
        EXPECT_TRUE(Run([&](SvgSettingDialog& dialog) {
            Bar(dialog)->setCurrentIndex(c.tab);
            CDialog& page = dialog.GetPageOfTab(c.tab);
            page.SetDlgItemText(static_cast<int>(c.id), c.wrong);
            // Any other tab will do: from tab 0 it goes to 1, from tab 6 to 0.
            Bar(dialog)->setCurrentIndex(c.tab == 0 ? 1 : 0);
            EXPECT_EQ(dialog.GetTabCtrl().GetCurSel(), c.tab) << c.what;
            EXPECT_TRUE(page.IsWindowVisible()) << c.what;
            Ok(dialog);
            // Has to be read between the two OKs, since the second one does close the dialog.
            stayed = !dialog.KyModalDone();
            page.SetDlgItemText(static_cast<int>(c.id), c.right);
            Ok(dialog);
            EXPECT_TRUE(dialog.KyModalDone()) << c.what;
        }));
        EXPECT_TRUE(stayed) << c.what;
        EXPECT_EQ(Boxes().size(), 2u) << c.what << ": the tab change and the first OK";
    }
    // Each accepted OK stores its value, so the last one for each field remains: 0 from the second
    // angle case and 0 from the last radius case.
    EXPECT_EQ(theApp.GetSettings().m_svg_balloon_radius, 0.0);
    EXPECT_EQ(theApp.GetSettings().m_svg_sharp_edge_angle, 0.0);
}

TEST_F(SvgSettingDialogTest, RecordsSwitchedOffInTheSettingsDisableTheirPage)
{
    // Pages 4 and 5 show no check box, so their state can come only from the settings. Opening the
    // dialog must disable the fields, and OK must write the state and the texts back unchanged.
    theApp.GetSettings().m_svg_lines_attr6[4].bValid = false;
    theApp.GetSettings().m_svg_lines_attr6[4].wsStroke = L"blue";
    theApp.GetSettings().m_svg_lines_attr6[5].bValid = false;
    EXPECT_TRUE(Run([](SvgSettingDialog& dialog) {
        for (int i : {4, 5}) {
            Page& page = dialog.GetAttributePage(i);
            EXPECT_FALSE(Shown(page, Page::IDC_EXTRACT)) << i;
            // The range reaches past the line fields to the labels of the text fields, which
            // covers the balloon page as well.
            for (UINT id = Page::IDC_STROKE; id <= Page::IDC_TEXT_STROKE_LABEL + 3; ++id)
                if (page.GetDlgItem(static_cast<int>(id))) {
                    EXPECT_FALSE(Enabled(page, id)) << i << " " << id;
                }
        }
        EXPECT_EQ(Text(dialog.GetAttributePage(4), Page::IDC_STROKE), L"blue");
        Ok(dialog);
    }));
    EXPECT_FALSE(theApp.GetSettings().m_svg_lines_attr6[4].bValid) << "cannot be switched here";
    EXPECT_EQ(theApp.GetSettings().m_svg_lines_attr6[4].wsStroke, L"blue");
    EXPECT_FALSE(theApp.GetSettings().m_svg_lines_attr6[5].bValid);
}

TEST_F(SvgSettingDialogTest, EnglishTexts)
{
    // Replaces the Japanese chosen in SetUp, before Run creates the dialog. TearDown sets the
    // language back.
    SetThreadUILanguage(kywin32::kLangEnglish);
    EXPECT_TRUE(Run([](SvgSettingDialog& dialog) {
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, L"SVG Output Settings");
        EXPECT_EQ(Bar(dialog)->tabText(2).toStdWString(), L"Hidden lines");
        EXPECT_EQ(Text(dialog.GetAttributePage(1), Page::IDC_EXTRACT),
                  L"Extract Hidden lines into the &vector drawing");
        Cancel(dialog);
    }));
}

TEST_F(SvgSettingDialogTest, MenuItemIsEnabledAndOpensTheDialog)
{
    struct Recorder : CCmdUI {
        // -1 means Enable was not called, which differs from 0 for an item that was disabled.
        int enabled = -1;
        void Enable(BOOL on) override
        {
            CCmdUI::Enable(on);
            enabled = on ? 1 : 0;
        }
    } ui;
    ui.m_nID = ID_SVG_SETTING;
    // With TRUE, MFC disables an item that has no handler, so 1 shows that the command is routed
    // and enabled.
    ui.DoUpdate(&theApp, TRUE);
    EXPECT_EQ(ui.enabled, 1);
    bool opened = false;
    // Queued directly and not through Run, because here the application's command routing has to
    // open the dialog.
    KyQueueDialogAnswer([&](CDialog& dialog) {
        opened = dynamic_cast<SvgSettingDialog*>(&dialog) != nullptr;
        Cancel(static_cast<SvgSettingDialog&>(dialog));
    });
    // Returns after the dialog has closed, so opened is already set when it is checked.
    EXPECT_TRUE(theApp.OnCmdMsg(ID_SVG_SETTING, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(opened);
}

}  // namespace
