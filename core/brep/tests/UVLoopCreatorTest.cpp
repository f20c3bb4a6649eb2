/*
 * Exercises the creation of UV curves for the trims of a loop on a NURBS surface, with loops on a
 * plane and on a sphere. LoopFixture builds a loop in 3D, KyaUVLoopCreator works on it either in
 * the direction the loop already has or with a winding asked for, and the outcome is read from the
 * trims' edges, flags and UV polylines, often with IsFineUVLoop as a second opinion. A run can
 * add, drop or reorder trims, so the tests fetch the list again afterwards and identify trims by
 * their edges.
 */
#include <kybrep/KyaUVLoopCreator.h>
#include <kybrep/UVLoopValidation.h>
#include <kygeometry/KyaNurbsCurve.h>
#include <kymodel/KymFace.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BrepTestModel.h"
#include "PolygonFaces.h"
#include "SampleSurfaces.h"

namespace {

using namespace KyBrepTest;
using Ky::KyaUVLoopCreator;

// Goes to the creator and to IsFineUVLoop alike, so a loop is judged at the tolerance it was made
// with.
constexpr double kTolerance = 1e-4;

// Null means either no UV curve or a primitive of another type, so callers assert the result
// before using it where a trim might lack one.
std::shared_ptr<Ky::KyaNurbsUVCurve const> UVGeometry(Ky::KymTEdge const& tedge)
{
    auto curve = tedge.GetUVCurve();
    return curve ? std::dynamic_pointer_cast<Ky::KyaNurbsUVCurve const>(curve->GetPrimitive()) : nullptr;
}

// A loop over the vertices in order, one edge per pair (stored against the loop where `backwards` says),
// with curves from `curveOf`; the trims' flags say nothing here.
struct LoopFixture {
    // Must be declared before the loop, whose initializer creates it from this model.
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymLoop> loop = model->Create<Ky::KymLoop>();
    // In the order of the Add calls, which lets a test tell which edge a trim uses after the
    // creator has changed the loop.
    std::vector<intrusive_ptr<Ky::KymEdge>> edges;

