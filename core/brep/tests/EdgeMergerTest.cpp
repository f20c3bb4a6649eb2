/*
 * Tests that KyaEdgeMerger joins edges that run between the same vertices along the same curve,
 * and leaves others as they are. Each test builds a body from edges and single-trim faces, runs
 * the merger and looks at the result through the trimming edges, which are redirected to the
 * surviving edge. The survivor is the edge at the lowest address, which can differ from run to
 * run, so the tests sort by address and derive their expectations from that order. Curves may be
 * turned round for the comparison, so several tests also check that their ends are back in place.
 */
#include <kybrep/KyaEdgeMerger.h>
#include <kygeometry/KyaNurbsCurve.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "BrepTestModel.h"

namespace {

using namespace KyBrepTest;

std::shared_ptr<ON_Curve> Line(ON_3dPoint a, ON_3dPoint b)
{
    return std::make_shared<ON_LineCurve>(a, b);
}

// Half of the unit circle from angle `start`, through the half turn.
std::shared_ptr<ON_Curve> HalfCircle(double start, bool reversed)
{
    ON_Circle circle(ON_Plane::World_xy, 1.0);
    auto arc = std::make_shared<ON_ArcCurve>(ON_Arc(circle, ON_Interval(start, start + ON_PI)));
    // The same points run from the other end, so start and end swap.
    if (reversed) arc->Reverse();
    return arc;
}

struct Ends {
    ON_3dPoint start, end;
};

// Edges without a curve get no entry, so ExpectSameEnds does not look at them.
std::map<Ky::KymEdge*, Ends> CurveEnds(const std::vector<intrusive_ptr<Ky::KymEdge>>& edges)
{
    std::map<Ky::KymEdge*, Ends> ends;
    for (auto const& edge : edges)
        if (auto curve = edge->GetCurve())
            ends[edge.get()] = {curve->GetPrimitive()->PointAtStart(), curve->GetPrimitive()->PointAtEnd()};
    return ends;
}

// Start is compared with start and end with end, so a curve left reversed fails even though its
// shape is the same.
void ExpectSameEnds(const std::map<Ky::KymEdge*, Ends>& before, const std::vector<intrusive_ptr<Ky::KymEdge>>& edges)
{
    const auto after = CurveEnds(edges);
    for (auto const& [edge, ends] : before) {
        EXPECT_LT(after.at(edge).start.DistanceTo(ends.start), 1e-12);
        EXPECT_LT(after.at(edge).end.DistanceTo(ends.end), 1e-12);
    }
}

// Two vertices with vertex `lo` at the lower address.
struct Pair {
    intrusive_ptr<Ky::KymVertex> lo, hi;
};

Pair MakePair(Ky::KymModel& model)
{
    auto a = MakeVertex(model, ON_3dPoint(1, 0, 0)), b = MakeVertex(model, ON_3dPoint(-1, 0, 0));
    // Allocation order does not settle which address is lower. After the swap the points are set
    // again, so lo is at (1, 0, 0) and hi at (-1, 0, 0) whichever was created first.
    if (b.get() < a.get()) {
        std::swap(a, b);
        a->SetPoint(ON_3dPoint(1, 0, 0));
        b->SetPoint(ON_3dPoint(-1, 0, 0));
    }
    return {a, b};
}

std::vector<intrusive_ptr<Ky::KymEdge>> ByAddress(std::vector<intrusive_ptr<Ky::KymEdge>> edges)
{
    // intrusive_ptr compares by the pointer it holds, so element 0 is the edge expected to
    // survive.
    std::sort(edges.begin(), edges.end());
    return edges;
}

TEST(EdgeMerger, SameAndOppositeDirectionDuplicatesMoveToTheLowerAddress)
{
    for (bool opposite : {false, true}) {
        SCOPED_TRACE(opposite ? "opposite" : "same");
        auto model = Ky::KymModel::CreateModel();
        auto body = model->Create<Ky::KymBody>();
        const Pair p = MakePair(*model);
        auto a = MakeEdge(*model, p.lo, p.hi, Line(p.lo->GetPoint(), p.hi->GetPoint()));
        // The opposite copy swaps its vertices and its line together, so the curve still starts at
        // vertex 0.
        auto b = opposite ? MakeEdge(*model, p.hi, p.lo, Line(p.hi->GetPoint(), p.lo->GetPoint()))
                          : MakeEdge(*model, p.lo, p.hi, Line(p.lo->GetPoint(), p.hi->GetPoint()));
        const auto edges = ByAddress({a, b});
        auto ta = AddTrim(*model, *body, a, false);
        auto tb = AddTrim(*model, *body, b, true);
        const auto ends = CurveEnds(edges);

        Ky::KyaEdgeMerger(0.01, 8.0)(body);

        // Either a or b, depending on where they were allocated; the checks below hold for both.
        Ky::KymEdge* survivor = edges[0].get();
        EXPECT_EQ(ta->GetEdge().get(), survivor);
        EXPECT_EQ(tb->GetEdge().get(), survivor);
        EXPECT_EQ(survivor->GetTEdges().size(), 2u);
        EXPECT_TRUE(edges[1]->GetTEdges().empty());
        // Seen along the survivor, each trimming edge still runs the way it ran before.
        EXPECT_EQ(ta->IsReverse3D(), ta->GetEdge() != a ? opposite : false);
        // If tb moves to an edge running the other way, its flag flips: reversed on hi to lo means
        // running lo to hi, which is forward on a. With copies in the same direction it stays
        // true.
        EXPECT_EQ(tb->IsReverse3D(), tb->GetEdge() != b ? !opposite : true);
        ExpectSameEnds(ends, edges);
        // Both curves were sampled for the comparison, so the edge that lost its trims holds a
        // converted curve too.
        for (auto const& edge : edges)
            EXPECT_TRUE(dynamic_cast<const Ky::KyaNurbsCurve*>(edge->GetCurve()->GetPrimitive().get()));
    }
}

TEST(EdgeMerger, ThreeCopiesGoToTheFirst)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    const Pair p = MakePair(*model);
    std::vector<intrusive_ptr<Ky::KymEdge>> edges;
    std::vector<intrusive_ptr<Ky::KymTEdge>> tedges;
    for (int i = 0; i < 3; ++i) {
        // The middle copy runs from hi to lo, so the group mixes both directions.
        const bool backwards = i == 1;
        auto from = backwards ? p.hi : p.lo, to = backwards ? p.lo : p.hi;
        edges.push_back(MakeEdge(*model, from, to, Line(from->GetPoint(), to->GetPoint())));
        tedges.push_back(AddTrim(*model, *body, edges.back(), false));
    }
    const auto sorted = ByAddress(edges);
    Ky::KyaEdgeMerger(0.01, 8.0)(body);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tedges[i]->GetEdge(), sorted[0]);
        // A trimming edge runs backwards on the survivor exactly when its own edge ran the other way.
        const bool flipped = (edges[i]->GetVertex(0) == p.hi) != (sorted[0]->GetVertex(0) == p.hi);
        // If the backwards copy has the lowest address, the other two trims become reversed and
        // its own stays forward; otherwise the middle trim alone is reversed.
        EXPECT_EQ(tedges[i]->IsReverse3D(), flipped);
    }
    EXPECT_EQ(sorted[0]->GetTEdges().size(), 3u);
}

