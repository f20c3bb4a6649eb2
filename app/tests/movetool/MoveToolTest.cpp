// The move tool on the gearbox in the running program, looking along +Y (right X, up Z): the level dialog of a
// click, drags along one direction with ghosts and the red segment, one undo entry per release, the move lines it
// leaves, the plane modes, and drags cut short by a change of tool.
#include <QColor>
#include <QImage>

#include <afxwin.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymPolyline.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ToolView.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/BOMTreeSyncTool.h"
#include "merovant/InstancePath.h"
#include "merovant/MoveCommand.h"
#include "merovant/MoveLines.h"
#include "merovant/MoveTool.h"
#include "merovant/Resource.h"
#include "merovant/SelectPartsAssyDialog.h"
#include "merovant/UndoRedoBuffer.h"

using namespace AppTest;
using namespace ToolFixture;

namespace {

// Compares coordinate by coordinate, so the tolerance bounds the error on an axis and not the
// distance between the points.
void ExpectNear(const ON_3dPoint& a, const ON_3dPoint& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The failure message ends with the row and column, so a wrong translation shows up as an entry
// i,3 and a wrong rotation as one with both indexes below 3.
void ExpectNear(const ON_Xform& a, const ON_Xform& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m_xform[i][j], b.m_xform[i][j], 1e-9) << i << "," << j;
}

// Takes the image of the origin minus the origin. For a pure translation that is the whole
// transform; with a rotation in `m` it is just the shift of the origin, so callers that care check
// IsTranslation as well.
ON_3dVector TranslationOf(const ON_Xform& m)
{
    return m * ON_3dPoint::Origin - ON_3dPoint::Origin;
}

ON_Xform Shift(const ON_3dVector& v)
{
    ON_Xform m;
    m.Translation(v);
    return m;
}

// What the level dialog showed.
struct LevelDialog {
    std::wstring title;
    std::vector<std::wstring> rows;
    bool shown = false;
};

// Answers the next level dialog with row `row` (-1: the last), recording what it showed.
void AnswerLevel(LevelDialog& seen, int row = -1)
{
    // The lambda keeps a reference to `seen`, so the record must outlive the queued answer. Queue
    // the answer before the click that brings the dialog up.
    KyQueueDialogAnswer([&seen, row](CDialog& dialog) {
        auto* levels = dynamic_cast<SelectPartsAssyDialog*>(&dialog);
        // Another kind of dialog is recorded as a failure and cancelled, so that it does not stay
        // open waiting for input.
        if (!levels) {
            ADD_FAILURE() << "another dialog came up";
            dialog.EndDialog(IDCANCEL);
            return;
        }
        seen.shown = true;
        seen.title = levels->m_title;
        // Rows are appended and never cleared here. A test that compares `rows` after an earlier
        // dialog must reset the record with `seen = {}` first.
        for (const auto& candidate : levels->m_targets) seen.rows.push_back(candidate.m_instanceName);
        // With three targets, -1 becomes index 2, the innermost level, which is the clicked part
        // itself in the lists checked below.
        const int chosen = row < 0 ? static_cast<int>(levels->m_targets.size()) - 1 : row;
        // The choice must be in the list box before the OK message, because SendMessage returns
        // only after the dialog has handled it.
        levels->m_listBox.SetCurSel(chosen);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
}

// Stands in for a menu item and keeps what a command's update handler passes to Enable. It starts
// as false, so a handler that never calls Enable reads as disabled.
class Enabled : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = false;
};

class Checked : public CCmdUI {
public:
    void SetCheck(int check) override { checked = check; }
    // The start value -1 differs from both unticked (0) and ticked (1), so a handler that never
    // calls SetCheck fails either expectation.
    int checked = -1;
};

// Gives null when the current tool is of another class. The pointer does not own the tool, so
// fetch it again after a UseTool.
MoveTool* Tool(Ky::KyvView* view)
{
    return dynamic_cast<MoveTool*>(view->GetCurrentTool().get());
}

// Sends a plain command id, so the tests use it for the undo and redo commands too. SendMessage
// returns after the handler has run; the pump then deals with messages left in the queue.
void UseTool(Ky::KyvView* view, UINT id)
{
    view->SendMessage(WM_COMMAND, id, 0);
    Pump(20);
}

// The BOMInstances of the symbol model: the ghosts while a drag runs.
std::size_t Ghosts(Ky::KyvView* view)
{
    // Looks at direct children of the symbol root only. A symbol model without a root or an
    // assembly counts as no ghosts.
    const auto root = view->GetSymbolModel()->GetRootInstance();
    const auto assembly = root ? root->GetChildAssembly() : nullptr;
    std::size_t n = 0;
    if (assembly)
        for (const auto& child : assembly->GetChildInstances()) n += child->IsKindOf(RUNTIME_CLASS(BOMInstance));
    return n;
}

std::size_t WorkLines(const Gearbox& g)
{
    // Counts the shapes of the shared work body, so the lines of different parts add up here,
    // while GetMoveLines lists those of one instance.
    const auto body = GetOrCreateChildBody(g.model, false);
    return body ? body->GetShapes().size() : 0;
}

std::shared_ptr<MoveAndCreateLineCommand> NewestMove()
{
    // Null for an empty buffer and also when the top entry is another command, such as a plain
    // MoveCommand. Tests therefore assert the result before reading from it.
    return std::dynamic_pointer_cast<MoveAndCreateLineCommand>(UndoRedoBuffer::GetInstance()->PeekUndo());
}

std::size_t UndoCount()
{
    // Counted by undoing into the redo side and back: the buffer shows only its top.
    const auto buffer = UndoRedoBuffer::GetInstance();
    std::size_t n = 0;
    // The model really goes back through its entries and forward again, so transforms checked
    // after a call also rely on Redo restoring them. With two entries this makes two undos and two
    // redos; entries already waiting on the redo side are not replayed.
    while (!buffer->IsUndoEmpty()) {
        buffer->Undo();
        ++n;
    }
    for (std::size_t i = 0; i < n; ++i) buffer->Redo();
    return n;
}

// The segment's red, blended by the line's smoothing: red well above green and blue.
bool PureRed(const QColor& c)
{
    // A blended (200, 30, 30) passes, while white fails on green and a dark outline pixel such as
    // (40, 0, 0) fails on red.
    return c.red() > 120 && c.green() < 40 && c.blue() < 40;
}

// Whether a pixel of the kind lies within two pixels of the point.
bool Near(const QImage& image, CPoint at, bool (*kind)(const QColor&))
{
    // Searches a square of 5 by 5 pixels, which absorbs rounding in the projected point and the
    // width of the line.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = at.x + dx, y = at.y + dy;
            // The bounds come first because a point near the image border gives offsets outside
            // it, and the short circuit keeps those away from pixelColor.
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && kind(image.pixelColor(x, y)))
                return true;
        }
    return false;
}
bool RedNear(const QImage& image, CPoint at)
{
    return Near(image, at, PureRed);
}
// The segment's dark outline.
bool Dark(const QColor& c)
{
    return c.red() < 50 && c.green() < 50 && c.blue() < 50;
}

