// A resampling pass as the frame change runs it: every output voxel's centre mapped through a
// 10-degree rotation about z and a third-voxel shift into the source, sampled when it falls
// inside and left zero otherwise; one interpolator per pass, OpenMP static over z, one row call
// per output row (its points one step of the rotated x axis apart).
// KY_VOXEL_BENCH_SIZE sets the edge of both volumes (256 by default).
// The single-channel rows sample the same pass with double results at modes (1,1,1) and (2,2,2);
// a spline pass solves 16 whole rows per sample, so it covers only KY_VOXEL_BENCH_SPLINE_SLICES
// z slices of the target (8 by default). The CheckVoxelValue rows call it point by point on one
// thread, each call making and dropping its kernel.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/CheckVoxelValue.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/VoxelInterpolatorCreator.h>
#include <kyvoxel/VoxelInterpolatorFactory.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::size_t Edge()
{
    const char* text = std::getenv("KY_VOXEL_BENCH_SIZE");
    const long n = text ? std::atol(text) : 256;
    return n > 1 ? std::size_t(n) : 256;
}

template <class T, std::size_t N>
std::shared_ptr<Ky::KyaVoxel<T, N>> MakeSource(std::size_t n, int threads)
{
    auto voxel = Ky::MakeVoxel<T, N>();
    voxel->Resize({n, n, n});
    T* channels = reinterpret_cast<T*>(voxel->GetArray().data());
    const std::size_t count = voxel->GetArray().num_elements() * N;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::size_t i = 0; i < count; ++i) channels[i] = static_cast<T>((i * 2654435761u >> 7) % 251);
    return voxel;
}

template <class T, std::size_t N, bool Segment>
void BM_Resample(benchmark::State& state)
{
    using E = Ky::VoxelElement<T, N>;
    const int threads = static_cast<int>(state.range(0));
    const std::size_t n = Edge();
    const auto source = MakeSource<T, N>(n, threads);
    std::vector<E> target(n * n * n);
    const std::array<std::size_t, 3> extents = {n, n, n};
    const double angle = 10.0 * std::numbers::pi / 180.0, c = std::cos(angle), s = std::sin(angle);
    const double centre = 0.5 * double(n), shift = 1.0 / 3.0, limits[3] = {double(n), double(n), double(n)};
    const ON_3dVector step(c, s, 0.0);
    const E* data = source->GetArray().data();
    for (auto _ : state) {
        const auto interpolator = Segment ? Ky::detail::MakeSegmentVoxelInterpolator<E>(data, extents)
                                          : Ky::detail::MakeVoxelInterpolator<E>(data, extents);
        const auto* sampler = interpolator.get();
        E* out = target.data();
#pragma omp parallel for schedule(static) num_threads(threads)
        for (std::size_t z = 0; z < n; ++z)
            for (std::size_t y = 0; y < n; ++y) {
                const double dy = double(y) + 0.5 - centre, pz = double(z) + 0.5 + shift, dx = 0.5 - centre;
                const ON_3dPoint start(c * dx - s * dy + centre + shift, s * dx + c * dy + centre + shift, pz);
                sampler->SampleRow(start, step, n, limits, out + n * (y + n * z));
            }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    const double samples = double(n) * double(n) * double(n);
    state.counters["samples/s"] = benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate);
    // Input plus output element bytes per sample.
    state.counters["bytes/s"] =
        benchmark::Counter(samples * 2.0 * sizeof(E), benchmark::Counter::kIsIterationInvariantRate);
}

// Read plus written bytes per second of a parallel copy of a 16-channel float volume: the source
// holds the resampling pass's data, the destination is faulted in by the threads that copy into
// it before the clock starts, and every byte is read once and written once per pass.
void BM_Copy(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const std::size_t n = Edge(), bytes = n * n * n * 16 * sizeof(float), chunk = bytes / n;
    const auto source = MakeSource<float, 16>(n, threads);
    const char* from = reinterpret_cast<const char*>(source->GetArray().data());
    const std::unique_ptr<char[]> to(new char[bytes]);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::size_t z = 0; z < n; ++z) std::memset(to.get() + z * chunk, int(z % 255) + 1, chunk);
    for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (std::size_t z = 0; z < n; ++z) std::memcpy(to.get() + z * chunk, from + z * chunk, chunk);
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    if (std::memcmp(to.get(), from, bytes) != 0) state.SkipWithError("the copy differs from its source");
    state.counters["bytes/s"] = benchmark::Counter(2.0 * double(bytes), benchmark::Counter::kIsIterationInvariantRate);
}

std::size_t SplineSlices(std::size_t n)
{
    const char* text = std::getenv("KY_VOXEL_BENCH_SPLINE_SLICES");
    const long slices = text ? std::atol(text) : 8;
    return slices > 0 && std::size_t(slices) < n ? std::size_t(slices) : n;
}

