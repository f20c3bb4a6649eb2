// The constrained Delaunay triangulator on seeded uniform points in a unit square: a border loop through
// 4,000 of them, 100 circular holes of 100 points and 1,000 short free segments. Point insertion, constraint
// insertion and retrieval are timed apart, in wall time and in the thread's CPU time; the per-point rates should
// stay close to flat over the sizes. Fresh memory is slow to fault in on some virtual machines: run with
// --benchmark_repetitions=2 or more and read the later runs. "brio:1" hands the points over already in the
// triangulator's insertion order with its ordering off, to show what the ordering itself costs.
// Also small concave polygons one at a time, as the OBJ reader triangulates its faces, and points packed closer
// than the tolerance, plain and through the history graph.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kygeometry/DelaunayInsertionOrder.h"
#include "kygeometry/DelaunayTriangulator.h"

namespace DT = Ky::DelaunayTriangulator;

namespace {

struct Input {
    std::vector<DT::Point> points;
    std::vector<DT::Constraint> constraints;
};

Input MakeInput(std::size_t n)
{
    Input in;
    auto add = [&](double x, double y) {
        in.points.push_back({ON_2dPoint(x, y), reinterpret_cast<void*>(in.points.size() + 1)});
        return in.points.size() - 1;
    };
    const int border = 4000;
    for (int k = 0; k < border; ++k) {
        const double s = 4.0 * k / border;
        const int side = int(s);
        const double f = s - side;
        const double xy[4][2] = {{f, 0}, {1, f}, {1 - f, 1}, {0, 1 - f}};
        add(xy[side][0], xy[side][1]);
    }
    for (int k = 0; k < border; ++k) in.constraints.push_back({std::size_t(k), std::size_t((k + 1) % border), 1, 0});
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const std::size_t first = in.points.size();
            for (int k = 0; k < 100; ++k) {
                const double a = -2 * M_PI * k / 100;  // clockwise: a hole
                add((i + 0.5) / 10 + 0.02 * std::cos(a), (j + 0.5) / 10 + 0.02 * std::sin(a));
            }
            for (int k = 0; k < 100; ++k)
                in.constraints.push_back({first + k, first + (k + 1) % 100, 2 + std::uint64_t(i * 10 + j), 0});
        }
    for (int k = 0; k < 1000; ++k) {
        const int cell = k % 100, i = cell % 10, j = cell / 10;
        const double x = i / 10.0 + 0.01 + 0.008 * (k / 100);
        const std::size_t a = add(x, j / 10.0 + 0.005);
        const std::size_t b = add(x, j / 10.0 + 0.015);
        in.constraints.push_back({a, b, 0, 0});
    }
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    while (in.points.size() < n) add(d(rng), d(rng));
    return in;
}

// The same input renumbered in the triangulator's own insertion order (a biased randomized one), to be handed over
// unshuffled: the insertion alone, without the ordering.
Input InBrioOrder(Input const& in)
{
    std::mt19937 rng(777);
    const std::vector<std::size_t> order = DT::BiasedRandomizedOrder(in.points, rng);
    const std::size_t n = order.size();
    Input out;
    std::vector<std::size_t> renumbered(n);
    for (std::size_t i = 0; i < n; ++i) {
        renumbered[order[i]] = i;
        out.points.push_back(in.points[order[i]]);
    }
    for (DT::Constraint c : in.constraints) {
        c.start = renumbered[c.start];
        c.end = renumbered[c.end];
        out.constraints.push_back(c);
    }
    return out;
}

// The process's resident memory now, or its high-water mark ("VmHWM:").
long RssKb(const char* field = "VmRSS:")
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// A hash of every output record, in order: a change that must not alter the triangulation shows as another digest.
// 52 bits, so that the counter's double holds it exactly.
double Digest(std::vector<DT::TriangleFace> const& faces, std::vector<DT::TriangleHalfEdge> const& halfEdges,
              std::vector<DT::TriangleVertex> const& vertices, std::vector<DT::ConstraintOutput> const& records)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 0x100000001B3ull;
        h ^= h >> 29;
    };
    for (DT::TriangleFace const& f : faces) mix(std::uint32_t(f.halfEdge));
    for (DT::TriangleHalfEdge const& e : halfEdges)
        for (std::int32_t x : {e.vertex, e.face, e.twin, e.next, e.prev}) mix(std::uint32_t(x));
    for (DT::TriangleVertex const& v : vertices) {
        mix(std::bit_cast<std::uint64_t>(v.point.x));
        mix(std::bit_cast<std::uint64_t>(v.point.y));
        mix(reinterpret_cast<std::uintptr_t>(v.attribute));
        mix(std::uint32_t(v.halfEdge));
    }
    for (DT::ConstraintOutput const& r : records) {
        mix(std::uint32_t(r.halfEdge));
        mix(r.loop);
        mix(std::uint64_t(r.userData));
    }
    return double(h & ((std::uint64_t(1) << 52) - 1));
}

// CPU time of the calling thread: the rates stay readable on a machine busy with other work.
double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Runs the stages of Triangulate one by one.
class Staged : public DT::DelaunayTriangulator {
public:
    void InsertAllPoints(Input const& in)
    {
        Reset(in.points, in.constraints);
        BeginTriangulation();
        InsertPoints();
    }
    void InsertConstraints()
    {
        for (std::size_t k = 0; k < constraints.size(); ++k) WalkConstraint(k, 0);
    }
};

