#pragma once
// A weighted sum of the channels of a voxel element about an offset value, brought back into the range of the
// element's type.
#include <array>
#include <cstddef>
#include <cstdint>

#include "kyrender/VoxelElementBlender.h"

namespace Ky {

class VoxelElementBlenderWeightChannel : public VoxelElementBlender {
public:
    VoxelElementBlenderWeightChannel() = default;
    ~VoxelElementBlenderWeightChannel() override = default;

    void SetWeights(const std::array<float, 16>& weights);
    void SetOffset(unsigned short offset);
    const std::array<float, 16>& GetWeights() const { return m_weights; }
    unsigned short GetOffset() const { return m_offset; }
    float GetBias() const { return m_bias; }
    std::uint64_t GetChangedCount() const override { return m_changed_count; }

#define KY_WEIGHT_BLENDER_DECLARE(T, N) T Blend(const VoxelElement<T, N>& element) const override;
    KY_VOXEL_FOR_ALL(KY_WEIGHT_BLENDER_DECLARE)
#undef KY_WEIGHT_BLENDER_DECLARE

private:
    template <class T, std::size_t N>
    T Weigh(const VoxelElement<T, N>& element) const;
    // The bias uses all sixteen weights, also those of channels an element lacks.
    void UpdateBias();

    std::array<float, 16> m_weights{};
    unsigned short m_offset = 0;
    float m_bias = 0.0f;
    std::uint64_t m_changed_count = 0;
};

}  // namespace Ky
