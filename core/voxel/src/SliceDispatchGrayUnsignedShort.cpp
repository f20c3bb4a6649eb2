// The grayscale slice dispatchers of the two-byte volumes, 1 to 16 channels, with and without segments.
#include "SliceKernel.h"

namespace Ky {

#define KY_SLICE_GRAY(T, N) KY_SLICE_DISPATCH_VOLUME(T, N, Gray)
KY_VOXEL_FOR_CHANNELS(KY_SLICE_GRAY, unsigned short)
#undef KY_SLICE_GRAY

}  // namespace Ky
