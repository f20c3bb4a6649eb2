// Duplication: one copy per source within one map, new identifiers, shared data kept shared.
#include "ModelFixture.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

template <class T>
intrusive_ptr<T> As(intrusive_ptr<KymModelObject> p)
{
    return boost::static_pointer_cast<T>(p);
}

// A mesh shape that refuses to be copied.
struct UncopyableMesh : KymMesh {
    UncopyableMesh() = default;

protected:
    intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap&, intrusive_ptr<KymModel>) const override
    {
        return nullptr;
    }
};

}  // namespace

TEST(Duplication, SharedMaterialIsCopiedOncePerMap)
{
    auto model = KymModel::CreateModel();
    auto material = model->Create<KymMaterial>();
    auto a = model->Create<KymMesh>();
    auto b = model->Create<KymMesh>();
    a->SetMaterial(material);
    b->SetMaterial(material);
    KyuDuplicateMap map;
    auto ca = As<KymMesh>(a->Duplicate(map, model));
    auto cb = As<KymMesh>(b->Duplicate(map, model));
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->GetMaterial(), cb->GetMaterial());
    EXPECT_NE(ca->GetMaterial(), material);
    auto sa = As<KymMesh>(a->Duplicate(model));
    auto sb = As<KymMesh>(b->Duplicate(model));
    EXPECT_NE(sa->GetMaterial(), sb->GetMaterial());
    EXPECT_NE(0, std::memcmp(&sa->GetUUID(), &a->GetUUID(), sizeof(GUID)));
}

TEST(Duplication, BodyPlacedTwiceIsCopiedOnceAndMeshDataStaysShared)
{
    auto source = KymModel::CreateModel();
    auto target = KymModel::CreateModel();
    auto assembly = source->Create<KymAssembly>();
    auto body = source->Create<KymBody>();
    body->SetName(L"part");
    auto m1 = MakeBoxMesh(*source, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    auto m2 = source->Create<KymMesh>();
    m2->SetPrimitive(m1->GetModifiablePrimitive());
    body->AddShape(m1);
    body->AddShape(m2);
    body->AddProxyMesh({0.2, 8.0}, MakeBoxMesh(*source, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    for (int i = 0; i < 2; ++i) {
        auto instance = source->Create<KymInstance>();
        instance->SetChildBody(body);
        instance->SetTransform(Translation(i, 0, 0));
        assembly->AddChildInstance(instance, false);
    }
    auto copy = As<KymAssembly>(assembly->Duplicate(target));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetModel(), target.get());
    ASSERT_EQ(copy->GetChildInstances().size(), 2u);
    auto b1 = copy->GetChildInstances().front()->GetChildBody();
    auto b2 = copy->GetChildInstances().back()->GetChildBody();
    EXPECT_EQ(b1, b2);
    EXPECT_NE(b1, body);
    EXPECT_EQ(b1->GetName(), L"part");
    EXPECT_EQ(b1->GetParentInstances().size(), 2u);
    EXPECT_EQ(b1->GetModel(), target.get());
    ASSERT_EQ(b1->GetShapes().size(), 2u);
    auto c1 = As<KymMesh>(b1->GetShapes().front());
    auto c2 = As<KymMesh>(b1->GetShapes().back());
    EXPECT_EQ(c1->GetPrimitive(), c2->GetPrimitive());
    EXPECT_NE(c1->GetPrimitive(), m1->GetPrimitive());
    EXPECT_EQ(c1->GetParentBody(), b1.get());
    EXPECT_EQ(b1->GetProxyMeshes().size(), 1u);
    EXPECT_EQ(b1->GetProxyMeshes().begin()->second->GetBodyBelongTo(), b1.get());
    EXPECT_EQ(*copy->GetChildInstances().back()->GetTransform(), Translation(1, 0, 0));
}

TEST(Duplication, NullModelCopiesIntoTheSourcesModel)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto copy = body->Duplicate(nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetModel(), model.get());
    EXPECT_TRUE(model->IsRegistered(copy.get()));
}

TEST(Duplication, AChildThatCannotBeCopiedRefusesTheWholeCopy)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    body->AddShape(model->Create<UncopyableMesh>());
    body->AddShape(MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    auto listener = std::make_shared<RecordingListener>();
    model->AddEventListener(listener);
    KyuDuplicateMap map;
    EXPECT_FALSE(body->Duplicate(map, model));
    intrusive_ptr<KymModelObject> recorded;
    EXPECT_FALSE(map.Find(body.get(), recorded));
    // The body copy and the copy of the good shape were made and released again.
    EXPECT_EQ(listener->created.size(), 2u);
    EXPECT_EQ(listener->deleted.size(), 2u);
}
