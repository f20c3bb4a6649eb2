// The numeric move from the Edit menu on the view's selection (preview, OK, Cancel, all-zero values) and the balloon
// reset of the document's placement records.
#include <afxwin.h>
#include <kymodel/KymBody.h>

#include <functional>

#include "FrameCommands.h"
#include "ToolView.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BalloonTool.h"
#include "merovant/InputXYZDialog.h"
#include "merovant/MoveCommand.h"
#include "merovant/MoveLines.h"
#include "merovant/PlaceData.h"
#include "merovant/Resource.h"
#include "merovant/UndoRedoBuffer.h"

using namespace AppTest;
using namespace ToolFixture;
using namespace ExplodeTest;

namespace {

// Values go in as text through the edit controls, so the dialog's own parsing is part of what is
// tested.
void Type(InputXYZDialog& dialog, const wchar_t* x, const wchar_t* y, const wchar_t* z)
{
    dialog.SetDlgItemText(InputXYZDialog::IDC_X, x);
    dialog.SetDlgItemText(InputXYZDialog::IDC_Y, y);
    dialog.SetDlgItemText(InputXYZDialog::IDC_Z, z);
}

void Press(CDialog& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Runs the numeric move with the answer; false when no dialog came up.
bool NumericMove(std::function<void(InputXYZDialog&)> answer)
{
    bool shown = false;
    // Capturing by reference works because Menu sends the command synchronously: the dialog has
    // opened and closed before this function returns.
    KyQueueDialogAnswer([&](CDialog& dialog) {
        auto* xyz = dynamic_cast<InputXYZDialog*>(&dialog);
        ASSERT_NE(xyz, nullptr);
        shown = true;
        answer(*xyz);
    });
    Menu(ID_EDIT_NUMERIC_MOVE);
    // A disabled command opens no dialog and leaves the answer in the queue. It has to go now,
    // since it refers to locals of this call and a later dialog would run it.
    KyClearDialogAnswers();
    return shown;
}

void ExpectNear(const ON_3dPoint& a, const ON_3dPoint& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// Selects the part with a click of the default pick tool.
void Select(OpenGearbox& o, const BOMInstance* part)
{
    Paint(o.view);
    Click(o.view, CentreOf(o.view, o.g, part));
    Pump(20);
}

}  // namespace

// Two Applies with different values followed by OK must leave the same result as one move by the
// last values, undone and redone as a single step.
APP_X_TEST(NumericMove, PreviewsThenOkMakesOneVisibleLineAndOneUndoEntry)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    BOMInstance* shaft = o.g.shaft.get();
    SetDefaultPickTool(o.view);
    // A click beside the parts empties the selection, so the disabled state below does not depend
    // on what was selected at the start.
    Click(o.view, EmptySpot(o.view));
    EXPECT_FALSE(Enabled(ID_EDIT_NUMERIC_MOVE)) << "nothing selected";
    Select(o, shaft);
    // Guards against a click that missed the part; without a selection the checks below would fail
    // for a misleading reason.
    ASSERT_GT(PickToolSelectionSize(o.view), 0u);
    EXPECT_TRUE(Enabled(ID_EDIT_NUMERIC_MOVE));

    // Centre and transform are read before the dialog runs, because the move changes both and they
    // are the reference for what follows.
    const ON_3dPoint centre = o.g.WorldBox(shaft).Center();
    const ON_Xform placed = TransformOf(shaft);
    o.doc->SetModifiedFlag(FALSE);
    EXPECT_TRUE(NumericMove([&](InputXYZDialog& dialog) {
        Type(dialog, L"1", L"0", L"0");
        Press(dialog, InputXYZDialog::IDC_APPLY);
        EXPECT_TRUE(dialog.IsApplied());
        ASSERT_EQ(shaft->GetMoveLines().size(), 1u);
        // The second Apply replaces the first preview. The part ends up moved by (0, 2, 0), not by
        // the sum (1, 2, 0), which the line's end point and the transform confirm further down.
        Type(dialog, L"0", L"2", L"0");
        Press(dialog, InputXYZDialog::IDC_APPLY);
        EXPECT_EQ(shaft->GetMoveLines().size(), 1u) << "never two previews";
        Press(dialog, IDOK);
    }));
    ASSERT_EQ(shaft->GetMoveLines().size(), 1u);
    const auto line = shaft->GetMoveLines()[0];
    ExpectNear(line->GetPoints()[0], centre);
    ExpectNear(line->GetPoints()[1], centre + ON_3dVector(0, 2, 0));
    EXPECT_TRUE(line->IsVisible()) << "numeric moves make visible lines";
    EXPECT_EQ(line->GetParentBody(), GetOrCreateChildBody(o.g.model, false).get());
    // The translation is the right-hand factor. The order matters as soon as the placement
    // contains a rotation.
    EXPECT_TRUE(TransformOf(shaft) == placed * ON_Xform::TranslationTransformation(0, 2, 0));
    EXPECT_TRUE(o.doc->IsModified());

    // One entry: one undo takes the whole move back, a second one finds nothing of this dialog.
    const auto entry = UndoRedoBuffer::GetInstance()->PeekUndo();
    EXPECT_NE(dynamic_cast<MoveAndCreateLineCommand*>(entry.get()), nullptr);
    Menu(ID_EDIT_UNDO_MOVE);
    EXPECT_TRUE(shaft->GetMoveLines().empty());
    EXPECT_TRUE(TransformOf(shaft) == placed);
    // Empty after one undo, so neither Apply left an entry of its own in the buffer.
    EXPECT_TRUE(UndoRedoBuffer::GetInstance()->IsUndoEmpty());
    Menu(ID_EDIT_REDO_MOVE);
    ASSERT_EQ(shaft->GetMoveLines().size(), 1u);
    // Redo must bring back the line with the same end point as well as the move.
    ExpectNear(shaft->GetMoveLines()[0]->GetPoints()[1], centre + ON_3dVector(0, 2, 0));
    StopApp();
}

// Cancel has to remove a preview completely, and a move of zero length is turned down both by
// Apply and by OK without closing the dialog.
APP_X_TEST(NumericMove, CancelTakesThePreviewBackAndZeroesAreRefused)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    BOMInstance* seal = o.g.seal.get();
    SetDefaultPickTool(o.view);
    Select(o, seal);
    ASSERT_GT(PickToolSelectionSize(o.view), 0u);
    const ON_Xform placed = TransformOf(seal);
    o.doc->SetModifiedFlag(FALSE);

