// The trilinear rows of volumes of four to sixteen channels (float, unsigned char, unsigned short):
// the taps and weights of each point found once for all channels, the channels blended four lanes
// at a time in double with the kernel's stages and conversions (lane k is channel k of SamplePoint,
// bit for bit). Built for AVX2 only, which holds a lane group in one register; without it rows go
// point by point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <immintrin.h>

#include "kyfoundation/CpuFeatures.h"
#include "kyvoxel/VoxelInterpolatorImpl.h"

namespace Ky::detail {

bool LinearFloatRowsAvailable()
{
    return HasAvx2();
}

}  // namespace Ky::detail

// Only this file's own functions lie in the region: an inline function of a shared header
// compiled here could be the copy the linker keeps for every caller. (The headers the taps need
// are included above, outside it.)
// clang ignores GCC's target pragma; its attribute pragma makes the same region.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "LinearRowTaps.h"

namespace Ky::detail {
namespace {

// Four channels of a cell as doubles (exact).
KY_VOXEL_INLINE __m256d Widen(const float* p)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}

KY_VOXEL_INLINE __m256d Widen(const unsigned char* p)
{
    std::int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}

KY_VOXEL_INLINE __m256d Widen(const unsigned short* p)
{
    std::int64_t words;
    std::memcpy(&words, p, sizeof words);
    return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_cvtsi64_si128(words)));
}

// Four channels of an integer stage result: ConvertChannel's values, kept as doubles (exact).
struct IntegerStage {
    __m256d v;
};

KY_VOXEL_INLINE __m256d Widen(__m128 v)
{
    return _mm256_cvtps_pd(v);
}

KY_VOXEL_INLINE __m256d Widen(IntegerStage stage)
{
    return stage.v;
}

// (1 - t) * a + t * b lane by lane: two rounded products, one sum, then the nearest float, or for
// integer channels ConvertChannel.
template <class T>
KY_VOXEL_INLINE auto Blend(__m256d a, __m256d b, __m256d s, __m256d t)
{
    const __m256d sum = _mm256_add_pd(_mm256_mul_pd(s, a), _mm256_mul_pd(t, b));
    if constexpr (std::is_same_v<T, float>)
        return _mm256_cvtpd_ps(sum);
    else
        return IntegerStage{Round<T>(sum)};
}

// Four integer channels into the cell at `to`.
template <class T>
KY_VOXEL_INLINE void StoreChannels(T* to, IntegerStage stage)
{
    const __m128i whole = _mm256_cvttpd_epi32(stage.v);
    const __m128i words = _mm_packus_epi32(whole, whole);
    if constexpr (sizeof(T) == 1) {
        const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(to, &bytes, sizeof bytes);
    } else {
        const std::int64_t pairs = _mm_cvtsi128_si64(words);
        std::memcpy(to, &pairs, sizeof pairs);
    }
}

// Rows of at least this many output bytes are stored past the caches.
constexpr std::size_t kStreamedRowBytes = 8192;

// Four points of a row: whether each lies inside, its taps and weights, and the cell a few points
// ahead of it, fetched early (the row crosses the volume's rows at a slant, which the processor's
// own prefetching does not follow).
struct PointBlock {
    alignas(32) double sx[4], tx[4], sy[4], ty[4], sz[4], tz[4];
    alignas(16) std::int32_t xa[4], xb[4], y0[4], y1[4], z0[4], z1[4], px[4], py[4], pz[4];
    int inside;
};

KY_VOXEL_INLINE void StoreTaps(const AxisTaps& taps, double* s, double* t, std::int32_t* first, std::int32_t* second)
{
    _mm256_store_pd(t, taps.t);
    _mm256_store_pd(s, _mm256_sub_pd(_mm256_set1_pd(1.0), taps.t));
    _mm_store_si128(reinterpret_cast<__m128i*>(first), _mm256_cvttpd_epi32(taps.first));
    _mm_store_si128(reinterpret_cast<__m128i*>(second), _mm256_cvttpd_epi32(taps.second));
}

