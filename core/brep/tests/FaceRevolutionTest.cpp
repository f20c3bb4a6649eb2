#include <kybrep/FaceRevolution.h>

#include <kygeometry/SurfaceNearestPoint.h>
#include <kygeometry/SurfaceTree.h>

#include <cmath>

#include "PolygonFaces.h"

namespace {

using namespace KyBrepTest;

ON_Arc ArcAboutZ(double angle)
{
    ON_Arc arc;
    arc.plane = ON_Plane::World_xy;
    arc.radius = 1.0;
    arc.m_angle.Set(0.0, angle);
    return arc;
}

ON_3dPoint RotatedAboutZ(ON_3dPoint p, double angle)
{
    ON_Xform xform(1);
    xform.Rotation(angle, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
    return xform * p;
}

std::vector<ON_3dPoint> Rectangle(double x0, double x1)
{
    return {{x0, 0, 0}, {x1, 0, 0}, {x1, 0, 1}, {x0, 0, 1}};
}

double DistanceToSurface(ON_NurbsSurface const& surface, ON_3dPoint const& point, double size)
{
    EXPECT_TRUE(Ky::CreateSurfaceTree(1e-4 * size, surface, nullptr));
    ON_2dPoint uv;
    double distance = 0.0;
    if (!Ky::CalcNearestPointOnSurface(1e-12 * size, point, surface.SurfaceTree()->Root(), uv, distance, nullptr, 1e30))
        return 1e30;
    return surface.PointAt(uv.x, uv.y).DistanceTo(point);
}

// The arc edges of the side faces: for each, whether its midpoint is the rotation by half the angle of
// its end on the input face (the surfaces of revolution pass through these points).
void ExpectArcsOnSideSurfaces(std::vector<intrusive_ptr<Ky::KymFace>> const& faces, Ky::KymFace const& input,
                              double angle, double size, size_t expectedArcs)
{
    std::set<Ky::KymVertex*> inputVertices;
    for (auto const& loop : input.GetLoops())
        for (auto const& tedge : loop->GetTEdges())
            if (auto edge = tedge->GetEdge())
                for (size_t i = 0; i < 2; ++i) inputVertices.insert(edge->GetVertex(i).get());
    size_t arcs = 0;
    for (auto const& [edge, uses] : EdgeUses(faces)) {
        auto arc = std::dynamic_pointer_cast<ON_ArcCurve const>(edge->GetCurve()->GetPrimitive());
        if (!arc) continue;
        ++arcs;
        const bool startIsInput = inputVertices.count(edge->GetVertex(0).get()) != 0;
        const auto original = edge->GetVertex(startIsInput ? 0 : 1)->GetPoint();
        const auto copy = edge->GetVertex(startIsInput ? 1 : 0)->GetPoint();
        EXPECT_NE(startIsInput, inputVertices.count(edge->GetVertex(1).get()) != 0);
        EXPECT_LT(arc->PointAt(arc->Domain().Mid()).DistanceTo(RotatedAboutZ(original, angle / 2)), 1e-9 * size);
        EXPECT_LT(arc->PointAtStart().DistanceTo(edge->GetVertex(0)->GetPoint()), 1e-9 * size);
        EXPECT_LT(arc->PointAtEnd().DistanceTo(edge->GetVertex(1)->GetPoint()), 1e-9 * size);
        EXPECT_LT(copy.DistanceTo(RotatedAboutZ(original, angle)), 1e-9 * size);
        // The side surfaces through the arc hold its midpoint as well.
        for (Ky::KymTEdge* tedge : uses) {
            auto surface = tedge->GetLoop()->GetFace()->GetSurface()->GetPrimitive();
            auto const& nurbs = dynamic_cast<ON_NurbsSurface const&>(*surface);
            EXPECT_LT(DistanceToSurface(nurbs, arc->PointAt(arc->Domain().Mid()), size), 1e-9 * size);
        }
    }
    EXPECT_EQ(arcs, expectedArcs);
}

TEST(FaceRevolution, RectangleQuarterTurn)
{
    auto model = Ky::KymModel::CreateModel();
    auto face = PolygonFace(*model, {{Rectangle(1, 2), {false, false, true, false}, {}}});
    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    ASSERT_TRUE(Ky::RotateExtrudeFace(1e-9, 1e-9, face, ArcAboutZ(ON_PI / 2), faces));
    ASSERT_EQ(faces.size(), 5u);
    for (ON_3dPoint const& p : LoopPoints(*faces[0]->GetLoops().front())) EXPECT_NEAR(p.x, 0.0, 1e-12);
    for (size_t i = 1; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i]->GetLoops().front()->GetTEdges().size(), 4u);
        ExpectLoopChains(*faces[i]->GetLoops().front());
    }
    auto all = faces;
    all.push_back(face);
    EXPECT_EQ(EdgeUses(all).size(), 12u);
    ExpectClosedShell(all);
    // The side faces turn outwards like the caps: the face's normal is -y, away from the sweep.
    ExpectNormalsOutward(all, RotatedAboutZ(ON_3dPoint(1.5, 0, 0.5), ON_PI / 4));
    ExpectArcsOnSideSurfaces(faces, *face, ON_PI / 2, 2.0, 4);
}

