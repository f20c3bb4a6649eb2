#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "DelaunayOutput.h"
#include "kygeometry/DelaunayInsertionOrder.h"
#include "kygeometry/DelaunayTriangulator.h"
#include "kytest/TempDir.h"

namespace DT = Ky::DelaunayTriangulator;
using DT::Constraint;
using DT::Point;

namespace {

using Output = KyTest::DelaunayOutput;
using KyTest::Corner;
using KyTest::Retrieve;

std::vector<Point> Numbered(std::vector<ON_2dPoint> const& pts)
{
    std::vector<Point> out;
    for (size_t i = 0; i < pts.size(); ++i) out.push_back({pts[i], reinterpret_cast<void*>(i + 1)});
    return out;
}

long double Orient(ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c)
{
    return ((long double)b.x - a.x) * ((long double)c.y - a.y) - ((long double)b.y - a.y) * ((long double)c.x - a.x);
}

// Positive when d lies strictly inside the circle through the counter-clockwise a, b, c; relative to the scale.
long double InCircle(ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c, ON_2dPoint const& d)
{
    long double ax = a.x - (long double)d.x, ay = a.y - (long double)d.y;
    long double bx = b.x - (long double)d.x, by = b.y - (long double)d.y;
    long double cx = c.x - (long double)d.x, cy = c.y - (long double)d.y;
    long double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                      (cx * cx + cy * cy) * (ax * by - bx * ay);
    long double scale = (ax * ax + ay * ay + bx * bx + by * by + cx * cx + cy * cy);
    return det / (scale * scale);
}

double TotalArea(Output const& o)
{
    long double sum = 0;
    for (size_t f = 0; f < o.faces.size(); ++f) sum += Orient(Corner(o, f, 0), Corner(o, f, 1), Corner(o, f, 2)) / 2;
    return (double)sum;
}

double HullArea(std::vector<ON_2dPoint> p)
{
    std::sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<ON_2dPoint> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    long double a = 0;
    for (size_t i = 1; i + 1 < k; ++i) a += Orient(h[0], h[i], h[i + 1]);
    return (double)(a / 2);
}

std::pair<int, int> Key(int a, int b)
{
    return {std::min(a, b), std::max(a, b)};
}

// Structure, orientation, twins, borders closing into loops, local Delaunay of the unconstrained edges.
void CheckInvariants(Output const& o, std::vector<Point> const& input, double margin = 1e-9)
{
    std::set<std::pair<int, int>> constrained;
    for (auto const& c : o.constraints) {
        auto const& h = o.halfEdges[c.halfEdge];
        constrained.insert(Key(h.vertex, o.halfEdges[h.next].vertex));
    }
    std::map<int, int> borderBalance;
    for (size_t f = 0; f < o.faces.size(); ++f) {
        ASSERT_GT(Orient(Corner(o, f, 0), Corner(o, f, 1), Corner(o, f, 2)), 0) << "triangle " << f;
    }
    for (size_t i = 0; i < o.halfEdges.size(); ++i) {
        auto const& h = o.halfEdges[i];
        ASSERT_EQ(o.halfEdges[h.next].prev, (int)i);
        ASSERT_EQ(o.halfEdges[h.next].face, h.face);
        const int a = h.vertex, b = o.halfEdges[h.next].vertex;
        if (h.twin < 0) {
            ++borderBalance[a];
            --borderBalance[b];
            continue;
        }
        auto const& t = o.halfEdges[h.twin];
        ASSERT_EQ(t.twin, (int)i);
        ASSERT_EQ(t.vertex, b);
        ASSERT_EQ(o.halfEdges[t.next].vertex, a);
        if (constrained.count(Key(a, b))) continue;
        const auto& P = [&](int v) { return o.vertices[v].point; };
        const int c = o.halfEdges[h.prev].vertex;
        const int d = o.halfEdges[t.prev].vertex;
        ASSERT_LE(InCircle(P(a), P(b), P(c), P(d)), margin) << "edge " << a << "-" << b;
    }
    for (auto [v, n] : borderBalance) ASSERT_EQ(n, 0) << "border open at vertex " << v;
    for (auto const& v : o.vertices) {
        if (!v.attribute) continue;
        const size_t k = reinterpret_cast<size_t>(v.attribute) - 1;
        ASSERT_LT(k, input.size());
        ASSERT_LT((input[k].point - v.point).Length(), 1e-7 * (1 + v.point.DistanceTo(ON_2dPoint(0, 0))));
    }
}

std::vector<ON_2dPoint> Uniform(std::mt19937& rng, size_t n, double lo = 0, double hi = 1)
{
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<ON_2dPoint> p;
    for (size_t i = 0; i < n; ++i) p.emplace_back(d(rng), d(rng));
    return p;
}

std::vector<ON_2dPoint> Clustered(std::mt19937& rng, size_t n)
{
    std::normal_distribution<double> g(0, 0.01);
    std::vector<ON_2dPoint> centres = Uniform(rng, 5);
    std::vector<ON_2dPoint> p;
    for (size_t i = 0; i < n; ++i) p.push_back(centres[i % 5] + ON_2dVector(g(rng), g(rng)));
    return p;
}

std::vector<ON_2dPoint> GridWithCircle(size_t side)
{
    std::vector<ON_2dPoint> p;
    for (size_t i = 0; i < side; ++i)
        for (size_t j = 0; j < side; ++j) p.emplace_back(i * 0.1, j * 0.1);
    for (int k = 0; k < 16; ++k) p.emplace_back(0.5 + 0.3 * std::cos(k * M_PI / 8), 0.5 + 0.3 * std::sin(k * M_PI / 8));
    return p;
}

}  // namespace

