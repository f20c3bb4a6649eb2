// The grayscale and colour per-volume setups and segment-type dispatches of the unsigned short volumes, and
// the identifier slice of an unsigned short segment volume.
#include "SliceSetupImpl.h"

namespace Ky {

#define KY_SETUP(T, N) KY_SLICE_VOLUME_SETUP_INSTANCE(T, N, Gray) KY_SLICE_VOLUME_SETUP_INSTANCE(T, N, Color)
KY_VOXEL_FOR_CHANNELS(KY_SETUP, unsigned short)
#undef KY_SETUP

template void SliceVolumeWithoutSegment<unsigned short, 1, UInt16>(const KyaRasterSliceImageCreator&, Params&,
                                                                   const boost::multi_array<unsigned short, 3>&,
                                                                   const NoSegment*);

}  // namespace Ky
