/*
 * Checks a loose octree of mesh triangles against a plain loop over its slots, through builds,
 * removals, additions and reinsertions. An item is known by its slot, the index shared by
 * GetItems() and GetNodeOfItem(); a null node marks a freed slot, so loops over slots test the
 * node first. The helpers compare nearest distances and count the items held in the nodes, and the
 * tests call them after changing the tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "MeshFixtures.h"
#include "kygeometry/KyaLooseOctree.h"
#include "kygeometry/KyaLooseOctreeTriangle.h"

namespace {

using Ky::KyaLooseOctreeTriangle;
using Tree = Ky::KyaLooseOctree<KyaLooseOctreeTriangle>;

// The nearest live slot by a loop over every slot.
double Linear(Tree const& tree, ON_3dPoint const& p)
{
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i < tree.GetItems().size(); ++i)
        if (tree.GetNodeOfItem()[i]) best = std::min(best, tree.GetItems()[i].DistanceTo(p, best));
    return best;
}

// Every query answered as the linear search answers it, with a slot that holds an item at that distance.
void ExpectNearestAsLinear(Tree& tree, std::vector<ON_3dPoint> const& queries)
{
    for (auto const& q : queries) {
        size_t best = 0;
        double d = std::numeric_limits<double>::max();
        // The distance has to match exactly, without a tolerance. The slot is not compared with
        // one from the loop, because two items can tie; it only has to be live and lie at distance
        // d.
        tree.FindNearest(q, best, d);
        ASSERT_EQ(d, Linear(tree, q));
        ASSERT_TRUE(tree.GetNodeOfItem()[best]);
        ASSERT_EQ(tree.GetItems()[best].DistanceTo(q, 0.0), d);
    }
}

std::vector<ON_3dPoint> Queries(unsigned seed, size_t n = 200)
{
    std::mt19937 rng(seed);
    // Soup centres lie in [0, 10] and corners reach at most 0.8 beyond, so this range also allows
    // queries outside all items.
    std::uniform_real_distribution<double> u(-1.0, 11.0);
    std::vector<ON_3dPoint> q(n);
    for (auto& p : q) p = ON_3dPoint(u(rng), u(rng), u(rng));
    return q;
}

// Counts the objects of inner nodes as well as leaves, since a large item can stay high in the
// tree. The node passed in must not be null.
size_t HeldCount(Tree::Node const* node)
{
    size_t n = node->objects.size();
    for (auto const* c : node->children)
        if (c) n += HeldCount(c);
    return n;
}

}  // namespace

TEST(LooseOctree, NearestAsALinearSearchAfterBuildsRemovalsAdditionsAndPrunes)
{
    auto mesh = KyTest::MakeTriangleSoup(3000, 17);
    std::vector<KyaLooseOctreeTriangle> items;
    for (size_t i = 0; i < 2000; ++i) items.emplace_back(mesh.get(), i);
    Tree tree;
    tree.Build(items);
    const auto queries = Queries(5);
    ExpectNearestAsLinear(tree, queries);
    // The counter is reset through the reference it returns, so it covers a single query. A count
    // below 2000 shows that the search skipped items.
    Ky::LooseOctreeEvaluationCounter() = 0;
    size_t best = 0;
    double d = std::numeric_limits<double>::max();
    tree.FindNearest(queries[0], best, d);
    const int evaluations = Ky::LooseOctreeEvaluationCounter();
    EXPECT_GT(evaluations, 0);
    EXPECT_LT(evaluations, 2000);

    // Removing the nearest item gives the next nearest; its slot is the next one reused.
    const double first = d;
    tree.Remove(best);
    size_t second = 0;
    double d2 = std::numeric_limits<double>::max();
    tree.FindNearest(queries[0], second, d2);
    EXPECT_NE(second, best);
    EXPECT_GE(d2, first);
    EXPECT_EQ(tree.Add(KyaLooseOctreeTriangle(mesh.get(), 2500)), best);
    EXPECT_EQ(tree.GetItems()[best].GetTriangleIndex(), 2500u);

    std::mt19937 rng(3);
    for (int round = 0; round < 5; ++round) {
        for (int k = 0; k < 300; ++k) {
            // A draw can hit a slot already freed, and Remove throws on those, hence the test of
            // the node. At most 300 items go and 200 come per round, so at least 1500 of 2000 are
            // live after five rounds.
            const size_t slot = rng() % tree.GetItems().size();
            if (tree.GetNodeOfItem()[slot]) tree.Remove(slot);
        }
        for (int k = 0; k < 200; ++k) tree.Add(KyaLooseOctreeTriangle(mesh.get(), 2000 + rng() % 1000));
        ExpectNearestAsLinear(tree, Queries(100 + round, 60));
    }
    // Changed items placed anew keep their slots.
    std::vector<size_t> changed;
    for (size_t i = 0; i < tree.GetItems().size() && changed.size() < 50; i += 7)
        if (tree.GetNodeOfItem()[i]) changed.push_back(i);
    // SetTriangle changes the item in place while its node was chosen for the old triangle, so
    // Reinsert has to follow before the next query. Slot 14, if picked, gets triangle 2999 - 14 =
    // 2985.
    for (size_t i : changed) tree.GetItem(i).SetTriangle(mesh.get(), 2999 - i % 500);
    tree.Reinsert(changed);
    for (size_t i : changed) EXPECT_EQ(tree.GetItems()[i].GetTriangleIndex(), 2999 - i % 500);
    ExpectNearestAsLinear(tree, Queries(9, 60));

    // Removing everything prunes the tree down to its root.
    for (size_t i = 0; i < tree.GetItems().size(); ++i)
        if (tree.GetNodeOfItem()[i]) tree.Remove(i);
    EXPECT_TRUE(std::none_of(std::begin(tree.GetRoot()->children), std::end(tree.GetRoot()->children),
                             [](auto* c) { return c; }));
    EXPECT_EQ(HeldCount(tree.GetRoot()), 0u);
    // A tree emptied by removals leaves both outputs alone, while one that was never built throws,
    // as the Errors test shows.
    best = 3, d = 1.5;
    tree.FindNearest(queries[0], best, d);
    EXPECT_EQ(best, 3u);
    EXPECT_EQ(d, 1.5);

    // A new build starts afresh: no slot of the old items is reused.
    tree.Build(items);
    EXPECT_TRUE(tree.GetFreeSlots().empty());
    EXPECT_EQ(tree.Add(KyaLooseOctreeTriangle(mesh.get(), 2001)), items.size());
    ExpectNearestAsLinear(tree, Queries(11, 60));
}

TEST(LooseOctree, LooseCellsRootItemsAndPrunedLeaves)
{
    // Two small triangles on both sides of the root centre, one crossing the centre plane by a little.
    auto mesh = KyTest::MakeMesh({{0, 0, 0},
                                  {1, 0, 0},
                                  {0, 1, 0},
                                  {9, 9, 9},
                                  {10, 9, 9},
                                  {9, 10, 10},
                                  {4.9, 4, 4},
                                  {5.3, 4, 4},
                                  {4.9, 4.4, 4},
                                  {-5, -5, -5},
                                  {15, 15, -5},
                                  {0, 0, 15}},
                                 {{{0, 1, 2}}, {{3, 4, 5}}, {{6, 7, 8}}, {{9, 10, 11}}});
    std::vector<KyaLooseOctreeTriangle> items = {{mesh.get(), 0}, {mesh.get(), 1}};
    Tree two;
    two.Build(items);
    // The two items span 0 to 10 on every axis, so the centre is at 5 and they fall into opposite
    // octants.
    EXPECT_TRUE(two.GetRoot()->objects.empty());
    EXPECT_NE(two.GetNodeOfItem()[0], two.GetNodeOfItem()[1]);
    items.emplace_back(mesh.get(), 2);
    items.emplace_back(mesh.get(), 3);  // larger than every child cell
    // Triangle 3 spans -5 to 15 on every axis, which keeps the centre at 5. Triangle 2 runs from
    // 4.9 to 5.3 in x, little enough for a loose child cell to take it.
    Tree four;
    four.Build(items);
    EXPECT_EQ(four.GetNodeOfItem()[3], four.GetRoot());
    EXPECT_NE(four.GetNodeOfItem()[2], four.GetRoot());  // crosses the centre plane x = 5 and still descends

    // A leaf whose only item goes is released.
    Tree::Node* leaf = two.GetNodeOfItem()[1];
    ASSERT_NE(leaf, two.GetRoot());
    two.Remove(1);
    EXPECT_EQ(std::count_if(std::begin(two.GetRoot()->children), std::end(two.GetRoot()->children),
                            [](auto* c) { return c; }),
              1);
    size_t best = 0;
    double d = std::numeric_limits<double>::max();
    two.FindNearest(ON_3dPoint(0.2, 0.2, 0.0), best, d);
    EXPECT_NEAR(d, 0.0, 1e-15);
    EXPECT_EQ(best, 0u);
}

TEST(LooseOctree, ItemsWithoutExtentAtOnePlaceEndTheBuild)
{
    // Triangle 0 uses vertex 0 three times, so it is a single point at (1, 1, 1). Splitting cells
    // can never part its five copies, and Build has to stop all the same.
    auto mesh = KyTest::MakeMesh({{1, 1, 1}, {2, 2, 2}, {3, 2, 2}, {2, 3, 2}}, {{{0, 0, 0}}, {{1, 2, 3}}});
    std::vector<KyaLooseOctreeTriangle> items(5, KyaLooseOctreeTriangle(mesh.get(), 0));
    items.emplace_back(mesh.get(), 1);
    Tree tree;
    tree.Build(items);
    EXPECT_EQ(HeldCount(tree.GetRoot()), items.size());
    size_t best = 9;
    double d = std::numeric_limits<double>::max();
    tree.FindNearest(ON_3dPoint(1, 1, 0), best, d);
    // The copies are 1 away from the query; the other triangle lies in z = 2 and is farther. Any
    // slot from 0 to 4 is a right answer.
    EXPECT_EQ(d, 1.0);
    EXPECT_LT(best, 5u);
    for (int i = 0; i < 100; ++i) tree.Add(KyaLooseOctreeTriangle(mesh.get(), 0));
    EXPECT_EQ(HeldCount(tree.GetRoot()), items.size() + 100);
}

TEST(LooseOctree, Errors)
{
    Tree tree;
    size_t best = 0;
    double d = 1.0;
    try {
        tree.FindNearest(ON_3dPoint(0, 0, 0), best, d);
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Tree is empty");
    }
    auto mesh = KyTest::MakeTriangleSoup(3, 1);
    std::vector<KyaLooseOctreeTriangle> items = {{mesh.get(), 0}, {mesh.get(), 1}};
    tree.Build(items);
    tree.Remove(0);
    // Slot 0 was freed just above and slot 2 is past the end; both give the same error.
    for (size_t bad : {size_t{0}, size_t{2}}) {
        try {
            tree.Remove(bad);
            FAIL();
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Invalid object index");
        }
    }
    // Slot 0 is free, so the call fails, yet slot 1, named first, must still have its node
    // afterwards.
    EXPECT_THROW(tree.Reinsert({1, 0}), std::runtime_error);
    EXPECT_TRUE(tree.GetNodeOfItem()[1]);
    // Triangles and corners outside the mesh.
    EXPECT_THROW(KyaLooseOctreeTriangle(mesh.get(), 3), std::out_of_range);
    auto bad = KyTest::MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{{0, 1, 2}}});
    try {
        KyaLooseOctreeTriangle item(bad.get(), 0);
        FAIL();
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    const KyaLooseOctreeTriangle item(mesh.get(), 2);
    EXPECT_EQ(item.GetMesh(), mesh.get());
    EXPECT_EQ(item.GetTriangleIndex(), 2u);
    auto const& v = *mesh->GetVertexArray();
    // Triangle i of the soup owns vertices 3i to 3i + 2, so triangle 2 has 6, 7 and 8. The normal
    // is the plain cross product, not scaled to unit length.
    EXPECT_EQ(item.CalcNormalVector(), ON_CrossProduct(v[7] - v[6], v[8] - v[6]));
}
