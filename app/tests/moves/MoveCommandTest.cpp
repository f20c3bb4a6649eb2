// Moves and their move lines through the program's view: the line start of a part nested under turned and shifted
// assemblies, undo and redo, taken-back lines, assemblies carrying their descendants' lines, and the buffer's
// order over several commands.
#include <gtest/gtest.h>

#include <KyaMeshPrimitive.h>
#include <afxwin.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <functional>
#include <memory>

#include "AppChild.h"
#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/MoveCommand.h"
#include "merovant/MoveLines.h"
#include "merovant/UndoRedoBuffer.h"

using namespace AppTest;
using boost::intrusive_ptr;

namespace {

// Builds a pure translation. Products of two such matrices add up, so the expected Shift(0, 5, 0)
// * Shift(1, 2, 3) is the same as Shift(1, 7, 3).
ON_Xform Shift(double x, double y, double z)
{
    ON_Xform m;
    m.Translation(x, y, z);
    return m;
}

void ExpectNear(const ON_3dPoint& a, const ON_3dPoint& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// The tolerance is absolute, since a quarter turn computed in doubles leaves tiny remainders where
// exact zeros would stand. The streamed row and column tell which entry is off.
void ExpectNear(const ON_Xform& a, const ON_Xform& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m_xform[i][j], b.m_xform[i][j], 1e-9) << i << "," << j;
}

// Stands in for a menu item: it catches the Enable call of an update handler so that a test can
// read the state without any menu. A handler that never calls Enable reads as disabled.
class Enabled : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = false;
};

// Asks the update handler of a fresh command, true for undo and false for redo, so nothing from an
// earlier call can colour the answer.
bool UndoEnabled(bool undo)
{
    Enabled ui;
    UndoRedoCommand(undo).DoUpdateCommand(&ui);
    return ui.enabled;
}

// A top-level part at (20, 0, 0), and a part at (0, 5, 0) in a sub-assembly shifted by (10, 0, 0) in an assembly
// turned 90 degrees about Z, each part a 2 x 2 x 2 box about its origin.
struct Turned {
    // Made by a default initialiser, which runs before the constructor's body; Add needs the model
    // from its first call on.
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<BOMInstance> top, assy, sub, part;

    // Hangs a named instance under the parent. A part also gets its box, but one level down, in a
    // plain instance inside the part's own assembly, so its extent has to be gathered from below
    // it.
    intrusive_ptr<BOMInstance> Add(Ky::KymAssembly& parent, const wchar_t* name, BOMInstance::Type type,
                                   const ON_Xform& xform)
    {
        auto instance = model->Create<BOMInstance>();
        instance->SetName(name);
        instance->SetType(type);
        instance->SetTransform(xform);
        // Parts and assemblies alike get a child assembly here. The constructor dereferences it
        // for the next level, and the box holder of a part goes into it.
        instance->SetChildAssembly(model->Create<Ky::KymAssembly>());
        parent.AddChildInstance(instance, false);
        if (type == BOMInstance::Part) {
            // The holder gets no transform of its own and the box is symmetric, so the box centre
            // is the part's origin: that makes the expected line starts easy to work out by hand.
            auto holder = model->Create<Ky::KymInstance>();
            auto body = model->Create<Ky::KymBody>();
            holder->SetChildBody(body);
            auto mesh = model->Create<Ky::KymMesh>();
            boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh);
            box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)));
            mesh->SetPrimitive(box);
            body->AddShape(mesh);
            instance->GetChildAssembly()->AddChildInstance(holder, false);
        }
        return instance;
    }

    // Builds from the top down, since each level needs the assembly of the one above, and gives
    // the document the model only when the tree is complete.
    explicit Turned(CTarvikDoc& doc)
    {
        auto& root = *model->GetRootInstance()->GetChildAssembly();
        top = Add(root, L"Top", BOMInstance::Part, Shift(20, 0, 0));
        ON_Xform turn;
        // The quarter turn takes (x, y, z) to (-y, x, z), so the sub-assembly's origin (10, 0, 0)
        // lies at (0, 10, 0) in the root.
        turn.Rotation(ON_PI / 2, ON_3dVector(0, 0, 1), ON_3dPoint::Origin);
        assy = Add(root, L"Turned", BOMInstance::Assembly, turn);
        sub = Add(*assy->GetChildAssembly(), L"Shifted", BOMInstance::Assembly, Shift(10, 0, 0));
        part = Add(*sub->GetChildAssembly(), L"Part", BOMInstance::Part, Shift(0, 5, 0));
        doc.SetKymModel(model);
        // Cleared last, so that a modified flag found later comes from the move under test and not
        // from setting the model.
        doc.SetModifiedFlag(FALSE);
    }

    MoveTarget TopTarget() const { return MoveTarget{top.get(), {}}; }
    // The list names the assemblies above the target from the outermost inwards and leaves out the
    // root. In another order the turn and the shift would combine to a different place.
    MoveTarget PartTarget() const { return MoveTarget{part.get(), {assy, sub}}; }
    MoveTarget SubTarget() const { return MoveTarget{sub.get(), {assy}}; }
    // Asks with false so that counting never creates the work body; a body that does not exist
    // counts as no lines.
    std::size_t LinesInWorkBody() const
    {
        const auto body = GetOrCreateChildBody(model, false);
        return body ? body->GetShapes().size() : 0;
    }
};

