// The target dialog (its lines, its choice, its position kept in the registry and pushed onto the screen) and the
// label dialog, shown modally and answered in place of a user.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <afxwin.h>
#include <kyfoundation/RegistryUtil.h>
#include <kymodel/KymModel.h>

#include <list>

#include "kytest/QtTest.h"
#include "kytest/TempDir.h"
#include "merovant/BOMInstance.h"
#include "merovant/EditLabelDialog.h"
#include "merovant/SelectPartsAssyDialog.h"

namespace {

CString Caption(CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text;
}

// The usable part of the primary screen as a CRect, against which the stored positions are built
// and checked.
CRect WorkArea()
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // Right and bottom are computed because a QRect's right() is left + width - 1, while a CRect's
    // right edge lies one past the last pixel. A width of 800 from 0 gives 800 here, not 799.
    return CRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
}

// Reads back what the dialog stored, the left edge followed by the top. The list stays empty when
// Load adds nothing.
std::list<int> StoredPosition()
{
    std::list<int> values;
    Ky::RegistryUtil::Load(L"SelectPartsAssyDialog", L"Position", values);
    return values;
}

// Gives each test three candidates and an empty stored position, with no dialog answers left over
// from another test.
class BalloonDialogs : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        KyTest::ProcessDir();
        KyTest::QtTest::SetUp();
        KyClearDialogAnswers();
        // An empty list stands for "nothing stored", so the first dialog of a test opens where its
        // template puts it.
        Ky::RegistryUtil::Save(L"SelectPartsAssyDialog", L"Position", std::list<int>{});
        for (const wchar_t* name : {L"Gearbox", L"Input shaft", L"Pinion"}) {
            PartsAssyCandidate entry;
            entry.m_instanceName = name;
            // The ids are built from the name, so a mix-up of the two in a line is visible: Pinion
            // has id-Pinion and instance-Pinion.
            entry.m_partsId = std::wstring(L"id-") + name;
            entry.m_instanceId = std::wstring(L"instance-") + name;
            m_targets.push_back(entry);
        }
    }
    // An answer left unused by a failed test would otherwise be given to a dialog of the next one.
    void TearDown() override { KyClearDialogAnswers(); }

    // Shows the dialog over the three lines; `answer` runs inside it.
    INT_PTR Show(SelectPartsAssyDialog& dialog, std::function<void(SelectPartsAssyDialog&)> answer)
    {
        dialog.m_title = L"バルーン関連付け対象選択";
        dialog.m_targets = m_targets;
        // Queued before DoModal, which does not return until the dialog has ended. The cast holds
        // because the next dialog shown is the one passed in.
        KyQueueDialogAnswer([answer](CDialog& d) { answer(static_cast<SelectPartsAssyDialog&>(d)); });
        return dialog.DoModal();
    }

    std::vector<PartsAssyCandidate> m_targets;
};

}  // namespace

