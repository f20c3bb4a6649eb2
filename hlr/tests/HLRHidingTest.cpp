#include <gtest/gtest.h>

#include <omp.h>

#include <random>

#include "HLRScenes.h"

using namespace HLRTest;
using KyHLR::HLRProjectedTriangleEdge;

namespace {

struct Tally {
    int compared = 0, hidden = 0, visible = 0, mismatches = 0;
};

// Samples every feature edge in 3D, maps each sample to the edge's screen parameter and compares the hidden
// intervals with the brute-force oracle wherever the oracle is decisive and no transition is near.
Tally compareWithOracle(Polygon3D const& poly, View const& view, HidingRun const& run)
{
    Tally tally;
    bool const orthographic = run.projector.isOrthoGraphic();
    for (auto const& data : run.projected.triangleData())
        for (HLRProjectedTriangleEdge const& e : data->m_edges) {
            if (!e.isValid() || !e.isFeatureLine()) continue;
            // A projected vertex stands at its source vertex's position.
            std::ptrdiff_t const from = e.startVertex() - data->m_vertices.data();
            std::ptrdiff_t const to = e.endVertex() - data->m_vertices.data();
            auto const* s = &data->m_pSource->m_vertices[static_cast<std::size_t>(from)];
            auto const* t = &data->m_pSource->m_vertices[static_cast<std::size_t>(to)];
            Vec3 const S{s->x, s->y, s->z}, E{t->x, t->y, t->z};
            KyHLR::HLRVector2D const ss = e.startVertex()->m_screen, es = e.endVertex()->m_screen;
            KyHLR::HLRVector2D const d = es - ss;
            auto const seen = [&](double tau) {
                return oracle(poly, view, orthographic, toView(view, S + (E - S) * tau));
            };
            int const n = 120;
            for (int k = 0; k < n; ++k) {
                double const tau = (k + 0.5) / n;
                Seen const here = seen(tau);
                if (here == Seen::Unknown || seen(tau - 0.01) != here || seen(tau + 0.01) != here) continue;
                Vec3 const X = S + (E - S) * tau;
                KyHLR::HLRVector4D sc;
                run.projector.WC2SC(KyHLR::HLRVector4D(X.x, X.y, X.z, 1), sc);
                KyHLR::HLRVector2D const x(sc.x() / sc.w(), sc.y() / sc.w());
                double const param = ((x - ss) % d) / (d % d);
                if (HLRTest::nearAnIntervalEnd(e, param, 0.01)) continue;
                ++tally.compared;
                bool const hidden = here == Seen::Hidden;
                (hidden ? tally.hidden : tally.visible)++;
                if (hiddenAt(e, param) != hidden) {
                    ++tally.mismatches;
                    ADD_FAILURE() << "edge " << from << "-" << to << " at t " << param << ": oracle says "
                                  << (hidden ? "hidden" : "visible");
                }
            }
        }
    return tally;
}

// Scenes 0 to 2 are boxes behind or before a box; 3 to 5 solids passing into each other, whose edges pierce faces
// where those cover them.
Polygon3D oracleScene(int scene)
{
    if (scene >= 3) {
        Overlap const kinds[] = {Overlap::BarThroughPlate, Overlap::TwoBoxes, Overlap::CylinderIntoBlock};
        return joined(solidsInEachOther(kinds[scene - 3]));
    }
    Polygon3D poly;
    addBox(poly, {0, 0, 0}, {1, 1, 1});
    switch (scene) {
        case 0:  // a larger box behind, reaching out on two sides
            addBox(poly, {-1.6, -0.9, -0.7}, {-0.5, 0.6, 1.4});
            break;
        case 1:  // a slab behind and below
            addBox(poly, {-1.5, -1.4, -0.9}, {0.3, 0.2, 0.3});
            break;
        default:  // a small box in front, partly covering the first one
            addBox(poly, {1.5, 0.9, 0.4}, {2.1, 1.5, 1.6});
            break;
    }
    return poly;
}

struct OracleCase {
    int scene;
    bool perspective;
    std::array<double, 3> eye = {6.0, 4.5, 3.5};
};

class HidingOracle : public ::testing::TestWithParam<OracleCase> {};

}  // namespace

TEST_P(HidingOracle, HiddenIntervalsMatchBruteForce)
{
    Polygon3D const poly = oracleScene(GetParam().scene);
    View const view = GetParam().perspective ? perspectiveView(GetParam().eye) : orthographicView(GetParam().eye);
    HidingRun const run(poly, view);
    Tally const tally = compareWithOracle(poly, view, run);
    EXPECT_EQ(tally.mismatches, 0);
    EXPECT_GT(tally.hidden, 100);
    EXPECT_GT(tally.visible, 100);
}

INSTANTIATE_TEST_SUITE_P(Scenes, HidingOracle, ::testing::ValuesIn([] {
                             std::vector<OracleCase> cases;
                             for (bool perspective : {false, true}) {
                                 for (int scene = 0; scene < 6; ++scene) cases.push_back({scene, perspective});
                                 for (int scene : {3, 5}) cases.push_back({scene, perspective, kFromAbove});
                             }
                             return cases;
                         }()));

namespace {

Polygon3D cityOfBoxes(int side)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> height(0.3, 2.5), jitter(-0.15, 0.15);
    Polygon3D poly;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            double const x = i * 0.6 + jitter(rng), y = j * 0.6 + jitter(rng);
            addBox(poly, {x, y, 0}, {x + 0.4, y + 0.4, height(rng)});
        }
    return poly;
}

struct EdgeResult {
    bool allHidden;
    KyHLR::HLRIntervals intervals;
    bool operator==(EdgeResult const&) const = default;
};

std::vector<EdgeResult> hideWithThreads(Polygon3D const& poly, View const& view, int threads)
{
    int const saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    HidingRun const run(poly, view);
    omp_set_num_threads(saved);
    std::vector<EdgeResult> results;
    for (auto const& data : run.projected.triangleData())
        for (HLRProjectedTriangleEdge const& e : data->m_edges)
            results.push_back({e.isAllHidden(), e.hiddenIntervals()});
    return results;
}

}  // namespace

TEST(Hiding, ResultsDoNotDependOnTheThreadCount)
{
    Polygon3D const poly = cityOfBoxes(14);
    for (bool perspective : {false, true}) {
        std::array<double, 3> const eye = {14.0, -6.0, 7.0};
        View view = perspective ? perspectiveView(eye) : orthographicView(eye);
        if (!perspective) view.projection = ortho(-8, 8, -8, 8, 0.5, 60);
        auto const one = hideWithThreads(poly, view, 1);
        auto const eight = hideWithThreads(poly, view, 8);
        ASSERT_EQ(one.size(), eight.size());
        std::size_t touched = 0;
        for (std::size_t k = 0; k < one.size(); ++k) {
            EXPECT_TRUE(one[k] == eight[k]) << "edge " << k;
            touched += one[k].allHidden || !one[k].intervals.empty();
        }
        EXPECT_GT(touched, one.size() / 4);
    }
}
