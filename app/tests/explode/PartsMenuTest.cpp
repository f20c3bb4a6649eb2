// The exploded-view commands as the user reaches them in the program: step forward, step back and reset from the
// part menu and the tree menu, the trajectory list, the numeric move and the balloon reset, with undo and redo.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include <afxwin.h>
#include <kymodel/KymBody.h>

#include <functional>

#include "FrameCommands.h"
#include "ToolView.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/InputXYZDialog.h"
#include "merovant/MoveCommand.h"
#include "merovant/MoveLines.h"
#include "merovant/PartsLocusDialog.h"
#include "merovant/PartsMove1StepCommand.h"
#include "merovant/PlaceData.h"
#include "merovant/Resource.h"
#include "merovant/UndoRedoBuffer.h"

using namespace AppTest;
using namespace ToolFixture;
using namespace ExplodeTest;

namespace {

using Lines = std::vector<boost::intrusive_ptr<Ky::KymPolyline>>;

// Picks the item of the next popup menu whose text starts with `prefix` (or only looks at it when `choose` is
// false) and records whether it was enabled.
class MenuPick {
public:
    MenuPick(const std::wstring& prefix, bool choose = true) : m_prefix(prefix), m_choose(choose)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QMenu* menu = KyWin::TrackedPopup();
            if (!menu || !menu->isVisible()) return;
            m_timer.stop();
            for (QAction* a : menu->actions()) {
                if (!a->text().toStdWString().starts_with(m_prefix)) continue;
                found = true;
                enabled = a->isEnabled();
                if (m_choose && enabled) {
                    a->trigger();
                    chosen = true;
                }
            }
            menu->close();
        });
        m_timer.start();
    }
    bool found = false, enabled = false, chosen = false;

private:
    std::wstring m_prefix;
    bool m_choose;
    QTimer m_timer;
};

struct Picked {
    bool found, enabled, chosen;
};

// A right click on the instance's middle; the part menu opens on it.
Picked PartMenu(OpenGearbox& o, const BOMInstance* part, const std::wstring& item, bool choose = true)
{
    Paint(o.view);
    MenuPick pick(item, choose);
    const CPoint at = CentreOf(o.view, o.g, part);
    o.view->OnRButtonDown(MK_RBUTTON, at);
    o.view->OnRButtonUp(0, at);
    Pump(50);
    EXPECT_TRUE(pick.found) << "no part menu item " << CStringA(item.c_str()).GetString();
    return {pick.found, pick.enabled, pick.chosen};
}

// A tree-menu command on an instance, as the tree's menu sends it after its right click.
void TreeCommand(BOMInstance* instance, UINT id)
{
    ASSERT_NE(Tree(), nullptr);
    Tree()->m_popupInstance = instance;
    AfxGetMainWnd()->SendMessage(WM_COMMAND, id, 0);
    Pump(20);
}

// One move as the move tool makes it: lines visible, pushed.
void Move(OpenGearbox& o, BOMInstance* instance, const ON_3dVector& by)
{
    auto command = std::make_shared<MoveAndCreateLineCommand>(o.view);
    command->SetTargets({MoveTarget{instance, o.g.PathAbove(instance)}});
    command->SetTransform(ON_Xform::TranslationTransformation(by));
    command->SetLineVisible(true);
    command->DoCommand();
    UndoRedoBuffer::GetInstance()->Push(command);
}

ON_3dVector Offset(const ON_Xform& m)
{
    return ON_3dVector(m.m_xform[0][3], m.m_xform[1][3], m.m_xform[2][3]);
}

void ExpectOffset(const BOMInstance* instance, const ON_Xform& before, const ON_3dVector& by)
{
    const ON_3dVector d = Offset(TransformOf(instance)) - Offset(before);
    EXPECT_NEAR(d.x, by.x, 1e-9);
    EXPECT_NEAR(d.y, by.y, 1e-9);
    EXPECT_NEAR(d.z, by.z, 1e-9);
    EXPECT_EQ(TransformOf(instance).m_xform[3][3], 1.0) << "a real transform, never a multiple of the zero matrix";
}