    // Apply, then Cancel: the model as before, the document still marked by the preview, no entry.
    EXPECT_TRUE(NumericMove([&](InputXYZDialog& dialog) {
        Type(dialog, L"0", L"0", L"4");
        Press(dialog, InputXYZDialog::IDC_APPLY);
        EXPECT_EQ(seal->GetMoveLines().size(), 1u);
        Press(dialog, IDCANCEL);
    }));
    EXPECT_TRUE(seal->GetMoveLines().empty());
    EXPECT_TRUE(TransformOf(seal) == placed);
    // The preview line must also leave the body that holds the move lines; removing it from the
    // part's list alone would leave a stray shape in the model.
    EXPECT_EQ(GetOrCreateChildBody(o.g.model, false)->GetShapes().size(), 0u);
    EXPECT_TRUE(o.doc->IsModified());
    EXPECT_TRUE(UndoRedoBuffer::GetInstance()->IsUndoEmpty());

    // All three zero: message 139 and the dialog stays; then one value alone is accepted, without Apply.
    MessageBoxes().texts.clear();
    bool stayed = false;
    EXPECT_TRUE(NumericMove([&](InputXYZDialog& dialog) {
        Type(dialog, L"0", L"0", L"0");
        Press(dialog, InputXYZDialog::IDC_APPLY);
        Press(dialog, IDOK);
        // Read inside the answer, because the dialog is still open at this point and is closed by
        // the second OK before NumericMove returns.
        stayed = !dialog.KyModalDone();
        EXPECT_TRUE(seal->GetMoveLines().empty());
        Type(dialog, L"0", L"-3", L"0");
        Press(dialog, IDOK);
        EXPECT_TRUE(dialog.KyModalDone());
    }));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(MessageBoxes().texts.size(), 2u);
    // The text depends on the interface language, so either version is accepted.
    for (const std::wstring& text : MessageBoxes().texts)
        EXPECT_TRUE(text == L"XYZの値が全て0です。移動量の値を入力してください。" ||
                    text == L"X, Y and Z are all 0. Enter the distance to move.")
            << CStringA(text.c_str()).GetString();
    ASSERT_EQ(seal->GetMoveLines().size(), 1u);
    const auto line = seal->GetMoveLines()[0];
    const ON_3dVector v = line->GetPoints()[1] - line->GetPoints()[0];
    EXPECT_NEAR(v.y, -3.0, 1e-9);
    // The line check above looks at y alone; comparing the whole transform also rules out a shift
    // in x or z.
    EXPECT_TRUE(TransformOf(seal) == placed * ON_Xform::TranslationTransformation(0, -3, 0));
    EXPECT_FALSE(UndoRedoBuffer::GetInstance()->IsUndoEmpty());
    StopApp();
}

