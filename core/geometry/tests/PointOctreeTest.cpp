/*
 * Tests an octree over 3D or 2D points and the clustering functions for point sets. Box searches
 * are compared with a plain scan over the same points, and small hand-made trees pin down when a
 * node splits and which child takes a point on a centre plane. The clustering tests use tiny
 * examples with known labels, a brute-force union of neighbours, and seeded random blobs. They
 * also fix how the centres passed in are treated: the two disjoint methods append to them, while
 * mean shift replaces them.
 */
#include <gtest/gtest.h>
#include <kygeometry/KyaOctree.h>
#include <kygeometry/PointClustering.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace {

using Octree1 = Ky::KyaOctree<ON_3dPoint, 1>;
using Octree8 = Ky::KyaOctree<ON_3dPoint, 8>;
using Octree2d = Ky::KyaOctree<ON_2dPoint, 8>;

// Sums the indices of all nodes, inner ones included. Equality with the number of points shows
// that the build neither dropped nor doubled a point.
template <class Node>
size_t CountLeafIndices(const Node& node)
{
    size_t n = node.indices.size();
    for (const auto& child : node.children)
        if (child) n += CountLeafIndices(*child);
    return n;
}

// Coordinates on a coarse lattice, so that many points repeat and many lie on the cells' centre planes.
template <class Point>
std::vector<Point> LatticePoints(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    // Multiples of 0.5 from 0 to 8 are exact in binary, so comparisons on box faces and centre
    // planes involve no rounding. In 2D there are just 17 * 17 = 289 sites, so 3000 points must
    // repeat heavily.
    std::uniform_int_distribution<int> u(0, 16);
    std::vector<Point> points;
    for (size_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<Point, ON_2dPoint>)
            points.emplace_back(u(rng) * 0.5, u(rng) * 0.5);
        else
            points.emplace_back(u(rng) * 0.5, u(rng) * 0.5, u(rng) * 0.5);
    }
    return points;
}

ON_3dPoint To3d(const ON_3dPoint& p)
{
    return p;
}
// Puts 2D points at z = 0, the plane in which the flat queries lie, so that the scan can use the
// same 3D box test for both kinds of tree.
ON_3dPoint To3d(const ON_2dPoint& p)
{
    return ON_3dPoint(p.x, p.y, 0.0);
}

template <class Tree, class Point>
void ExpectBoxQueriesMatchBruteForce(unsigned seed, bool flat)
{
    const auto points = LatticePoints<Point>(3000, seed);
    Tree tree;
    tree.Build(points);
    ASSERT_EQ(CountLeafIndices(*tree.GetRoot()), points.size());
    std::mt19937 rng(seed + 1);
    // Box corners reach one step beyond the lattice, from -0.5 to 8.5, so some boxes stick out
    // past the points or miss them.
    std::uniform_int_distribution<int> u(-1, 17);
    for (int q = 0; q < 200; ++q) {
        ON_3dPoint a(u(rng) * 0.5, u(rng) * 0.5, flat ? 0.0 : u(rng) * 0.5);
        ON_3dPoint b(u(rng) * 0.5, u(rng) * 0.5, flat ? 0.0 : u(rng) * 0.5);
        ON_BoundingBox box;
        // The corners come in no order: the first call starts the box at a and the second grows it
        // to hold b, which sorts minimum and maximum on each axis.
        box.Set(a, false);
        box.Set(b, true);
        std::vector<ON_3dPoint> found;
        tree.Search(box, found);
        std::vector<size_t> labels(points.size(), Tree::kUnlabelled), unlabelled;
        // Every third point gets a label, so the second search must leave it out although the
        // first one returns it.
        for (size_t i = 0; i < points.size(); i += 3) labels[i] = 0;
        tree.SearchUnlabelled(box, labels, unlabelled);

        std::vector<ON_3dPoint> expected;
        std::vector<size_t> expectedIndices;
        for (size_t i = 0; i < points.size(); ++i) {
            // The false asks for a test that is not strict: points on the faces of the box count
            // as inside, and the tree has to agree.
            if (!box.IsPointIn(To3d(points[i]), false)) continue;
            expected.push_back(To3d(points[i]));
            if (labels[i] == Tree::kUnlabelled) expectedIndices.push_back(i);
        }
        // The tree returns points in its own order, so both lists are sorted by x, then y, then z.
        // Repeated points stay in the lists, so their number is compared as well.
        auto less = [](const ON_3dPoint& l, const ON_3dPoint& r) {
            return l.x != r.x ? l.x < r.x : l.y != r.y ? l.y < r.y : l.z < r.z;
        };
        std::sort(found.begin(), found.end(), less);
        std::sort(expected.begin(), expected.end(), less);
        std::sort(unlabelled.begin(), unlabelled.end());
        ASSERT_EQ(found, expected);
        ASSERT_EQ(unlabelled, expectedIndices);
    }
}