bool InWorkBody(OpenGearbox& o, const boost::intrusive_ptr<Ky::KymPolyline>& line)
{
    const auto body = GetOrCreateChildBody(o.g.model, false);
    return body && line->GetParentBody() == body.get();
}

}  // namespace

APP_X_TEST(PartsMenu, StepsBackAndForwardThroughThePartMenuWithUndoAndRedo)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    BOMInstance* shaft = o.g.shaft.get();
    const ON_Xform placed = TransformOf(shaft);
    // Moves along the view direction keep the part where the menu finds it.
    Move(o, shaft, {0, 5, 0});
    Move(o, shaft, {0, 7, 0});
    Move(o, shaft, {0, 11, 0});
    const Lines lines = shaft->GetMoveLines();
    ASSERT_EQ(lines.size(), 3u);
    o.doc->SetModifiedFlag(FALSE);
    EXPECT_FALSE(PartMenu(o, shaft, L"1つ進む", false).enabled) << "nothing taken back yet";

    EXPECT_TRUE(PartMenu(o, shaft, L"1つ戻る").chosen);
    EXPECT_TRUE(PartMenu(o, shaft, L"1つ戻る").chosen);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 1);
    EXPECT_EQ(shaft->GetMoveLines(), lines) << "taken-back lines stay listed";
    EXPECT_TRUE(InWorkBody(o, lines[0]));
    EXPECT_FALSE(InWorkBody(o, lines[1]));
    EXPECT_FALSE(InWorkBody(o, lines[2]));
    ExpectOffset(shaft, placed, {0, 5, 0});

    EXPECT_TRUE(PartMenu(o, shaft, L"1つ進む").chosen);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 2);
    EXPECT_TRUE(InWorkBody(o, lines[1]));
    ExpectOffset(shaft, placed, {0, 12, 0});

    // Undo takes the forward step back, the two back steps after it; redo does them again.
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 1);
    EXPECT_FALSE(InWorkBody(o, lines[1]));
    Menu(ID_EDIT_UNDO_MOVE);
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 3);
    ExpectOffset(shaft, placed, {0, 23, 0});
    for (const auto& line : lines) EXPECT_TRUE(InWorkBody(o, line));
    Menu(ID_EDIT_REDO_MOVE);
    Menu(ID_EDIT_REDO_MOVE);
    Menu(ID_EDIT_REDO_MOVE);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 2);
    ExpectOffset(shaft, placed, {0, 12, 0});
    EXPECT_TRUE(o.doc->IsModified()) << "a save writes what the steps changed";

    StopApp();
}

