#include <gtest/gtest.h>

#include "kyhlr/HLRHidingContext.h"
#include "kyhlr/HLRProjectedModel.h"

using namespace KyHLR;

namespace {

// One triangle T and one edge G with hand-made view points; the screen point is (x, y) orthographic, or (x/-z, y/-z)
// in perspective (an eye at the origin looking along −z).
struct Pair {
    explicit Pair(bool orthographic) : ortho(orthographic)
    {
        hidingContext().orthographic = orthographic;
        hidingContext().depthTolerance = 1e-6;
        hidingContext().freeEdgeDepthTolerance = 1e-2;
        hidingContext().screenTolerance = 1e-6;
        hidingContext().nearRegion = HLRBoundingBox3D();
    }
    HLRProjectedTriangleVertex point(double x, double y, double z) const
    {
        HLRProjectedTriangleVertex v;
        // Orthographic scenes are pushed 10 units in front of the camera, where view depths are negative.
        v.m_view = HLRVector3D(x, y, ortho ? z - 10 : z);
        v.m_screen = ortho ? HLRVector2D(x, y) : HLRVector2D(x / -z, y / -z);
        return v;
    }
    // Hides G by T and answers whether it became all hidden, with its intervals.
    HLRProjectedTriangleEdge run(std::array<HLRVector3D, 3> t, std::array<HLRVector3D, 2> g, int kind = 0)
    {
        for (int k = 0; k < 3; ++k) tv[k] = point(t[k].x(), t[k].y(), t[k].z());
        gs = point(g[0].x(), g[0].y(), g[0].z());
        ge = point(g[1].x(), g[1].y(), g[1].z());
        HLRBox2D b2;
        HLRBox3D b3;
        for (auto const* v : {&tv[0], &tv[1], &tv[2], &gs, &ge}) {
            b2.add(v->m_screen);
            b3.add(v->m_view);
        }
        setFrame2D(b2);
        setFrame3D(b3);
        hidingContext().nearRegion = nearClipsAll ? HLRBoundingBox3D(b3.min(), b3.max()) : HLRBoundingBox3D();
        tri = HLRProjectedTriangle();
        tri.setVertices(tv, 0, 1, 2);
        tri.setPlaneAndFacing(ortho);
        HLRBox2D s2;
        HLRBox3D s3;
        tri.setBoundingBoxes(s2, s3);
        HLRProjectedTriangleEdge edge(&gArrays, 0, 1);
        if (kind == HLRProjectedTriangleEdge::FREE_EDGE) edge.setTypeAsFreeEdge();
        edge.setBoundingBox2D();
        edge.setBoundingBox3D();
        tri.hide(edge);
        return edge;
    }
    bool ortho;
    bool nearClipsAll = false;
    HLRProjectedTriangleVertex tv[3], gv[2];
    HLRProjectedTriangleVertex &gs = gv[0], &ge = gv[1];
    HLRProjectedEdgeArrays const gArrays{gv};  // the returned edges keep pointing here
    HLRProjectedTriangle tri;
};

using V = HLRVector3D;

}  // namespace

TEST(HLROcclusion, OrthographicWholeAndPartialHiding)
{
    Pair p(true);
    std::array<V, 3> const front = {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0)};
    // Behind and inside: all hidden.
    EXPECT_TRUE(p.run(front, {V(0.5, 0.5, -1), V(1.5, 1, -1)}).isAllHidden());
    // Inside on the screen, piercing the plane halfway: hidden behind it only.
    auto const piercing = p.run(front, {V(0.5, 0.5, 1), V(1.5, 1, -1)});
    EXPECT_FALSE(piercing.isAllHidden());
    ASSERT_EQ(piercing.hiddenIntervals().size(), 1u);
    EXPECT_NEAR(piercing.hiddenIntervals().at(1).start, 0.5, 1e-12);
    EXPECT_EQ(piercing.hiddenIntervals().at(1).end, 1.0);
    // In front: untouched.
    auto const inFront = p.run(front, {V(0.5, 0.5, 1), V(1.5, 1, 1)});
    EXPECT_FALSE(inFront.isAllHidden());
    EXPECT_TRUE(inFront.hiddenIntervals().empty());
    // Lying in the plane: never hidden.
    auto const inPlane = p.run(front, {V(-1, 1, 0), V(3, 0.5, 0)});
    EXPECT_FALSE(inPlane.isAllHidden());
    EXPECT_TRUE(inPlane.hiddenIntervals().empty());
    // Behind, crossing the side x = 0 at a sixth and the hypotenuse at two thirds.
    auto const across = p.run(front, {V(-1, 1, -1), V(5, 1, -1)});
    ASSERT_EQ(across.hiddenIntervals().size(), 1u);
    EXPECT_NEAR(across.hiddenIntervals().at(1).start, 1.0 / 6, 1e-12);
    EXPECT_NEAR(across.hiddenIntervals().at(1).end, 2.0 / 3, 1e-12);
    // Entering from outside, behind the plane there but in front of it where it crosses the border: visible.
    auto const entering = p.run(front, {V(-1, 1, -0.2), V(1, 1, 1)});
    EXPECT_FALSE(entering.isAllHidden());
    EXPECT_TRUE(entering.hiddenIntervals().empty());
    // The same edge behind the plane at the border crossing is hidden from there on.
    auto const behind = p.run(front, {V(-1, 1, -1), V(1, 1, -0.5)});
    ASSERT_EQ(behind.hiddenIntervals().size(), 1u);
    EXPECT_NEAR(behind.hiddenIntervals().at(1).start, 0.5, 1e-12);
    EXPECT_EQ(behind.hiddenIntervals().at(1).end, 1.0);
    // A triangle with two coinciding screen points hides nothing.
    EXPECT_FALSE(p.run({V(0, 0, 0), V(0, 0, 1), V(0, 4, 0)}, {V(-1, 1, -1), V(3, 1, -1)}).isAllHidden());
}

