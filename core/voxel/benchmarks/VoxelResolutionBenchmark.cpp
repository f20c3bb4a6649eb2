// Upsampling by (2, 2, 2) with each interpolation type and downsampling by (2, 2, 2) by block
// mean, through the exported entries, on float and byte volumes of 256^3 (KY_VOXEL_BENCH_SIZE
// sets the edge), on 1 and 8 threads. Each row gives output voxels per second and x_bound: its
// time over the memory-bandwidth bound, the bytes its passes read, write and zero-fill (the
// resize of every destination) at the 8-thread copy bandwidth of copy/<type>. Sources go round a
// ring past the caches (see VolumeCopyBandwidth.h). destination-fill times those resizes alone.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/IncreaseVoxel.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/ReduceVoxel.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "VolumeCopyBandwidth.h"

namespace {

std::size_t Edge()
{
    const char* text = std::getenv("KY_VOXEL_BENCH_SIZE");
    const long n = text ? std::atol(text) : 256;
    return n > 1 ? std::size_t(n) : 256;
}

using Clock = std::chrono::steady_clock;

template <class T>
void BM_Copy(benchmark::State& state)
{
    KyVoxelBench::TimeVolumeCopies<T>(state, Edge(), 8);
}

template <class T>
struct SourceImage {
    std::shared_ptr<Ky::KyaVoxel<T, 1>> source;
    boost::intrusive_ptr<Ky::KymRasterImage3D> image;
};

// Runs `work` on the next image of the ring each iteration, its volume then set back to its
// source outside the timing; `bytes` is the traffic bound.
template <class T, class Work>
void RunResolution(benchmark::State& state, double outputs, double bytes, Work&& work)
{
    static const auto model = Ky::KymModel::CreateModel();
    const int threads = static_cast<int>(state.range(0));
    const std::size_t n = Edge();
    std::vector<SourceImage<T>> ring(KyVoxelBench::RingLength(n * n * n * sizeof(T)));
    for (auto& entry : ring) {
        entry.source = KyVoxelBench::MakeFilledVolume<T>(n);
        entry.image = model->Create<Ky::KymRasterImage3D>();
        entry.image->SetAnyVolumes(entry.source);
    }
    const double bound = bytes / KyVoxelBench::CopyBandwidth<T>(n);
    omp_set_num_threads(threads);
    double seconds = 0.0;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& entry = ring[next++ % ring.size()];
        const auto start = Clock::now();
        work(entry.image);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        entry.image->SetAnyVolumes(entry.source);
        state.ResumeTiming();
    }
    state.counters["voxels/s"] = benchmark::Counter(outputs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_bound"] = seconds / double(state.iterations()) / bound;
}

template <class T, int Type>
void BM_IncreaseVoxel(benchmark::State& state)
{
    const double n3 = std::pow(double(Edge()), 3.0), s = sizeof(T);
    // x, y, z passes: each reads its source and writes and zero-fills a destination of 2, 4, 8 n^3.
    // (Linear ones run as one and move n^3 in, 8 n^3 out and 8 n^3 zero-filled; the bound keeps
    // the three passes' count.)
    const double bytes = s * n3 * ((1 + 2 + 2) + (2 + 4 + 4) + (4 + 8 + 8));
    RunResolution<T>(state, 8.0 * n3, bytes, [](const auto& image) {
        Ky::IncreaseVoxel(image, static_cast<Ky::InterpolationType>(Type), {2, 2, 2});
    });
}

template <class T>
void BM_ReduceVoxelMean(benchmark::State& state)
{
    const double n3 = std::pow(double(Edge()), 3.0), s = sizeof(T);
    RunResolution<T>(state, n3 / 8.0, s * n3 * (1.0 + 2.0 / 8.0), [](const auto& image) {
        Ky::ReduceVoxel(image, false, {2, 2, 2});
    });
}

// The share of one thread's work: the three destinations of an upsampling by (2, 2, 2) sized by
// the volume's Resize (a value-initialised array, written by the calling thread alone).
template <class T>
void BM_DestinationFill(benchmark::State& state)
{
    const std::size_t n = Edge();
    const std::array<std::size_t, 3> shapes[] = {{2 * n, n, n}, {2 * n, 2 * n, n}, {2 * n, 2 * n, 2 * n}};
    for (auto _ : state)
        for (const auto& shape : shapes) {
            auto v = Ky::MakeVoxel<T, 1>();
            v->Resize(shape);
            benchmark::DoNotOptimize(v->GetArray().data());
        }
    const double bytes = 14.0 * std::pow(double(n), 3.0) * sizeof(T);
    state.counters["bytes/s"] = benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_Copy<float>)->Name("copy/float")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy<unsigned char>)->Name("copy/unsigned char")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseVoxel<float, 0>)
    ->Name("increase-nearest/float")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseVoxel<float, 1>)
    ->Name("increase-linear/float")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseVoxel<float, 2>)
    ->Name("increase-spline/float")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceVoxelMean<float>)
    ->Name("reduce-mean/float")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseVoxel<unsigned char, 0>)
    ->Name("increase-nearest/unsigned char")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseVoxel<unsigned char, 1>)
    ->Name("increase-linear/unsigned char")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncreaseVoxel<unsigned char, 2>)
    ->Name("increase-spline/unsigned char")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceVoxelMean<unsigned char>)
    ->Name("reduce-mean/unsigned char")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestinationFill<float>)
    ->Name("destination-fill/float")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestinationFill<unsigned char>)
    ->Name("destination-fill/unsigned char")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
