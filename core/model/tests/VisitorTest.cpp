// The bounding-point and element collectors.
#include <kymodel/KyaVisitors.h>

#include <algorithm>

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

namespace {

// root ─ a ┬ b (body 1)
//          ├ hidden ─ c (body 2)
//          └ d (body 1 again)
struct BodyTree {
    intrusive_ptr<KymModel> model = KymModel::CreateModel();
    intrusive_ptr<KymInstance> root = model->GetRootInstance();
    intrusive_ptr<KymInstance> a = Assembled(root);
    intrusive_ptr<KymBody> body1 = model->Create<KymBody>();
    intrusive_ptr<KymBody> body2 = model->Create<KymBody>();
    intrusive_ptr<KymInstance> b = Holding(a, body1);
    intrusive_ptr<KymInstance> hidden = Assembled(a);
    intrusive_ptr<KymInstance> c = Holding(hidden, body2);
    intrusive_ptr<KymInstance> d = Holding(a, body1);

    BodyTree()
    {
        hidden->SetVisible(false);
        body1->AddShape(model->Create<KymMesh>());
    }
    intrusive_ptr<KymInstance> Assembled(const intrusive_ptr<KymInstance>& parent)
    {
        auto instance = model->Create<KymInstance>();
        instance->SetChildAssembly(model->Create<KymAssembly>());
        parent->GetChildAssembly()->AddChildInstance(instance, false);
        return instance;
    }
    intrusive_ptr<KymInstance> Holding(const intrusive_ptr<KymInstance>& parent, const intrusive_ptr<KymBody>& body)
    {
        auto instance = model->Create<KymInstance>();
        instance->SetChildBody(body);
        parent->GetChildAssembly()->AddChildInstance(instance, false);
        return instance;
    }
};

using Path = KyaBodyCollectVisitor::InstancePath;

}  // namespace

TEST(Visitor, BodyCollectorGivesEachBodyWithThePathFromTheStartToItsHolder)
{
    BodyTree t;
    // The model's work body hangs under the root, before the assembly.
    const intrusive_ptr<KymBody> work(t.model->GetWorkBody());
    ASSERT_EQ(work->GetParentInstances().size(), 1u);
    const intrusive_ptr<KymInstance> holder(work->GetParentInstances().front());
    struct Case {
        bool visibleOnly;
        intrusive_ptr<KymInstance> start;
        std::vector<std::pair<intrusive_ptr<KymBody>, Path>> expected;
    };
    const Case cases[] = {
        {true, t.root, {{work, {t.root, holder}}, {t.body1, {t.root, t.a, t.b}}, {t.body1, {t.root, t.a, t.d}}}},
        {false,
         t.root,
         {{work, {t.root, holder}},
          {t.body1, {t.root, t.a, t.b}},
          {t.body2, {t.root, t.a, t.hidden, t.c}},
          {t.body1, {t.root, t.a, t.d}}}},
        {false, t.a, {{t.body1, {t.a, t.b}}, {t.body2, {t.a, t.hidden, t.c}}, {t.body1, {t.a, t.d}}}},
        // A walk that starts at a hidden instance finds nothing in visible-only mode.
        {true, t.hidden, {}},
        {false, t.hidden, {{t.body2, {t.hidden, t.c}}}},
        {true, t.d, {{t.body1, {t.d}}}},
    };
    for (const Case& c : cases) {
        KyaBodyCollectVisitor::Result result;
        KyaBodyCollectVisitor visitor(c.visibleOnly, &result);
        c.start->Traverse(visitor);
        EXPECT_EQ(result, c.expected) << "visible only " << c.visibleOnly;
        EXPECT_TRUE(visitor.m_path.empty());
    }
}

TEST(Visitor, BodyCollectorKeepsTheCallersPrefixAndDoesNotEnterBodies)
{
    BodyTree t;
    KyaBodyCollectVisitor::Result result;
    KyaBodyCollectVisitor visitor(true, &result, Path{t.root});
    t.a->Traverse(visitor);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].second, (Path{t.root, t.a, t.b}));
    EXPECT_EQ(visitor.m_path, Path{t.root});

    // The walk stops at the body: its mesh shape is not reached. From the model, the work body comes with its holder.
    struct Counting : KyaVisitor {
        KyaBodyCollectVisitor inner;
        int meshes = 0;
        explicit Counting(KyaBodyCollectVisitor::Result* r) : inner(false, r) {}
        bool Visit(intrusive_ptr<KymObject> o) override
        {
            if (IsKindOfModelClass(*o, RUNTIME_CLASS(KymMesh))) ++meshes;
            return inner.Visit(o);
        }
        void Leave(intrusive_ptr<KymObject> o) override { inner.Leave(o); }
    };
    KyaBodyCollectVisitor::Result all;
    Counting counting(&all);
    t.model->Traverse(counting);
    EXPECT_EQ(counting.meshes, 0);
    const auto work =
        std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.first.get() == t.model->GetWorkBody(); });
    ASSERT_NE(work, all.end());
    ASSERT_EQ(work->second.size(), 2u);
    EXPECT_EQ(work->second.front(), t.root);
    EXPECT_EQ(work->second.back()->GetChildBody().get(), t.model->GetWorkBody());
}
