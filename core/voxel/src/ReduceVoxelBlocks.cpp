// The block reduction of every voxel type: per-type result, array reduction and the parallel
// block loop.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "VoxelGridStorage.h"
#include "kyfoundation/CpuFeatures.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kyvoxel/ReduceVoxel.h"
#include "kyvoxel/VoxelInterpolator.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define KY_REDUCE_BYTES_AVX2 1
#endif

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

// Adds one source row of `count` blocks of fx voxels to their sums, each block's row in registers,
// so every sum keeps the order z, y, x. FX is fx when known at compile time (0: read fx).
template <std::size_t FX, class E>
KY_VOXEL_INLINE void AddBlockRows(const E* run, std::size_t fx, std::size_t count, float* sums)
{
    using Traits = detail::VoxelElementTraits<E>;
    using C = typename Traits::Channel;
    constexpr std::size_t N = Traits::N;
    const std::size_t width = FX != 0 ? FX : fx;
    for (std::size_t x = 0; x < count; ++x) {
        const E* block = run + x * width;
        float acc[N];
        std::copy_n(sums + x * N, N, acc);
        for (std::size_t i = 0; i < width; ++i) {
            const C* channels = Traits::Channels(block[i]);
            for (std::size_t c = 0; c < N; ++c) acc[c] += static_cast<float>(channels[c]);
        }
        std::copy_n(acc, N, sums + x * N);
    }
}

#if defined(KY_REDUCE_BYTES_AVX2)
// Block sums of bytes in 16-bit lanes, for blocks of P = fx fy fz voxels with fx 1 or 2 and
// P * 255 < 2^15. Every partial sum of the float order (z, y, x) is then a whole number below
// 2^24, so each of its additions is exact and its sum is the integer sum, in whatever order that
// is formed; the lanes add the block's rows, each row's horizontal pairs first. The mean and its
// rounding below are RoundMean's, lane for lane.
bool WideByteBlocks(std::size_t fx, std::size_t blockVoxels)
{
    return HasAvx2() && (fx == 1 || fx == 2) && blockVoxels * 255 < 32768;
}

// RoundMean of eight sums times the reciprocal, as 32-bit lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RoundByteMeans8(__m128i sums, __m256 reciprocal)
{
    const __m256 m = _mm256_min_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(sums)), reciprocal),
                                   _mm256_set1_ps(255.0f));
    const __m256i whole = _mm256_cvttps_epi32(m);
    const __m256 up = _mm256_cmp_ps(_mm256_sub_ps(m, _mm256_cvtepi32_ps(whole)), _mm256_set1_ps(0.5f), _CMP_GE_OQ);
    return _mm256_sub_epi32(whole, _mm256_castps_si256(up));  // all-ones lanes are -1
}

// Means of the first count - count % 32 result voxels of a row: the number written.
[[gnu::target("avx2")]] std::size_t ReduceByteRowAvx2(const unsigned char* blockRow, std::size_t sRow,
                                                      std::size_t sSlice, std::size_t fx, std::size_t fy,
                                                      std::size_t fz, float reciprocal, unsigned char* out,
                                                      std::size_t count)
{
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256 scale = _mm256_set1_ps(reciprocal);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::size_t x = 0;
    for (; x + 32 <= count; x += 32) {
        // Result voxels x .. x + 15 in `low`, x + 16 .. x + 31 in `high`, in order.
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (std::size_t k = 0; k < fz; ++k)
            for (std::size_t j = 0; j < fy; ++j) {
                const unsigned char* row = blockRow + k * sSlice + j * sRow + x * fx;
                if (fx == 2) {
                    low = _mm256_add_epi16(
                        low, _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), ones));
                    high = _mm256_add_epi16(
                        high,
                        _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32)), ones));
                } else {
                    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
                    low = _mm256_add_epi16(low, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
                    high = _mm256_add_epi16(high, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
                }
            }
        // packs and packus interleave the 128-bit lanes by quadruples: the permutation restores them.
        const __m256i first = _mm256_packs_epi32(RoundByteMeans8(_mm256_castsi256_si128(low), scale),
                                                 RoundByteMeans8(_mm256_extracti128_si256(low, 1), scale));
        const __m256i second = _mm256_packs_epi32(RoundByteMeans8(_mm256_castsi256_si128(high), scale),
                                                  RoundByteMeans8(_mm256_extracti128_si256(high, 1), scale));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), bytes);
    }
    return x;
}
#endif

}  // namespace

