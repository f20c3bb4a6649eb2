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

void BM_ReadBigMesh(benchmark::State& state)
{
    const std::string file = BigMesh();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("big-mesh-v4.3dm is absent");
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

BENCHMARK(BM_ReadBigMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBigMesh)->Unit(benchmark::kMillisecond);
