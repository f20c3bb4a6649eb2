// Reading and writing the one-million-triangle mesh sample (run outside the test run).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "opennurbs.h"

namespace {

std::string BigMesh()
{
    if (const char* p = std::getenv("KY_BIG_MESH")) return p;
    return KY_BIG_MESH;
}

// The same mesh saved as archive version 70 lies beside the version-4 file.
std::string BigMeshV7()
{
    std::string file = BigMesh();
    const size_t at = file.rfind("-v4.3dm");
    return at == std::string::npos ? file : file.replace(at, 7, "-v7.3dm");
}

void BM_ReadBigMesh(benchmark::State& state, std::string (*path)())
{
    const std::string file = path();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError((file + " is absent").c_str());
        return;
    }
    const auto bytes = std::filesystem::file_size(file);
    for (auto _ : state) {
        ONX_Model model;
        if (!model.Read(file.c_str())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(model.m_object_table.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_WriteBigMesh(benchmark::State& state)
{
    const std::string file = BigMesh();
    ONX_Model model;
    if (!std::filesystem::exists(file) || !model.Read(file.c_str())) {
        state.SkipWithError("big-mesh-v4.3dm is absent or unreadable");
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() / "ky-big-mesh-bench.3dm").string();
    for (auto _ : state)
        if (!model.Write(out.c_str(), 4)) state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(out)));
    std::filesystem::remove(out);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadBigMesh, v4, BigMesh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadBigMesh, v7, BigMeshV7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBigMesh)->Unit(benchmark::kMillisecond);
