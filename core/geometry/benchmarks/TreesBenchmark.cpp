// Refinement of curve and surface trees on cubic waves: every size repeats one wave every few spans and is
// refined to 1e-4 of the size of one wave, so leaves grow with the control points and the time per leaf
// should stay flat over the sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "kygeometry/CurveTree.h"
#include "kygeometry/SurfaceTree.h"
#include "kytessellation/TessellatorFactory.h"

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
    for (int k = 0; k < n; ++k)
        knots[k] = std::clamp(k - (order - 2), 0, count - order + 1);
}

ON_NurbsCurve CubicWave(int count)
{
    ON_NurbsCurve curve(3, false, 4, count);
    for (int i = 0; i < count; ++i)
        curve.SetCV(i, ON_3dPoint(i, Wave(i), 0.3 * Wave(i + 2)));
    UniformKnots(4, count, curve.m_knot);
    return curve;
}

ON_NurbsSurface BicubicWave(int side)
{
    ON_NurbsSurface surface(3, false, 4, 4, side, side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            surface.SetCV(i, j, ON_3dPoint(i, j, Wave(i) * Wave(j)));
    for (int dir = 0; dir < 2; ++dir)
        UniformKnots(4, side, surface.m_knot[dir]);
    return surface;
}

// 1e-4 of the box of one wave's control points.
template <class Shape>
double Tolerance(Shape const& waveOnly)
{
    return 1e-4 * waveOnly.BoundingBox().Diagonal().Length();
}

void CurveTree(benchmark::State& state)
{
    ON_NurbsCurve curve = CubicWave(int(state.range(0)));
    const double tolerance = Tolerance(CubicWave(WaveLength + 1));
    int leaves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        curve.DestroyCurveTree();
        state.ResumeTiming();
        Ky::CreateCurveTree(tolerance, curve, 1.0);
        leaves = curve.CurveTree()->LeafCount();
    }
    state.counters["control points"] = double(state.range(0));
    state.counters["leaves"] = leaves;
    state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsIterationInvariantRate);
}

void SurfaceTree(benchmark::State& state)
{
    const int side = int(state.range(0));
    ON_NurbsSurface surface = BicubicWave(side);
    const double tolerance = Tolerance(BicubicWave(WaveLength + 1));
    int leaves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        surface.DestroySurfaceTree();
        state.ResumeTiming();
        Ky::Tessellator::Factory factory(0.2, surface, nullptr, nullptr);
        Ky::CreateSurfaceTree(tolerance, surface, &factory);
        state.PauseTiming();
        leaves = surface.SurfaceTree()->LeafCount();
        state.ResumeTiming();
    }
    state.counters["control points"] = double(side) * side;
    state.counters["leaves"] = leaves;
    state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(CurveTree)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SurfaceTree)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
