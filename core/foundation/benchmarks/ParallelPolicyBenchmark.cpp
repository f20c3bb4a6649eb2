// What a team costs here and where a loop starts to pay for one: an empty region at each thread count, and a
// copy-and-scale loop of n points (the shape of most per-object loops) serial against shared, timed for the
// thresholds of Ky::Parallel::Worth. Run it quiet and beside busy threads (--busy): the thresholds must hold in
// both. Run by hand, outside the test run.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "kyfoundation/ParallelPolicy.h"

namespace {

struct Point {
    double x, y, z;
};

void BM_EmptyTeam(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
#pragma omp parallel num_threads(threads)
        benchmark::ClobberMemory();
    }
}

// state.range(0) points copied and scaled at state.range(1) threads (1: no team at all).
void BM_CopyLoop(benchmark::State& state)
{
    const auto n = static_cast<std::ptrdiff_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    std::vector<Point> in(static_cast<std::size_t>(n), Point{1, 2, 3}), out(in.size());
    for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
        for (std::ptrdiff_t i = 0; i < n; ++i) out[i] = {in[i].x * 2.5, in[i].y * 2.5, in[i].z * 2.5};
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

// As many spinning threads as processors while the benchmarks run (bounded at ten minutes).
class BusyLoad {
public:
    BusyLoad()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        for (unsigned i = 0, n = std::max(1u, std::thread::hardware_concurrency()); i < n; ++i)
            m_threads.emplace_back([this, until] {
                volatile double x = 1;
                while (!m_stop && std::chrono::steady_clock::now() < until)
                    for (int k = 0; k < 100000; ++k) x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyLoad()
    {
        m_stop = true;
        for (auto& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

}  // namespace

BENCHMARK(BM_EmptyTeam)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLoop)
    ->ArgNames({"points", "threads"})
    ->ArgsProduct({{1000, 10000, 30000, 100000, 300000, 1000000}, {1, 2, 4, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    bool busy = false;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--busy")) busy = true;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help"))
            std::puts(
                "bench_parallel_policy [--busy] [benchmark options]: team cost and the copy loop's crossover; "
                "--busy runs beside as many spinning threads as processors");
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<BusyLoad> load;
    if (busy) load = std::make_unique<BusyLoad>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
