#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../src/ExactPredicates.h"
#include "DelaunayOutput.h"
#include "kygeometry/DelaunayTriangulator.h"

namespace DT = Ky::DelaunayTriangulator;
namespace EP = Ky::ExactPredicates;

namespace {

// Triangles that are not counter-clockwise by the exact orientation, and vertices whose closed fan winds more
// than once round them (triangles that overlap without an inverted one).
struct Faults {
    std::size_t inverted = 0;
    std::size_t overlapping = 0;
};

Faults CheckOutput(KyTest::DelaunayOutput const& o)
{
    Faults faults;
    for (std::size_t f = 0; f < o.faces.size(); ++f)
        if (EP::Orientation(KyTest::Corner(o, static_cast<int>(f), 0), KyTest::Corner(o, static_cast<int>(f), 1),
                            KyTest::Corner(o, static_cast<int>(f), 2)) <= 0)
            ++faults.inverted;
    std::vector<double> angles(o.vertices.size(), 0.0);
    std::vector<char> open(o.vertices.size(), 0);
    for (std::size_t h = 0; h < o.halfEdges.size(); ++h) {
        DT::TriangleHalfEdge const& e = o.halfEdges[h];
        ON_2dPoint const& p = o.vertices[static_cast<std::size_t>(e.vertex)].point;
        ON_2dPoint const& a =
            o.vertices[static_cast<std::size_t>(o.halfEdges[static_cast<std::size_t>(e.next)].vertex)].point;
        ON_2dPoint const& b =
            o.vertices[static_cast<std::size_t>(o.halfEdges[static_cast<std::size_t>(e.prev)].vertex)].point;
        const ON_2dVector u = a - p, w = b - p;
        angles[static_cast<std::size_t>(e.vertex)] += std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
        if (e.twin < 0)
            open[static_cast<std::size_t>(e.vertex)] =
                open[static_cast<std::size_t>(o.halfEdges[static_cast<std::size_t>(e.next)].vertex)] = 1;
    }
    for (std::size_t v = 0; v < angles.size(); ++v)
        if (open[v] ? angles[v] > 2.0 * M_PI + 1e-6 : std::fabs(angles[v] - 2.0 * M_PI) > 1e-6) ++faults.overlapping;
    return faults;
}

std::vector<DT::Point> Numbered(std::vector<ON_2dPoint> const& pts)
{
    std::vector<DT::Point> out;
    for (std::size_t i = 0; i < pts.size(); ++i) out.push_back({pts[i], reinterpret_cast<void*>(i + 1)});
    return out;
}

struct Distribution {
    std::string name;
    std::vector<ON_2dPoint> points;
};

std::vector<Distribution> HardDistributions()
{
    std::mt19937 rng(91);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Distribution> sets;
    sets.push_back({"circle", {}});
    for (int i = 0; i < 20000; ++i) {
        const double a = 2.0 * M_PI * unit(rng);
        sets.back().points.emplace_back(std::cos(a), std::sin(a));
    }
    sets.push_back({"parabola", {}});
    for (int i = 0; i < 100000; ++i) {
        const double x = 2.0 * unit(rng) - 1.0;
        sets.back().points.emplace_back(x, x * x);
    }
    sets.push_back({"square 1e-4", {}});
    for (int i = 0; i < 20000; ++i) sets.back().points.emplace_back(1e-4 * unit(rng), 1e-4 * unit(rng));
    sets.push_back({"cluster 1e-6 in 2000", {}});
    for (int i = 0; i < 20000; ++i) sets.back().points.emplace_back(1e-6 * unit(rng), 1e-6 * unit(rng));
    for (int i = 0; i < 200; ++i)
        sets.back().points.emplace_back(2000.0 * unit(rng) - 1000.0, 2000.0 * unit(rng) - 1000.0);
    return sets;
}

}  // namespace

// Every triangle counter-clockwise and no two overlapping, by exact arithmetic, on sets whose orientation and
// circle tests come within rounding of zero all the time, with and without the history graph, at the tolerance
// that follows the extent and at a fixed one (which keeps every point of the cluster apart).
TEST(DelaunayExactness, NoInvertedOrOverlappingTriangleOnNearDegenerateSets)
{
    for (Distribution const& set : HardDistributions())
        for (bool history : {false, true})
            for (bool fixed : {false, true}) {
                SCOPED_TRACE(set.name + (history ? ", history graph" : ", plain") + (fixed ? ", fixed tolerance" : ""));
                DT::DelaunayTriangulator t(history);
                if (fixed) t.SetTolerance(1e-8, 1e-24);
                ASSERT_TRUE(t.Triangulate(Numbered(set.points), {}));
                const KyTest::DelaunayOutput o = KyTest::Retrieve(t);
                EXPECT_GT(o.faces.size(), fixed ? set.points.size() / 2 : 100u);
                const Faults faults = CheckOutput(o);
                EXPECT_EQ(faults.inverted, 0u);
                EXPECT_EQ(faults.overlapping, 0u);
            }
}

