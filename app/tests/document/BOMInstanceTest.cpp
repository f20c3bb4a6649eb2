// The program's instance class and the labels its drawer shows beside highlighted elements.
#include <gtest/gtest.h>

#include <kymodel/KymBody.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvSelectionInfo.h>

#include "merovant/BOMInstance.h"
#include "merovant/TarvikModelDrawer.h"

using boost::intrusive_ptr;

namespace {

// The part belongs to the model but not yet to its instance tree; a test that needs a path to it
// has to add it to an assembly.
intrusive_ptr<BOMInstance> MakePart(const intrusive_ptr<Ky::KymModel>& model, const wchar_t* name,
                                    BOMInstance::Type type)
{
    auto part = model->Create<BOMInstance>();
    part->SetName(name);
    part->SetType(type);
    return part;
}

// A body of one named mesh, placed by the instances (they own it).
intrusive_ptr<Ky::KymMesh> AddMeshBody(const intrusive_ptr<Ky::KymModel>& model, const wchar_t* meshName,
                                       std::initializer_list<intrusive_ptr<Ky::KymInstance>> users)
{
    auto body = model->Create<Ky::KymBody>();
    auto mesh = model->Create<Ky::KymMesh>();
    mesh->SetName(meshName);
    body->AddShape(mesh);
    // All users get the same body, not copies. Two users therefore make a shared body, for which
    // the mesh alone no longer tells which instance is meant.
    for (const auto& user : users) user->SetChildBody(body);
    return mesh;
}

Ky::KyvSelectionInfo Pick(const intrusive_ptr<Ky::KymShape>& shape, std::vector<intrusive_ptr<Ky::KymInstance>> path)
{
    Ky::KyvSelectionInfo info;
    // The callback reports the shape's change count, so the selection has a number that moves when
    // the shape is modified.
    info.SetElement(shape, [](intrusive_ptr<Ky::KymShape> s) { return static_cast<int64_t>(s->GetChangedCount()); });
    info.SetInstancePath(path);
    return info;
}

}  // namespace

// A type change must raise the type's own counter by exactly one. The instance's general counter
// has to rise too, but by how much is left open, hence the weaker comparison.
TEST(BOMInstance, StartsUnknownAndCountsTypeChangesOnTheInstance)
{
    auto model = Ky::KymModel::CreateModel();
    auto part = model->Create<BOMInstance>();
    EXPECT_EQ(part->GetType(), BOMInstance::Unknown);
    EXPECT_TRUE(part->GetMoveLines().empty());
    EXPECT_EQ(part->GetAppliedMoveCount(), 0);
    const auto typeCount = part->GetTypeChangedCount();
    const auto ownerCount = part->GetChangedCount();
    part->SetType(BOMInstance::Part);
    EXPECT_EQ(part->GetType(), BOMInstance::Part);
    EXPECT_EQ(part->GetTypeChangedCount(), typeCount + 1);
    EXPECT_GT(part->GetChangedCount(), ownerCount);
    // Made by name, as the class registry and the archive make it.
    CObject* made = RUNTIME_CLASS(BOMInstance)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Ky::KymInstance)));
    // CreateObject returns a raw pointer. The intrusive_ptr takes it over, so the object is
    // released when the test ends.
    intrusive_ptr<Ky::KymObject> owned(static_cast<Ky::KymObject*>(made));
}

// Duplicating into another model copies type, name, transform and body, but leaves the move
// history behind. The loop runs through three types so that a copy falling back to one fixed type
// is noticed.
TEST(BOMInstance, DuplicateKeepsTypeAndInstanceButNoMoves)
{
    for (const auto type : {BOMInstance::Unknown, BOMInstance::Assembly, BOMInstance::Part}) {
        auto model = Ky::KymModel::CreateModel();
        auto part = MakePart(model, L"Bracket", type);
        AddMeshBody(model, L"bracket mesh", {part});
        ON_Xform move = ON_Xform::TranslationTransformation(1, 2, 3);
        part->SetTransform(move);
        auto line = model->Create<Ky::KymPolyline>();
        line->SetPoints({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3)});
        // The source needs a move line and an applied count of 1; with an empty history the checks
        // for an empty copy would pass without proving anything.
        part->GetModifiableMoveLines().push_back(line);
        part->SetAppliedMoveCount(1);

        auto target = Ky::KymModel::CreateModel();
        const auto copied = part->Duplicate(target);
        ASSERT_TRUE(copied);
        ASSERT_TRUE(copied->IsKindOf(RUNTIME_CLASS(BOMInstance)));
        // The cast relies on the IsKindOf assertion above, which ends the test first if the copy
        // has another class.
        const auto* copy = static_cast<const BOMInstance*>(copied.get());
        EXPECT_NE(copy, part.get());
        EXPECT_EQ(copy->GetModel(), target.get());
        EXPECT_EQ(copy->GetType(), type);
        EXPECT_EQ(copy->GetName(), L"Bracket");
        ASSERT_TRUE(copy->GetTransform());
        EXPECT_TRUE(*copy->GetTransform() == move);
        ASSERT_TRUE(copy->GetChildBody());
        // The body is duplicated along with the instance. Sharing it would tie the target model to
        // a body of the source model.
        EXPECT_NE(copy->GetChildBody(), part->GetChildBody());
        EXPECT_TRUE(copy->GetMoveLines().empty());
        EXPECT_EQ(copy->GetAppliedMoveCount(), 0);
        // The source keeps its moves.
        EXPECT_EQ(part->GetMoveLines().size(), 1u);
        EXPECT_EQ(part->GetAppliedMoveCount(), 1);
    }
}