TEST(DelaunayTriangulator, UnconstrainedSetsAreDelaunayAndFillTheHull)
{
    struct Case {
        const char* name;
        std::vector<ON_2dPoint> (*make)(std::mt19937&);
        // Points that go in on an edge of the triangulation.
        bool onEdges = false;
    };
    const Case cases[] = {
        {"uniform", [](std::mt19937& r) { return Uniform(r, 500); }},
        {"clustered", [](std::mt19937& r) { return Clustered(r, 400); }},
        {"grid and circle", [](std::mt19937&) { return GridWithCircle(12); }},
        {"near duplicates",
         [](std::mt19937& r) {
             auto p = Uniform(r, 200);
             for (size_t i = 0; i < 50; ++i) p.push_back(p[i] + ON_2dVector(1e-10, -1e-10));
             return p;
         }},
        {"duplicates",
         [](std::mt19937& r) {
             auto p = Uniform(r, 4000);
             for (size_t i = 0; i < 1500; ++i) p.push_back(p[(i * 7) % 4000]);
             return p;
         }},
        {"offset by 1e5",
         [](std::mt19937& r) {
             auto p = Uniform(r, 300, 0, 1e-1);
             for (auto& q : p) q += ON_2dVector(1e5, 1e5);
             return p;
         }},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            std::mt19937 rng(seed);
            const auto pts = c.make(rng);
            const auto input = Numbered(pts);
            DT::DelaunayTriangulator::SeedShuffle(seed);
            DT::DelaunayTriangulator t;
            ASSERT_TRUE(t.Triangulate(input, {})) << c.name;
            Output o = Retrieve(t);
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            CheckInvariants(o, input);
            // Without constraints the triangulator invents no vertex.
            for (auto const& v : o.vertices) ASSERT_NE(v.attribute, nullptr);
            EXPECT_NEAR(TotalArea(o), HullArea(pts), 1e-9 * std::max(1.0, HullArea(pts)));
            EXPECT_FALSE(t.IsLoopIntersected() || t.IsFailedToInsertConstraint() || t.IsFailedToTraceLoop());
        }
    }
}

TEST(DelaunayTriangulator, NoPointInsideAnyCircumcircle)
{
    std::mt19937 rng(7);
    const auto pts = Uniform(rng, 2000);
    DT::DelaunayTriangulator t;
    ASSERT_TRUE(t.Triangulate(Numbered(pts), {}));
    Output o = Retrieve(t);
    ASSERT_EQ(o.vertices.size(), pts.size());
    for (size_t f = 0; f < o.faces.size(); ++f) {
        const ON_2dPoint a = Corner(o, f, 0), b = Corner(o, f, 1), c = Corner(o, f, 2);
        const double r = std::max({a.DistanceTo(b), b.DistanceTo(c), c.DistanceTo(a)});
        for (auto const& v : o.vertices)
            if (v.point.DistanceTo(a) < 2 * r) {
                ASSERT_LE(InCircle(a, b, c, v.point), 1e-9);
            }
    }
}

TEST(DelaunayTriangulator, OneSeedOneResult)
{
    std::mt19937 rng(11);
    const auto input = Numbered(Uniform(rng, 300));
    auto run = [&](uint32_t seed) {
        DT::DelaunayTriangulator::SeedShuffle(seed);
        DT::DelaunayTriangulator t;
        EXPECT_TRUE(t.Triangulate(input, {}));
        Output o = Retrieve(t);
        std::vector<std::array<void*, 3>> tris;
        for (size_t f = 0; f < o.faces.size(); ++f) {
            std::array<void*, 3> k;
            for (int i = 0; i < 3; ++i) k[i] = o.vertices[o.faces[f].GetVertex(o.halfEdges, i)].attribute;
            tris.push_back(k);
        }
        return tris;
    };
    EXPECT_EQ(run(5), run(5));
    // The order comes from the seed and the points alone: other work in between on the thread changes nothing.
    const auto first = run(0);
    run(9);
    DT::DelaunayTriangulator::SeedShuffle(0);
    DT::DelaunayTriangulator other;
    EXPECT_TRUE(other.Triangulate(Numbered(Uniform(rng, 50)), {}));
    EXPECT_EQ(run(0), first);
}

namespace {

// Triangles as sets of input numbers, each rotated to start at its smallest: the triangulation, whatever the
// order of its lists.
std::set<std::array<std::uintptr_t, 3>> TriangleSet(Output const& o)
{
    std::set<std::array<std::uintptr_t, 3>> set;
    for (size_t f = 0; f < o.faces.size(); ++f) {
        std::array<std::uintptr_t, 3> k;
        for (int i = 0; i < 3; ++i)
            k[i] = reinterpret_cast<std::uintptr_t>(o.vertices[o.faces[f].GetVertex(o.halfEdges, i)].attribute);
        std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
        set.insert(k);
    }
    return set;
}

}  // namespace