// An edge that passes through T's plane where T covers it is hidden from the piercing point on, not from T's
// outline: the stretch between the two is in front of T.
TEST(HLROcclusion, AnEdgeThroughThePlaneIsHiddenOnlyBehindIt)
{
    struct Case {
        char const* what;
        bool orthographic;
        std::array<V, 3> corners;
        std::array<V, 2> edge;
        double from, to;  // the hidden stretch
    };
    std::array<V, 3> const flat = {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0)};
    std::array<V, 3> const far = {V(-2, -2, -2), V(2, -2, -2), V(0, 2, -2)};
    Case const cases[] = {
        // Entering T's outline at a half in front, piercing at two thirds.
        {"into the outline in front, then through", true, flat, {V(-1, 1, 2), V(1, 1, -1)}, 2.0 / 3, 1.0},
        {"out of the outline in front, back through", true, flat, {V(1, 1, -1), V(-1, 1, 2)}, 0.0, 1.0 / 3},
        // Entering behind the plane at a half, coming through it at two thirds.
        {"into the outline behind, then out through", true, flat, {V(-1, 1, -2), V(1, 1, 1)}, 0.5, 2.0 / 3},
        // Across the outline from a sixth to two thirds, through the plane at a half.
        {"across the outline and through", true, flat, {V(-1, 1, 1), V(5, 1, -1)}, 0.5, 2.0 / 3},
        {"across the outline the other way", true, flat, {V(5, 1, -1), V(-1, 1, 1)}, 1.0 / 3, 0.5},
        // Perspective: through the plane z = -2 at a seventh of the way in 3D, 5/14 on the screen.
        {"inside the outline, through", false, far, {V(-0.2, 0, -1.5), V(0.5, 0, -5)}, 5.0 / 14, 1.0},
        {"inside the outline, back through", false, far, {V(0.5, 0, -5), V(-0.2, 0, -1.5)}, 0.0, 9.0 / 14},
        // From outside, into the outline in front at 0.69, through the plane at 3D 8/13, 10/13 on the screen.
        {"into the outline in front, then through", false, far, {V(3, 0, -1.2), V(-1, 0, -2.5)}, 10.0 / 13, 1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.orthographic ? ", orthographic" : ", perspective"));
        Pair p(c.orthographic);
        auto const edge = p.run(c.corners, c.edge);
        EXPECT_FALSE(edge.isAllHidden());
        ASSERT_EQ(edge.hiddenIntervals().size(), 1u);
        EXPECT_NEAR(edge.hiddenIntervals().at(1).start, c.from, 1e-9);
        EXPECT_NEAR(edge.hiddenIntervals().at(1).end, c.to, 1e-9);
    }
}

TEST(HLROcclusion, TrianglesThatHideNothingAreKnownWithoutAnEdge)
{
    // The hiding pass rejects such triangles before any edge's test, so the answer must be the one the test
    // gives: nothing hidden, for an edge behind the triangle across its screen area.
    struct Case {
        char const* what;
        std::array<V, 3> corners;
        bool hidesNothing;
    };
    Case const cases[] = {
        {"a plain triangle", {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0)}, false},
        {"the same, turned away", {V(0, 0, 0), V(0, 4, 0), V(4, 0, 0)}, false},
        {"two corners on one screen point", {V(0, 0, 0), V(0, 0, 1), V(0, 4, 0)}, true},
        {"a side shorter than the tolerance", {V(0, 0, 0), V(4, 0, 0), V(4, 1e-13, 0)}, true},
        {"its plane seen edge-on", {V(0, 0, 0), V(4, 4, -1), V(2, 2, -3)}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p(true);
        auto const edge = p.run(c.corners, {V(-1, 0.5, -5), V(5, 0.6, -5)});
        EXPECT_EQ(p.tri.hidesNothingOrthographic(), c.hidesNothing);
        EXPECT_EQ(edge.isAllHidden() || !edge.hiddenIntervals().empty(), !c.hidesNothing);
    }
}

