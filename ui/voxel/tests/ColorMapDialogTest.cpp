// The colour map dialogs run modally and answered through queued dialog answers: the entries of both forms,
// the proposals of Add and Edit with what OK makes of them, Remove, Initialize and the refusals.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "afxwin.h"
#include "kytest/QtTest.h"
#include "kyui/ColorMap.h"
#include "kyui/ColorMapDialog.h"
#include "kyui/ColorMapEditDialog.h"
#include "kyui/ColorMapInitializeDialog.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace color_map_dialog_test {

using KyUI::ColorMapDialog;
using Entry = ColorMapDialog::Entry;

// The outer bands of the step form are open: the first starts at -inf and the last ends at inf.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The four colours differ in alpha as well (255, 128, 0 and 10), so a mixed-up alpha is noticed as
// easily as a mixed-up colour.
const ON_Color A(255, 0, 0, 255);
const ON_Color B(0, 0, 255, 128);
const ON_Color C(0, 255, 0, 0);
const ON_Color D(255, 255, 0, 10);

// Control ids of three dialogs in one list, so some numbers occur twice: 1144 is the alpha field
// of the edit dialog and the end colour of the initialise dialog, and 1146 and 1147 are shared in
// the same way. An id has a meaning only together with the dialog it is looked up in.
enum : UINT {
    kList = 1135,
    kInitialize = 1137,
    kAddPrev = 1138,
    kRemove = 1139,
    kEdit = 1140,
    kAddNext = 1146,
    kStart = 1142,
    kEnd = 1143,
    kAlpha = 1144,
    kMin = 1145,
    kMax = 1147,
    kColor = 2034,
    kStartColor = 1141,
    kEndColor = 1144,
    kStartAlpha = 1146,
    kEndAlpha = 1147,
    kStep = 1034,
};

// The texts of the message boxes shown so far. The hook is a plain function and can't capture
// anything, so the list is static and shared by all tests; SetUp empties it.
std::vector<std::wstring>& Boxes()
{
    static std::vector<std::wstring> texts;
    return texts;
}

// Stands in for the message box: it notes the text and answers with the default button at once, so
// no test waits for a user.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    Boxes().push_back(text ? text : L"");
    return kywin32::DefaultMessageBoxButton(type);
}

// The control must exist in the dialog, as the result of GetDlgItem isn't checked; where a field
// is optional, the tests ask for it first.
std::wstring Text(CWnd& dialog, UINT id)
{
    CString text;
    dialog.GetDlgItem(static_cast<int>(id))->GetWindowText(text);
    return text.GetString();
}

void SetText(CWnd& dialog, UINT id, const wchar_t* text)
{
    dialog.GetDlgItem(static_cast<int>(id))->SetWindowText(text);
}

bool Enabled(CWnd& dialog, UINT id)
{
    return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE;
}
// isHidden tells whether the control itself was hidden, independent of whether its parent is on
// screen.
bool Shown(CWnd& dialog, UINT id)
{
    return !dialog.GetDlgItem(static_cast<int>(id))->KyWidget()->isHidden();
}

// Sends the button's command straight to the dialog and returns when it has been handled,
// including any modal dialog the handler opens. It doesn't look at whether the button is enabled,
// which the Remove test relies on.
void Click(CWnd& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(static_cast<int>(id))->m_hWnd));
}

CListCtrl& List(CWnd& dialog)
{
    return *static_cast<CListCtrl*>(dialog.GetDlgItem(kList));
}