// The biased randomized order (rounds along a Hilbert curve) gives the triangulation any order gives where it is
// unique (random points, with constraints), and a valid one of the same extent where points are co-circular.
TEST(DelaunayTriangulator, InsertionOrderChangesOnlyWhatIsNotUnique)
{
    std::mt19937 rng(21);
    // Twenty short segments side by side, none crossing another, then random points.
    std::vector<ON_2dPoint> random;
    std::vector<Constraint> constraints;
    for (size_t k = 0; k < 20; ++k) {
        random.emplace_back(0.05 + 0.045 * double(k), 0.5);
        random.emplace_back(0.08 + 0.045 * double(k), 0.52);
        constraints.push_back({2 * k, 2 * k + 1, 0, 0});
    }
    for (ON_2dPoint const& p : Uniform(rng, 20000)) random.push_back(p);
    std::vector<ON_2dPoint> lattice;
    for (int i = 0; i < 120; ++i)
        for (int j = 0; j < 120; ++j) lattice.emplace_back(i * 0.25, j * 0.25);
    std::vector<Constraint> diagonals;
    // Cell diagonals, one cell apart at least: each joins (i, j) to (i + 1, j + 1).
    for (size_t k = 0; k + 121 < lattice.size(); k += 997)
        if (k % 120 != 119) diagonals.push_back({k, k + 121, 0, 0});

    struct Case {
        const char* name;
        std::vector<ON_2dPoint> const& points;
        std::vector<Constraint> const& constraints;
        bool unique;
    };
    const std::vector<Constraint> none;
    for (Case const& c :
         {Case{"random", random, none, true}, Case{"random, constrained", random, constraints, true},
          Case{"lattice", lattice, none, false}, Case{"lattice, constrained", lattice, diagonals, false}}) {
        SCOPED_TRACE(c.name);
        const auto input = Numbered(c.points);
        DT::DelaunayTriangulator biased;
        ASSERT_TRUE(biased.Triangulate(input, c.constraints));
        const Output a = Retrieve(biased);
        // The same order with the history graph kept for the triangle search, which locates the points on edges
        // from the root: the same triangles whether or not they are unique.
        DT::DelaunayTriangulator searchable(true);
        ASSERT_TRUE(searchable.Triangulate(input, c.constraints));
        EXPECT_EQ(TriangleSet(a), TriangleSet(Retrieve(searchable)));
        // The input order, and the same points shuffled: two more orders, both unshuffled by the triangulator.
        DT::DelaunayTriangulator asGiven;
        asGiven.DontShufflePointOrder();
        ASSERT_TRUE(asGiven.Triangulate(input, c.constraints));
        const Output b = Retrieve(asGiven);
        std::vector<size_t> perm(input.size());
        for (size_t i = 0; i < perm.size(); ++i) perm[i] = i;
        std::shuffle(perm.begin(), perm.end(), rng);
        std::vector<size_t> where(perm.size());
        std::vector<Point> shuffled;
        for (size_t i = 0; i < perm.size(); ++i) where[perm[i]] = i, shuffled.push_back(input[perm[i]]);
        std::vector<Constraint> moved = c.constraints;
        for (Constraint& m : moved) m.start = where[m.start], m.end = where[m.end];
        DT::DelaunayTriangulator other;
        other.DontShufflePointOrder();
        ASSERT_TRUE(other.Triangulate(shuffled, moved));
        const Output d = Retrieve(other);

        for (Output const* o : {&a, &b, &d}) {
            SCOPED_TRACE(o == &a ? "biased" : o == &b ? "as given" : "shuffled");
            // Constrained runs are compared by their triangle sets alone.
            if (c.constraints.empty()) CheckInvariants(*o, input);
            EXPECT_NEAR(TotalArea(*o), HullArea(c.points), 1e-9 * HullArea(c.points));
            EXPECT_EQ(o->faces.size(), a.faces.size());
            EXPECT_EQ(o->constraints.size(), a.constraints.size());
        }
        if (c.unique) {
            EXPECT_EQ(TriangleSet(a), TriangleSet(b));
            EXPECT_EQ(TriangleSet(a), TriangleSet(d));
        }
    }
}

// A border loop with a hole, random points inside both: a plain run (no history graph, its half-edges reached
// through the faces) cuts away the same outside and hole as a run that keeps the graph for the triangle search.
TEST(DelaunayTriangulator, RunsWithAndWithoutHistoryCutTheSameLoops)
{
    std::vector<ON_2dPoint> points;
    std::vector<Constraint> loops;
    auto loop = [&](std::vector<ON_2dPoint> const& corners, std::uint64_t id) {
        const size_t first = points.size();
        for (ON_2dPoint const& p : corners) points.push_back(p);
        for (size_t k = 0; k < corners.size(); ++k)
            loops.push_back({first + k, first + (k + 1) % corners.size(), id, 0});
    };
    std::vector<ON_2dPoint> border, hole;
    for (int k = 0; k < 40; ++k) {
        const double f = (k % 10) / 10.0;
        const ON_2dPoint side[4] = {ON_2dPoint(f, 0), ON_2dPoint(1, f), ON_2dPoint(1 - f, 1), ON_2dPoint(0, 1 - f)};
        border.push_back(side[k / 10]);
    }
    for (int k = 0; k < 16; ++k)
        hole.emplace_back(0.5 + 0.2 * std::cos(-2 * M_PI * k / 16), 0.5 + 0.2 * std::sin(-2 * M_PI * k / 16));
    loop(border, 1);
    loop(hole, 2);
    std::mt19937 rng(17);
    for (ON_2dPoint const& p : Uniform(rng, 3000, 0.01, 0.99)) points.push_back(p);
    const auto input = Numbered(points);
    DT::DelaunayTriangulator plain;
    ASSERT_TRUE(plain.Triangulate(input, loops));
    DT::DelaunayTriangulator searchable(true);
    ASSERT_TRUE(searchable.Triangulate(input, loops));
    const Output a = Retrieve(plain), b = Retrieve(searchable);
    EXPECT_FALSE(plain.IsFailedToTraceLoop());
    EXPECT_EQ(TriangleSet(a), TriangleSet(b));
    EXPECT_EQ(a.constraints.size(), b.constraints.size());
    // The square less the hole's 16-gon.
    EXPECT_NEAR(TotalArea(a), 1.0 - 8 * 0.04 * std::sin(M_PI / 8), 1e-12);
}

