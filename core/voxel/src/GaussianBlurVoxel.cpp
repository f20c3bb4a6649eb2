// The Gaussian blur entry, its dispatch on the voxel type and the per-type driver.
#include "kyvoxel/GaussianBlurVoxel.h"

#include <kymodel/KymRasterImage3D.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "kyfoundation/ParallelPolicy.h"
#include "kyvoxel/GaussianBlurPass.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky {

template <class T, std::size_t N>
void GaussianBlurDriver(typename KyaVoxel<T, N>::array_type& voxels, double sigma, std::size_t size)
{
    if (size == 0) size = detail::GaussianBlurWidth(sigma);
    const std::size_t half = size / 2 + size % 2;  // (size + 1) / 2 without overflow
    if (half <= 1) return;
    // A sigma beyond the float range becomes infinite as a float, which gives equal weights: a given size
    // makes that a box filter. One that rounds to float 0 would give no numbers.
    const auto s = static_cast<float>(sigma);
    if (!(std::isfinite(sigma) && sigma > 0.0 && s > 0.0f)) throw std::runtime_error("invalid sigma");
    std::vector<float> kernel(half, 0.0f);
    detail::MakeGaussianHalfKernel(half, s, kernel.data());

    const std::size_t nx = voxels.shape()[0], ny = voxels.shape()[1], nz = voxels.shape()[2];
    const std::size_t steps[2] = {nx, nx * ny};
    // The work array, x fastest like the volume's own; the x pass writes every element of it.
    const auto temp = MakeVoxel<T, N>();
    temp->ResizeForOverwrite({nx, ny, nz});
    const detail::GaussianBlurPassArgs<VoxelElement<T, N>> args{&temp->GetArray(), steps, nz,     ny, nx,
                                                                &kernel,           half,  &voxels};
#pragma omp parallel if (Ky::Parallel::Worth(nx * ny * nz, Ky::Parallel::kLightUnits))
    detail::GaussianBlurPassX<T, N>(args);
#pragma omp parallel if (Ky::Parallel::Worth(nx * ny * nz, Ky::Parallel::kLightUnits))
    detail::GaussianBlurPassY<T, N>(args);
#pragma omp parallel if (Ky::Parallel::Worth(nx * ny * nz, Ky::Parallel::kLightUnits))
    GaussianBlurThirdPass<T, N>(args);
    const auto* from = temp->GetArray().origin();
    auto* to = voxels.origin();
    const auto slices = static_cast<std::int64_t>(nz);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(nx * ny * nz, Ky::Parallel::kCopyUnits))
    for (std::int64_t z = 0; z < slices; ++z)
        std::copy_n(from + static_cast<std::size_t>(z) * steps[1], steps[1],
                    to + static_cast<std::size_t>(z) * steps[1]);
}

#define KY_GAUSSIAN_BLUR_DRIVER_INSTANTIATE(T, N) \
    template void GaussianBlurDriver<T, N>(typename KyaVoxel<T, N>::array_type&, double, std::size_t);
KY_VOXEL_FOR_ALL(KY_GAUSSIAN_BLUR_DRIVER_INSTANTIATE)
#undef KY_GAUSSIAN_BLUR_DRIVER_INSTANTIATE

void GaussianBlurVoxelDispatch(KyaAnyVoxel& volume, double sigma, std::size_t size)
{
    detail::DispatchVoxel(volume, [&](auto& typed) {
        using Typed = std::remove_cvref_t<decltype(typed)>;
        GaussianBlurDriver<typename Typed::value_type, Typed::channels>(typed.GetArray(), sigma, size);
    });
}

void GaussianBlurVoxel(boost::intrusive_ptr<KymRasterImage3D> image, double sigma, std::size_t size)
{
    if (!image) throw std::runtime_error("null image");
    // Counted and announced before anything is known of the volume.
    const std::shared_ptr<KyaAnyVoxel> volume = image->GetModifiableAnyVolumes();
    if (volume) GaussianBlurVoxelDispatch(*volume, sigma, size);
}

}  // namespace Ky
