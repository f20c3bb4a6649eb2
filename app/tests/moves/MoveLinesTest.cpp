// The work instance and body of the move lines, the lines themselves, the lines carried along below a moved
// assembly, and the free lines a save keeps.
#include <gtest/gtest.h>

#include <kymodel/KymModel.h>
#include <kymodel/KymPolyline.h>

#include <stdexcept>

#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/MoveLines.h"
#include "merovant/PlaceData.h"

using boost::intrusive_ptr;

namespace {

// Looks at direct children only. The comparison adds 0 or 1, so a work instance made twice shows
// up as 2.
std::size_t CountNamed(const Ky::KymAssembly& assembly, std::wstring_view name)
{
    std::size_t n = 0;
    for (const auto& child : assembly.GetChildInstances()) n += child->GetName() == name;
    return n;
}

// Adds an instance at the identity with an empty assembly, so that the result can itself serve as
// a parent.
intrusive_ptr<BOMInstance> Placed(const intrusive_ptr<Ky::KymModel>& model, BOMInstance::Type type,
                                  Ky::KymAssembly& parent)
{
    auto instance = model->Create<BOMInstance>();
    instance->SetType(type);
    instance->SetTransform(ON_Xform(1.0));
    instance->SetChildAssembly(model->Create<Ky::KymAssembly>());
    parent.AddChildInstance(instance, false);
    return instance;
}

}  // namespace

TEST(WorkBody, MadeOnceAtTheEndOfTheRootAssemblyOnlyWhenAskedFor)
{
    EXPECT_EQ(kWorkInstanceName.size(), 29u);
    // Without a model the answer is null, even when creation is asked for.
    EXPECT_FALSE(GetWorkInstance(nullptr, true));
    EXPECT_FALSE(GetOrCreateChildBody(nullptr, true));

    auto model = Ky::KymModel::CreateModel();
    const auto root = model->GetRootInstance()->GetChildAssembly();
    // A part goes in first, so that finding the work instance at the back proves it was appended
    // and not merely the only child.
    auto part = model->Create<BOMInstance>();
    root->AddChildInstance(part, false);
    EXPECT_FALSE(GetWorkInstance(model, false));
    EXPECT_FALSE(GetOrCreateChildBody(model, false));
    // Lookups with false must leave the tree as it was; counting the children would reveal an
    // instance made in passing.
    EXPECT_EQ(CountNamed(*root, kWorkInstanceName), 0u);

    // One call makes both levels, the instance and the body in it, which is why the lookup with
    // false now succeeds.
    const auto body = GetOrCreateChildBody(model, true);
    ASSERT_TRUE(body);
    const auto work = GetWorkInstance(model, false);
    ASSERT_TRUE(work);
    // Being a plain instance sets it apart from the parts and assemblies, which are BOMInstance
    // objects.
    EXPECT_FALSE(work->IsKindOf(RUNTIME_CLASS(BOMInstance)));
    EXPECT_EQ(root->GetChildInstances().back(), work);
    EXPECT_EQ(work->GetChildBody(), body);
    EXPECT_TRUE(body->GetShapes().empty());
    EXPECT_EQ(body->GetModel(), model.get());
    // Found again, not made twice.
    EXPECT_EQ(GetOrCreateChildBody(model, true), body);
    EXPECT_EQ(GetOrCreateChildBody(model, false), body);
    EXPECT_EQ(CountNamed(*root, kWorkInstanceName), 1u);

    // A name that only starts like it is another instance.
    auto model2 = Ky::KymModel::CreateModel();
    auto lookalike = model2->Create<Ky::KymInstance>();
    lookalike->SetName(std::wstring(kWorkInstanceName) + L"x");
    model2->GetRootInstance()->GetChildAssembly()->AddChildInstance(lookalike, false);
    EXPECT_FALSE(GetWorkInstance(model2, false));
    // An instance of that name without a body gets one only when asked for.
    const auto work2 = GetWorkInstance(model2, true);
    EXPECT_NE(work2, lookalike);
    EXPECT_FALSE(GetOrCreateChildBody(model2, false));
    EXPECT_TRUE(GetOrCreateChildBody(model2, true));
    // Each model has a work body of its own, so a body found for one model must not be handed out
    // for another.
    EXPECT_NE(GetOrCreateChildBody(model2, false), body);
}