APP_X_TEST(PartsMenu, AssemblyStepsAndResetsCarryTheirDescendants)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    BOMInstance* unit = o.g.inputShaft.get();
    BOMInstance* shaft = o.g.shaft.get();
    BOMInstance* bearing = o.g.bearings[1].get();
    const ON_Xform unitPlaced = TransformOf(unit), shaftPlaced = TransformOf(shaft),
                   bearingPlaced = TransformOf(bearing);
    Move(o, shaft, {0, 0, 3});
    Move(o, bearing, {0, 4, 0});
    Move(o, unit, {0, 6, 0});
    const boost::intrusive_ptr<Ky::KymPolyline> shaftLine = shaft->GetMoveLines().at(0);
    const ON_3dPoint shaftStart = shaftLine->GetPoints()[0];

    // A step back of the assembly moves its descendants' lines back with it.
    TreeCommand(unit, ID_TREE_STEP_BACK);
    EXPECT_EQ(unit->GetAppliedMoveCount(), 0);
    EXPECT_NEAR(shaftLine->GetPoints()[0].y, shaftStart.y - 6, 1e-9);
    ExpectOffset(unit, unitPlaced, {0, 0, 0});
    EXPECT_EQ(Tree()->m_popupInstance, nullptr) << "the handler lets its instance go";
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_NEAR(shaftLine->GetPoints()[0].y, shaftStart.y, 1e-9);
    Menu(ID_EDIT_REDO_MOVE);
    TreeCommand(unit, ID_TREE_STEP_FORWARD);
    EXPECT_EQ(unit->GetAppliedMoveCount(), 1);

    // Reset of the assembly: it and every BOMInstance below lose their lines and get the identity.
    const Lines unitLines = unit->GetMoveLines(), bearingLines = bearing->GetMoveLines();
    TreeCommand(bearing, ID_TREE_STEP_BACK);  // one taken back: it must not come back into the body on undo
    TreeCommand(unit, ID_TREE_RESET_MOVE);
    for (const BOMInstance* i : {unit, shaft, bearing, o.g.pinion.get(), o.g.bearings[0].get()}) {
        EXPECT_TRUE(i->GetMoveLines().empty()) << CStringA(i->GetName().c_str()).GetString();
        EXPECT_EQ(i->GetAppliedMoveCount(), 0);
        EXPECT_TRUE(TransformOf(i).IsIdentity(0.0));
    }
    EXPECT_FALSE(InWorkBody(o, shaftLine));
    EXPECT_FALSE(InWorkBody(o, unitLines[0]));
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_EQ(unit->GetMoveLines(), unitLines);
    EXPECT_EQ(unit->GetAppliedMoveCount(), 1);
    EXPECT_EQ(bearing->GetMoveLines(), bearingLines);
    EXPECT_EQ(bearing->GetAppliedMoveCount(), 0);
    EXPECT_FALSE(InWorkBody(o, bearingLines[0])) << "taken back before the reset";
    EXPECT_TRUE(InWorkBody(o, unitLines[0]));
    EXPECT_TRUE(InWorkBody(o, shaftLine));
    ExpectOffset(unit, unitPlaced, {0, 6, 0});
    ExpectOffset(shaft, shaftPlaced, {0, 0, 3});
    ExpectOffset(bearing, bearingPlaced, {0, 0, 0});
    Menu(ID_EDIT_REDO_MOVE);
    EXPECT_TRUE(unit->GetMoveLines().empty());
    EXPECT_TRUE(TransformOf(shaft).IsIdentity(0.0));
    StopApp();
}

APP_X_TEST(PartsMenu, CommandsWithoutTargetOrLineChangeNothingOnUndoAndRedo)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    BOMInstance* shaft = o.g.shaft.get();
    // Without a menu instance every command is disabled; run anyway, each takes an entry that changes nothing.
    Tree()->m_popupInstance.reset();
    for (UINT id : {ID_TREE_LOCUS, ID_TREE_STEP_FORWARD, ID_TREE_STEP_BACK, ID_TREE_RESET_MOVE, ID_PARTS_STEP_BACK})
        EXPECT_FALSE(Enabled(id)) << id;
    const ON_Xform placed = TransformOf(shaft);
    // The frame ignores a disabled command, so the handler is called as the menu would call it.
    for (UINT id : {ID_TREE_STEP_FORWARD, ID_TREE_STEP_BACK, ID_TREE_RESET_MOVE}) {
        const auto before = UndoRedoBuffer::GetInstance()->PeekUndo();
        o.view->OnPartsCommand(id);
        EXPECT_NE(UndoRedoBuffer::GetInstance()->PeekUndo(), before) << id;
    }
    Menu(ID_EDIT_UNDO_MOVE);
    Menu(ID_EDIT_UNDO_MOVE);
    Menu(ID_EDIT_REDO_MOVE);
    EXPECT_TRUE(TransformOf(shaft) == placed);

    // A step with a target but no line at its index (forward with nothing taken back) keeps no line: undo and
    // redo leave the part where it is.
    Move(o, shaft, {0, 5, 0});
    EXPECT_FALSE(PartMenu(o, shaft, L"1つ進む", false).enabled);
    const ON_Xform moved = TransformOf(shaft);
    auto step = std::make_shared<PartsMove1StepCommand>(o.view, o.g.shaft, true);
    step->DoCommand();
    UndoRedoBuffer::GetInstance()->Push(step);
    EXPECT_TRUE(TransformOf(shaft) == moved);
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_TRUE(TransformOf(shaft) == moved);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 1);
    Menu(ID_EDIT_REDO_MOVE);
    EXPECT_TRUE(TransformOf(shaft) == moved);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 1);
    StopApp();
}

