#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <random>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRPolyAlgo.h"
#include "kyhlr/HLRShortStrokeGroup.h"
#include "kyhlr/HLRStrokeEndGrid.h"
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
        if (i % 3 == 0)
            ends.emplace_back(HLRVector2D(lattice(rng) * 0.05, lattice(rng) * 0.05));
        else
            ends.emplace_back(HLRVector2D(u(rng), u(rng)));
    }
    return ends;
}

}  // namespace

// Candidates are the ends linked by a repaired kind that lie strictly inside the stroke's box widened by the
// tolerance: ends on its faces (a lattice makes many) and ends without such links are left out.
TEST(HLRStrokeNetworkRenewer, EndsNearAStrokeAreTheLinkedEndsStrictlyInsideItsBox)
{
    HLRTriangleData source;
    HLRProjectedTriangleData data(&source, nullptr, 0.0);
    HLRPolyAlgo algo;
    HLRShortStrokeGroup& g = algo.shortStrokeGroups().emplace_back(data);
    std::mt19937 rng(5);
    std::vector<HLRVector2D> lattice;
    for (int i = -20; i <= 20; ++i)
        for (int j = -20; j <= 20; ++j) lattice.emplace_back(i * 0.25, j * 0.25);
    std::shuffle(lattice.begin(), lattice.end(), rng);
    int const sil = HLREdgeKinds::VISIBLE_EDGE | HLREdgeKinds::LEFT_FACE_FRONT;
    std::vector<HLRShortStrokeEnd*> linked, strokeEnds;
    for (std::size_t i = 0; i + 1 < 1200; i += 2) {
        HLRShortStrokeEnd* a = g.newShortStrokeEnd(lattice[i], algo);
        HLRShortStrokeEnd* b = g.newShortStrokeEnd(lattice[i + 1], algo);
        HLRShortStroke* s = g.newShortStroke(a, b, sil, algo);
        a->addLink(*s);
        b->addLink(*s);
        linked.push_back(a), linked.push_back(b);
    }
    for (std::size_t i = 1200; i < 1400; ++i) g.newShortStrokeEnd(lattice[i], algo);  // no links: never offered
    double const t = 0.25;
    HLRStrokeNetworkRenewer renewer(algo, g, HLREdgeKinds::VISIBLE_EDGE | HLREdgeKinds::SILHOUETTE_MASK, t);
    renewer.preProcess();
    int withFaceEnds = 0;
    for (HLRShortStroke const& s : g.m_silhouetteStrokes) {
        HLRVector2D const a = s.startEnd()->position(), b = s.endEnd()->position();
        double const x0 = std::min(a.x(), b.x()) - t, y0 = std::min(a.y(), b.y()) - t;
        double const x1 = std::max(a.x(), b.x()) + t, y1 = std::max(a.y(), b.y()) + t;
        std::vector<HLRShortStrokeEnd*> expected;
        for (HLRShortStrokeEnd* e : linked) {
            double const x = e->position().x(), y = e->position().y();
            if (x > x0 && x < x1 && y > y0 && y < y1)
                expected.push_back(e);
            else if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                ++withFaceEnds;
        }
        HLRStrokeNetworkRenewer::Candidates got;
        renewer.strokeEndsNear(s, got);
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, expected);
    }
    EXPECT_GT(withFaceEnds, 0);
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
        grid.moved(&ends[i], from);
    }
    std::uniform_real_distribution<double> u(-1.0, 1.0), size(0.0, 0.05);
    for (int q = 0; q < 500; ++q) {
        double const x0 = u(rng), y0 = u(rng), x1 = x0 + size(rng), y1 = y0 + size(rng);
        auto const inside = [&](HLRShortStrokeEnd const* e) {
            return e->position().x() >= x0 && e->position().x() <= x1 && e->position().y() >= y0 &&
                   e->position().y() <= y1;
        };
        bool const any = std::any_of(pointers.begin(), pointers.end(), inside);
        EXPECT_EQ(grid.any(x0, y0, x1, y1, inside), any) << "query " << q;
    }
}