// Hilbert keys over a 2^16 grid of the box, against the curve's textbook form: random points, the box's corners
// and edges, points outside it and coordinates not a number (held to the border).
TEST(DelaunayTriangulator, HilbertKeyFollowsTheCurve)
{
    auto textbook = [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t n = 1u << 16;
        std::uint64_t d = 0;
        for (std::uint32_t s = n / 2; s > 0; s /= 2) {
            const std::uint32_t rx = (x & s) > 0, ry = (y & s) > 0;
            d += std::uint64_t(s) * s * ((3 * rx) ^ ry);
            if (ry == 0) {
                if (rx == 1) {
                    x = n - 1 - x;
                    y = n - 1 - y;
                }
                std::swap(x, y);
            }
        }
        return d;
    };
    const ON_2dPoint lo(-2, 1), hi(6, 5);
    auto cell = [](double c, double from, double to) {
        const double t = (c - from) / (to - from);
        return !(t > 0.0) ? 0u : t >= 1.0 ? 65535u : std::uint32_t(t * 65535);
    };
    std::mt19937 rng(4);
    std::vector<ON_2dPoint> points = Uniform(rng, 20000, -3, 7);
    for (double x : {-2.0, 6.0, 2.0, -9.0, 1e300, std::nan("")})
        for (double y : {1.0, 5.0, 3.0, -9.0, 1e300, std::nan("")}) points.emplace_back(x, y);
    for (ON_2dPoint const& p : points)
        ASSERT_EQ(DT::HilbertKey(p, lo, hi), textbook(cell(p.x, lo.x, hi.x), cell(p.y, lo.y, hi.y)))
            << p.x << ' ' << p.y;
    // The curve starts at the box's lower left corner and ends at its lower right.
    EXPECT_EQ(DT::HilbertKey(lo, lo, hi), 0u);
    EXPECT_EQ(DT::HilbertKey(ON_2dPoint(hi.x, lo.y), lo, hi), (std::uint64_t(1) << 32) - 1);
}

// The insertion order is a shuffle by the engine, cut into rounds of 1,024, 1,024, 2,048, ... points, each sorted
// along the Hilbert curve and keeping the shuffled order among equal keys: the same order as that definition
// written plainly, for sets with many equal keys too.
TEST(DelaunayTriangulator, BiasedOrderIsShuffledRoundsSortedStably)
{
    std::mt19937 rng(8);
    std::vector<ON_2dPoint> repeated = Uniform(rng, 300);
    for (size_t i = 0; repeated.size() < 6000; ++i) repeated.push_back(repeated[(i * 13) % 300]);
    std::vector<ON_2dPoint> lattice;
    for (int i = 0; i < 80; ++i)
        for (int j = 0; j < 80; ++j) lattice.emplace_back(i, j);
    struct Case {
        const char* name;
        std::vector<ON_2dPoint> points;
    };
    const Case cases[] = {{"uniform", Uniform(rng, 9000)},
                          {"one round", Uniform(rng, 1024)},
                          {"one past a round", Uniform(rng, 2049)},
                          {"repeated points", repeated},
                          {"lattice", lattice}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = Numbered(c.points);
        std::mt19937 engine(99);
        const std::vector<size_t> order = DT::BiasedRandomizedOrder(points, engine);
        std::mt19937 same(99);
        std::vector<size_t> expected(points.size());
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        for (size_t i = expected.size(); i > 1; --i)
            std::swap(expected[i - 1], expected[std::uniform_int_distribution<size_t>(0, i - 1)(same)]);
        ON_2dPoint lo = c.points[0], hi = c.points[0];
        for (ON_2dPoint const& p : c.points) {
            lo = ON_2dPoint(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = ON_2dPoint(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        if (expected.size() > 1024) {
            for (size_t begin = 0, size = 1024; begin < expected.size(); begin += size, size = begin)
                std::stable_sort(expected.begin() + long(begin),
                                 expected.begin() + long(std::min(expected.size(), begin + size)),
                                 [&](size_t a, size_t b) {
                                     return DT::HilbertKey(c.points[a], lo, hi) < DT::HilbertKey(c.points[b], lo, hi);
                                 });
        }
        EXPECT_EQ(order, expected);
    }
}

// The points of a regular grid lie four on a circle, so their triangles hang on the insertion order. The same
// points give the same triangles whatever was triangulated before and on whichever thread, and the seed is the
// only thing that changes them.
TEST(DelaunayTriangulator, TheSameInputGivesTheSameTrianglesOnAnyThread)
{
    std::vector<ON_2dPoint> grid;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) grid.emplace_back(i, j);
    const auto input = Numbered(grid);
    std::mt19937 rng(3);
    const auto other = Numbered(Uniform(rng, 200));
    auto run = [](std::vector<Point> const& points) {
        DT::DelaunayTriangulator t;
        EXPECT_TRUE(t.Triangulate(points, {}));
        Output o = Retrieve(t);
        std::vector<std::array<void*, 3>> tris;
        for (size_t f = 0; f < o.faces.size(); ++f) {
            std::array<void*, 3> k;
            for (int i = 0; i < 3; ++i) k[i] = o.vertices[o.faces[f].GetVertex(o.halfEdges, i)].attribute;
            std::sort(k.begin(), k.end());
            tris.push_back(k);
        }
        std::sort(tris.begin(), tris.end());
        return tris;
    };
    DT::DelaunayTriangulator::SeedShuffle(0);
    const auto first = run(input);
    run(other);
    EXPECT_EQ(run(input), first) << "after another triangulation";
    std::vector<std::array<void*, 3>> onThread;
    std::thread([&] { onThread = run(input); }).join();
    EXPECT_EQ(onThread, first) << "on another thread";
    // Another seed gives another order: the grid does show it.
    bool changed = false;
    for (uint32_t seed = 1; seed <= 8 && !changed; ++seed) {
        DT::DelaunayTriangulator::SeedShuffle(seed);
        changed = run(input) != first;
    }
    EXPECT_TRUE(changed);
    DT::DelaunayTriangulator::SeedShuffle(0);
    EXPECT_EQ(run(input), first);
}

TEST(DelaunayTriangulator, SmallAndDegenerateInputs)
{
    DT::DelaunayTriangulator t;
    EXPECT_TRUE(t.Triangulate({}, {}));
    EXPECT_TRUE(Retrieve(t).faces.empty());
    EXPECT_TRUE(t.Triangulate({{ON_2dPoint(1, 1), nullptr}}, {}));
    Output single = Retrieve(t);
    EXPECT_TRUE(single.faces.empty());
    EXPECT_TRUE(single.vertices.empty());
    // All points at the origin collapse the enclosing triangle.
    EXPECT_FALSE(t.Triangulate({{ON_2dPoint(0, 0), nullptr}, {ON_2dPoint(0, 0), nullptr}}, {}));
    // Duplicates map to one vertex; the last inserted non-null attribute wins.
    t.DontShufflePointOrder();
    std::vector<Point> dup = {{ON_2dPoint(0, 0), (void*)1},
                              {ON_2dPoint(1, 0), (void*)2},
                              {ON_2dPoint(0, 1), (void*)3},
                              {ON_2dPoint(1, 0), (void*)4},
                              {ON_2dPoint(1, 0), nullptr}};
    ASSERT_TRUE(t.Triangulate(dup, {}));
    Output o = Retrieve(t);
    ASSERT_EQ(o.faces.size(), 1u);
    ASSERT_EQ(o.vertices.size(), 3u);
    std::set<void*> attrs;
    for (auto& v : o.vertices) attrs.insert(v.attribute);
    EXPECT_EQ(attrs, (std::set<void*>{(void*)1, (void*)4, (void*)3}));
    // A point not a number among enough others to be walked to, with and without the history graph: the run
    // fails, and the next one is whole.
    std::mt19937 rng(5);
    DT::DelaunayTriangulator searchable(true);
    for (DT::DelaunayTriangulator* u : {&t, &searchable}) {
        for (size_t at : {0u, 7u, 60u}) {
            SCOPED_TRACE(at);
            auto some = Numbered(Uniform(rng, 100));
            some[at].point.y = std::nan("");
            EXPECT_FALSE(u->Triangulate(some, {}));
            auto fine = Numbered(Uniform(rng, 100));
            ASSERT_TRUE(u->Triangulate(fine, {}));
            CheckInvariants(Retrieve(*u), fine);
        }
    }
}

// A constraint may end only at an input point: the numbers just past them are the enclosing triangle's corners, and
// a segment to one of those would be walked out to the far corner and come back as loop records of triangles that
// are never retrieved. The run fails, on either structure, with and without the triangle search.
TEST(DelaunayTriangulator, ConstraintsToTheEnclosingCornersAreRefused)
{
    std::mt19937 rng(1);
    const auto input = Numbered(Uniform(rng, 100));
    struct OnHalfEdges : DT::DelaunayTriangulator {
        OnHalfEdges() { indexForm = false; }
    };
    for (size_t end : {100u, 101u, 102u, 103u})
        for (uint64_t loop : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "end " << end << (loop ? ", loop" : ", free"));
            const std::vector<Constraint> c = {{0, end, loop, 0}, {end, 1, loop, 0}};
            DT::DelaunayTriangulator indexed, searchable(true);
            OnHalfEdges halfEdges;
            for (DT::DelaunayTriangulator* t :
                 {&indexed, &searchable, static_cast<DT::DelaunayTriangulator*>(&halfEdges)})
                EXPECT_FALSE(t->Triangulate(input, c));
            // The same object triangulates a valid loop afterwards as a fresh one does.
            const std::vector<Constraint> loop3 = {{0, 1, 1, 0}, {1, 2, 1, 0}, {2, 0, 1, 0}};
            DT::DelaunayTriangulator fresh;
            ASSERT_TRUE(indexed.Triangulate(input, loop3));
            ASSERT_TRUE(fresh.Triangulate(input, loop3));
            const Output a = Retrieve(indexed), b = Retrieve(fresh);
            EXPECT_EQ(a.faces.size(), b.faces.size());
            EXPECT_GE(a.constraints.size(), 3u);
            EXPECT_EQ(a.constraints.size(), b.constraints.size());
        }
}

// Points far from the origin relative to their spacing: the in-circle test must not lose the digits.
TEST(DelaunayTriangulator, InCircleHoldsFarFromTheOrigin)
{
    std::vector<ON_2dPoint> pts;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) pts.emplace_back(1e5 + i * 1e-3 + (j % 2) * 3e-4, 1e5 + j * 1e-3 + (i % 3) * 1e-4);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        DT::DelaunayTriangulator::SeedShuffle(seed);
        DT::DelaunayTriangulator t;
        t.SetTolerance(1e-9, 1e-24);
        const auto input = Numbered(pts);
        ASSERT_TRUE(t.Triangulate(input, {}));
        Output o = Retrieve(t);
        ASSERT_EQ(o.vertices.size(), pts.size());
        CheckInvariants(o, input, 1e-7);
        EXPECT_NEAR(TotalArea(o), HullArea(pts), 1e-12);
    }
}