TEST(PointOctreeTest, BoxQueriesEqualBruteForce)
{
    ExpectBoxQueriesMatchBruteForce<Octree1, ON_3dPoint>(1, false);
    ExpectBoxQueriesMatchBruteForce<Octree8, ON_3dPoint>(2, false);
    ExpectBoxQueriesMatchBruteForce<Octree2d, ON_2dPoint>(3, true);
}

TEST(PointOctreeTest, LeavesFollowTheCoincidenceTest)
{
    Octree1 tree;
    // The root's centre is at 5 on each axis, so the first two points go to child 0 and the last
    // to child 7. Being 0.00005 apart, the two count as coincident and share a leaf although its
    // limit is 1.
    tree.Build({{0, 0, 0}, {0.00005, 0, 0}, {10, 10, 10}});
    const auto* root = tree.GetRoot();
    ASSERT_TRUE(root->children[0] && root->children[7]);
    EXPECT_EQ(root->children[0]->indices, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(root->children[7]->indices, (std::vector<size_t>{2}));
    EXPECT_EQ(root->children[7]->parent, root);

    Octree8 same;
    // Nine equal points exceed the limit of 8, but no split could separate them, so they stay in
    // the root.
    same.Build(std::vector<ON_3dPoint>(9, ON_3dPoint(1, 2, 3)));
    EXPECT_EQ(same.GetRoot()->indices.size(), 9u);

    std::vector<ON_3dPoint> nearly(8, ON_3dPoint(0, 0, 0));
    // At 0.0001 the ninth point no longer counts as coincident, so the root splits. Only x
    // differs, which puts that point in child 1, and the root keeps no indices.
    nearly.emplace_back(0.0001, 0, 0);
    Octree8 split;
    split.Build(nearly);
    EXPECT_TRUE(split.GetRoot()->indices.empty());
    ASSERT_TRUE(split.GetRoot()->children[0] && split.GetRoot()->children[1]);
    EXPECT_EQ(split.GetRoot()->children[1]->indices, (std::vector<size_t>{8}));
}

TEST(PointOctreeTest, CentrePlanesTouchingBoxesAndPlanePoints)
{
    Octree1 tree;
    tree.Build({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});  // (1, 1, 1) is the root's centre
    // A point on a centre plane goes to the lower side, so (1, 1, 1) enters child 0 of the root.
    // There it is the upper corner of the cell and goes to child 7.
    EXPECT_EQ(tree.GetRoot()->children[0]->children[7]->indices, (std::vector<size_t>{1}));
    std::vector<ON_3dPoint> found;
    // The point (2, 2, 2) lies on the face x = 2 of this box, so touching is enough to be found.
    tree.Search(ON_BoundingBox(ON_3dPoint(2, 0, 0), ON_3dPoint(3, 3, 3)), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], ON_3dPoint(2, 2, 2));

    Octree2d flat;
    flat.Build(LatticePoints<ON_2dPoint>(500, 7));
    std::vector<const Octree2d::Node*> stack{flat.GetRoot()};
    while (!stack.empty()) {
        const auto* node = stack.back();
        stack.pop_back();
        // Children 4 to 7 are the upper half in z. Flat points all lie on the z centre plane and
        // go to the lower side, so those children never come into being.
        for (int o = 4; o < 8; ++o) EXPECT_FALSE(node->children[o]);
        for (const auto& child : node->children)
            if (child) stack.push_back(child.get());
    }
}

TEST(PointOctreeTest, EmptyAndRebuiltTrees)
{
    Octree8 tree;
    std::vector<ON_3dPoint> found;
    // Searching is allowed before the first Build and after building from no points; both find
    // nothing.
    tree.Search(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)), found);
    tree.Build({});
    tree.Search(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)), found);
    EXPECT_TRUE(found.empty());
    tree.Build({{0, 0, 0}, {5, 5, 5}});
    // A second Build replaces the first: the box below would also hold (0, 0, 0) and (5, 5, 5) if
    // they were still there.
    tree.Build({{9, 9, 9}});
    tree.Search(ON_BoundingBox(ON_3dPoint(-10, -10, -10), ON_3dPoint(10, 10, 10)), found);
    EXPECT_EQ(found, (std::vector<ON_3dPoint>{{9, 9, 9}}));
}