// Runs the command first and pushes it afterwards, because Push only records: a shift by 4 pushed
// after its run leaves the part at 4, not 8. If the caller drops the returned pointer, the
// buffer's share keeps the command alive.
std::shared_ptr<MoveAndCreateLineCommand> Move(Ky::KyvView* view, std::vector<MoveTarget> targets,
                                               const ON_Xform& xform, bool visible = true)
{
    auto command = std::make_shared<MoveAndCreateLineCommand>(view);
    command->SetTargets(targets);
    command->SetTransform(xform);
    command->SetLineVisible(visible);
    command->DoCommand();
    UndoRedoBuffer::GetInstance()->Push(command);
    return command;
}

// Goes through the command rather than calling the buffer, so a call with nothing to undo takes
// the same path as any other.
void Undo()
{
    UndoRedoCommand(true).DoCommand();
}
void Redo()
{
    UndoRedoCommand(false).DoCommand();
}

// Point 0 of a line is its start and point 1 its end, both in root coordinates. The checked access
// turns a missing line into an exception instead of a read past the end.
ON_3dPoint Start(const BOMInstance& instance, std::size_t i)
{
    return instance.GetMoveLines().at(i)->GetPoints().at(0);
}
ON_3dPoint End(const BOMInstance& instance, std::size_t i)
{
    return instance.GetMoveLines().at(i)->GetPoints().at(1);
}

struct Started {
    CTarvikView* view = nullptr;
    CTarvikDoc* doc = nullptr;
};

// A fatal assertion needs a function returning void, so a failed start is reported by null
// pointers, which each caller must assert before use.
Started Start()
{
    Started s;
    if (!StartApp({})) return s;
    s.view = dynamic_cast<CTarvikView*>(GetActiveKyvView());
    if (s.view) s.doc = dynamic_cast<CTarvikDoc*>(s.view->GetDocument());
    // The buffer is one shared instance, so entries left from before would upset the tests of what
    // is empty and what is on top.
    UndoRedoBuffer::GetInstance()->Clear();
    return s;
}

}  // namespace