// Selects the Pinion (or the level `row` above it) with a click through the level dialog.
void SelectLevel(OpenGearbox& o, const BOMInstance* on, int row, LevelDialog& seen)
{
    // The order matters: the click opens the dialog, so its answer has to be waiting. A press on
    // something already selected starts a drag instead, and the unused answer then shows up in the
    // pending count at the end of the case.
    AnswerLevel(seen, row);
    Click(o.view, CentreOf(o.view, o.g, on));
}

// A drag on `on` by `dx` pixels to the right in steps; the tool's state is checked by `during` before the release.
void Drag(OpenGearbox& o, const BOMInstance* on, int dx, const std::function<void()>& during = {})
{
    // The start pixel is taken once, before anything moves, so all steps are measured from the
    // same point.
    const CPoint from = CentreOf(o.view, o.g, on);
    MoveTo(o.view, from, 0);
    Press(o.view, from);
    // Multiplying before dividing makes the last step land exactly on `dx`: 30 gives 7, 15, 22 and
    // 30 pixels.
    for (int step = 1; step <= 4; ++step) MoveTo(o.view, CPoint(from.x + dx * step / 4, from.y));
    // Ghosts, capture and segment exist only between press and release, so they have to be
    // examined here.
    if (during) during();
    // Releases at the pixel of the last move, so the committed move matches the one `during` saw.
    Release(o.view, CPoint(from.x + dx, from.y));
    Pump(30);
}

}  // namespace

