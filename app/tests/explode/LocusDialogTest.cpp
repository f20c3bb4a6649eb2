// The trajectory list on its own: one check line per move line with its vector, OK writing the checks as the lines'
// visibility, Cancel changing nothing, and the command's undo and redo of what OK did.
#include <gtest/gtest.h>

#include <QListWidget>

#include <afxwin.h>
#include <kyinteraction/KywMDIFrameWnd.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymPolyline.h>
#include <kywin32/StringTable.h>

#include <functional>

#include "AppChild.h"
#include "kytest/QtTest.h"
#include "merovant/BOMInstance.h"
#include "merovant/CTarvikApp.h"
#include "merovant/PartsDispLocusCommand.h"
#include "merovant/PartsLocusDialog.h"
#include "merovant/Resource.h"

namespace {

// The main frame is made once and shared by the tests, while the model and its part are new for
// each one.
class LocusDialogTest : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still follows, so it must
        // not rely on the model or the part.
        if (AppTest::IsChild()) GTEST_SKIP() << "runs in the test process itself";
        KyTest::QtTest::SetUp();
        // Commands run only under the program's kind of main frame.
        static Ky::KywMDIFrameWnd* frame = [] {
            auto* made = new Ky::KywMDIFrameWnd;
            made->LoadFrame(IDR_MAINFRAME);
            return made;
        }();
        AppTest::App().m_pMainWnd = frame;
        m_model = Ky::KymModel::CreateModel();
        m_part = m_model->Create<BOMInstance>();
        m_part->SetType(BOMInstance::Part);
    }
    // An answer that no dialog has used would otherwise be taken by the first dialog of the next
    // test.
    void TearDown() override { KyClearDialogAnswers(); }

    // Appends the line without touching the applied count, so a test that cares about taken-back
    // moves sets that count itself.
    boost::intrusive_ptr<Ky::KymPolyline> AddLine(const ON_3dPoint& from, const ON_3dPoint& to, bool visible)
    {
        auto line = m_model->Create<Ky::KymPolyline>();
        line->SetPoints({from, to});
        line->SetVisible(visible);
        m_part->GetModifiableMoveLines().push_back(line);
        return line;
    }
    static void Answer(std::function<void(PartsLocusDialog&)> answer)
    {
        // The answer is copied into the callback because it runs later, when DoModal brings up the
        // dialog. A failed ASSERT leaves just the callback, not the test.
        KyQueueDialogAnswer([answer](CDialog& dialog) {
            auto* locus = dynamic_cast<PartsLocusDialog*>(&dialog);
            ASSERT_NE(locus, nullptr);
            answer(*locus);
        });
    }
    // Changes the check in the list widget, as a user would. The move line itself stays as it is
    // until OK.
    static void SetChecked(PartsLocusDialog& dialog, int item, bool checked)
    {
        static_cast<QListWidget*>(dialog.GetList().KyWidget())
            ->item(item)
            ->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    // SendMessage returns after the handler has run, so the effect of the button can be checked on
    // the next line.
    static void Press(PartsLocusDialog& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    std::vector<bool> Visibility() const
    {
        std::vector<bool> out;
        for (const auto& line : m_part->GetMoveLines()) out.push_back(line->IsVisible());
        return out;
    }

    boost::intrusive_ptr<Ky::KymModel> m_model;
    boost::intrusive_ptr<BOMInstance> m_part;
};

TEST_F(LocusDialogTest, ListsEveryLineWithItsVectorAndVisibility)
{
    AddLine({0, 0, 0}, {10, 0, 0}, true);
    AddLine({10, 0, 0}, {10, -2.5, 1234.5678}, false);
    m_part->SetAppliedMoveCount(1);  // the second one taken back: listed too
    // The expectations sit in the callback; without this flag a dialog that did not appear would
    // let the test pass.
    bool ran = false;
    Answer([&](PartsLocusDialog& dialog) {
        ran = true;
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, L"軌跡表示");
        CCheckListBox& list = dialog.GetList();
        ASSERT_EQ(list.GetCount(), 2);
        CString text;
        list.GetText(0, text);
        EXPECT_EQ(text, L"X軸方向:  10.000 / Y軸方向:   0.000 / Z軸方向:   0.000");
        list.GetText(1, text);
        // Each component is end minus start, with three decimals in a field of eight characters.
        // The second line gives 10 - 10 = 0, -2.5 - 0 = -2.5 and 1234.5678 rounded to 1234.568,
        // which fills the field and leaves no blank after the colon.
        EXPECT_EQ(text, L"X軸方向:   0.000 / Y軸方向:  -2.500 / Z軸方向:1234.568");
        EXPECT_EQ(list.GetCheck(0), 1);
        EXPECT_EQ(list.GetCheck(1), 0);
        EXPECT_EQ(list.GetItemHeight(0), 18);
        Press(dialog, IDCANCEL);
    });
    // The expected caption and labels are Japanese, so the language is set before the dialog is
    // constructed. It goes back to 0 afterwards so that later tests are not affected.
    SetThreadUILanguage(kywin32::kLangJapanese);
    PartsLocusDialog dialog(m_part);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    SetThreadUILanguage(0);
    EXPECT_TRUE(ran);
}

