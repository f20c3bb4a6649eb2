#include <gtest/gtest.h>

#include <cmath>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRProjectedTriangle.h"
#include "kyhlr/HLRProjectedTriangleEdge.h"

using namespace KyHLR;
using E = HLRProjectedTriangleEdge;

namespace {

HLRProjectedTriangleVertex vertex(double x, double y, double z)
{
    HLRProjectedTriangleVertex v;
    v.m_view = HLRVector3D(x, y, z);
    v.m_screen = HLRVector2D(x, y);
    return v;
}

std::vector<HLRInterval> intervalsAfter(std::vector<std::pair<double, double>> const& inserts)
{
    HLRProjectedTriangleVertex const points[] = {vertex(0, 0, 0), vertex(1, 0, 0)};
    HLRProjectedEdgeArrays const arrays{points};
    E edge(&arrays, 0, 1);
    for (auto [from, to] : inserts) edge.hideFromTo(from, to);
    return edge.hiddenIntervals().intervals();
}

}  // namespace

TEST(HLRIntervals, CopiesAreEqualAndIndependent)
{
    HLRIntervals const none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    HLRIntervals held;
    held.insert({0.2, 0.3, 0.0001, 0.0001});
    HLRIntervals copy = held;
    EXPECT_EQ(copy, held);
    copy.insert({0.6, 0.7, 0.0001, 0.0001});
    EXPECT_EQ(held.size(), 1u);  // the copy holds a list of its own
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_NE(copy, held);
    EXPECT_EQ(copy.at(2).start, 0.6);
    copy = none;
    EXPECT_EQ(copy, none);
    EXPECT_EQ(held.at(1).end, 0.3);
    HLRIntervals moved = std::move(held);
    EXPECT_EQ(moved.size(), 1u);
}

TEST(HLRIntervals, HideFromToAndMerges)
{
    HLRProjectedTriangleVertex const points[] = {vertex(0, 0, 0), vertex(1, 0, 0)};
    HLRProjectedEdgeArrays const arrays{points};
    E edge(&arrays, 0, 1);
    edge.hideFromTo(0.2, 0.20005);
    EXPECT_TRUE(edge.hiddenIntervals().empty());
    edge.hideFromTo(0.00005, 0.99995);
    EXPECT_TRUE(edge.isAllHidden());
    EXPECT_TRUE(edge.hiddenIntervals().empty());

    auto const joined = intervalsAfter({{0.2, 0.4}, {0.4, 0.6}});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_DOUBLE_EQ(joined[0].start, 0.2);
    EXPECT_DOUBLE_EQ(joined[0].end, 0.6);
    auto const other = intervalsAfter({{0.4, 0.6}, {0.2, 0.4}});
    ASSERT_EQ(other.size(), 1u);
    EXPECT_DOUBLE_EQ(other[0].start, 0.2);
    EXPECT_DOUBLE_EQ(other[0].end, 0.6);
    auto const swallowed = intervalsAfter({{0.2, 0.4}, {0.5, 0.6}, {0.1, 0.9}});
    ASSERT_EQ(swallowed.size(), 1u);
    EXPECT_EQ(swallowed[0], (HLRInterval{0.1, 0.9, 0.0001, 0.0001}));

    auto const apart = intervalsAfter({{0.5, 0.6}, {0.1, 0.2}, {0.8, 0.9}, {0.3, 0.35}});
    ASSERT_EQ(apart.size(), 4u);
    EXPECT_EQ(apart[0].start, 0.1);
    EXPECT_EQ(apart[1].start, 0.3);
    EXPECT_EQ(apart[2].start, 0.5);
    EXPECT_EQ(apart[3].start, 0.8);

    // Contained: nothing changes; exact edge ends stay exact in merges.
    EXPECT_EQ(intervalsAfter({{0.1, 0.9}, {0.3, 0.4}}).size(), 1u);
    auto const ends = intervalsAfter({{0.5, 0.99995}, {0.6, 1.0}, {0.0, 0.3}, {0.00005, 0.2}});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].start, 0.0);
    EXPECT_EQ(ends[0].end, 0.3);
    EXPECT_EQ(ends[1].start, 0.5);
    EXPECT_EQ(ends[1].end, 1.0);
    // Same start, fuzzy: the merged start lies where both fuzzy starts agree.
    auto const fuzzy = intervalsAfter({{0.3, 0.5}, {0.30005, 0.7}});
    ASSERT_EQ(fuzzy.size(), 1u);
    EXPECT_NEAR(fuzzy[0].start, 0.3, 1e-12);
    EXPECT_NEAR(fuzzy[0].startHalfWidth, 0.0001, 1e-12);
    EXPECT_EQ(fuzzy[0].end, 0.7);
}