template <class E>
void ReduceVoxelBlocks(const E* source, const std::array<std::size_t, 3>& sourceExtents, E* result,
                       const std::array<std::size_t, 3>& resultExtents, bool first,
                       const std::array<std::size_t, 3>& factors)
{
    using Traits = detail::VoxelElementTraits<E>;
    using C = typename Traits::Channel;
    constexpr std::size_t N = Traits::N;
    const std::size_t sRow = sourceExtents[0], sSlice = sourceExtents[0] * sourceExtents[1];
    const std::size_t rx = resultExtents[0], ry = resultExtents[1];
    const std::size_t rRow = rx, rSlice = rx * ry;
    const std::size_t fx = factors[0], fy = factors[1], fz = factors[2];
    const float reciprocal = 1.0f / static_cast<float>(fx * fy * fz);
    const auto rz = static_cast<std::int64_t>(resultExtents[2]);
    if (rz < 1) return;
    constexpr std::size_t kRun = 64;
    // Integer channels whose block sums stay below 2^24 add exactly in float, in any order: their
    // runs add whole source rows in integers first, then each voxel's fx columns.
    constexpr std::size_t kRowScalars = 64;
    const bool exact = std::is_integral_v<C> && fx * N <= kRowScalars &&
                       static_cast<double>(fx * fy * fz) * std::numeric_limits<C>::max() < 16777216.0;
    [[maybe_unused]] bool wideBytes = false;
#if defined(KY_REDUCE_BYTES_AVX2)
    if constexpr (std::is_same_v<E, unsigned char>) wideBytes = exact && WideByteBlocks(fx, fx * fy * fz);
#endif
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(sSlice * sourceExtents[2], Ky::Parallel::kCopyUnits))
    for (std::int64_t z = 0; z < rz; ++z) {
        const E* sourceSlice = source + static_cast<std::size_t>(z) * fz * sSlice;
        E* resultSlice = result + static_cast<std::size_t>(z) * rSlice;
        for (std::size_t y = 0; y < ry; ++y) {
            const E* blockRow = sourceSlice + y * fy * sRow;
            E* out = resultSlice + y * rRow;
            if (first) {
                for (std::size_t x = 0; x < rx; ++x) out[x] = blockRow[x * fx];
                continue;
            }
            if constexpr (std::is_integral_v<C>) {
                if (exact) {
                    std::size_t done = 0;
#if defined(KY_REDUCE_BYTES_AVX2)
                    if constexpr (std::is_same_v<E, unsigned char>)
                        if (wideBytes)
                            done = ReduceByteRowAvx2(blockRow, sRow, sSlice, fx, fy, fz, reciprocal, out, rx);
#endif
                    for (std::size_t x0 = done; x0 < rx; x0 += kRun) {
                        const std::size_t count = std::min(kRun, rx - x0), width = count * fx * N;
                        std::int32_t rows[kRun * kRowScalars];
                        std::fill_n(rows, width, 0);
                        for (std::size_t k = 0; k < fz; ++k)
                            for (std::size_t j = 0; j < fy; ++j) {
                                const C* run = Traits::Channels(blockRow[k * sSlice + j * sRow + x0 * fx]);
#pragma omp simd
                                for (std::size_t q = 0; q < width; ++q) rows[q] += static_cast<std::int32_t>(run[q]);
                            }
                        for (std::size_t x = 0; x < count; ++x) {
                            C* mean = Traits::Channels(out[x0 + x]);
                            for (std::size_t c = 0; c < N; ++c) {
                                std::int32_t sum = 0;
                                for (std::size_t i = 0; i < fx; ++i) sum += rows[(x * fx + i) * N + c];
                                mean[c] = RoundMean<C>(static_cast<float>(sum) * reciprocal);
                            }
                        }
                    }
                    continue;
                }
            }
            // Runs of result voxels side by side, each channel of each voxel with its own sum,
            // adding its block in the order z, then y, then x.
            for (std::size_t x0 = 0; x0 < rx; x0 += kRun) {
                const std::size_t count = std::min(kRun, rx - x0);
                float sums[kRun * N];
                std::fill_n(sums, count * N, 0.0f);
                for (std::size_t k = 0; k < fz; ++k)
                    for (std::size_t j = 0; j < fy; ++j) {
                        const E* run = blockRow + k * sSlice + j * sRow + x0 * fx;
                        switch (fx) {
                            case 1:
                                AddBlockRows<1>(run, 1, count, sums);
                                break;
                            case 2:
                                AddBlockRows<2>(run, 2, count, sums);
                                break;
                            case 4:
                                AddBlockRows<4>(run, 4, count, sums);
                                break;
                            default:
                                AddBlockRows<0>(run, fx, count, sums);
                                break;
                        }
                    }
                for (std::size_t x = 0; x < count; ++x) {
                    C* mean = Traits::Channels(out[x0 + x]);
                    for (std::size_t c = 0; c < N; ++c) mean[c] = RoundMean<C>(sums[x * N + c] * reciprocal);
                }
            }
        }
    }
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
    if (&result == &source) {
        // The blocks are read while other threads write: through a new array, then back into the one given.
        boost::multi_array<E, 3> reduced(std::array<std::size_t, 3>{}, boost::fortran_storage_order());
        detail::ReplaceVoxelGridCells(reduced, resultExtents, detail::VoxelGridFill::None);
        ReduceVoxelBlocks<E>(source.data(), sourceExtents, reduced.data(), resultExtents, first, factors);
        detail::ReplaceVoxelGridCells(result, resultExtents, detail::VoxelGridFill::None);
        std::copy(reduced.data(), reduced.data() + reduced.num_elements(), result.data());
        return;
    }
    detail::ReplaceVoxelGridCells(result, resultExtents, detail::VoxelGridFill::None);
    ReduceVoxelBlocks<E>(source.data(), sourceExtents, result.data(), resultExtents, first, factors);
}

// The steps of ReduceVoxelArray, with the volume's own Resize.
template <class T, std::size_t N>
void ReduceVoxelResult(ReduceVoxelRequest& request, const typename KyaVoxel<T, N>::array_type& source)
{
    std::shared_ptr<KyaVoxel<T, N>> result = MakeVoxel<T, N>();
    const std::array<std::size_t, 3> sourceExtents = {source.shape()[0], source.shape()[1], source.shape()[2]};
    const std::array<std::size_t, 3> resultExtents = ReducedExtents(sourceExtents, request.factors);
    result->ResizeForOverwrite(resultExtents);  // every block gives its voxel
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
