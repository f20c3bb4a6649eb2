#pragma once
// The separable Gaussian blur of a raster image's volume, in place.
#include <boost/intrusive_ptr.hpp>

#include <cstddef>

#include "kyvoxel/KyaVoxel.h"

namespace Ky {

class KymRasterImage3D;

// Blurs the volume's elements along x, y and z with (size + 1) / 2 weights exp(-t^2 / (2 sigma))
// (sigma itself, not its square, divides), `size` 0 taking its width from sigma; the segments are
// left alone. The modification is counted first, even when nothing is blurred (no volume, one
// weight or none). Errors (std::runtime_error): "null image", "unsupported voxel channel",
// "unsupported voxel type", "invalid sigma" (sigma used and not positive and finite).
void GaussianBlurVoxel(boost::intrusive_ptr<KymRasterImage3D> image, double sigma, std::size_t size);

// The typed driver of the volume's own class.
void GaussianBlurVoxelDispatch(KyaAnyVoxel& volume, double sigma, std::size_t size);

// Three passes through one work array, then the result copied back; integer results are rounded
// after every pass and held to the element's range.
template <class T, std::size_t N>
void GaussianBlurDriver(typename KyaVoxel<T, N>::array_type& voxels, double sigma, std::size_t size);

#define KY_GAUSSIAN_BLUR_DRIVER_EXTERN(T, N) \
    extern template void GaussianBlurDriver<T, N>(typename KyaVoxel<T, N>::array_type&, double, std::size_t);
KY_VOXEL_FOR_ALL(KY_GAUSSIAN_BLUR_DRIVER_EXTERN)
#undef KY_GAUSSIAN_BLUR_DRIVER_EXTERN

}  // namespace Ky
