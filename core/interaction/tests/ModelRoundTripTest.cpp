// A model stored in a document archive and loaded back, finished by the back-iterator resolver.
#include <gtest/gtest.h>

#include <KymArchive.h>
#include <afxwin.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymUserObject.h>
#include <kyrender/KywBackIteratorResolver.h>
#include <kyrender/KywSerializeStack.h>

#include <functional>

#include "kytest/TempDir.h"

using namespace Ky;
using boost::intrusive_ptr;

namespace {

// Store and Read share a single path in the temporary folder, and creating the file truncates it,
// so each Store replaces the previous document. Tests may edit the file between the two calls.
class RoundTrip : public KyTest::TempDirTest {
protected:
    std::wstring Path() const { return (m_tmp / "model.kyd").wstring(); }

    void Store(KymModel& model)
    {
        CFile file(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
        // The archive is declared after the file and so is destroyed before it. bNoFlushOnDelete
        // keeps the destructor from writing buffered data if WriteObject throws; on the normal
        // path Close does the flush.
        KymArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.WriteObject(&model);
        ar.Close();
    }

    // The model as read, not yet finished by the resolver.
    intrusive_ptr<KymModel> Read()
    {
        CFile file(Path().c_str(), CFile::modeRead);
        KymArchive ar(&file, CArchive::load);
        KymModel* pModel = nullptr;
        ar >> pModel;
        ar.Close();
        // The archive yields a raw pointer, and the intrusive_ptr adds the reference that keeps
        // the model alive for the caller.
        return intrusive_ptr<KymModel>(pModel);
    }

    // Read followed by the resolver, which restores the list positions that objects keep in their
    // parents. Erasing children, shapes or user objects depends on them, so tests that go on to
    // use the model call this rather than Read.
    intrusive_ptr<KymModel> Load()
    {
        auto model = Read();
        KywBackIteratorResolver::Resolve(*model);
        return model;
    }
};

// A cube with one corner at the origin, so size 2 spans (0,0,0) to (2,2,2). The mesh belongs to no
// body until the caller adds it as a shape or a proxy.
intrusive_ptr<KymMesh> MakeBoxMesh(KymModel& model, double size)
{
    auto mesh = model.Create<KymMesh>();
    intrusive_ptr<KyaMesh> primitive(new KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(size, size, size)));
    mesh->SetPrimitive(primitive);
    return mesh;
}

// Records which objects were visited, to see that loading finished every one.
struct Collect : KyaVisitor {
    std::vector<const KymObject*> objects;
    bool Visit(intrusive_ptr<KymObject> o) override
    {
        objects.push_back(o.get());
        return true;
    }
    void Leave(intrusive_ptr<KymObject>) override {}
};

}  // namespace