// state.range(1): 0 for the input as made (shuffled by the triangulator), 1 for it in a BRIO order, unshuffled.
void BM_Delaunay(benchmark::State& state)
{
    const bool brio = state.range(1) != 0;
    const Input in =
        brio ? InBrioOrder(MakeInput(std::size_t(state.range(0)))) : MakeInput(std::size_t(state.range(0)));
    double insert = 0, constrain = 0, retrieve = 0, insertCpu = 0, constrainCpu = 0, retrieveCpu = 0;
    long memory = 0, peak = 0;
    std::size_t triangles = 0;
    double digest = 0;
    for (auto _ : state) {
        DT::DelaunayTriangulator::SeedShuffle(1);
        const long before = RssKb();
        Staged t;
        if (brio) t.DontShufflePointOrder();
        const double c0 = ThreadSeconds();
        auto t0 = std::chrono::steady_clock::now();
        t.InsertAllPoints(in);
        auto t1 = std::chrono::steady_clock::now();
        const double c1 = ThreadSeconds();
        insertCpu += c1 - c0;
        t.InsertConstraints();
        auto t2 = std::chrono::steady_clock::now();
        const double c2 = ThreadSeconds();
        constrainCpu += c2 - c1;
        std::vector<DT::TriangleFace> faces;
        std::vector<DT::TriangleHalfEdge> halfEdges;
        std::vector<DT::TriangleVertex> vertices;
        std::vector<DT::ConstraintOutput> records;
        t.RetrieveTriangles(faces, halfEdges, vertices, records);
        auto t3 = std::chrono::steady_clock::now();
        retrieveCpu += ThreadSeconds() - c2;
        memory = RssKb() - before;
        peak = RssKb("VmHWM:") - before;
        insert += std::chrono::duration<double>(t1 - t0).count();
        constrain += std::chrono::duration<double>(t2 - t1).count();
        retrieve += std::chrono::duration<double>(t3 - t2).count();
        triangles = faces.size();
        digest = Digest(faces, halfEdges, vertices, records);
        if (t.IsLoopIntersected() || t.IsFailedToTraceLoop()) state.SkipWithError("loops went wrong");
    }
    const double runs = double(state.iterations());
    state.counters["points_per_s"] = double(in.points.size()) * runs / insert;
    state.counters["points_per_cpu_s"] = double(in.points.size()) * runs / insertCpu;
    state.counters["insert_s"] = insert / runs;
    state.counters["constraints_s"] = constrain / runs;
    state.counters["retrieve_s"] = retrieve / runs;
    state.counters["constraints_cpu_s"] = constrainCpu / runs;
    state.counters["retrieve_cpu_s"] = retrieveCpu / runs;
    state.counters["rss_MB"] = memory / 1024.0;
    // The process's high-water mark above the memory before the run: the run's own peak where nothing before it went
    // higher (run one size alone).
    state.counters["peak_MB"] = peak / 1024.0;
    state.counters["triangles"] = double(triangles);
    state.counters["digest"] = digest;
}
BENCHMARK(BM_Delaunay)
    ->ArgsProduct({{100000, 1000000, 4000000}, {0, 1}})
    ->ArgNames({"points", "brio"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Points packed closer than the tolerance: 100 over the unit square and a lattice of 447 x 447 points 2e-9 apart
// inside it, most of them duplicates of the few it keeps, every four neighbours on one circle. state.range(0): 1
// through the history graph, 0 plain; the plain run must not be the slower.
void BM_DensePoints(benchmark::State& state)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<DT::Point> points;
    for (int i = 0; i < 100; ++i)
        points.push_back({ON_2dPoint(u(rng), u(rng)), reinterpret_cast<void*>(points.size() + 1)});
    for (int i = 0; i < 447; ++i)
        for (int j = 0; j < 447; ++j)
            points.push_back({ON_2dPoint(0.5 + 2e-9 * i, 0.5 + 2e-9 * j), reinterpret_cast<void*>(points.size() + 1)});
    std::size_t triangles = 0;
    for (auto _ : state) {
        DT::DelaunayTriangulator::SeedShuffle(1);
        DT::DelaunayTriangulator t(state.range(0) != 0);
        if (!t.Triangulate(points, {})) state.SkipWithError("triangulation failed");
        std::vector<DT::TriangleFace> faces;
        std::vector<DT::TriangleHalfEdge> halfEdges;
        std::vector<DT::TriangleVertex> vertices;
        t.RetrieveTriangles(faces, halfEdges, vertices);
        triangles = faces.size();
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_DensePoints)->Arg(0)->Arg(1)->ArgNames({"history"})->Unit(benchmark::kSecond)->Iterations(1);

// A 20-corner star as one closed loop, the way a mesh reader hands over a polygon.
void BM_ConcavePolygon(benchmark::State& state)
{
    std::vector<DT::Point> points;
    std::vector<DT::Constraint> loop;
    for (int k = 0; k < 20; ++k) {
        const double a = 2 * M_PI * k / 20, r = k % 2 ? 0.4 : 1.0;
        points.push_back({ON_2dPoint(r * std::cos(a), r * std::sin(a)), reinterpret_cast<void*>(std::size_t(k + 1))});
        loop.push_back({std::size_t(k), std::size_t((k + 1) % 20), 1, 0});
    }
    std::vector<DT::TriangleFace> faces;
    std::vector<DT::TriangleHalfEdge> halfEdges;
    std::vector<DT::TriangleVertex> vertices;
    std::vector<DT::ConstraintOutput> records;
    for (auto _ : state) {
        DT::DelaunayTriangulator t;
        t.Triangulate(points, loop);
        t.RetrieveTriangles(faces, halfEdges, vertices, records);
        benchmark::DoNotOptimize(faces.data());
    }
    if (faces.size() != 18) state.SkipWithError("wrong triangle count");
    state.counters["polygons_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConcavePolygon);

}  // namespace
