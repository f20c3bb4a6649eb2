// Upsampling of the volumes of unsigned char channels, one to sixteen: result worker, scale driver,
// axis pass with its linear and spline loops.
#include "IncreaseVoxelImpl.h"

namespace Ky {

KY_VOXEL_FOR_CHANNELS(KY_INCREASE_VOXEL_INSTANTIATE, unsigned char)

}  // namespace Ky