namespace {

// Every point located from the root of the history graph, the way the triangulator's other entry points search.
// Searches every leaf the walk finds from the root as well.
class CheckedWalk : public DT::DelaunayTriangulator {
public:
    CheckedWalk() { checkWalkAgainstRoot = true; }
    std::size_t Located() const { return walkLocated; }
    std::size_t Mismatches() const { return walkMismatches; }
};

class RootSearch : public DT::DelaunayTriangulator {
public:
    bool TriangulateFromRoot(std::vector<Point> const& input)
    {
        Reset(input, {});
        CreateInitialTriangle();
        for (std::size_t i : InsertionOrder(shufflePoints)) {
            DT::VertexT* v = factory.vertices[i];
            if (!InsertPoint(epsilon * epsilon, squaredTolerance, v, tree.root) &&
                !InsertPoint(squaredTolerance, squaredTolerance, v, tree.root))
                return false;
        }
        return true;
    }
};

bool SameOutput(Output const& a, Output const& b)
{
    auto sameEdge = [](DT::TriangleHalfEdge const& x, DT::TriangleHalfEdge const& y) {
        return x.vertex == y.vertex && x.face == y.face && x.twin == y.twin && x.next == y.next && x.prev == y.prev;
    };
    auto sameVertex = [](DT::TriangleVertex const& x, DT::TriangleVertex const& y) {
        return x.point.x == y.point.x && x.point.y == y.point.y && x.attribute == y.attribute &&
               x.halfEdge == y.halfEdge;
    };
    return a.faces.size() == b.faces.size() &&
           std::equal(a.halfEdges.begin(), a.halfEdges.end(), b.halfEdges.begin(), b.halfEdges.end(), sameEdge) &&
           std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), b.vertices.end(), sameVertex);
}

}  // namespace

