#pragma once
// Reads a dense volume array by linear element index or by voxel position.
#include <boost/multi_array.hpp>

#include <array>
#include <cstdint>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/VoxelSampler.h"

namespace Ky {

template <class Array>
class DefaultSampler;

// Borrows the array, which must outlive the sampler and keep x fastest (element (x, y, z) at
// x + y nx + z nx ny).
template <class E>
class DefaultSampler<boost::multi_array<E, 3>> final : public VoxelSampler<E> {
public:
    // An extent above 2^31 - 1 throws boost::numeric::positive_overflow.
    explicit DefaultSampler(const boost::multi_array<E, 3>& volume);

    // No bounds check: position images hold indices inside the volume.
    E Sampling(std::uint64_t index) const override { return m_data[index]; }
    // Each coordinate limited to [0, n - 1].
    E Sampling(std::array<int, 3>& position) const override;

    // Element (0, 0, 0) of the borrowed array.
    const E* GetData() const { return m_data; }
    // The borrowed array's extents (x, y, z).
    const std::array<std::int64_t, 3>& GetExtents() const { return m_extents; }

private:
    std::array<std::int64_t, 3> m_extents;
    std::int64_t m_sliceSize;
    const E* m_data;
};

#define KY_DEFAULT_SAMPLER_EXTERN(T, N) extern template class DefaultSampler<boost::multi_array<VoxelElement<T, N>, 3>>;
KY_VOXEL_FOR_ALL(KY_DEFAULT_SAMPLER_EXTERN)
#undef KY_DEFAULT_SAMPLER_EXTERN

}  // namespace Ky
