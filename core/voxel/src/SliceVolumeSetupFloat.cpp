// The grayscale and colour per-volume setups and segment-type dispatches of the float volumes.
#include "SliceSetupImpl.h"

namespace Ky {

#define KY_SETUP(T, N) KY_SLICE_VOLUME_SETUP_INSTANCE(T, N, Gray) KY_SLICE_VOLUME_SETUP_INSTANCE(T, N, Color)
KY_VOXEL_FOR_CHANNELS(KY_SETUP, float)
#undef KY_SETUP

}  // namespace Ky
