// The spline kind of the one-axis interpolator over a volume's own element, and the solver of
// multi-channel lines: the upsampling's spline pass samples every voxel type through them.
#include "kyvoxel/VoxelSpline.h"

namespace Ky::detail {

#define KY_VOXEL_SPLINE_ELEMENT_INSTANTIATE(T, N) \
    template class OneAxisVoxelInterpolator<VoxelElement<T, N>, VoxelElement<T, N>, 2>;
#define KY_VOXEL_SPLINE_ARRAY_INSTANTIATE(T, N)                                                              \
    template void CalcSplineSecondDerivatives<array<T, N>>(std::uint64_t, std::uint64_t, const array<T, N>*, \
                                                           SplineCoefficient<array<T, N>>*,                  \
                                                           const std::array<std::size_t, 3>&, std::size_t);  \
    KY_VOXEL_SPLINE_ELEMENT_INSTANTIATE(T, N)
KY_VOXEL_SPLINE_ELEMENT_INSTANTIATE(unsigned char, 1)
KY_VOXEL_SPLINE_ELEMENT_INSTANTIATE(float, 1)
KY_VOXEL_SPLINE_ARRAYS_OF(KY_VOXEL_SPLINE_ARRAY_INSTANTIATE, unsigned char)
KY_VOXEL_SPLINE_ARRAYS_OF(KY_VOXEL_SPLINE_ARRAY_INSTANTIATE, unsigned short)
KY_VOXEL_SPLINE_ARRAYS_OF(KY_VOXEL_SPLINE_ARRAY_INSTANTIATE, float)

}  // namespace Ky::detail
