// The bounding-point and element collectors.
#include <kymodel/KyaVisitors.h>

#include "ModelFixture.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

intrusive_ptr<KymMesh> ThreePointMesh(KymModel& model, int nExtra = 0)
{
    auto mesh = model.Create<KymMesh>();
    intrusive_ptr<KyaMesh> primitive(new KyaMesh);
    auto vertices = std::make_shared<KyaMeshPrimitive::VertexArray>();
    vertices->push_back(ON_3dPoint(0.1, 0, 0));
    vertices->push_back(ON_3dPoint(0, 1, 0));
    vertices->push_back(ON_3dPoint(0, 0, 1));
    for (int i = 0; i < nExtra; ++i) vertices->push_back(ON_3dPoint(i, i, i));
    primitive->SetVertexArray(vertices);
    mesh->SetPrimitive(primitive);
    return mesh;
}

}  // namespace

TEST(Visitor, BoundingPointsOfOneMeshInSinglePrecision)
{
    auto model = KymModel::CreateModel();
    model->GetWorkBody()->AddShape(ThreePointMesh(*model));
    KyaBoundingPointsCollectVisitor visitor;
    model->Traverse(visitor);
    ASSERT_EQ(visitor.GetPoints().size(), 3u);
    EXPECT_EQ(visitor.GetPoints()[0].x, 0.1f);
}

TEST(Visitor, BodyPlacedTwiceGivesItsPointsPerPlacement)
{
    for (int nExtra : {0, 300}) {  // the second runs the parallel transform
        auto model = KymModel::CreateModel();
        auto assembly = model->GetRootInstance()->GetChildAssembly();
        auto body = model->Create<KymBody>();
        body->AddShape(ThreePointMesh(*model, nExtra));
        for (double x : {10.0, 20.0}) {
            auto instance = model->Create<KymInstance>();
            instance->SetChildBody(body);
            instance->SetTransform(Translation(x, 0, 0));
            assembly->AddChildInstance(instance, false);
        }
        KyaBoundingPointsCollectVisitor visitor;
        model->Traverse(visitor);
        const size_t n = 3 + nExtra;
        ASSERT_EQ(visitor.GetPoints().size(), 2 * n);
        EXPECT_FLOAT_EQ(visitor.GetPoints()[0].x, 10.1f);
        EXPECT_FLOAT_EQ(visitor.GetPoints()[n].x, 20.1f);
        EXPECT_FLOAT_EQ(visitor.GetPoints()[2 * n - 1].x, 20.0f + (nExtra ? nExtra - 1 : 0));
    }
}

namespace {

// A shape that gives a fixed box, or none.
struct BoxShape : KymShape {
    bool bHasBox = true;
    bool CalcBoundingBox(ON_BoundingBox& box) const override
    {
        box = ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3));
        return bHasBox;
    }
    bool Transform(const ON_Xform&, std::set<void*>&) override { return true; }
    void OnTraverseChildren(KyaVisitor&) const override {}
};

}  // namespace

TEST(Visitor, ShapesGiveTheirBoxCornersInIndexOrder)
{
    auto model = KymModel::CreateModel();
    auto shape = model->Create<BoxShape>();
    std::vector<ON_3fPoint> points;
    shape->CollectBoundingPoints(points);
    const std::vector<ON_3fPoint> expected = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0},
                                              {0, 0, 3}, {1, 0, 3}, {0, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(points, expected);
    shape->bHasBox = false;
    points.clear();
    shape->CollectBoundingPoints(points);
    EXPECT_TRUE(points.empty());
}

TEST(Visitor, ElementCollectorFindsMeshesAndProxyMeshes)
{
    auto model = KymModel::CreateModel();
    auto body = model->GetWorkBody();
    auto shape = model->Create<KymMesh>();
    auto proxy = model->Create<KymMesh>();
    body->AddShape(shape);
    body->AddProxyMesh({0.1, 8.0}, proxy);
    KyaElementCollectVisitor<KymMesh> meshes;
    model->Traverse(meshes);
    ASSERT_EQ(meshes.m_elements.size(), 2u);
    EXPECT_EQ(meshes.m_elements[0], shape);
    EXPECT_EQ(meshes.m_elements[1], proxy);
    KyaElementCollectVisitor<KymBody> bodies;
    model->Traverse(bodies);
    EXPECT_EQ(bodies.m_elements.size(), 1u);
}