// NaN coordinates are never coincident and cells far from the origin stop halving: both must still end.
TEST(PointOctreeTest, BuildEndsOnNaNAndFarPoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<ON_3dPoint> points = {{nan, 0, 0}, {nan, 1, 0}, {0, nan, nan}, {1, 2, 3}, {nan, nan, nan}};
    Octree1 tree;
    tree.Build(points);
    EXPECT_EQ(CountLeafIndices(*tree.GetRoot()), points.size());

    const double far = 1e15;
    // Near 1e15 neighbouring doubles are 0.125 apart. That is too far to count as coincident, yet
    // no double lies between them, so a cell's centre falls on one of its own ends and halving
    // makes no progress.
    points = {{far, far, far}, {std::nextafter(far, 2 * far), far, far}, {far, std::nextafter(far, 2 * far), far}};
    tree.Build(points);
    EXPECT_EQ(CountLeafIndices(*tree.GetRoot()), points.size());
    std::vector<ON_3dPoint> found;
    tree.Search(ON_BoundingBox(ON_3dPoint(far - 1, far - 1, far - 1), ON_3dPoint(far + 1, far + 1, far + 1)), found);
    EXPECT_EQ(found.size(), 3u);
}

TEST(PointClusteringTest, DisjointBoxAndSetExamples)
{
    std::vector<ON_3dPoint> centres;
    std::vector<size_t> labels;
    EXPECT_EQ(Ky::KyaClusteringPointsByDisjointBox({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {10, 0, 0}}, centres, labels,
                                                   ON_3dVector(1, 1, 1)),
              2u);
    EXPECT_EQ(labels, (std::vector<size_t>{0, 0, 0, 1}));
    EXPECT_EQ(centres, (std::vector<ON_3dPoint>{{1, 0, 0}, {10, 0, 0}}));

    // Centres already in the list are kept and new clusters are numbered after them: with 2
    // present the labels start at 2, and the result 4 is the new size of the list.
    centres.assign(2, ON_3dPoint::Origin);
    // Distance is taken per axis: (0, 0, 0) and (1, 1, 1) are about 1.73 apart but differ by just
    // 1 on each axis, so they join.
    EXPECT_EQ(Ky::KyaClusteringPointsByDisjointSet({{0, 0, 0}, {1, 1, 1}, {5, 0, 0}}, centres, labels, 1.0), 4u);
    EXPECT_EQ(labels, (std::vector<size_t>{2, 2, 3}));
    EXPECT_EQ(centres[2], ON_3dPoint(0.5, 0.5, 0.5));
    centres.assign(2, ON_3dPoint::Origin);
    EXPECT_EQ(Ky::KyaClusteringPointsByDisjointBox({{0, 0, 0}}, centres, labels, ON_3dVector(1, 1, 1)), 3u);
    EXPECT_EQ(labels, (std::vector<size_t>{2}));

    centres.clear();
    EXPECT_EQ(Ky::KyaClusteringPointsByDisjointSet({{0, 0, 0}, {1.5, 0, 0}}, centres, labels, 1.0), 2u);
    centres.clear();
    // Points join through a chain: 0 and 2 are further apart than 1 but are linked by the point
    // between them.
    EXPECT_EQ(Ky::KyaClusteringPointsByDisjointSet({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, centres, labels, 1.0), 1u);
    EXPECT_EQ(centres[0], ON_3dPoint(1, 0, 0));
    centres.clear();
    EXPECT_EQ(Ky::KyaClusteringPointsByDisjointSet({}, centres, labels, 1.0), 0u);
    EXPECT_TRUE(labels.empty());
}

TEST(PointClusteringTest, DisjointSetEqualsConnectedComponents)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 20.0);
    std::vector<ON_3dPoint> points;
    for (int i = 0; i < 400; ++i) points.emplace_back(u(rng), u(rng), u(rng));
    const double d = 1.3;
    std::vector<ON_3dPoint> centres;
    std::vector<size_t> labels;
    const size_t count = Ky::KyaClusteringPointsByDisjointSet(points, centres, labels, d);

    // Components by brute force over the closed-cube relation.
    std::vector<size_t> parent(points.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    auto find = [&](size_t i) {
        while (parent[i] != i) i = parent[i];
        return i;
    };
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j) {
            const ON_3dVector v = points[i] - points[j];
            // Links the two roots, not the points themselves, so whole components merge.
            if (std::abs(v.x) <= d && std::abs(v.y) <= d && std::abs(v.z) <= d) parent[find(i)] = find(j);
        }
    size_t components = 0;
    // A component has exactly one point that is its own parent, so counting those counts the
    // components.
    for (size_t i = 0; i < points.size(); ++i) components += find(i) == i;
    EXPECT_EQ(count, components);
    // Label numbers may differ from the root indices, so what is compared is whether each pair of
    // points is together or apart.
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j) ASSERT_EQ(labels[i] == labels[j], find(i) == find(j));
}

