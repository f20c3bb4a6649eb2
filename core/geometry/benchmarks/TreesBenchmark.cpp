// Refinement of curve and surface trees on cubic waves: every size repeats one wave every few spans and is
// refined to 1e-4 of the size of one wave, so leaves grow with the control points and the time per leaf
// should stay flat over the sizes.
//
// The first tree of a size fills memory the process never had, and on a virtual machine a fresh page costs
// more than the refinement that fills it; the large sizes would otherwise be timed on that first tree alone
// and the small ones on reused memory. So the first tree is timed apart ("first" counters: thread CPU time;
// cold only for a size run alone, --benchmark_filter=CurveTree/100000$) and the timed iterations all run on
// memory earlier trees gave back. glibc would hand the freed top of the
// heap back to the kernel once a tree goes (sizes near 10^3 and 10^5 control points then fault every
// iteration), so the benchmark keeps it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "kygeometry/CurveTree.h"
#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"

namespace {

constexpr int WaveLength = 8;  // control points per wave
constexpr double Amplitude = 0.15;

double Wave(int i)
{
    return Amplitude * std::sin(2.0 * ON_PI * i / WaveLength);
}

void UniformKnots(int order, int count, double* knots)
{
    const int n = order + count - 2;
    for (int k = 0; k < n; ++k) knots[k] = std::clamp(k - (order - 2), 0, count - order + 1);
}

ON_NurbsCurve CubicWave(int count)
{
    ON_NurbsCurve curve(3, false, 4, count);
    for (int i = 0; i < count; ++i) curve.SetCV(i, ON_3dPoint(i, Wave(i), 0.3 * Wave(i + 2)));
    UniformKnots(4, count, curve.m_knot);
    return curve;
}

ON_NurbsSurface BicubicWave(int side)
{
    ON_NurbsSurface surface(3, false, 4, 4, side, side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) surface.SetCV(i, j, ON_3dPoint(i, j, Wave(i) * Wave(j)));
    for (int dir = 0; dir < 2; ++dir) UniformKnots(4, side, surface.m_knot[dir]);
    return surface;
}

// 1e-4 of the box of one wave's control points.
template <class Shape>
double Tolerance(Shape const& waveOnly)
{
    return 1e-4 * waveOnly.BoundingBox().Diagonal().Length();
}

// Freed memory stays with the process, and temporary arrays up to 64 MB come from the heap, not fresh maps.
[[maybe_unused]] const bool kKeepFreedMemory =
    mallopt(M_TRIM_THRESHOLD, 1 << 30) && mallopt(M_MMAP_THRESHOLD, 64 << 20);

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// The first refinement of the process at a size, on fresh memory, is timed; later runs of the benchmark
// (Google Benchmark calls it again to settle the iterations) build untimed.
struct ColdBuild {
    double seconds = 0.0;
    bool done = false;

    template <class Build>
    void Run(Build&& build)
    {
        const double start = ThreadCpuSeconds();
        build();
        if (!done) seconds = ThreadCpuSeconds() - start;
        done = true;
    }

    static ColdBuild& Of(char const* kind, std::int64_t size)
    {
        static std::map<std::pair<std::string, std::int64_t>, ColdBuild> builds;
        return builds[{kind, size}];
    }
};

void SetCounters(benchmark::State& state, double controlPoints, int leaves, ColdBuild const& cold)
{
    state.counters["control points"] = controlPoints;
    state.counters["leaves"] = leaves;
    state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["first ms"] = 1e3 * cold.seconds;
    state.counters["first leaves/s"] = cold.seconds > 0.0 ? leaves / cold.seconds : 0.0;
}

void CurveTree(benchmark::State& state)
{
    ON_NurbsCurve curve = CubicWave(int(state.range(0)));
    const double tolerance = Tolerance(CubicWave(WaveLength + 1));
    ColdBuild& first = ColdBuild::Of("curve", state.range(0));
    first.Run([&] { Ky::CreateCurveTree(tolerance, curve, 1.0); });
    const int leaves = curve.CurveTree()->LeafCount();
    for (auto _ : state) {
        state.PauseTiming();
        curve.DestroyCurveTree();
        state.ResumeTiming();
        Ky::CreateCurveTree(tolerance, curve, 1.0);
    }
    SetCounters(state, double(state.range(0)), leaves, first);
}

void SurfaceTree(benchmark::State& state)
{
    const int side = int(state.range(0));
    ON_NurbsSurface surface = BicubicWave(side);
    const double tolerance = Tolerance(BicubicWave(WaveLength + 1));
    ColdBuild& first = ColdBuild::Of("surface", side);
    first.Run([&] {
        Ky::Tessellator::Factory factory(0.2, surface, nullptr, nullptr);
        Ky::CreateSurfaceTree(tolerance, surface, &factory);
    });
    const int leaves = surface.SurfaceTree()->LeafCount();
    for (auto _ : state) {
        state.PauseTiming();
        surface.DestroySurfaceTree();
        state.ResumeTiming();
        // The workspace goes with each iteration, as the tree does: its release is part of the work.
        Ky::Tessellator::Factory factory(0.2, surface, nullptr, nullptr);
        Ky::CreateSurfaceTree(tolerance, surface, &factory);
    }
    SetCounters(state, double(side) * side, leaves, first);
}

}  // namespace

BENCHMARK(CurveTree)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SurfaceTree)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