void Select(CWnd& dialog, const std::vector<int>& rows)
{
    CListCtrl& list = List(dialog);
    // Index -1 means every row, so the old selection is gone before the new rows are added.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

std::vector<std::wstring> Headers(CWnd& dialog)
{
    std::vector<std::wstring> headers;
    CListCtrl& list = List(dialog);
    // The number of columns isn't known here; the loop ends at the first index for which GetColumn
    // fails.
    for (int i = 0;; ++i) {
        wchar_t buffer[64] = {};
        LVCOLUMN column{};
        column.mask = LVCF_TEXT;
        column.pszText = buffer;
        column.cchTextMax = 64;
        if (!list.GetColumn(i, &column)) break;
        headers.emplace_back(buffer);
    }
    return headers;
}

std::vector<std::vector<std::wstring>> Rows(CWnd& dialog)
{
    CListCtrl& list = List(dialog);
    // The headers give the number of columns to read: two in the gradation form, three in the step
    // form.
    const size_t columns = Headers(dialog).size();
    std::vector<std::vector<std::wstring>> rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        rows.emplace_back();
        for (size_t c = 0; c < columns; ++c)
            rows.back().emplace_back(list.GetItemText(r, static_cast<int>(c)).GetString());
    }
    return rows;
}

// Allows a difference of 1 in each part, for colours that went through interpolation and rounding.
void ExpectNear(const ON_Color& actual, const ON_Color& expected)
{
    EXPECT_NEAR(actual.Red(), expected.Red(), 1);
    EXPECT_NEAR(actual.Green(), expected.Green(), 1);
    EXPECT_NEAR(actual.Blue(), expected.Blue(), 1);
    EXPECT_NEAR(actual.Alpha(), expected.Alpha(), 1);
}

// ON_Color keeps alpha in the top byte and the colour below it in COLORREF order, so masking
// leaves what a colour button holds: B becomes 0xFF0000 and loses its 128.
COLORREF Rgb(const ON_Color& c)
{
    return static_cast<unsigned int>(c) & 0x00FFFFFFu;
}
COLORREF ButtonColor(CWnd& dialog, UINT id)
{
    return dynamic_cast<CExtColorButton*>(dialog.GetDlgItem(static_cast<int>(id)))->m_clrSelected;
}

// The dialog is answered by `answer` while it runs modally; the result of DoModal.
INT_PTR RunModal(ColorMapDialog& dialog, const std::function<void(ColorMapDialog&)>& answer)
{
    // The answer has to be queued before DoModal, which doesn't return until the dialog is closed.
    KyQueueDialogAnswer([answer](CDialog& shown) {
        auto* map = dynamic_cast<ColorMapDialog*>(&shown);
        // A failed ASSERT leaves only this lambda; DoModal still runs to its end.
        ASSERT_NE(map, nullptr);
        answer(*map);
    });
    return dialog.DoModal();
}

// Queues the answer for the edit or initialise dialog that the next button opens.
template <class Dialog>
void Answer(const std::function<void(Dialog&)>& answer, bool* ran = nullptr)
{
    // The function is copied into the queue, because this call returns before the dialog opens and
    // a temporary argument would be gone by then.
    KyQueueDialogAnswer([answer, ran](CDialog& shown) {
        auto* dialog = dynamic_cast<Dialog*>(&shown);
        ASSERT_NE(dialog, nullptr);
        // Tells the test that the dialog really opened; otherwise the checks inside the answer
        // could be skipped unnoticed.
        if (ran) *ran = true;
        answer(*dialog);
    });
}

// Compares the start and end of each entry, not the colours. In the gradation form both are the
// same value, so the value 10 is expected as {10, 10}.
void ExpectEntries(const std::vector<Entry>& actual, const std::vector<std::pair<double, double>>& bounds)
{
    // Sizes first: a mismatch returns here, before the loop could read past the shorter list.
    ASSERT_EQ(actual.size(), bounds.size());
    for (size_t i = 0; i < bounds.size(); ++i) {
        EXPECT_EQ(std::get<0>(actual[i]), bounds[i].first) << "entry " << i;
        EXPECT_EQ(std::get<1>(actual[i]), bounds[i].second) << "entry " << i;
    }
}

// Puts the recording hook in place of the message boxes and fixes the language for each test, and
// puts the previous hook back afterwards.
class ColorMapDialogTest : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        KyTest::QtTest::SetUp();
        m_previous = kywin32::SetMessageBoxHook(&RecordBox);
        Boxes().clear();
        // Headers and messages are compared as English texts, so the result must not depend on the
        // system's language.
        SetThreadUILanguage(kywin32::kLangEnglish);
    }
    void TearDown() override
    {
        // An answer still in the queue means that an expected dialog never opened. The queue is
        // then cleared, so the leftover can't answer a dialog of the next test.
        EXPECT_EQ(KyPendingDialogAnswers(), 0);
        KyClearDialogAnswers();
        SetThreadUILanguage(0);
        kywin32::SetMessageBoxHook(m_previous);
    }
    kywin32::MessageBoxHook m_previous = nullptr;
};

