/*
 * Checks two spatial indexes, a k-d tree and a grid table, against a plain linear scan of the same
 * points. The typed tests build an index from seeded random points, search it with random boxes
 * and compare sorted results, so the order in which an index answers does not matter there. The
 * tree tests then walk the nodes directly to check the median split, and that visits follow the
 * pre-order of those nodes. The last test pins down the table's cell arithmetic, its clamping and
 * its rebuild.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <random>
#include <stdexcept>

#include "kygeometry/KyaKdTable.h"
#include "kygeometry/KyaKdTree.h"

using Ky::KyaKdTable;
using Ky::KyaKdTree;

namespace {

// Orders points by the first coordinate that differs, so (1, 5) comes before (2, 0). Equal points
// compare false both ways, as std::sort requires.
template <class Point>
bool less(Point const& a, Point const& b)
{
    for (int i = 0; i < (std::is_same_v<Point, ON_2dPoint> ? 2 : 3); ++i)
        if (a[i] != b[i]) return a[i] < b[i];
    return false;
}

// Takes its argument by value, so the caller's vector keeps its order. Duplicates survive, so
// comparing two sorted results also compares how often each point was found.
template <class Points>
Points sorted(Points p)
{
    std::sort(p.begin(), p.end(), less<typename Points::value_type>);
    return p;
}

// The reference answer. Passing false asks for the non-strict test, so a point on a face counts as
// inside. A 2D point is lifted to z = 0 first.
template <class Point>
std::vector<Point> bruteForce(std::vector<Point> const& points, ON_BoundingBox const& box)
{
    std::vector<Point> in;
    for (Point const& p : points)
        if (box.IsPointIn(ON_3dPoint(p), false)) in.push_back(p);
    return in;
}

// Coarse coordinates, so that many points share split values and lie on box faces.
std::vector<ON_3dPoint> randomPoints(std::mt19937& rng, std::size_t n, bool flat)
{
    // Times 0.25 this gives 0 to 10 in quarter steps, exact in binary, so comparisons with box
    // faces need no tolerance. Flat points have only 41 * 41 = 1681 places, so 3000 of them must
    // include duplicates.
    std::uniform_int_distribution<int> c(0, 40);
    std::vector<ON_3dPoint> p;
    for (std::size_t k = 0; k < n; ++k) p.emplace_back(c(rng) * 0.25, c(rng) * 0.25, flat ? 0.0 : c(rng) * 0.25);
    return p;
}

ON_BoundingBox randomBox(std::mt19937& rng, bool flat)
{
    // Corners run from -1 to 11, a little past the points' range, so boxes can hang over its edge.
    std::uniform_int_distribution<int> c(-4, 44);
    double x0 = c(rng) * 0.25, x1 = c(rng) * 0.25, y0 = c(rng) * 0.25, y1 = c(rng) * 0.25, z0 = c(rng) * 0.25,
           z1 = c(rng) * 0.25;
    // Flat points are tested at z = 0, so the box must contain that plane or the scan would reject
    // them all.
    if (flat) z0 = z1 = 0.0;
    return ON_BoundingBox(ON_3dPoint(std::min(x0, x1), std::min(y0, y1), std::min(z0, z1)),
                          ON_3dPoint(std::max(x0, x1), std::max(y0, y1), std::max(z0, z1)));
}

template <class Point>
std::vector<Point> as(std::vector<ON_3dPoint> const& p)
{
    if constexpr (std::is_same_v<Point, ON_3dPoint>)
        return p;
    else
        return std::vector<Point>(p.begin(), p.end());
}

}  // namespace

template <class T>
class SpatialIndex : public ::testing::Test {
};

using Instances =
    ::testing::Types<KyaKdTree<ON_2dPoint, 2>, KyaKdTree<ON_3dPoint, 3>, KyaKdTable<ON_2dPoint, 2, std::vector<size_t>>,
                     KyaKdTable<ON_3dPoint, 3, std::vector<size_t>>,
                     KyaKdTable<ON_3dPoint, 3, boost::container::small_vector<size_t, 32>>>;
TYPED_TEST_SUITE(SpatialIndex, Instances);

namespace {

// Picks the construction by whether the index names a CellCoordinates type: a grid needs its cell
// counts up front, here 7 on each axis, while the tree takes no arguments.
template <class Index>
std::unique_ptr<Index> make()
{
    if constexpr (requires { typename Index::CellCoordinates; }) {
        typename Index::CellCoordinates d;
        d.fill(7);
        return std::make_unique<Index>(d);
    } else {
        return std::make_unique<Index>();
    }
}

// Reads the point type off the index's points member, so the typed tests need no separate list of
// point types.
template <class Index>
using PointOf = typename std::decay_t<decltype(std::declval<Index>().points)>::value_type;

}  // namespace

TYPED_TEST(SpatialIndex, MatchesBruteForceOnClosedBoxes)
{
    using Point = PointOf<TypeParam>;
    bool const flat = std::is_same_v<Point, ON_2dPoint>;
    std::mt19937 rng(11);
    std::vector<Point> const points = as<Point>(randomPoints(rng, 3000, flat));
    auto index = make<TypeParam>();
    index->Build(points);
    for (int q = 0; q < 200; ++q) {
        ON_BoundingBox const box = randomBox(rng, flat);
        std::vector<Point> found;
        // The vector is new for each query, so results of earlier boxes cannot mix in.
        index->Search(box, found);
        EXPECT_EQ(sorted(found), sorted(bruteForce(points, box)));
    }
    // A box wholly outside the bounds finds nothing; the whole bounds find everything.
    std::vector<Point> none, all;
    index->Search(ON_BoundingBox(ON_3dPoint(20, 20, 20), ON_3dPoint(30, 30, 30)), none);
    EXPECT_TRUE(none.empty());
    // The coordinates end at 0 and 10, so this box holds every point, and the count includes
    // duplicates.
    index->Search(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(11, 11, 11)), all);
    EXPECT_EQ(all.size(), points.size());
}

TYPED_TEST(SpatialIndex, EmptyFindsNothing)
{
    using Point = PointOf<TypeParam>;
    auto index = make<TypeParam>();
    index->Build({});
    std::vector<Point> found;
    index->Search(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)), found);
    EXPECT_TRUE(found.empty());
}

TEST(KyaKdTree, OneAndTwoPoints)
{
    KyaKdTree<ON_3dPoint, 3> tree;
    tree.Build({ON_3dPoint(1, 2, 3)});
    ASSERT_TRUE(tree.root);
    EXPECT_FALSE(tree.root->left || tree.root->right);
    std::vector<ON_3dPoint> found;
    // A box shrunk to the point itself still finds it, because all faces are closed.
    tree.Search(ON_BoundingBox(ON_3dPoint(1, 2, 3), ON_3dPoint(1, 2, 3)), found);
    EXPECT_EQ(found.size(), 1u);

    tree.Build({ON_3dPoint(5, 0, 0), ON_3dPoint(2, 9, 9)});
    EXPECT_EQ(tree.root->index, 0u);  // the larger x, at position 1 of 2
    // The point before the median goes left and splits on the next axis, y. No point lies after
    // the median, so the right side stays null.
    ASSERT_TRUE(tree.root->left);
    EXPECT_EQ(tree.root->left->index, 1u);
    EXPECT_EQ(tree.root->left->axis, 1);
    EXPECT_FALSE(tree.root->right);
    // Building from its own points is allowed.
    tree.Build(tree.points);
    EXPECT_EQ(tree.points.size(), 2u);
}

namespace {

// Checks the split rule below node (the median of a range of count points on the node's axis, lower half before it)
// and returns the subtree's point indices in pre-order.
template <class Tree>
std::vector<std::size_t> checkedPreOrder(Tree const& tree, typename Tree::Node const* node, std::size_t count, int axis)
{
    int const D = std::is_same_v<typename Tree::Node, Ky::KyaKdTreeNode<ON_2dPoint, 2>> ? 2 : 3;
    std::vector<std::size_t> order;
    if (!node) {
        // A null child is right only where the range has run out of points.
        EXPECT_EQ(count, 0u);
        return order;
    }
    EXPECT_EQ(node->axis, axis);
    // The node takes position count / 2: of 5 points, 2 go left and 2 right; of 4, 2 go left and 1
    // right.
    std::size_t const lower = count / 2;
    int const next = (axis + 1) % D;
    std::vector<std::size_t> const l = checkedPreOrder(tree, node->left, count < 2 ? 0 : lower, next);
    std::vector<std::size_t> const r = checkedPreOrder(tree, node->right, count < 2 ? 0 : count - lower - 1, next);
    double const c = tree.points[node->index][axis];
    // Both bounds allow equality, since points sharing the split value may fall on either side.
    for (std::size_t i : l) EXPECT_LE(tree.points[i][axis], c);
    for (std::size_t i : r) EXPECT_GE(tree.points[i][axis], c);
    order.push_back(node->index);
    order.insert(order.end(), l.begin(), l.end());
    order.insert(order.end(), r.begin(), r.end());
    return order;
}

template <class Point>
void expectMediansAndPreOrderVisits(std::size_t n)
{
    bool const flat = std::is_same_v<Point, ON_2dPoint>;
    std::mt19937 rng(23);
    KyaKdTree<Point, flat ? 2 : 3> tree;
    tree.Build(as<Point>(randomPoints(rng, n, flat)));
    std::vector<std::size_t> const preOrder = checkedPreOrder(tree, tree.root, n, 0);
    ASSERT_EQ(preOrder.size(), n);
    for (int q = 0; q < 100; ++q) {
        ON_BoundingBox const box = randomBox(rng, flat);
        std::vector<Point> expected, got;
        // Filtering the pre-order gives the exact sequence expected, so the results are compared
        // unsorted.
        for (std::size_t i : preOrder)
            if (box.IsPointIn(ON_3dPoint(tree.points[i]), false)) expected.push_back(tree.points[i]);
        EXPECT_TRUE(tree.Visit(box, [&got](Point const& p) {
            got.push_back(p);
            return true;
        }));
        ASSERT_EQ(got, expected) << "query " << q;
        // With fewer than two hits the callback below would never get to answer false.
        if (expected.size() < 2) continue;
        // Answering false stops the walk at once.
        std::size_t calls = 0;
        // The first call answers true and the second false, so the walk must end after exactly two
        // calls and report false.
        EXPECT_FALSE(tree.Visit(box, [&calls](Point const&) { return ++calls < 2; }));
        EXPECT_EQ(calls, 2u);
    }
}

}  // namespace

// Large enough that a build may split its halves in parallel: the tree must not depend on that.
TEST(KyaKdTree, MediansSplitEveryRangeAndVisitsFollowThePreOrder)
{
    expectMediansAndPreOrderVisits<ON_2dPoint>(30000);
    expectMediansAndPreOrderVisits<ON_3dPoint>(3000);
}

TEST(KyaKdTable, CellsAndBounds)
{
    EXPECT_THROW((KyaKdTable<ON_3dPoint, 3, std::vector<size_t>>({100, 0, 100})), std::runtime_error);
    try {
        // EXPECT_THROW checks only the type, so the construction is repeated to compare the
        // message.
        KyaKdTable<ON_3dPoint, 3, std::vector<size_t>> t({100, 0, 100});
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "empty table size");
    }

    KyaKdTable<ON_3dPoint, 3, std::vector<size_t>> table({10, 10, 10});
    table.Build({ON_3dPoint(0, 0, 5), ON_3dPoint(10, 4, 5), ON_3dPoint(3, 10, 5)});
    // All three points have z = 5. An axis without extent gets scale 0, which puts every z in cell
    // 0.
    EXPECT_EQ(table.scale[2], 0.0);
    // The upper bound 10 would scale to cell 10, one past the end, so it is clamped to 9. Points
    // outside the bounds clamp the same way: -5 to 0 and 20 to 9.
    EXPECT_EQ(table.CellIndex(ON_3dPoint(10, 10, 5)), (std::array<std::size_t, 3>{9, 9, 0}));
    EXPECT_EQ(table.CellIndex(ON_3dPoint(0, 0, 5)), (std::array<std::size_t, 3>{0, 0, 0}));
    EXPECT_EQ(table.CellIndex(ON_3dPoint(-5, 20, 5)), (std::array<std::size_t, 3>{0, 9, 0}));
    // Cells store indices into the points: (10, 4, 5) is point 1 and lands in x cell 9 and y cell
    // 4.
    EXPECT_EQ(table.cells[table.LinearIndex({9, 4, 0})], std::vector<size_t>{1});
    std::vector<ON_3dPoint> found;
    table.Search(ON_BoundingBox(ON_3dPoint(-100, -100, 5), ON_3dPoint(100, 100, 5)), found);
    EXPECT_EQ(found.size(), 3u);
    boost::container::small_vector<ON_3dPoint, 1024> small;
    // Points 0 and 2 match, the latter on the face x = 3; point 1 at x = 10 does not. The result
    // container may be of another type.
    table.Search(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 10, 10)), small);
    EXPECT_EQ(small.size(), 2u);

    // A second build replaces the first.
    table.Build({ON_3dPoint(1, 1, 1), ON_3dPoint(2, 2, 2)});
    // Entries left over from the first build would raise this sum to 5.
    std::size_t stored = 0;
    for (auto const& c : table.cells) stored += c.size();
    EXPECT_EQ(stored, 2u);
}
