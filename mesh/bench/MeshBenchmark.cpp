// Mesh operations on a million triangles, and the normals by mesh size and thread count, which measures where
// their loops start to pay for a team (run by hand, outside the test run).
#include <benchmark/benchmark.h>
#include <omp.h>

#include "KyaMeshPrimitive.h"

namespace {

using Ky::KyaMesh;
using Ky::KyaMeshPrimitive;
using MeshPtr = boost::intrusive_ptr<KyaMeshPrimitive>;

// A grid of n x n quads, 2 n^2 triangles, every corner its own vertex (as meshes arrive from files).
MeshPtr SoupGrid(size_t n)
{
    auto points = std::make_shared<KyaMeshPrimitive::VertexArray>();
    auto triangles = std::make_shared<KyaMeshPrimitive::TriangleArray>();
    points->reserve(6 * n * n);
    triangles->reserve(2 * n * n);
    const auto add = [&](double x, double y) {
        points->push_back(ON_3dPoint(x, y, 0.1 * std::sin(x) * std::cos(y)));
        return points->size() - 1;
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            const double x = static_cast<double>(i), y = static_cast<double>(j);
            triangles->push_back({{add(x, y), add(x + 1, y), add(x + 1, y + 1)}});
            triangles->push_back({{add(x, y), add(x + 1, y + 1), add(x, y + 1)}});
        }
    MeshPtr mesh(new KyaMesh);
    mesh->SetVertexArray(points);
    mesh->SetVertexIndexArray(triangles);
    return mesh;
}

constexpr size_t kGrid = 708;  // about a million triangles

void BM_MergeSameData(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MeshPtr mesh = SoupGrid(kGrid);
        state.ResumeTiming();
        mesh->MergeSameData();
        benchmark::DoNotOptimize(mesh->GetVertexArray()->size());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kGrid * kGrid);
}

void BM_Merge(benchmark::State& state)
{
    const MeshPtr a = SoupGrid(kGrid / 2), b = SoupGrid(kGrid / 2);
    for (auto _ : state) {
        MeshPtr destination(new KyaMesh);
        KyaMeshPrimitive::Merge(destination, {a, b}, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(destination->GetVertexArray()->size());
    }
    state.SetItemsProcessed(state.iterations() * 4 * (kGrid / 2) * (kGrid / 2));
}

void BM_DeleteUnusedVertices(benchmark::State& state)
{
    omp_set_num_threads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        MeshPtr mesh = SoupGrid(kGrid);
        // Every other triangle goes, leaving its vertices unused.
        auto& triangles = *mesh->GetModifiableVertexIndexArray();
        for (size_t i = 0; i < triangles.size(); i += 2) triangles[i] = triangles[i + 1];
        state.ResumeTiming();
        mesh->DeleteUnusedVertices();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kGrid * kGrid);
}

void BM_CreateNormalPerVertex(benchmark::State& state)
{
    omp_set_num_threads(static_cast<int>(state.range(0)));
    MeshPtr mesh = SoupGrid(kGrid);
    mesh->MergeSameData();
    mesh->SetCreaseAngle(0.5);
    for (auto _ : state) {
        mesh->CreateNormalPerVertex();
        benchmark::DoNotOptimize(mesh->GetNormalArray()->size());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kGrid * kGrid);
}

// Face and vertex normals of a welded grid of side state.range(0) at state.range(1) threads.
void BM_MeshNormals(benchmark::State& state)
{
    const int saved = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(1)));
    MeshPtr mesh = SoupGrid(static_cast<size_t>(state.range(0)));
    mesh->MergeSameData();
    mesh->SetCreaseAngle(0.5);
    for (auto _ : state) {
        mesh->CreateNormalPerTriangle();
        mesh->CreateNormalPerVertex();
        benchmark::DoNotOptimize(mesh->GetNormalArray()->size());
    }
    omp_set_num_threads(saved);
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0) * state.range(0));
}

BENCHMARK(BM_MergeSameData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteUnusedVertices)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateNormalPerVertex)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshNormals)
    ->ArgNames({"side", "threads"})
    ->ArgsProduct({{4, 16, 50, 160, 500}, {1, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
