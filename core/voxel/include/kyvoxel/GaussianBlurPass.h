#pragma once
// The Gaussian blur's half kernel and its one-axis passes: one pass template over element type
// and axis, named per axis as the blur driver runs them (x, then y, then z).
#include <boost/multi_array.hpp>

#include <cstddef>
#include <vector>

#include "kyrender/VoxelTypes.h"

namespace Ky::detail {

// The values the blur driver shares with each of its three passes. Both arrays have the extents
// (nx, ny, nz), x fastest; steps = {nx, nx * ny} in elements.
template <class E>
struct GaussianBlurPassArgs {
    boost::multi_array<E, 3>* work;
    const std::size_t* steps;
    std::size_t nz;
    std::size_t ny;
    std::size_t nx;
    const std::vector<float>* kernel;
    std::size_t half;
    boost::multi_array<E, 3>* volume;
};

// w[t] = exp(-t^2 / (2 sigma)) / sum for t < half, in single precision. sigma enters unsquared,
// as the blur has always used it: a sigma of 4 gives the weights a textbook sigma of 2 gives.
void MakeGaussianHalfKernel(std::size_t half, float sigma, float* w);

// The kernel width a `size` of 0 asks for: (sigma * 20 - 16) / 3 + 2, truncated, and 0 when that
// is negative. sigma (unsquared, as in the kernel) must be positive and finite: "invalid sigma".
std::size_t GaussianBlurWidth(double sigma);

// One pass along `Axis`, to be run by every thread of a parallel region (alone it runs on the
// caller). Axis 0 and 2 read `volume` and write `work`, axis 1 the other way round. Each output
// is the centre times w[0], then the taps +1, -1, +2, -2, ... in float; taps off the line take
// their weight off a total of 1, and a total other than 1 rescales by its reciprocal. Integer
// results are rounded half away from zero and held to the element's range.
template <class T, std::size_t N, int Axis>
void GaussianBlurPass(const GaussianBlurPassArgs<VoxelElement<T, N>>& args);

template <class T, std::size_t N>
void GaussianBlurPassX(const GaussianBlurPassArgs<VoxelElement<T, N>>& args)
{
    GaussianBlurPass<T, N, 0>(args);
}
template <class T, std::size_t N>
void GaussianBlurPassY(const GaussianBlurPassArgs<VoxelElement<T, N>>& args)
{
    GaussianBlurPass<T, N, 1>(args);
}

#define KY_GAUSSIAN_BLUR_PASS_EXTERN(T, N)                                                           \
    extern template void GaussianBlurPass<T, N, 0>(const GaussianBlurPassArgs<VoxelElement<T, N>>&); \
    extern template void GaussianBlurPass<T, N, 1>(const GaussianBlurPassArgs<VoxelElement<T, N>>&); \
    extern template void GaussianBlurPass<T, N, 2>(const GaussianBlurPassArgs<VoxelElement<T, N>>&);
KY_VOXEL_FOR_ALL(KY_GAUSSIAN_BLUR_PASS_EXTERN)
#undef KY_GAUSSIAN_BLUR_PASS_EXTERN

}  // namespace Ky::detail

namespace Ky {

template <class T, std::size_t N>
void GaussianBlurThirdPass(const detail::GaussianBlurPassArgs<VoxelElement<T, N>>& args)
{
    detail::GaussianBlurPass<T, N, 2>(args);
}

}  // namespace Ky