APP_X_TEST(MoveTool, Mode1DragsThePinionAlongXAndLeavesOneLine)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    Gearbox& g = o.g;
    // The buffer is one shared instance, so entries from earlier work would otherwise spoil the
    // counts below.
    UndoRedoBuffer::GetInstance()->Clear();
    UseTool(o.view, ID_TOOL_MOVE_LOCUS);
    ASSERT_TRUE(Tool(o.view));
    EXPECT_EQ(Tool(o.view)->GetMode(), 1u);

    // A click on the unselected Pinion asks for the level and only selects.
    LevelDialog seen;
    SelectLevel(o, g.pinion.get(), -1, seen);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, L"移動対象を選択してください");
    EXPECT_EQ(seen.rows, (std::vector<std::wstring>{L"Gearbox", L"Input shaft", L"Pinion"}));
    MoveTool* tool = Tool(o.view);
    EXPECT_FALSE(tool->IsDragging());
    // The selection is counted in elements, not parts: the Pinion contributes two, while the tree
    // check that follows sees one instance.
    EXPECT_EQ(tool->GetSelectedElements().size(), 2u);
    EXPECT_EQ(SelectedInstances(Tree()), (std::vector<Ky::KymInstance*>{g.pinion.get()}));
    EXPECT_TRUE(UndoRedoBuffer::GetInstance()->IsUndoEmpty());

    // Transform and box centre are copied before the drag, since both change with the release and
    // the expected values are built from them.
    const ON_Xform before = *g.pinion->GetTransform();
    const ON_3dPoint centre = g.WorldBox(g.pinion.get()).Center();
    // Taken after the selection and before the drag, so the highlight is in both images and a
    // difference at the middle comes from the drag.
    const QImage still = Grab(o.view);
    Drag(o, g.pinion.get(), 80, [&] {
        EXPECT_TRUE(tool->IsDragging());
        EXPECT_EQ(Ghosts(o.view), 1u);
        EXPECT_EQ(::GetCapture(), o.view->GetSafeHwnd());
        // The real model waits for the release.
        EXPECT_TRUE(*g.pinion->GetTransform() == before);
        const ON_3dVector v = TranslationOf(tool->GetDragTransform());
        EXPECT_GT(v.x, 0);
        // Exact zeros again: the drag direction is an axis, so the other two components must not
        // pick up even rounding noise.
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.z, 0);
        // The red segment from the box centre to the moved centre.
        const QImage dragging = Grab(o.view);
        const CPoint a = PixelOf(o.view, tool->GetBasePoint()), b = PixelOf(o.view, tool->GetMovedBasePoint());
        // The middle is sampled because it lies clear of the ends: a segment longer than 40 pixels
        // puts it about 20 from either one, far outside the two-pixel search.
        const CPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        EXPECT_GT(b.x - a.x, 40);
        EXPECT_TRUE(RedNear(dragging, mid)) << mid.x << "," << mid.y;
        EXPECT_FALSE(RedNear(still, mid));
        // Drawn over the selection's highlight, with a dark outline beside the red.
        EXPECT_TRUE(Near(dragging, mid, Dark)) << mid.x << "," << mid.y;
        EXPECT_FALSE(Near(still, mid, Dark));
        dragging.save("movetool-drag-segment.png");
    });
    EXPECT_FALSE(tool->IsDragging());
    EXPECT_EQ(Ghosts(o.view), 0u);
    EXPECT_NE(::GetCapture(), o.view->GetSafeHwnd());
    EXPECT_EQ(tool->GetSelectedElements().size(), 2u);

    // One undo entry, a translation along X only.
    EXPECT_EQ(UndoCount(), 1u);
    const auto move = NewestMove();
    ASSERT_TRUE(move);
    const ON_3dVector v = TranslationOf(move->GetTransform());
    EXPECT_GT(v.x, 1.0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, 0);
    EXPECT_TRUE(move->GetTransform().IsTranslation());
    ASSERT_EQ(move->GetTargets().size(), 1u);
    EXPECT_EQ(move->GetTargets()[0].m_instance, g.pinion.get());
    // The factor order is part of the check: the move stands on the right, so it acts on a point
    // before the old transform does.
    ExpectNear(*g.pinion->GetTransform(), before * move->GetTransform());

    // One visible two-point line from the box centre to that centre moved, in the work body and the Pinion's list.
    ASSERT_EQ(g.pinion->GetMoveLines().size(), 1u);
    // The applied count is checked beside the list length, as both must rise with a move and fall
    // with its undo.
    EXPECT_EQ(g.pinion->GetAppliedMoveCount(), 1);
    const auto line = g.pinion->GetMoveLines()[0];
    EXPECT_TRUE(line->IsVisible());
    ASSERT_EQ(line->GetPoints().size(), 2u);
    ExpectNear(line->GetPoints()[0], centre);
    ExpectNear(line->GetPoints()[1], centre + v);
    EXPECT_EQ(line->GetParentBody(), GetOrCreateChildBody(g.model, false).get());
    EXPECT_EQ(WorkLines(g), 1u);
    EXPECT_TRUE(o.doc->IsModified());

    // Undo and redo: lines and transform.
    UseTool(o.view, ID_EDIT_UNDO_MOVE);
    EXPECT_TRUE(g.pinion->GetMoveLines().empty());
    EXPECT_EQ(g.pinion->GetAppliedMoveCount(), 0);
    EXPECT_EQ(WorkLines(g), 0u);
    ExpectNear(*g.pinion->GetTransform(), before);
    UseTool(o.view, ID_EDIT_REDO_MOVE);
    ASSERT_EQ(g.pinion->GetMoveLines().size(), 1u);
    EXPECT_EQ(WorkLines(g), 1u);
    // The end points are compared again after redo, because a restored line must lie where it was
    // and not merely exist.
    ExpectNear(g.pinion->GetMoveLines()[0]->GetPoints()[0], centre);
    ExpectNear(g.pinion->GetMoveLines()[0]->GetPoints()[1], centre + v);
    ExpectNear(*g.pinion->GetTransform(), before * move->GetTransform());

    // A second move starts at the first's end.
    Drag(o, g.pinion.get(), 40);
    EXPECT_EQ(UndoCount(), 2u);
    ASSERT_EQ(g.pinion->GetMoveLines().size(), 2u);
    ExpectNear(g.pinion->GetMoveLines()[1]->GetPoints()[0], centre + v);
    EXPECT_EQ(g.pinion->GetAppliedMoveCount(), 2);
    StopApp();
}

