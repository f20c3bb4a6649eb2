// The window-query tree's size and the hiding pass's speed on a terrain mesh and a city of boxes.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>

#include "HLRScenes.h"
#include "kyfoundation/WindowsHelpers.h"

using namespace HLRTest;
using namespace KyHLR;

namespace {

// The surface height stays within -0.4 to 0.4, because the sine and cosine product is scaled by
// 0.4; n reaches gridMesh unchanged and sets how fine the mesh is.
Polygon3D terrain(int n)
{
    return gridMesh(n, -1.5, 4.0, [](double x, double y) { return 0.4 * std::sin(3 * x) * std::cos(2 * y); });
}

// Places side * side boxes on the plane z = 0. The step is 4 / side and the footprint 2.5 / side,
// so neighbours never touch: with side 40 a box is 0.0625 wide and the gap is 0.0375.
Polygon3D city(int side)
{
    Polygon3D p;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // The remainder modulo 11 gives repeatable heights from 0.2 to 1.0 without a random
            // generator: i = 1, j = 2 gives 33 % 11 = 0 and height 0.2, while i = 0, j = 4 gives
            // 52 % 11 = 8 and height 0.84.
            double const x = i * 4.0 / side - 1.5, y = j * 4.0 / side - 1.5,
                         h = 0.2 + 0.8 * ((i * 7 + j * 13) % 11) / 10.0;
            addBox(p, {x, y, 0}, {x + 2.5 / side, y + 2.5 / side, h});
        }
    return p;
}

// The pointers in elements refer to triangles owned by projected, so they must not outlive it.
// Members are destroyed in reverse order, so projected goes before the projector and model it was
// built from.
struct Scene {
    Polygon3D poly;
    HLRModel model;
    HLRProjector projector;
    std::vector<HLRProjectedTriangle*> elements;
    std::unique_ptr<HLRProjectedModel> projected;
};

std::unique_ptr<Scene> prepare(Polygon3D poly)
{
    // Held on the heap so that returning the scene moves only the pointer, and the addresses of
    // the model, projector and triangles stay the same.
    auto s = std::make_unique<Scene>();
    s->poly = std::move(poly);
    View const v = orthographicView({6.0, 4.5, 3.5});
    s->projector.set(v.modelView.m, v.projection.m, v.nearDepth, v.farDepth);
    s->model.build(s->poly);
    s->projected = std::make_unique<HLRProjectedModel>(s->model, s->projector, 135 * M_PI / 180, false, 800);
    s->projected->build();
    s->projected->preProcess();
    // Collected only after preProcess, so the addresses are those of the triangles as the pass
    // will find them. Anything that later reallocates a triangle list would leave these pointers
    // dangling.
    for (auto const& d : s->projected->triangleData())
        for (HLRProjectedTriangle& t : d->m_triangles) s->elements.push_back(&t);
    return s;
}

Polygon3D sceneFor(int which, int size)
{
    return which == 0 ? terrain(size) : city(size);
}

// The scene is prepared once outside the loop; each iteration times a new tree, including its
// destruction. The counters come from the last iteration.
void WindowQueryTreeBuild(benchmark::State& state)
{
    auto const scene = prepare(sceneFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    std::size_t bytes = 0, records = 0;
    for (auto _ : state) {
        WindowQuery::RootTree<HLRWindowQueryTraits> tree;
        // Only a negative argument is replaced by the processor count; 0 goes to build as it is.
        int const threads =
            state.range(2) < 0 ? static_cast<int>(Ky::GetNumberOfProcessors()) : static_cast<int>(state.range(2));
        tree.build(scene->elements, threads);
        bytes = tree.memoryUsage();
        records = tree.recordCount();
        benchmark::DoNotOptimize(bytes);
    }
    double const n = static_cast<double>(scene->elements.size());
    state.counters["triangles"] = n;
    state.counters["bytes_per_triangle"] = bytes / n;
    state.counters["records_per_triangle"] = records / n;
}

// Every element's own box as a window, as the pass's edges ask about their neighbourhood, through a traverser that
// only counts: the tree's query cost alone.
void WindowQueryTreeQuery(benchmark::State& state)
{
    auto const scene = prepare(sceneFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    WindowQuery::RootTree<HLRWindowQueryTraits> tree;
    tree.build(scene->elements, static_cast<int>(Ky::GetNumberOfProcessors()));
    // Keeps a plain count without locking, so each thread needs its own instance.
    struct Counter final : WindowQuery::Traverser<HLRWindowQueryTraits> {
        bool visit(Slot) override { return ++visits, true; }
        std::size_t visits = 0;
    };
    int const threads = static_cast<int>(state.range(2));
    long const count = static_cast<long>(scene->elements.size());
    std::size_t visits = 0;
    for (auto _ : state) {
        // Reset per iteration, so visits_per_query describes one sweep over the elements, however
        // many iterations run.
        visits = 0;
#pragma omp parallel num_threads(threads) reduction(+ : visits)
        {
            Counter c;
#pragma omp for schedule(static)
            for (long k = 0; k < count; ++k) tree.windowQuery(*scene->elements[static_cast<std::size_t>(k)], c);
            // Adds to the thread's private copy; the reduction sums the copies when the parallel
            // region ends.
            visits += c.visits;
        }
        benchmark::DoNotOptimize(visits);
    }
    state.counters["queries"] = static_cast<double>(count);
    state.counters["visits_per_query"] = static_cast<double>(visits) / static_cast<double>(count);
}

// Times mainProcess on a newly prepared scene in each iteration, so no pass starts from the state
// left by an earlier one. Preparation falls in the paused interval.
void HidingPass(benchmark::State& state)
{
    int const threads = static_cast<int>(state.range(2));
    // The thread setting outlives this function, so it is saved here and put back at the end;
    // otherwise later benchmarks would inherit it.
    int const saved = omp_get_max_threads();
    omp_set_num_threads(threads > 0 ? threads : saved);
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = prepare(sceneFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
        state.ResumeTiming();
        scene->projected->mainProcess();
        state.counters["triangles"] = static_cast<double>(scene->elements.size());
        state.counters["bytes_per_triangle"] =
            scene->projected->windowQueryMemory() / static_cast<double>(scene->elements.size());
    }
    omp_set_num_threads(saved);
}

}  // namespace

// Arguments: scene (0 terrain, 1 city), size, and for the pass the OpenMP threads (0: the default).
// Tree build: scene, size, build threads (-1: the processor count).
BENCHMARK(WindowQueryTreeBuild)
    ->Args({0, 100, -1})
    ->Args({0, 317, 0})
    ->Args({0, 317, -1})
    ->Args({0, 700, 0})
    ->Args({0, 700, 4})
    ->Args({0, 700, -1})
    ->Args({1, 40, -1})
    ->Args({1, 120, 0})
    ->Args({1, 120, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Queries: scene, size, OpenMP threads.
BENCHMARK(WindowQueryTreeQuery)
    ->Args({0, 700, 1})
    ->Args({0, 700, 8})
    ->Args({1, 120, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Each scene runs on one thread and then on the default number, which shows the parallel gain.
// Wall-clock time is needed for that, since the main thread's CPU time leaves out the work of the
// other threads.
BENCHMARK(HidingPass)
    ->Args({0, 317, 1})
    ->Args({0, 317, 0})
    ->Args({1, 120, 1})
    ->Args({1, 120, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