TEST_F(RoundTrip, ModelOfInstancesAssembliesBodiesAndMeshesLoadsBackEqual)
{
    auto model = KymModel::CreateModel();
    model->SetName(L"Gearbox");
    auto assembly = model->GetRootInstance()->GetChildAssembly();
    auto body = model->Create<KymBody>();
    body->SetName(L"Shaft");
    auto mesh = MakeBoxMesh(*model, 2.0);
    mesh->SetName(L"shaft mesh");
    // Set to the opposite of the default, so that a flag lost in storing would show.
    mesh->SetVisible(false);
    mesh->SetColor(ON_Color(10, 20, 30, 0));
    mesh->SetMaterial(model->Create<KymMaterial>());
    mesh->SetTexture(model->Create<KymFileTexture>());
    body->AddShape(mesh);
    body->AddProxyMesh(ProxyMeshMapKey(0.5, 8.0), MakeBoxMesh(*model, 1.0));
    // Both instances place the same body, at x = 0 and x = 10. With the default child that every
    // new model has, the root assembly ends up with three children.
    for (double x : {0.0, 10.0}) {
        auto instance = model->Create<KymInstance>();
        instance->SetTransform(ON_Xform::TranslationTransformation(x, 0, 0));
        instance->SetChildBody(body);
        assembly->AddChildInstance(instance, false);
    }
    auto user = model->Create<KymUserObject>();
    model->AddUserObject(user);
    ON_BoundingBox before;
    ASSERT_TRUE(model->GetBoundingBox(before, false, false));

    Store(*model);
    auto loaded = Load();

    EXPECT_EQ(loaded->GetName(), L"Gearbox");
    // The identity survives along with the content: a loaded model carries the stored GUID, not a
    // new one.
    EXPECT_EQ(0, std::memcmp(&loaded->GetUUID(), &model->GetUUID(), sizeof(GUID)));
    auto loadedAssembly = loaded->GetRootInstance()->GetChildAssembly();
    ASSERT_EQ(loadedAssembly->GetChildInstances().size(), 3u);
    // Skips the default child, whose body is the work body, so that the iterator stands on the
    // instance at x = 0 and its successor on the one at x = 10.
    auto it = std::next(loadedAssembly->GetChildInstances().begin());
    auto b1 = (*it)->GetChildBody();
    auto b2 = (*std::next(it))->GetChildBody();
    ASSERT_TRUE(b1);
    EXPECT_EQ(b1, b2);  // one body placed twice stays one object
    // An instance without a transform comes back without one, not with an identity matrix.
    EXPECT_FALSE(loaded->GetRootInstance()->GetTransform());
    ASSERT_TRUE((*std::next(it))->GetTransform());
    EXPECT_EQ(*(*std::next(it))->GetTransform(), ON_Xform::TranslationTransformation(10, 0, 0));
    EXPECT_EQ(b1->GetName(), L"Shaft");
    EXPECT_EQ(b1->GetParentInstances().size(), 2u);
    EXPECT_EQ(loaded->GetWorkBody(), loadedAssembly->GetChildInstances().front()->GetChildBody().get());
    ASSERT_EQ(b1->GetShapes().size(), 1u);
    auto loadedMesh = boost::static_pointer_cast<KymMesh>(b1->GetShapes().front());
    EXPECT_EQ(loadedMesh->GetName(), L"shaft mesh");
    EXPECT_FALSE(loadedMesh->IsVisible());
    EXPECT_EQ(loadedMesh->GetColor(), ON_Color(10, 20, 30, 0));
    EXPECT_EQ(loadedMesh->GetParentBody(), b1.get());
    EXPECT_EQ(loadedMesh->GetBodyBelongTo(), b1.get());
    ASSERT_TRUE(loadedMesh->GetMaterial());
    EXPECT_FALSE(loadedMesh->GetTexture());  // textures are not stored
    EXPECT_EQ(*loadedMesh->GetMaterial()->GetPrimitive(0), *mesh->GetMaterial()->GetPrimitive(0));
    ASSERT_EQ(b1->GetProxyMeshes().size(), 1u);
    EXPECT_EQ(b1->GetProxyMeshes().begin()->first.m_dFirst, 0.5);
    // A proxy mesh names the body as its owner although it is not among the shapes, whose count
    // above stays 1.
    EXPECT_EQ(b1->GetProxyMeshes().begin()->second->GetBodyBelongTo(), b1.get());
    ASSERT_EQ(loaded->GetUserObjects().size(), 1u);
    EXPECT_EQ(loaded->GetUserObjects().front()->GetParentModel(), loaded.get());

    ON_BoundingBox after;
    ASSERT_TRUE(loaded->GetBoundingBox(after, false, false));
    EXPECT_EQ(after.m_min, before.m_min);
    EXPECT_EQ(after.m_max, before.m_max);

    // Restored list positions work: erase and move through them.
    (*it)->EraseChild();
    EXPECT_EQ(b1->GetParentInstances().size(), 1u);
    loaded->EraseUserObject(loaded->GetUserObjects().front());
    EXPECT_TRUE(loaded->GetUserObjects().empty());
    b1->EraseShape(loadedMesh);
    EXPECT_TRUE(b1->GetShapes().empty());

    // Every loaded object is registered and finished: a change now reaches the model.
    Collect all;
    loaded->Traverse(all);
    const auto count = loaded->GetChangedCount();
    // loadedMesh still holds a reference, so the mesh outlives its removal from the body. It also
    // keeps its link to the model, and one rename raises the count by exactly one.
    loadedMesh->SetName(L"x");
    EXPECT_EQ(loaded->GetChangedCount(), count + 1);
}

TEST_F(RoundTrip, StoringTellsListenersOfEveryObjectAgain)
{
    auto model = KymModel::CreateModel();
    struct Counter : KymModelEventListener {
        int created = 0;
        void OnCreateModelObject(KymModelObject*) override { ++created; }
    };
    auto counter = std::make_shared<Counter>();
    // Added after CreateModel, so the events of building the default objects are not counted.
    model->AddEventListener(counter);
    const auto count = model->GetChangedCount();
    Store(*model);
    // A default model has a root instance, its assembly, one child instance and that child's work
    // body, which makes four. Each also raises the change count, so storing is not neutral for
    // code that watches GetChangedCount.
    EXPECT_EQ(counter->created, 4);
    EXPECT_EQ(model->GetChangedCount(), count + 4);
}