// The plain entry point finds most points by walking from a nearby vertex; it must insert every point into the
// same leaf as the search from the root at that moment (checked point by point), so both give the same
// triangulation, record for record. Sets of 4,096 points or more also walk ahead of the insertion. A plain run
// keeps no history graph and gives the same triangles.
TEST(DelaunayTriangulator, WalkLocatesAsTheHistoryGraph)
{
    struct Case {
        const char* name;
        std::vector<ON_2dPoint> (*make)(std::mt19937&);
        // Points that go in on an edge of the triangulation.
        bool onEdges = false;
    };
    const Case cases[] = {
        {"a dozen", [](std::mt19937& r) { return Uniform(r, 12); }},
        {"star",
         [](std::mt19937&) {
             std::vector<ON_2dPoint> p;
             for (int k = 0; k < 20; ++k)
                 p.emplace_back((k % 2 ? 0.4 : 1.0) * std::cos(k * M_PI / 10),
                                (k % 2 ? 0.4 : 1.0) * std::sin(k * M_PI / 10));
             return p;
         }},
        {"uniform", [](std::mt19937& r) { return Uniform(r, 12000); }},
        {"clustered", [](std::mt19937& r) { return Clustered(r, 5000); }},
        {"grid and circle", [](std::mt19937&) { return GridWithCircle(70); }, true},
        {"near duplicates",
         [](std::mt19937& r) {
             auto p = Uniform(r, 3000);
             for (size_t i = 0; i < 1000; ++i) p.push_back(p[i] + ON_2dVector(1e-10 * double(i % 3), -1e-9));
             return p;
         }},
        {"duplicates",
         [](std::mt19937& r) {
             auto p = Uniform(r, 4000);
             for (size_t i = 0; i < 1500; ++i) p.push_back(p[(i * 7) % 4000]);
             return p;
         }},
        {"offset by 1e5",
         [](std::mt19937& r) {
             auto p = Uniform(r, 3000, 0, 1e-1);
             for (auto& q : p) q += ON_2dVector(1e5, 1e5);
             return p;
         }},
        {"on lines",
         [](std::mt19937& r) {
             std::uniform_int_distribution<int> k(0, 400);
             std::vector<ON_2dPoint> p;
             for (int i = 0; i < 4000; ++i) p.emplace_back(k(r) * 0.0025, i % 4 ? 0.25 * (i % 4) : k(r) * 0.0025);
             return p;
         },
         true},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            const auto input = Numbered(c.make(rng));
            DT::DelaunayTriangulator::SeedShuffle(seed);
            CheckedWalk walked;
            ASSERT_TRUE(walked.Triangulate(input, {}));
            EXPECT_EQ(walked.Mismatches(), 0u);
            // Points on the grid lines go to the root search; most others are walked.
            if (input.size() > 100) {
                EXPECT_GT(walked.Located(), input.size() / 5);
            }
            DT::DelaunayTriangulator::SeedShuffle(seed);
            RootSearch searched;
            ASSERT_TRUE(searched.TriangulateFromRoot(input));
            const Output a = Retrieve(walked);
            EXPECT_TRUE(SameOutput(a, Retrieve(searched)));
            CheckInvariants(a, input);
            DT::DelaunayTriangulator::SeedShuffle(seed);
            DT::DelaunayTriangulator plain;
            ASSERT_TRUE(plain.Triangulate(input, {}));
            // Without the graph, the points the walk leaves are searched around where it ends. A point on an edge
            // may then split it from the other side: the same triangles, listed in another order.
            const Output flat = Retrieve(plain);
            EXPECT_EQ(TriangleSet(a), TriangleSet(flat));
            CheckInvariants(flat, input);
            if (!c.onEdges) {
                EXPECT_TRUE(SameOutput(a, flat));
            }
            // The first retrieval freed the nodes; the faces are the same without them.
            EXPECT_TRUE(SameOutput(flat, Retrieve(plain)));
        }
    }
}

// A node names its children by the first and a count, so the nodes of one split or flip must lie one after another,
// also where the store's growing blocks run out, without overlapping any other node.
TEST(DelaunayTriangulator, NodesOfOneSplitLieTogether)
{
    DT::Factory factory;
    DT::VertexT* v = factory.CreateVertices(3);
    v[0].point = ON_2dPoint(0, 0);
    v[1].point = ON_2dPoint(1, 0);
    v[2].point = ON_2dPoint(0, 1);
    DT::HalfEdgeT* h[3];
    for (int i = 0; i < 3; ++i) (h[i] = factory.CreateHalfEdge())->origin = &v[i];
    for (int i = 0; i < 3; ++i) h[i]->next = h[(i + 1) % 3];
    DT::FaceT* face = factory.CreateFace();
    face->edge = h[1];
    DT::FaceT* faces[3] = {face, face, face};
    std::vector<std::pair<DT::TriangleNode*, int>> runs;
    std::set<DT::TriangleNode const*> all;
    // Runs of 1 (single nodes), 2 and 3 through blocks of 32, 64, ..., 4096 nodes: a run goes on where the last
    // ended or starts the next block, twice the size of the one before, and stays inside its block.
    DT::TriangleNode* blockStart = nullptr;
    DT::TriangleNode* cursor = nullptr;
    std::size_t blockSize = 16;
    for (int k = 0; k < 3000; ++k) {
        const int n = k % 5 == 0 ? 1 : 2 + k % 2;
        DT::TriangleNode* first = n == 1 ? factory.CreateTriangleNode(face) : factory.CreateTriangleNodes(faces, n);
        ASSERT_EQ(face->attribute, first + (n - 1));
        if (first != cursor) {
            blockStart = first;
            blockSize *= 2;
        }
        cursor = first + n;
        ASSERT_LE(cursor, blockStart + blockSize) << "run " << k << " leaves its block";
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(all.insert(first + i).second) << "run " << k;
            first[i].corners[2].x = double(k * 3 + i);
        }
        runs.push_back({first, n});
    }
    for (size_t k = 0; k < runs.size(); ++k) {
        auto [first, n] = runs[k];
        for (int i = 0; i < n; ++i) {
            DT::TriangleNode const& node = first[i];
            ASSERT_EQ(node.corners[2].x, double(k * 3 + i)) << "run " << k;
            EXPECT_TRUE(node.IsLeaf() && node.face == face && !node.Child(0));
            EXPECT_EQ(node.corners[0], v[1].point);
            EXPECT_EQ(node.corners[1], v[2].point);
        }
    }
    // Children in order, null past the last; the node gives up its face.
    DT::TriangleNode* parent = runs[0].first;
    for (int n : {2, 3}) {
        DT::TriangleNode* first = runs[n == 2 ? 1 : 2].first;
        parent->SetChildren(first, n);
        EXPECT_FALSE(parent->IsLeaf());
        EXPECT_EQ(parent->face, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(parent->Child(i), i < n ? first + i : nullptr) << n << " children";
    }
}

