/*
 * Blends a voxel element by taking its first channel, with one overload generated per listed type;
 * the changed count stays 0, as Blend keeps no state.
 */
#include "kyrender/VoxelElementBlender.h"

namespace Ky {

std::uint64_t VoxelElementBlender::GetChangedCount() const
{
    return 0;
}

#define KY_BLENDER_DEFINE(T, N)                                           \
    T VoxelElementBlender::Blend(const VoxelElement<T, N>& element) const \
    {                                                                     \
        return FirstChannel<T, N>(element);                               \
    }
KY_VOXEL_FOR_ALL(KY_BLENDER_DEFINE)
#undef KY_BLENDER_DEFINE

}  // namespace Ky