TEST(HLRProjectedTriangleEdge, CopiesKeepTheirOwnIntervals)
{
    HLRProjectedTriangleVertex const points[] = {vertex(0, 0, 0), vertex(2, 4, 6)};
    HLRProjectedTriangleVertex const &a = points[0], &b = points[1];
    HLRProjectedEdgeArrays const arrays{points};
    E edge(&arrays, 0, 1);
    edge.hideFromTo(0.1, 0.2);
    E copy = edge;
    copy.hideFromTo(0.5, 0.6);
    EXPECT_EQ(edge.hiddenIntervals().size(), 1u);
    EXPECT_EQ(copy.hiddenIntervals().size(), 2u);
    EXPECT_EQ(edge.coordinate2DAt(0), a.m_screen);
    EXPECT_EQ(edge.coordinate2DAt(1), b.m_screen);
    EXPECT_EQ(edge.coordinate3DAt(0.5).z(), 3.0);
    EXPECT_TRUE(edge.isValid());
    EXPECT_EQ(edge.type(), E::NO_TYPE);
    EXPECT_FALSE(edge.isFeatureLine());
    edge.setTypeAsFreeEdge();
    EXPECT_TRUE(edge.isFeatureLine());
}

TEST(HLRProjectedTriangleEdge, HiddenStretchesStayWithTheirEdge)
{
    // Edges share their owner's arrays until their first hidden stretch; what one edge hides must reach neither
    // the owner nor the edges that share with it, through copies and assignments either way.
    HLRProjectedTriangleVertex const points[] = {vertex(0, 0, 0), vertex(2, 4, 6), vertex(4, 0, 0)};
    HLRProjectedTriangle const triangles[2];
    HLRProjectedEdgeArrays const arrays{points, triangles};
    E first(&arrays, 0, 1, 0, 1), second(&arrays, 1, 2, 1);
    first.hideFromTo(0.1, 0.2);
    EXPECT_TRUE(arrays.m_hidden.empty());
    EXPECT_TRUE(second.hiddenIntervals().empty());
    EXPECT_EQ(&second.hiddenIntervals(), &arrays.m_hidden);
    // The edge with a stretch still reaches its owner's vertices and triangles.
    EXPECT_EQ(first.startVertex(), &points[0]);
    EXPECT_EQ(first.endVertex(), &points[1]);
    EXPECT_EQ(first.leftTriangle(), &triangles[0]);
    EXPECT_EQ(first.rightTriangle(), &triangles[1]);
    EXPECT_EQ(first.coordinate3DAt(0.5).y(), 2.0);

    E third = second;  // a copy of a sharing edge shares as well
    EXPECT_EQ(&third.hiddenIntervals(), &arrays.m_hidden);
    third = first;  // assigned a stretch: its own copy of it
    third.hideFromTo(0.5, 0.6);
    EXPECT_EQ(first.hiddenIntervals().size(), 1u);
    EXPECT_EQ(third.hiddenIntervals().size(), 2u);
    EXPECT_EQ(third.endVertex(), &points[1]);
    EXPECT_EQ(third.rightTriangle(), &triangles[1]);
    third = third;
    EXPECT_EQ(third.hiddenIntervals().size(), 2u);
    first = second;  // assigned a sharing edge: it shares again and has no stretch
    EXPECT_EQ(&first.hiddenIntervals(), &arrays.m_hidden);
    EXPECT_EQ(first.startVertex(), &points[1]);
    EXPECT_EQ(first.rightTriangle(), nullptr);
    EXPECT_TRUE(arrays.m_hidden.empty());
}

namespace {

// Two triangles sharing the edge (0,0,0) → (1,0,0): the left one in the plane z = 0, the right one folded.
struct Fold {
    explicit Fold(double angle, bool orthographic = true)
    {
        s = vertex(0, 0, 0);
        e = vertex(1, 0, 0);
        l = vertex(0.5, 1, 0);
        r = vertex(0.5, -std::cos(angle), std::sin(angle));
        left.setVertices(corners, 0, 1, 2);
        right.setVertices(corners, 1, 0, 3);
        left.setPlaneAndFacing(orthographic);
        right.setPlaneAndFacing(orthographic);
    }
    int kind(double crease)
    {
        HLRProjectedEdgeArrays const arrays{corners, triangles};
        E edge(&arrays, 0, 1, 0, 1);
        edge.setType(crease);
        return edge.type();
    }
    HLRProjectedTriangleVertex corners[4];  // the triangles' vertex array
    HLRProjectedTriangleVertex &s = corners[0], &e = corners[1], &l = corners[2], &r = corners[3];
    HLRProjectedTriangle triangles[2];  // the edge's left and right
    HLRProjectedTriangle &left = triangles[0], &right = triangles[1];
};

}  // namespace