TEST(FaceRevolution, VerticesOnTheAxis)
{
    auto model = Ky::KymModel::CreateModel();
    // A right triangle with one side on the axis: that side sweeps nothing, the others meet the axis
    // in one corner each, where the cap shares the face's vertex.
    auto face = PolygonFace(*model, {{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {false, true, false}, {}}});
    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    ASSERT_TRUE(Ky::RotateExtrudeFace(1e-9, 1e-9, face, ArcAboutZ(ON_PI / 2), faces));
    ASSERT_EQ(faces.size(), 3u);
    for (size_t i = 1; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i]->GetLoops().front()->GetTEdges().size(), 3u);
        ExpectLoopChains(*faces[i]->GetLoops().front());
    }
    ExpectLoopChains(*faces[0]->GetLoops().front());
    ExpectArcsOnSideSurfaces(faces, *face, ON_PI / 2, 1.0, 1);
}

TEST(FaceRevolution, HalfCircleWithEndsOnTheAxis)
{
    auto model = Ky::KymModel::CreateModel();
    // A half disc: the arc from the top of the axis round to its bottom, then the axis line back up.
    auto face = PolygonFace(*model, {{{{0, 0, 1}, {0, 0, -1}}, {}, {}}}, ON_Plane::World_zx);
    auto tedges = face->GetLoops().front()->GetTEdges();
    auto halfCircle =
        std::make_shared<ON_ArcCurve>(ON_Arc(ON_3dPoint(0, 0, 1), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 0, -1)));
    tedges.front()->GetEdge()->GetCurve()->SetPrimitive(halfCircle);
    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    ASSERT_TRUE(Ky::RotateExtrudeFace(1e-9, 1e-9, face, ArcAboutZ(ON_PI / 2), faces));
    ASSERT_EQ(faces.size(), 2u);  // the straight edge on the axis is skipped, the curved one is not
    EXPECT_EQ(faces[1]->GetLoops().front()->GetTEdges().size(), 2u);
    ExpectLoopChains(*faces[1]->GetLoops().front());
}

// Half turns of profiles on either side of the arc plane's x axis and on its y axis: every arc runs
// round the half that the side surfaces cover.
TEST(FaceRevolution, HalfTurnArcsFollowTheSurfaces)
{
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> profile;
    };
    const std::vector<Case> cases = {
        {"positive x", Rectangle(1, 2)},
        {"negative x", Rectangle(-2, -1)},
        {"on the y axis", {{0, 1, 0}, {0, 1, 1}, {0, 2, 1}, {0, 2, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Ky::KymModel::CreateModel();
        auto face = PolygonFace(*model, {{c.profile, {true, false, false, false}, {}}});
        std::vector<intrusive_ptr<Ky::KymFace>> faces;
        ASSERT_TRUE(Ky::RotateExtrudeFace(1e-9, 1e-9, face, ArcAboutZ(ON_PI), faces));
        ASSERT_EQ(faces.size(), 5u);
        auto all = faces;
        all.push_back(face);
        ExpectClosedShell(all);
        ExpectArcsOnSideSurfaces(faces, *face, ON_PI, 2.0, 4);
    }
}

TEST(FaceRevolution, NoArcAxisIsRefusedBeforeAnythingIsMade)
{
    for (double angle : {0.0, 2.0 * ON_PI}) {
        SCOPED_TRACE(angle);
        auto model = Ky::KymModel::CreateModel();
        auto face = PolygonFace(*model, {{Rectangle(1, 2), {}, {}}});
        const size_t objects = model->GetRegisteredCount();
        std::vector<intrusive_ptr<Ky::KymFace>> faces;
        EXPECT_FALSE(Ky::RotateExtrudeFace(1e-9, 1e-9, face, ArcAboutZ(angle), faces));
        EXPECT_TRUE(faces.empty());
        EXPECT_EQ(model->GetRegisteredCount(), objects);
    }
}

TEST(FaceRevolution, DegenerateTEdgesAreSkipped)
{
    auto model = Ky::KymModel::CreateModel();
    auto face = PolygonFace(*model, {{Rectangle(1, 2), {}, {0, 2}}});
    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    ASSERT_TRUE(Ky::RotateExtrudeFace(1e-9, 1e-9, face, ArcAboutZ(2.0), faces));
    EXPECT_EQ(faces.size(), 5u);
    auto all = faces;
    all.push_back(face);
    ExpectClosedShell(all);
    ExpectArcsOnSideSurfaces(faces, *face, 2.0, 2.0, 4);
}

}  // namespace