TEST(EdgeMerger, DifferentShapesBetweenTheSameVerticesStay)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    const Pair p = MakePair(*model);  // at (1, 0, 0) and (-1, 0, 0)
    // The upper half passes through (0, 1, 0), the lower through (0, -1, 0). Their ends coincide,
    // so comparing end points alone would wrongly merge them.
    auto upper = MakeEdge(*model, p.lo, p.hi, HalfCircle(0.0, false));
    auto lower = MakeEdge(*model, p.hi, p.lo, HalfCircle(ON_PI, false));
    auto tu = AddTrim(*model, *body, upper, false);
    auto tl = AddTrim(*model, *body, lower, false);
    const auto ends = CurveEnds({upper, lower});
    Ky::KyaEdgeMerger(0.01, 8.0)(body);
    EXPECT_EQ(tu->GetEdge(), upper);
    EXPECT_EQ(tl->GetEdge(), lower);
    EXPECT_FALSE(tu->IsReverse3D());
    EXPECT_FALSE(tl->IsReverse3D());
    ExpectSameEnds(ends, {upper, lower});
    // The middle of the upper half has y = 1; a value above 0.5 shows that the edge did not take
    // over the lower half.
    EXPECT_GT(upper->GetCurve()->GetPrimitive()->PointAt(upper->GetCurve()->GetPrimitive()->Domain().Mid()).y, 0.5);
}

