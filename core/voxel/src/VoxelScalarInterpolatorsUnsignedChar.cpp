// The single-channel kernels of byte volumes, 27 mode triples for each result type, and their creators.
#include "VoxelInterpolatorCreatorImpl.h"

namespace Ky::detail {

template class VoxelInterpolatorImplBase<unsigned char, unsigned short>;
template class VoxelInterpolatorImplBase<unsigned char, double>;
KY_VOXEL_FOR_ALL_MODES(KY_VOXEL_SCALAR_KERNEL_INSTANTIATE, unsigned char, unsigned short)
KY_VOXEL_FOR_ALL_MODES(KY_VOXEL_SCALAR_KERNEL_INSTANTIATE, unsigned char, double)
KY_VOXEL_CREATOR_INSTANTIATE(unsigned char, unsigned short)
KY_VOXEL_CREATOR_INSTANTIATE(unsigned char, double)

}  // namespace Ky::detail