APP_X_TEST(PartsMenu, FirstResetMakesTheWorkBodyAndTakenBackLinesStayOut)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    BOMInstance* seal = o.g.seal.get();
    EXPECT_EQ(GetWorkInstance(o.g.model, false), nullptr);
    seal->SetTransform(ON_Xform::TranslationTransformation(1, 2, 3));
    Tree()->m_popupInstance = seal;
    EXPECT_TRUE(Enabled(ID_TREE_RESET_MOVE)) << "a transform that is not the identity";
    EXPECT_FALSE(Enabled(ID_TREE_STEP_BACK));
    TreeCommand(seal, ID_TREE_RESET_MOVE);
    EXPECT_NE(GetOrCreateChildBody(o.g.model, false), nullptr);
    EXPECT_TRUE(TransformOf(seal).IsIdentity(0.0));

    // Only taken-back lines: dropped from the list, none given back to the body on undo.
    Move(o, seal, {0, 3, 0});
    TreeCommand(seal, ID_TREE_STEP_BACK);
    const Lines lines = seal->GetMoveLines();
    ASSERT_EQ(lines.size(), 1u);
    TreeCommand(seal, ID_TREE_RESET_MOVE);
    EXPECT_TRUE(seal->GetMoveLines().empty());
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_EQ(seal->GetMoveLines(), lines);
    EXPECT_EQ(seal->GetAppliedMoveCount(), 0);
    EXPECT_FALSE(InWorkBody(o, lines[0]));
    StopApp();
}

APP_X_TEST(PartsMenu, TrajectoryListFromThePartMenu)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    BOMInstance* shaft = o.g.shaft.get();
    EXPECT_FALSE(PartMenu(o, shaft, L"軌跡表示", false).enabled) << "no line yet";
    Move(o, shaft, {0, 10, 0});
    Move(o, shaft, {0, 3, 0});
    TreeCommand(shaft, ID_TREE_STEP_BACK);
    o.doc->SetModifiedFlag(FALSE);

    // Cancel: nothing changes, nothing reaches the buffer.
    const auto before = UndoRedoBuffer::GetInstance()->PeekUndo();
    KyQueueDialogAnswer([](CDialog& dialog) {
        auto& list = static_cast<PartsLocusDialog&>(dialog).GetList();
        list.SetCheck(0, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_TRUE(PartMenu(o, shaft, L"軌跡表示").chosen);
    EXPECT_TRUE(shaft->GetMoveLines()[0]->IsVisible());
    EXPECT_EQ(UndoRedoBuffer::GetInstance()->PeekUndo(), before);

    // OK with the first line unchecked and the taken-back one listed: hidden, document modified, undo shows it.
    std::vector<std::wstring> texts;
    KyQueueDialogAnswer([&](CDialog& dialog) {
        auto& list = static_cast<PartsLocusDialog&>(dialog).GetList();
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetText(i, text);
            texts.push_back(text.GetString());
        }
        list.SetCheck(0, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_TRUE(PartMenu(o, shaft, L"軌跡表示").chosen);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"X軸方向:   0.000 / Y軸方向:  10.000 / Z軸方向:   0.000",
                                                L"X軸方向:   0.000 / Y軸方向:   3.000 / Z軸方向:   0.000"}));
    EXPECT_FALSE(shaft->GetMoveLines()[0]->IsVisible());
    EXPECT_TRUE(o.doc->IsModified());
    EXPECT_NE(UndoRedoBuffer::GetInstance()->PeekUndo(), before);
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_TRUE(shaft->GetMoveLines()[0]->IsVisible());
    Menu(ID_EDIT_REDO_MOVE);
    EXPECT_FALSE(shaft->GetMoveLines()[0]->IsVisible());

    // The taken-back line's switch holds when a forward step brings it back.
    KyQueueDialogAnswer([](CDialog& dialog) {
        static_cast<PartsLocusDialog&>(dialog).GetList().SetCheck(1, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    TreeCommand(shaft, ID_TREE_LOCUS);
    TreeCommand(shaft, ID_TREE_STEP_FORWARD);
    EXPECT_EQ(shaft->GetAppliedMoveCount(), 2);
    EXPECT_TRUE(InWorkBody(o, shaft->GetMoveLines()[1]));
    EXPECT_FALSE(shaft->GetMoveLines()[1]->IsVisible());
    StopApp();
}
