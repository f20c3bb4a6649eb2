// The segment editing dialogs run modally and answered through queued dialog answers: the single dialog's id
// entries and its remembered id (the given segment kept when the remembered one is no candidate), fields that
// follow the chosen entry, the refused opacity with Delete, the lock controls, and the input method's state per
// dialog; the multi dialog's list, its apply check boxes and the opacity edit rule, Delete and Merge.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SegmentDialogRegistry.h"
#include "VoxelSegmentMultiDialog.h"
#include "VoxelSegmentSingleDialog.h"
#include "afxwin.h"
#include "imm.h"
#include "kyfoundation/RegistryUtil.h"
#include "kytest/QtTest.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace segment_editing_dialogs_test {

using KyUI::VoxelSegmentMultiDialog;
using KyUI::VoxelSegmentSingleDialog;
using Segment = KyUI::VoxelDialog::SegmentData;

// Control ids of both dialogs in one list, so an id has a meaning only together with its dialog.
// 2041 occurs twice: it is the id combo box in the single dialog and the lock's apply check box in
// the multi dialog.
enum : UINT {
    kName = 2028,
    kDisplay = 2032,
    kColor = 2034,
    kApplyColor = 2035,
    kApplyOpacity = 2036,
    kApplyName = 2037,
    kApplyDisplay = 2038,
    kId = 2041,
    kApplyLock = 2041,
    kLock = 2042,
    kIdList = 2044,
    kDelete = 2045,
    kMerge = 2110,
    kLockLabel = 2114,
    kSame = 2124,
    kSpecify = 2126,
    kOpacity = 2127,
};

// The texts of the message boxes raised so far. They live in a static because the hook is a plain
// function with no object to write to; SetUp empties the list for each test.
std::vector<std::wstring>& Boxes()
{
    static std::vector<std::wstring> texts;
    return texts;
}

// Stands in for a message box: it notes the text and answers with the default button at once, so a
// refused input does not leave the test waiting for a user.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    Boxes().push_back(text ? text : L"");
    return kywin32::DefaultMessageBoxButton(type);
}

// Takes plain ints for the byte-sized fields and narrows them, so display, opacityType and opacity
// must lie within 0 to 255. An opacityType of 0 goes with the kSame radio button, and 1 with
// kSpecify and an enabled opacity edit.
Segment Make(unsigned short id, const wchar_t* name, COLORREF color, int display, int opacityType, int opacity,
             bool lock)
{
    Segment s;
    s.id = id;
    s.name = name;
    s.color = color;
    s.display_type = static_cast<unsigned char>(display);
    s.opacity_type = static_cast<unsigned char>(opacityType);
    s.opacity = static_cast<unsigned char>(opacity);
    s.lock = lock;
    return s;
}

