// Axis slices of a 512^3 unsigned char volume, value (7x + 13y + 29z) mod 256, through the dispatch: direct
// gray and colour-table images per direction at k = 67 i mod 512 (no two consecutive slices share a
// 64-layer block), against a plain parallel read of the same X slice and of the whole volume. Items are
// slices; bytes are volume bytes read. Args: direction (plain reads: none), threads, fixed k (1) or moving (0).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kyrender/KyvModelDrawer.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/SliceAxisDispatch.h>

#include <cstdint>
#include <memory>

namespace {

constexpr std::size_t kSide = 512;

struct Scene {
    Scene() : volume(boost::extents[kSide][kSide][kSide], boost::fortran_storage_order())
    {
        unsigned char* cell = volume.data();
#pragma omp parallel for schedule(static)
        for (std::int64_t z = 0; z < std::int64_t(kSide); ++z)
            for (std::size_t y = 0; y < kSide; ++y)
                for (std::size_t x = 0; x < kSide; ++x)
                    cell[x + kSide * (y + kSide * z)] = static_cast<unsigned char>((7 * x + 13 * y + 29 * z) % 256);
        drawer->Initialize();
    }
    boost::multi_array<unsigned char, 3> volume;
    std::shared_ptr<Ky::KyvModelDrawer> drawer = std::make_shared<Ky::KyvModelDrawer>();
    Ky::KyaRasterSliceImageCreator creator;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

template <class Out>
void Slices(benchmark::State& state, bool colour)
{
    Scene& scene = TheScene();
    const int dir = static_cast<int>(state.range(0));
    omp_set_num_threads(static_cast<int>(state.range(1)));
    const bool fixed = state.range(2) != 0;
    std::int64_t i = 0;
    for (auto _ : state) {
        Ky::Params request;
        request.m_axisSlice = std::pair{dir, fixed ? 256 : static_cast<int>((67 * i++) % kSide)};
        request.m_directConversion = !colour;
        request.m_drawer = colour ? scene.drawer.get() : nullptr;
        Ky::SliceAxisDispatch<unsigned char, 1, Ky::NoSegment, Out>(scene.creator, request, scene.volume, nullptr);
        benchmark::DoNotOptimize(request.m_result);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSide * kSide));
}

void BM_GraySlice(benchmark::State& state) { Slices<Ky::Gray>(state, false); }
void BM_ColorSlice(benchmark::State& state) { Slices<Ky::Color>(state, true); }

// The X slice's bytes summed: one cache line a pixel, the floor for any X kernel.
void BM_PlainXRead(benchmark::State& state)
{
    Scene& scene = TheScene();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const bool fixed = state.range(1) != 0;
    const unsigned char* cell = scene.volume.data();
    std::int64_t i = 0;
    for (auto _ : state) {
        const std::size_t k = fixed ? 256 : (67 * i++) % kSide;
        std::uint64_t sum = 0;
#pragma omp parallel for schedule(static) reduction(+ : sum)
        for (std::int64_t z = 0; z < std::int64_t(kSide); ++z)
            for (std::size_t y = 0; y < kSide; ++y) sum += cell[k + kSide * (y + kSide * z)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSide * kSide));
}

// The whole volume summed: streaming bandwidth.
void BM_VolumeRead(benchmark::State& state)
{
    Scene& scene = TheScene();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const unsigned char* cell = scene.volume.data();
    const std::int64_t n = std::int64_t(kSide * kSide * kSide);
    for (auto _ : state) {
        std::uint64_t sum = 0;
#pragma omp parallel for schedule(static) reduction(+ : sum)
        for (std::int64_t j = 0; j < n; ++j) sum += cell[j];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_GraySlice)->ArgsProduct({{0, 1, 2}, {8}, {0}})->Args({0, 8, 1})->Args({0, 1, 0})->Args({1, 1, 0})->Args({2, 1, 0})->UseRealTime();
BENCHMARK(BM_ColorSlice)->ArgsProduct({{0, 1, 2}, {8}, {0}})->Args({0, 1, 0})->Args({1, 1, 0})->Args({2, 1, 0})->UseRealTime();
BENCHMARK(BM_PlainXRead)->Args({8, 0})->Args({8, 1})->Args({1, 0})->UseRealTime();
BENCHMARK(BM_VolumeRead)->Arg(8)->Arg(1)->UseRealTime();