// Visibility starts as shown, shown, hidden. The first and third checks are flipped and the second
// is left alone, so undo has to restore each line's own earlier state; hiding or showing all of
// them would fail.
TEST_F(LocusDialogTest, OkSetsTheChecksAndUndoRedoReplayThem)
{
    AddLine({0, 0, 0}, {1, 0, 0}, true);
    AddLine({1, 0, 0}, {1, 1, 0}, true);
    AddLine({1, 1, 0}, {1, 1, 1}, false);
    Answer([](PartsLocusDialog& dialog) {
        SetChecked(dialog, 0, false);
        SetChecked(dialog, 2, true);
        Press(dialog, IDOK);
    });
    auto command = std::make_shared<PartsDispLocusCommand>(nullptr, m_part);
    // Opens the dialog, which takes the queued answer, and returns once OK has closed it.
    command->DoCommand();
    EXPECT_TRUE(command->IsAccepted());
    EXPECT_EQ(Visibility(), (std::vector<bool>{false, true, true}));
    command->Undo();
    EXPECT_EQ(Visibility(), (std::vector<bool>{true, true, false}));
    command->Redo();
    EXPECT_EQ(Visibility(), (std::vector<bool>{false, true, true}));
}

TEST_F(LocusDialogTest, CancelChangesNothingAndIsNotAccepted)
{
    AddLine({0, 0, 0}, {1, 0, 0}, true);
    Answer([](PartsLocusDialog& dialog) {
        // The check is changed before Cancel, so a dialog that wrote to the lines at once would be
        // caught.
        SetChecked(dialog, 0, false);
        Press(dialog, IDCANCEL);
    });
    auto command = std::make_shared<PartsDispLocusCommand>(nullptr, m_part);
    command->DoCommand();
    EXPECT_FALSE(command->IsAccepted());
    EXPECT_EQ(Visibility(), (std::vector<bool>{true}));
}

TEST_F(LocusDialogTest, EnabledOnlyForATargetWithLines)
{
    struct Recorder : CCmdUI {
        // Starts at -1 so that the 0 expected below proves that Enable was called with FALSE, not
        // that it was left out.
        int enabled = -1;
        void Enable(BOOL on) override
        {
            CCmdUI::Enable(on);
            enabled = on ? 1 : 0;
        }
    };
    Recorder none, empty, lines;
    PartsDispLocusCommand(nullptr, nullptr).DoUpdateCommand(&none);
    PartsDispLocusCommand(nullptr, m_part).DoUpdateCommand(&empty);
    AddLine({0, 0, 0}, {1, 0, 0}, true);
    PartsDispLocusCommand(nullptr, m_part).DoUpdateCommand(&lines);
    EXPECT_EQ(none.enabled, 0);
    EXPECT_EQ(empty.enabled, 0);
    EXPECT_EQ(lines.enabled, 1);
    // Without a target no dialog opens.
    PartsDispLocusCommand command(nullptr, nullptr);
    // No answer is queued here, so the command has to return by itself before it reaches a dialog.
    command.DoCommand();
    EXPECT_FALSE(command.IsAccepted());
    EXPECT_EQ(KyPendingDialogAnswers(), 0);
}

}  // namespace
