// The block reduction of every voxel type: per-type result, array reduction and the parallel
// block loop.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "kyvoxel/ReduceVoxel.h"
#include "kyvoxel/VoxelInterpolator.h"

namespace Ky {

namespace {

// lroundf of a mean of non-negative channels, held at the channel's top: a block of 509 voxels
// of 65535 has the single-precision mean 65535.5.
template <class C>
KY_VOXEL_INLINE C RoundMean(float mean)
{
    if constexpr (std::is_floating_point_v<C>) {
        return mean;
    } else {
        constexpr float top = static_cast<float>(std::numeric_limits<C>::max());
        if (!(mean < top)) return std::numeric_limits<C>::max();
        if (!(mean > 0.0f)) return 0;
        // Half away from zero: the fraction after truncation is exact below 2^24.
        const auto whole = static_cast<std::int32_t>(mean);
        return static_cast<C>(whole + (mean - static_cast<float>(whole) >= 0.5f ? 1 : 0));
    }
}

// The block loop on the channels of any element: one instance per channel type, the element
// being `channels` values side by side (one loop for the 16 channel counts keeps the library small;
// the loop is bound by memory, not by the count loop).
template <class C>
void ReduceChannelBlocks(const C* source, const std::array<std::size_t, 3>& sourceExtents, C* result,
                         const std::array<std::size_t, 3>& resultExtents, bool first,
                         const std::array<std::size_t, 3>& factors, std::size_t channels)
{
    const std::size_t sRow = sourceExtents[0] * channels, sSlice = sourceExtents[0] * sourceExtents[1] * channels;
    const std::size_t rx = resultExtents[0], ry = resultExtents[1];
    const std::size_t rRow = rx * channels, rSlice = rx * ry * channels;
    const std::size_t fx = factors[0], fy = factors[1], fz = factors[2];
    const float reciprocal = 1.0f / static_cast<float>(fx * fy * fz);
    const auto rz = static_cast<std::int64_t>(resultExtents[2]);
    if (rz < 1) return;
#pragma omp parallel for schedule(static)
    for (std::int64_t z = 0; z < rz; ++z) {
        const C* sourceSlice = source + static_cast<std::size_t>(z) * fz * sSlice;
        C* resultSlice = result + static_cast<std::size_t>(z) * rSlice;
        for (std::size_t y = 0; y < ry; ++y) {
            const C* blockRow = sourceSlice + y * fy * sRow;
            C* out = resultSlice + y * rRow;
            if (first) {
                for (std::size_t x = 0; x < rx; ++x)
                    std::memcpy(out + x * channels, blockRow + x * fx * channels, channels * sizeof(C));
                continue;
            }
            for (std::size_t x = 0; x < rx; ++x, out += channels) {
                const C* corner = blockRow + x * fx * channels;
                // Every channel adds its own voxels in block order: z, then y, then x.
                float sum[16] = {};
                for (std::size_t k = 0; k < fz; ++k)
                    for (std::size_t j = 0; j < fy; ++j) {
                        const C* run = corner + k * sSlice + j * sRow;
                        for (std::size_t i = 0; i < fx; ++i, run += channels)
                            for (std::size_t c = 0; c < channels; ++c) sum[c] += static_cast<float>(run[c]);
                    }
                for (std::size_t c = 0; c < channels; ++c) out[c] = RoundMean<C>(sum[c] * reciprocal);
            }
        }
    }
}

}  // namespace

template <class E>
void ReduceVoxelBlocks(const E* source, const std::array<std::size_t, 3>& sourceExtents, E* result,
                       const std::array<std::size_t, 3>& resultExtents, bool first,
                       const std::array<std::size_t, 3>& factors)
{
    using Traits = detail::VoxelElementTraits<E>;
    static_assert(sizeof(E) == Traits::N * sizeof(typename Traits::Channel) && Traits::N <= 16);
    using C = typename Traits::Channel;
    ReduceChannelBlocks(reinterpret_cast<const C*>(source), sourceExtents, reinterpret_cast<C*>(result), resultExtents,
                        first, factors, Traits::N);
}

std::array<std::size_t, 3> ReducedExtents(const std::array<std::size_t, 3>& extents,
                                          const std::array<std::size_t, 3>& factors)
{
    if (std::min({factors[0], factors[1], factors[2]}) == 0) throw std::runtime_error("invalid scale");
    return {extents[0] / factors[0], extents[1] / factors[1], extents[2] / factors[2]};
}

template <class E>
void ReduceVoxelArray(const boost::multi_array<E, 3>& source, boost::multi_array<E, 3>& result, bool first,
                      const std::array<std::size_t, 3>& factors)
{
    const std::array<std::size_t, 3> sourceExtents = {source.shape()[0], source.shape()[1], source.shape()[2]};
    const std::array<std::size_t, 3> resultExtents = ReducedExtents(sourceExtents, factors);
    result.resize(boost::extents[resultExtents[0]][resultExtents[1]][resultExtents[2]]);
    ReduceVoxelBlocks<E>(source.data(), sourceExtents, result.data(), resultExtents, first, factors);
}

// The steps of ReduceVoxelArray, with the volume's own Resize.
template <class T, std::size_t N>
void ReduceVoxelResult(ReduceVoxelRequest& request, const typename KyaVoxel<T, N>::array_type& source)
{
    std::shared_ptr<KyaVoxel<T, N>> result = MakeVoxel<T, N>();
    const std::array<std::size_t, 3> sourceExtents = {source.shape()[0], source.shape()[1], source.shape()[2]};
    const std::array<std::size_t, 3> resultExtents = ReducedExtents(sourceExtents, request.factors);
    result->Resize(resultExtents);
    ReduceVoxelBlocks<VoxelElement<T, N>>(source.data(), sourceExtents, result->GetArray().data(), resultExtents,
                                          request.flag, request.factors);
    request.result = std::move(result);
}

#define KY_REDUCE_VOXEL_INSTANTIATE(T, N)                                                                             \
    template void ReduceVoxelResult<T, N>(ReduceVoxelRequest&, const KyaVoxel<T, N>::array_type&);                    \
    template void ReduceVoxelBlocks<VoxelElement<T, N>>(const VoxelElement<T, N>*, const std::array<std::size_t, 3>&, \
                                                        VoxelElement<T, N>*, const std::array<std::size_t, 3>&, bool, \
                                                        const std::array<std::size_t, 3>&);
KY_VOXEL_FOR_ALL(KY_REDUCE_VOXEL_INSTANTIATE)
#define KY_REDUCE_VOXEL_ARRAY_INSTANTIATE(E)                                                            \
    template void ReduceVoxelArray<E>(const boost::multi_array<E, 3>&, boost::multi_array<E, 3>&, bool, \
                                      const std::array<std::size_t, 3>&);
KY_REDUCE_VOXEL_ARRAY_INSTANTIATE(unsigned char)
KY_REDUCE_VOXEL_ARRAY_INSTANTIATE(unsigned short)

}  // namespace Ky
