#pragma once
// The creators of the single-channel kernels for one interpolation type, and their holder.
//   mode of an axis: extent 1 nearest; type 2 on 2 to 4 voxels linear; otherwise the type.
#include <boost/multi_array.hpp>

#include <memory>

#include "kyvoxel/VoxelInterpolator.h"

namespace Ky::detail {

template <class T, class C>
using ScalarVoxelInterpolatorHolder = std::unique_ptr<VoxelInterpolatorImplBase<T, C>>;

// Stores the kernel over `voxels` in the holder (destroying what it held); "empty voxel" when an
// extent is 0, with the holder untouched. The kernel borrows the array's cells.
template <class T, class C, int Type>
void CreateVoxelInterpolator(const boost::multi_array<T, 3>& voxels, ScalarVoxelInterpolatorHolder<T, C>& holder);

// X(T, C, MX, MY, MZ) over the 27 triples of modes 0, 1 and 2.
#define KY_VOXEL_FOR_MODES_Z(X, T, C, MX, MY) X(T, C, MX, MY, 0) X(T, C, MX, MY, 1) X(T, C, MX, MY, 2)
#define KY_VOXEL_FOR_MODES_YZ(X, T, C, MX) \
    KY_VOXEL_FOR_MODES_Z(X, T, C, MX, 0) KY_VOXEL_FOR_MODES_Z(X, T, C, MX, 1) KY_VOXEL_FOR_MODES_Z(X, T, C, MX, 2)
#define KY_VOXEL_FOR_ALL_MODES(X, T, C) \
    KY_VOXEL_FOR_MODES_YZ(X, T, C, 0) KY_VOXEL_FOR_MODES_YZ(X, T, C, 1) KY_VOXEL_FOR_MODES_YZ(X, T, C, 2)

#define KY_VOXEL_SCALAR_KERNEL_INSTANTIATE(T, C, MX, MY, MZ) template class VoxelInterpolatorImpl<T, C, MX, MY, MZ>;
#define KY_VOXEL_SCALAR_KERNEL_EXTERN(T, C, MX, MY, MZ) extern template class VoxelInterpolatorImpl<T, C, MX, MY, MZ>;

#define KY_VOXEL_CREATOR_EXTERN(T, C)                                                            \
    extern template void CreateVoxelInterpolator<T, C, 0>(const boost::multi_array<T, 3>&,       \
                                                          ScalarVoxelInterpolatorHolder<T, C>&); \
    extern template void CreateVoxelInterpolator<T, C, 1>(const boost::multi_array<T, 3>&,       \
                                                          ScalarVoxelInterpolatorHolder<T, C>&); \
    extern template void CreateVoxelInterpolator<T, C, 2>(const boost::multi_array<T, 3>&,       \
                                                          ScalarVoxelInterpolatorHolder<T, C>&); \
    KY_VOXEL_FOR_ALL_MODES(KY_VOXEL_SCALAR_KERNEL_EXTERN, T, C)
KY_VOXEL_CREATOR_EXTERN(unsigned char, unsigned short)
KY_VOXEL_CREATOR_EXTERN(unsigned char, double)
KY_VOXEL_CREATOR_EXTERN(unsigned short, unsigned short)
KY_VOXEL_CREATOR_EXTERN(unsigned short, double)
KY_VOXEL_CREATOR_EXTERN(float, unsigned short)
KY_VOXEL_CREATOR_EXTERN(float, double)
#undef KY_VOXEL_CREATOR_EXTERN

}  // namespace Ky::detail
