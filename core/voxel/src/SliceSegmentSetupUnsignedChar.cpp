// The grayscale and colour segment slice setups of the unsigned char volumes, for byte and word ids.
#include "SliceSetupImpl.h"

namespace Ky {

#define KY_SETUP(T, N) KY_SLICE_SEGMENT_SETUP_INSTANCE(T, N, Gray) KY_SLICE_SEGMENT_SETUP_INSTANCE(T, N, Color)
KY_VOXEL_FOR_CHANNELS(KY_SETUP, unsigned char)
#undef KY_SETUP

}  // namespace Ky
