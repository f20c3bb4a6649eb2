/*
 * Checks two spatial indexes over stroke ends against slower references on pseudo-random points.
 * The tree must hand out the same ends in the same order as a Ky::KyaKdTree built from the same
 * sequence; the grid only has to tell whether some end in a box satisfies a predicate, which is
 * compared with a scan of the whole list. Both are built from pointers into a deque that has to
 * outlive them, and both are queried after some ends have moved.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "kyhlr/HLRStrokeEndGrid.h"
#include "kyhlr/HLRStrokeEndTree.h"
#include "kyhlr/HLRStrokeNetworkRenewer.h"

using namespace KyHLR;

namespace {

// Ends on a coarse lattice (many equal coordinates) and some at random points.
std::deque<HLRShortStrokeEnd> makeEnds(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> lattice(-20, 20);
    std::deque<HLRShortStrokeEnd> ends;
    for (int i = 0; i < n; ++i) {
        // The lattice has 41 × 41 = 1681 positions, so the 6667 lattice ends among 20000 must
        // include coincident ones, whose order depends on how ties are broken.
        if (i % 3 == 0) ends.emplace_back(HLRVector2D(lattice(rng) * 0.05, lattice(rng) * 0.05));
        else ends.emplace_back(HLRVector2D(u(rng), u(rng)));
    }
    return ends;
}

}  // namespace

// Renewal takes candidates in the order the kd-tree of ends meets them; the flat tree must meet them in that order.
TEST(HLRStrokeEndTree, MeetsEndsInTheOrderOfTheKdTree)
{
    std::mt19937 rng(7);
    std::deque<HLRShortStrokeEnd> ends = makeEnds(20000, rng);
    std::vector<HLRShortStrokeEndHolder> holders;
    std::vector<HLRShortStrokeEnd*> pointers;
    for (auto& e : ends) holders.push_back({&e}), pointers.push_back(&e);
    Ky::KyaKdTree<HLRShortStrokeEndHolder, 2> reference;
    reference.Build(holders);
    HLRStrokeEndTree tree;
    tree.build(pointers);
    // Ends moved after the build are judged where they are now, by both.
    for (std::size_t i = 0; i < ends.size(); i += 97) ends[i].setPosition(ends[i].position() * 0.9);
    std::uniform_real_distribution<double> u(-1.1, 1.1), size(0.0, 0.3);
    for (int q = 0; q < 300; ++q) {
        double const x0 = u(rng), y0 = u(rng), x1 = x0 + size(rng), y1 = y0 + size(rng);
        std::vector<HLRShortStrokeEnd*> expected, got;
        reference.Visit(ON_BoundingBox(ON_3dPoint(x0, y0, -1.0), ON_3dPoint(x1, y1, 1.0)),
                        [&](HLRShortStrokeEndHolder const& h) {
                            expected.push_back(h.m_pEnd);
                            return true;
                        });
        tree.visit(x0, y0, x1, y1, [&](HLRShortStrokeEnd* e) { got.push_back(e); });
        // Comparing the pointer vectors checks order as well as membership.
        ASSERT_EQ(got, expected) << "query " << q;
    }
}

TEST(HLRStrokeEndGrid, OffersEveryEndInABoxAlsoAfterItMoved)
{
    std::mt19937 rng(3);
    std::deque<HLRShortStrokeEnd> ends = makeEnds(5000, rng);
    std::vector<HLRShortStrokeEnd*> pointers;
    for (auto& e : ends) pointers.push_back(&e);
    HLRStrokeEndGrid grid;
    grid.build(pointers);
    for (std::size_t i = 0; i < ends.size(); i += 13) {
        HLRVector2D const from = ends[i].position();
        ends[i].setPosition(from * -0.5);
        // The old position is passed along because the end itself no longer holds it.
        grid.moved(&ends[i], from);
    }
    std::uniform_real_distribution<double> u(-1.0, 1.0), size(0.0, 0.05);
    for (int q = 0; q < 500; ++q) {
        double const x0 = u(rng), y0 = u(rng), x1 = x0 + size(rng), y1 = y0 + size(rng);
        // The box is closed here, and the grid gets this same predicate, so extra candidates from
        // neighbouring cells cannot change the answer.
        auto const inside = [&](HLRShortStrokeEnd const* e) {
            return e->position().x() >= x0 && e->position().x() <= x1 && e->position().y() >= y0 &&
                   e->position().y() <= y1;
        };
        bool const any = std::any_of(pointers.begin(), pointers.end(), inside);
        EXPECT_EQ(grid.any(x0, y0, x1, y1, inside), any) << "query " << q;
    }
}
