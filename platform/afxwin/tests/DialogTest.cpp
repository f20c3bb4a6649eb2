/*
 * Builds dialog templates in code, opens them as CDialog windows on Qt widgets and compares
 * controls, members and recorded message boxes. The sample dialog moves its members to and from
 * the controls in DoDataExchange and logs the notifications that arrive, and the tests act either
 * through the Win32-style calls or on the Qt widget beneath, which counts as the user's action. A
 * modal run blocks in DoModal, so what is to happen inside it is queued or put on a timer
 * beforehand. Queued answers and the UI language outlast a dialog, so TearDown resets both.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

#include "TestApp.h"
#include "kywin32/StringTable.h"

namespace {

// The radio buttons of a set need consecutive ids, because GetCheckedRadioButton takes a first and
// a last id. IDD_FIXED + 1 to + 4 (9141 to 9144) are taken by the templates registered further
// down, so new ids have to stay clear of them.
enum : UINT {
    IDD_SAMPLE = 9100,
    IDC_INT = 9101,
    IDC_UINT,
    IDC_REAL,
    IDC_TEXT,
    IDC_CHECK,
    IDC_RADIO_A,
    IDC_RADIO_B,
    IDC_RADIO_C,
    IDC_RADIO_X,
    IDC_RADIO_Y,
    IDC_COMBO,
    IDC_LIST,
    IDC_SLIDER,
    IDC_SPIN_EDIT,
    IDC_SPIN,
    IDC_CHECKLIST,
    IDD_FIXED = 9140,
    IDS_SAMPLE_CAPTION = 9150,
    IDS_SAMPLE_INT,
};

// Each entry gives the English and the Japanese text of an id; the thread's UI language decides
// which one a dialog shows.
const kywin32::StringResource kDialogStrings[] = {
    {IDS_SAMPLE_CAPTION, L"Sample settings", L"サンプル設定"},
    {IDS_SAMPLE_INT, L"&Count:", L"個数(&C):"},
};
KY_REGISTER_STRING_TABLE(kDialogStrings);

// Order matters here. The spin button directly follows the edit that becomes its buddy, and the
// true on IDC_RADIO_A and IDC_RADIO_X starts a new radio set, so that choosing a side leaves X/Y
// alone. The check list is a plain ListBox until DDX_Control attaches m_checks to it.
KyDialogTemplate SampleTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(
        Text(IDS_SAMPLE_CAPTION), DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        Column({
            Grid(2, {Label(IDC_STATIC, Text(IDS_SAMPLE_INT)), Edit(IDC_INT),         //
                     Label(IDC_STATIC, Text(L"Size:", L"サイズ:")), Edit(IDC_UINT),  //
                     Label(IDC_STATIC, Text(L"Angle:", L"角度:")), Edit(IDC_REAL),   //
                     Label(IDC_STATIC, Text(L"Name:", L"名前:")), Edit(IDC_TEXT)}),
            Check(IDC_CHECK, Text(L"&Visible", L"表示する(&V)")),
            Group(IDC_STATIC, Text(L"Side", L"側"),
                  Row({Radio(IDC_RADIO_A, Text(L"Left", L"左"), true), Radio(IDC_RADIO_B, Text(L"Middle", L"中央")),
                       Radio(IDC_RADIO_C, Text(L"Right", L"右"))})),
            Row({Radio(IDC_RADIO_X, Text(L"X", L"X"), true), Radio(IDC_RADIO_Y, Text(L"Y", L"Y"))}),
            Row({Combo(IDC_COMBO, CBS_DROPDOWN | CBS_SORT), List(IDC_LIST)}),
            Row({Slider(IDC_SLIDER), Edit(IDC_SPIN_EDIT), Spin(IDC_SPIN)}),
            Control(L"ListBox", IDC_CHECKLIST, {}, LBS_NOTIFY | WS_BORDER),
            Buttons({IDOK, IDCANCEL}),
        }),
        200, 0);
}
// Ties the id to the function, so that a dialog can be created from IDD_SAMPLE alone.
KY_REGISTER_DIALOG_TEMPLATE(IDD_SAMPLE, SampleTemplate);

// Two edits of the widths a Windows template gives them, beside an edit of Qt's own width.
KyDialogTemplate FixedWidthTemplate(bool fixed)
{
    using namespace KyDlg;
    // Both edits start with the width Qt gives them, and the free variant keeps it. The fixed
    // variant gets 20 and 36 dialog units, two different values, so that mixed-up widths would
    // show.
    KyDlgItem small = Edit(IDC_INT), wider = Edit(IDC_UINT);
    if (fixed) {
        small.FixedWidth(20);
        wider.FixedWidth(36);
    }
    return KyDialogTemplate(Text(L"Fixed"), WS_POPUP | WS_CAPTION,
                            Row({Label(IDC_STATIC, Text(L"Width:")), small, wider}), 120, 0);
}
KyDialogTemplate FixedTemplate()
{
    return FixedWidthTemplate(true);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_FIXED, FixedTemplate);
KyDialogTemplate FreeTemplate()
{
    return FixedWidthTemplate(false);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_FIXED + 1, FreeTemplate);

// The fixed edits in a row and a column of given gaps (dialog units; -1 the style's).
KyDialogTemplate SpacedTemplate(int spacing)
{
    using namespace KyDlg;
    // The three edits have fixed widths, so that the variants differ in their gaps alone.
    KyDlgItem row =
        Row({Label(IDC_STATIC, Text(L"Width:")), Edit(IDC_INT).FixedWidth(20), Edit(IDC_UINT).FixedWidth(36)});
    KyDlgItem column = Column({row, Edit(IDC_REAL).FixedWidth(20)});
    // A negative spacing skips Spaced altogether and leaves the gaps to the style, while 0 is a
    // real value that closes them. The column is built again after the row has its gap, so that it
    // holds the row in its final form.
    if (spacing >= 0) {
        row.Spaced(spacing);
        column = Column({row, Edit(IDC_REAL).FixedWidth(20)}).Spaced(spacing);
    }
    return KyDialogTemplate(Text(L"Spaced"), WS_POPUP | WS_CAPTION, column, 120, 0);
}
KyDialogTemplate StyleSpacedTemplate()
{
    return SpacedTemplate(-1);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_FIXED + 2, StyleSpacedTemplate);
KyDialogTemplate UnspacedTemplate()
{
    return SpacedTemplate(0);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_FIXED + 3, UnspacedTemplate);
KyDialogTemplate WideSpacedTemplate()
{
    return SpacedTemplate(8);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_FIXED + 4, WideSpacedTemplate);

// The dialog most tests open. Its members start with values that can be told from empty controls,
// and it records what its controls send before the base class handles it.
class CSampleDialog : public CDialog {
public:
    CSampleDialog() : CDialog(IDD_SAMPLE) {}
    int m_count = 3;
    UINT m_size = 7;
    double m_angle = 45.5;
    CString m_name = L"part";
    int m_visible = 1;
    // Index within the radio set, not a control id: 1 is the second button, IDC_RADIO_B.
    int m_side = 1;
    int m_axis = 0;
    int m_slider = 0;
    // The limits for m_count are members so that a test can widen them before UpdateData; -12
    // passes only after m_minCount has been lowered.
    int m_minCount = 0, m_maxCount = 100;
    // Attached to the list box by the first exchange and detached again when the dialog window is
    // destroyed; the object itself lives as long as the dialog object.
    CCheckListBox m_checks;
    std::vector<std::pair<UINT, UINT>> commands;  // (id, code)
    std::vector<std::pair<UINT, int>> scrolls;    // (code, position)
    std::vector<UINT> notifications;

    // Runs in both directions: UpdateData(FALSE) and creation fill the controls, UpdateData(TRUE)
    // reads them. Each DDV check stands directly after the DDX call for its value, since it judges
    // what was just exchanged. The first refusal ends the run, so the order of the lines decides
    // which members are already updated by then.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_CHECKLIST, m_checks);
        DDX_Text(pDX, IDC_INT, m_count);
        // Judges m_count after DDX_Text has stored it, so a refused number is already in the
        // member.
        DDV_MinMaxInt(pDX, m_count, m_minCount, m_maxCount);
        DDX_Text(pDX, IDC_UINT, m_size);
        DDX_Text(pDX, IDC_REAL, m_angle);
        DDV_MinMaxDouble(pDX, m_angle, 0.0, 180.0);
        DDX_Text(pDX, IDC_TEXT, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Check(pDX, IDC_CHECK, m_visible);
        // One call with the first button's id serves the whole set; the value is the index of the
        // checked button, so with Right checked m_side becomes 2.
        DDX_Radio(pDX, IDC_RADIO_A, m_side);
        DDX_Radio(pDX, IDC_RADIO_X, m_axis);
        DDX_Slider(pDX, IDC_SLIDER, m_slider);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // lParam holds the control's window for a notification and is 0 for the commands the tests
        // send themselves, such as IDOK, which therefore stay out of the log. The id is in the low
        // word and the code in the high word.
        if (lParam) commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        // The base class has to see the command as well, as it carries out IDOK and IDCANCEL.
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        notifications.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // WM_HSCROLL from a slider arrives with the slider in the place of the scroll bar, hence the
    // cast. The position is asked from the control because nPos carries it only for the thumb
    // codes, not for a step such as TB_LINEDOWN.
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        scrolls.emplace_back(nSBCode, reinterpret_cast<CSliderCtrl*>(pScrollBar)->GetPos());
        (void)nPos;
    }
    // Looks through everything logged since commands was last cleared, so a test that checks one
    // particular step clears the log first or checks that the pair is not there yet.
    bool Seen(UINT id, UINT code) const
    {
        return std::find(commands.begin(), commands.end(), std::make_pair(id, code)) != commands.end();
    }
    DECLARE_MESSAGE_MAP()
};

// Only the scroll message needs a map entry; commands and notifications are caught by overriding
// OnCommand and OnNotify.
BEGIN_MESSAGE_MAP(CSampleDialog, CDialog)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

class DialogTest : public WindowTest {
protected:
    // Without this an unused answer could end the next test's dialog, and a Japanese test would
    // leave its language to tests that expect English texts.
    void TearDown() override
    {
        KyClearDialogAnswers();
        SetThreadUILanguage(0);
        WindowTest::TearDown();
    }
    // Works for edits, combo boxes and the dialog itself; w must not be null.
    static CString Text(CWnd* w)
    {
        CString s;
        w->GetWindowText(s);
        return s;
    }
    // Sends press and release straight to the widget, so it needs no keyboard focus. The text is
    // what a line edit inserts; for keys like Return it can stay empty.
    static void Key(QWidget* w, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &release);
    }
};

// Creation already runs the exchange outwards, so the controls show the members without a call of
// UpdateData.
TEST_F(DialogTest, ModelessDialogShowsMembersAndReadsThemBack)
{
    CSampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_INT)), L"3");
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_UINT)), L"7");
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_REAL)), L"45.5");
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_TEXT)), L"part");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), BST_CHECKED);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C), static_cast<int>(IDC_RADIO_B));
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO_X, IDC_RADIO_Y), static_cast<int>(IDC_RADIO_X));
    EXPECT_EQ(Text(&dlg), L"Sample settings");

    // Blanks around a number are accepted. The next value, 4000000000, is above the int limit
    // 2147483647 but fits an unsigned 32-bit value, so it shows that the UINT is not read as an
    // int.
    dlg.SetDlgItemText(IDC_INT, L" -12 ");
    dlg.SetDlgItemText(IDC_UINT, L"4000000000");
    dlg.SetDlgItemText(IDC_REAL, L"1.25e2");
    dlg.SetDlgItemText(IDC_TEXT, L"日本語");
    dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
    // With the initial lower limit of 0 the -12 would be refused and the exchange would stop
    // there.
    dlg.m_minCount = -100;
    static_cast<CButton*>(dlg.GetDlgItem(IDC_RADIO_C))->Click();
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_count, -12);
    EXPECT_EQ(dlg.m_size, 4000000000u);
    EXPECT_DOUBLE_EQ(dlg.m_angle, 125.0);
    EXPECT_EQ(dlg.m_name, L"日本語");
    EXPECT_EQ(dlg.m_visible, 0);
    EXPECT_EQ(dlg.m_side, 2);
    EXPECT_EQ(dlg.m_axis, 0);  // the other group is untouched by the click
    EXPECT_TRUE(MessageBoxes().texts.empty());

    // Doubles go out with 15 significant digits and come back the same.
    dlg.m_angle = 0.1 + 0.2;
    // 0.1 + 0.2 is 0.30000000000000004 when written with 17 digits; rounded to 15 digits it
    // becomes 0.3.
    dlg.UpdateData(FALSE);
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_REAL)), L"0.3");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, RefusedValuesShowTheStandardMessageAndStopTheExchange)
{
    struct Case {
        UINT id;
        const wchar_t* text;
        const wchar_t* message;
    };
    // The refusals are of three kinds: text that is no number, a number the type cannot hold, and
    // a value outside the dialog's limits. 99999999999 exceeds an int and so gets the message for
    // non-integers, while 101 parses and fails against 100. "ninechars" has 9 characters, one more
    // than allowed.
    const Case cases[] = {
        {IDC_INT, L"12a", L"Please enter an integer."},
        {IDC_INT, L"", L"Please enter an integer."},
        {IDC_INT, L"99999999999", L"Please enter an integer."},
        {IDC_INT, L"101", L"Please enter an integer between 0 and 100."},
        {IDC_UINT, L"-1", L"Please enter a positive integer."},
        {IDC_REAL, L"1,5", L"Please enter a number."},
        {IDC_REAL, L"nan", L"Please enter a number."},
        {IDC_REAL, L"180.5", L"Please enter a number between 0 and 180."},
        {IDC_TEXT, L"ninechars", L"Enter no more than 8 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " '" << CStringA(c.text).GetString() << "'");
        CSampleDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
        // Empties the log, so that the count below covers this UpdateData alone.
        MessageBoxes() = MessageBoxLog{};
        dlg.SetDlgItemText(c.id, c.text);
        // Gives the name control a text the exchange would pick up if it went on after the
        // refusal. In the last case this control holds the refused text itself and must keep it.
        if (c.id != IDC_TEXT) dlg.SetDlgItemText(IDC_TEXT, L"changed");
        dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        ASSERT_EQ(MessageBoxes().texts.size(), 1u);
        EXPECT_EQ(MessageBoxes().texts[0], c.message);
        // Members after the refused one keep their values.
        EXPECT_EQ(dlg.m_visible, 1);
        // The length check follows the DDX_Text that stores the name, so a refused name is not
        // expected to leave m_name unchanged.
        if (c.id != IDC_TEXT) {
            EXPECT_EQ(dlg.m_name, L"part");
        }
        dlg.DestroyWindow();
    }
}

// 500 is stored by DDX_Text and only then refused against 0 to 100. After UpdateData has returned
// FALSE a caller can therefore not count on the members being within their limits.
TEST_F(DialogTest, RangeCheckStoresTheValueBeforeRefusingIt)
{
    CSampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.SetDlgItemText(IDC_INT, L"500");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_count, 500);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, JapaneseMessagesWithJapaneseUiLanguage)
{
    // 0x0411 is Japanese. It is set before Create, because the caption is looked up while the
    // dialog is made.
    SetThreadUILanguage(0x0411);
    CSampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    EXPECT_EQ(Text(&dlg), L"サンプル設定");
    dlg.SetDlgItemText(IDC_INT, L"x");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(MessageBoxes().texts[0], L"整数を入力してください。");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ModalDialogAnsweredByTheHook)
{
    CSampleDialog dlg;
    // The answer runs inside DoModal, once the dialog is on screen, and stands in for the user. It
    // must be queued before DoModal, which does not return until the dialog has ended.
    KyQueueDialogAnswer([](CDialog& d) {
        EXPECT_TRUE(d.IsWindowVisible());
        d.SetDlgItemText(IDC_INT, L"42");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_count, 42);
    // The window is gone after DoModal but the object is not, which is why the members can still
    // be read.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
}

TEST_F(DialogTest, ModalDialogStaysOpenWhenOkIsRefused)
{
    CSampleDialog dlg;
    bool stayedOpen = false;
    KyQueueDialogAnswer([&](CDialog& d) {
        d.SetDlgItemText(IDC_REAL, L"abc");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Taken between the refused OK and the Cancel, the one moment that shows whether the
        // refusal kept the dialog open.
        stayedOpen = !d.KyModalDone() && d.IsWindowVisible();
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    // Cancel does not read the controls, so the bad text is reported once, by OK. As "abc" is no
    // number, m_angle was not overwritten either.
    EXPECT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_DOUBLE_EQ(dlg.m_angle, 45.5);
}

TEST_F(DialogTest, EnterAndEscapeEndTheModalLoop)
{
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        CSampleDialog dlg;
        // No answer is queued here, so DoModal waits in its event loop, and the timer fires there
        // when the dialog and its controls exist. The lambda may hold dlg by reference because dlg
        // outlives the loop.
        QTimer::singleShot(0, [&] {
            CWnd* edit = dlg.GetDlgItem(IDC_INT);
            ASSERT_NE(edit, nullptr);
            edit->SetWindowText(L"17");
            // The key goes to the edit, not to the dialog, so it also has to find its way up from
            // the control that would have the focus.
            Key(edit->KyWidget(), key);
        });
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(result, key == Qt::Key_Return ? IDOK : IDCANCEL);
        // Return works as OK and reads the 17 into m_count; Escape works as Cancel and leaves the
        // initial 3.
        EXPECT_EQ(dlg.m_count, key == Qt::Key_Return ? 17 : 3);
    }
}

TEST_F(DialogTest, TypingIntoAnEditNotifiesTheDialog)
{
    CSampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    CWnd* edit = dlg.GetDlgItem(IDC_TEXT);
    // The edit starts with "part" from m_name. The log is cleared after the edit, so that a notice
    // caused by the clearing cannot pass for one caused by typing.
    static_cast<QLineEdit*>(edit->KyWidget())->clear();
    dlg.commands.clear();
    Key(edit->KyWidget(), Qt::Key_A, QStringLiteral("a"));
    Key(edit->KyWidget(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(Text(edit), L"ab");
    EXPECT_TRUE(dlg.Seen(IDC_TEXT, EN_CHANGE));
    dlg.DestroyWindow();
}

// Goes through the controls one after another. In each part the program's own change is made
// through the control class or a message, and the user's through the Qt widget, since several
// notifications are due for the user's change alone.
TEST_F(DialogTest, ControlNotificationsReachTheDialog)
{
    CSampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.commands.clear();

    // Check box: a click toggles it and sends BN_CLICKED.
    auto* check = static_cast<CButton*>(dlg.GetDlgItem(IDC_CHECK));
    // m_visible is 1, so the box starts checked and one click unchecks it.
    static_cast<QAbstractButton*>(check->KyWidget())->click();
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(dlg.Seen(IDC_CHECK, BN_CLICKED));

    // Combo box: sorted insertion; the program's selection is silent, the user's is not.
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO));
    // AddString returns the index at which the text was put. "apple" goes before "pear" and gets
    // 0, then "Banana" goes between them and gets 1, which shows that sorting ignores case: by
    // character code the capital B would come first.
    EXPECT_EQ(combo->AddString(L"pear"), 0);
    EXPECT_EQ(combo->AddString(L"apple"), 0);
    EXPECT_EQ(combo->AddString(L"Banana"), 1);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    EXPECT_EQ(combo->SetCurSel(2), 2);
    EXPECT_EQ(Text(combo), L"pear");
    EXPECT_FALSE(dlg.Seen(IDC_COMBO, CBN_SELCHANGE));
    static_cast<QComboBox*>(combo->KyWidget())->setCurrentIndex(1);
    EXPECT_TRUE(dlg.Seen(IDC_COMBO, CBN_SELCHANGE));
    EXPECT_EQ(combo->GetCurSel(), 1);
    // A start index of -1 searches the whole list. The match ignores case, so "APPLE" finds
    // "apple" at 0.
    EXPECT_EQ(combo->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"APPLE")), 0);
    // The result is the number of entries left, here "Banana" and "pear".
    EXPECT_EQ(combo->DeleteString(0), 2);
    EXPECT_EQ(combo->SetCurSel(5), CB_ERR);

    // List box: LB_ messages and the user's selection.
    CWnd* list = dlg.GetDlgItem(IDC_LIST);
    EXPECT_EQ(list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one")), 0);
    EXPECT_EQ(list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two")), 1);
    EXPECT_EQ(list->SendMessage(LB_GETCOUNT), 2);
    static_cast<QListWidget*>(list->KyWidget())->setCurrentRow(1);
    EXPECT_TRUE(dlg.Seen(IDC_LIST, LBN_SELCHANGE));
    EXPECT_EQ(list->SendMessage(LB_GETCURSEL), 1);

    // Slider: a step sends WM_HSCROLL with the new position, then the end of the move.
    auto* slider = static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_SLIDER));
    // The range comes first, so that position 4 lies inside it when it is set. Neither call may
    // notify the dialog, which the empty scroll log confirms.
    slider->SetRange(0, 10);
    slider->SetPos(4);
    EXPECT_TRUE(dlg.scrolls.empty());
    static_cast<QSlider*>(slider->KyWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(dlg.scrolls.size(), 2u);
    EXPECT_EQ(dlg.scrolls[0], std::make_pair(static_cast<UINT>(TB_LINEDOWN), 5));
    EXPECT_EQ(dlg.scrolls[1].first, static_cast<UINT>(TB_ENDTRACK));
    // Reads all the controls, so the other fields must still hold acceptable values here; they
    // have not been touched since creation.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_slider, 5);

    // Spin button with its buddy before it: UDN_DELTAPOS, then the buddy shows the position.
    auto* spin = static_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(IDC_SPIN));
    EXPECT_EQ(spin->GetBuddy(), dlg.GetDlgItem(IDC_SPIN_EDIT));
    // The range includes both ends, so position 5 is allowed and a further step up has nowhere to
    // go.
    spin->SetRange(1, 5);
    spin->SetPos(5);
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_SPIN_EDIT)), L"5");
    spin->KyStep(+1);
    EXPECT_EQ(spin->GetPos(), 5);  // stays at the end without UDS_WRAP
    spin->KyStep(-1);
    EXPECT_EQ(Text(dlg.GetDlgItem(IDC_SPIN_EDIT)), L"4");
    EXPECT_NE(std::find(dlg.notifications.begin(), dlg.notifications.end(), UDN_DELTAPOS), dlg.notifications.end());
    // Only the edit's text is changed; the spin button takes its position from there when asked.
    dlg.SetDlgItemText(IDC_SPIN_EDIT, L"2");
    EXPECT_EQ(spin->GetPos(), 2);  // read back from the buddy

    // Check list box (subclassed by DDX_Control): the user's tick sends CLBN_CHKCHANGE.
    EXPECT_EQ(dlg.GetDlgItem(IDC_CHECKLIST), &dlg.m_checks);
    dlg.m_checks.AddString(L"first");
    dlg.m_checks.AddString(L"second");
    // A tick set by the program sends no CLBN_CHKCHANGE, so the one expected further down can come
    // only from the change made on the Qt item.
    dlg.m_checks.SetCheck(1, 1);
    EXPECT_FALSE(dlg.Seen(IDC_CHECKLIST, CLBN_CHKCHANGE));
    static_cast<QListWidget*>(dlg.m_checks.KyWidget())->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dlg.Seen(IDC_CHECKLIST, CLBN_CHKCHANGE));
    EXPECT_EQ(dlg.m_checks.GetCheck(0), 1);
    EXPECT_EQ(dlg.m_checks.GetCheck(1), 1);
    dlg.DestroyWindow();
    // m_checks is a member and outlives the window, so its handle must be cleared when the dialog
    // goes.
    EXPECT_EQ(dlg.m_checks.m_hWnd, nullptr);
}

}  // namespace

namespace {

// The sample dialog in Japanese for a person to look at: build/dialog-sample-ja.png.
TEST_F(DialogTest, ScreenshotOfTheSampleDialogInJapanese)
{
    SetThreadUILanguage(0x0411);
    CSampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO));
    combo->AddString(L"ねじ");
    combo->SetCurSel(0);
    dlg.m_checks.AddString(L"外形線");
    dlg.m_checks.AddString(L"陰線");
    dlg.m_checks.SetCheck(0, 1);
    auto* list = static_cast<CListBox*>(dlg.GetDlgItem(IDC_LIST));
    list->AddString(L"部品A");
    list->AddString(L"部品B");
    dlg.ShowWindow(SW_SHOW);
    // Lets pending layout and paint events run before the picture is taken.
    Pump();
    const QImage image = dlg.KyWidget()->grab().toImage();
    // The folder is joined to the file name at compile time, so KY_SCREENSHOT_DIR must be a string
    // literal. save returns false when the file cannot be written, for example because the folder
    // does not exist.
    EXPECT_TRUE(image.save(QStringLiteral(KY_SCREENSHOT_DIR "/dialog-sample-ja.png")));
    dlg.DestroyWindow();
}

}  // namespace

namespace {

// A dialog opens centred on the screen (no owner here); one that places itself in OnInitDialog stays where it went.
class CPlacedDialog : public CSampleDialog {
public:
    // A negative x means that the dialog does not place itself; y is not looked at.
    CPoint m_place{-1, -1};
    BOOL OnInitDialog() override
    {
        // The base class comes first, so that the controls are filled before the window is moved.
        CSampleDialog::OnInitDialog();
        if (m_place.x >= 0) SetWindowPos(nullptr, m_place.x, m_place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
};

// Opens the fixed template with plain and with subclassed edits, and the free one for contrast.
// The subclassed run makes sure that attaching a control object does not drop the width limits.
TEST_F(DialogTest, FixedWidthControlsKeepTheTemplatesWidthsAndSize)
{
    struct Case {
        UINT id;
        bool fixed;
        bool subclassed;  // the edits taken over by control objects of the dialog's, as DDX_Control does
    };
    for (const Case c :
         {Case{IDD_FIXED, true, false}, Case{IDD_FIXED, true, true}, Case{IDD_FIXED + 1, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.fixed << c.subclassed);
        CDialog dlg(c.id);
        ASSERT_TRUE(dlg.Create(c.id));
        // Declared inside the loop and attached only in the subclassed case. Each path out of the
        // loop body destroys the dialog window while these objects still exist.
        CEdit small, wider;
        if (c.subclassed) {
            ASSERT_TRUE(small.SubclassDlgItem(IDC_INT, &dlg));
            ASSERT_TRUE(wider.SubclassDlgItem(IDC_UINT, &dlg));
        }
        QWidget* w = dlg.KyWidget();
        // The width the template asks for, in pixels for this dialog; the height is not used.
        const CSize templ = KyDialogUnitsToPixels(w, 120, 0);
        auto width = [&](UINT item) { return dlg.GetDlgItem(static_cast<int>(item))->KyWidget()->width(); };
        if (!c.fixed) {
            // Qt's widths of two edits widen the dialog beyond its template.
            EXPECT_GT(w->width(), templ.cx);
            dlg.DestroyWindow();
            continue;
        }
        EXPECT_EQ(w->width(), templ.cx);
        for (const auto& [item, cx] : {std::pair{IDC_INT, 20}, std::pair{IDC_UINT, 36}}) {
            const QWidget* edit = dlg.GetDlgItem(static_cast<int>(item))->KyWidget();
            // Equal minimum and maximum widths are what keeps the layout from stretching or
            // squeezing the edit.
            EXPECT_EQ(edit->minimumWidth(), KyDialogUnitsToPixels(w, cx, 0).cx);
            EXPECT_EQ(edit->maximumWidth(), KyDialogUnitsToPixels(w, cx, 0).cx);
        }
        // First the template's own width, then 150 pixels more: the extra room must not go to the
        // edits.
        for (const int grown : {0, 150}) {
            dlg.SetWindowPos(nullptr, 0, 0, templ.cx + grown, w->height(), SWP_NOMOVE | SWP_NOZORDER);
            Pump();
            EXPECT_EQ(width(IDC_INT), KyDialogUnitsToPixels(w, 20, 0).cx);
            EXPECT_EQ(width(IDC_UINT), KyDialogUnitsToPixels(w, 36, 0).cx);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(DialogTest, SpacedRowsAndColumnsKeepTheirGapsInDialogUnits)
{
    struct Case {
        UINT id;
        int spacing;  // dialog units, -1 the style's
    };
    for (const Case c : {Case{IDD_FIXED + 2, -1}, Case{IDD_FIXED + 3, 0}, Case{IDD_FIXED + 4, 8}}) {
        SCOPED_TRACE(c.spacing);
        CDialog dlg(c.id);
        ASSERT_TRUE(dlg.Create(c.id));
        QWidget* w = dlg.KyWidget();
        Pump();
        const QRect a = dlg.GetDlgItem(IDC_INT)->KyWidget()->geometry();
        const QRect b = dlg.GetDlgItem(IDC_UINT)->KyWidget()->geometry();
        const QRect below = dlg.GetDlgItem(IDC_REAL)->KyWidget()->geometry();
        // QRect::right() is the last pixel inside, hence the - 1. An edit covering pixels 10 to 29
        // and a neighbour starting at 35 give 35 - 29 - 1 = 5 free pixels.
        const int across = b.left() - a.right() - 1;
        // Measured from the lower of the two edits in the row, so that edits of unequal height
        // would not falsify the gap.
        const int down = below.top() - std::max(a.bottom(), b.bottom()) - 1;
        if (c.spacing < 0) {
            EXPECT_EQ(across, w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
            EXPECT_EQ(down, w->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
        } else {
            // Horizontal and vertical dialog units are converted separately, so the same 8 units
            // may give different numbers of pixels across and down.
            const CSize gap = KyDialogUnitsToPixels(w, c.spacing, c.spacing);
            EXPECT_EQ(across, gap.cx);
            EXPECT_EQ(down, gap.cy);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(DialogTest, OnInitDialogMayPlaceTheDialog)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed);
        CPlacedDialog dlg;
        if (placed) dlg.m_place = CPoint(area.left() + 37, area.top() + 41);
        CRect shown;
        // This answer only notes where the dialog stands and does not end it. DoModal then returns
        // IDCANCEL, which the next line relies on.
        KyQueueDialogAnswer([&](CDialog& d) { d.GetWindowRect(&shown); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        if (placed) {
            EXPECT_EQ(shown.TopLeft(), CPoint(area.left() + 37, area.top() + 41));
        } else {
            // One pixel of tolerance, since halving an odd width or height rounds.
            EXPECT_LE(std::abs(shown.CenterPoint().x - area.center().x()), 1);
            EXPECT_LE(std::abs(shown.CenterPoint().y - area.center().y()), 1);
        }
    }
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerWhileItRuns)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // The dialog is made without a parent, so the application's main window becomes its owner;
    // without this line there would be nothing to disable.
    TheApp().m_pMainWnd = frame;
    CSampleDialog dlg;
    bool ownerDisabled = false, dialogEnabled = false;
    CWnd* owner = nullptr;
    // The states are copied while the dialog runs, because the owner is enabled again by the time
    // DoModal returns.
    KyQueueDialogAnswer([&](CDialog& d) {
        ownerDisabled = !frame->IsWindowEnabled();
        dialogEnabled = d.IsWindowEnabled() && d.GetDlgItem(IDC_INT)->IsWindowEnabled();
        owner = d.GetParent();
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(dialogEnabled);
    EXPECT_EQ(owner, frame);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

}  // namespace