// Stream: the row's stores go past the caches.
template <class T, std::size_t N, bool Stream>
void SampleRow(const array<T, N>* data, const std::array<std::size_t, 3>& extents, ON_3dPoint q,
               const ON_3dVector& step, std::size_t count, const double* limit, array<T, N>* out)
{
    static_assert(N >= 4, "lane groups of four channels");
    static_assert(std::is_same_v<T, float> || !Stream, "integer cells are stored in place");
    constexpr std::size_t kGroups = (N + 3) / 4;
    const double nx = static_cast<double>(extents[0]), ny = static_cast<double>(extents[1]);
    const double nz = static_cast<double>(extents[2]);
    const auto rowStride = static_cast<std::int64_t>(extents[0]);
    const auto layerStride = static_cast<std::int64_t>(extents[0] * extents[1]);
    const __m256d limitX = _mm256_set1_pd(nx - 0.5);
    const __m256d high[3] = {_mm256_set1_pd(limit[0]), _mm256_set1_pd(limit[1]), _mm256_set1_pd(limit[2])};
    constexpr double kAhead = 12.0;
    const __m256d ahead[3] = {_mm256_set1_pd(kAhead * step.x - 0.5), _mm256_set1_pd(kAhead * step.y - 0.5),
                              _mm256_set1_pd(kAhead * step.z - 0.5)};
    const __m256d top[3] = {_mm256_set1_pd(std::max(nx - 2.0, 0.0)), _mm256_set1_pd(std::max(ny - 2.0, 0.0)),
                            _mm256_set1_pd(std::max(nz - 2.0, 0.0))};
    const std::int64_t rowBytes = rowStride * std::int64_t(sizeof(array<T, N>));
    const std::int64_t layerBytes = layerStride * std::int64_t(sizeof(array<T, N>));
    PointBlock block;
    // A row that keeps its z has the same z taps at every point.
    const bool zFixed = step.z == 0.0;
    if (zFixed) StoreTaps(OuterTaps(_mm256_set1_pd(q.z), nz), block.sz, block.tz, block.z0, block.z1);
    for (std::size_t i = 0; i < count; i += 4) {
        __m256d p[3];
        NextFourPoints(q, step, p);
        const __m256d inside = InsideLanes(p, high);
        block.inside = _mm256_movemask_pd(inside);
        StoreTaps(LineTaps(p[0], limitX), block.sx, block.tx, block.xa, block.xb);
        StoreTaps(OuterTaps(p[1], ny), block.sy, block.ty, block.y0, block.y1);
        if (!zFixed) StoreTaps(OuterTaps(p[2], nz), block.sz, block.tz, block.z0, block.z1);
        std::int32_t* fetch[3] = {block.px, block.py, block.pz};
        for (int a = 0; a < 3; ++a) {
            const __m256d cell =
                _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(p[a], ahead[a]), _mm256_setzero_pd()), top[a]);
            _mm_store_si128(reinterpret_cast<__m128i*>(fetch[a]), _mm256_cvttpd_epi32(cell));
        }

        const std::size_t points = std::min<std::size_t>(4, count - i);
        for (std::size_t j = 0; j < points; ++j) {
            const char* early =
                reinterpret_cast<const char*>(data + block.px[j] + block.py[j] * rowStride + block.pz[j] * layerStride);
            for (const std::int64_t offset : {std::int64_t(0), rowBytes, layerBytes, rowBytes + layerBytes}) {
                _mm_prefetch(early + offset, _MM_HINT_T0);
                _mm_prefetch(early + offset + 2 * sizeof(array<T, N>) - 1, _MM_HINT_T0);
            }
            T* result = out[i + j].elems;
            if (!(block.inside >> j & 1)) {
                if constexpr (Stream) {
                    for (std::size_t g = 0; g < kGroups; ++g)
                        _mm_stream_ps(result + (4 * g + 4 <= N ? 4 * g : N - 4), _mm_setzero_ps());
                } else {
                    std::memset(result, 0, sizeof(T) * N);
                }
                continue;
            }
            const std::int64_t layer0 = block.z0[j] * layerStride, layer1 = block.z1[j] * layerStride;
            const std::int64_t line0 = block.y0[j] * rowStride, line1 = block.y1[j] * rowStride;
            const T* row00 = data[line0 + layer0].elems;
            const T* row10 = data[line1 + layer0].elems;
            const T* row01 = data[line0 + layer1].elems;
            const T* row11 = data[line1 + layer1].elems;
            const auto a = static_cast<std::int64_t>(block.xa[j]) * static_cast<std::int64_t>(N);
            const auto b = static_cast<std::int64_t>(block.xb[j]) * static_cast<std::int64_t>(N);
            const __m256d sx = _mm256_broadcast_sd(block.sx + j), wx = _mm256_broadcast_sd(block.tx + j);
            const __m256d sy = _mm256_broadcast_sd(block.sy + j), wy = _mm256_broadcast_sd(block.ty + j);
            const __m256d sz = _mm256_broadcast_sd(block.sz + j), wz = _mm256_broadcast_sd(block.tz + j);
            // Stage by stage over all groups: each stage's blends are independent of one another,
            // so the processor need not wait out one group's chain of dependent steps.
            const auto offset = [](std::size_t g) { return 4 * g + 4 <= N ? 4 * g : N - 4; };
            using Stage = decltype(Blend<T>(sx, sx, sx, sx));
            Stage stageX[kGroups][4], stageY[kGroups][2];
            for (std::size_t g = 0; g < kGroups; ++g) {
                const std::size_t o = offset(g);
                stageX[g][0] = Blend<T>(Widen(row00 + a + o), Widen(row00 + b + o), sx, wx);
                stageX[g][1] = Blend<T>(Widen(row10 + a + o), Widen(row10 + b + o), sx, wx);
                stageX[g][2] = Blend<T>(Widen(row01 + a + o), Widen(row01 + b + o), sx, wx);
                stageX[g][3] = Blend<T>(Widen(row11 + a + o), Widen(row11 + b + o), sx, wx);
            }
            for (std::size_t g = 0; g < kGroups; ++g) {
                stageY[g][0] = Blend<T>(Widen(stageX[g][0]), Widen(stageX[g][1]), sy, wy);
                stageY[g][1] = Blend<T>(Widen(stageX[g][2]), Widen(stageX[g][3]), sy, wy);
            }
            for (std::size_t g = 0; g < kGroups; ++g) {
                const auto z = Blend<T>(Widen(stageY[g][0]), Widen(stageY[g][1]), sz, wz);
                if constexpr (Stream)
                    _mm_stream_ps(result + offset(g), z);
                else if constexpr (std::is_same_v<T, float>)
                    _mm_storeu_ps(result + offset(g), z);
                else
                    StoreChannels(result + offset(g), z);
            }
        }
    }
    // Streamed stores are ordered before whatever the thread does next.
    if constexpr (Stream) _mm_sfence();
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

