// The gradation update of the mesh colour map over big-mesh-v4's one-million-triangle torus, coloured by
// height, on 1 to 8 OpenMP threads: each iteration swaps the upper colour, so every vertex is recoloured.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <vector>

#include "MeshFixtures.h"
#include "kyui/MeshColorMap.h"

namespace {

void BM_MeshColorMapGradation(benchmark::State& state)
{
    const auto torus = KyTest::ReadTorus();
    // Returning before the timed loop is required after SkipWithError; the void call doubles as
    // the return expression.
    if (!torus) return state.SkipWithError("big-mesh-v4.3dm is absent or unreadable");
    auto model = Ky::KymModel::CreateModel();
    auto mesh = model->Create<Ky::KymMesh>();
    mesh->SetPrimitive(torus);
    std::vector<float> heights;
    // One height per vertex in vertex array order, so the size is also the vertex count for the
    // rate below.
    for (const auto& p : *torus->GetVertexArray()) heights.push_back(float(p.z));
    KyUI::MeshColorMap map(mesh, heights);
    map.Set({-30, -10, 0, 10, 30}, {ON_Color(0, 0, 255), ON_Color(0, 255, 255), ON_Color(0, 255, 0),
                                    ON_Color(255, 255, 0), ON_Color(255, 0, 0)});

    const int before = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        // The first pass turns the top colour from the red set above to magenta, the second back
        // to red, so no pass repeats the colours before it.
        flip = !flip;
        map.Set({-30, -10, 0, 10, 30}, {ON_Color(0, 0, 255), ON_Color(0, 255, 255), ON_Color(0, 255, 0),
                                        ON_Color(255, 255, 0), flip ? ON_Color(255, 0, 255) : ON_Color(255, 0, 0)});
    }
    // The thread count outlives this run, so it is put back for whatever runs next.
    omp_set_num_threads(before);
    // The count is multiplied by the iterations and divided by the elapsed time: 1000 vertices
    // over 10 iterations in 2 s give 5000 per second.
    state.counters["vertices/s"] =
        benchmark::Counter(double(heights.size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Wall time is measured because the main thread's CPU time would miss work done on the other
// OpenMP threads.
BENCHMARK(BM_MeshColorMapGradation)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
