// The volume-type dispatch of grayscale and colour slices: from the common volume interface to the setup of
// its element type and channel count.
#include <type_traits>

#include "kymodel/KymRasterImage3D.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/SliceVolumeSetup.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky {

template <class Out>
void SliceVolumeTypeDispatch(const KyaAnyVoxel& volume, const SliceVolumeVisitor<Out>& visitor)
{
    detail::DispatchVoxel(volume, [&](const auto& typed) {
        using Voxel = std::decay_t<decltype(typed)>;
        SliceVolumeSetup<typename Voxel::value_type, Voxel::channels, Out>(*visitor.creator, *visitor.request,
                                                                           typed.GetArray(), visitor.image);
    });
}

template void SliceVolumeTypeDispatch<Gray>(const KyaAnyVoxel&, const SliceVolumeVisitor<Gray>&);
template void SliceVolumeTypeDispatch<Color>(const KyaAnyVoxel&, const SliceVolumeVisitor<Color>&);

}  // namespace Ky
