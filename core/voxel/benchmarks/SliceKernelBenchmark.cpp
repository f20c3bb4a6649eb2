// Axis slices of a 512^3 unsigned char volume, value (7x + 13y + 29z) mod 256, through the dispatch: direct
// gray and colour-table images per direction at k = 67 i mod 512 (no two consecutive slices share a
// 64-layer block), against a plain parallel read of the same X slice and of the whole volume. Items are
// slices; bytes are volume bytes read. Args: direction (plain reads: none), threads, fixed k (1) or moving (0).
// Colour plane requests of the same volume, as a raster image, through the plane tilted 45 degrees about X
// through its centre: the first request on a new creator (positions built), repeated requests on one creator,
// and, alone, the two steps a repeated request cannot avoid: ResampleRasterSlice of that raster and the Z
// dispatch on the layer. Items are images. Args: threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyrender/KyvModelDrawer.h>
#include <kyvoxel/DefaultSampler.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/SliceAxisDispatch.h>
#include <kyvoxel/Slicer.h>

#include <cstdint>
#include <memory>

namespace {

constexpr std::size_t kSide = 512;

struct Scene {
    Scene()
    {
        voxel->Resize({kSide, kSide, kSide});
        unsigned char* cell = volume.data();
#pragma omp parallel for schedule(static)
        for (std::int64_t z = 0; z < std::int64_t(kSide); ++z)
            for (std::size_t y = 0; y < kSide; ++y)
                for (std::size_t x = 0; x < kSide; ++x)
                    cell[x + kSide * (y + kSide * z)] = static_cast<unsigned char>((7 * x + 13 * y + 29 * z) % 256);
        drawer->Initialize();
        image->SetAnyVolumes(voxel);
        image->SetVectors(ON_3dVector(double(kSide), 0, 0), ON_3dVector(0, double(kSide), 0),
                          ON_3dVector(0, 0, double(kSide)));
    }
    std::shared_ptr<Ky::KyaVoxel<unsigned char, 1>> voxel = Ky::MakeVoxel<unsigned char, 1>();
    boost::multi_array<unsigned char, 3>& volume = voxel->GetArray();
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymRasterImage3D> image = model->Create<Ky::KymRasterImage3D>();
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

void BM_GraySlice(benchmark::State& state)
{
    Slices<Ky::Gray>(state, false);
}
void BM_ColorSlice(benchmark::State& state)
{
    Slices<Ky::Color>(state, true);
}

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

const ON_Plane& TiltedPlane()
{
    static const ON_Plane plane(ON_3dPoint(kSide / 2.0, kSide / 2.0, kSide / 2.0), ON_3dVector(1, 0, 0),
                                ON_3dVector(0, 1, 1));
    return plane;
}

void BM_ColorPlaneFirst(benchmark::State& state)
{
    Scene& scene = TheScene();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const Ky::KyaRasterSliceImageCreator creator;
        benchmark::DoNotOptimize(creator.GetRasterSliceColorImage(TiltedPlane(), false, scene.image, scene.drawer.get(),
                                                                  Ky::Slice::ShapeType()));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ColorPlaneRepeated(benchmark::State& state)
{
    Scene& scene = TheScene();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const Ky::KyaRasterSliceImageCreator creator;
    creator.GetRasterSliceColorImage(TiltedPlane(), false, scene.image, scene.drawer.get(), Ky::Slice::ShapeType());
    for (auto _ : state)
        benchmark::DoNotOptimize(creator.GetRasterSliceColorImage(TiltedPlane(), false, scene.image, scene.drawer.get(),
                                                                  Ky::Slice::ShapeType()));
    state.SetItemsProcessed(state.iterations());
}

// The floor of a repeated request: the layer resampled through the kept positions, then cut along Z.
void BM_ColorPlaneSteps(benchmark::State& state)
{
    Scene& scene = TheScene();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const Ky::KyaRasterSliceImageCreator creator;
    const Ky::DefaultSampler<boost::multi_array<unsigned char, 3>> sampler(scene.volume);
    Ky::Params request;
    request.m_slicer = std::make_shared<Ky::PlaneSlicer>(TiltedPlane(), scene.image, Ky::Slice::ShapeType());
    request.m_drawer = scene.drawer.get();
    request.m_axisSlice = std::pair{2, 0};
    creator.ResampleRasterSlice<unsigned char>(request, &sampler);
    for (auto _ : state) {
        const auto layer = creator.ResampleRasterSlice<unsigned char>(request, &sampler);
        Ky::SliceAxisDispatch<unsigned char, 1, Ky::NoSegment, Ky::Color>(creator, request, *layer, nullptr);
        benchmark::DoNotOptimize(request.m_result);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ColorPlaneFirst)->Arg(8)->Arg(1)->UseRealTime();
BENCHMARK(BM_ColorPlaneRepeated)->Arg(8)->Arg(1)->UseRealTime();
BENCHMARK(BM_ColorPlaneSteps)->Arg(8)->Arg(1)->UseRealTime();
BENCHMARK(BM_GraySlice)
    ->ArgsProduct({{0, 1, 2}, {8}, {0}})
    ->Args({0, 8, 1})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({2, 1, 0})
    ->UseRealTime();
BENCHMARK(BM_ColorSlice)
    ->ArgsProduct({{0, 1, 2}, {8}, {0}})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({2, 1, 0})
    ->UseRealTime();
BENCHMARK(BM_PlainXRead)->Args({8, 0})->Args({8, 1})->Args({1, 0})->UseRealTime();
BENCHMARK(BM_VolumeRead)->Arg(8)->Arg(1)->UseRealTime();