TEST_F(RoundTrip, ObjectReleasedBeforeTheLoadFinishedIsNotReported)
{
    auto model = KymModel::CreateModel();
    Store(*model);
    // Read rather than Load, because Load would run the resolver and finish the objects.
    auto loaded = Read();
    struct Deleted : KymModelEventListener {
        int deleted = 0;
        void OnDeleteModelObject(KymModelObject*) override { ++deleted; }
    };
    // The test holds its own reference to the listener, so the counter can still be read after the
    // model is gone.
    auto listener = std::make_shared<Deleted>();
    loaded->AddEventListener(listener);
    loaded.reset();  // dropped before the resolver ran: nothing is finished yet
    EXPECT_EQ(listener->deleted, 0);
}

namespace {

// Carries the work to the thread through its single void pointer. Store and Load are protected
// members of the fixture, so the free thread function gets them as callables; equal starts false,
// so a thread that stops early fails the test.
struct DeepChainJob {
    int depth = 0;
    bool equal = false;
    std::function<void(KymModel&)> store;
    std::function<intrusive_ptr<KymModel>()> load;
};

// Counts assemblies by following the last child in a loop, so the check itself needs no deep
// stack. In a new model the last child holds a body and no assembly, which gives 1; each added
// level is appended after it and adds one more.
int ChainDepth(const KymModel& model)
{
    int depth = 0;
    for (auto assembly = model.GetRootInstance()->GetChildAssembly(); assembly;) {
        ++depth;
        const auto& children = assembly->GetChildInstances();
        assembly = children.empty() ? nullptr : children.back()->GetChildAssembly();
    }
    return depth;
}

UINT RunDeepChain(LPVOID param)
{
    auto& job = *static_cast<DeepChainJob*>(param);
    {
        auto model = KymModel::CreateModel();
        auto assembly = model->GetRootInstance()->GetChildAssembly();
        // Starts at 1 because the root assembly is the first link: a depth of 20000 takes 19999
        // new pairs of instance and assembly.
        for (int i = 1; i < job.depth; ++i) {
            auto instance = model->Create<KymInstance>();
            auto child = model->Create<KymAssembly>();
            instance->SetChildAssembly(child);
            assembly->AddChildInstance(instance, false);
            assembly = child;
        }
        job.store(*model);
        auto loaded = job.load();
        job.equal = ChainDepth(*loaded) == job.depth && ChainDepth(*model) == job.depth;
    }  // the chains die here too, recursing as deep as they were built
    return 0;
}

}  // namespace