APP_X_TEST(MoveTool, LevelsModesAndCutDrags)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    // A reference into `o`, not a copy, so the cases see the gearbox that ShowGearbox puts there
    // before each run.
    Gearbox& g = o.g;
    const auto buffer = UndoRedoBuffer::GetInstance();
    buffer->Clear();
    LevelDialog seen;

    // The lambdas capture by reference and share `o`, `g`, `buffer` and `seen`. An ASSERT that
    // fails inside one leaves that lambda only, so the checks after the run and the remaining
    // cases still take place.
    const struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"mode 0: a hidden line",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE);
             ASSERT_EQ(Tool(o.view)->GetMode(), 0u);
             SelectLevel(o, g.shaft.get(), -1, seen);
             Drag(o, g.shaft.get(), 30);
             ASSERT_EQ(g.shaft->GetMoveLines().size(), 1u);
             EXPECT_FALSE(g.shaft->GetMoveLines()[0]->IsVisible());
         }},
        {"press and release on the selection: an identity move, a line of no length",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             SelectLevel(o, g.pinion.get(), -1, seen);
             const ON_Xform before = *g.pinion->GetTransform();
             // The press lands on the selection, so it starts a drag that the release ends without
             // a move. That still pushes an entry, and undoing it at the end takes it off again.
             Click(o.view, CentreOf(o.view, g, g.pinion.get()));
             ASSERT_TRUE(NewestMove());
             EXPECT_TRUE(NewestMove()->GetTransform().IsIdentity());
             ExpectNear(*g.pinion->GetTransform(), before);
             const auto& points = g.pinion->GetMoveLines().back()->GetPoints();
             EXPECT_TRUE(points[0] == points[1]);
             buffer->Undo();
         }},
        {"Shift and Ctrl presses select, never drag",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             SelectLevel(o, g.pinion.get(), -1, seen);
             // Counted after the selection, so the comparison covers just the two modified
             // presses.
             const std::size_t entries = UndoCount();
             for (const UINT keys : {UINT(MK_SHIFT), UINT(MK_CONTROL)}) {
                 const CPoint at = CentreOf(o.view, g, g.pinion.get());
                 Press(o.view, at, keys);
                 EXPECT_FALSE(Tool(o.view)->IsDragging());
                 Release(o.view, at, keys);
             }
             EXPECT_EQ(UndoCount(), entries);
         }},
        {"the Input shaft level moves shaft, pinion, bearings and their lines",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             SelectLevel(o, g.pinion.get(), -1, seen);
             // Gives the Pinion a line of its own first; without it there would be no child line
             // to carry along with the shaft.
             Drag(o, g.pinion.get(), 30);
             const ON_3dPoint pinionStart = g.pinion->GetMoveLines().back()->GetPoints()[0];
             const ON_Xform shaftBefore = *g.inputShaft->GetTransform();
             const ON_Xform pinionBefore = *g.pinion->GetTransform();
             const ON_3dPoint bearing = g.WorldBox(g.bearings[1].get()).Center();
             // Another part, then the Input shaft level above it. A click on nothing first: a level holding the
             // selection would start a drag of the selection.
             Click(o.view, EmptySpot(o.view));
             EXPECT_TRUE(Tool(o.view)->GetSelectedElements().empty());
             // The first selection already left three rows in the record. Without the reset the
             // comparison below would see six.
             seen = {};
             // Row 1 of Gearbox, Input shaft, Bearing is the level above the clicked bearing.
             SelectLevel(o, g.bearings[0].get(), 1, seen);
             EXPECT_EQ(seen.rows, (std::vector<std::wstring>{L"Gearbox", L"Input shaft", L"Bearing"}));
             // The press is on the Pinion although the shaft was selected through a bearing: both
             // lie under the selected level, so the press drags the whole shaft.
             Drag(o, g.pinion.get(), 50);
             const auto move = NewestMove();
             ASSERT_TRUE(move);
             ASSERT_EQ(move->GetTargets().size(), 1u);
             EXPECT_EQ(move->GetTargets()[0].m_instance, g.inputShaft.get());
             const ON_3dVector v = TranslationOf(move->GetTransform());
             ExpectNear(*g.inputShaft->GetTransform(), shaftBefore * move->GetTransform());
             // The children keep their own transforms and move with the shaft.
             ExpectNear(*g.pinion->GetTransform(), pinionBefore);
             ExpectNear(g.WorldBox(g.bearings[1].get()).Center(), bearing + v);
             ExpectNear(g.pinion->GetMoveLines().back()->GetPoints()[0], pinionStart + v);
             EXPECT_EQ(g.inputShaft->GetMoveLines().size(), 1u);
             // The undo has to bring back the child's line as well as the shaft's transform, since
             // the move shifted both.
             buffer->Undo();
             ExpectNear(g.pinion->GetMoveLines().back()->GetPoints()[0], pinionStart);
             ExpectNear(*g.inputShaft->GetTransform(), shaftBefore);
         }},
        {"mode 2 after a (1, 1, 1) move drags along (1, 1, 0)",
         [&] {
             // Built by hand to put a known direction on top of the buffer: the command is run,
             // then pushed, and selecting the Pinion afterwards adds no entry above it.
             auto previous = std::make_shared<MoveAndCreateLineCommand>(o.view);
             previous->SetTargets({MoveTarget(g.bolts[0].get(), g.PathAbove(g.bolts[0].get()))});
             previous->SetTransform(Shift(ON_3dVector(1, 1, 1)));
             previous->DoCommand();
             buffer->Push(previous);
             UseTool(o.view, ID_TOOL_MOVE_PLANE_FIRST);
             ASSERT_EQ(Tool(o.view)->GetMode(), 2u);
             SelectLevel(o, g.pinion.get(), -1, seen);
             Drag(o, g.pinion.get(), 60);
             const ON_3dVector v = TranslationOf(NewestMove()->GetTransform());
             EXPECT_GT(v.Length(), 1.0);
             // The tolerance grows with the length, since x and y are the same number scaled by
             // the drag. The z part of (1, 1, 1) is dropped, so it is held to an absolute limit.
             EXPECT_NEAR(v.x, v.y, 1e-9 * v.Length());
             EXPECT_NEAR(v.z, 0, 1e-9);
         }},
        {"a plane mode with no line move on top chooses among the axes",
         [&] {
             // A MoveCommand moves the bolt by the same (1, 1, 1) but is no line move, so its
             // direction must not be taken over and the drag to the right follows X.
             auto plain = std::make_shared<MoveCommand>(o.view);
             plain->SetTargets({MoveTarget(g.bolts[1].get(), g.PathAbove(g.bolts[1].get()))});
             plain->SetTransform(Shift(ON_3dVector(1, 1, 1)));
             plain->DoCommand();
             buffer->Push(plain);
             // The first plane id is mode 2, so adding 4 selects mode 6.
             UseTool(o.view, ID_TOOL_MOVE_PLANE_FIRST + 4);
             SelectLevel(o, g.pinion.get(), -1, seen);
             Drag(o, g.pinion.get(), 60);
             const ON_3dVector v = TranslationOf(NewestMove()->GetTransform());
             EXPECT_GT(v.x, 1.0);
             EXPECT_EQ(v.y, 0);
             EXPECT_EQ(v.z, 0);
         }},
        {"back on the start point the ghosts are where they began",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             SelectLevel(o, g.pinion.get(), -1, seen);
             const CPoint at = CentreOf(o.view, g, g.pinion.get());
             Press(o.view, at);
             MoveTo(o.view, CPoint(at.x + 40, at.y));
             MoveTo(o.view, at);
             MoveTool* tool = Tool(o.view);
             ASSERT_EQ(tool->GetGhosts().size(), 1u);
             // The ghost hangs directly under the symbol root, so its own transform must hold the
             // product of the whole path down to the Pinion.
             ExpectNear(*tool->GetGhosts()[0]->GetTransform(),
                        ComposeInstancePath(g.PathAbove(g.pinion.get()), g.pinion.get()));
             // Identity is tested without tolerance: the drag is worked out from the start point,
             // so steps out and back must not add up an error.
             EXPECT_TRUE(tool->GetDragTransform().IsIdentity());
             // Axis keys are recorded only.
             o.view->SendMessage(WM_KEYDOWN, 'X', 0);
             EXPECT_TRUE(tool->IsAxisKeyDown(0));
             o.view->SendMessage(WM_KEYUP, 'X', 0);
             EXPECT_FALSE(tool->IsAxisKeyDown(0));
             // The release still pushes an identity move, which the undo removes.
             Release(o.view, at);
             buffer->Undo();
         }},
        {"the oil plug in the shifted holder under the turned unit: ghost and line start where it is",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             SelectLevel(o, g.oilPlug.get(), -1, seen);
             EXPECT_EQ(seen.rows, (std::vector<std::wstring>{L"Gearbox", L"Output unit", L"Plug holder", L"Oil plug"}));
             const ON_3dPoint centre = g.WorldBox(g.oilPlug.get()).Center();
             Drag(o, g.oilPlug.get(), 30, [&] {
                 MoveTool* tool = Tool(o.view);
                 ASSERT_EQ(tool->GetGhosts().size(), 1u);
                 // Placed as the plug is seen, outermost factor on the left, the drag on the right.
                 ExpectNear(
                     *tool->GetGhosts()[0]->GetTransform(),
                     ComposeInstancePath(g.PathAbove(g.oilPlug.get()), g.oilPlug.get()) * tool->GetDragTransform());
                 ExpectNear(tool->GetBasePoint(), centre);
             });
             ASSERT_EQ(g.oilPlug->GetMoveLines().size(), 1u);
             ExpectNear(g.oilPlug->GetMoveLines()[0]->GetPoints()[0], centre);
             const ON_3dVector v = TranslationOf(NewestMove()->GetTransform());
             ExpectNear(g.oilPlug->GetMoveLines()[0]->GetPoints()[1], centre + v);
         }},
        {"several selected parts: a press on one drags them all and the selection stays",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             SelectLevel(o, g.pinion.get(), -1, seen);
             seen = {};
             // Queued by hand because SelectLevel clicks without modifier keys, and Shift is what
             // adds the shaft to the selection.
             AnswerLevel(seen, -1);
             Click(o.view, CentreOf(o.view, g, g.shaft.get()), MK_SHIFT);
             ASSERT_TRUE(seen.shown);
             const std::size_t selected = Tool(o.view)->GetSelectedElements().size();
             // The two elements of the Pinion and one of the shaft.
             EXPECT_EQ(selected, 3u);
             const ON_Xform shaft = *g.shaft->GetTransform(), pinion = *g.pinion->GetTransform();
             Drag(o, g.pinion.get(), 40);
             const auto move = NewestMove();
             ASSERT_TRUE(move);
             // Targets count instances, so three selected elements give two targets, and further
             // down two lines in the work body.
             EXPECT_EQ(move->GetTargets().size(), 2u);
             ExpectNear(*g.shaft->GetTransform(), shaft * move->GetTransform());
             ExpectNear(*g.pinion->GetTransform(), pinion * move->GetTransform());
             EXPECT_EQ(Tool(o.view)->GetSelectedElements().size(), selected);
             EXPECT_EQ(WorkLines(g), 2u);
         }},
        {"the numeric move is enabled only while the pick tool has a selection; a line command always",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             const auto enabled = [&](Ky::KycCommand& command) {
                 // A new object for each query, so the answer of one command cannot leak into the
                 // next.
                 Enabled ui;
                 command.DoUpdateCommand(&ui);
                 return ui.enabled;
             };
             MoveCommand numeric(o.view);
             MoveAndCreateLineCommand lines(o.view);
             // Asked before anything is selected; the click through the level dialog and the one
             // on an empty spot then switch the state on and off.
             EXPECT_FALSE(enabled(numeric));
             EXPECT_TRUE(enabled(lines));
             SelectLevel(o, g.pinion.get(), -1, seen);
             EXPECT_TRUE(enabled(numeric));
             Click(o.view, EmptySpot(o.view));
             EXPECT_FALSE(enabled(numeric));
         }},
        {"the menu ticks the mode of the current tool only",
         [&] {
             for (const UINT current : {UINT(ID_TOOL_MOVE), UINT(ID_TOOL_MOVE_LOCUS), UINT(ID_TOOL_MOVE_PLANE_FIRST),
                                        UINT(ID_TOOL_MOVE_PLANE_LAST)}) {
                 UseTool(o.view, current);
                 for (UINT id = ID_TOOL_MOVE; id <= ID_TOOL_MOVE_PLANE_LAST; ++id) {
                     // This id lies inside the range but belongs to another tool, so it has no
                     // mode to tick.
                     if (id == ID_TOOL_BALLOON) continue;
                     Checked ui;
                     // The update handler serves the whole range and tells the items apart by this
                     // id.
                     ui.m_nID = id;
                     o.view->OnUpdateMoveTool(&ui);
                     EXPECT_EQ(ui.checked, id == current ? 1 : 0) << current << " " << id;
                 }
             }
             // The loop ended on the last plane id. Plane modes count up from 2, so the offsets 9
             // and 18 below give 11 and 20.
             EXPECT_EQ(Tool(o.view)->GetMode(), 28u);
             UseTool(o.view, ID_TOOL_MOVE_PLANE_FIRST + 9);
             EXPECT_EQ(Tool(o.view)->GetMode(), 11u);
             UseTool(o.view, ID_TOOL_MOVE_PLANE_FIRST + 18);
             EXPECT_EQ(Tool(o.view)->GetMode(), 20u);
         }},
        {"a tool change during a drag ends it: capture, ghosts gone, nothing pushed",
         [&] {
             UseTool(o.view, ID_TOOL_MOVE_LOCUS);
             SelectLevel(o, g.pinion.get(), -1, seen);
             const std::size_t entries = UndoCount();
             const ON_Xform before = *g.pinion->GetTransform();
             const CPoint at = CentreOf(o.view, g, g.pinion.get());
             Press(o.view, at);
             MoveTo(o.view, CPoint(at.x + 40, at.y));
             ASSERT_EQ(Ghosts(o.view), 1u);
             // The new tool is a move tool as well, in mode 0: a mere change of mode must end the
             // drag too.
             UseTool(o.view, ID_TOOL_MOVE);
             EXPECT_EQ(Ghosts(o.view), 0u);
             EXPECT_NE(::GetCapture(), o.view->GetSafeHwnd());
             // The button comes up after the change, so the release reaches the new tool, which
             // has no drag and must not push a move.
             Release(o.view, CPoint(at.x + 40, at.y));
             EXPECT_EQ(UndoCount(), entries);
             ExpectNear(*g.pinion->GetTransform(), before);
         }},
        {"a tool destroyed during a drag leaves no ghost",
         [&] {
             // Never installed, so no OnEndTool: its destructor alone ends the drag.
             auto tool = std::make_shared<MoveTool>(1);
             tool->SetView(o.view);
             std::vector<Ky::KyvSelectionInfo> pinion;
             for (const auto& shape : g.ShapesOf(g.pinion.get()))
                 pinion.push_back(MakeShapeSelection(shape, g.PickPath(g.pinion.get())));
             // Sets the selection directly, so the press starts a drag without a level dialog. The
             // handlers are called on the object because messages to the view would go to its
             // current tool.
             tool->SetSelectedElements(pinion);
             const CPoint at = CentreOf(o.view, g, g.pinion.get());
             EXPECT_TRUE(tool->OnLButtonDown(MK_LBUTTON, at));
             tool->OnMouseMove(MK_LBUTTON, CPoint(at.x + 40, at.y));
             ASSERT_TRUE(tool->IsDragging());
             EXPECT_EQ(Ghosts(o.view), 1u);
             const std::size_t entries = UndoCount();
             // Drops the test's reference to the tool while the drag is running.
             tool.reset();
             EXPECT_EQ(Ghosts(o.view), 0u);
             EXPECT_NE(::GetCapture(), o.view->GetSafeHwnd());
             EXPECT_EQ(UndoCount(), entries);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh gearbox with an empty buffer.
        ASSERT_TRUE(ShowGearbox(o));
        buffer->Clear();
        seen = {};
        c.run();
        EXPECT_EQ(Ghosts(o.view), 0u);
        // An answer left over means that an expected dialog never came up. It is cleared next, or
        // it would answer the first dialog of the following case.
        EXPECT_EQ(KyPendingDialogAnswers(), 0);
        KyClearDialogAnswers();
    }
    StopApp();
}