TEST(EdgeMerger, ClosedEdgesAtOneVertexMergeWithoutFlagChanges)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    auto v = MakeVertex(*model, ON_3dPoint(1, 0, 0));
    auto circle = [] { return std::make_shared<ON_ArcCurve>(ON_Circle(ON_Plane::World_xy, 1.0)); };
    // With the same vertex at both ends, the vertices cannot tell the direction. Both circles are
    // built alike, so they run the same way and the flags must stay.
    auto a = MakeEdge(*model, v, v, circle()), b = MakeEdge(*model, v, v, circle());
    auto ta = AddTrim(*model, *body, a, false), tb = AddTrim(*model, *body, b, true);
    const auto edges = ByAddress({a, b});
    Ky::KyaEdgeMerger(0.01, 8.0)(body);
    EXPECT_EQ(ta->GetEdge(), edges[0]);
    EXPECT_EQ(tb->GetEdge(), edges[0]);
    EXPECT_FALSE(ta->IsReverse3D());
    EXPECT_TRUE(tb->IsReverse3D());
}

TEST(EdgeMerger, EdgeWithoutCurveNeverMergesAndSingleEdgesAreLeftAlone)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    const Pair p = MakePair(*model);
    // These two share their vertices with each other and with the curved edge, so they are
    // candidates, but without a curve there is nothing to compare.
    auto bare1 = MakeEdge(*model, p.lo, p.hi, nullptr), bare2 = MakeEdge(*model, p.lo, p.hi, nullptr);
    auto curved = MakeEdge(*model, p.lo, p.hi, Line(p.lo->GetPoint(), p.hi->GetPoint()));
    auto t1 = AddTrim(*model, *body, bare1, false), t2 = AddTrim(*model, *body, bare2, false);
    auto t3 = AddTrim(*model, *body, curved, false);
    // A pair of vertices with one edge: its curve is not even converted.
    auto far = MakeVertex(*model, ON_3dPoint(5, 5, 5));
    auto single = MakeEdge(*model, p.hi, far, Line(p.hi->GetPoint(), far->GetPoint()));
    AddTrim(*model, *body, single, false);
    const auto countBefore = single->GetCurve()->GetChangedCount();
    Ky::KyaEdgeMerger(0.01, 8.0)(body);
    EXPECT_EQ(t1->GetEdge(), bare1);
    EXPECT_EQ(t2->GetEdge(), bare2);
    EXPECT_EQ(t3->GetEdge(), curved);
    // Still the plain line: an edge alone between its vertices has no partner, so its curve need
    // not be sampled.
    EXPECT_TRUE(dynamic_cast<const ON_LineCurve*>(single->GetCurve()->GetPrimitive().get()));
    EXPECT_EQ(single->GetCurve()->GetChangedCount(), countBefore);
}

TEST(EdgeMerger, CurvesTurnedForComparisonAreTurnedBackWhenTheMergeThrows)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    const Pair p = MakePair(*model);
    auto a = MakeEdge(*model, p.hi, p.lo, nullptr), b = MakeEdge(*model, p.hi, p.lo, nullptr);
    // The curves are attached after sorting, so that the line belongs to the edge at the lower
    // address whichever of a and b that is.
    const auto edges = ByAddress({a, b});
    // The first edge runs backwards and is reversed for the comparison; the second holds a cached curve
    // without NURBS data, whose refinement throws.
    edges[0]->SetCurve(MakeCurve(*model, Line(p.hi->GetPoint(), p.lo->GetPoint())));
    edges[1]->SetCurve(MakeCurve(*model, std::make_shared<Ky::KyaNurbsCurve>()));
    AddTrim(*model, *body, a, false);
    AddTrim(*model, *body, b, false);
    // The exception reaches the caller, and the reversal must be undone on the way out.
    EXPECT_THROW(Ky::KyaEdgeMerger(0.01, 8.0)(body), std::domain_error);
    // The line must again run from hi at (-1, 0, 0) to lo at (1, 0, 0), in step with the edge's
    // vertices.
    auto curve = edges[0]->GetCurve()->GetPrimitive();
    EXPECT_LT(curve->PointAtStart().DistanceTo(p.hi->GetPoint()), 1e-12);
    EXPECT_LT(curve->PointAtEnd().DistanceTo(p.lo->GetPoint()), 1e-12);
}

}  // namespace