TEST_F(RoundTrip, DeepChainStoresAndLoadsOnTheSerializeStack)
{
    DeepChainJob job;
    job.depth = 20000;
    job.store = [this](KymModel& m) { Store(m); };
    job.load = [this] { return Load(); };
    // Created suspended so that m_bAutoDelete can be cleared before the thread runs; otherwise the
    // thread object could delete itself before the wait and the delete below. The job lives on
    // this stack, so the test must wait before it reads the result or returns.
    CWinThread* thread =
        AfxBeginThread(&RunDeepChain, &job, THREAD_PRIORITY_NORMAL, KywSerializeThreadStackSize, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    thread->KyWaitForExit();
    delete thread;
    EXPECT_TRUE(job.equal);
}

namespace {

// Rewrites the schema of every stored model class record (0xFFFF, schema, length, "Kym...") and
// replaces the last `from` by `to` in the stream: old documents lack the fields that came later.
void MakeOldDocument(const std::wstring& path, std::uint16_t schema, const std::string& from, const std::string& to)
{
    std::string bytes;
    {
        CFile file(path.c_str(), CFile::modeRead);
        bytes.resize(static_cast<size_t>(file.GetLength()));
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    // The bound of nine covers what is compared: two tag bytes, two of schema, two of length and
    // the three letters "Kym".
    for (size_t i = 0; i + 9 <= bytes.size(); ++i) {
        // Matches only records that still carry schema 16, stored low byte first as 10 00. A
        // second call on the same file therefore leaves the rewritten schemas alone and just does
        // its replacement. The explicit length 4 is needed because the literal contains a zero
        // byte.
        if (bytes.compare(i, 4, std::string("\xFF\xFF\x10\x00", 4)) == 0 && bytes.compare(i + 6, 3, "Kym") == 0) {
            bytes[i + 2] = static_cast<char>(schema & 0xFF);
            bytes[i + 3] = static_cast<char>(schema >> 8);
        }
    }
    if (!from.empty()) {
        const size_t at = bytes.rfind(from);  // the last: objects stored last sit deepest
        // Stops here when the pattern is absent, since replacing at npos would throw. The file is
        // then left as it was.
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, from.size(), to);
    }
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

}  // namespace

TEST_F(RoundTrip, ShapeFieldsFollowTheStoredSchema)
{
    // The name L"named" as stored (64-bit length, UTF-16), then the visible flag (false).
    const std::string name("\x05\0\0\0\0\0\0\0n\0a\0m\0e\0d\0", 18);
    const std::string flag("\0", 1);
    struct Case {
        std::uint16_t schema;
        std::string stored;  // what is left of the name and the flag
        bool bName, bFlag;
    };
    // Schema 14 has neither field, 15 only the name, 16 both. Schemas 5 and 25 also read both, so
    // the rule is not a plain "15 or later". For schema 14 all 19 bytes are cut out, and the shape
    // loads with an empty name and visible.
    for (const Case& c : {Case{14, "", false, false}, Case{15, name, true, false}, Case{16, name + flag, true, true},
                          Case{5, name + flag, true, true}, Case{25, name + flag, true, true}}) {
        SCOPED_TRACE(c.schema);
        auto model = KymModel::CreateModel();
        auto shape = model->Create<KymMesh>();
        shape->SetName(L"named");
        // Hidden, because a missing flag loads as visible and the two cases could not be told
        // apart otherwise.
        shape->SetVisible(false);
        model->GetWorkBody()->AddShape(shape);
        Store(*model);
        MakeOldDocument(Path(), c.schema, name + flag, c.stored);
        auto loaded = Load();
        auto body = loaded->GetWorkBody();
        ASSERT_EQ(body->GetShapes().size(), 1u);
        const auto& loadedShape = body->GetShapes().front();
        EXPECT_EQ(loadedShape->GetName(), c.bName ? L"named" : L"");
        EXPECT_EQ(loadedShape->IsVisible(), !c.bFlag);
    }
}

TEST_F(RoundTrip, OldProxyMeshEntriesGetTheDefaultSecondKey)
{
    auto model = KymModel::CreateModel();
    // The second key, 3.0, differs from the default of 8.0, so the 8.0 expected below cannot have
    // come from the file.
    model->GetWorkBody()->AddProxyMesh(ProxyMeshMapKey(0.25, 3.0), model->Create<KymMesh>());
    Store(*model);
    auto asBytes = [](double d) { return std::string(reinterpret_cast<const char*>(&d), 8); };
    // Schema 13: one double per entry, and the proxy mesh's shape part ends before the name and
    // the flag (null parent body, empty name, visible; then null material, null primitive).
    const std::string shapeTail = std::string(2, '\0') + std::string(8, '\0') + "\x01" + std::string(4, '\0');
    // Rewrites the schemas to 13 and shortens the 16-byte key to its first 8 bytes.
    MakeOldDocument(Path(), 13, asBytes(0.25) + asBytes(3.0), asBytes(0.25));
    // The schemas are already 13, so this call only cuts the tail from 15 bytes to 6: three null
    // tags of two bytes each, for the parent body, material and primitive. The name length and the
    // flag, nine bytes, drop out.
    MakeOldDocument(Path(), 13, shapeTail, std::string(6, '\0'));
    auto loaded = Load();
    const auto& proxies = loaded->GetWorkBody()->GetProxyMeshes();
    ASSERT_EQ(proxies.size(), 1u);
    EXPECT_EQ(proxies.begin()->first.m_dFirst, 0.25);
    EXPECT_EQ(proxies.begin()->first.m_dSecond, 8.0);
    EXPECT_EQ(proxies.begin()->second->GetBodyBelongTo(), loaded->GetWorkBody());
}

TEST_F(RoundTrip, TruncatedDocumentFailsCleanly)
{
    {
        auto model = KymModel::CreateModel();
        auto body = model->GetWorkBody();
        auto mesh = model->Create<KymMesh>();
        mesh->SetMaterial(model->Create<KymMaterial>());
        body->AddShape(mesh);
        Store(*model);
    }
    std::string bytes;
    {
        CFile file(Path().c_str(), CFile::modeRead);
        bytes.resize(static_cast<size_t>(file.GetLength()));
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    // Cuts at a quarter, at half and three bytes before the end; the last shows that even a
    // document complete but for its tail is refused.
    for (size_t keep : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(keep);
        {
            CFile file(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
            file.Write(bytes.data(), static_cast<UINT>(keep));
        }
        bool bThrew = false;
        try {
            // Reading past the end makes the archive throw, so no model is returned and the
            // resolver is not involved. The exception is caught by hand because the handler must
            // delete it, which EXPECT_THROW would not do.
            Read();
        } catch (CArchiveException* e) {
            bThrew = true;
            e->Delete();
        }
        EXPECT_TRUE(bThrew);
    }
}