// The id must exist in the given dialog, because the result of GetDlgItem is dereferenced without
// a check.
CWnd& Item(CWnd& dialog, UINT id)
{
    return *dialog.GetDlgItem(static_cast<int>(id));
}
std::wstring Text(CWnd& dialog, UINT id)
{
    CString text;
    Item(dialog, id).GetWindowText(text);
    return text.GetString();
}
void SetText(CWnd& dialog, UINT id, const wchar_t* text)
{
    Item(dialog, id).SetWindowText(text);
}
bool Enabled(CWnd& dialog, UINT id)
{
    return Item(dialog, id).IsWindowEnabled() != FALSE;
}
bool Shown(CWnd& dialog, UINT id)
{
    // isHidden tells whether the control itself was hidden, whereas isVisible would also depend on
    // its parents being on screen.
    return !Item(dialog, id).KyWidget()->isHidden();
}
// A user's click: an automatic check box or radio button changes its state first.
void Click(CWnd& dialog, UINT id)
{
    // The cast is unchecked, so the id must name a button, check box or radio button.
    // QAbstractButton::click does nothing on a disabled button, so a step that clicks one has to
    // enable it first.
    static_cast<QAbstractButton*>(Item(dialog, id).KyWidget())->click();
}
bool Ticked(CWnd& dialog, UINT id)
{
    return static_cast<CButton&>(Item(dialog, id)).GetCheck() == BST_CHECKED;
}
CComboBox& Combo(CWnd& dialog, UINT id)
{
    return static_cast<CComboBox&>(Item(dialog, id));
}
std::vector<std::wstring> Entries(CWnd& dialog, UINT id)
{
    std::vector<std::wstring> entries;
    CComboBox& combo = Combo(dialog, id);
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        entries.emplace_back(text.GetString());
    }
    return entries;
}
std::wstring Selected(CWnd& dialog, UINT id)
{
    CComboBox& combo = Combo(dialog, id);
    // With no selection the index is -1, which GetLBText cannot take; the marker text makes a
    // failed comparison readable.
    if (combo.GetCurSel() < 0) return L"(none)";
    CString text;
    combo.GetLBText(combo.GetCurSel(), text);
    return text.GetString();
}
// Picks an entry as a user would. SetCurSel sends no notification by itself, so CBN_SELCHANGE is
// sent to the dialog by hand; without it the dialog's handler would not run and the dependent
// fields would keep their old contents.
void Choose(CWnd& dialog, UINT id, int index)
{
    Combo(dialog, id).SetCurSel(index);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(dialog, id).m_hWnd));
}
// Reads the input method's open state for the dialog window. Each context obtained with
// ImmGetContext has to be released again, so the state is copied out first.
bool ImeOpen(CWnd& dialog)
{
    HIMC context = ImmGetContext(dialog.m_hWnd);
    const bool open = ImmGetOpenStatus(context) != FALSE;
    ImmReleaseContext(dialog.m_hWnd, context);
    return open;
}
void OpenIme(CWnd& dialog)
{
    HIMC context = ImmGetContext(dialog.m_hWnd);
    ImmSetOpenStatus(context, TRUE);
    ImmReleaseContext(dialog.m_hWnd, context);
}

// Runs the dialog to its end and returns DoModal's result. Callers name the Dialog type
// explicitly, because it cannot be deduced from a lambda passed as a std::function. The answer may
// capture the caller's locals by reference, since it is meant to run inside this call.
template <class Dialog>
INT_PTR RunModal(Dialog& dialog, const std::function<void(Dialog&)>& answer)
{
    // Queued before DoModal, which returns only when the dialog has ended. A dialog of another
    // type fails the assertion, and the answer is then not run on it.
    KyQueueDialogAnswer([answer](CDialog& shown) {
        auto* d = dynamic_cast<Dialog*>(&shown);
        ASSERT_NE(d, nullptr);
        answer(*d);
    });
    return dialog.DoModal();
}

class SegmentEditingDialogs : public ::testing::Test {
protected:
    // Gives each test the same start: a Qt application before any widget exists, English texts,
    // recorded message boxes, and empty registry sections. The sections matter because the dialogs
    // remember values there, which would otherwise carry over from one test to the next.
    void SetUp() override
    {
        KyTest::QtApp();
        SetThreadUILanguage(kywin32::kLangEnglish);
        m_previous = kywin32::SetMessageBoxHook(&RecordBox);
        Boxes().clear();
        for (const wchar_t* section : {L"VoxelSegmentSingleDialog", L"VoxelSegmentMultiDialog"})
            Ky::RegistryUtil::Clear(section);
    }
    // Undoes SetUp. Answers still queued are dropped so that they cannot reach a dialog of a later
    // test, and language 0 hands the choice back to the system.
    void TearDown() override
    {
        KyClearDialogAnswers();
        SetThreadUILanguage(0);
        kywin32::SetMessageBoxHook(m_previous);
    }

    // Candidates 3, 12 (the new segment) and 40.
    std::vector<Segment> Candidates() const
    {
        // The order fixes the combo box indices used below: 0 is segment 3, 1 is segment 12 and 2
        // is segment 40. Segments 3 and 40 differ in every field, so a reload from the wrong entry
        // shows up.
        return {Make(3, L"three", RGB(10, 20, 30), 0, 0, 100, true), NewSegment(),
                Make(40, L"forty", RGB(40, 40, 40), 2, 1, 30, false)};
    }
    static Segment NewSegment() { return Make(12, L"New", RGB(255, 255, 255), 1, 1, 100, true); }

