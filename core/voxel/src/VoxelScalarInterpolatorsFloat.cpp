// The single-channel kernels of float volumes, 27 mode triples for each result type, and their creators.
#include "VoxelInterpolatorCreatorImpl.h"

namespace Ky::detail {

template class VoxelInterpolatorImplBase<float, unsigned short>;
template class VoxelInterpolatorImplBase<float, double>;
KY_VOXEL_FOR_ALL_MODES(KY_VOXEL_SCALAR_KERNEL_INSTANTIATE, float, unsigned short)
KY_VOXEL_FOR_ALL_MODES(KY_VOXEL_SCALAR_KERNEL_INSTANTIATE, float, double)
KY_VOXEL_CREATOR_INSTANTIATE(float, unsigned short)
KY_VOXEL_CREATOR_INSTANTIATE(float, double)

}  // namespace Ky::detail