TEST(PointClusteringTest, MeanShift)
{
    std::vector<ON_3dPoint> centres;
    std::vector<size_t> labels;
    const std::vector<ON_3dPoint> apart = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    EXPECT_EQ(Ky::KyaClusteringPointsByMeanShift(apart, centres, labels, 1.0, 0.01, 3.0, 100), 3u);
    EXPECT_EQ(labels, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(centres, apart);

    const std::vector<ON_3dPoint> groups = {{0, 0, 0},      {10, 0, 0},    {0.005, 0, 0},
                                            {10.005, 0, 0}, {0, 0.005, 0}, {10, 0.005, 0}};
    EXPECT_EQ(Ky::KyaClusteringPointsByMeanShift(groups, centres, labels, 1.0, 0.01, 3.0, 100), 2u);
    // Clusters are numbered by their first point in the input, so the interleaved groups give
    // alternating labels.
    EXPECT_EQ(labels, (std::vector<size_t>{0, 1, 0, 1, 0, 1}));
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_LT(centres[0].DistanceTo(ON_3dPoint(0, 0, 0)), 0.01);
    EXPECT_LT(centres[1].DistanceTo(ON_3dPoint(10, 0, 0)), 0.01);

    // Seeded Gaussian blobs: one centre near each.
    const ON_3dPoint blobs[] = {{0, 0, 0}, {20, 0, 0}, {0, 20, 5}, {15, 15, 15}};
    std::mt19937 rng(5);
    std::normal_distribution<double> g(0.0, 0.5);
    std::vector<ON_3dPoint> points;
    for (const auto& c : blobs)
        for (int i = 0; i < 150; ++i) points.emplace_back(c.x + g(rng), c.y + g(rng), c.z + g(rng));
    const size_t count = Ky::KyaClusteringPointsByMeanShift(points, centres, labels, 2.0, 0.01, 3.0, 200);
    ASSERT_EQ(count, 4u);
    ASSERT_EQ(centres.size(), 4u);
    for (const auto& c : blobs) {
        double nearest = 1e9;
        // The order of the centres is not relied on: for each blob the closest one is taken. The
        // mean of 150 points with deviation 0.5 strays by about 0.04 per axis, well within 0.3.
        for (const auto& m : centres) nearest = std::min(nearest, m.DistanceTo(c));
        EXPECT_LT(nearest, 0.3);
    }
    // Points were added blob by blob, 150 at a time, so each block must carry the label of its
    // first point.
    for (size_t b = 0; b < 4; ++b)
        for (int i = 1; i < 150; ++i) ASSERT_EQ(labels[b * 150 + i], labels[b * 150]);

    // Unlike the disjoint methods, mean shift discards the centres it is given, even when there
    // are no points.
    centres.assign(3, ON_3dPoint::Origin);
    EXPECT_EQ(Ky::KyaClusteringPointsByMeanShift({}, centres, labels, 1.0, 0.01, 3.0, 10), 0u);
    EXPECT_TRUE(centres.empty());
}

TEST(PointClusteringTest, LocalCentroid)
{
    Octree1 empty;
    empty.Build({});
    EXPECT_EQ(Ky::KyaCalcLocalCentroid(empty, ON_3dPoint(1, 2, 3), 1.0, 0.01, 3.0, 10), ON_3dPoint(1, 2, 3));

    Octree1 tree;
    tree.Build({{0, 0, 0}, {2, 0, 0}});
    // No iteration: the first weighted mean, here the midpoint.
    EXPECT_EQ(Ky::KyaCalcLocalCentroid(tree, ON_3dPoint(1, 0, 0), 1.0, 0.01, 3.0, 0), ON_3dPoint(1, 0, 0));
    const ON_3dPoint first = Ky::KyaCalcLocalCentroid(tree, ON_3dPoint(0, 0, 0), 1.0, 0.01, 3.0, 0);
    // The weight is exp(-d * d / 2) for a bandwidth of 1. From the origin the points weigh 1 and
    // exp(-2) = 0.135, so the mean lies at x = 0.271 / 1.135 = 0.238.
    const double w = std::exp(-4.0 / 2.0);
    EXPECT_NEAR(first.x, 2.0 * w / (1.0 + w), 1e-15);
    // A window without points, and weights that all underflow, keep the current estimate.
    EXPECT_EQ(Ky::KyaCalcLocalCentroid(tree, ON_3dPoint(50, 0, 0), 1.0, 0.01, 3.0, 10), ON_3dPoint(50, 0, 0));
    // The window of 1000 reaches both points, but their weight exp(-5000.5) is 0 in double
    // precision, and dividing by that sum would give NaN.
    EXPECT_EQ(Ky::KyaCalcLocalCentroid(tree, ON_3dPoint(1, 100, 0), 1.0, 0.01, 1000.0, 10), ON_3dPoint(1, 100, 0));
}

}  // namespace