TEST(WorkBody, ARootWithoutAssemblyGetsOne)
{
    auto model = Ky::KymModel::CreateModel();
    // A new model comes with a root assembly, so it has to be removed to reach this case.
    model->GetRootInstance()->EraseChild();
    ASSERT_FALSE(model->GetRootInstance()->GetChildAssembly());
    EXPECT_FALSE(GetWorkInstance(model, false));
    // A mere lookup must not make the assembly either.
    EXPECT_FALSE(model->GetRootInstance()->GetChildAssembly());
    // Here three levels are missing, the assembly, the work instance and its body, and the one
    // call makes them all.
    ASSERT_TRUE(GetOrCreateChildBody(model, true));
    const auto assembly = model->GetRootInstance()->GetChildAssembly();
    ASSERT_TRUE(assembly);
    EXPECT_EQ(CountNamed(*assembly, kWorkInstanceName), 1u);
}

TEST(MoveLine, TwoPointsOfWidthTwoInTheWorkBody)
{
    const ON_3dPoint points[2] = {ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6)};
    EXPECT_FALSE(CreateMoveLinePolyline(nullptr, points, true));
    auto model = Ky::KymModel::CreateModel();
    // The second pass finds the body that the first one made, so both lines end up in it, the
    // hidden one included.
    for (const bool visible : {true, false}) {
        const auto line = CreateMoveLinePolyline(model, points, visible);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetParentBody(), GetOrCreateChildBody(model, false).get());
        ASSERT_EQ(line->GetPoints().size(), 2u);
        // Compared exactly, since the points are stored as given and nothing is computed from
        // them.
        EXPECT_TRUE(line->GetPoints()[0] == points[0]);
        EXPECT_TRUE(line->GetPoints()[1] == points[1]);
        EXPECT_EQ(line->GetLineWidth(), 2.0f);
        EXPECT_EQ(line->IsVisible(), visible);
    }
    EXPECT_EQ(GetOrCreateChildBody(model, false)->GetShapes().size(), 2u);
}

// The tree is assy over sub over part, with a plain holder beside sub that has a part of its own.
// Lines are put straight into the lists, without any move command, so only the walk down the tree
// is tested.
TEST(MoveLine, AnAssemblyCarriesTheLinesOfEveryDescendantAlong)
{
    auto model = Ky::KymModel::CreateModel();
    auto& root = *model->GetRootInstance()->GetChildAssembly();
    const auto assy = Placed(model, BOMInstance::Assembly, root);
    const auto sub = Placed(model, BOMInstance::Assembly, *assy->GetChildAssembly());
    const auto part = Placed(model, BOMInstance::Part, *sub->GetChildAssembly());
    // A plain instance holding a BOMInstance is skipped, with what hangs below it.
    auto holder = model->Create<Ky::KymInstance>();
    holder->SetChildAssembly(model->Create<Ky::KymAssembly>());
    assy->GetChildAssembly()->AddChildInstance(holder, false);
    const auto hidden = Placed(model, BOMInstance::Part, *holder->GetChildAssembly());

    const ON_3dPoint a[2] = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)};
    const ON_3dPoint b[2] = {ON_3dPoint(1, 0, 0), ON_3dPoint(1, 2, 0)};
    // Lines with equal points are still separate objects: one object shared by two instances would
    // be shifted twice.
    const auto subLine = CreateMoveLinePolyline(model, a, true);
    const auto applied = CreateMoveLinePolyline(model, a, true);
    const auto takenBack = CreateMoveLinePolyline(model, b, true);
    const auto hiddenLine = CreateMoveLinePolyline(model, a, true);
    sub->GetModifiableMoveLines() = {subLine};
    sub->SetAppliedMoveCount(1);
    part->GetModifiableMoveLines() = {applied, takenBack};
    // The count of 1 makes the second line a taken-back one. It is carried along all the same,
    // because the walk goes by the whole list and not by the count.
    part->SetAppliedMoveCount(1);
    hidden->GetModifiableMoveLines() = {hiddenLine};
    hidden->SetAppliedMoveCount(1);
    const auto assyLine = CreateMoveLinePolyline(model, a, true);
    assy->GetModifiableMoveLines() = {assyLine};

    ON_Xform shift;
    shift.Translation(0, 0, 7);
    // A part, a null instance: nothing.
    TransformChildMoveLines(part.get(), shift);
    TransformChildMoveLines(nullptr, shift);
    EXPECT_TRUE(applied->GetPoints()[0] == ON_3dPoint(0, 0, 0));

    // Starts two levels above the part, so the part's lines move only if the walk goes on below
    // sub.
    TransformChildMoveLines(assy.get(), shift);
    EXPECT_TRUE(subLine->GetPoints()[1] == ON_3dPoint(1, 0, 7));
    EXPECT_TRUE(applied->GetPoints()[0] == ON_3dPoint(0, 0, 7));
    EXPECT_TRUE(takenBack->GetPoints()[1] == ON_3dPoint(1, 2, 7));
    // The assembly's own lines and those below a plain instance stay.
    EXPECT_TRUE(assyLine->GetPoints()[1] == ON_3dPoint(1, 0, 0));
    EXPECT_TRUE(hiddenLine->GetPoints()[1] == ON_3dPoint(1, 0, 0));

    // A line of three points keeps its first two; one of a single point throws.
    takenBack->SetPoints({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0)});
    TransformChildMoveLines(sub.get(), shift);
    EXPECT_EQ(takenBack->GetPoints().size(), 2u);
    EXPECT_TRUE(takenBack->GetPoints()[1] == ON_3dPoint(1, 0, 7));
    // The second point is read with a bounds check, so a line too short is reported as
    // out_of_range.
    takenBack->SetPoints({ON_3dPoint(0, 0, 0)});
    EXPECT_THROW(TransformChildMoveLines(sub.get(), shift), std::out_of_range);
}