    // The hook found by SetUp, held until TearDown puts it back.
    kywin32::MessageBoxHook m_previous = nullptr;
};

// Opens the single dialog with segment 12 given and different remembered ids, and accepts it
// unedited. With 3 remembered, the dialog opens on 00003 with that segment's values, and OK
// returns segment 3, not the given 12.
TEST_F(SegmentEditingDialogs, TheIdEntriesAndTheRememberedId)
{
    struct Case {
        const char* what;
        bool store;
        // Written to the registry only when store is true; the 0 in the first case is never used.
        int lastSetId;
        std::wstring selected;
        Segment shown;  // the fields the dialog opens with
    };
    const std::vector<Case> cases = {
        {"nothing remembered", false, 0, L"00012(new)", NewSegment()},
        {"segment 3 remembered", true, 3, L"00003", Make(3, L"three", RGB(10, 20, 30), 0, 0, 100, true)},
        // An id that is no candidate keeps the given segment, whose values the fields hold.
        {"an unknown id remembered", true, 99, L"00012(new)", NewSegment()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, because OK stores the accepted id and the next case would
        // otherwise find it.
        Ky::RegistryUtil::Clear(L"VoxelSegmentSingleDialog");
        if (c.store) KyUI::SaveRegistryInt(L"VoxelSegmentSingleDialog", L"LastSetId", c.lastSetId);
        const std::vector<Segment> candidates = Candidates();
        VoxelSegmentSingleDialog dialog(NewSegment(), candidates, true, true);
        const INT_PTR result = RunModal<VoxelSegmentSingleDialog>(dialog, [&](VoxelSegmentSingleDialog& d) {
            EXPECT_EQ(Entries(d, kId), (std::vector<std::wstring>{L"00003", L"00012(new)", L"00040"}));
            EXPECT_EQ(Selected(d, kId), c.selected);
            EXPECT_EQ(Text(d, kName), c.shown.name);
            EXPECT_EQ(Combo(d, kDisplay).GetCurSel(), c.shown.display_type);
            EXPECT_EQ(Ticked(d, kSame), c.shown.opacity_type == 0);
            EXPECT_EQ(Enabled(d, kOpacity), c.shown.opacity_type != 0);
            EXPECT_EQ(Selected(d, kLock), c.shown.lock ? L"Lock" : L"Unlock");
            EXPECT_EQ(d.m_btnColor.m_clrSelected, c.shown.color);
            Click(d, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        Segment out;
        dialog.GetSegmentData(out);
        EXPECT_EQ(out, c.shown);
        EXPECT_FALSE(dialog.m_bDelete);
        // No segment id is negative, so a load that left the variable untouched could not pass the
        // comparison below.
        int stored = -1;
        EXPECT_TRUE(KyUI::LoadRegistryInt(L"VoxelSegmentSingleDialog", L"LastSetId", stored));
        EXPECT_EQ(stored, c.shown.id);
    }
}

TEST_F(SegmentEditingDialogs, OneCandidateEditedAndFiveDigitIds)
{
    // 12 shows the padding to five digits, and 65535, the largest unsigned short, fills all five.
    // With both flags false the entry carries no "(new)" mark.
    for (unsigned short id : {12, 65535}) {
        SCOPED_TRACE(id);
        const Segment given = Make(id, L"old", RGB(1, 2, 3), 1, 1, 50, false);
        const std::vector<Segment> candidates{given};
        VoxelSegmentSingleDialog dialog(given, candidates, false, false);
        const INT_PTR result = RunModal<VoxelSegmentSingleDialog>(dialog, [&](VoxelSegmentSingleDialog& d) {
            EXPECT_EQ(Entries(d, kId), std::vector<std::wstring>{id == 12 ? L"00012" : L"65535"});
            EXPECT_EQ(Combo(d, kId).GetCurSel(), 0);
            // Without the lock column the lock controls are hidden and the lock stays as given.
            EXPECT_FALSE(Shown(d, kLock));
            EXPECT_FALSE(Shown(d, kLockLabel));
            SetText(d, kName, L"edited");
            Choose(d, kDisplay, 2);
            Click(d, kSame);
            EXPECT_FALSE(Enabled(d, kOpacity));
            // The edit is disabled by now, but its text can still be set from code and is still
            // read on OK. The result therefore has opacity type 0 together with opacity 70.
            SetText(d, kOpacity, L"70");
            Click(d, IDOK);
        });
        ASSERT_EQ(result, IDOK);
        Segment out;
        dialog.GetSegmentData(out);
        EXPECT_EQ(out, Make(id, L"edited", RGB(1, 2, 3), 2, 0, 70, false));
    }
}

TEST_F(SegmentEditingDialogs, ChoosingAnotherEntryDiscardsTheEdits)
{
    const std::vector<Segment> candidates = Candidates();
    VoxelSegmentSingleDialog dialog(NewSegment(), candidates, true, true);
    const INT_PTR result = RunModal<VoxelSegmentSingleDialog>(dialog, [&](VoxelSegmentSingleDialog& d) {
        SetText(d, kName, L"typed");
        SetText(d, kOpacity, L"5");
        Choose(d, kLock, 1);
        // Index 2 is segment 40. Its stored values replace what was typed for segment 12,
        // including the name and the opacity.
        Choose(d, kId, 2);
        EXPECT_EQ(Text(d, kName), L"forty");
        EXPECT_EQ(Text(d, kOpacity), L"30");
        EXPECT_EQ(Selected(d, kLock), L"Unlock");
        EXPECT_EQ(Combo(d, kDisplay).GetCurSel(), 2);
        EXPECT_TRUE(Enabled(d, kOpacity));
        // An edit made after the switch does count: index 0 is Lock, so segment 40 comes back
        // locked although its candidate is not.
        Choose(d, kLock, 0);
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    Segment out;
    dialog.GetSegmentData(out);
    EXPECT_EQ(out, Make(40, L"forty", RGB(40, 40, 40), 2, 1, 30, true));
}

// Delete with an unreadable opacity shows one message and leaves the dialog open, but the delete
// request stays set. It is still set after the later OK or Cancel, so a caller must look at the
// result code before it looks at m_bDelete.
TEST_F(SegmentEditingDialogs, DeleteWithLettersInTheOpacity)
{
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "then OK" : "then Cancel");
        Boxes().clear();
        const std::vector<Segment> candidates = Candidates();
        VoxelSegmentSingleDialog dialog(candidates[0], candidates, true, false);
        // Set inside the answer and checked after the dialog has closed. Starting from false, it
        // also fails the test if the answer never ran.
        bool stayedOpen = false;
        const INT_PTR result = RunModal<VoxelSegmentSingleDialog>(dialog, [&](VoxelSegmentSingleDialog& d) {
            Choose(d, kId, 0);
            SetText(d, kOpacity, L"abc");
            Click(d, kDelete);
            stayedOpen = IsWindow(d.m_hWnd) && !d.KyModalDone();
            SetText(d, kOpacity, L"60");
            Click(d, confirm ? IDOK : IDCANCEL);
        });
        EXPECT_TRUE(stayedOpen);
        // Only the refused Delete reports; by the time of OK the opacity is 60 and is accepted.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(result, confirm ? IDOK : IDCANCEL);
        EXPECT_TRUE(dialog.m_bDelete);  // the caller reads it only after IDOK
    }
}

// Six dialogs run one after another, and each opens with the state left by the previous dialog of
// its own kind, so their order must not change. The single dialog opens closed, open, open and
// closed; the multi dialog opens closed and then open.
TEST_F(SegmentEditingDialogs, TheInputMethodStateIsKeptPerDialog)
{
    const std::vector<Segment> candidates = Candidates();
    const std::vector<unsigned short> ids{3, 12};
    // The single dialog closed with its input method open opens with it open; the multi dialog does not.
    {
        VoxelSegmentSingleDialog dialog(candidates[0], candidates, true, false);
        RunModal<VoxelSegmentSingleDialog>(dialog, [](VoxelSegmentSingleDialog& d) {
            EXPECT_FALSE(ImeOpen(d));
            OpenIme(d);
            // Cancel keeps the state as well: the next single dialog opens with the input method
            // open.
            Click(d, IDCANCEL);
        });
    }
    {
        VoxelSegmentSingleDialog dialog(candidates[0], candidates, true, false);
        RunModal<VoxelSegmentSingleDialog>(dialog, [](VoxelSegmentSingleDialog& d) {
            EXPECT_TRUE(ImeOpen(d));
            // A refused OK leaves the input method as it is.
            SetText(d, kOpacity, L"101");
            // 101 is just above the accepted range of 0 to 100, so this OK is refused and the
            // dialog goes on.
            Click(d, IDOK);
            EXPECT_TRUE(ImeOpen(d));
            SetText(d, kOpacity, L"100");
            Click(d, IDOK);
        });
    }
    {
        VoxelSegmentMultiDialog dialog(ids, true, true);
        RunModal<VoxelSegmentMultiDialog>(dialog, [](VoxelSegmentMultiDialog& d) {
            EXPECT_FALSE(ImeOpen(d));
            OpenIme(d);
            // The multi dialog closes its input method before it validates.
            SetText(d, kOpacity, L"x");
            Click(d, IDOK);
            EXPECT_FALSE(ImeOpen(d));
            OpenIme(d);
            SetText(d, kOpacity, L"100");
            // This OK too closes the input method, yet the next multi dialog opens with it open.
            // What is remembered is thus the state from before the closing.
            Click(d, IDOK);
        });
    }
    // The single dialog closed with its input method closed; the multi dialog keeps its own state.
    {
        VoxelSegmentSingleDialog dialog(candidates[0], candidates, true, false);
        RunModal<VoxelSegmentSingleDialog>(dialog, [](VoxelSegmentSingleDialog& d) {
            EXPECT_TRUE(ImeOpen(d));
            HIMC context = ImmGetContext(d.m_hWnd);
            ImmSetOpenStatus(context, FALSE);
            ImmReleaseContext(d.m_hWnd, context);
            Click(d, IDCANCEL);
        });
    }
    {
        VoxelSegmentMultiDialog dialog(ids, true, true);
        RunModal<VoxelSegmentMultiDialog>(dialog, [](VoxelSegmentMultiDialog& d) {
            EXPECT_TRUE(ImeOpen(d));
            Click(d, IDCANCEL);
        });
    }
    {
        VoxelSegmentSingleDialog dialog(candidates[0], candidates, true, false);
        RunModal<VoxelSegmentSingleDialog>(dialog, [](VoxelSegmentSingleDialog& d) {
            EXPECT_FALSE(ImeOpen(d));
            Click(d, IDCANCEL);
        });
    }
}

TEST_F(SegmentEditingDialogs, NoCandidatesIsAnError)
{
    const std::vector<Segment> none;
    // Caught by hand instead of with EXPECT_THROW so that the message can be compared too.
    // Reaching the line after the constructor means that nothing was thrown.
    try {
        VoxelSegmentSingleDialog dialog(NewSegment(), none, true, true);
        ADD_FAILURE() << "made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "id is empty");
    }
}

TEST_F(SegmentEditingDialogs, TheMultiDialogOpensWithEverythingOff)
{
    // Deliberately unsorted: the list has to keep the caller's order, with 5 in the second row and
    // not in the first.
    const std::vector<unsigned short> ids{12, 5, 65535};
    VoxelSegmentMultiDialog dialog(ids, true, true);
    const INT_PTR result = RunModal<VoxelSegmentMultiDialog>(dialog, [&](VoxelSegmentMultiDialog& d) {
        CListCtrl& list = static_cast<CListCtrl&>(Item(d, kIdList));
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(std::wstring(list.GetItemText(0, 0).GetString()), L"00012");
        EXPECT_EQ(std::wstring(list.GetItemText(1, 0).GetString()), L"00005");
        EXPECT_EQ(std::wstring(list.GetItemText(2, 0).GetString()), L"65535");
        for (UINT id : {kApplyColor, kApplyOpacity, kApplyName, kApplyDisplay, kApplyLock})
            EXPECT_FALSE(Ticked(d, id)) << id;
        // The fields are disabled but already hold their starting values, which the checks below
        // read: an empty name, opacity 100 and the first lock entry.
        for (UINT id : {kColor, kName, kDisplay, kSame, kSpecify, kOpacity, kLock}) EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_EQ(Text(d, kName), L"");
        EXPECT_EQ(Selected(d, kDisplay), L"(S) Display segment color");
        EXPECT_TRUE(Ticked(d, kSpecify));
        EXPECT_EQ(Text(d, kOpacity), L"100");
        EXPECT_EQ(Entries(d, kLock), (std::vector<std::wstring>{L"（L）Lock", L"（U）Unlock"}));
        EXPECT_EQ(Selected(d, kLock), L"（L）Lock");
        EXPECT_TRUE(Shown(d, kMerge));
        EXPECT_TRUE(Shown(d, kApplyLock));
        // OK with nothing ticked is accepted, and afterwards no apply flag and no request is set.
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_FALSE(dialog.m_bApplyColor || dialog.m_bApplyName || dialog.m_bApplyDisplay || dialog.m_bApplyOpacity ||
                 dialog.m_bApplyLock);
    EXPECT_FALSE(dialog.m_bDelete);
    EXPECT_FALSE(dialog.m_bMerge);
}

// Walks through a fixed series of clicks and compares the enabled state of six fields after each
// one. The opacity edit needs two conditions at once: the Opacity check box ticked and the
// kSpecify radio button chosen.
TEST_F(SegmentEditingDialogs, TheApplyCheckBoxesEnableTheirFields)
{
    const std::vector<unsigned short> ids{3, 7};
    VoxelSegmentMultiDialog dialog(ids, false, false);
    const INT_PTR result = RunModal<VoxelSegmentMultiDialog>(dialog, [&](VoxelSegmentMultiDialog& d) {
        EXPECT_FALSE(Shown(d, kMerge));
        EXPECT_FALSE(Shown(d, kApplyLock));
        EXPECT_FALSE(Shown(d, kLock));
        // The list is complete: a checked field missing from it must be disabled after the click.
        // Each step builds on the state left by the steps before it, so a step cannot be moved or
        // removed alone.
        struct Step {
            UINT click;
            std::vector<UINT> enabled;
        };
        // Clicks in order and the fields enabled after each.
        const std::vector<Step> steps = {
            {kApplyColor, {kColor}},
            {kApplyName, {kColor, kName}},
            {kApplyDisplay, {kColor, kName, kDisplay}},
            {kApplyOpacity, {kColor, kName, kDisplay, kSame, kSpecify, kOpacity}},
            {kSame, {kColor, kName, kDisplay, kSame, kSpecify}},
            {kApplyOpacity, {kColor, kName, kDisplay}},
            // The opacity edit stays off while Opacity is off, whatever the radio buttons say.
            {kApplyColor, {kName, kDisplay}},
            {kApplyOpacity, {kName, kDisplay, kSame, kSpecify}},
            {kSpecify, {kName, kDisplay, kSame, kSpecify, kOpacity}},
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            Click(d, steps[i].click);
            for (UINT id : {kColor, kName, kDisplay, kSame, kSpecify, kOpacity}) {
                // Tests both directions, so a field that wrongly stays enabled fails just like one
                // that wrongly stays disabled.
                const bool expected =
                    std::find(steps[i].enabled.begin(), steps[i].enabled.end(), id) != steps[i].enabled.end();
                EXPECT_EQ(Enabled(d, id), expected) << id;
            }
        }
        // Chooses kSame again after the last step, which gives opacity type 0 on OK. The opacity
        // edit is disabled but still read, hence the 100 expected below. The colour was ticked and
        // unticked, so its flag ends false.
        Click(d, kSame);
        SetText(d, kName, L"joined");
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_FALSE(dialog.m_bApplyColor);
    EXPECT_TRUE(dialog.m_bApplyName && dialog.m_bApplyDisplay && dialog.m_bApplyOpacity);
    EXPECT_EQ(std::wstring(dialog.m_strName.GetString()), L"joined");
    EXPECT_EQ(dialog.m_nOpacityType, 0);
    EXPECT_EQ(dialog.m_nOpacity, 100);
}

// Ticking the name check box with "x" as opacity is refused and the name field stays disabled. The
// lock check box enables its field all the same.
TEST_F(SegmentEditingDialogs, TheLockCheckBoxActsEvenWhenTheOpacityIsRefused)
{
    const std::vector<unsigned short> ids{3, 7};
    VoxelSegmentMultiDialog dialog(ids, true, true);
    RunModal<VoxelSegmentMultiDialog>(dialog, [&](VoxelSegmentMultiDialog& d) {
        SetText(d, kOpacity, L"x");
        Click(d, kApplyName);
        EXPECT_FALSE(Enabled(d, kName));  // refused: nothing changes
        Click(d, kApplyLock);
        EXPECT_TRUE(Enabled(d, kLock));
        SetText(d, kOpacity, L"100");
        Click(d, IDCANCEL);
    });
    // One message for each of the two clicks made while the opacity was "x"; the lock click
    // reports it too, although it takes effect.
    EXPECT_EQ(Boxes().size(), 2u);
}

// Both buttons check the opacity first: with -4 the dialog stays open. The request is remembered
// all the same, so after the correction to 4 a plain OK ends the dialog with the delete or merge
// flag set, and the other flag stays false.
TEST_F(SegmentEditingDialogs, DeleteAndMergeEndTheMultiDialogWithTheirRequest)
{
    struct Case {
        UINT button;
        bool deleted;
        bool merged;
    };
    for (const Case& c : std::vector<Case>{{kDelete, true, false}, {kMerge, false, true}}) {
        SCOPED_TRACE(c.button);
        const std::vector<unsigned short> ids{7, 3, 9};
        VoxelSegmentMultiDialog dialog(ids, true, true);
        const INT_PTR result = RunModal<VoxelSegmentMultiDialog>(dialog, [&](VoxelSegmentMultiDialog& d) {
            SetText(d, kOpacity, L"-4");
            Click(d, c.button);
            EXPECT_FALSE(d.KyModalDone());
            SetText(d, kOpacity, L"4");
            Click(d, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_bDelete, c.deleted);
        EXPECT_EQ(dialog.m_bMerge, c.merged);
    }
}

TEST_F(SegmentEditingDialogs, JapaneseTexts)
{
    // Replaces the English set by SetUp and has to come before the dialogs are made and shown.
    // TearDown resets it.
    SetThreadUILanguage(kywin32::kLangJapanese);
    const std::vector<Segment> candidates = Candidates();
    VoxelSegmentSingleDialog single(candidates[0], candidates, true, false);
    RunModal<VoxelSegmentSingleDialog>(single, [](VoxelSegmentSingleDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(std::wstring(caption.GetString()), L"セグメント設定");
        EXPECT_EQ(Entries(d, kDisplay),
                  (std::vector<std::wstring>{L"（V）ボリューム色で表示", L"（S）セグメント色で表示", L"（X）非表示"}));
        EXPECT_EQ(Text(d, kSpecify), L"指定(0-100)");
        EXPECT_EQ(Text(d, kDelete), L"削除");
        Click(d, IDCANCEL);
    });
    const std::vector<unsigned short> ids{3, 7};
    VoxelSegmentMultiDialog multi(ids, true, true);
    RunModal<VoxelSegmentMultiDialog>(multi, [](VoxelSegmentMultiDialog& d) {
        EXPECT_EQ(Text(d, kMerge), L"統合");
        EXPECT_EQ(Text(d, kSame), L"ボリューム色に連動");
        // The lock entries are the same as in English, so this list must not change with the
        // language.
        EXPECT_EQ(Entries(d, kLock), (std::vector<std::wstring>{L"（L）Lock", L"（U）Unlock"}));
        Click(d, IDCANCEL);
    });
}

}  // namespace segment_editing_dialogs_test
