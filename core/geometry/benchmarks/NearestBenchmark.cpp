// Nearest-point queries on refined trees: a cubic of 1,000 spans, a bicubic of 30 x 30 spans and a torus
// face of the gearbox sample, each refined to 1e-4 of its size; query points uniform in the box grown by
// 10 %. Threads share the trees (only read) and each has its own finder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "kygeometry/CurveNearestPoint.h"
#include "kygeometry/CurveTree.h"
#include "kygeometry/SurfaceNearestPoint.h"
#include "kygeometry/SurfaceTree.h"
#include "kytest/TestData.h"

namespace {

// A sine of amplitude 0.15 that repeats every 8 indices: Wave(0) = 0, Wave(2) = 0.15, Wave(6) =
// -0.15.
double Wave(int i)
{
    return 0.15 * std::sin(2.0 * ON_PI * i / 8);
}

// Fills a clamped knot vector in openNURBS's layout, which has order + count - 2 knots, without
// the extra one at each end. For order 4 and 1003 control points that is 1005 knots: 0, 0, 0, 1, 2
// and so on up to 1000, 1000, 1000, giving 1,000 spans of length 1. `knots` must have room for all
// of them.
void UniformKnots(int order, int count, double* knots)
{
    const int n = order + count - 2;
    for (int k = 0; k < n; ++k) knots[k] = std::clamp(k - (order - 2), 0, count - order + 1);
}

std::vector<ON_3dPoint> QueryPoints(ON_BoundingBox box, unsigned seed)
{
    // 5 % is added on each side, 10 % in total. The vector is computed before either corner moves,
    // so both move by the same amount.
    const ON_3dVector grow = 0.05 * (box.m_max - box.m_min);
    box.m_min -= grow, box.m_max += grow;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<ON_3dPoint> points(4096);
    for (ON_3dPoint& p : points)
        p = ON_3dPoint(box.m_min.x + u(rng) * (box.m_max.x - box.m_min.x),
                       box.m_min.y + u(rng) * (box.m_max.y - box.m_min.y),
                       box.m_min.z + u(rng) * (box.m_max.z - box.m_min.z));
    return points;
}

struct CurveCase {
    ON_NurbsCurve curve;
    double tolerance = 0.0;

    CurveCase() : curve(3, false, 4, 1003)
    {
        // Wave(i + 2) runs a quarter period ahead of Wave(i), so the control points wind around
        // the x axis instead of staying in one plane.
        for (int i = 0; i < curve.CVCount(); ++i) curve.SetCV(i, ON_3dPoint(i, Wave(i), 0.3 * Wave(i + 2)));
        UniformKnots(4, curve.CVCount(), curve.m_knot);
        double length = 0.0;
        curve.GetLength(&length);
        tolerance = 1e-4 * length;
        // The tree is reached through the curve afterwards, so the knots and control points must
        // be final before this call and the curve has to live as long as its tree is searched.
        Ky::CreateCurveTree(tolerance, curve, 1.0);
    }
};

struct SurfaceCase {
    std::unique_ptr<ON_NurbsSurface> surface;
    double tolerance = 0.0;

    explicit SurfaceCase(std::unique_ptr<ON_NurbsSurface> s) : surface(std::move(s))
    {
        // A missing sample leaves the case empty, with no tree; RunSurface tests for that before
        // it asks for the root.
        if (!surface) return;
        tolerance = 1e-4 * surface->BoundingBox().Diagonal().Length();
        Ky::CreateSurfaceTree(tolerance, *surface, nullptr);
    }
};

std::unique_ptr<ON_NurbsSurface> Bicubic()
{
    // 33 control points of order 4 give 33 - 3 = 30 spans in each direction, with 35 knots running
    // from 0 to 30.
    auto surface = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 33, 33);
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j) surface->SetCV(i, j, ON_3dPoint(i, j, 4.0 * Wave(i) * Wave(j)));
    for (int dir = 0; dir < 2; ++dir) UniformKnots(4, 33, surface->m_knot[dir]);
    return surface;
}

