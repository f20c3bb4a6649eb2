// A box B-rep built, duplicated, stored and loaded back, its back links restored by the
// back-iterator resolver.
#include <kymodel/KyaVisitors.h>
#include <kyrender/KywBackIteratorResolver.h>

#include <set>

#include "BrepFixture.h"
#include "kygeometry/KyaNurbsCurve.h"
#include "kytest/TempDir.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

// Every B-rep object reachable from the body's faces, checked for links that agree on both sides.
struct BrepCensus {
    std::set<const KymLoop*> loops;
    std::set<const KymTEdge*> tedges;
    std::set<const KymEdge*> edges;
    std::set<const KymVertex*> vertices;
    std::set<const void*> geometry;
};

BrepCensus CheckLinks(const KymBody& body)
{
    BrepCensus census;
    for (const auto& shape : body.GetShapes()) {
        auto face = boost::dynamic_pointer_cast<KymFace>(shape);
        EXPECT_TRUE(face);
        if (!face) continue;
        EXPECT_EQ(face->GetBodyBelongTo(), &body);
        const auto surface = face->GetSurface();
        EXPECT_TRUE(surface && surface->GetPrimitive());
        if (!surface) continue;
        EXPECT_EQ(surface->GetFace(), face.get());
        EXPECT_EQ(surface->GetBodyBelongTo(), &body);
        census.geometry.insert(surface->GetPrimitive().get());
        for (const auto& loop : face->GetLoops()) {
            census.loops.insert(loop.get());
            EXPECT_EQ(loop->GetFace(), face.get());
            EXPECT_EQ(loop->GetBodyBelongTo(), &body);
            EXPECT_EQ(loop->GetTEdges().size(), 4u);
            for (const auto& tedge : loop->GetTEdges()) {
                census.tedges.insert(tedge.get());
                EXPECT_EQ(tedge->GetLoop(), loop.get());
                EXPECT_EQ(tedge->GetBodyBelongTo(), &body);
                const auto uv = tedge->GetUVCurve();
                EXPECT_TRUE(uv && uv->GetPrimitive());
                if (uv) {
                    EXPECT_EQ(uv->GetTEdge(), tedge.get());
                    EXPECT_EQ(uv->GetBodyBelongTo(), &body);
                }
                const auto edge = tedge->GetEdge();
                EXPECT_TRUE(edge);
                if (!edge) continue;
                census.edges.insert(edge.get());
                EXPECT_EQ(std::count(edge->GetTEdges().begin(), edge->GetTEdges().end(), tedge.get()), 1);
                EXPECT_EQ(edge->GetBodyBelongTo(), &body);
                EXPECT_EQ(edge->GetCurve()->GetEdge(), edge.get());
                EXPECT_EQ(edge->GetCurve()->GetBodyBelongTo(), &body);
                census.geometry.insert(edge->GetCurve()->GetPrimitive().get());
                for (size_t end = 0; end < 2; ++end) {
                    const auto vertex = edge->GetVertex(end);
                    census.vertices.insert(vertex.get());
                    EXPECT_EQ(std::count(vertex->GetEdges().begin(), vertex->GetEdges().end(), edge.get()), 1);
                    EXPECT_EQ(vertex->GetBodyBelongTo(), &body);
                }
                // The trimming edge runs along its edge the way its flag says.
                const ON_3dPoint start = edge->GetVertex(tedge->IsReverse3D() ? 1 : 0)->GetPoint();
                const ON_3dPoint uvStart = uv->GetPrimitive()->PointAtStart();
                EXPECT_EQ(surface->GetPrimitive()->PointAt(uvStart.x, uvStart.y), start);
            }
        }
    }
    for (const KymEdge* edge : census.edges) EXPECT_EQ(edge->GetTEdges().size(), 2u);
    for (const KymVertex* vertex : census.vertices) EXPECT_EQ(vertex->GetEdges().size(), 3u);
    return census;
}

void ExpectWholeBox(const BrepCensus& census)
{
    EXPECT_EQ(census.loops.size(), 6u);
    EXPECT_EQ(census.tedges.size(), 24u);
    EXPECT_EQ(census.edges.size(), 12u);
    EXPECT_EQ(census.vertices.size(), 8u);
    EXPECT_EQ(census.geometry.size(), 18u);
}

// Records the order in which the resolver finishes the objects.
class RecordingResolver : public KywBackIteratorResolver {
public:
    bool Visit(intrusive_ptr<KymObject> object) override
    {
        const bool bNew = KywBackIteratorResolver::Visit(object);
        if (bNew) order.push_back(object->GetRuntimeClass()->m_lpszClassName);
        return bNew;
    }
    std::vector<std::string> order;
};