TEST_F(BalloonDialogs, TargetDialogShowsTheChainAndChoosesTheLastLine)
{
    SelectPartsAssyDialog dialog;
    EXPECT_EQ(dialog.m_selectedIndex, 0);
    std::vector<CString> lines;
    CString caption;
    // GetCurSel reports -1 for no selection, so -2 remains only if the answer never ran.
    int selected = -2;
    // The answer copies the caption, lines and selection out, since the windows are gone once
    // DoModal returns.
    const INT_PTR result = Show(dialog, [&](SelectPartsAssyDialog& d) {
        caption = Caption(d);
        for (int i = 0; i < d.m_listBox.GetCount(); ++i) {
            CString line;
            d.m_listBox.GetText(i, line);
            lines.push_back(line);
        }
        selected = d.m_listBox.GetCurSel();
        // The list must be bound to the member: the same C++ object comes back, not a temporary
        // wrapper.
        EXPECT_EQ(d.GetDlgItem(IDC_PARTS_ASSY_LIST), &d.m_listBox);
        // The message a click on the OK button sends, so the dialog's own handler runs.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, CString(L"バルーン関連付け対象選択"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], CString(L"Gearbox(id-Gearbox - instance-Gearbox)"));
    // Four spaces a level, then the corner sign: level 1 has four spaces, level 2 eight, and level
    // 0 neither spaces nor sign.
    EXPECT_EQ(lines[1], CString(L"    \u2514 Input shaft(id-Input shaft - instance-Input shaft)"));
    EXPECT_EQ(lines[2], CString(L"        \u2514 Pinion(id-Pinion - instance-Pinion)"));
    // The last line, index 2 of 0 to 2, is selected before the user does anything, and OK takes it
    // over.
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(dialog.m_selectedIndex, 2);

    // Another line chosen; then no line at all gives -1.
    SelectPartsAssyDialog second;
    EXPECT_EQ(Show(second,
                   [](SelectPartsAssyDialog& d) {
                       d.m_listBox.SetCurSel(0);
                       d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                   }),
              IDOK);
    EXPECT_EQ(second.m_selectedIndex, 0);
    SelectPartsAssyDialog none;
    EXPECT_EQ(Show(none,
                   [](SelectPartsAssyDialog& d) {
                       // Index -1 clears the selection of a list box.
                       d.m_listBox.SetCurSel(-1);
                       d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                   }),
              IDOK);
    // The value differs from the initial 0, so OK without a selection is not mistaken for the
    // first line.
    EXPECT_EQ(none.m_selectedIndex, -1);
}

TEST_F(BalloonDialogs, TargetDialogKeepsItsPositionAndComesBackOnScreen)
{
    const CRect work = WorkArea();
    // Nothing stored: the position the template gives; moved and cancelled, the new place is stored.
    CPoint first;
    SelectPartsAssyDialog moved;
    EXPECT_EQ(Show(moved,
                   [&](SelectPartsAssyDialog& d) {
                       CRect r;
                       d.GetWindowRect(&r);
                       // Kept for the last part of the test, where the dialog has to come back to
                       // the template's position.
                       first = r.TopLeft();
                       // The two zeros are ignored because of SWP_NOSIZE; the dialog moves and
                       // keeps its size. Different offsets for left and top reveal swapped values.
                       d.SetWindowPos(nullptr, work.left + 31, work.top + 47, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                       d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                   }),
              IDCANCEL);
    // Cancel stores the position as well; it is not tied to OK.
    EXPECT_EQ(StoredPosition(), (std::list<int>{work.left + 31, work.top + 47}));

    // The next one opens there; closed by its close box, its place is stored too.
    CRect reopened;
    SelectPartsAssyDialog again;
    EXPECT_EQ(Show(again,
                   [&](SelectPartsAssyDialog& d) {
                       d.GetWindowRect(&reopened);
                       d.SetWindowPos(nullptr, work.left + 60, work.top + 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                       // Closing by the box ends the dialog with IDCANCEL, but by another message
                       // than the Cancel button, so storing is tested on both ways.
                       d.SendMessage(WM_CLOSE);
                   }),
              IDCANCEL);
    EXPECT_EQ(reopened.TopLeft(), CPoint(work.left + 31, work.top + 47));
    EXPECT_EQ(StoredPosition(), (std::list<int>{work.left + 60, work.top + 70}));

    // Stored on a screen that is gone: pushed into the work area, right and bottom edges first.
    const struct Case {
        const char* what;
        std::list<int> stored;
        // The work area's edge that the dialog must touch after the push. Edges left false are
        // still checked to lie within the area.
        bool atRight, atBottom, atLeft, atTop;
    } cases[] = {
        {"beyond the bottom right", {work.right + 5000, work.bottom + 4000}, true, true, false, false},
        {"before the top left", {work.left - 3000, work.top - 2000}, false, false, true, true},
        {"beyond the right only", {work.right - 10, work.top + 20}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round, because the previous dialog may have stored its corrected
        // place.
        Ky::RegistryUtil::Save(L"SelectPartsAssyDialog", L"Position", c.stored);
        CRect shown;
        SelectPartsAssyDialog pushed;
        Show(pushed, [&](SelectPartsAssyDialog& d) { d.GetWindowRect(&shown); });
        // These four hold in every case: the whole dialog is visible, not just its corner.
        EXPECT_GE(shown.left, work.left);
        EXPECT_GE(shown.top, work.top);
        EXPECT_LE(shown.right, work.right);
        EXPECT_LE(shown.bottom, work.bottom);
        if (c.atRight) {
            EXPECT_EQ(shown.right, work.right);
        }
        if (c.atBottom) {
            EXPECT_EQ(shown.bottom, work.bottom);
        }
        if (c.atLeft) {
            EXPECT_EQ(shown.left, work.left);
        }
        if (c.atTop) {
            EXPECT_EQ(shown.top, work.top);
        }
        // When only the right edge was beyond the screen, the stored top of work.top + 20 must
        // survive the horizontal push.
        if (!c.atBottom && !c.atTop) {
            EXPECT_EQ(shown.top, work.top + 20);
        }
    }

    // One value only: the template's position stays.
    Ky::RegistryUtil::Save(L"SelectPartsAssyDialog", L"Position", std::list<int>{work.left + 90});
    CPoint single;
    SelectPartsAssyDialog one;
    Show(one, [&](SelectPartsAssyDialog& d) {
        CRect r;
        d.GetWindowRect(&r);
        single = r.TopLeft();
    });
    // A lone left value is not used by itself, or the dialog would open at work.left + 90.
    EXPECT_EQ(single, first);
}

TEST_F(BalloonDialogs, LabelDialogEditsOneLineUnderTheCallersCaption)
{
    const struct Case {
        const wchar_t* title;
        const wchar_t* typed;  // null: cancelled
        const wchar_t* result;
    } cases[] = {
        {L"", L"A", L"A"},
        {L"属性名", L"重量", L"重量"},
        {L"属性値", nullptr, L"12"},
    };
    for (const Case& c : cases) {
        EditLabelDialog dialog;
        // A new dialog starts with both members empty, so the caller has to set the text and the
        // title before showing it.
        EXPECT_TRUE(dialog.m_text.IsEmpty());
        EXPECT_TRUE(dialog.m_title.empty());
        dialog.m_text = L"12";
        dialog.m_title = c.title;
        CString caption, shown;
        // Capturing by reference is fine because DoModal returns within the same round, while
        // these locals still exist.
        KyQueueDialogAnswer([&](CDialog& d) {
            caption = Caption(d);
            // Read before anything is typed, to see the text the caller put in.
            d.GetDlgItemText(IDC_LABEL_EDIT, shown);
            if (c.typed) {
                d.SetDlgItemText(IDC_LABEL_EDIT, c.typed);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            } else {
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.typed ? IDOK : IDCANCEL);
        // Holds for the empty title too: the caption is then empty and no text of the template
        // shows through.
        EXPECT_EQ(caption, CString(c.title));
        EXPECT_EQ(shown, CString(L"12"));
        // OK brings the typed text back into m_text; after Cancel the caller's "12" is still
        // there.
        EXPECT_EQ(dialog.m_text, CString(c.result));
    }
}
