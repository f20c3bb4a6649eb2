// Point-to-mesh distance, the loose octrees and the half-edge conversion on the one-million-triangle torus of
// the shared samples (major radius 100, minor 30): construction, signed queries for points within 5 mm of the
// surface and for points anywhere in its box, nearest-triangle searches of the loose octree with its item
// distances counted, and the triangle-list conversion, each on 1 and 8 threads where it runs in parallel.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <tbb/global_control.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "../tests/MeshFixtures.h"
#include "kygeometry/KyaLooseOctree.h"
#include "kygeometry/KyaLooseOctreeTriangle.h"
#include "kygeometry/KyaPolygonDistance.h"
#include "kygeometry/PolygonConversion.h"

namespace {

// Read on the first call and kept for the whole run. A failed read is kept too, as a null pointer,
// so each benchmark asks HaveTorus before using the mesh.
boost::intrusive_ptr<Ky::KyaMesh> const& Torus()
{
    static const auto torus = KyTest::ReadTorus();
    return torus;
}

// Fixed seeds give the same points on every run. Near the surface the tube radius 30 is varied by
// up to 5: with theta = 0 and an offset of 5, r = 35 and ring = 135, so the point lies 5 outside
// the outer equator at z = 0. The box limits follow from 100 + 30 = 130 across and 30 along the
// axis.
std::vector<ON_3dPoint> MakePoints(bool nearSurface)
{
    std::mt19937 rng(nearSurface ? 1 : 2);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * ON_PI), off(-5.0, 5.0), xy(-130.0, 130.0), z(-30.0, 30.0);
    std::vector<ON_3dPoint> points(1000000);
    for (auto& p : points) {
        if (nearSurface) {
            const double phi = angle(rng), theta = angle(rng), r = 30.0 + off(rng);
            const double ring = 100.0 + r * std::cos(theta);
            p = ON_3dPoint(ring * std::cos(phi), ring * std::sin(phi), r * std::sin(theta));
        } else {
            p = ON_3dPoint(xy(rng), xy(rng), z(rng));
        }
    }
    return points;
}

// The first call builds both sets, whichever is asked for. Callers fetch them before their timed
// loop so that generating two million points is not measured.
std::vector<ON_3dPoint> const& Points(bool nearSurface)
{
    static const std::vector<ON_3dPoint> nearPoints = MakePoints(true), boxPoints = MakePoints(false);
    return nearSurface ? nearPoints : boxPoints;
}

// Built once from the torus and then shared by the benchmarks and their threads, so HaveTorus has
// to succeed before the first call.
Ky::KyaPolygonDistance const& SignedDistance()
{
    static const Ky::KyaPolygonDistance distance(Torus(), Ky::KyaPolygonDistance::Signed);
    return distance;
}

// Caps OpenMP and TBB together for one scope. `before` is initialized ahead of the constructor
// body and so holds the old OpenMP maximum; the TBB cap ends when its member is destroyed.
struct ThreadLimit {
    explicit ThreadLimit(int threads)
        : before(omp_get_max_threads()), tbb(tbb::global_control::max_allowed_parallelism, size_t(threads))
    {
        omp_set_num_threads(threads);
    }
    ~ThreadLimit() { omp_set_num_threads(before); }
    int before;
    tbb::global_control tbb;
};

// SkipWithError does not leave the benchmark function, so callers must return when this gives
// false.
bool HaveTorus(benchmark::State& state)
{
    if (Torus()) return true;
    state.SkipWithError("big-mesh-v4.3dm is absent or unreadable");
    return false;
}

void BM_PolygonDistanceConstruction(benchmark::State& state)
{
    if (!HaveTorus(state)) return;
    ThreadLimit limit(int(state.range(0)));
    for (auto _ : state) {
        Ky::KyaPolygonDistance distance(Torus(), Ky::KyaPolygonDistance::Signed);
        benchmark::DoNotOptimize(distance.GetTree().get());
    }
}

// The light tree alone over the distance object's items, its tasks limited as the loops.
void BM_LooseOctreeLightBuild(benchmark::State& state)
{
    // The shared distance object is made outside the timed loop; it only supplies the items and
    // the source, and the tree alone is rebuilt in each iteration.
    if (!HaveTorus(state)) return;
    auto const& tree = *SignedDistance().GetTree();
    for (auto _ : state) {
        Ky::KyaPolygonDistance::Tree again(tree.GetItems(), 0.001, tree.GetSource(), unsigned(state.range(0)));
        benchmark::DoNotOptimize(again.GetRoot());
    }
}

void BM_CalcDist(benchmark::State& state, bool nearSurface)
{
    if (!HaveTorus(state)) return;
    auto const& distance = SignedDistance();
    auto const& points = Points(nearSurface);
    // Threads start at different points so that they don't run the same queries in step. With 8
    // threads the last one starts at 7 * 7919 = 55433, well inside the million points, so the
    // first access needs no wrap.
    size_t i = size_t(state.thread_index()) * 7919;
    double sum = 0.0;
    for (auto _ : state) {
        sum += distance.CalcDist(points[i]);
        if (++i == points.size()) i = 0;
    }
    // The sum is used here so that the compiler cannot drop the distance calls, whose results go
    // nowhere else.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_LooseOctreeFindNearest(benchmark::State& state)
{
    if (!HaveTorus(state)) return;
    // Built on the first run and kept until the process ends. The library may call this function
    // several times while it looks for an iteration count, and the build must neither repeat nor
    // fall into the timed loop.
    static Ky::KyaLooseOctree<Ky::KyaLooseOctreeTriangle>* tree = [] {
        auto* t = new Ky::KyaLooseOctree<Ky::KyaLooseOctreeTriangle>();
        std::vector<Ky::KyaLooseOctreeTriangle> items;
        for (size_t i = 0; i < Torus()->GetVertexIndexArray()->size(); ++i) items.emplace_back(Torus().get(), i);
        t->Build(items);
        return t;
    }();
    auto const& points = Points(true);
    // The counter is global and keeps its value between runs. Clearing it after the build and just
    // before the loop makes the quotient below cover this run's queries alone.
    Ky::LooseOctreeEvaluationCounter() = 0;
    size_t i = 0;
    for (auto _ : state) {
        size_t best = 0;
        double d = std::numeric_limits<double>::max();
        tree->FindNearest(points[i], best, d);
        benchmark::DoNotOptimize(d);
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["evaluations/query"] =
        double(Ky::LooseOctreeEvaluationCounter().load()) / double(state.iterations());
}

void BM_ConvertTriPolygon(benchmark::State& state)
{
    if (!HaveTorus(state)) return;
    ThreadLimit limit(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Ky::Polygon::ConvertTriPolygon(Torus()).get());
    // The rate counts entries of the vertex index array, the same entries the octree benchmark
    // turns into one triangle each, not conversions.
    state.SetItemsProcessed(state.iterations() * int64_t(Torus()->GetVertexIndexArray()->size()));
}

}  // namespace

// Real time is what counts here: the CPU time of the main thread would leave out the work done by
// the other threads.
BENCHMARK(BM_PolygonDistanceConstruction)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LooseOctreeLightBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CalcDist, near, true)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_CAPTURE(BM_CalcDist, box, false)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LooseOctreeFindNearest);
BENCHMARK(BM_ConvertTriPolygon)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
