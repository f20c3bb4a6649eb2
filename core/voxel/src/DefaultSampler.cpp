// The dense volume sampler for the 48 element types.
#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <stdexcept>

#include "kyvoxel/DefaultSampler.h"

namespace Ky {

template <class E>
DefaultSampler<boost::multi_array<E, 3>>::DefaultSampler(const boost::multi_array<E, 3>& volume)
    : m_extents{boost::numeric_cast<int>(volume.shape()[0]), boost::numeric_cast<int>(volume.shape()[1]),
                boost::numeric_cast<int>(volume.shape()[2])},
      m_sliceSize(m_extents[0] * m_extents[1]),
      m_data(volume.origin())
{
}

template <class E>
E DefaultSampler<boost::multi_array<E, 3>>::Sampling(std::array<int, 3>& position) const
{
    // Below the grid reads the first voxel, beyond it the last; an empty volume has neither.
    if (m_sliceSize == 0 || m_extents[2] == 0) throw std::runtime_error("empty voxel");
    std::int64_t c[3];
    for (int i = 0; i < 3; ++i) c[i] = std::clamp<std::int64_t>(position[i], 0, m_extents[i] - 1);
    return Sampling(static_cast<std::uint64_t>(c[2] * m_sliceSize + c[1] * m_extents[0] + c[0]));
}

#define KY_DEFAULT_SAMPLER_INSTANCE(T, N) template class DefaultSampler<boost::multi_array<VoxelElement<T, N>, 3>>;
KY_VOXEL_FOR_ALL(KY_DEFAULT_SAMPLER_INSTANCE)
#undef KY_DEFAULT_SAMPLER_INSTANCE

}  // namespace Ky