TEST(MoveLine, ASaveKeepsTheFreeTwoPointLinesOfTheDocumentsWorkBody)
{
    CTarvikDoc doc;
    auto model = Ky::KymModel::CreateModel();
    doc.SetKymModel(model);
    auto part = Placed(model, BOMInstance::Part, *model->GetRootInstance()->GetChildAssembly());
    auto record = std::make_shared<C3DPlaceData_Instance>();
    record->m_instanceId = L"inst1";
    // The record is tied to the part by this pointer, and the part's line later takes over the
    // record's id.
    record->m_pInstance = part;
    doc.SetPlaceData({record});
    // Without a work body only the instance is there.
    doc.UpdatePlaceDataFromModel();
    ASSERT_EQ(doc.GetPlaceData().size(), 1u);
    // Updating the records only looks for the work body and must not create one in a model that
    // has no lines.
    EXPECT_FALSE(GetWorkInstance(model, false));

    const ON_3dPoint a[2] = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)};
    const ON_3dPoint b[2] = {ON_3dPoint(5, 0, 0), ON_3dPoint(5, 6, 0)};
    const auto owned = CreateMoveLinePolyline(model, a, true);
    part->GetModifiableMoveLines() = {owned};
    part->SetAppliedMoveCount(1);
    // This line is in the work body but in no part's list, which is what makes it a free one.
    const auto free = CreateMoveLinePolyline(model, b, false);
    free->SetName(L"free");
    const auto three = CreateMoveLinePolyline(model, a, true);
    // Made as a two-point line in the work body and then given a third point, so only its number
    // of points keeps it out of the records.
    three->SetPoints({a[0], a[1], b[1]});
    doc.UpdatePlaceDataFromModel();
    const auto& records = doc.GetPlaceData();
    // One record for the part, one for its own line and one for the free line; the line of three
    // points adds none.
    ASSERT_EQ(records.size(), 3u);
    // The order is the instance, then its line, then the free line. The cast gives null for a
    // record of another kind, which the assertion catches.
    const auto* mine = dynamic_cast<const C3DPlaceData_MoveLine*>(records[1].get());
    const auto* loose = dynamic_cast<const C3DPlaceData_MoveLine*>(records[2].get());
    ASSERT_TRUE(mine && loose);
    EXPECT_EQ(mine->m_instanceId, L"inst1");
    EXPECT_EQ(loose->m_instanceId, L"");
    EXPECT_EQ(loose->m_name, L"free");
    EXPECT_FALSE(loose->m_bVisible);
    // The free line runs from (5, 0, 0) to (5, 6, 0), so x of the start and y of the end tell it
    // from the part's line.
    EXPECT_EQ(loose->m_start[0], 5.0);
    EXPECT_EQ(loose->m_end[1], 6.0);
}
