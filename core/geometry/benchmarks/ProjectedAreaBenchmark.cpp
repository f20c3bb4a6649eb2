// The projected outline and both projected-area methods on the one-million-triangle torus of the shared
// samples, along its axis and across it, on 1 and 8 threads; and one run of each spatial index self-test,
// whose reports go to standard error (no message box hook is installed).
#include <benchmark/benchmark.h>
#include <omp.h>
#include <tbb/global_control.h>

#include <vector>

#include "../tests/MeshFixtures.h"
#include "kygeometry/ProjectedArea.h"
#include "kygeometry/ProjectedLoops.h"
#include "kygeometry/SpatialIndexSelfTests.h"
#include "kyrender/ProjectedAreaRaster.h"

namespace {

using MeshList = std::vector<boost::intrusive_ptr<const Ky::KyaMeshPrimitive>>;

// The list is either empty or holds the one mesh, and the file is read once. The benchmarks test
// for an empty list first, since an empty input would otherwise be timed as if it were a result.
const MeshList& Torus()
{
    static const MeshList torus = [] {
        MeshList list;
        if (auto mesh = KyTest::ReadTorus()) list.push_back(mesh);
        return list;
    }();
    return torus;
}

// Holds both thread pools to the same number for one scope. The old OpenMP maximum is read before
// the body changes it, and the destructor restores it so that the next benchmark starts from the
// default.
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

const ON_3dVector kDirections[] = {ON_3dVector::ZAxis, ON_3dVector::XAxis};

void BM_GetProjectedLoops(benchmark::State& state)
{
    if (Torus().empty()) return state.SkipWithError("big-mesh-v4.3dm not found");
    const ThreadLimit limit(int(state.range(0)));
    // The plane passes through the origin with the chosen direction as its normal: index 0 looks
    // along the torus axis and sees a ring, index 1 sees it from the side.
    const ON_Plane plane(ON_3dPoint::Origin, kDirections[state.range(1)]);
    for (auto _ : state) {
        // A fresh result for each iteration, so no run begins with the loops of the one before.
        Ky::GeometryImple::ProjectedMultiPolygon out;
        benchmark::DoNotOptimize(Ky::GeometryImple::KyaGetProjectedLoops(plane, Torus(), out));
    }
}

void BM_CalcProjectionArea(benchmark::State& state)
{
    if (Torus().empty()) return state.SkipWithError("big-mesh-v4.3dm not found");
    const ThreadLimit limit(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Ky::KyaCalcProjectionArea(kDirections[state.range(1)], Torus()));
}

// The size passed stays at 1000 x 1000 for both directions and thread counts, so the runs differ
// only in their arguments.
void BM_CalcProjectionAreaByRasterize(benchmark::State& state)
{
    if (Torus().empty()) return state.SkipWithError("big-mesh-v4.3dm not found");
    const ThreadLimit limit(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Ky::KyaCalcProjectionAreaByRasterize(CSize(1000, 1000), kDirections[state.range(1)], Torus()));
}

void BM_TestLooseOctree(benchmark::State& state)
{
    for (auto _ : state) Ky::TestLooseOctree();
}

void BM_TestOctree(benchmark::State& state)
{
    for (auto _ : state) Ky::TestOctree();
}

// Arguments: threads, direction (0 along the axis, 1 across it).
#define KY_TORUS_ARGS \
    ArgsProduct({{1, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
// The product gives four runs: each direction on 1 and on 8 threads. CPU time is taken over the
// whole process so that worker threads count, while elapsed time decides the number of iterations.
BENCHMARK(BM_GetProjectedLoops)->KY_TORUS_ARGS;
BENCHMARK(BM_CalcProjectionArea)->KY_TORUS_ARGS;
BENCHMARK(BM_CalcProjectionAreaByRasterize)->KY_TORUS_ARGS;
// The fixed single iteration keeps the library from repeating the self-test to reach its minimum
// time, which would also repeat the reports.
BENCHMARK(BM_TestLooseOctree)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_TestOctree)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