// Returns the first surface in the model's breps that is closed in both directions, taken whole
// without the face's trims. The result is null when the file is absent or unreadable or holds no
// such surface.
std::unique_ptr<ON_NurbsSurface> GearboxTorus()
{
    auto file = KyTest::FindTestData("3dm/samples/gearbox-v4.3dm");
    if (!file) return nullptr;
    ONX_Model model;
    if (!model.Read(file->c_str())) return nullptr;
    for (int i = 0; i < model.m_object_table.Count(); ++i)
        if (ON_Brep const* brep = ON_Brep::Cast(model.m_object_table[i].m_object))
            for (int s = 0; s < brep->m_S.Count(); ++s) {
                auto nurbs = std::make_unique<ON_NurbsSurface>();
                // The order matters: the closedness tests read the NURBS form that GetNurbForm has
                // just filled in, and that call needs a surface that is not null.
                if (brep->m_S[s] && brep->m_S[s]->GetNurbForm(*nurbs) && nurbs->IsClosed(0) && nurbs->IsClosed(1))
                    return nurbs;
            }
    return nullptr;
}

void NearestOnCurve(benchmark::State& state)
{
    // One thread builds the case while the others wait, as the language guarantees for local
    // statics. The finder and the points are made per thread, and the thread index in the seed
    // gives each its own queries.
    static const CurveCase c;
    ON_CurveTreeNode const* root = c.curve.CurveTree()->Root();
    Ky::KyaNeighborCurveNodeFinder finder(c.tolerance, root);
    const auto points = QueryPoints(c.curve.BoundingBox(), 17u + unsigned(state.thread_index()));
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        double t = 0.0, distance = 0.0;
        found +=
            Ky::CalcNearestPointOnCurve(c.tolerance, points[i++ % points.size()], root, t, distance, &finder, 1e12);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    // Counters are summed over the threads. Each thread reports the same leaf count, so the
    // average shows the real number where a plain counter would show eight times as much on 8
    // threads.
    state.counters["leaves"] = benchmark::Counter(c.curve.CurveTree()->LeafCount(), benchmark::Counter::kAvgThreads);
    // Each successful query adds one to `found`, so a single miss makes the run fail instead of
    // passing as a fast result.
    if (found != std::size_t(state.iterations())) state.SkipWithError("a query found nothing");
}

// Shared by both surface benchmarks. Their cases are local statics, so building the surface and
// its tree stays out of the timing and is not repeated for the second thread count.
void RunSurface(benchmark::State& state, SurfaceCase const& c)
{
    if (!c.surface) {
        state.SkipWithError("gearbox sample absent");
        return;
    }
    ON_SurfaceTreeNode const* root = c.surface->SurfaceTree()->Root();
    Ky::KyaNeighborSurfaceNodeFinder finder(c.tolerance, root);
    const auto points = QueryPoints(c.surface->BoundingBox(), 29u + unsigned(state.thread_index()));
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        ON_2dPoint uv;
        double distance = 0.0;
        found +=
            Ky::CalcNearestPointOnSurface(c.tolerance, points[i++ % points.size()], root, uv, distance, &finder, 1e12);
        benchmark::DoNotOptimize(uv);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.counters["leaves"] =
        benchmark::Counter(c.surface->SurfaceTree()->LeafCount(), benchmark::Counter::kAvgThreads);
    if (found != std::size_t(state.iterations())) state.SkipWithError("a query found nothing");
}

void NearestOnBicubic(benchmark::State& state)
{
    static const SurfaceCase c(Bicubic());
    RunSurface(state, c);
}

void NearestOnGearboxTorus(benchmark::State& state)
{
    // A failed load is kept as an empty case, so the file is not searched for again and later runs
    // are skipped as well.
    static const SurfaceCase c(GearboxTorus());
    RunSurface(state, c);
}

}  // namespace

BENCHMARK(NearestOnCurve)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(NearestOnBicubic)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(NearestOnGearboxTorus)->Threads(1)->Threads(8)->UseRealTime();
