// Damaged documents the fuzz target found (data/fuzz/document), read as the program opens a document: each is read
// or refused, and what was read goes away cleanly (once, and nothing leaks), whatever links the file got wrong:
// objects that take and drop references to an object still being read, objects only a plain pointer refers to,
// point counts beyond the file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
    EXPECT_GE(files, 23);
}

// Every truncation of a document of nested assemblies, instances, a body and a mesh is refused or read, and what
// was read goes away: the instances an assembly's list was reading when the file ended included.
TEST(DamagedDocument, EveryTruncationOfAnAssemblyTreeIsReleased)
{
    using namespace KyModelTest;
    const auto path = std::filesystem::temp_directory_path() / "ky-truncated-tree.kyd";
    {
        auto model = KymModel::CreateModel();
        auto top = model->GetRootInstance()->GetChildAssembly();
        auto sub = model->Create<KymAssembly>();
        auto toSub = model->Create<KymInstance>();
        top->AddChildInstance(toSub, false);
        toSub->SetChildAssembly(sub);
        toSub->SetTransform(Translation(1, 2, 3));
        auto body = model->Create<KymBody>();
        body->AddShape(MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
        for (int i = 0; i < 2; ++i) {
            auto toBody = model->Create<KymInstance>();
            sub->AddChildInstance(toBody, false);
            toBody->SetChildBody(body);
        }
        StoreObject(path.wstring(), *model);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    ASSERT_GT(bytes.size(), 100u);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
        EXPECT_FALSE(KyFuzz::ReadAndRelease(path)) << cut;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_TRUE(KyFuzz::ReadAndRelease(path));
    std::filesystem::remove(path);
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