class BrepBox : public KyTest::TempDirTest {
protected:
    std::wstring Path() const { return (m_tmp / "box.kyd").wstring(); }

    void Store(KymModel& model) { StoreObject(Path(), model); }
    intrusive_ptr<KymModel> Read() { return LoadObject<KymModel>(Path()).object; }
};

}  // namespace

TEST_F(BrepBox, BuiltLinksHold)
{
    auto model = KymModel::CreateModel();
    KymBody* body = model->GetWorkBody();
    MakeBox(*model, body);
    ExpectWholeBox(CheckLinks(*body));
    ON_BoundingBox box;
    ASSERT_TRUE(body->GetBoundingBox(box, false, false));
    EXPECT_EQ(box.m_min, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 1, 1));
    // Without proxy meshes a face is bounded by its surface.
    ON_BoundingBox fromSurface, fromProxy;
    const auto& face = *body->GetShapes().back();
    ASSERT_TRUE(face.CalcBoundingBox(fromSurface));
    ASSERT_TRUE(face.CalcBoundingBoxFromProxyMesh(fromProxy));
    EXPECT_TRUE(SameBox(fromSurface, fromProxy));
    EXPECT_EQ(fromSurface.m_min.z, 1.0);
}

TEST_F(BrepBox, DuplicateIsAWholeSeparateBox)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    MakeBox(*model, body.get());
    const BrepCensus source = CheckLinks(*body);
    auto copy = boost::static_pointer_cast<KymBody>(body->Duplicate(model));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetShapes().size(), 6u);
    const BrepCensus copied = CheckLinks(*copy);
    ExpectWholeBox(copied);
    for (const KymEdge* edge : copied.edges) EXPECT_EQ(source.edges.count(edge), 0u);
    for (const KymVertex* vertex : copied.vertices) EXPECT_EQ(source.vertices.count(vertex), 0u);
    for (const void* geometry : copied.geometry) EXPECT_EQ(source.geometry.count(geometry), 0u);
    // Moving the copy leaves the source where it was.
    ASSERT_TRUE(copy->Transform(Translation(0, 0, 3)));
    ON_BoundingBox box;
    ASSERT_TRUE(body->GetBoundingBox(box, false, false));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 1, 1));
    ASSERT_TRUE(copy->GetBoundingBox(box, false, false));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 1, 4));
}

TEST_F(BrepBox, StoredAndLoadedWithBackLinksRestored)
{
    auto model = KymModel::CreateModel();
    MakeBox(*model, model->GetWorkBody());
    Store(*model);
    auto loaded = Read();
    ASSERT_TRUE(loaded);
    RecordingResolver resolver;
    loaded->Traverse(resolver);
    KymBody* body = loaded->GetWorkBody();
    ASSERT_TRUE(body);
    ExpectWholeBox(CheckLinks(*body));

    // The walk: face, then its surface (and material), then loops, trimming edges, UV curve, edge, curve, vertices.
    const auto first = std::find(resolver.order.begin(), resolver.order.end(), "KymFace");
    ASSERT_NE(first, resolver.order.end());
    const std::vector<std::string> expected = {"KymFace", "KymSurface", "KymLoop",   "KymTEdge", "KymUVCurve",
                                               "KymEdge", "KymCurve",   "KymVertex", "KymVertex"};
    ASSERT_GE(std::distance(first, resolver.order.end()), static_cast<long>(expected.size()));
    EXPECT_EQ(std::vector<std::string>(first, first + expected.size()), expected);

    // Every restored position addresses its own entry.
    auto face = boost::static_pointer_cast<KymFace>(body->GetShapes().front());
    auto loop = face->GetLoops().front();
    auto tedges = std::vector<intrusive_ptr<KymTEdge>>(loop->GetTEdges().begin(), loop->GetTEdges().end());
    auto edge = tedges[1]->GetEdge();
    loop->EraseTEdge(tedges[1]);
    EXPECT_EQ(loop->GetTEdges().size(), 3u);
    EXPECT_EQ(loop->GetTEdges().front(), tedges[0]);
    tedges[1] = nullptr;
    ASSERT_EQ(edge->GetTEdges().size(), 1u);
    EXPECT_NE(edge->GetTEdges().front()->GetLoop(), loop.get());
    auto vertex = edge->GetVertex(1);
    edge->EraseVertex(1);
    EXPECT_EQ(vertex->GetEdges().size(), 2u);
    EXPECT_EQ(std::count(vertex->GetEdges().begin(), vertex->GetEdges().end(), edge.get()), 0);
    face->EraseLoop(loop);
    EXPECT_TRUE(face->GetLoops().empty());
}