TEST(HLROcclusion, FreeEdgeToleranceInOrthographic)
{
    Pair p(true);
    std::array<V, 3> const front = {V(0, 0, 0), V(4, 0, 0), V(0, 4, 0)};
    std::array<V, 2> const justBehind = {V(0.5, 0.5, -0.005), V(1.5, 1, -0.005)};
    EXPECT_TRUE(p.run(front, justBehind).isAllHidden());
    EXPECT_FALSE(p.run(front, justBehind, HLRProjectedTriangleEdge::FREE_EDGE).isAllHidden());
}

TEST(HLROcclusion, PerspectiveDepthAlongRays)
{
    Pair p(false);
    std::array<V, 3> const front = {V(-2, -2, -2), V(2, -2, -2), V(0, 2, -2)};
    EXPECT_TRUE(p.run(front, {V(-0.5, 0, -5), V(0.5, 0, -5)}).isAllHidden());
    auto const before = p.run(front, {V(-0.2, 0, -1.5), V(0.2, 0, -1.5)});
    EXPECT_FALSE(before.isAllHidden());
    EXPECT_TRUE(before.hiddenIntervals().empty());
    // In the plane (within the 1.001 rule): not hidden.
    auto const inPlane = p.run(front, {V(-1, -1, -2), V(1, 0, -2)});
    EXPECT_FALSE(inPlane.isAllHidden());
    EXPECT_TRUE(inPlane.hiddenIntervals().empty());
    // Behind and reaching out past the side x/-z = 1 on the screen: hidden up to the crossing.
    auto const across = p.run(front, {V(0, -1, -4), V(8, -1, -4)});
    ASSERT_EQ(across.hiddenIntervals().size(), 1u);
    EXPECT_EQ(across.hiddenIntervals().at(1).start, 0.0);
    EXPECT_GT(across.hiddenIntervals().at(1).end, 0.1);
    EXPECT_LT(across.hiddenIntervals().at(1).end, 0.9);
    // Two coinciding screen corners: every point counts as inside.
    EXPECT_TRUE(p.run({V(-2, -2, -2), V(-4, -4, -4), V(2, 2, -2)}, {V(-0.5, 0.2, -6), V(0.5, 0.3, -6)}).isAllHidden());
    // A near-clipped triangle hides nothing.
    p.nearClipsAll = true;
    EXPECT_FALSE(p.run(front, {V(-0.5, 0, -5), V(0.5, 0, -5)}).isAllHidden());
}

namespace {

struct Counting : HLRHidingObject, HLRCompletionObservable {
    explicit Counting(HLRBox2D box) { m_box2D.setFromBox(box); }
    void hide(HLRProjectedTriangleEdge& edge) override
    {
        ++calls;
        if (hidesAll) edge.hideAll();
    }
    void setBoundingBoxes(HLRBox2D&, HLRBox3D&) override {}
    int calls = 0;
    bool hidesAll = false;
};

struct Holder : HLRHidingBucketHolder {
    void hideEdge(HLRProjectedTriangleEdge&) override {}
};

}  // namespace

TEST(HLRHidingBucketHolder, EachObjectHidesOncePerEdge)
{
    HLRBox2D const area(HLRVector2D(0, 0), HLRVector2D(10, 10));
    setFrame2D(area);
    Holder holder;
    holder.setUpGrid(area, 5);
    Counting wide(HLRBox2D(HLRVector2D(0, 0), HLRVector2D(10, 10)));
    Counting small(HLRBox2D(HLRVector2D(8.5, 8.5), HLRVector2D(9, 9)));
    holder.addObject(&wide);
    holder.addObject(&small);
    HLRProjectedTriangleVertex ends[2];
    ends[0].m_screen = HLRVector2D(1, 1);
    ends[1].m_screen = HLRVector2D(9, 9);
    HLRProjectedEdgeArrays const arrays{ends};
    HLRProjectedTriangleEdge edge(&arrays, 0, 1);
    edge.setBoundingBox2D();
    holder.hideInBuckets(edge);
    EXPECT_EQ(wide.calls, 1);
    EXPECT_EQ(small.calls, 1);
    EXPECT_FALSE(wide.isCompleted() || small.isCompleted());
    // Once all hidden, the search stops.
    wide.hidesAll = true;
    HLRProjectedTriangleEdge again(&arrays, 0, 1);
    again.setBoundingBox2D();
    holder.hideInBuckets(again);
    EXPECT_EQ(wide.calls, 2);
    EXPECT_EQ(small.calls, 1);
}
