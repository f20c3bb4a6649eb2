// The single-channel kernels of 16-bit volumes: 27 mode triples with double results, the 19
// triples with a spline axis with 16-bit results (the other 8 are the multi-channel family's),
// and their creators.
#include "VoxelInterpolatorCreatorImpl.h"

namespace Ky::detail {

template class VoxelInterpolatorImplBase<unsigned short, double>;
KY_VOXEL_FOR_ALL_MODES(KY_VOXEL_SCALAR_KERNEL_INSTANTIATE, unsigned short, double)
#define KY_VOXEL_SPLINE_TRIPLE(MX, MY, MZ) \
    template class VoxelInterpolatorImpl<unsigned short, unsigned short, MX, MY, MZ>;
// clang-format off
KY_VOXEL_SPLINE_TRIPLE(0, 0, 2) KY_VOXEL_SPLINE_TRIPLE(0, 1, 2) KY_VOXEL_SPLINE_TRIPLE(0, 2, 0)
KY_VOXEL_SPLINE_TRIPLE(0, 2, 1) KY_VOXEL_SPLINE_TRIPLE(0, 2, 2) KY_VOXEL_SPLINE_TRIPLE(1, 0, 2)
KY_VOXEL_SPLINE_TRIPLE(1, 1, 2) KY_VOXEL_SPLINE_TRIPLE(1, 2, 0) KY_VOXEL_SPLINE_TRIPLE(1, 2, 1)
KY_VOXEL_SPLINE_TRIPLE(1, 2, 2) KY_VOXEL_SPLINE_TRIPLE(2, 0, 0) KY_VOXEL_SPLINE_TRIPLE(2, 0, 1)
KY_VOXEL_SPLINE_TRIPLE(2, 0, 2) KY_VOXEL_SPLINE_TRIPLE(2, 1, 0) KY_VOXEL_SPLINE_TRIPLE(2, 1, 1)
KY_VOXEL_SPLINE_TRIPLE(2, 1, 2) KY_VOXEL_SPLINE_TRIPLE(2, 2, 0) KY_VOXEL_SPLINE_TRIPLE(2, 2, 1)
KY_VOXEL_SPLINE_TRIPLE(2, 2, 2)
// clang-format on
#undef KY_VOXEL_SPLINE_TRIPLE
                        KY_VOXEL_CREATOR_INSTANTIATE(unsigned short, unsigned short)
                            KY_VOXEL_CREATOR_INSTANTIATE(unsigned short, double)

}  // namespace Ky::detail