TEST_F(BrepBox, FaceWithTwoLoopsAndEdgeWithOneVertexAtBothEndsComeBack)
{
    auto model = KymModel::CreateModel();
    KymModel& m = *model;
    auto face = m.Create<KymFace>();
    auto surface = m.Create<KymSurface>();
    surface->SetPrimitive(std::make_shared<ON_PlaneSurface>(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1))));
    face->SetSurface(surface);
    auto ring = m.Create<KymEdge>();
    auto curve = m.Create<KymCurve>();
    curve->SetPrimitive(LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    ring->SetCurve(curve);
    auto v = m.Create<KymVertex>();
    ring->SetVertex(0, v);
    ring->SetVertex(1, v);
    for (int i = 0; i < 2; ++i) {
        auto loop = m.Create<KymLoop>();
        auto tedge = m.Create<KymTEdge>();
        tedge->SetEdge(ring);
        tedge->SetDegenerate(i == 1);
        loop->AddTEdge(tedge);
        face->AddLoop(loop);
    }
    model->GetWorkBody()->AddShape(face);
    Store(*model);
    auto loaded = Read();
    KywBackIteratorResolver::Resolve(*loaded);
    auto lface = boost::static_pointer_cast<KymFace>(loaded->GetWorkBody()->GetShapes().front());
    ASSERT_EQ(lface->GetLoops().size(), 2u);
    auto first = lface->GetLoops().front();
    auto second = lface->GetLoops().back();
    EXPECT_FALSE(first->GetTEdges().front()->IsDegenerate());
    EXPECT_TRUE(second->GetTEdges().front()->IsDegenerate());
    lface->EraseLoop(second);
    ASSERT_EQ(lface->GetLoops().size(), 1u);
    EXPECT_EQ(lface->GetLoops().front(), first);

    auto lring = first->GetTEdges().front()->GetEdge();
    auto lv = lring->GetVertex(0);
    ASSERT_EQ(lring->GetVertex(1), lv);
    ASSERT_EQ(lv->GetEdges().size(), 2u);
    lring->EraseVertex(0);
    EXPECT_EQ(lv->GetEdges().size(), 1u);
    lring->EraseVertex(1);
    EXPECT_TRUE(lv->GetEdges().empty());
}

TEST_F(BrepBox, CachedNurbsCurvePrimitivesComeBackAsTheirClassWithCaches)
{
    auto model = KymModel::CreateModel();
    const Box box = MakeBox(*model, model->GetWorkBody());
    // Every edge curve becomes a cached NURBS curve, every trimming curve a cached parameter-plane curve.
    for (const auto& [ends, edge] : box.edges) {
        auto primitive = edge->GetCurve()->GetPrimitive();
        edge->GetCurve()->SetPrimitive(std::make_shared<Ky::KyaNurbsCurve>(1e-3, *primitive, 1.0));
    }
    for (const auto& face : box.faces)
        for (const auto& loop : face->GetLoops())
            for (const auto& tedge : loop->GetTEdges()) {
                auto curve = tedge->GetUVCurve();
                const ON_3dPoint a = curve->GetPrimitive()->PointAtStart(), b = curve->GetPrimitive()->PointAtEnd();
                curve->SetPrimitive(std::make_shared<Ky::KyaNurbsUVCurve>(
                    1e-3, std::vector<ON_2dPoint>{ON_2dPoint(a), ON_2dPoint(b)}, std::vector<double>{0.0, 1.0}));
            }
    Store(*model);
    auto loaded = Read();
    ASSERT_TRUE(loaded);
    KymBody* body = loaded->GetWorkBody();
    ASSERT_TRUE(body);
    int edges = 0, uvCurves = 0;
    for (const auto& shape : body->GetShapes()) {
        auto face = boost::static_pointer_cast<KymFace>(shape);
        for (const auto& loop : face->GetLoops())
            for (const auto& tedge : loop->GetTEdges()) {
                auto uv = Ky::KyaNurbsUVCurve::Cast(tedge->GetUVCurve()->GetPrimitive().get());
                ASSERT_NE(uv, nullptr);
                EXPECT_EQ(uv->GetPolyline().size(), 2u);
                ++uvCurves;
                auto curve = Ky::KyaNurbsCurve::Cast(tedge->GetEdge()->GetCurve()->GetPrimitive().get());
                ASSERT_NE(curve, nullptr);
                ASSERT_EQ(curve->GetPolyline().size(), 2u);
                EXPECT_EQ(curve->GetPolyline().front(), curve->PointAtStart());
                double length = 0.0;
                ASSERT_TRUE(curve->GetLength(&length));
                EXPECT_DOUBLE_EQ(length, 1.0);
                ++edges;
            }
    }
    EXPECT_EQ(edges, 24);
    EXPECT_EQ(uvCurves, 24);
}
