// The volumes of float channels, one to sixteen.
#include "KyaVoxelImpl.h"

namespace Ky {

KY_VOXEL_FOR_CHANNELS(KY_VOXEL_INSTANTIATE, float)

}  // namespace Ky