namespace {

// The plain run on the half-edge structure, which the index records must reproduce.
class OnHalfEdges : public DT::DelaunayTriangulator {
public:
    OnHalfEdges() { indexForm = false; }
};

// Every record of the three retrievals, field by field, and the run's flags.
void ExpectSameRecords(DT::DelaunayTriangulator& indexed, DT::DelaunayTriangulator& reference)
{
    const Output a = Retrieve(indexed), b = Retrieve(reference);
    ASSERT_EQ(a.faces.size(), b.faces.size());
    ASSERT_EQ(a.halfEdges.size(), b.halfEdges.size());
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.constraints.size(), b.constraints.size());
    for (size_t k = 0; k < a.faces.size(); ++k) ASSERT_EQ(a.faces[k].halfEdge, b.faces[k].halfEdge) << "face " << k;
    for (size_t k = 0; k < a.halfEdges.size(); ++k) {
        DT::TriangleHalfEdge const &x = a.halfEdges[k], &y = b.halfEdges[k];
        ASSERT_EQ(std::make_tuple(x.vertex, x.face, x.twin, x.next, x.prev),
                  std::make_tuple(y.vertex, y.face, y.twin, y.next, y.prev))
            << "half-edge " << k;
    }
    for (size_t k = 0; k < a.vertices.size(); ++k) {
        DT::TriangleVertex const &x = a.vertices[k], &y = b.vertices[k];
        ASSERT_EQ(std::make_tuple(x.point.x, x.point.y, x.attribute, x.halfEdge),
                  std::make_tuple(y.point.x, y.point.y, y.attribute, y.halfEdge))
            << "vertex " << k;
    }
    for (size_t k = 0; k < a.constraints.size(); ++k) {
        DT::ConstraintOutput const &x = a.constraints[k], &y = b.constraints[k];
        ASSERT_EQ(std::make_tuple(x.halfEdge, x.loop, x.userData), std::make_tuple(y.halfEdge, y.loop, y.userData))
            << "constraint record " << k;
    }
    EXPECT_EQ(indexed.IsLoopIntersected(), reference.IsLoopIntersected());
    EXPECT_EQ(indexed.IsFailedToTraceLoop(), reference.IsFailedToTraceLoop());
    // The other two retrievals, and the first again.
    std::vector<DT::TriangleFace> fa, fb;
    std::vector<DT::TriangleHalfEdge> ha, hb;
    std::vector<DT::TriangleVertex> va, vb;
    std::vector<DT::ConstraintOutput> ca, cb;
    indexed.RetrieveTriangles(fa, ha, va);
    reference.RetrieveTriangles(fb, hb, vb);
    EXPECT_EQ(ha.size(), hb.size());
    EXPECT_TRUE(std::equal(ha.begin(), ha.end(), hb.begin(), hb.end(),
                           [](auto const& x, auto const& y) { return x.face == y.face && x.twin == y.twin; }));
    indexed.RetrieveTriangles(ha, va, ca);
    reference.RetrieveTriangles(hb, vb, cb);
    EXPECT_TRUE(std::equal(ha.begin(), ha.end(), hb.begin(), hb.end(),
                           [](auto const& x, auto const& y) { return x.face == y.face && x.vertex == y.vertex; }));
    EXPECT_EQ(ca.size(), cb.size());
    const Output again = Retrieve(indexed);
    EXPECT_EQ(again.halfEdges.size(), a.halfEdges.size());
    EXPECT_TRUE(std::equal(again.vertices.begin(), again.vertices.end(), a.vertices.begin(), a.vertices.end(),
                           [](auto const& x, auto const& y) { return x.halfEdge == y.halfEdge; }));
}

}  // namespace