// One assembly "Frame" (a BOMInstance of type 0) under the root holds: "Bolt", the only instance of its body, reached
// through a plain framework instance; "Nut-1" and "Nut-2", which share one body; and a plain instance of a body no
// part owns.
class HighlightLabel : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: the model first, then the parts,
    // then the meshes, whose bodies are handed to parts that must already exist. Moving a mesh
    // above its part would pass on a null pointer.
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymInstance> root = model->GetRootInstance();
    intrusive_ptr<BOMInstance> frame = MakePart(model, L"Frame", BOMInstance::Assembly);
    intrusive_ptr<BOMInstance> bolt = MakePart(model, L"Bolt", BOMInstance::Part);
    intrusive_ptr<BOMInstance> nut1 = MakePart(model, L"Nut-1", BOMInstance::Part);
    intrusive_ptr<BOMInstance> nut2 = MakePart(model, L"Nut-2", BOMInstance::Part);
    intrusive_ptr<Ky::KymInstance> wrapper = model->Create<Ky::KymInstance>();
    intrusive_ptr<Ky::KymInstance> loose = model->Create<Ky::KymInstance>();
    intrusive_ptr<Ky::KymMesh> boltMesh = AddMeshBody(model, L"bolt mesh", {bolt});
    intrusive_ptr<Ky::KymMesh> nutMesh = AddMeshBody(model, L"nut mesh", {nut1, nut2});
    intrusive_ptr<Ky::KymMesh> looseMesh = AddMeshBody(model, L"loose mesh", {loose});
    TarvikModelDrawer drawer;

    // Builds the tree root > frame > wrapper > bolt, with nut1 and nut2 directly under frame and
    // loose directly under root. The wrapper is a plain instance, so a search for a part along a
    // path has to pass over it.
    void SetUp() override
    {
        auto frameAssembly = model->Create<Ky::KymAssembly>();
        frame->SetChildAssembly(frameAssembly);
        root->GetChildAssembly()->AddChildInstance(frame, false);
        root->GetChildAssembly()->AddChildInstance(loose, false);
        auto wrapperAssembly = model->Create<Ky::KymAssembly>();
        wrapper->SetChildAssembly(wrapperAssembly);
        wrapperAssembly->AddChildInstance(bolt, false);
        frameAssembly->AddChildInstance(wrapper, false);
        frameAssembly->AddChildInstance(nut1, false);
        frameAssembly->AddChildInstance(nut2, false);
    }

    std::wstring Label(const Ky::KyvSelectionInfo& info) const
    {
        int height = 12;
        return drawer.CreateHighligtedElementText(info, false, height);
    }
};

// The label is chosen in three steps: the body's single instance if that is a BOMInstance, else
// the deepest BOMInstance on the path, else the text of the base drawer.
TEST_F(HighlightLabel, NamesThePartTheElementBelongsTo)
{
    // The body's only instance names it, whatever the path says.
    EXPECT_EQ(Label(Pick(boltMesh, {root, frame, wrapper})), L"Bolt");
    // The path stops above the bolt, yet the label is still the bolt's name, since its body has no
    // other instance.
    EXPECT_EQ(Label(Pick(boltMesh, {root, frame})), L"Bolt");
    // A shared body: the path's deepest part.
    EXPECT_EQ(Label(Pick(nutMesh, {root, frame, nut2})), L"Nut-2");
    EXPECT_EQ(Label(Pick(nutMesh, {root, frame, nut1})), L"Nut-1");
    // Two nuts use the body and neither is on the path, so the answer is the nearest part that is
    // there. An assembly counts as well as a part.
    EXPECT_EQ(Label(Pick(nutMesh, {root, frame})), L"Frame");
    // The only instance is not a part: the path's part, else the framework's label.
    EXPECT_EQ(Label(Pick(looseMesh, {root, frame})), L"Frame");
    const Ky::KyvModelDrawer plain;
    int height = 12;
    const auto outside = Pick(looseMesh, {root, loose});
    // With no BOMInstance on the path the result must equal the base drawer's own. The next check
    // pins that text to the mesh name, so the two cannot agree on something wrong.
    EXPECT_EQ(Label(outside), plain.CreateHighligtedElementText(outside, false, height));
    EXPECT_EQ(Label(outside), L"loose mesh");
    // A selection with neither element nor path gives an empty label, so a caller need not test
    // for it beforehand.
    EXPECT_EQ(Label(Ky::KyvSelectionInfo()), L"");
}
