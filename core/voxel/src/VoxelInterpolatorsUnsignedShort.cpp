// The interpolators and factories of the unsigned short element types.
#include "VoxelInterpolatorInstantiation.h"

namespace Ky::detail {

KY_VOXEL_FOR_CHANNELS(KY_VOXEL_INTERPOLATORS_INSTANTIATE, unsigned short)

}  // namespace Ky::detail