// Plain runs work on the compact index records; they must give the half-edge structure's records one for one:
// the same faces in the same order, starting at the same side, the same vertex order and incident records, the
// same constraint records. Random points (enough for the walk ahead), a lattice whose points are co-circular
// four at a time, points on lines and duplicates, each with loops and free segments that cross loop edges, run
// along lattice lines through vertices and split edges.
TEST(DelaunayTriangulator, IndexRecordsGiveTheHalfEdgeStructuresRecords)
{
    auto lattice = [](int side, double step) {
        std::vector<ON_2dPoint> p;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) p.emplace_back(i * step, j * step);
        return p;
    };
    // A square loop with an octagon hole inside it, free segments from outside across the square's sides, and
    // random free segments between input points: appended to any point set.
    auto withConstraints = [](std::vector<ON_2dPoint> p, std::mt19937& rng, double lo, double hi) {
        std::vector<Constraint> c;
        const size_t o = p.size();
        const double m = 0.5 * (lo + hi), r = 0.3 * (hi - lo);
        for (ON_2dVector d : {ON_2dVector(-r, -r), ON_2dVector(r, -r), ON_2dVector(r, r), ON_2dVector(-r, r)})
            p.push_back(ON_2dPoint(m, m) + d);
        for (size_t k = 0; k < 4; ++k) c.push_back({o + k, o + (k + 1) % 4, 1, 0});
        const size_t h = p.size();
        for (int k = 0; k < 8; ++k)
            p.push_back(
                ON_2dPoint(m + 0.37 * r * std::cos(k * M_PI / 4 + 0.1), m + 0.37 * r * std::sin(k * M_PI / 4 + 0.1)));
        // The hole runs the other way.
        for (size_t k = 0; k < 8; ++k) c.push_back({h + (k + 1) % 8, h + k, 2, 0});
        const size_t f = p.size();
        p.push_back(ON_2dPoint(m - 1.2 * r, m + 0.1 * r));
        p.push_back(ON_2dPoint(m + 1.3 * r, m - 0.2 * r));
        c.push_back({f, f + 1, 0, 7});
        c.push_back({f, o + 2, 0, 0});
        std::uniform_int_distribution<size_t> pick(0, o - 1);
        for (int k = 0; k < 12; ++k) c.push_back({pick(rng), pick(rng), 0, 0});
        return std::pair(p, c);
    };
    struct Case {
        const char* name;
        std::vector<ON_2dPoint> points;
        std::vector<Constraint> constraints;
        // A coarse tolerance leaves many points to the search around the walk's end, and puts them on edges.
        double tolerance = 1e-8;
    };
    std::vector<Case> cases;
    for (uint32_t seed : {3u, 4u}) {
        std::mt19937 rng(seed);
        cases.push_back({"random", Uniform(rng, 6000), {}});
        auto [rp, rc] = withConstraints(Uniform(rng, 6000), rng, 0.0, 1.0);
        cases.push_back({"random, constrained", rp, rc});
        cases.push_back({"lattice", lattice(70, 0.25), {}});
        auto [lp, lc] = withConstraints(lattice(70, 0.25), rng, 0.0, 17.25);
        // Along a lattice line through its vertices, and a lattice diagonal.
        lc.push_back({5, 5 + 69 * 70, 0, 0});
        lc.push_back({0, 69 * 70 + 69, 0, 0});
        cases.push_back({"lattice, constrained", lp, lc});
        std::vector<ON_2dPoint> dup = Clustered(rng, 3000);
        for (size_t i = 0; i < 800; ++i) dup.push_back(dup[(i * 7) % 3000]);
        cases.push_back({"clustered with duplicates", dup, {{0, 1, 0, 0}, {3000, 3001, 0, 0}}});
        std::uniform_int_distribution<int> k(0, 200);
        std::vector<ON_2dPoint> lines;
        for (int i = 0; i < 3000; ++i) lines.emplace_back(k(rng) * 0.005, i % 4 ? 0.25 * (i % 4) : k(rng) * 0.005);
        cases.push_back({"on lines", lines, {{0, 1, 0, 0}, {4, 8, 0, 0}}});
        cases.push_back({"coarse tolerance", Uniform(rng, 5000), {}, 2e-3});
        cases.push_back({"coarse tolerance, few points", Uniform(rng, 40), {}, 5e-2});
    }
    for (Case const& c : cases)
        for (bool shuffle : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (shuffle ? ", shuffled" : ", as given"));
            const auto input = Numbered(c.points);
            DT::DelaunayTriangulator::SeedShuffle(5);
            DT::DelaunayTriangulator indexed;
            OnHalfEdges reference;
            indexed.SetTolerance(c.tolerance, 1e-24);
            reference.SetTolerance(c.tolerance, 1e-24);
            if (!shuffle) {
                indexed.DontShufflePointOrder();
                reference.DontShufflePointOrder();
            }
            const bool ok = reference.Triangulate(input, c.constraints);
            ASSERT_EQ(indexed.Triangulate(input, c.constraints), ok);
            EXPECT_EQ(indexed.IsFailedToInsertConstraint(), reference.IsFailedToInsertConstraint());
            ExpectSameRecords(indexed, reference);
            EXPECT_TRUE(ok);
            Output o = Retrieve(indexed);
            EXPECT_GT(o.faces.size(), c.points.size() / 2);
        }
}

// Small sets with coarse tolerances, random and on a small lattice: many points go to the search around the walk's
// end, round the enclosing triangle's corners too, and onto edges and earlier points.
TEST(DelaunayTriangulator, IndexRecordsOfSmallCoarseSetsGiveTheHalfEdgeStructuresRecords)
{
    for (uint32_t seed = 0; seed < 600; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> k(0, 6);
        std::vector<ON_2dPoint> points;
        for (size_t i = 0; i < 8 + seed % 50; ++i)
            points.push_back(seed % 2 ? ON_2dPoint(k(rng) * 0.1, k(rng) * 0.1) : Uniform(rng, 1)[0]);
        const auto input = Numbered(points);
        const double tolerance = std::pow(10.0, -1.0 - double(seed % 5));
        std::vector<Constraint> constraints;
        if (seed % 3 == 0) constraints.push_back({0, 1, 0, 0});
        DT::DelaunayTriangulator::SeedShuffle(seed);
        DT::DelaunayTriangulator indexed;
        OnHalfEdges reference;
        indexed.SetTolerance(tolerance, 1e-24);
        reference.SetTolerance(tolerance, 1e-24);
        ASSERT_EQ(indexed.Triangulate(input, constraints), reference.Triangulate(input, constraints));
        ExpectSameRecords(indexed, reference);
    }
}