namespace {

// Small sets that snapping and rounding meet at once, scaled by s about an offset point: a lattice with a
// square loop round it, points on the loop's edges, a free constraint through a row of collinear lattice
// points, and near-duplicates of lattice points at 0.1, 1 and 10 times the tolerance.
struct Adversarial {
    std::vector<DT::Point> points;
    std::vector<DT::Constraint> constraints;
};

Adversarial MakeAdversarial(double s, double nearFactor)
{
    Adversarial a;
    const ON_2dVector offset(3.0 * s, -2.0 * s);
    auto add = [&](double x, double y) {
        a.points.push_back({ON_2dPoint(x * s, y * s) + offset, reinterpret_cast<void*>(a.points.size() + 1)});
        return a.points.size() - 1;
    };
    const int n = 12;
    // The loop's corners, then points on its edges (lattice points of the outer row).
    std::vector<std::size_t> ring;
    for (int i = 0; i < n; ++i) ring.push_back(add(double(i) / n, 0.0));
    for (int i = 0; i < n; ++i) ring.push_back(add(1.0, double(i) / n));
    for (int i = n; i > 0; --i) ring.push_back(add(double(i) / n, 1.0));
    for (int i = n; i > 0; --i) ring.push_back(add(0.0, double(i) / n));
    for (std::size_t k = 0; k < ring.size(); ++k) a.constraints.push_back({ring[k], ring[(k + 1) % ring.size()], 1, 0});
    for (int i = 1; i < n; ++i)
        for (int j = 1; j < n; ++j) add(double(i) / n, double(j) / n);
    // A free constraint along a lattice row and one across the diagonal: through many collinear points.
    a.constraints.push_back({ring[3 * n + 6], ring[n + 6], 0, 0});
    a.constraints.push_back({ring[0], ring[2 * n], 0, 0});
    // Near-duplicates of lattice points, the step in units of the tolerance of this extent.
    const double step = nearFactor * DT::DelaunayTriangulator::kRelativeTolerance;
    for (int i = 1; i < n; i += 2)
        for (int j = 1; j < n; j += 3) add(double(i) / n + step * (j % 2 ? 1.0 : -0.6), double(j) / n + step * 0.8);
    return a;
}

}  // namespace

// The loop's inside is meshed whole, with no inverted or overlapping triangle, at every scale, with and
// without the history graph, at 16 seeds.
TEST(DelaunayExactness, AdversarialSmallSetsAtEveryScale)
{
    struct SeedReset {
        ~SeedReset() { DT::DelaunayTriangulator::SeedShuffle(0); }
    } reset;
    for (double scale : {1e-4, 1.0, 1e4})
        for (double nearFactor : {0.1, 1.0, 10.0})
            for (std::uint32_t seed = 0; seed < 16; ++seed)
                for (bool history : {false, true}) {
                    SCOPED_TRACE("scale " + std::to_string(scale) + " near " + std::to_string(nearFactor) + " seed " +
                                 std::to_string(seed) + (history ? " history" : ""));
                    DT::DelaunayTriangulator::SeedShuffle(seed);
                    const Adversarial a = MakeAdversarial(scale, nearFactor);
                    DT::DelaunayTriangulator t(history);
                    ASSERT_TRUE(t.Triangulate(a.points, a.constraints));
                    EXPECT_FALSE(t.IsFailedToInsertConstraint());
                    const KyTest::DelaunayOutput o = KyTest::Retrieve(t);
                    EXPECT_FALSE(t.IsFailedToTraceLoop());
                    const Faults faults = CheckOutput(o);
                    EXPECT_EQ(faults.inverted, 0u);
                    EXPECT_EQ(faults.overlapping, 0u);
                    double area = 0.0;
                    for (std::size_t f = 0; f < o.faces.size(); ++f) {
                        const ON_2dPoint p = KyTest::Corner(o, static_cast<int>(f), 0);
                        const ON_2dVector u = KyTest::Corner(o, static_cast<int>(f), 1) - p;
                        const ON_2dVector w = KyTest::Corner(o, static_cast<int>(f), 2) - p;
                        area += 0.5 * (u.x * w.y - u.y * w.x);
                    }
                    EXPECT_NEAR(area, scale * scale, 1e-9 * scale * scale);
                }
}