    // For a backwards edge the vertices are swapped and the curve reversed together, so the curve
    // still starts at vertex 0. The reversal happens in place, so the caller's curve changes too.
    // The flag is independent of `backwards`: directional runs in these tests get flags that agree
    // with the storage, non-directional runs get them all clear.
    void Add(intrusive_ptr<Ky::KymVertex> a, intrusive_ptr<Ky::KymVertex> b, std::shared_ptr<ON_Curve> curve,
             bool backwards, bool flag)
    {
        if (backwards) {
            std::swap(a, b);
            curve->Reverse();
        }
        edges.push_back(MakeEdge(*model, a, b, curve));
        auto tedge = model->Create<Ky::KymTEdge>();
        tedge->SetEdge(edges.back());
        tedge->SetReverse3D(flag);
        loop->AddTEdge(tedge);
    }
    // Edge i runs from point i to the next, the last one back to point 0. `backwards` may be
    // shorter than `points`, and edges beyond its end are stored forwards: {false, true} turns
    // edge 1 only. Without `flagsTrue` every flag stays clear, even on a backwards edge.
    void Polygon(std::vector<ON_3dPoint> const& points, std::vector<bool> const& backwards, bool flagsTrue)
    {
        std::vector<intrusive_ptr<Ky::KymVertex>> vertices;
        for (auto const& p : points) vertices.push_back(MakeVertex(*model, p));
        for (size_t i = 0; i < points.size(); ++i) {
            const bool back = i < backwards.size() && backwards[i];
            Add(vertices[i], vertices[(i + 1) % points.size()],
                std::make_shared<ON_LineCurve>(points[i], points[(i + 1) % points.size()]), back, flagsTrue && back);
        }
    }
    // A copy, so a list taken before a run keeps the former trims alive and can be compared with
    // the loop afterwards.
    std::vector<intrusive_ptr<Ky::KymTEdge>> TEdges() const
    {
        return {loop->GetTEdges().begin(), loop->GetTEdges().end()};
    }
};

// Counter-clockwise seen from +z and inside the 10 by 10 plane, whose parameters equal x and y, so
// UV points can be compared with these points directly.
const std::vector<ON_3dPoint> kRectangle = {{1, 1, 0}, {9, 1, 0}, {9, 7, 0}, {1, 7, 0}};

TEST(UVLoopCreator, RectangleWithAForwardAndAReversedEdge)
{
    for (bool secondReversed : {false, true}) {
        SCOPED_TRACE(secondReversed ? "second edge reversed" : "all forward");
        LoopFixture f;
        f.Polygon(kRectangle, {false, secondReversed}, true);
        auto surface = PlaneSurface(10, 10);
        KyaUVLoopCreator creator(kTolerance, surface, 8.0);
        ASSERT_TRUE(creator.ExecuteForDirectionalLoop(f.loop));
        const auto tedges = f.TEdges();
        ASSERT_EQ(tedges.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FALSE(tedges[i]->IsDegenerate());
            EXPECT_EQ(tedges[i]->GetEdge(), f.edges[i]);
            EXPECT_EQ(tedges[i]->IsReverse3D(), secondReversed && i == 1);
            auto uv = UVGeometry(*tedges[i]);
            ASSERT_TRUE(uv);
            ASSERT_EQ(uv->GetPolyline().size(), 2u);
            // The UV curve runs along the loop; a reversed edge's parameters fall from 1 to 0.
            EXPECT_NEAR(uv->GetPolyline().front().DistanceTo(kRectangle[i]), 0.0, 1e-9);
            EXPECT_NEAR(uv->GetPolyline().back().DistanceTo(kRectangle[(i + 1) % 4]), 0.0, 1e-9);
            // With the second edge reversed, trim 1 still runs from (9, 1) to (9, 7), although its
            // edge is stored from (9, 7) to (9, 1).
            const std::vector<double> expected =
                secondReversed && i == 1 ? std::vector<double>{1, 0} : std::vector<double>{0, 1};
            EXPECT_EQ(uv->GetParams(), expected);
        }
        EXPECT_TRUE(Ky::IsFineUVLoop(kTolerance, *surface, true, f.loop, 8.0));
    }
}

// The replacement vertex lies at the same point as the one it replaces, so the refusal shows that
// edges chain by shared vertex, not by position.
TEST(UVLoopCreator, EdgesThatDoNotChainLeaveTheLoop)
{
    LoopFixture f;
    f.Polygon(kRectangle, {}, false);
    // The third edge starts at a vertex of its own.
    f.edges[2]->SetVertex(0, MakeVertex(*f.model, kRectangle[2]));
    const auto before = f.TEdges();
    KyaUVLoopCreator creator(kTolerance, PlaneSurface(10, 10), 8.0);
    EXPECT_FALSE(creator.ExecuteForDirectionalLoop(f.loop));
    EXPECT_EQ(f.TEdges(), before);
    // Runs on the same loop, which works as a test only because the first refusal left the trims
    // as they were.
    EXPECT_FALSE(creator.ExecuteForNonDirectionalLoop(f.loop, true));
    EXPECT_EQ(f.TEdges(), before);
    for (auto const& tedge : before) EXPECT_FALSE(tedge->GetUVCurve());
}

// A degenerate trim stands for a surface side that shrinks to a point, and a plane has none, so
// five trims go in and four come out.
TEST(UVLoopCreator, DegenerateTrimOfThePlaneIsDropped)
{
    LoopFixture f;
    f.Polygon(kRectangle, {}, false);
    auto degenerate = f.model->Create<Ky::KymTEdge>();
    degenerate->SetDegenerate(true);
    f.loop->AddTEdge(degenerate);
    KyaUVLoopCreator creator(kTolerance, PlaneSurface(10, 10), 8.0);
    ASSERT_TRUE(creator.ExecuteForDirectionalLoop(f.loop));
    EXPECT_EQ(f.TEdges().size(), 4u);
    for (auto const& tedge : f.TEdges()) EXPECT_FALSE(tedge->IsDegenerate());
}

// On a sphere of radius 2 (angle u about z, pole at v max): along the equator, up at a quarter turn, over
// the north pole and down at u = 0.
void SphereCornerLoop(LoopFixture& f, bool backwards)
{
    const double r = 2.0;
    const ON_3dPoint a(r, 0, 0), b(0, r, 0), pole(0, 0, r);
    auto va = MakeVertex(*f.model, a), vb = MakeVertex(*f.model, b), vp = MakeVertex(*f.model, pole);
    // About 1.414, which puts each arc's middle point at 45 degrees and at distance 2 from the
    // centre. The radius has to match the SphereSurface(2.0) used with this loop, or the edges
    // would leave the surface.
    const double s = std::sqrt(0.5) * r;
    f.Add(va, vb, std::make_shared<ON_ArcCurve>(ON_Arc(a, ON_3dPoint(s, s, 0), b)), backwards, false);
    f.Add(vb, vp, std::make_shared<ON_ArcCurve>(ON_Arc(b, ON_3dPoint(0, s, s), pole)), backwards, false);
    f.Add(vp, va, std::make_shared<ON_ArcCurve>(ON_Arc(pole, ON_3dPoint(s, 0, s), a)), backwards, false);
}

// Three edges give four trims: at the pole the loop stays at one 3D point while u jumps from a
// quarter turn back to 0, and the degenerate trim bridges that gap along the side v max.
TEST(UVLoopCreator, SpherePoleCornerGetsADegenerateTrim)
{
    LoopFixture f;
    SphereCornerLoop(f, false);
    auto surface = SphereSurface(2.0);
    KyaUVLoopCreator creator(kTolerance, surface, 8.0);
    ASSERT_TRUE(creator.ExecuteForDirectionalLoop(f.loop));
    const auto tedges = f.TEdges();
    ASSERT_EQ(tedges.size(), 4u);
    // The degenerate trim stands in front of the trim that leaves the pole.
    ASSERT_TRUE(tedges[2]->IsDegenerate());
    EXPECT_FALSE(tedges[2]->GetEdge());
    EXPECT_EQ(tedges[3]->GetEdge(), f.edges[2]);
    auto uv = UVGeometry(*tedges[2]);
    ASSERT_TRUE(uv);
    // There is no edge to run along, so both parameters are 0.
    EXPECT_EQ(uv->GetParams(), (std::vector<double>{0, 0}));
    ASSERT_EQ(uv->GetPolyline().size(), 2u);
    const double vMax = surface->Domain(1).Max();
    EXPECT_DOUBLE_EQ(uv->GetPolyline().front().y, vMax);
    EXPECT_DOUBLE_EQ(uv->GetPolyline().back().y, vMax);
    // Front minus back is positive: the trim runs from u = π/2 down to u = 0, which keeps the loop
    // counter-clockwise.
    EXPECT_NEAR(uv->GetPolyline().front().x - uv->GetPolyline().back().x, ON_PI / 2, 1e-3);
    EXPECT_TRUE(Ky::IsFineUVLoop(kTolerance, *surface, true, f.loop, 8.0));
}

// One closed edge: a circle of radius 3 about (5, 5) on the plane, counter-clockwise, from one vertex.
void CircleLoop(LoopFixture& f)
{
    auto circle = std::make_shared<ON_ArcCurve>(ON_Circle(ON_Plane(ON_3dPoint(5, 5, 0), ON_3dVector(0, 0, 1)), 3.0));
    // Both ends of the edge are this one vertex, so the vertices cannot tell which way the edge
    // runs.
    auto vertex = MakeVertex(*f.model, circle->PointAtStart());
    f.Add(vertex, vertex, circle, false, false);
}

TEST(UVLoopCreator, OneClosedEdge)
{
    LoopFixture f;
    CircleLoop(f);
    auto surface = PlaneSurface(10, 10);
    KyaUVLoopCreator creator(kTolerance, surface, 8.0);
    ASSERT_TRUE(creator.ExecuteForDirectionalLoop(f.loop));
    ASSERT_EQ(f.TEdges().size(), 1u);
    EXPECT_EQ(f.TEdges().front()->GetEdge(), f.edges.front());
    // The ends of a closed edge coincide, so two points would enclose nothing; the polyline needs
    // points in between.
    EXPECT_GE(UVGeometry(*f.TEdges().front())->GetPolyline().size(), 4u);
    EXPECT_TRUE(Ky::IsFineUVLoop(kTolerance, *surface, true, f.loop, 8.0));
}

TEST(UVLoopCreator, NonDirectionalLoops)
{
    // Loop and surface come from functions, so each case gets fresh ones, as a run changes the
    // loop. `counterClockwise` is the winding asked for, not the one the loop is built with.
    struct Case {
        const char* name;
        std::function<void(LoopFixture&)> build;
        std::function<std::shared_ptr<ON_NurbsSurface>()> surface;
        bool counterClockwise;
    };
    const Case cases[] = {
        // Every edge stored backwards and every flag clear: chaining sets all flags; the loop comes out
        // counter-clockwise through the second pass.
        {"rectangle backwards",
         [](LoopFixture& f) {
             f.Polygon(kRectangle, {true, true, true, true}, false);
         },
         [] { return PlaneSurface(10, 10); }, true},
        {"clockwise rectangle",
         [](LoopFixture& f) {
             // The points still run counter-clockwise, so the creator has to turn the loop round,
             // and edge 1 is stored backwards with its flag clear.
             f.Polygon(kRectangle, {false, true}, false);
         },
         [] { return PlaneSurface(10, 10); }, false},
        // Mask 0 runs the circle backwards, which is clockwise: taken at once.
        {"circle clockwise", CircleLoop, [] { return PlaneSurface(10, 10); }, false},
        {"circle counter-clockwise", CircleLoop, [] { return PlaneSurface(10, 10); }, true},
        {"sphere pole corner backwards", [](LoopFixture& f) { SphereCornerLoop(f, true); },
         [] { return SphereSurface(2.0); }, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LoopFixture f;
        c.build(f);
        auto surface = c.surface();
        KyaUVLoopCreator creator(kTolerance, surface, 8.0);
        ASSERT_TRUE(creator.ExecuteForNonDirectionalLoop(f.loop, c.counterClockwise));
        for (auto const& tedge : f.TEdges()) ASSERT_TRUE(UVGeometry(*tedge));
        EXPECT_TRUE(Ky::IsFineUVLoop(kTolerance, *surface, c.counterClockwise, f.loop, 8.0));
        // The opposite winding must be refused, or the check above would say nothing about
        // direction.
        EXPECT_FALSE(Ky::IsFineUVLoop(kTolerance, *surface, !c.counterClockwise, f.loop, 8.0));
    }
}

TEST(UVLoopCreator, BackwardsRectangleIsReversedInTheSecondPass)
{
    LoopFixture f;
    f.Polygon(kRectangle, {true, true, true, true}, false);
    KyaUVLoopCreator creator(kTolerance, PlaneSurface(10, 10), 8.0);
    // Chaining runs the loop as stored (counter-clockwise): accepted for counter-clockwise at once, with
    // every trim flagged; asked for clockwise, the second pass turns the loop round.
    ASSERT_TRUE(creator.ExecuteForNonDirectionalLoop(f.loop, true));
    for (auto const& tedge : f.TEdges()) EXPECT_TRUE(tedge->IsReverse3D());
    EXPECT_EQ(f.TEdges().front()->GetEdge(), f.edges.front());
    LoopFixture g;
    g.Polygon(kRectangle, {true, true, true, true}, false);
    // The creator has already served the first loop, so nothing from that run may carry over into
    // this one.
    ASSERT_TRUE(creator.ExecuteForNonDirectionalLoop(g.loop, false));
    for (auto const& tedge : g.TEdges()) EXPECT_FALSE(tedge->IsReverse3D());
    // Turning the loop round also reverses the order of its trims. The last edge, stored from (1,
    // 1) to (1, 7), now comes first and is used as stored, like the others, so no flag is set.
    EXPECT_EQ(g.TEdges().front()->GetEdge(), g.edges.back());
}

TEST(UVLoopCreator, ZeroAreaIsTakenEitherWay)
{
    for (bool ccw : {true, false}) {
        LoopFixture f;
        // There and back along one line: the UV polygon encloses nothing.
        auto a = MakeVertex(*f.model, {2, 2, 0}), b = MakeVertex(*f.model, {8, 2, 0});
        f.Add(a, b, std::make_shared<ON_LineCurve>(ON_3dPoint(2, 2, 0), ON_3dPoint(8, 2, 0)), false, false);
        f.Add(b, a, std::make_shared<ON_LineCurve>(ON_3dPoint(8, 2, 0), ON_3dPoint(2, 2, 0)), false, false);
        // A line polyline has no interior points: add a midpoint vertex so that the loop has four points.
        KyaUVLoopCreator creator(kTolerance, PlaneSurface(10, 10), 8.0);
        EXPECT_FALSE(creator.ExecuteForNonDirectionalLoop(f.loop, ccw)) << "three points are too few";
        LoopFixture g;
        auto c = MakeVertex(*g.model, {2, 2, 0}), m = MakeVertex(*g.model, {5, 2, 0}),
             d = MakeVertex(*g.model, {8, 2, 0});
        // Joined ends count once, so these lines give (2, 2), (5, 2), (8, 2), (2, 2), four points,
        // where the two lines above gave only three.
        g.Add(c, m, std::make_shared<ON_LineCurve>(ON_3dPoint(2, 2, 0), ON_3dPoint(5, 2, 0)), false, false);
        g.Add(m, d, std::make_shared<ON_LineCurve>(ON_3dPoint(5, 2, 0), ON_3dPoint(8, 2, 0)), false, false);
        g.Add(d, c, std::make_shared<ON_LineCurve>(ON_3dPoint(8, 2, 0), ON_3dPoint(2, 2, 0)), false, false);
        EXPECT_TRUE(creator.ExecuteForNonDirectionalLoop(g.loop, ccw)) << (ccw ? "ccw" : "cw");
        // With no area there is no winding to correct, so the first edge stays first whichever
        // direction was asked for.
        EXPECT_EQ(g.TEdges().front()->GetEdge(), g.edges.front());
    }
}

}  // namespace
