// The interpolators and factories of the float element types.
#include "VoxelInterpolatorInstantiation.h"

namespace Ky::detail {

KY_VOXEL_FOR_CHANNELS(KY_VOXEL_INTERPOLATORS_INSTANTIATE, float)

// The double line of the kernels that mix modes.
template class OneAxisVoxelInterpolatorBase<double, double>;
template class OneAxisVoxelInterpolator<double, double, 1>;
}  // namespace Ky::detail
