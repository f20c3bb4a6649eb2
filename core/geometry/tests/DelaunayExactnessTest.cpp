#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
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
        ON_2dPoint const& a = o.vertices[static_cast<std::size_t>(o.halfEdges[static_cast<std::size_t>(e.next)].vertex)].point;
        ON_2dPoint const& b = o.vertices[static_cast<std::size_t>(o.halfEdges[static_cast<std::size_t>(e.prev)].vertex)].point;
        const ON_2dVector u = a - p, w = b - p;
        angles[static_cast<std::size_t>(e.vertex)] += std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
        if (e.twin < 0) open[static_cast<std::size_t>(e.vertex)] = open[static_cast<std::size_t>(o.halfEdges[static_cast<std::size_t>(e.next)].vertex)] = 1;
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
    for (int i = 0; i < 200; ++i) sets.back().points.emplace_back(2000.0 * unit(rng) - 1000.0, 2000.0 * unit(rng) - 1000.0);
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
