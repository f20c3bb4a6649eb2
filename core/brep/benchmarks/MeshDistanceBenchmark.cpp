// The mesh distance check of the one-million-triangle torus of big-mesh-v4 against a copy whose vertices are
// moved at random by up to 0.02 along each axis, one sample per edge, on 1 to 8 OpenMP threads: measured
// points (used vertices and edge samples) per second of wall time, with the process's CPU time per check.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <random>
#include <vector>

#include "../../geometry/tests/MeshFixtures.h"
#include "kybrep/MeshDistanceCheck.h"

namespace {

struct Meshes {
    boost::intrusive_ptr<Ky::KyaMesh> source, target;
    double points = 0.0;
};

Meshes const& TorusPair()
{
    static const Meshes meshes = [] {
        Meshes m;
        m.target = KyTest::ReadTorus();
        if (!m.target) return m;
        auto moved = std::make_shared<std::vector<ON_3dPoint>>(*m.target->GetVertexArray());
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> off(-0.02, 0.02);
        for (auto& p : *moved) p += ON_3dVector(off(rng), off(rng), off(rng));
        m.source = new Ky::KyaMesh();
        m.source->SetVertexArray(moved);
        m.source->SetVertexIndexArray(
            std::make_shared<std::vector<Ky::KyaMeshPrimitive::TriangleIndex>>(*m.target->GetVertexIndexArray()));
        // Every vertex of the torus grid is used; each edge gives one sample.
        std::vector<std::pair<size_t, size_t>> edges;
        for (auto const& t : *m.target->GetVertexIndexArray())
            for (int k = 0; k < 3; ++k)
                edges.emplace_back(std::min(t.index[k], t.index[(k + 1) % 3]),
                                   std::max(t.index[k], t.index[(k + 1) % 3]));
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        m.points = double(moved->size() + edges.size());
        return m;
    }();
    return meshes;
}

void BM_CheckMeshDist(benchmark::State& state)
{
    Meshes const& meshes = TorusPair();
    if (!meshes.target) return state.SkipWithError("big-mesh-v4.3dm is absent or unreadable");
    const int before = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    size_t reports = 0;
    for (auto _ : state) {
        std::vector<Ky::MeshDiff> diffs;
        Ky::CheckMeshDist(0.02, meshes.source, meshes.target, 1, diffs);
        reports = diffs.size();
    }
    omp_set_num_threads(before);
    state.counters["points"] = benchmark::Counter(meshes.points);
    state.counters["reports"] = benchmark::Counter(double(reports));
    state.counters["points/s"] = benchmark::Counter(meshes.points, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Wall time with the whole process's CPU time beside it: the passes run on OpenMP's threads.
BENCHMARK(BM_CheckMeshDist)->DenseRange(1, 8)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
