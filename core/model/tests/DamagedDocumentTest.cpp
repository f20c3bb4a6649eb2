// Damaged documents the fuzz target found (data/fuzz/document), read as the program opens a document: each is read
// or refused, and what was read goes away cleanly (once, and nothing leaks), whatever links the file got wrong:
// objects that take and drop references to an object still being read, objects only a plain pointer refers to,
// point counts beyond the file.
#include <filesystem>
#include <iterator>

#include "../fuzz/ReadDocument.h"
#include "ModelFixture.h"
#include "kytest/TestData.h"

using namespace Ky;

namespace {

TEST(DamagedDocument, BadLinksAndUnfinishedObjectsAreReleasedCleanly)
{
    const auto folder = KyTest::SourceDir() / "core/model/tests/data/fuzz/document";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        KyFuzz::ReadAndRelease(entry.path());
    }
    EXPECT_GE(files, 25);
}

// Instances that only the parent list of a body or an assembly names (no assembly lists them, no model has them as
// its root): the load lets them go (else each would keep its child, and the child its shapes, alive for good) and
// the parent lists keep the instances that place them.
TEST(DamagedDocument, InstancesOnlyAParentListNamesAreLetGo)
{
    using namespace KyModelTest;
    const auto path = std::filesystem::temp_directory_path() / "ky-unlisted-instances.kyd";
    {
        auto model = KymModel::CreateModel();
        auto top = model->GetRootInstance()->GetChildAssembly();
        auto body = model->Create<KymBody>();
        body->AddShape(MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
        auto sub = model->Create<KymAssembly>();
        auto toBody = model->Create<KymInstance>(), toSub = model->Create<KymInstance>();
        top->AddChildInstance(toBody, false);
        top->AddChildInstance(toSub, false);
        toBody->SetChildBody(body);
        toSub->SetChildAssembly(sub);
        auto unlistedToBody = model->Create<KymInstance>(), unlistedToSub = model->Create<KymInstance>();
        unlistedToBody->SetChildBody(body);
        unlistedToSub->SetChildAssembly(sub);
        StoreObject(path.wstring(), *model);
        unlistedToBody->EraseChild();
        unlistedToSub->EraseChild();
    }
    const auto loaded = LoadObject<KymModel>(path.wstring());
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    const auto& children = loaded->GetRootInstance()->GetChildAssembly()->GetChildInstances();
    ASSERT_EQ(children.size(), 3u);  // the work body's instance first
    const auto toBody = *std::next(children.begin()), toSub = children.back();
    ASSERT_TRUE(toBody->GetChildBody());
    ASSERT_TRUE(toSub->GetChildAssembly());
    EXPECT_EQ(toBody->GetChildBody()->GetParentInstances(), (KymParentInstanceList{toBody.get()}));
    EXPECT_EQ(toSub->GetChildAssembly()->GetParentInstances(), (KymParentInstanceList{toSub.get()}));
}

// Assemblies owning each other through their instances: the load cuts the link that closes the loop (else neither
// would ever be released and walks of the tree would not end) and keeps every other link.
TEST(DamagedDocument, ALoopOfOwnershipIsCutWhereItCloses)
{
    using namespace KyModelTest;
    const auto path = std::filesystem::temp_directory_path() / "ky-ownership-loop.kyd";
    {
        auto model = KymModel::CreateModel();
        auto a = model->GetRootInstance()->GetChildAssembly();  // holds the work body's instance
        auto b = model->Create<KymAssembly>();
        auto toB = model->Create<KymInstance>();
        auto backToA = model->Create<KymInstance>();
        a->AddChildInstance(toB, false);
        toB->SetChildAssembly(b);
        b->AddChildInstance(backToA, false);
        backToA->SetChildAssembly(a);
        StoreObject(path.wstring(), *model);
        backToA->EraseChild();  // the model in memory is let go cleanly
    }
    const auto loaded = LoadObject<KymModel>(path.wstring());
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    const auto a = loaded->GetRootInstance()->GetChildAssembly();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->GetChildInstances().size(), 2u);
    EXPECT_TRUE(a->GetChildInstances().front()->GetChildBody());
    const auto b = a->GetChildInstances().back()->GetChildAssembly();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->GetChildInstances().size(), 1u);
    EXPECT_FALSE(b->GetChildInstances().front()->GetChildAssembly());
    EXPECT_EQ(a->GetParentInstances(), (KymParentInstanceList{loaded->GetRootInstance().get()}));
    EXPECT_EQ(b->GetParentInstances().size(), 1u);
}

}  // namespace

// An instance naming as its parent an assembly no instance owns: the load lets the assembly go (else it would keep
// the instance alive) and the instance keeps its place and its children.
TEST(DamagedDocument, AnUnownedParentAssemblyIsLetGo)
{
    using namespace KyModelTest;
    const auto path = std::filesystem::temp_directory_path() / "ky-unowned-parent.kyd";
    {
        auto model = KymModel::CreateModel();
        auto unowned = model->Create<KymAssembly>();
        unowned->AddChildInstance(model->GetRootInstance(), false);
        StoreObject(path.wstring(), *model);
        unowned->EraseAllChildInstances();
    }
    const auto loaded = LoadObject<KymModel>(path.wstring());
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    const auto root = loaded->GetRootInstance();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetParentAssembly(), nullptr);
    ASSERT_TRUE(root->GetChildAssembly());
    EXPECT_EQ(root->GetChildAssembly()->GetChildInstances().size(), 1u);
    EXPECT_EQ(root->GetChildAssembly()->GetParentInstances(), (KymParentInstanceList{root.get()}));
}

// An instance its assembly lists but that names no parent assembly, placing a body another instance places too:
// finishing the assembly drops the instance, which goes before its own links were resolved. The body it placed
// keeps in its parent list only the instance that still places it, not a pointer to the one gone.
TEST(DamagedDocument, AnInstanceItsAssemblyDropsLeavesItsBodysParentList)
{
    const auto path = KyTest::SourceDir() / "core/model/tests/data/fuzz/document/instance-its-assembly-drops.kyd";
    const auto loaded = KyModelTest::LoadObject<KymModel>(path.wstring());
    ASSERT_TRUE(loaded);
    KywBackIteratorResolver::Resolve(*loaded.object);
    const auto& children = loaded->GetRootInstance()->GetChildAssembly()->GetChildInstances();
    ASSERT_EQ(children.size(), 2u);  // the work body's instance, then the one that kept its place
    const auto kept = children.back();
    ASSERT_TRUE(kept->GetChildBody());
    EXPECT_EQ(kept->GetChildBody()->GetParentInstances(), (KymParentInstanceList{kept.get()}));
}