APP_X_TEST(BalloonReset, KeepsInstancesAndMoveLinesOnlyAfterTheConfirmation)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    CTarvikDoc::PlaceDataList records = o.doc->GetPlaceData();
    // The first and the last record must be different ones, since both are expected to survive at
    // either end of the list.
    ASSERT_GE(records.size(), 2u);
    const auto first = records.front(), last = records.back();
    const auto plane = std::make_shared<C3DPlaceData_WorkPlane>();
    const auto balloon = std::make_shared<C3DPlaceData_Balloon>();
    const auto leader = std::make_shared<C3DPlaceData_Leader>();
    const auto line = std::make_shared<C3DPlaceData_MoveLine>();
    o.doc->SetPlaceData({first, plane, balloon, leader, line, last});

    // Without a work plane the item is disabled, balloons or not.
    o.doc->SetPlaceData({first, balloon, leader});
    EXPECT_FALSE(Enabled(ID_EDIT_RESET_BALLOON));
    o.doc->SetPlaceData({first, plane, balloon, leader, line, last});
    EXPECT_TRUE(Enabled(ID_EDIT_RESET_BALLOON));

    // Cancel in the confirmation: nothing changes, the tool stays.
    class OtherTool : public Ky::KycTool {};
    o.view->SetCurrentTool(std::make_shared<OtherTool>());
    o.doc->SetModifiedFlag(FALSE);
    MessageBoxes().texts.clear();
    // This answer stays in force for later message boxes until it is set again, as is done before
    // the second attempt.
    MessageBoxes().answer = IDCANCEL;
    Menu(ID_EDIT_RESET_BALLOON);
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_TRUE(MessageBoxes().texts[0] == L"バルーン情報を削除してよろしいですか？" ||
                MessageBoxes().texts[0] == L"Are you sure you want to delete the balloon information?");
    EXPECT_EQ(o.doc->GetPlaceData().size(), 6u);
    EXPECT_NE(dynamic_cast<OtherTool*>(o.view->GetCurrentTool().get()), nullptr);

    MessageBoxes().answer = IDOK;
    const auto undoBefore = UndoRedoBuffer::GetInstance()->PeekUndo();
    Menu(ID_EDIT_RESET_BALLOON);
    // The lists compare shared pointers, so the surviving records must be the same objects in the
    // same order, not equal copies. Plane, balloon and leader are gone and the move line stays.
    EXPECT_EQ(o.doc->GetPlaceData(), (CTarvikDoc::PlaceDataList{first, line, last}));
    EXPECT_NE(dynamic_cast<BOMInstancePickTool*>(o.view->GetCurrentTool().get()), nullptr) << "the default pick tool";
    // The flag was cleared before the first attempt and is still clear, so the reset does not mark
    // the document as modified.
    EXPECT_FALSE(o.doc->IsModified());
    EXPECT_FALSE(Enabled(ID_EDIT_RESET_BALLOON));
    // The top of the undo buffer is the entry from before, so the reset has added nothing there.
    EXPECT_EQ(UndoRedoBuffer::GetInstance()->PeekUndo(), undoBefore) << "not undoable";
    StopApp();
}

// The tool has to end before the records are filtered. In the other order the tool would hand its
// new balloon to the document after the filtering, and it would survive the reset.
APP_X_TEST(BalloonReset, EndsARunningBalloonToolFirstAndDropsItsNewBalloons)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o));
    CTarvikDoc::PlaceDataList records = o.doc->GetPlaceData();
    const auto plane = std::make_shared<C3DPlaceData_WorkPlane>();
    // The plane gets the camera and size of the current view, so the balloon tool starts from real
    // values, not from a default-constructed record.
    plane->CaptureFromView(*o.view);
    records.insert(records.begin() + 1, plane);
    o.doc->SetPlaceData(records);
    Menu(ID_TOOL_BALLOON);
    auto* tool = dynamic_cast<BalloonTool*>(o.view->GetCurrentTool().get());
    ASSERT_NE(tool, nullptr);
    // A balloon made since the tool started lives in the tool's list only, until the tool ends.
    auto fresh = MakeBalloonRecord();
    fresh->m_text = L"1";
    tool->m_records.push_back(fresh);
    MessageBoxes().answer = IDOK;
    Menu(ID_EDIT_RESET_BALLOON);
    EXPECT_NE(dynamic_cast<BOMInstancePickTool*>(o.view->GetCurrentTool().get()), nullptr);
    for (const auto& record : o.doc->GetPlaceData()) {
        EXPECT_NE(record->GetType(), C3DPlaceData::TYPE_BALLOON);
        EXPECT_NE(record->GetType(), C3DPlaceData::TYPE_WORKPLANE);
    }
    // The local list already includes the inserted plane but not the new balloon. With three
    // records loaded it holds four, and the document must be back at three.
    EXPECT_EQ(o.doc->GetPlaceData().size(), records.size() - 1);
    StopApp();
}
