// Plane slices of a 512^3 unsigned char volume, the plane through its centre tilted 45 degrees about X and
// Y: (a) MakeSliceIndexImage, (b) ResampleRasterSlice<unsigned char> with the positions cached in the
// creator, (c) a plain parallel gather over the same positions. Items are pixels.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/DefaultSampler.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/Slicer.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Edge of the cube in voxels, and also the length of each image vector set below, so one voxel
// spans one unit of model space.
constexpr std::size_t kSide = 512;

struct Scene {
    Scene()
    {
        auto voxel = Ky::MakeVoxel<unsigned char, 1>();
        voxel->Resize({kSide, kSide, kSide});
        unsigned char* cell = voxel->GetArray().data();
        // The product is taken in std::size_t and the cast keeps its bits 24 to 31: cell 1 gets
        // 158, and cell 2 gets 316 - 256 = 60.
        for (std::size_t i = 0; i < kSide * kSide * kSide; ++i)
            cell[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
        volume = voxel;
        image->SetAnyVolumes(voxel);
        image->SetVectors(ON_3dVector(kSide, 0, 0), ON_3dVector(0, kSide, 0), ON_3dVector(0, 0, kSide));
        // Both plane axes come out with length 1 (0.5 + 0.5, and 0.25 + 0.5 + 0.25) and their dot
        // product is 0.5h - 0.5h = 0.
        const double h = std::sqrt(0.5);
        // z = centre turned 45 degrees about X, then 45 degrees about Y.
        const ON_Plane plane(ON_3dPoint(kSide / 2.0, kSide / 2.0, kSide / 2.0), ON_3dVector(h, 0, -h),
                             ON_3dVector(0.5, h, 0.5));
        // The slicer is built from the image, so the volume and the vectors are set before it.
        request.m_slicer = std::make_shared<Ky::PlaneSlicer>(plane, image, static_cast<Ky::Slice::ShapeType>(0));
        pixels = static_cast<std::int64_t>(request.m_slicer->m_width * request.m_slicer->m_height);
    }

    // Members are initialised in the order they are declared, so model has to stay above image,
    // whose initialiser calls it.
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymRasterImage3D> image = model->Create<Ky::KymRasterImage3D>();
    std::shared_ptr<Ky::KyaVoxel<unsigned char, 1>> volume;
    Ky::Params request;
    std::int64_t pixels = 0;
};

Scene& TheScene()
{
    // Built on the first call and then shared by the three benchmarks; they call this ahead of
    // their timed loops, so filling the 128 MiB volume is not measured.
    static Scene scene;
    return scene;
}

void Report(benchmark::State& state, const Scene& scene)
{
    // The library wants the total over the run, so Report is called after the loop, when
    // iterations() is final.
    state.SetItemsProcessed(state.iterations() * scene.pixels);
    state.counters["pixels"] = double(scene.pixels);
    state.counters["threads"] = omp_get_max_threads();
}

void BM_MakeSliceIndexImage(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) benchmark::DoNotOptimize(Ky::MakeSliceIndexImage(scene.request));
    Report(state, scene);
}

void BM_ResampleRasterSlice(benchmark::State& state)
{
    Scene& scene = TheScene();
    // The creator lives outside the loop because it holds the cached positions; one made per
    // iteration would compute them again.
    const Ky::KyaRasterSliceImageCreator creator;
    const Ky::DefaultSampler<boost::multi_array<unsigned char, 3>> sampler(scene.volume->GetArray());
    creator.ResampleRasterSlice<unsigned char>(scene.request, &sampler);  // positions cached from here on
    for (auto _ : state) benchmark::DoNotOptimize(creator.ResampleRasterSlice<unsigned char>(scene.request, &sampler));
    Report(state, scene);
}

void BM_PlainGather(benchmark::State& state)
{
    Scene& scene = TheScene();
    const auto positions = Ky::MakeSliceIndexImage(scene.request);
    const unsigned char* data = scene.volume->GetArray().data();
    const std::int64_t w = std::int64_t(scene.request.m_slicer->m_width),
                       h = std::int64_t(scene.request.m_slicer->m_height);
    for (auto _ : state) {
        // A new slice is allocated and zero-filled in each iteration, and that cost is part of the
        // time. In Fortran order the first index runs fastest, so row r fills elements r * w to (r
        // + 1) * w - 1.
        auto slice = std::make_shared<boost::multi_array<unsigned char, 3>>(boost::extents[w][h][1],
                                                                            boost::fortran_storage_order());
        unsigned char* out = slice->data();
        const unsigned long long* in = positions->data();
#pragma omp parallel for schedule(static)
        // Rows do not overlap in the output, so the threads need no locking.
        for (std::int64_t r = 0; r < h; ++r)
            for (std::int64_t p = r * w; p < (r + 1) * w; ++p) out[p] = data[in[p]];
        benchmark::DoNotOptimize(slice);
    }
    Report(state, scene);
}

}  // namespace

BENCHMARK(BM_MakeSliceIndexImage)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ResampleRasterSlice)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainGather)->Unit(benchmark::kMicrosecond)->UseRealTime();