// The lengths of the lists choose the form. As many colours as values make a gradation, one entry
// per value; one colour more makes steps, so the values 0 and 10 with three colours give the bands
// -inf to 0, 0 to 10 and 10 to inf.
TEST_F(ColorMapDialogTest, EntriesOfBothFormsWithAndWithoutAlpha)
{
    struct Case {
        const char* what;
        bool alpha;
        std::vector<double> values;
        std::vector<ON_Color> colors;
        std::vector<std::wstring> headers;
        std::vector<std::vector<std::wstring>> rows;
        // Index of the column with the colour behind it: the last one, 1 for a gradation and 2 for
        // steps.
        int colorColumn;
    };
    const std::vector<Case> cases = {
        {"gradation, alpha", true, {0, 10}, {A, B}, {L"Value", L"Color(A)"}, {{L"0", L"255"}, {L"10", L"128"}}, 1},
        {"gradation", false, {0, 10}, {A, B}, {L"Value", L"Color"}, {{L"0", L""}, {L"10", L""}}, 1},
        {"step",
         false,
         {0, 10},
         {A, B, C},
         {L"Start", L"End", L"Color"},
         {{L"-inf", L"0", L""}, {L"0", L"10", L""}, {L"10", L"inf", L""}},
         2},
        {"step, alpha, six digits",
         true,
         {1.23456789},
         {A, D},
         {L"Start", L"End", L"Color(A)"},
         {{L"-inf", L"1.23457", L"255"}, {L"1.23457", L"inf", L"10"}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorMapDialog dialog(c.alpha, nullptr);
        dialog.Set(c.values, c.colors);
        std::vector<double> values;
        std::vector<ON_Color> colors;
        // Get must return what Set took, before the dialog has ever been shown; the list texts,
        // rounded to six digits, play no part in it.
        dialog.Get(values, colors);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(colors, c.colors);
        EXPECT_EQ(RunModal(dialog,
                           [&](ColorMapDialog& shown) {
                               EXPECT_EQ(Headers(shown), c.headers);
                               EXPECT_EQ(Rows(shown), c.rows);
                               // The colour cells have the entry's colour behind them.
                               CListCtrl& list = List(shown);
                               // The list is drawn into an image, and one pixel per cell is
                               // sampled 4 pixels from the right edge at half height.
                               const QImage image = list.KyWidget()->grab().toImage();
                               for (int row = 0; row < list.GetItemCount(); ++row) {
                                   CRect cell;
                                   list.GetSubItemRect(row, c.colorColumn, LVIR_BOUNDS, cell);
                                   const ON_Color& e = c.colors[static_cast<size_t>(row)];
                                   EXPECT_EQ(image.pixelColor(cell.right - 4, cell.CenterPoint().y),
                                             QColor(e.Red(), e.Green(), e.Blue()));
                                   list.GetSubItemRect(row, 0, LVIR_BOUNDS, cell);
                                   // The first column must not have the entry's colour, so
                                   // painting the whole row would fail.
                                   EXPECT_NE(image.pixelColor(cell.right - 4, cell.CenterPoint().y),
                                             QColor(e.Red(), e.Green(), e.Blue()));
                               }
                               Click(shown, IDOK);
                           }),
                  IDOK);
    }
}

TEST_F(ColorMapDialogTest, SetRefusesListsOfNeitherFormAndTheOtherForm)
{
    // Expects a runtime_error with exactly this message; an exception of another type isn't caught
    // here and fails the test.
    auto expectRefused = [](const std::function<void()>& call, const char* message) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    };
    ColorMapDialog dialog(true, nullptr);
    // No answer is queued: an empty map must throw before the dialog opens.
    expectRefused([&] { dialog.DoModal(); }, "empty color map");
    // One value with one colour is refused although the lengths match, as a map needs at least two
    // entries.
    expectRefused([&] { dialog.Set({0}, {A}); }, "invalid color map");
    expectRefused([&] { dialog.Set({0, 1, 2}, {A, B}); }, "invalid color map");
    expectRefused([&] { dialog.Set({}, {A, B, C}); }, "invalid color map");
    // The first accepted Set settles the form as steps. The gradation after it is refused and
    // leaves the entries alone, while another step map with more bands is taken.
    dialog.Set({0, 10}, {A, B, C});
    expectRefused([&] { dialog.Set({0, 10}, {A, B}); }, "invalid color map");  // the form is fixed
    ExpectEntries(dialog.GetEntries(), {{-kInf, 0}, {0, 10}, {10, kInf}});
    dialog.Set({1, 2, 3}, {A, B, C, D});
    ExpectEntries(dialog.GetEntries(), {{-kInf, 1}, {1, 2}, {2, 3}, {3, kInf}});
}

// Add and Edit need exactly one selected row. Remove needs a selection that leaves at least two
// entries: two of four rows may go, two of three may not, and with two entries nothing can be
// removed.
TEST_F(ColorMapDialogTest, ButtonsFollowTheSelection)
{
    struct Case {
        std::vector<double> values;
        std::vector<ON_Color> colors;
        std::vector<int> selected;
        bool single, remove;
    };
    const std::vector<Case> cases = {
        {{0, 10}, {A, B, C}, {1}, true, true},
        {{0, 10}, {A, B, C}, {0, 2}, false, false},
        {{0}, {A, B}, {0}, true, false},
        {{0}, {A, B}, {0, 1}, false, false},
        {{0, 5, 10}, {A, B, C, D}, {1, 2}, false, true},
        {{0, 10, 20}, {A, B, C}, {0}, true, true},
    };
    for (const Case& c : cases) {
        ColorMapDialog dialog(false, nullptr);
        dialog.Set(c.values, c.colors);
        // The answer clicks no closing button; the dialog is cancelled when the answer ends, so
        // the result isn't checked.
        RunModal(dialog, [&](ColorMapDialog& shown) {
            Select(shown, c.selected);
            EXPECT_EQ(Enabled(shown, kAddPrev), c.single);
            EXPECT_EQ(Enabled(shown, kAddNext), c.single);
            EXPECT_EQ(Enabled(shown, kEdit), c.single);
            EXPECT_EQ(Enabled(shown, kRemove), c.remove) << c.colors.size() << " entries";
            EXPECT_TRUE(Enabled(shown, kInitialize));
        });
    }
}

TEST_F(ColorMapDialogTest, AddAndEditProposeAndApplyTheEntry)
{
    // Taken from the same function with the same factor, so the colour proposed between two
    // entries can be compared exactly.
    const ON_Color AB = KyUI::ColorMap::InterporateColor(A, B, 0.5);
    const ON_Color BC = KyUI::ColorMap::InterporateColor(B, C, 0.5);
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<ON_Color> colors;
        UINT button;
        int row;
        // What the edit dialog shows.
        std::wstring start, end, min, max;
        ON_Color color;
        // What is typed before OK (null: as proposed), and the entries after.
        const wchar_t* typeStart;
        const wchar_t* typeEnd;
        std::vector<std::pair<double, double>> after;
    };
    // An added entry takes half of the neighbour it is put into: after the first band, 0 to 10 is
    // split into 0 to 5 and 5 to 10. Where that neighbour is open, the width next to it is
    // repeated: after the last band, 10 + 10 = 20 to inf; after the last gradation value, 30 + (30
    // - 10) = 50. With one boundary there is no width, so the new band is 0 to 0. The edited band
    // typed as 8 and 2 is put in order as 2 to 8, and its neighbours follow.
    const std::vector<Case> cases = {
        {"step, add after the first band",
         {0, 10},
         {A, B, C},
         kAddNext,
         0,
         L"0",
         L"5",
         L"Min : -inf",
         L"Max : 10",
         AB,
         nullptr,
         nullptr,
         {{-kInf, 0}, {0, 5}, {5, 10}, {10, kInf}}},
        {"step, one boundary",
         {0},
         {A, B},
         kAddNext,
         0,
         L"0",
         L"0",
         L"Min : -inf",
         L"Max : inf",
         AB,
         nullptr,
         nullptr,
         {{-kInf, 0}, {0, 0}, {0, kInf}}},
        {"step, add before the first band",
         {0, 10},
         {A, B, C},
         kAddPrev,
         0,
         L"-inf",
         L"-10",
         L"Min : -inf",
         L"Max : 0",
         A,
         nullptr,
         nullptr,
         {{-kInf, -10}, {-10, 0}, {0, 10}, {10, kInf}}},
        {"step, add after the last band",
         {0, 10},
         {A, B, C},
         kAddNext,
         2,
         L"20",
         L"inf",
         L"Min : 10",
         L"Max : inf",
         C,
         nullptr,
         nullptr,
         {{-kInf, 0}, {0, 10}, {10, 20}, {20, kInf}}},
        {"step, add before the middle band",
         {0, 10},
         {A, B, C},
         kAddPrev,
         1,
         L"-10",
         L"0",
         L"Min : -inf",
         L"Max : 10",
         AB,
         nullptr,
         nullptr,
         {{-kInf, -10}, {-10, 0}, {0, 10}, {10, kInf}}},
        {"step, add before the last band",
         {0, 10},
         {A, B, C},
         kAddPrev,
         2,
         L"5",
         L"10",
         L"Min : 0",
         L"Max : inf",
         BC,
         nullptr,
         nullptr,
         {{-kInf, 0}, {0, 5}, {5, 10}, {10, kInf}}},
        {"step, edit with the ends swapped",
         {0, 10},
         {A, B, C},
         kEdit,
         1,
         L"0",
         L"10",
         L"Min : -inf",
         L"Max : inf",
         B,
         L"8",
         L"2",
         {{-kInf, 2}, {2, 8}, {8, kInf}}},
        {"gradation, add after the last value",
         {0, 10, 30},
         {A, B, C},
         kAddNext,
         2,
         L"50",
         L"",
         L"Min : 30",
         L"Max : inf",
         C,
         nullptr,
         nullptr,
         {{0, 0}, {10, 10}, {30, 30}, {50, 50}}},
        {"gradation, add before the first value",
         {0, 10, 30},
         {A, B, C},
         kAddPrev,
         0,
         L"-10",
         L"",
         L"Min : -inf",
         L"Max : 0",
         A,
         nullptr,
         nullptr,
         {{-10, -10}, {0, 0}, {10, 10}, {30, 30}}},
        {"gradation, add after the first value",
         {0, 10, 30},
         {A, B, C},
         kAddNext,
         0,
         L"5",
         L"",
         L"Min : 0",
         L"Max : 10",
         AB,
         nullptr,
         nullptr,
         {{0, 0}, {5, 5}, {10, 10}, {30, 30}}},
        {"gradation, edit",
         {0, 10, 30},
         {A, B, C},
         kEdit,
         1,
         L"10",
         L"",
         L"Min : 0",
         L"Max : 30",
         B,
         L"30",
         nullptr,
         {{0, 0}, {30, 30}, {30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorMapDialog dialog(true, nullptr);
        dialog.Set(c.values, c.colors);
        bool edited = false;
        EXPECT_EQ(RunModal(dialog,
                           [&](ColorMapDialog& shown) {
                               Select(shown, {c.row});
                               // Queued before the click below, because Click returns only after
                               // the edit dialog it opens has been closed.
                               Answer<KyUI::ColorMapEditDialog>(
                                   [&](KyUI::ColorMapEditDialog& edit) {
                                       // The dialog has an end field only for bands; the gradation
                                       // cases mark this with an empty `end`. The later steps on
                                       // that field depend on the flag, as Text and Enabled need
                                       // an existing control.
                                       const bool band = edit.GetDlgItem(kEnd) != nullptr;
                                       EXPECT_EQ(band, !c.end.empty());
                                       EXPECT_EQ(Text(edit, kStart), c.start);
                                       if (band) {
                                           EXPECT_EQ(Text(edit, kEnd), c.end);
                                       }
                                       EXPECT_EQ(Text(edit, kMin), c.min);
                                       EXPECT_EQ(Text(edit, kMax), c.max);
                                       // An open end is shown as -inf or inf but can't be edited,
                                       // which keeps the outer bands open.
                                       EXPECT_EQ(Enabled(edit, kStart), c.start != L"-inf");
                                       if (band) {
                                           EXPECT_EQ(Enabled(edit, kEnd), c.end != L"inf");
                                       }
                                       EXPECT_EQ(ButtonColor(edit, kColor), Rgb(c.color));
                                       EXPECT_EQ(Text(edit, kAlpha), std::to_wstring(c.color.Alpha()));
                                       if (c.typeStart) SetText(edit, kStart, c.typeStart);
                                       if (c.typeEnd) SetText(edit, kEnd, c.typeEnd);
                                       Click(edit, IDOK);
                                   },
                                   &edited);
                               Click(shown, c.button);
                               // The list must show the new entries while the dialog is still
                               // open, not only after OK.
                               EXPECT_EQ(List(shown).GetItemCount(), static_cast<int>(c.after.size()));
                               Click(shown, IDOK);
                           }),
                  IDOK);
        EXPECT_TRUE(edited);
        ExpectEntries(dialog.GetEntries(), c.after);
        // Add-after puts the new entry one row below the selected one. Add-before puts it at the
        // selected row and moves the old entry down, and Edit changes the row itself.
        const ON_Color added = std::get<2>(
            dialog.GetEntries()[c.button == kAddNext ? static_cast<size_t>(c.row) + 1 : static_cast<size_t>(c.row)]);
        EXPECT_EQ(added, c.color);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(ColorMapDialogTest, EditRefusesAStartOutsideTheLimitsAndAnAlphaOutsideItsRange)
{
    // The value 10 is edited between its neighbours 0 and 30, so these are the limits named in the
    // message; -5 and 31 lie outside, and "ten" isn't a number at all.
    struct Case {
        UINT id;
        const wchar_t* text;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {kStart, L"-5", L"Please enter a number between 0 and 30."},
        {kStart, L"31", L"Please enter a number between 0 and 30."},
        {kStart, L"ten", L"Please enter a number."},
        {kAlpha, L"256", L"Please enter an integer between 0 and 255."},
    };
    for (const Case& c : cases) {
        Boxes().clear();
        ColorMapDialog dialog(true, nullptr);
        dialog.Set({0, 10, 30}, {A, B, C});
        RunModal(dialog, [&](ColorMapDialog& shown) {
            Select(shown, {1});
            Answer<KyUI::ColorMapEditDialog>([&](KyUI::ColorMapEditDialog& edit) {
                SetText(edit, c.id, c.text);
                Click(edit, IDOK);
                // Still open: the answer's end cancels it.
                EXPECT_TRUE(edit.IsWindowVisible());
            });
            Click(shown, kEdit);
            Click(shown, IDOK);
        });
        // Exactly one message per wrong input, and the entries stay as they were although the
        // outer dialog is closed with OK.
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{c.message}) << std::wstring(c.text).size();
        ExpectEntries(dialog.GetEntries(), {{0, 0}, {10, 10}, {30, 30}});
    }
}

TEST_F(ColorMapDialogTest, RemoveSharesTheBandsAndKeepsTwoEntries)
{
    struct Case {
        std::vector<double> values;
        std::vector<ON_Color> colors;
        std::vector<int> selected;
        std::vector<std::pair<double, double>> after;
    };
    // A removed band is shared by its neighbours. Without 0 to 10, both meet in the middle at 5.
    // With rows 0 and 2 of four gone, the band 0 to 10 opens to -inf and meets the last band at
    // 15, the middle of 10 to 20. Removing the last band opens the one before it to inf. A
    // gradation just loses the value.
    const std::vector<Case> cases = {
        {{0, 10}, {A, B, C}, {1}, {{-kInf, 5}, {5, kInf}}},
        {{0, 10, 20}, {A, B, C, D}, {0, 2}, {{-kInf, 15}, {15, kInf}}},
        {{0, 10, 20}, {A, B, C, D}, {3}, {{-kInf, 0}, {0, 10}, {10, kInf}}},
        {{0, 10, 30}, {A, B, C}, {1}, {{0, 0}, {30, 30}}},
    };
    for (const Case& c : cases) {
        ColorMapDialog dialog(false, nullptr);
        dialog.Set(c.values, c.colors);
        RunModal(dialog, [&](ColorMapDialog& shown) {
            Select(shown, c.selected);
            Click(shown, kRemove);
            Click(shown, IDOK);
        });
        ExpectEntries(dialog.GetEntries(), c.after);
    }
    // Rows that stay selected after a removal do not take the map below two entries.
    ColorMapDialog dialog(false, nullptr);
    dialog.Set({0, 10, 20}, {A, B, C, D});
    RunModal(dialog, [&](ColorMapDialog& shown) {
        // Removing the first two of four bands leaves two rows, and rows 0 and 1 are still
        // selected, now standing for C and D.
        Select(shown, {0, 1});
        Click(shown, kRemove);
        ASSERT_EQ(List(shown).GetItemCount(), 2);
        EXPECT_EQ(List(shown).GetSelectedCount(), 2u);
        EXPECT_FALSE(Enabled(shown, kRemove));
        // The button is disabled, but Click sends the command anyway, so the handler itself has to
        // refuse to go below two entries.
        Click(shown, kRemove);
        EXPECT_EQ(List(shown).GetItemCount(), 2);
        Click(shown, IDOK);
    });
    ExpectEntries(dialog.GetEntries(), {{-kInf, 20}, {20, kInf}});
    std::vector<double> values;
    std::vector<ON_Color> colors;
    dialog.Get(values, colors);
    // The colours prove which bands survived: C, now open to -inf, and D.
    EXPECT_EQ(colors, (std::vector<ON_Color>{C, D}));
}

TEST_F(ColorMapDialogTest, InitializeRebuildsTheMapInItsForm)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<ON_Color> colors;
        bool alpha;
        // Shown: start, end, step ("" without a step field).
        std::wstring start, end, step;
        // Typed before OK (null: as shown).
        const wchar_t* typeEnd;
        const wchar_t* typeStep;
        std::vector<double> afterValues;
        ON_Color first, last;
    };
    // The proposed step is the mean width of the closed bands: boundaries 0, 5 and 10 give 10 / 2
    // = 5. Typing 2.5 gives five boundaries and so six bands. A single boundary gives a step of 0,
    // and with the end typed as 8 only the two ends become boundaries. In the gradation, the end
    // -20 lies below the start 0, so the values are put in order and the colours move with them: C
    // comes first.
    const std::vector<Case> cases = {
        {"step, mean band width",
         {0, 5, 10},
         {A, B, C, D},
         true,
         L"0",
         L"10",
         L"5",
         nullptr,
         L"2.5",
         {0, 2.5, 5, 7.5, 10},
         A,
         D},
        {"step, two entries have no step", {4}, {A, B}, false, L"4", L"4", L"0", L"8", nullptr, {4, 8}, A, B},
        {"step, a negative step is taken without its sign",
         {0, 10},
         {A, B, C},
         true,
         L"0",
         L"10",
         L"10",
         nullptr,
         L"-5",
         {0, 5, 10},
         A,
         C},
        {"gradation, ends swapped", {0, 10, 30}, {A, B, C}, false, L"0", L"30", L"", L"-20", nullptr, {-20, 0}, C, A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorMapDialog dialog(c.alpha, nullptr);
        dialog.Set(c.values, c.colors);
        RunModal(dialog, [&](ColorMapDialog& shown) {
            Answer<KyUI::ColorMapInitializeDialog>([&](KyUI::ColorMapInitializeDialog& init) {
                EXPECT_EQ(Text(init, kStart), c.start);
                EXPECT_EQ(Text(init, kEnd), c.end);
                // The initialise dialog has a step field only for the step form; an empty `step`
                // marks the gradation case.
                EXPECT_EQ(init.GetDlgItem(kStep) != nullptr, !c.step.empty());
                if (!c.step.empty()) {
                    EXPECT_EQ(Text(init, kStep), c.step);
                }
                EXPECT_EQ(ButtonColor(init, kStartColor), Rgb(c.colors.front()));
                EXPECT_EQ(ButtonColor(init, kEndColor), Rgb(c.colors.back()));
                // Without alpha the two fields are hidden, not missing, so their texts can still
                // be read below.
                EXPECT_EQ(Shown(init, kStartAlpha), c.alpha);
                EXPECT_EQ(Shown(init, kEndAlpha), c.alpha);
                EXPECT_EQ(Text(init, kStartAlpha), std::to_wstring(c.colors.front().Alpha()));
                if (c.typeEnd) SetText(init, kEnd, c.typeEnd);
                if (c.typeStep) SetText(init, kStep, c.typeStep);
                Click(init, IDOK);
            });
            Click(shown, kInitialize);
            Click(shown, IDOK);
        });
        std::vector<double> values;
        std::vector<ON_Color> colors;
        dialog.Get(values, colors);
        EXPECT_EQ(values, c.afterValues);
        // Steps have one colour more than boundaries. The size is asserted before front and back
        // are used.
        ASSERT_EQ(colors.size(), c.afterValues.size() + (c.step.empty() ? 0 : 1));
        // Only the two ends are compared with given colours, within rounding; the colours between
        // them are left unchecked.
        ExpectNear(colors.front(), c.first);
        ExpectNear(colors.back(), c.last);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(ColorMapDialogTest, InitializeWithTooFineAStepShowsTheErrorAndKeepsTheEntries)
{
    ColorMapDialog dialog(true, nullptr);
    dialog.Set({0, 5, 10}, {A, B, C, D});
    RunModal(dialog, [&](ColorMapDialog& shown) {
        Answer<KyUI::ColorMapInitializeDialog>([&](KyUI::ColorMapInitializeDialog& init) {
            // A step of 1e-9 from 0 to 10 would mean 10^10 bands. The map must be refused with a
            // message box, not with an exception that leaves the click.
            SetText(init, kStep, L"1e-9");
            Click(init, IDOK);
        });
        Click(shown, kInitialize);
        // The colour map dialog is still open and usable, with its four bands in the list.
        EXPECT_EQ(List(shown).GetItemCount(), 4);
        Click(shown, IDOK);
    });
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"invalid color map"});
    ExpectEntries(dialog.GetEntries(), {{-kInf, 0}, {0, 5}, {5, 10}, {10, kInf}});
}

// Cancels on both levels: first the edit dialog after its end was changed to 7, then the
// initialise dialog, and finally the colour map dialog itself. The changed end must not reach the
// entries.
TEST_F(ColorMapDialogTest, CancelKeepsTheEntries)
{
    ColorMapDialog dialog(true, nullptr);
    dialog.Set({0, 10}, {A, B, C});
    EXPECT_EQ(RunModal(dialog,
                       [&](ColorMapDialog& shown) {
                           Select(shown, {1});
                           Answer<KyUI::ColorMapEditDialog>([&](KyUI::ColorMapEditDialog& edit) {
                               SetText(edit, kEnd, L"7");
                               Click(edit, IDCANCEL);
                           });
                           Click(shown, kEdit);
                           // Each inner dialog gets its answer just before the button that opens
                           // it, so the queue never holds more than the one needed next.
                           Answer<KyUI::ColorMapInitializeDialog>(
                               [&](KyUI::ColorMapInitializeDialog& init) { Click(init, IDCANCEL); });
                           Click(shown, kInitialize);
                           Click(shown, IDCANCEL);
                       }),
              IDCANCEL);
    ExpectEntries(dialog.GetEntries(), {{-kInf, 0}, {0, 10}, {10, kInf}});
}

}  // namespace color_map_dialog_test
