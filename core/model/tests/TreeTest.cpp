// Instances, assemblies, bodies and shapes: lists, parents, boxes and labels.
#include <cmath>

#include "ModelFixture.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

std::vector<KymInstance*> Children(const KymAssembly& a)
{
    std::vector<KymInstance*> v;
    for (const auto& c : a.GetChildInstances()) v.push_back(c.get());
    return v;
}

std::vector<KymShape*> Shapes(const KymBody& b)
{
    std::vector<KymShape*> v;
    for (const auto& s : b.GetShapes()) v.push_back(s.get());
    return v;
}

}  // namespace

TEST(Assembly, AddChildInstanceFrontBackMoveAndReparent)
{
    auto model = KymModel::CreateModel();
    auto a = model->Create<KymAssembly>();
    auto b = model->Create<KymAssembly>();
    auto i1 = model->Create<KymInstance>();
    auto i2 = model->Create<KymInstance>();
    a->AddChildInstance(i1, false);
    a->AddChildInstance(i2, true);
    EXPECT_EQ(Children(*a), (std::vector<KymInstance*>{i2.get(), i1.get()}));
    a->AddChildInstance(i2, false);  // again to its own assembly: moves
    EXPECT_EQ(Children(*a), (std::vector<KymInstance*>{i1.get(), i2.get()}));
    b->AddChildInstance(i1, false);
    EXPECT_EQ(Children(*a), (std::vector<KymInstance*>{i2.get()}));
    EXPECT_EQ(i1->GetParentAssembly(), b.get());
    a->EraseAllChildInstances();
    EXPECT_TRUE(a->GetChildInstances().empty());
    EXPECT_EQ(i2->GetParentAssembly(), nullptr);
}

TEST(Instance, ChildAssemblyReplacesChildBody)
{
    auto model = KymModel::CreateModel();
    auto instance = model->Create<KymInstance>();
    auto body = model->Create<KymBody>();
    auto assembly = model->Create<KymAssembly>();
    instance->SetChildBody(body);
    EXPECT_EQ(body->GetParentInstances().size(), 1u);
    instance->SetChildAssembly(assembly);
    EXPECT_TRUE(body->GetParentInstances().empty());
    EXPECT_FALSE(instance->GetChildBody());
    EXPECT_EQ(assembly->GetParentInstances(), (KymParentInstanceList{instance.get()}));
}

TEST(Instance, DestroyedPlacementLeavesItsBodysParentList)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto keep = model->Create<KymInstance>();
    keep->SetChildBody(body);
    {
        auto gone = model->Create<KymInstance>();
        gone->SetChildBody(body);
        EXPECT_EQ(body->GetParentInstances().size(), 2u);
    }
    EXPECT_EQ(body->GetParentInstances(), (KymParentInstanceList{keep.get()}));
}

TEST(Instance, BoxesOfInvisibleAndRotatedInstances)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    body->AddShape(MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    auto instance = model->Create<KymInstance>();
    instance->SetChildBody(body);
    instance->SetTransform(ON_Xform::RotationTransformation(M_PI / 4, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0)));
    ON_BoundingBox box;
    ASSERT_TRUE(instance->CalcBoundingBox(box, false, false));
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(box.m_min.x, -h, 1e-12);
    EXPECT_NEAR(box.m_max.x, h, 1e-12);
    EXPECT_NEAR(box.m_min.y, 0.0, 1e-12);
    EXPECT_NEAR(box.m_max.y, 2 * h, 1e-12);
    instance->SetVisible(false);
    EXPECT_FALSE(instance->CalcBoundingBox(box, true, false));
    EXPECT_TRUE(instance->CalcBoundingBox(box, false, false));
    auto assembly = model->Create<KymAssembly>();
    assembly->AddChildInstance(instance, false);
    EXPECT_FALSE(assembly->CalcBoundingBox(box, true, false));
}

TEST(Body, AddInsertAndEraseShapes)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto other = model->Create<KymBody>();
    auto s1 = model->Create<KymMesh>();
    auto s2 = model->Create<KymMesh>();
    auto s3 = model->Create<KymMesh>();
    other->AddShape(s1);
    body->AddShape(s1);  // moves
    EXPECT_TRUE(other->GetShapes().empty());
    EXPECT_EQ(s1->GetBodyBelongTo(), body.get());
    EXPECT_TRUE(body->InsertShape(s2, s1, false));
    EXPECT_TRUE(body->InsertShape(s3, nullptr, true));
    EXPECT_EQ(Shapes(*body), (std::vector<KymShape*>{s3.get(), s1.get(), s2.get()}));
    EXPECT_EQ(s1->GetNextShape(), s2);
    EXPECT_EQ(s1->GetPrevShape(), s3);
    EXPECT_FALSE(s2->GetNextShape());
    EXPECT_FALSE(s3->GetPrevShape());
    auto foreign = model->Create<KymMesh>();
    other->AddShape(foreign);
    EXPECT_FALSE(body->InsertShape(model->Create<KymMesh>(), foreign, true));
    body->EraseShape(s1);
    EXPECT_EQ(s1->GetParentBody(), nullptr);
    EXPECT_EQ(s1->GetBodyBelongTo(), nullptr);
    EXPECT_FALSE(s1->GetNextShape());
    EXPECT_EQ(Shapes(*body), (std::vector<KymShape*>{s3.get(), s2.get()}));
}