APP_X_TEST(MoveCommand, LineStartsAtTheTrueCentreOfANestedPart)
{
    const Started app = Start();
    ASSERT_TRUE(app.view && app.doc);
    Turned model(*app.doc);
    const auto command = Move(app.view, {model.PartTarget()}, Shift(1, 2, 3));
    // The part's centre: (0, 5, 0) in the shifted sub-assembly, (10, 5, 0) in the turned one, (-5, 10, 0) at the root.
    ASSERT_EQ(model.part->GetMoveLines().size(), 1u);
    EXPECT_EQ(model.part->GetAppliedMoveCount(), 1);
    ExpectNear(Start(*model.part, 0), ON_3dPoint(-5, 10, 0));
    // The end is the start plus the shift along the root's axes: (-5, 10, 0) + (1, 2, 3).
    ExpectNear(End(*model.part, 0), ON_3dPoint(-4, 12, 3));
    // This reference points into the part's own list, which the undo below empties, so it may be
    // read only before that.
    const auto& line = model.part->GetMoveLines()[0];
    EXPECT_TRUE(line->IsVisible());
    EXPECT_EQ(line->GetLineWidth(), 2.0f);
    EXPECT_EQ(line->GetParentBody(), GetOrCreateChildBody(model.model, false).get());
    // The move multiplies on the right of the part's own transform.
    ExpectNear(*model.part->GetTransform(), Shift(0, 5, 0) * Shift(1, 2, 3));
    EXPECT_TRUE(app.doc->IsModified());
    // The assemblies above have no lines of their own.
    EXPECT_TRUE(model.sub->GetMoveLines().empty());

    // Undo and redo change what a save writes: they set the modified flag.
    app.doc->SetModifiedFlag(FALSE);
    Undo();
    EXPECT_TRUE(model.part->GetMoveLines().empty());
    EXPECT_EQ(model.part->GetAppliedMoveCount(), 0);
    // The line is held in two places, the part's list and the work body, and undo has to take it
    // out of both.
    EXPECT_EQ(model.LinesInWorkBody(), 0u);
    ExpectNear(*model.part->GetTransform(), Shift(0, 5, 0));
    Redo();
    ASSERT_EQ(model.part->GetMoveLines().size(), 1u);
    EXPECT_EQ(model.LinesInWorkBody(), 1u);
    ExpectNear(Start(*model.part, 0), ON_3dPoint(-5, 10, 0));
    ExpectNear(End(*model.part, 0), ON_3dPoint(-4, 12, 3));
    ExpectNear(*model.part->GetTransform(), Shift(0, 5, 0) * Shift(1, 2, 3));
    EXPECT_TRUE(app.doc->IsModified()) << "a save writes what undo and redo changed";
    StopApp();
}

// The steps share one model and build on each other. The top part goes from (20, 0, 0) to (23, 0,
// 0), (23, 4, 0) and (23, 4, 1), is put back to (23, 0, 0) by hand and then goes to (23, 0, 5). A
// step added in between shifts the numbers after it.
APP_X_TEST(MoveCommand, SecondMovesTakenBackLinesAssembliesAndHiddenTargets)
{
    const Started app = Start();
    ASSERT_TRUE(app.view && app.doc);
    Turned model(*app.doc);
    // Two moves: the second starts where the first ended.
    Move(app.view, {model.TopTarget()}, Shift(3, 0, 0));
    // Visibility changes only whether the line shows: a hidden line is still listed and counted as
    // applied.
    Move(app.view, {model.TopTarget()}, Shift(0, 4, 0), false);
    ASSERT_EQ(model.top->GetMoveLines().size(), 2u);
    ExpectNear(Start(*model.top, 0), ON_3dPoint(20, 0, 0));
    ExpectNear(Start(*model.top, 1), ON_3dPoint(23, 0, 0));
    ExpectNear(End(*model.top, 1), ON_3dPoint(23, 4, 0));
    EXPECT_FALSE(model.top->GetMoveLines()[1]->IsVisible());
    EXPECT_EQ(model.top->GetAppliedMoveCount(), 2);

    // Lines taken back (as two steps back leave them: out of the body, beyond the step index) all go with the next
    // move.
    Move(app.view, {model.TopTarget()}, Shift(0, 0, 1));
    // These copies keep the two lines alive after the list drops them. Otherwise a new line could
    // get a freed address and the comparisons of pointers below would mean nothing.
    const auto takenBack1 = model.top->GetMoveLines()[1], takenBack2 = model.top->GetMoveLines()[2];
    for (const auto& line : {takenBack1, takenBack2}) GetOrCreateChildBody(model.model, false)->EraseShape(line);
    model.top->SetAppliedMoveCount(1);
    model.top->SetTransform(Shift(23, 0, 0));
    Move(app.view, {model.TopTarget()}, Shift(0, 0, 5));
    ASSERT_EQ(model.top->GetMoveLines().size(), 2u);
    EXPECT_NE(model.top->GetMoveLines()[1], takenBack1);
    EXPECT_NE(model.top->GetMoveLines()[1], takenBack2);
    EXPECT_EQ(model.top->GetAppliedMoveCount(), 2);
    ExpectNear(Start(*model.top, 1), ON_3dPoint(23, 0, 0));
    ExpectNear(End(*model.top, 1), ON_3dPoint(23, 0, 5));

    // An assembly's move carries the lines below it; undo carries them back.
    Move(app.view, {model.PartTarget()}, Shift(1, 0, 0));
    // A shift along Z is the same inside the turned assembly and at the root, so the part's line
    // simply rises from z = 0 to z = 2.
    Move(app.view, {model.SubTarget()}, Shift(0, 0, 2));
    ASSERT_EQ(model.sub->GetMoveLines().size(), 1u);
    // The sub-assembly's box centre is its part's: (-5, 11, 0) after the part's move.
    ExpectNear(Start(*model.sub, 0), ON_3dPoint(-5, 11, 0));
    ExpectNear(Start(*model.part, 0), ON_3dPoint(-5, 10, 2));
    ExpectNear(End(*model.part, 0), ON_3dPoint(-4, 10, 2));
    // Takes back only the sub-assembly's move. The part's earlier move stays, and so does its
    // line, now at z = 0 again.
    Undo();
    EXPECT_TRUE(model.sub->GetMoveLines().empty());
    ExpectNear(Start(*model.part, 0), ON_3dPoint(-5, 10, 0));
    ExpectNear(*model.sub->GetTransform(), Shift(10, 0, 0));

    // A hidden target has the empty box: its line starts at the origin.
    model.top->SetVisible(false);
    Move(app.view, {model.TopTarget()}, Shift(1, 1, 1));
    // Index 2, because the top part still has two applied lines from the steps before.
    ExpectNear(Start(*model.top, 2), ON_3dPoint(0, 0, 0));
    ExpectNear(End(*model.top, 2), ON_3dPoint(1, 1, 1));
    StopApp();
}

