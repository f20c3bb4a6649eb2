// The volumes of unsigned short channels, one to sixteen.
#include "KyaVoxelImpl.h"

namespace Ky {

KY_VOXEL_FOR_CHANNELS(KY_VOXEL_INSTANTIATE, unsigned short)

}  // namespace Ky
