// The mesh tools on the million-triangle torus sample, with 1 and 8 threads (OpenMP and oneTBB): the edge table,
// a fan of 200,000 triangles around one vertex, grouping by neighbourhood, one plane slice, and aligning the torus cut
// into 256 sectors reversed at random. Real time and process CPU time are both reported.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <tbb/global_control.h>

#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <cmath>
#include <random>

#include "MeshToolsFixture.h"
#include "kytessellation/KyaMeshDirectionAligner.h"
#include "kytessellation/KyaMeshEdgeTable.h"
#include "kytessellation/KyaPolygonSlicer.h"
#include "kytessellation/MeshUtil.h"
#include "kytest/TestData.h"

namespace {

using TriangleIndex = Ky::KyaMeshPrimitive::TriangleIndex;

// The sample is loaded once, on the first call, and the result is kept for the whole run, a null
// one included when the file is absent. Ready() makes that first call ahead of each timed loop, so
// loading is not measured.
boost::intrusive_ptr<Ky::KyaMesh> Torus()
{
    static const auto torus = [] {
        const auto file = KyTest::FindTestData(KyMeshToolsTest::kTorusSample);
        return file ? KyMeshToolsTest::LoadSampleMesh(*file) : nullptr;
    }();
    return torus;
}

// The TBB limit holds only while control lives, so a benchmark must keep its Threads in a named
// local that outlasts the timed loop; an unnamed temporary would drop the limit at once.
struct Threads {
    explicit Threads(int n) : control(tbb::global_control::max_allowed_parallelism, std::size_t(n))
    {
        omp_set_num_threads(n);
    }
    tbb::global_control control;
};

// After SkipWithError the caller must return without entering its timed loop, hence the bool.
bool Ready(benchmark::State& state)
{
    if (Torus()) return true;
    state.SkipWithError("torus sample absent");
    return false;
}

void EdgeTable(benchmark::State& state)
{
    if (!Ready(state)) return;
    Threads threads(int(state.range(0)));
    // The table is built and destroyed within the pass, so both are in the time. DoNotOptimize
    // keeps the compiler from dropping the unused result.
    for (auto _ : state) {
        Ky::KyaMeshEdgeTable table(Torus());
        benchmark::DoNotOptimize(table.GetFrontEdge());
    }
}

// One vertex of valence 200,000, its triangles in the order the argument names (0 forward, 1 reversed, 2 shuffled).
void EdgeTableFan(benchmark::State& state)
{
    const auto fan = KyMeshToolsTest::MakeFan(200'000, KyMeshToolsTest::FanOrder(state.range(0)));
    for (auto _ : state) {
        Ky::KyaMeshEdgeTable table(fan);
        benchmark::DoNotOptimize(table.GetFrontEdge());
    }
}

void NeighborGroups(benchmark::State& state)
{
    if (!Ready(state)) return;
    Threads threads(int(state.range(0)));
    std::vector<unsigned> labels;
    for (auto _ : state)
        benchmark::DoNotOptimize(Ky::MeshUtil::CreateNeighborMeshGroups(Torus(), labels, nullptr, {}, {}));
}

void PlaneSlice(benchmark::State& state)
{
    if (!Ready(state)) return;
    Threads threads(int(state.range(0)));
    // The array pointers are fetched outside the loop and held by these locals, so the references
    // passed to the slicer stay valid and only slicing is timed. boost::get throws if the normal
    // indices are not stored as per-triangle triples.
    const auto torus = Torus();
    const auto vertices = torus->GetVertexArray();
    const auto triangles = torus->GetVertexIndexArray();
    const auto normals = torus->GetNormalArray();
    const auto& normalIndex = boost::get<std::vector<TriangleIndex>>(*torus->GetNormalIndexArray());
    const ON_Plane plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1));
    for (auto _ : state) {
        Ky::KyaPolygonSlicer slicer(1e-9, *vertices, *triangles, normalIndex, *normals, plane, false);
        benchmark::DoNotOptimize(slicer.GetPolyline().size());
    }
}

// The sector of 256 about the z axis that holds the triangle's first corner.
std::size_t Sector(Ky::KyaMesh const& mesh, std::size_t triangle)
{
    // atan2 lies in [-pi, pi], which maps to 0 to 256: a corner on the positive x axis has angle 0
    // and falls in sector 128. An angle of exactly pi gives 256, which min brings back to 255.
    const ON_3dPoint& p = (*mesh.GetVertexArray())[(*mesh.GetVertexIndexArray())[triangle].index[0]];
    return std::min<std::size_t>(255, std::size_t((std::atan2(p.y, p.x) + ON_PI) / (2.0 * ON_PI) * 256.0));
}

void AlignSectors(benchmark::State& state)
{
    if (!Ready(state)) return;
    Threads threads(int(state.range(0)));
    const auto torus = Torus();
    std::vector<boost::intrusive_ptr<Ky::KyaMesh>> parts;
    std::vector<unsigned> labels;
    Ky::MeshUtil::DivideMeshPrimitivesByGroup(
        torus, parts, nullptr, labels,
        [&](std::size_t a, std::size_t b) { return Sector(*torus, a) == Sector(*torus, b); }, {});
    auto model = Ky::KymModel::CreateModel();
    Ky::KyaMeshDirectionAligner::MeshList shapes;
    for (auto const& part : parts) {
        shapes.push_back(model->Create<Ky::KymMesh>());
        shapes.back()->SetPrimitive(part);
    }
    // The fixed seed gives every run the same sequence of reversals.
    std::mt19937 rng(256);
    std::size_t reversed = 0;
    for (auto _ : state) {
        // The random reversal is set-up for the pass, so the clock stops for it.
        state.PauseTiming();
        for (auto const& part : parts)
            if (rng() % 2) Ky::KyaMeshDirectionAligner::ReverseMeshPrimitive(*part);
        state.ResumeTiming();
        // Aligning appends to its output list, so a fresh list per pass makes out.size() the count
        // for that pass alone.
        Ky::KyaMeshDirectionAligner::MeshList out;
        Ky::AlignMeshDirection(shapes, &out);
        reversed += out.size();
    }
    state.counters["pieces"] = double(parts.size());
    // The sum over all passes is divided by the iteration count, giving the mean number of pieces
    // reversed per pass.
    state.counters["reversed"] = benchmark::Counter(double(reversed), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(EdgeTable)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
// DenseRange includes both ends, so the three orders 0, 1 and 2 are run.
BENCHMARK(EdgeTableFan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(NeighborGroups)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(PlaneSlice)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(AlignSectors)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