APP_X_TEST(MoveCommand, BufferOrderOverCommands)
{
    const Started app = Start();
    ASSERT_TRUE(app.view && app.doc);
    Turned model(*app.doc);
    const auto buffer = UndoRedoBuffer::GetInstance();
    // These read the part's place afresh on each call, as the image of the origin. The part starts
    // at x = 20, so a shift by 1 reads as 21.
    const auto x = [&] { return (*model.top->GetTransform() * ON_3dPoint::Origin).x; };
    const auto y = [&] { return (*model.top->GetTransform() * ON_3dPoint::Origin).y; };
    const auto z = [&] { return (*model.top->GetTransform() * ON_3dPoint::Origin).z; };

    // The cases share one model and run in this order. Each of them undoes its moves so that the
    // next finds the top part at (20, 0, 0), except the last, which leaves it moved; a new case
    // belongs before that one.
    const struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"push A, push B, undo, push C: B is gone, undo reverts C, then A",
         [&] {
             Move(app.view, {model.TopTarget()}, Shift(1, 0, 0));
             // The returned pointer is dropped at once, so the weak pointer expires exactly when
             // the buffer lets go of B.
             std::weak_ptr<UndoableCommand> b = Move(app.view, {model.TopTarget()}, Shift(0, 1, 0));
             Undo();
             EXPECT_FALSE(buffer->IsRedoEmpty());
             Move(app.view, {model.TopTarget()}, Shift(0, 0, 1));
             EXPECT_TRUE(buffer->IsRedoEmpty());
             EXPECT_TRUE(b.expired());
             EXPECT_FALSE(UndoEnabled(false));
             Undo();
             EXPECT_NEAR(z(), 0, 1e-9);
             // Undoing C takes back only its z; A still stands, hence 20 + 1.
             EXPECT_NEAR(x(), 21, 1e-9);
             EXPECT_EQ(model.top->GetMoveLines().size(), 1u);
             Undo();
             EXPECT_NEAR(x(), 20, 1e-9);
             EXPECT_TRUE(model.top->GetMoveLines().empty());
             EXPECT_TRUE(buffer->IsUndoEmpty());
         }},
        {"undo twice with one entry: the second does nothing, redo restores",
         [&] {
             Move(app.view, {model.TopTarget()}, Shift(0, 2, 0));
             Undo();
             Undo();
             EXPECT_NEAR(y(), 0, 1e-9);
             EXPECT_FALSE(UndoEnabled(true));
             EXPECT_TRUE(UndoEnabled(false));
             Redo();
             EXPECT_NEAR(y(), 2, 1e-9);
             EXPECT_EQ(model.top->GetMoveLines().size(), 1u);
             EXPECT_TRUE(UndoEnabled(true));
             Undo();
         }},
        {"a plain move: undo and redo without lines",
         [&] {
             auto move = std::make_shared<MoveCommand>(app.view);
             // Two targets in one command: undo has to give each its own former transform, not one
             // common to both.
             move->SetTargets({model.TopTarget(), model.PartTarget()});
             move->SetTransform(Shift(0, 0, 4));
             move->DoCommand();
             buffer->Push(move);
             EXPECT_NEAR(z(), 4, 1e-9);
             ExpectNear(*model.part->GetTransform(), Shift(0, 5, 4));
             Undo();
             EXPECT_NEAR(z(), 0, 1e-9);
             ExpectNear(*model.part->GetTransform(), Shift(0, 5, 0));
             Redo();
             EXPECT_NEAR(z(), 4, 1e-9);
             Undo();
             EXPECT_TRUE(model.top->GetMoveLines().empty());
             // The work body also served the cases before, so zero here needs their lines to be
             // gone too.
             EXPECT_EQ(model.LinesInWorkBody(), 0u);
         }},
        {"a line command without targets changes nothing",
         [&] {
             // Copies the matrix itself; a kept pointer would follow the change it is meant to
             // reveal.
             const auto before = *model.top->GetTransform();
             // The helper pushes the command without looking at its targets, so the undo and redo
             // below meet a command with nothing to move.
             Move(app.view, {}, Shift(5, 5, 5));
             ExpectNear(*model.top->GetTransform(), before);
             Undo();
             Redo();
             ExpectNear(*model.top->GetTransform(), before);
             EXPECT_EQ(model.LinesInWorkBody(), 0u);
         }},
        {"after Clear both items are disabled and nothing is on top",
         [&] {
             Move(app.view, {model.TopTarget()}, Shift(1, 0, 0));
             Move(app.view, {model.TopTarget()}, Shift(1, 0, 0));
             // Leaves one entry on each side, so that Clear is seen to empty both.
             Undo();
             buffer->Clear();
             EXPECT_FALSE(UndoEnabled(true));
             EXPECT_FALSE(UndoEnabled(false));
             EXPECT_FALSE(buffer->PeekUndo());
             Undo();
             Redo();
             // Clear drops the history but reverts nothing: the first move still stands, the
             // second was undone before.
             EXPECT_NEAR(x(), 21, 1e-9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the history only. Moves that a case leaves applied stay in the model.
        buffer->Clear();
        c.run();
    }
    StopApp();
}

APP_X_TEST(MoveCommand, UndoAfterTheDocumentClosedRunsNothing)
{
    const Started app = Start();
    ASSERT_TRUE(app.view && app.doc);
    {
        Turned model(*app.doc);
        Move(app.view, {model.PartTarget()}, Shift(1, 0, 0));
        Move(app.view, {model.TopTarget()}, Shift(1, 0, 0));
        Undo();
        EXPECT_TRUE(UndoEnabled(true));
        EXPECT_TRUE(UndoEnabled(false));
    }
    // The framework asks whether to save a modified document when its last frame closes, and that
    // dialog would hold up the message sent below.
    app.doc->SetModifiedFlag(FALSE);
    CFrameWnd* frame = app.view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // From here on the view and the document may be destroyed, so neither pointer of app is used
    // again.
    frame->SendMessage(WM_CLOSE);
    Pump(100);
    ASSERT_EQ(GetActiveKyvView(), nullptr);
    EXPECT_FALSE(UndoEnabled(true));
    EXPECT_FALSE(UndoEnabled(false));
    // Called although both items are disabled: the commands themselves must cope with an empty
    // buffer.
    Undo();
    Redo();
    EXPECT_TRUE(UndoRedoBuffer::GetInstance()->IsUndoEmpty());
    EXPECT_TRUE(UndoRedoBuffer::GetInstance()->IsRedoEmpty());
    StopApp();
}