TEST(Body, ProxyMeshLookupTakesTheCoarsestFineEnough)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto fine = model->Create<KymMesh>();
    auto coarse = model->Create<KymMesh>();
    body->AddProxyMesh({0.1, 8.0}, fine);
    body->AddProxyMesh({0.5, 8.0}, coarse);
    EXPECT_EQ(fine->GetBodyBelongTo(), body.get());
    EXPECT_EQ(fine->GetParentBody(), nullptr);
    std::pair<ProxyMeshMapKey, intrusive_ptr<KymMesh>> found{{0, 0}, nullptr};
    ASSERT_TRUE(body->FindProxyMeshOfSatisfyTolerance({0.3, 8.0}, found));
    EXPECT_EQ(found.second, fine);
    EXPECT_FALSE(body->FindProxyMeshOfSatisfyTolerance({0.05, 8.0}, found));
    EXPECT_FALSE(body->FindProxyMeshOfSatisfyTolerance({0.5, 4.0}, found));
    auto replacement = model->Create<KymMesh>();
    body->AddProxyMesh({0.5, 8.0}, replacement);
    EXPECT_EQ(body->GetProxyMeshes().size(), 2u);
    EXPECT_EQ(body->GetProxyMeshes().rbegin()->second, replacement);
    body->RemoveProxyMesh(fine);
    EXPECT_EQ(fine->GetBodyBelongTo(), nullptr);
    EXPECT_EQ(body->GetProxyMeshes().size(), 1u);
}

TEST(Body, VisibleOnlyBoxesAndInvalidationByAShapeChange)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto a = MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    auto b = MakeBoxMesh(*model, ON_3dPoint(2, 2, 2), ON_3dPoint(3, 3, 3));
    body->AddShape(a);
    body->AddShape(b);
    ON_BoundingBox all, visible;
    ASSERT_TRUE(body->GetBoundingBox(all, false, false));
    ASSERT_TRUE(body->GetBoundingBox(visible, true, false));
    EXPECT_TRUE(SameBox(all, visible));
    b->SetVisible(false);
    ASSERT_TRUE(body->GetBoundingBox(visible, true, false));
    EXPECT_EQ(visible.m_max, ON_3dPoint(1, 1, 1));
    a->SetVisible(false);
    EXPECT_FALSE(body->GetBoundingBox(visible, true, false));

    // A change behind the counters stays unseen until a shape reports one.
    ASSERT_TRUE(body->GetBoundingBox(all, false, false));
    intrusive_ptr<KyaMesh> primitive(const_cast<KyaMesh*>(a->GetPrimitive().get()));
    primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)));
    ASSERT_TRUE(body->GetBoundingBox(all, false, false));
    EXPECT_EQ(all.m_min, ON_3dPoint(0, 0, 0));
    a->SetColor(ON_Color(1, 1, 1));
    ASSERT_TRUE(body->GetBoundingBox(all, false, false));
    EXPECT_EQ(all.m_min, ON_3dPoint(-1, -1, -1));
}

TEST(Body, TransformMovesSharedMeshDataOnce)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto a = MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    auto b = model->Create<KymMesh>();
    b->SetPrimitive(a->GetModifiablePrimitive());
    body->AddShape(a);
    body->AddShape(b);
    const auto bCount = b->GetPrimitiveChangedCount();
    EXPECT_TRUE(body->Transform(Translation(5, 0, 0)));
    ON_BoundingBox box;
    ASSERT_TRUE(a->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(5, 0, 0));
    EXPECT_EQ(b->GetPrimitiveChangedCount(), bCount);
}

TEST(Body, ABodyWithoutFacesTessellatesToNothing)
{
    // Only B-rep faces are tessellated: a body of mesh shapes gives no mesh.
    auto model = KymModel::CreateModel();
    model->GetWorkBody()->AddShape(MakeBoxMesh(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    EXPECT_FALSE(model->GetWorkBody()->Tessellate(0.1, 0.5, 8.0, nullptr));
}

TEST(Shape, DefaultsLabelsAndLastDrawer)
{
    auto model = KymModel::CreateModel();
    auto mesh = model->Create<KymMesh>();
    EXPECT_EQ(mesh->GetColor(), ON_Color(0, 255, 0, 255));
    EXPECT_TRUE(mesh->IsVisible());
    EXPECT_EQ(mesh->GetParentBody(), nullptr);
    EXPECT_FALSE(mesh->GetNextShape());
    const std::wstring label = mesh->GetLabelName();
    ASSERT_EQ(label.size(), 4u + 2u + 36u);
    EXPECT_EQ(label.substr(0, 6), L"Mesh: ");
    EXPECT_EQ(label[6 + 8], L'-');
    EXPECT_EQ(label.find_first_of(L"ABCDEF"), std::wstring::npos);
    mesh->SetName(L"named");
    EXPECT_EQ(mesh->GetLabelName(), L"named");
    EXPECT_EQ(model->GetWorkBody()->GetLabelName().substr(0, 6), L"Body: ");

    int drawer = 0;
    const auto count = mesh->GetChangedCount();
    mesh->SetLastDrawer(&drawer, 5);
    EXPECT_TRUE(mesh->IsEqualLastDrawer(&drawer, 5));
    EXPECT_FALSE(mesh->IsEqualLastDrawer(&drawer, 6));
    EXPECT_EQ(mesh->GetChangedCount(), count);
}

TEST(Shape, MeshWithoutPrimitiveHasNoBoxAndTransformsTrivially)
{
    auto model = KymModel::CreateModel();
    auto mesh = model->Create<KymMesh>();
    ON_BoundingBox box;
    EXPECT_FALSE(mesh->CalcBoundingBox(box));
    std::vector<ON_3fPoint> points;
    mesh->CollectBoundingPoints(points);
    EXPECT_TRUE(points.empty());
    std::set<void*> visited;
    EXPECT_TRUE(mesh->Transform(Translation(1, 0, 0), visited));
}