template <std::size_t N>
void SampleLinearFloatRow(const array<float, N>* data, const std::array<std::size_t, 3>& extents,
                          const ON_3dPoint& start, const ON_3dVector& step, std::size_t count, const double* limit,
                          array<float, N>* out)
{
    // Long rows of a pass over a volume go past the caches (no line is read before it is written)
    // when every group's store lands on a 16-byte boundary.
    if constexpr (N % 4 == 0) {
        if (count * sizeof(array<float, N>) >= kStreamedRowBytes && reinterpret_cast<std::uintptr_t>(out) % 16 == 0)
            return SampleRow<float, N, true>(data, extents, start, step, count, limit, out);
    }
    SampleRow<float, N, false>(data, extents, start, step, count, limit, out);
}

template <class T, std::size_t N>
void SampleLinearIntegerRow(const array<T, N>* data, const std::array<std::size_t, 3>& extents, const ON_3dPoint& start,
                            const ON_3dVector& step, std::size_t count, const double* limit, array<T, N>* out)
{
    SampleRow<T, N, false>(data, extents, start, step, count, limit, out);
}

#define KY_LINEAR_FLOAT_ROW_INSTANTIATE(N)                                                                   \
    template void SampleLinearFloatRow<N>(const array<float, N>*, const std::array<std::size_t, 3>&,         \
                                          const ON_3dPoint&, const ON_3dVector&, std::size_t, const double*, \
                                          array<float, N>*);
#define KY_LINEAR_INTEGER_ROW_INSTANTIATE(T, N)                                                                   \
    template void SampleLinearIntegerRow<T, N>(const array<T, N>*, const std::array<std::size_t, 3>&,             \
                                               const ON_3dPoint&, const ON_3dVector&, std::size_t, const double*, \
                                               array<T, N>*);
#define KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(N) \
    KY_LINEAR_FLOAT_ROW_INSTANTIATE(N)         \
    KY_LINEAR_INTEGER_ROW_INSTANTIATE(unsigned char, N) KY_LINEAR_INTEGER_ROW_INSTANTIATE(unsigned short, N)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(4)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(5)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(6)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(7)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(8)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(9)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(10)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(11)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(12)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(13)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(14)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(15)
KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL(16)
#undef KY_LINEAR_FLOAT_ROW_INSTANTIATE_ALL
#undef KY_LINEAR_INTEGER_ROW_INSTANTIATE
#undef KY_LINEAR_FLOAT_ROW_INSTANTIATE

}  // namespace Ky::detail
