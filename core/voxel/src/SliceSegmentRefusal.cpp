// The refusal of segment volumes whose elements are no segment ids.
#include <stdexcept>

#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/SliceSegmentSetup.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky {

void ThrowUnsupportedSegmentType()
{
    throw std::runtime_error("unsupported segment type");
}

namespace detail {

void RefuseSegmentVolume(const KyaAnyVoxel& segments)
{
    // The cast to the typed class comes first, as for the volumes that are sliced.
    DispatchVoxel(segments, [](const auto& typed) { SliceWithSegmentVolume(typed.GetArray()); });
    ThrowUnsupportedSegmentType();
}

}  // namespace detail

}  // namespace Ky
