/*
 * Implements each Blend overload through one template that picks a single channel.
 */
#include "VoxelElementBlenderSelectChannel.h"

namespace Ky {

template <class T, std::size_t N>
T VoxelElementBlenderSelectChannel::Select(const VoxelElement<T, N>& element) const
{
    // A one-channel element converts straight to T, so m_channel plays no part. Otherwise channel
    // 2 gives element[2] of four channels but element[0] of two.
    if constexpr (N == 1)
        return element;
    else
        // A channel the element lacks would read past it: channel 0 stands in.
        return element[m_channel < N ? m_channel : 0];
}

#define KY_SELECT_BLENDER_DEFINE(T, N)                                                 \
    T VoxelElementBlenderSelectChannel::Blend(const VoxelElement<T, N>& element) const \
    {                                                                                  \
        return Select<T, N>(element);                                                  \
    }
KY_VOXEL_FOR_ALL(KY_SELECT_BLENDER_DEFINE)
#undef KY_SELECT_BLENDER_DEFINE

}  // namespace Ky
