/*
 * Holds a channel number and a change count, and declares one Blend override per element type and
 * channel count, since a virtual function cannot be a template.
 */
#pragma once
// Passes one chosen channel of a voxel element through unchanged.
#include <cstddef>
#include <cstdint>

#include "kyrender/VoxelElementBlender.h"

namespace Ky {

class VoxelElementBlenderSelectChannel : public VoxelElementBlender {
public:
    VoxelElementBlenderSelectChannel() = default;
    ~VoxelElementBlenderSelectChannel() override = default;

    void SetChannel(size_t channel)
    {
        // Counts calls, not differences: setting the same channel again still raises the value
        // GetChangedCount reports.
        ++m_changed_count;
        m_channel = channel;
    }
    size_t GetChannel() const { return m_channel; }
    std::uint64_t GetChangedCount() const override { return m_changed_count; }

#define KY_SELECT_BLENDER_DECLARE(T, N) T Blend(const VoxelElement<T, N>& element) const override;
    KY_VOXEL_FOR_ALL(KY_SELECT_BLENDER_DECLARE)
#undef KY_SELECT_BLENDER_DECLARE

private:
    template <class T, std::size_t N>
    T Select(const VoxelElement<T, N>& element) const;

    size_t m_channel = 0;
    std::uint64_t m_changed_count = 0;
};

}  // namespace Ky