TEST(HLRProjectedTriangleEdge, KindsOfFolds)
{
    double const deg = M_PI / 180;
    Fold flat(0);
    EXPECT_EQ(flat.left.facing(), 1);
    EXPECT_EQ(flat.kind(135 * deg), E::CONVEX_TEND_EDGE);
    // Crease angle π: every fold is sharp; 0: none is.
    EXPECT_EQ(flat.kind(M_PI), E::CONVEX_TEND_EDGE | E::CONVEX_SHARP_EDGE);
    // A wall rising from the floor's edge (a room corner) is concave; crease angle 0 makes no edge sharp.
    Fold up(90 * deg);
    EXPECT_EQ(up.kind(0), E::LEFT_FACE_FRONT | E::CONCAVE_TEND_EDGE);
    // The edge of a convex box between its top and a side seen edge-on (facing 0).
    Fold down(-90 * deg);
    EXPECT_EQ(down.right.facing(), 0);
    EXPECT_EQ(down.kind(135 * deg), E::LEFT_FACE_FRONT | E::CONVEX_TEND_EDGE | E::CONVEX_SHARP_EDGE);
    // Two front faces meeting at 90° (a box corner seen from above at 45°), with 135° and 60° crease angles.
    Fold two(0);
    two.r = vertex(0.5, -0.5, 0.5);
    two.l = vertex(0.5, 0.5, 0.5);
    two.left.setPlaneAndFacing(true);
    two.right.setPlaneAndFacing(true);
    EXPECT_EQ(two.left.facing(), 1);
    EXPECT_EQ(two.right.facing(), 1);
    EXPECT_EQ(two.kind(135 * deg), E::CONCAVE_TEND_EDGE | E::CONCAVE_SHARP_EDGE);  // a valley
    two.r = vertex(0.5, -0.5, -0.5);
    two.l = vertex(0.5, 0.5, -0.5);
    two.left.setPlaneAndFacing(true);
    two.right.setPlaneAndFacing(true);
    EXPECT_EQ(two.kind(135 * deg), E::CONVEX_TEND_EDGE | E::CONVEX_SHARP_EDGE);  // a ridge
    EXPECT_EQ(two.kind(60 * deg), E::CONVEX_TEND_EDGE);
}

TEST(HLRProjectedTriangleEdge, BoundaryKinds)
{
    HLRProjectedTriangleVertex const corners[] = {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0.5, 1, 0), vertex(2, 0, 0)};
    // The edge runs from corner 0 to 1; 2 lies above it, 3 on its line.
    HLRProjectedTriangle triangles[3];
    HLRProjectedTriangle &front = triangles[0], &back = triangles[1], &degenerate = triangles[2];
    HLRProjectedEdgeArrays const arrays{corners, triangles};
    front.setVertices(corners, 0, 1, 2);
    back.setVertices(corners, 1, 0, 2);
    degenerate.setVertices(corners, 0, 1, 3);
    front.setPlaneAndFacing(true);
    back.setPlaneAndFacing(true);
    degenerate.setPlaneAndFacing(true);
    ASSERT_EQ(front.facing(), 1);
    ASSERT_EQ(back.facing(), 0);
    ASSERT_EQ(degenerate.facing(), 2);
    std::uint32_t const none = E::NONE, f = 0, b = 1, d = 2;  // positions in triangles
    struct Row {
        std::uint32_t left, right;
        int kind;
    } const rows[] = {
        {none, f, E::BOUNDARY_EDGE | E::RIGHT_FACE_FRONT},
        {none, b, E::BOUNDARY_EDGE | E::LEFT_FACE_FRONT},
        {none, d, E::BOUNDARY_EDGE},
        {f, none, E::BOUNDARY_EDGE | E::LEFT_FACE_FRONT},
        {b, none, E::BOUNDARY_EDGE | E::RIGHT_FACE_FRONT},
        {d, none, E::BOUNDARY_EDGE},
        {d, f, E::BOUNDARY_EDGE | E::RIGHT_FACE_FRONT},
        {d, b, E::BOUNDARY_EDGE | E::LEFT_FACE_FRONT},
        {f, d, E::BOUNDARY_EDGE | E::LEFT_FACE_FRONT},
        {b, d, E::BOUNDARY_EDGE | E::RIGHT_FACE_FRONT},
        {d, d, E::BOUNDARY_EDGE},
    };
    for (Row const& r : rows) {
        E edge(&arrays, 0, 1, r.left, r.right);
        EXPECT_EQ(edge.leftTriangle(), r.left == none ? nullptr : &triangles[r.left]);
        EXPECT_EQ(edge.rightTriangle(), r.right == none ? nullptr : &triangles[r.right]);
        edge.setType(M_PI * 0.75);
        EXPECT_EQ(edge.type(), r.kind);
    }
    E lonely(&arrays, 0, 1);
    try {
        lonely.setType(1.0);
        FAIL();
    } catch (HLRError const& x) {
        EXPECT_STREQ(x.what(), "HLRProjectedTriangleEdge::setType(): Invalid path");
    }
}
