#pragma once
// Folds the channels of one voxel element into one value of its own type, for colour-table lookups. The base
// takes channel 0; the voxel user interface derives selecting and weighting blenders.
#include <cstdint>

#include "kyrender/VoxelTypes.h"

namespace Ky {

class VoxelElementBlender {
public:
    virtual ~VoxelElementBlender() = default;
    // Changes of the blender's own settings; 0 in the base.
    virtual std::uint64_t GetChangedCount() const;

    // One overload per element type, N from 16 down to 1 and for each N float, unsigned short, unsigned char:
    // the order of the slots is part of the interface the slice kernels call through.
#define KY_BLENDER_SLOTS(N)                                                             \
    virtual float Blend(const VoxelElement<float, N>& element) const;                   \
    virtual unsigned short Blend(const VoxelElement<unsigned short, N>& element) const; \
    virtual unsigned char Blend(const VoxelElement<unsigned char, N>& element) const;
    KY_BLENDER_SLOTS(16)
    KY_BLENDER_SLOTS(15)
    KY_BLENDER_SLOTS(14)
    KY_BLENDER_SLOTS(13)
    KY_BLENDER_SLOTS(12)
    KY_BLENDER_SLOTS(11)
    KY_BLENDER_SLOTS(10)
    KY_BLENDER_SLOTS(9)
    KY_BLENDER_SLOTS(8)
    KY_BLENDER_SLOTS(7)
    KY_BLENDER_SLOTS(6)
    KY_BLENDER_SLOTS(5)
    KY_BLENDER_SLOTS(4)
    KY_BLENDER_SLOTS(3)
    KY_BLENDER_SLOTS(2)
    KY_BLENDER_SLOTS(1)
#undef KY_BLENDER_SLOTS

protected:
    // The base rule of every overload.
    template <class T, std::size_t N>
    static T FirstChannel(const VoxelElement<T, N>& element)
    {
        if constexpr (N == 1)
            return element;
        else
            return element[0];
    }
};

}  // namespace Ky
