// Whole-volume filters on 256^3 one-channel float and byte volumes, on 1 and 8 threads:
//   blur/<type>/<sigma>       the whole Gaussian blur (size 0: width from sigma), voxels/s;
//   blur-pass/<type>/<sigma>/<axis>  one pass alone, its read plus written bytes per second and
//                             x_bound, its time over those bytes at the 8-thread copy bandwidth;
//   blur-pass-cached/<type>/<sigma>/<axis>  one pass over a 256 x 64 x 64 volume that stays in
//                             the caches, voxels/s: the passes' work without the memory's;
//   copy/<type>               that bandwidth: a parallel copy of the same volumes;
//   change-axis/<type>        ChangeVoxelAxis through a plane turned 30 degrees about z, output
//                             voxels/s.
// Blurs, passes and copies take the volumes of a ring past the caches in turn (see
// VolumeCopyBandwidth.h), so each step reads from and writes to memory.
// KY_VOXEL_BENCH_SIZE sets the edge of the volumes (256 by default).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/ChangeVoxelAxis.h>
#include <kyvoxel/GaussianBlurPass.h>
#include <kyvoxel/GaussianBlurVoxel.h>
#include <kyvoxel/KyaVoxel.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "VolumeCopyBandwidth.h"

namespace {

using KyVoxelBench::MakeFilledVolume;

// Unset, non-numeric (atol gives 0), negative, 0 and 1 all fall back to 256; "128" gives 128.
std::size_t Edge()
{
    const char* text = std::getenv("KY_VOXEL_BENCH_SIZE");
    const long n = text ? std::atol(text) : 256;
    return n > 1 ? std::size_t(n) : 256;
}

// The model is declared first because the image's initialiser creates the image through it;
// swapping the two would use an uninitialised pointer.
struct Image {
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymRasterImage3D> image = model->Create<Ky::KymRasterImage3D>();
};

template <class T>
void BM_Blur(benchmark::State& state)
{
    // The first argument of a run is the thread count and the second is sigma, in the order of the
    // ArgsProduct lists in KY_BLUR.
    const int threads = static_cast<int>(state.range(0));
    const double sigma = static_cast<double>(state.range(1));
    const std::size_t n = Edge();
    // The count is the one a ring of source and target pairs would have: for n = 256, floats take
    // 128 MiB a pair and give 8 images, bytes take 32 MiB and give 32. Each image is then given
    // one filled volume, so the float images start with 512 MiB in all.
    std::vector<Image> images(KyVoxelBench::RingLength(2 * n * n * n * sizeof(T)));
    for (auto& image : images) image.image->SetAnyVolumes(MakeFilledVolume<T>(n));
    // GaussianBlurVoxel is passed no thread count, so the OpenMP default is set instead. It stays
    // in force after this benchmark, which is why a benchmark relying on the default sets it for
    // itself.
    omp_set_num_threads(threads);
    std::size_t next = 0;
    for (auto _ : state) {
        Ky::GaussianBlurVoxel(images[next++ % images.size()].image, sigma, 0);
        benchmark::ClobberMemory();
    }
    // The counter holds the voxels of one iteration; the flag makes the library multiply by the
    // iterations and divide by the elapsed time.
    state.counters["voxels/s"] = benchmark::Counter(double(n * n * n), benchmark::Counter::kIsIterationInvariantRate);
}

// Times a single pass along Axis from a pair's source to its target. The source is not written, so
// a pair that comes round again supplies the same input.
template <class T, int Axis>
void BM_BlurPass(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const double sigma = static_cast<double>(state.range(1));
    const std::size_t n = Edge();
    const auto ring = KyVoxelBench::MakeVolumeRing<T>(n);
    // Half the width rounded up: a width of 7 gives 4 weights, the centre and one side.
    const std::size_t size = Ky::detail::GaussianBlurWidth(sigma), half = (size + 1) / 2;
    std::vector<float> kernel(half);
    Ky::detail::MakeGaussianHalfKernel(half, static_cast<float>(sigma), kernel.data());
    // Distance in elements between neighbours along y and along z; with n = 256 these are 256 and
    // 65536. Neighbours along x are adjacent.
    const std::size_t steps[2] = {n, n * n};
    std::size_t next = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        // A clock of its own runs beside the library's, because x_bound is worked out here from
        // the summed seconds.
        const auto start = std::chrono::steady_clock::now();
        const auto& pair = ring[next++ % ring.size()];
        // Axis 1 reads `work` and writes `volume`, the others the other way round.
        auto* read = &pair.source->GetArray();
        auto* written = &pair.target->GetArray();
        // The first slot is `work` and the last is `volume`. Axis 1 puts the source in `work`,
        // axes 0 and 2 put it in `volume`, so the source is read and the target written whichever
        // axis is timed.
        const Ky::detail::GaussianBlurPassArgs<T> args{Axis == 1 ? read : written, steps, n, n, n, &kernel, half,
                                                       Axis == 1 ? written : read};
#pragma omp parallel num_threads(threads)
        // Every thread of the team makes this call with the same args, so the pass has to be
        // called from inside a parallel region.
        Ky::detail::GaussianBlurPass<T, 1, Axis>(args);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double voxels = double(n * n * n), bytes = 2.0 * voxels * sizeof(T);
    state.counters["voxels/s"] = benchmark::Counter(voxels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/s"] = benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate);
    // Mean seconds per pass over the seconds the copy bandwidth allows. A 256^3 float pass moves
    // about 134 MB; if the copy ran at 40 GB/s the bound would be 3.36 ms, and a pass of 6.7 ms
    // would report about 2. The bound uses 8 threads even for the 1-thread runs. The first call
    // for a T and n measures it on a second ring while this one is still held, but after the timed
    // loop has ended.
    state.counters["x_bound"] = seconds / double(state.iterations()) / (bytes / KyVoxelBench::CopyBandwidth<T>(n));
}

template <class T, int Axis>
void BM_BlurPassCached(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const double sigma = static_cast<double>(state.range(1));
    // 1,048,576 voxels, so the two volumes together take 8 MiB as floats and 2 MiB as bytes.
    const std::size_t nx = 256, ny = 64, nz = 64;
    auto volume = Ky::MakeVoxel<T, 1>(), work = Ky::MakeVoxel<T, 1>();
    volume->ResizeForOverwrite({nx, ny, nz});
    work->ResizeForOverwrite({nx, ny, nz});
    for (std::size_t i = 0; i < nx * ny * nz; ++i) {
        volume->GetArray().data()[i] = static_cast<T>((i * 2654435761u >> 7) % 251);
        // Both volumes start out equal because the axis decides which one is read: `work` for axis
        // 1, `volume` for the others. Each axis therefore blurs the same data.
        work->GetArray().data()[i] = volume->GetArray().data()[i];
    }
    const std::size_t size = Ky::detail::GaussianBlurWidth(sigma), half = (size + 1) / 2;
    std::vector<float> kernel(half);
    Ky::detail::MakeGaussianHalfKernel(half, static_cast<float>(sigma), kernel.data());
    const std::size_t steps[2] = {nx, nx * ny};
    // The extents go in as z, y, x. They differ here, unlike in BM_BlurPass, so their order
    // matters and must agree with the steps.
    const Ky::detail::GaussianBlurPassArgs<T> args{&work->GetArray(),  steps, nz, ny, nx, &kernel, half,
                                                   &volume->GetArray()};
    for (auto _ : state) {
#pragma omp parallel num_threads(threads)
        // The parallel region is opened anew in each iteration, so starting and joining the team
        // counts towards the time, which shows more on a volume this small.
        Ky::detail::GaussianBlurPass<T, 1, Axis>(args);
        benchmark::ClobberMemory();
    }
    state.counters["voxels/s"] =
        benchmark::Counter(double(nx * ny * nz), benchmark::Counter::kIsIterationInvariantRate);
}

// Read plus written bytes per second of a parallel copy of the volumes the passes take.
template <class T>
void BM_Copy(benchmark::State& state)
{
    // The thread count goes straight to the copy, so the OpenMP default left by another benchmark
    // does not affect it. KY_BLUR registers this with 8, the count CopyBandwidth uses for x_bound.
    KyVoxelBench::TimeVolumeCopies<T>(state, Edge(), static_cast<int>(state.range(0)));
}

template <class T>
void BM_ChangeAxis(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const std::size_t n = Edge();
    const auto source = MakeFilledVolume<T>(n);
    const double angle = 30.0 * std::numbers::pi / 180.0;
    // A default ON_Plane is the world xy plane, so its origin and z axis already suit a turn about
    // z and only x and y are replaced, by about (0.866, 0.5, 0) and (-0.5, 0.866, 0).
    ON_Plane plane;
    plane.xaxis = ON_3dVector(std::cos(angle), std::sin(angle), 0.0);
    plane.yaxis = ON_3dVector(-std::sin(angle), std::cos(angle), 0.0);
    // Setting the axes by hand leaves the stored plane equation alone, so it is recomputed from
    // the origin and z axis.
    plane.UpdateEquation();
    Image image;
    // ChangeVoxelAxis takes no thread count here, so it gets one through the OpenMP default.
    omp_set_num_threads(threads);
    double outputVoxels = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The call under test changes the image itself, so its origin, vectors and volume are put
        // back before each iteration with the clock stopped. Without this, the second iteration
        // would start from the turned grid.
        image.image->SetOrigin(ON_3dPoint(0, 0, 0));
        image.image->SetVectors(ON_3dVector(double(n), 0, 0), ON_3dVector(0, double(n), 0),
                                ON_3dVector(0, 0, double(n)));
        image.image->SetAnyVolumes(source);
        state.ResumeTiming();
        Ky::ChangeVoxelAxis(image.image, plane, boost::none, boost::none);
        state.PauseTiming();
        // The shape has to be read before the volume is dropped below. Each iteration starts from
        // the same state, so the value left by the last one stands for all of them.
        const auto shape = image.image->VoxelShape();
        outputVoxels = double(shape[0]) * double(shape[1]) * double(shape[2]);
        image.image->SetAnyVolumes(nullptr);  // the new grid is freed outside the timing
        state.ResumeTiming();
    }
    state.counters["voxels/s"] = benchmark::Counter(outputVoxels, benchmark::Counter::kIsIterationInvariantRate);
}

// Registers 33 runs for one type: 6 blurs, 12 passes, 12 cached passes, 1 copy and 2 axis changes.
// ArgsProduct crosses its lists and the library appends the arguments to the name, threads before
// sigma, so blur/float/8/2 is 8 threads at sigma 2. Real time is used because the work is spread
// over OpenMP threads, and the main thread's CPU time would not show how long a step took.
#define KY_BLUR(T)                                                                                 \
    BENCHMARK(BM_Blur<T>)                                                                          \
        ->Name("blur/" #T)                                                                         \
        ->ArgsProduct({{1, 8}, {1, 2, 5}})                                                         \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK(BM_BlurPass<T, 0>)                                                                   \
        ->Name("blur-pass/" #T "/x")                                                               \
        ->ArgsProduct({{1, 8}, {1, 2}})                                                            \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK(BM_BlurPass<T, 1>)                                                                   \
        ->Name("blur-pass/" #T "/y")                                                               \
        ->ArgsProduct({{1, 8}, {1, 2}})                                                            \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK(BM_BlurPass<T, 2>)                                                                   \
        ->Name("blur-pass/" #T "/z")                                                               \
        ->ArgsProduct({{1, 8}, {1, 2}})                                                            \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK(BM_BlurPassCached<T, 0>)                                                             \
        ->Name("blur-pass-cached/" #T "/x")                                                        \
        ->ArgsProduct({{1, 8}, {1, 2}})                                                            \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMicrosecond);                                                           \
    BENCHMARK(BM_BlurPassCached<T, 1>)                                                             \
        ->Name("blur-pass-cached/" #T "/y")                                                        \
        ->ArgsProduct({{1, 8}, {1, 2}})                                                            \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMicrosecond);                                                           \
    BENCHMARK(BM_BlurPassCached<T, 2>)                                                             \
        ->Name("blur-pass-cached/" #T "/z")                                                        \
        ->ArgsProduct({{1, 8}, {1, 2}})                                                            \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMicrosecond);                                                           \
    BENCHMARK(BM_Copy<T>)->Name("copy/" #T)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_ChangeAxis<T>)->Name("change-axis/" #T)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
// The macro ends in its own semicolon, so none follows here. #T keeps the type as written, so the
// second set has names such as "copy/unsigned char", which a benchmark filter must match with the
// space.
KY_BLUR(float)
KY_BLUR(unsigned char)

}  // namespace
