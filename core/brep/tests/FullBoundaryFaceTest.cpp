/*
 * Builds a one-loop face that covers a whole surface with CreateFullBoundaryFace and checks its
 * topology against a table. A boundary has four sides, and each side becomes one trimming edge
 * even where the surface closes on itself or shrinks to a pole. A closed direction makes two
 * opposite sides share one edge, and a pole leaves a side without an edge. The second test checks
 * that the face keeps its own copy of the surface.
 */
#include <kybrep/FullBoundaryFace.h>
#include <kybrep/UVLoopValidation.h>

#include <functional>
#include <set>
#include <string>

#include "PolygonFaces.h"
#include "SampleSurfaces.h"

namespace {

using namespace KyBrepTest;

// Expected topology of one surface. Own edges, shared sides and degenerate sides add up to the
// four sides: the cylinder has 3 + 1 + 0, the sphere 1 + 1 + 2.
struct BoundaryCase {
    std::string name;
    std::function<std::shared_ptr<ON_NurbsSurface>()> surface;
    size_t vertices;
    size_t edges;
    std::set<int> degenerate;    // sides without edge
    std::map<int, int> sharing;  // side -> the side whose edge it uses reversed
};

TEST(FullBoundaryFace, Surfaces)
{
    // The sharing map reads {3, 1} as side 3 running back along the edge of side 1. The torus
    // closes both ways, so all its corners meet in one vertex and two edges remain.
    const std::vector<BoundaryCase> cases = {
        {"plane", [] { return PlaneSurface(3, 2); }, 4, 4, {}, {}},
        {"cylinder", [] { return CylinderSurface(2, 5); }, 2, 3, {}, {{3, 1}}},
        {"sphere", [] { return SphereSurface(2); }, 2, 1, {0, 2}, {{3, 1}}},
        {"torus", [] { return TorusSurface(3, 1); }, 1, 2, {}, {{2, 0}, {3, 1}}},
    };
    for (BoundaryCase const& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = c.surface();
        ASSERT_TRUE(surface);
        auto model = Ky::KymModel::CreateModel();
        intrusive_ptr<Ky::KymFace> face;
        ASSERT_TRUE(Ky::CreateFullBoundaryFace(*surface, model, face));
        ASSERT_TRUE(face);
        ASSERT_EQ(face->GetLoops().size(), 1u);
        auto loop = face->GetLoops().front();
        std::vector<intrusive_ptr<Ky::KymTEdge>> tedges(loop->GetTEdges().begin(), loop->GetTEdges().end());
        ASSERT_EQ(tedges.size(), 4u);

        std::set<Ky::KymEdge*> edges;
        std::set<Ky::KymVertex*> vertices;
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(side);
            auto const& tedge = tedges[side];
            // Being degenerate and having no edge must go together, since the branch on GetEdge()
            // below treats a missing edge as a pole.
            EXPECT_EQ(tedge->IsDegenerate(), c.degenerate.count(side) == 1);
            EXPECT_EQ(tedge->GetEdge() == nullptr, tedge->IsDegenerate());
            ASSERT_TRUE(tedge->GetUVCurve());
            auto uv = tedge->GetUVCurve()->GetPrimitive();
            EXPECT_EQ(uv->Domain(), ON_Interval(0.0, 1.0));
            if (auto shared = c.sharing.find(side); shared != c.sharing.end()) {
                EXPECT_EQ(tedge->GetEdge(), tedges[shared->second]->GetEdge());
                EXPECT_TRUE(tedge->IsReverse3D());
            } else {
                EXPECT_FALSE(tedge->IsReverse3D());
            }
            if (auto edge = tedge->GetEdge()) {
                edges.insert(edge.get());
                for (size_t i = 0; i < 2; ++i) vertices.insert(edge->GetVertex(i).get());
                // The edge's curve runs from its vertex 0 to its vertex 1 on the surface's side.
                auto curve = edge->GetCurve()->GetPrimitive();
                EXPECT_LT(curve->PointAtStart().DistanceTo(edge->GetVertex(0)->GetPoint()), 1e-12);
                EXPECT_LT(curve->PointAtEnd().DistanceTo(edge->GetVertex(1)->GetPoint()), 1e-12);
                // The UV curve follows the loop, not the edge. On a reversed side its start
                // therefore belongs to the edge's vertex 1, which TEdgeVertex picks from the
                // reverse flag.
                const ON_3dPoint uvStart = uv->PointAtStart();
                const ON_3dPoint onSurface = surface->PointAt(uvStart.x, uvStart.y);
                EXPECT_LT(onSurface.DistanceTo(TEdgeVertex(*tedge, false)->GetPoint()), 1e-9);
            } else {
                // A pole: the side's two corners are one point.
                const ON_3dPoint a = uv->PointAtStart(), b = uv->PointAtEnd();
                EXPECT_LT(surface->PointAt(a.x, a.y).DistanceTo(surface->PointAt(b.x, b.y)), 1e-12);
            }
        }
        EXPECT_EQ(vertices.size(), c.vertices);
        EXPECT_EQ(edges.size(), c.edges);
        ExpectLoopChains(*loop);
        for (Ky::KymVertex* vertex : vertices) EXPECT_TRUE(model->IsRegistered(vertex));

        EXPECT_TRUE(Ky::IsFineUVLoop(1e-6, *surface, true, loop, 1.0));
        // The same loop must fail once the flag is turned, so a validation that accepts everything
        // would not pass here.
        EXPECT_FALSE(Ky::IsFineUVLoop(1e-6, *surface, false, loop, 1.0));
    }
}

TEST(FullBoundaryFace, StoresACopyOfTheSurface)
{
    auto surface = PlaneSurface(1, 1);
    auto model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymFace> face = model->Create<Ky::KymFace>();
    auto previous = face;
    ASSERT_TRUE(Ky::CreateFullBoundaryFace(*surface, model, face));
    // The second pointer keeps the old face alive, so its address cannot be reused and the
    // inequality really shows a new object.
    EXPECT_NE(face, previous);
    const ON_BoundingBox before = face->GetSurface()->GetPrimitive()->BoundingBox();
    ON_Xform move(1);
    move.Translation(ON_3dVector(5, 0, 0));
    // A shared surface would carry the face's box 5 along x with it, while a copy leaves both
    // corners exactly equal.
    surface->Transform(move);
    const ON_BoundingBox after = face->GetSurface()->GetPrimitive()->BoundingBox();
    EXPECT_EQ(before.m_min, after.m_min);
    EXPECT_EQ(before.m_max, after.m_max);
}

}  // namespace
