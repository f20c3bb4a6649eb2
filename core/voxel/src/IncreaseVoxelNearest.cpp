// The nearest-neighbour passes, one per element size: each serves every voxel type of its size.
#include "IncreaseVoxelAxisLoops.h"

namespace Ky {

#define KY_NEAREST_PASS_INSTANTIATE(S)                                                                      \
    template void IncreaseVoxelAxisNearestBytes<S>(const detail::VoxelBytes<S>*, const std::size_t*,        \
                                                   detail::VoxelBytes<S>*, const std::size_t*, std::size_t, \
                                                   std::size_t, const std::size_t*);                        \
    template void IncreaseVoxelNearestBytesAxes<S>(const detail::VoxelBytes<S>*, const std::size_t*,        \
                                                   detail::VoxelBytes<S>*, const std::size_t*);
KY_VOXEL_FOR_ELEMENT_SIZES(KY_NEAREST_PASS_INSTANTIATE)

}  // namespace Ky