// An end 0.012 beside a stroke 1.98 long, 0.015 along it from its start: within 20 tolerances of its line and of
// the start, so it is merged into the start, whether or not another end lies near the far end. By the cross product
// (distance times length, 0.0238) it would lie beyond 20 tolerances of the line.
TEST(HLRStrokeNetworkRenewer, AnEndBesideALongStrokeIsMergedWhateverOtherEndsLieNearIt)
{
    for (bool farEnd : {false, true}) {
        SCOPED_TRACE(farEnd ? "with an end near the far end" : "alone");
        HLRTriangleData source;
        HLRProjectedTriangleData data(&source, nullptr, 0.0);
        HLRPolyAlgo algo;
        HLRShortStrokeGroup& g = algo.shortStrokeGroups().emplace_back(data);
        int const sil = HLREdgeKinds::VISIBLE_EDGE | HLREdgeKinds::LEFT_FACE_FRONT;
        auto const stroke = [&](HLRShortStrokeEnd* a, HLRShortStrokeEnd* b) {
            HLRShortStroke* s = g.newShortStroke(a, b, sil, algo);
            a->addLink(*s);
            b->addLink(*s);
        };
        // Along (0.6, 0.8), aslant so that the ends beside it lie in its box; the strokes leaving E and F run away
        // from it, their boxes holding neither of its ends.
        HLRShortStrokeEnd* A = g.newShortStrokeEnd(HLRVector2D(0, 0), algo);
        HLRShortStrokeEnd* B = g.newShortStrokeEnd(HLRVector2D(1.188, 1.584), algo);
        stroke(A, B);
        HLRShortStrokeEnd* E = g.newShortStrokeEnd(HLRVector2D(-0.0006, 0.0192), algo);
        stroke(E, g.newShortStrokeEnd(HLRVector2D(-0.5, 1.0), algo));
        HLRShortStrokeEnd* F = nullptr;
        if (farEnd) {
            F = g.newShortStrokeEnd(HLRVector2D(1.1796, 1.5778), algo);  // 0.003 beside, 0.01 before B
            stroke(F, g.newShortStrokeEnd(HLRVector2D(1.1796, 3.0), algo));
        }
        HLRStrokeNetworkRenewer(algo, g, HLREdgeKinds::VISIBLE_EDGE | HLREdgeKinds::SILHOUETTE_MASK, 0.001).execute();
        EXPECT_FALSE(E->isValid());
        EXPECT_TRUE(A->isValid());
        EXPECT_NEAR(A->position().x(), -0.0003, 1e-12);
        EXPECT_NEAR(A->position().y(), 0.0096, 1e-12);
        if (F) {
            EXPECT_FALSE(F->isValid());
        }
    }
}

// Ends a degenerate view projected to NaN or infinity: the grid refuses them with its error, where the cell count
// would have been a NaN turned into an int.
TEST(HLRStrokeEndGrid, EndsWithoutAFiniteExtentAreAnError)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        HLRVector2D first, second;
    } cases[] = {
        {"NaN first", HLRVector2D(nan, 0.0), HLRVector2D(1.0, 1.0)},
        {"NaN y first", HLRVector2D(0.0, nan), HLRVector2D(1.0, 1.0)},
        {"infinite x", HLRVector2D(0.0, 0.0), HLRVector2D(inf, 1.0)},
        {"infinite y both ways", HLRVector2D(0.0, -inf), HLRVector2D(1.0, inf)},
        // A view scaled by 1e300: finite ends whose distance overflows.
        {"1.5e302 apart in x", HLRVector2D(0.0, 0.0), HLRVector2D(1.5e302, 1.0)},
        {"1e154 apart both ways", HLRVector2D(-5e153, -5e153), HLRVector2D(5e153, 5e153)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<HLRShortStrokeEnd> ends;
        ends.emplace_back(c.first);
        ends.emplace_back(c.second);
        HLRStrokeEndGrid grid;
        EXPECT_THROW(grid.build({&ends[0], &ends[1]}), HLRError);
    }
    // A NaN end among finite ones has its cell still, and ends 1e150 apart can be measured: the grids are built.
    for (const HLRVector2D& p : {HLRVector2D(nan, 1.0), HLRVector2D(1e150, -1e150)}) {
        std::deque<HLRShortStrokeEnd> ends;
        for (const HLRVector2D& q : {HLRVector2D(0.0, 0.0), p, HLRVector2D(1.0, 1.0)}) ends.emplace_back(q);
        HLRStrokeEndGrid grid;
        EXPECT_NO_THROW(grid.build({&ends[0], &ends[1], &ends[2]}));
    }
}
