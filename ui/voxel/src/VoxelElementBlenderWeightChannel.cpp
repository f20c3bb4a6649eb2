/*
 * Blends a voxel's channels as a weighted sum plus a bias that the setters compute in advance, so
 * that Blend does no more than add, clamp and round.
 */
#include "VoxelElementBlenderWeightChannel.h"

#include <cmath>
#include <type_traits>

namespace Ky {

void VoxelElementBlenderWeightChannel::SetWeights(const std::array<float, 16>& weights)
{
    ++m_changed_count;
    m_weights = weights;
    UpdateBias();
}

void VoxelElementBlenderWeightChannel::SetOffset(unsigned short offset)
{
    ++m_changed_count;
    m_offset = offset;
    UpdateBias();
}

// Makes the sum equal offset + Σ w·(value − offset). With weights 0.5 and 0.25 and offset 100, s
// is -0.25 and the bias 25; the element (120, 100) gives 25 + 60 + 25 = 110.
void VoxelElementBlenderWeightChannel::UpdateBias()
{
    float s = -1.0f;
    for (float w : m_weights) s += w;
    m_bias = -s * float(m_offset);
}

template <class T, std::size_t N>
T VoxelElementBlenderWeightChannel::Weigh(const VoxelElement<T, N>& element) const
{
    float r = m_bias;
    if constexpr (N == 1) {
        r += m_weights[0] * float(element);
    } else {
        for (std::size_t i = 0; i < N; ++i) r += m_weights[i] * float(element[i]);
    }
    if constexpr (std::is_same_v<T, float>) {
        return r;
    } else {
        // Clamped before rounding so that the cast to T cannot wrap: for unsigned char, 300 gives
        // 255, -4 gives 0 and 12.5 rounds to 13.
        constexpr float limit = std::is_same_v<T, unsigned char> ? 255.0f : 65535.0f;
        if (r < 0) return 0;
        if (r > limit) return T(limit);
        return T(std::lroundf(r));
    }
}

#define KY_WEIGHT_BLENDER_DEFINE(T, N)                                                 \
    T VoxelElementBlenderWeightChannel::Blend(const VoxelElement<T, N>& element) const \
    {                                                                                  \
        return Weigh<T, N>(element);                                                   \
    }
KY_VOXEL_FOR_ALL(KY_WEIGHT_BLENDER_DEFINE)
#undef KY_WEIGHT_BLENDER_DEFINE

}  // namespace Ky
