// The colour slice dispatchers of the two-byte volumes, 1 to 16 channels, with and without segments.
#include "SliceKernel.h"

namespace Ky {

#define KY_SLICE_COLOR(T, N) KY_SLICE_DISPATCH_VOLUME(T, N, Color)
KY_VOXEL_FOR_CHANNELS(KY_SLICE_COLOR, unsigned short)
#undef KY_SLICE_COLOR

}  // namespace Ky
