/*
 * Declares the interpolator templates extern for the element types and channel counts that
 * KY_VOXEL_FOR_ALL supplies, and for plain double, so that an including file refers to shared
 * instantiations instead of generating its own.
 */
#pragma once
// Explicit instantiation declarations: the interpolators are made once, in the library.
#include "kyrender/VoxelTypes.h"
#include "kyvoxel/VoxelInterpolator.h"

namespace Ky::detail {

#define KY_VOXEL_KERNEL_EXTERN(T, N, MX, MY, MZ) \
    extern template class VoxelInterpolatorImpl<VoxelElement<T, N>, VoxelElement<T, N>, MX, MY, MZ>;
#define KY_VOXEL_INTERPOLATORS_EXTERN(T, N)                                                     \
    extern template class VoxelInterpolatorImplBase<VoxelElement<T, N>, VoxelElement<T, N>>;    \
    extern template class OneAxisVoxelInterpolatorBase<VoxelElement<T, N>, VoxelElement<T, N>>; \
    extern template class OneAxisVoxelInterpolator<VoxelElement<T, N>, VoxelElement<T, N>, 1>;  \
    KY_VOXEL_FOR_MODES(KY_VOXEL_KERNEL_EXTERN, T, N)
// Each declared specialisation needs a matching explicit instantiation definition in the linked
// program, or its use can fail to link.
KY_VOXEL_FOR_ALL(KY_VOXEL_INTERPOLATORS_EXTERN)
extern template class OneAxisVoxelInterpolatorBase<double, double>;
extern template class OneAxisVoxelInterpolator<double, double, 1>;
#undef KY_VOXEL_INTERPOLATORS_EXTERN
#undef KY_VOXEL_KERNEL_EXTERN

}  // namespace Ky::detail
