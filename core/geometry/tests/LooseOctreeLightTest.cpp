/*
 * Checks the loose octree's build, box query and nearest search against plain recomputations. The
 * build tests walk the nodes and verify the rules for boxes, octants and leaves, and that one task
 * and eight give the same tree. The search tests compare distances with a linear scan, and the
 * winner among equal distances with a reference walk over the same nodes. Nodes hold indices into
 * the caller's item list, so the list is made first and kept alive while its tree is used. The
 * last tests cover the process-wide mesh, bad indices, failures inside build tasks and duplicated
 * triangles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "MeshFixtures.h"
#include "kygeometry/KyaLooseOctreeLight.h"
#include "kygeometry/KyaLooseOctreeTriangleLight.h"
#include "kygeometry/MeshNearestPoint.h"

namespace {

using Ky::KyaLooseOctreeTriangleLight;
using Ky::KyaLooseOctreeTriangleLightBase;
using TriangleItem = KyaLooseOctreeTriangleLight<double>;
using TriangleTree = Ky::KyaLooseOctreeLight<TriangleItem>;

// A segment with its box, as the mesh direction aligner's edge items.
struct SegmentItem {
    ON_Line line;
    ON_BoundingBox box;
    ON_BoundingBox const& GetBoundingBox() const { return box; }
};
using SegmentTree = Ky::KyaLooseOctreeLight<SegmentItem>;

std::vector<SegmentItem> RandomSegments(size_t n, unsigned seed, double length = 0.5)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 10.0), e(-length, length);
    std::vector<SegmentItem> items(n);
    for (auto& item : items) {
        const ON_3dPoint a(u(rng), u(rng), u(rng));
        item.line = ON_Line(a, a + ON_3dVector(e(rng), e(rng), e(rng)));
        // The first Set starts a new box at one end, the second grows it to take in the other;
        // with false in both, the box would hold just the end point.
        item.box.Set(item.line.from, false);
        item.box.Set(item.line.to, true);
    }
    return items;
}

// Item i stands for triangle i, so an index that the tree returns can be read as a triangle index
// too.
std::vector<TriangleItem> ItemsOf(KyaLooseOctreeTriangleLightBase::MeshArrays const& mesh)
{
    std::vector<TriangleItem> items(mesh.triangles->size());
    for (size_t i = 0; i < items.size(); ++i) items[i].SetTriangle(mesh, i);
    return items;
}

template <class Item>
void Collect(typename Ky::KyaLooseOctreeLight<Item>::Node const* node, std::vector<uint32_t>& all)
{
    // Takes the node's own items before those of its children, so the result comes in tree order;
    // callers sort it before comparing it with a list of indices.
    all.insert(all.end(), node->items.begin(), node->items.end());
    for (auto const* child : node->children)
        if (child) Collect<Item>(child, all);
}

// The rules of the build, below `node`: every item of a subtree lies in its node's box, a divided node below the
// root has the tight box of its subtree, its own items fit no octant, and a node of more than 50 items without
// children is too small to divide.
template <class Item>
void CheckNode(Ky::KyaLooseOctreeLight<Item> const& tree, typename Ky::KyaLooseOctreeLight<Item>::Node const* node,
               int depth, double threshold, std::vector<uint32_t>& subtree)
{
    auto const& items = *tree.GetItems();
    // Starts with the node's own items and gains each child's subtree in the loop, so the box
    // checks below cover everything under this node.
    std::vector<uint32_t> below = node->items;
    bool divided = false;
    for (int k = 0; k < 8; ++k) {
        auto const* child = node->children[k];
        if (!child) continue;
        divided = true;
        EXPECT_TRUE(node->box.Includes(child->box)) << "depth " << depth;
        std::vector<uint32_t> childItems;
        CheckNode(tree, child, depth + 1, threshold, childItems);
        // An octant that received no items must stay a null child, not become an empty node.
        EXPECT_FALSE(childItems.empty());
        below.insert(below.end(), childItems.begin(), childItems.end());
    }
    ON_BoundingBox tight;
    for (uint32_t i : below) {
        EXPECT_TRUE(node->box.Includes(items[i].GetBoundingBox())) << "item " << i << " depth " << depth;
        tight.Union(items[i].GetBoundingBox());
    }
    if (divided) {
        EXPECT_GT(below.size(), 50u);
        // The root is exempt from the tight-box rule; for it the checks ask just that its box
        // holds all its items.
        if (depth > 0) {
            EXPECT_EQ(node->box.m_min, tight.m_min);
            EXPECT_EQ(node->box.m_max, tight.m_max);
        }
        const ON_3dPoint c = node->box.Center();
        // A tenth of the half size, by which octants reach over the centre. In a node from 0 to 10
        // on an axis, c is 5 and v is 0.5, so the two halves are [0, 5.5] and [4.5, 10].
        const ON_3dVector v = node->box.Diagonal() / 2.0 * 0.1;
        for (uint32_t i : node->items) {
            ON_BoundingBox const& b = items[i].GetBoundingBox();
            const ON_3dPoint ic = b.Center();
            // A set bit means that the item's centre lies below the node's centre on that axis.
            // With the node's centre at (5, 5, 5), an item centred at (3, 7, 7) belongs to octant
            // 1.
            const int k = (c.x > ic.x ? 1 : 0) + (c.y > ic.y ? 2 : 0) + (c.z > ic.z ? 4 : 0);
            ON_BoundingBox octant;
            for (int a = 0; a < 3; ++a) {
                octant.m_min[a] = (k >> a) & 1 ? node->box.m_min[a] : c[a] - v[a];
                octant.m_max[a] = (k >> a) & 1 ? c[a] + v[a] : node->box.m_max[a];
            }
            // An item may stay in a divided node just because it sticks out of its octant, even
            // with the overlap; one that fits should have gone down.
            EXPECT_FALSE(octant.Includes(b)) << "item " << i << " kept at depth " << depth;
        }
    } else if (node->items.size() > 50) {
        // The threshold is a squared length, so it is compared with the squared diagonal. A box
        // without extent needs its own condition, since 0 < 0 is false when the threshold is zero.
        EXPECT_TRUE(node->box.Diagonal().LengthSquared() < threshold || node->box.Diagonal().LengthSquared() == 0.0);
    }
    subtree = std::move(below);
}

template <class Item>
void ExpectSameTree(typename Ky::KyaLooseOctreeLight<Item>::Node const* a,
                    typename Ky::KyaLooseOctreeLight<Item>::Node const* b)
{
    // Compares the lists in order, not as sets, because the order of items within a node decides
    // which of two equally near items wins.
    ASSERT_EQ(a->items, b->items);
    EXPECT_EQ(a->box.m_min, b->box.m_min);
    EXPECT_EQ(a->box.m_max, b->box.m_max);
    for (int k = 0; k < 8; ++k) {
        // Must stop this call when just one side has a child, as the next line would otherwise
        // follow a null pointer in b.
        ASSERT_EQ(!a->children[k], !b->children[k]) << k;
        if (a->children[k]) ExpectSameTree<Item>(a->children[k], b->children[k]);
    }
}

}  // namespace

TEST(LooseOctreeLight, EveryItemOnceUnderTheBuildRulesAndTheSameTreeFromOneOrEightTasks)
{
    // 0 and 1 are the smallest lists, 50 and 51 lie on both sides of the leaf limit, and the
    // larger ones give the eight-task build a deep tree to get right.
    for (size_t n : {0u, 1u, 50u, 51u, 3000u, 20000u}) {
        SCOPED_TRACE(n);
        const auto items = RandomSegments(n, 7 + unsigned(n));
        SegmentTree one, eight;
        SegmentTree::Build(one, &items, 0.001, 1);
        SegmentTree::Build(eight, &items, 0.001, 8);
        std::vector<uint32_t> all;
        Collect<SegmentItem>(one.GetRoot(), all);
        std::sort(all.begin(), all.end());
        // The sorted indices must equal 0 to n - 1, which catches a lost item and one stored twice
        // alike.
        std::vector<uint32_t> expected(n);
        std::iota(expected.begin(), expected.end(), 0u);
        EXPECT_EQ(all, expected);
        // The build's ratio is relative to the root: nodes stop dividing once their diagonal is
        // under 0.001 of the root's. CheckNode takes the square of that length.
        const double root = one.GetRoot()->box.Diagonal().Length() * 0.001;
        std::vector<uint32_t> subtree;
        CheckNode(one, one.GetRoot(), 0, root * root, subtree);
        ExpectSameTree<SegmentItem>(one.GetRoot(), eight.GetRoot());
        if (n <= 50) {
            EXPECT_EQ(one.GetRoot()->items.size(), n);
            EXPECT_TRUE(std::none_of(std::begin(one.GetRoot()->children), std::end(one.GetRoot()->children),
                                     [](auto* c) { return c; }));
        }
        // The tree points at the caller's vector and does not copy it, so the vector must outlive
        // the tree.
        EXPECT_EQ(one.GetItems(), &items);
    }
}

TEST(LooseOctreeLight, LeafRulesForSameBoxesLargeRatiosAndBoxesWithoutExtent)
{
    // 60 equal boxes fit no octant: all stay at the root.
    std::vector<SegmentItem> same(60, RandomSegments(1, 3)[0]);
    SegmentTree sameTree(&same, 0.001);
    EXPECT_EQ(sameTree.GetRoot()->items.size(), 60u);
    EXPECT_TRUE(std::none_of(std::begin(sameTree.GetRoot()->children), std::end(sameTree.GetRoot()->children),
                             [](auto* c) { return c; }));

    const auto spread = RandomSegments(200, 5, 0.01);
    // With ratio 1.5 the threshold is longer than the root's own diagonal, so the root is already
    // too small to divide. With 1.0 the two are equal, and since the comparison is strict the root
    // is still divided.
    SegmentTree large(&spread, 1.5), unit(&spread, 1.0);
    EXPECT_EQ(large.GetRoot()->items.size(), 200u);
    EXPECT_LT(unit.GetRoot()->items.size(), 200u);

    // More than 50 points at one place: the root box has no extent and the build must still end.
    std::vector<SegmentItem> points(80);
    for (auto& p : points) {
        p.line = ON_Line(ON_3dPoint(1, 2, 3), ON_3dPoint(1, 2, 3));
        p.box = ON_BoundingBox(p.line.from, p.line.to);
    }
    SegmentTree pointTree(&points, 0.001);
    EXPECT_EQ(pointTree.GetRoot()->items.size(), 80u);
    // The same at depth: a cluster of points beside other items.
    auto mixed = RandomSegments(100, 9);
    mixed.insert(mixed.end(), points.begin(), points.end());
    // Ratio 0 makes the threshold zero, and no squared diagonal is below that. The cluster of 80
    // equal points can then end its branch only through the rule for boxes without extent.
    SegmentTree mixedTree(&mixed, 0.0);
    std::vector<uint32_t> all;
    Collect<SegmentItem>(mixedTree.GetRoot(), all);
    EXPECT_EQ(all.size(), mixed.size());
}

TEST(LooseOctreeLight, QueryBoxMeetsTheSameItemsAsBruteForce)
{
    const auto items = RandomSegments(5000, 11);
    SegmentTree tree(&items, 0.001);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1.0, 11.0), s(0.0, 2.0);
    for (int q = 0; q < 200; ++q) {
        // Corners run from -1 to 11 while the segments start within 0 to 10, so some query boxes
        // stick out of the tree or miss it.
        const ON_3dPoint lo(u(rng), u(rng), u(rng));
        const ON_BoundingBox box(lo, lo + ON_3dVector(s(rng), s(rng), s(rng)));
        std::vector<SegmentItem const*> met;
        tree.QueryBox(tree.GetRoot(), box, [&](SegmentItem const& item) { met.push_back(&item); });
        std::vector<SegmentItem const*> expected;
        for (auto const& item : items)
            if (!box.IsDisjoint(item.box)) expected.push_back(&item);
        // Items are met in tree order. Sorting by address puts them in list order, as they share
        // one vector, and the comparison then also catches an item reported twice.
        std::sort(met.begin(), met.end());
        EXPECT_EQ(met, expected) << q;
    }
    std::vector<SegmentItem const*> none;
    tree.QueryBox(tree.GetRoot(), ON_BoundingBox(ON_3dPoint(50, 50, 50), ON_3dPoint(51, 51, 51)),
                  [&](SegmentItem const& item) { none.push_back(&item); });
    EXPECT_TRUE(none.empty());
}

TEST(LooseOctreeLight, FindNearestEqualsALinearSearchFromManyThreads)
{
    for (unsigned seed : {1u, 2u}) {
        auto mesh = KyTest::MakeTriangleSoup(seed == 1 ? 4000 : 300, seed, seed == 1 ? 0.8 : 4.0);
        const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(mesh.get());
        const auto items = ItemsOf(arrays);
        TriangleTree tree(&items, 0.001, arrays);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-2.0, 12.0);
        std::vector<ON_3dPoint> queries(300);
        for (auto& q : queries) q = ON_3dPoint(u(rng), u(rng), u(rng));
        // A point on a triangle is found at distance 0.
        queries.push_back((*arrays.vertices)[(*arrays.triangles)[17].index[0]]);
        std::vector<double> expected;
        for (auto const& q : queries) {
            double best = std::numeric_limits<double>::max();
            // Passes the best distance so far as the bound, just as a search would; min keeps the
            // old value when the item is no nearer.
            for (auto const& item : items) best = std::min(best, item.DistanceTo(arrays, q, best));
            expected.push_back(best);
        }
        EXPECT_EQ(expected.back(), 0.0);
        std::vector<double> found(queries.size());
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                // Thread t takes queries t, t + 8, t + 16 and so on. No two threads write the same
                // element of found, so no lock is needed, and the tree is only read.
                for (size_t i = t; i < queries.size(); i += 8) {
                    uint32_t best = 0;
                    double d = std::numeric_limits<double>::max();
                    tree.FindNearest(tree.GetRoot(), queries[i], best, d);
                    found[i] = d;
                    // Measures the named item again, so that the index and the distance must
                    // belong together. Failures are stored as -1 or -2, which no distance can
                    // equal, and show up in the comparison after the join.
                    if (items[best].DistanceTo(arrays, queries[i], d) != d) found[i] = -1.0;
                    // The packed form names the same triangle, with its corners and their points, at the
                    // same distance.
                    double packedDistance = std::numeric_limits<double>::max();
                    auto const* packed = tree.FindNearestPacked(queries[i], packedDistance);
                    const size_t triangle = items[best].GetTriangleIndex();
                    auto const& corners = (*arrays.triangles)[triangle].index;
                    if (!packed || packedDistance != d || packed->triangle != triangle) {
                        found[i] = -2.0;
                        continue;
                    }
                    for (int k = 0; k < 3; ++k)
                        if (packed->corner[k] != corners[k] || packed->point[k] != (*arrays.vertices)[corners[k]])
                            found[i] = -2.0;
                }
            });
        for (auto& t : threads) t.join();
        // Exact equality is meant: the tree may skip items, but for the one it picks it must
        // arrive at the very number of the linear search.
        EXPECT_EQ(found, expected);
    }
    // An empty item list leaves the search's inputs as they were.
    std::vector<TriangleItem> none;
    TriangleTree empty(&none, 0.001, KyaLooseOctreeTriangleLightBase::MeshArrays{});
    uint32_t best = 5;
    double d = 2.0;
    empty.FindNearest(empty.GetRoot(), ON_3dPoint(0, 0, 0), best, d);
    EXPECT_EQ(best, 5u);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(empty.FindNearestPacked(ON_3dPoint(0, 0, 0), d), nullptr);
    EXPECT_EQ(d, 2.0);
}

// Points far beyond the tree, many times its size away in the steps of its boxes, find what a linear search
// finds; a point with a coordinate that is not a number finds nothing and leaves the inputs as they were.
TEST(LooseOctreeLight, FarAndNotANumberPoints)
{
    auto mesh = KyTest::MakeTriangleSoup(2000, 5);
    const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(mesh.get());
    const auto items = ItemsOf(arrays);
    TriangleTree tree(&items, 0.001, arrays);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ON_3dPoint points[] = {{5.0, 5.0, 1e5},   {-1e7, 3.0, 4.0}, {2.0, 1e12, -7.0}, {1e15, -1e15, 1e15},
                                 {5.0, 5.0, -40.0}, {nan, 5.0, 5.0},  {5.0, nan, 5.0},   {5.0, 5.0, nan}};
    for (ON_3dPoint const& p : points) {
        const bool number = !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
        uint32_t expected = 7, best = 7;
        // A finite bound larger than any distance here, where the farthest point is under 2e15
        // away. It is also the value that a search for a point that is not a number must leave in
        // place.
        double e = 2e300, d = e;
        for (uint32_t i = 0; number && i < items.size(); ++i) {
            const double distance = items[i].DistanceTo(arrays, p, e);
            // Keeps the lowest index among equals, whereas the tree keeps the first item of its
            // walk. A point added to this list should have a single nearest triangle, or the two
            // may name different ones.
            if (distance < e) {
                e = distance;
                expected = i;
            }
        }
        tree.FindNearest(tree.GetRoot(), p, best, d);
        EXPECT_EQ(best, expected) << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(d, e) << p.x << " " << p.y << " " << p.z;
        double packedDistance = 2e300;
        EXPECT_EQ(tree.FindNearestPacked(p, packedDistance) != nullptr, number);
        EXPECT_EQ(packedDistance, e);
    }
}

namespace {

// The plain depth-first walk that FindNearest's ties follow, over the build's nodes and boxes: the children
// holding p in octant order, the node's own items in order, then the other children nearest box first.
struct ReferenceWalk {
    std::vector<TriangleItem> const& items;
    KyaLooseOctreeTriangleLightBase::MeshArrays const& mesh;

    // Squared distance from p to the box, 0 inside and on its surface. For the box [0, 1]^3 and p
    // = (3, 0.5, -2) the gaps are 2, 0 and 2, which gives 8.
    static double SquaredGap(ON_BoundingBox const& box, ON_3dPoint const& p)
    {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double g =
                p[k] < box.m_min[k] ? box.m_min[k] - p[k] : (p[k] > box.m_max[k] ? p[k] - box.m_max[k] : 0.0);
            sum += g * g;
        }
        return sum;
    }

    void Search(TriangleTree::Node const* node, ON_3dPoint const& p, uint32_t& best, double& d) const
    {
        std::vector<TriangleTree::Node const*> later;
        for (auto const* child : node->children) {
            if (!child) continue;
            // Children that hold p are searched before the node's own items, and a point on the
            // border of overlapping octants can enter several of them.
            if (SquaredGap(child->box, p) == 0.0)
                Search(child, p, best, d);
            else
                later.push_back(child);
        }
        for (uint32_t i : node->items) {
            const double e = items[i].DistanceTo(mesh, p, d);
            // Strictly less, so the first item met at the smallest distance stays. No subtree is
            // skipped, which makes the visiting order the one thing that decides ties.
            if (e < d) {
                d = e;
                best = i;
            }
        }
        // Has to be stable: children whose boxes are equally far keep their octant order, and a
        // plain sort could swap them and change the winner.
        std::stable_sort(later.begin(), later.end(),
                         [&](auto* a, auto* b) { return SquaredGap(a->box, p) < SquaredGap(b->box, p); });
        for (auto const* child : later) Search(child, p, best, d);
    }
};

// Unit squares of two triangles on the six faces of [0, n]^3, and copies of some of them: lattice points lie at
// one distance from many triangles.
boost::intrusive_ptr<Ky::KyaMesh> TiedBox(int n)
{
    std::vector<ON_3dPoint> points;
    KyTest::Triangles triangles;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // Each square brings its own four points, so neighbours touch without sharing
                    // indices. For n = 3 that makes 54 squares and 216 points.
                    const size_t first = points.size();
                    for (int c = 0; c < 4; ++c) {
                        double xyz[3];
                        xyz[axis] = side ? n : 0;
                        // Corners 0 to 3 run round the square as (i, j), (i + 1, j), (i + 1, j +
                        // 1), (i, j + 1), so the triangles 0-1-2 and 0-2-3 share the diagonal.
                        xyz[(axis + 1) % 3] = i + (c == 1 || c == 2);
                        xyz[(axis + 2) % 3] = j + (c >= 2);
                        points.emplace_back(xyz[0], xyz[1], xyz[2]);
                    }
                    triangles.push_back({{first, first + 1, first + 2}});
                    triangles.push_back({{first, first + 2, first + 3}});
                    // The copy has the first triangle's corners in reverse, so it ties with it for
                    // every point. For n = 3 three squares of a face get one, which makes 21
                    // triangles per face.
                    if ((i + j) % 3 == 0) triangles.push_back({{first + 2, first + 1, first}});
                }
    return KyTest::MakeMesh(points, triangles);
}

}  // namespace

TEST(LooseOctreeLight, TiesGoToTheFirstItemOfTheDepthFirstWalk)
{
    struct Case {
        boost::intrusive_ptr<Ky::KyaMesh> mesh;
        double lo, hi;
        bool lattice;
    };
    const Case cases[] = {{TiedBox(3), -1.0, 4.0, true},
                          {TiedBox(12), -2.0, 14.0, true},
                          {KyTest::MakeTriangleSoup(3000, 5), -1.0, 11.0, false},
                          {KyTest::MakeTriangleSoup(3000, 6, 0.05), -1.0, 11.0, false}};
    for (auto const& c : cases) {
        const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(c.mesh.get());
        const auto items = ItemsOf(arrays);
        TriangleTree tree(&items, 0.001, arrays);
        const ReferenceWalk walk{items, arrays};
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(c.lo, c.hi);
        std::vector<ON_3dPoint> queries;
        for (int q = 0; q < 1000; ++q) queries.emplace_back(u(rng), u(rng), u(rng));
        if (c.lattice)
            for (int q = 0; q < 1000; ++q)
                queries.emplace_back(std::round(2 * u(rng)) / 2, std::round(2 * u(rng)) / 2,
                                     std::round(2 * u(rng)) / 2);
        for (size_t v = 0; v < arrays.vertices->size(); v += 7) queries.push_back((*arrays.vertices)[v]);
        size_t ties = 0;
        for (size_t q = 0; q < queries.size(); ++q) {
            // Both searches start from the same index and bound, so they must end with the same
            // pair; the comparison is exact.
            uint32_t expected = 0, best = 0;
            double e = std::numeric_limits<double>::max(), d = e;
            walk.Search(tree.GetRoot(), queries[q], expected, e);
            tree.FindNearest(tree.GetRoot(), queries[q], best, d);
            ASSERT_EQ(best, expected) << q;
            ASSERT_EQ(d, e) << q;
            if (q % 4 == 0) {
                size_t at = 0;
                // Counts the items at exactly the smallest distance; more than one means that the
                // order of the walk had to decide this query.
                for (auto const& item : items) at += item.DistanceTo(arrays, queries[q], e) == e;
                ties += at > 1;
            }
            // From a node below the root with a bound: only nearer items count, and the walk's first wins.
            for (auto const* child : tree.GetRoot()->children) {
                if (!child) continue;
                // 7 and 1.5 are starting values that must survive in both searches when the child
                // has nothing nearer than 1.5.
                uint32_t b1 = 7, b2 = 7;
                double bound1 = 1.5, bound2 = 1.5;
                walk.Search(child, queries[q], b1, bound1);
                tree.FindNearest(child, queries[q], b2, bound2);
                ASSERT_EQ(b2, b1) << q;
                ASSERT_EQ(bound2, bound1) << q;
            }
        }
        if (c.lattice) {
            // Ties are counted on every fourth query, so a sixteenth of all queries is a quarter
            // of those sampled. Without this the test could pass with hardly a tie in it.
            EXPECT_GT(ties, queries.size() / 16);
        }
    }
}

namespace {

// A wavy height field of 2 n^2 small triangles over [0, n]^2, moved by `offset`, with slivers, collinear
// and repeated-corner triangles along one row: near it the searches prune by the items' cylinders.
boost::intrusive_ptr<Ky::KyaMesh> WavySheet(int n, ON_3dVector const& offset)
{
    std::vector<ON_3dPoint> points;
    KyTest::Triangles triangles;
    // Grid points are stored row by row, n + 1 to a row: for n = 60, at(2, 3) is 2 * 61 + 3 = 125.
    // Points added later come after the grid, so these indices stay valid.
    auto at = [&](int i, int j) { return size_t(i) * size_t(n + 1) + size_t(j); };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            points.push_back(ON_3dPoint(i, j, 0.4 * std::sin(0.3 * i) * std::cos(0.2 * j)) + offset);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            triangles.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            triangles.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    for (int j = 0; j < n; ++j) {
        const size_t a = at(n / 2, j), b = at(n / 2, j + 1);
        // The midpoint of a and b makes the collinear triangle. It must be added before the
        // triangle, which refers to it as the last point.
        points.push_back(0.5 * (points[a] + points[b]));
        triangles.push_back({{a, points.size() - 1, b}});
        triangles.push_back({{a, a, b}});
        // Moves 0.7 along y, the direction from a to b, and just 1e-9 to the side in x, which
        // gives a thin triangle close to the edge ab.
        points.push_back(points[a] + ON_3dVector(1e-9, 0.7, 1e-9));
        triangles.push_back({{a, b, points.size() - 1}});
    }
    return KyTest::MakeMesh(points, triangles);
}

}  // namespace

TEST(LooseOctreeLight, NearASurfaceTheWalksAnswerStandsAlsoFarFromTheOrigin)
{
    // At an offset of 1e4 a double has fewer digits left for small differences, so bounds used for
    // pruning carry larger rounding errors. The answer must still be the walk's, to the last bit.
    for (double far : {0.0, 1e4}) {
        const ON_3dVector offset(far, -far, 0.5 * far);
        auto mesh = WavySheet(60, offset);
        const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(mesh.get());
        const auto items = ItemsOf(arrays);
        TriangleTree tree(&items, 0.001, arrays);
        const ReferenceWalk walk{items, arrays};
        std::mt19937 rng(9);
        // The sheet's height stays within 0.4 of the offset, so z within 0.6 keeps the queries
        // near it, where many triangles are almost equally close.
        std::uniform_real_distribution<double> u(-1.0, 61.0), z(-0.6, 0.6), tiny(-1e-7, 1e-7);
        std::vector<ON_3dPoint> queries;
        for (int q = 0; q < 3000; ++q) queries.push_back(ON_3dPoint(u(rng), u(rng), z(rng)) + offset);
        // On and just off the mesh: its corners, and its edges' midpoints.
        for (size_t v = 0; v < arrays.vertices->size(); v += 11)
            queries.push_back((*arrays.vertices)[v] + ON_3dVector(tiny(rng), tiny(rng), tiny(rng)));
        for (size_t t = 0; t < arrays.triangles->size(); t += 13) {
            auto const& c = (*arrays.triangles)[t].index;
            // The midpoint of an edge that two triangles share is equally near to both, so these
            // queries also test the tie order.
            queries.push_back(0.5 * ((*arrays.vertices)[c[0]] + (*arrays.vertices)[c[1]]));
        }
        for (size_t q = 0; q < queries.size(); ++q) {
            uint32_t expected = 0, best = 0;
            double e = std::numeric_limits<double>::max(), d = e;
            walk.Search(tree.GetRoot(), queries[q], expected, e);
            tree.FindNearest(tree.GetRoot(), queries[q], best, d);
            ASSERT_EQ(best, expected) << far << " " << q;
            ASSERT_EQ(d, e) << far << " " << q;
        }
    }
}

TEST(LooseOctreeLight, TreesKeepTheirOwnMesh)
{
    auto near = KyTest::MakeCube(0.0, 1.0), far = KyTest::MakeCube(10.0, 11.0);
    KyaLooseOctreeTriangleLightBase::SetMesh(near.get());
    std::vector<TriangleItem> items(12);
    for (size_t i = 0; i < items.size(); ++i) items[i].SetTriangle(i);
    // Given no arrays, the tree takes the process-wide mesh as its source at the time of the
    // build, so SetMesh has to come first.
    TriangleTree tree(&items, 0.001);
    EXPECT_EQ(tree.GetSource().mesh, near.get());
    KyaLooseOctreeTriangleLightBase::SetMesh(far.get());
    uint32_t best = 0;
    double d = std::numeric_limits<double>::max();
    // The other mesh is current by now, yet the distance is that to the first cube: from z = -1 up
    // to its face at z = 0.
    tree.FindNearest(tree.GetRoot(), ON_3dPoint(0.5, 0.5, -1.0), best, d);
    EXPECT_DOUBLE_EQ(d, 1.0);
    // Asked directly, an item goes through the process-wide mesh.
    EXPECT_GT(items[best].DistanceTo(ON_3dPoint(0.5, 0.5, -1.0), 0.0), 10.0);
    // The setting is process-wide, so it is cleared here; later tests would otherwise start with
    // this test's mesh.
    KyaLooseOctreeTriangleLightBase::SetMesh(nullptr);
}

TEST(LooseOctreeLight, BadTriangleAndCornerIndicesRaiseOutOfRange)
{
    // There are three points, so corner 3 of the second triangle is one past the end. Index 1 thus
    // names an existing triangle with a bad corner, and index 2 no triangle at all.
    auto mesh =
        KyTest::MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0)}, {{{0, 1, 2}}, {{0, 1, 3}}});
    const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(mesh.get());
    TriangleItem item;
    EXPECT_NO_THROW(item.SetTriangle(arrays, 0));
    EXPECT_EQ(item.GetTriangleIndex(), 0u);
    try {
        item.SetTriangle(arrays, 1);
        FAIL();
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    EXPECT_THROW(item.SetTriangle(arrays, 2), std::out_of_range);
    EXPECT_THROW(TriangleItem(arrays, 0).DistanceTo(KyaLooseOctreeTriangleLightBase::MeshArrays{}, ON_3dPoint(), 0.0),
                 std::out_of_range);
    // Stored as 32 bits.
    EXPECT_EQ(KyaLooseOctreeTriangleLightBase((size_t{1} << 32) + 5).GetTriangleIndex(), 5u);
}

namespace {

// An item whose box fails on any thread but the one that started the build.
std::thread::id builder;
struct FailingItem {
    ON_BoundingBox box;
    ON_BoundingBox const& GetBoundingBox() const
    {
        // Must be set apart from the build's own thread, so builder has to be assigned before any
        // tree of these items is built.
        if (std::this_thread::get_id() != builder) throw std::runtime_error("box failed in a task");
        return box;
    }
};

}  // namespace

TEST(LooseOctreeLight, AFailureInABuildTaskReachesTheCaller)
{
    std::vector<FailingItem> items;
    for (const auto& s : RandomSegments(4000, 13)) items.push_back({s.box});
    builder = std::this_thread::get_id();
    try {
        // Needs a list long enough for the build to hand work to other threads. If it all ran on
        // the calling thread, no box would fail and the test would end in FAIL.
        Ky::KyaLooseOctreeLight<FailingItem> tree(&items, 0.001, 8);
        FAIL() << "built without its tasks";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "box failed in a task");
    }
    // Without tasks nothing fails.
    Ky::KyaLooseOctreeLight<FailingItem> serial(&items, 0.001, 1);
    // The id is the standard hash of the thread's id cut to 32 bits, so it is good for comparing
    // but cannot be turned back into a thread id.
    EXPECT_EQ(serial.GetBuilderThreadId(),
              static_cast<uint32_t>(std::hash<std::thread::id>()(std::this_thread::get_id())));
}

TEST(LooseOctreeLight, AmongEqualDistancesTheFirstItemMetWins)
{
    // Every triangle twice, the copy later in the list; and a point that lies at one distance from several.
    auto soup = KyTest::MakeTriangleSoup(400, 6);
    auto points = *soup->GetVertexArray();
    auto triangles = *soup->GetVertexIndexArray();
    const size_t n = triangles.size();
    // Appends triangle i again as i + n. n is taken before the loop because the list grows inside
    // it.
    for (size_t i = 0; i < n; ++i) triangles.push_back(triangles[i]);
    auto doubled = KyTest::MakeMesh(points, triangles);
    const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(doubled.get());
    const auto items = ItemsOf(arrays);
    TriangleTree tree(&items, 0.001, arrays);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0.0, 10.0);
    for (int q = 0; q < 200; ++q) {
        const ON_3dPoint p(u(rng), u(rng), u(rng));
        uint32_t best = 0;
        double d = std::numeric_limits<double>::max();
        tree.FindNearest(tree.GetRoot(), p, best, d);
        // Triangle i and its copy i + n are equally far from every point, so an index of n or more
        // would mean that the copy was met first or had replaced an equal.
        EXPECT_LT(best, n) << q;
    }
}
