#pragma once
#include <cstdint>

#include "kyvoxel/VoxelSampler.h"

namespace Ky {

class KyaOctreeVoxel;
class KyvModelDrawer;

// The octree store's sampler of Morton-order ids: two cells get one id exactly when one leaf
// covers both (at the store's maximum depth).
class MortonOrderSampler final : public VoxelSampler<unsigned long long> {
public:
    explicit MortonOrderSampler(const KyaOctreeVoxel* store) : m_store(store) {}

    // Throws "octree store destroyed" once its store is gone, "empty octree" on an empty store.
    unsigned long long Sampling(std::uint64_t key) const override;
    unsigned long long Sampling(std::array<int, 3>& cell) const override;

    std::uint8_t GetDepth() const { return m_depth; }

private:
    friend class KyaOctreeVoxel;
    friend class KyvModelDrawer;  // sets the depth the octree lines are drawn at

    const KyaOctreeVoxel* m_store;
    std::uint8_t m_depth = 0;
};

}  // namespace Ky