template <class T, int Mode>
void BM_ScalarResample(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const std::size_t n = Edge(), slices = Mode == 2 ? SplineSlices(n) : n;
    const auto source = MakeSource<T, 1>(n, threads);
    std::vector<double> target(n * n * slices);
    const std::array<std::size_t, 3> extents = {n, n, n};
    const double angle = 10.0 * std::numbers::pi / 180.0, c = std::cos(angle), s = std::sin(angle);
    const double centre = 0.5 * double(n), shift = 1.0 / 3.0, limits[3] = {double(n), double(n), double(n)};
    const ON_3dVector step(c, s, 0.0);
    const T* data = source->GetArray().data();
    for (auto _ : state) {
        const Ky::detail::ScalarVoxelInterpolatorHolder<T, double> interpolator(
            new Ky::detail::VoxelInterpolatorImpl<T, double, Mode, Mode, Mode>(data, extents));
        const auto* sampler = interpolator.get();
        double* out = target.data();
        const std::size_t z0 = (n - slices) / 2;
#pragma omp parallel for schedule(static) num_threads(threads)
        for (std::size_t z = 0; z < slices; ++z)
            for (std::size_t y = 0; y < n; ++y) {
                const double dy = double(y) + 0.5 - centre, pz = double(z0 + z) + 0.5 + shift, dx = 0.5 - centre;
                const ON_3dPoint start(c * dx - s * dy + centre + shift, s * dx + c * dy + centre + shift, pz);
                sampler->SampleRow(start, step, n, limits, out + n * (y + n * z));
            }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["samples/s"] =
        benchmark::Counter(double(n) * double(n) * double(slices), benchmark::Counter::kIsIterationInvariantRate);
}

template <class T>
void BM_CheckVoxelValue(benchmark::State& state)
{
    const auto type = static_cast<Ky::InterpolationType>(state.range(0));
    const std::size_t n = Edge();
    auto model = Ky::KymModel::CreateModel();
    auto image = model->Create<Ky::KymRasterImage3D>();
    image->SetAnyVolumes(MakeSource<T, 1>(n, 8));
    image->SetVectors(ON_3dVector(double(n), 0, 0), ON_3dVector(0, double(n), 0), ON_3dVector(0, 0, double(n)));
    const boost::intrusive_ptr<const Ky::KymRasterImage3D> constImage = image;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> inside(0.0, double(n));
    std::vector<ON_3dPoint> points(4096);
    for (auto& p : points) p = ON_3dPoint(inside(random), inside(random), inside(random));
    std::size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        double value = 0.0;
        Ky::CheckVoxelValue(constImage, points[i++ & 4095], false, type, value, boost::none);
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["calls/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

#define KY_RESAMPLE(T, N)                \
    BENCHMARK(BM_Resample<T, N, false>)  \
        ->Name("trilinear/" #T "/" #N)   \
        ->Arg(1)                         \
        ->Arg(8)                         \
        ->UseRealTime()                  \
        ->MeasureProcessCPUTime()        \
        ->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_Resample<T, N, true>)   \
        ->Name("nearest/" #T "/" #N)     \
        ->Arg(1)                         \
        ->Arg(8)                         \
        ->UseRealTime()                  \
        ->MeasureProcessCPUTime()        \
        ->Unit(benchmark::kMillisecond);
KY_RESAMPLE(unsigned char, 1)
KY_RESAMPLE(unsigned char, 4)
KY_RESAMPLE(unsigned char, 16)
KY_RESAMPLE(unsigned short, 1)
KY_RESAMPLE(unsigned short, 4)
KY_RESAMPLE(unsigned short, 16)
KY_RESAMPLE(float, 1)
KY_RESAMPLE(float, 4)
KY_RESAMPLE(float, 16)
#define KY_SCALAR_RESAMPLE(T)              \
    BENCHMARK(BM_ScalarResample<T, 1>)     \
        ->Name("scalar-linear-double/" #T) \
        ->Arg(8)                           \
        ->UseRealTime()                    \
        ->MeasureProcessCPUTime()          \
        ->Unit(benchmark::kMillisecond);   \
    BENCHMARK(BM_ScalarResample<T, 2>)     \
        ->Name("scalar-spline-double/" #T) \
        ->Arg(8)                           \
        ->UseRealTime()                    \
        ->MeasureProcessCPUTime()          \
        ->Unit(benchmark::kMillisecond);   \
    BENCHMARK(BM_CheckVoxelValue<T>)->Name("check-voxel-value/" #T)->Arg(0)->Arg(1)->Arg(2);
KY_SCALAR_RESAMPLE(unsigned char)
KY_SCALAR_RESAMPLE(unsigned short)
KY_SCALAR_RESAMPLE(float)
BENCHMARK(BM_Copy)
    ->Name("copy/float/16")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
