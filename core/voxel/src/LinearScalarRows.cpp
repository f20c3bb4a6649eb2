// The trilinear rows of single-channel volumes: four points of a row at a time, one point per lane,
// lane for lane SamplePoint's stages and conversions (saturation and rounding half away from zero
// for the integer types, the nearest float for float). Built for AVX2 only; LinearFloatRowsAvailable
// tells whether the processor has it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <immintrin.h>

#include "kyvoxel/VoxelInterpolatorImpl.h"

// Only this file's own functions lie in the region (the headers the taps need are included above).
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

// (1 - t) * a + t * b lane by lane: two rounded products, one sum, then the channel's rounding.
template <class T>
KY_VOXEL_INLINE __m256d Blend(__m256d a, __m256d b, __m256d s, __m256d t)
{
    return Round<T>(_mm256_add_pd(_mm256_mul_pd(s, a), _mm256_mul_pd(t, b)));
}

// A value of the volume as a 32-bit lane: integers by value, a float by its bits.
template <class T>
KY_VOXEL_INLINE std::int32_t Bits(T value)
{
    if constexpr (std::is_same_v<T, float>) {
        std::int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    } else {
        return value;
    }
}

// Four such lanes as doubles (exact).
template <class T>
KY_VOXEL_INLINE __m256d Widen(__m128i lanes)
{
    if constexpr (std::is_same_v<T, float>)
        return _mm256_cvtps_pd(_mm_castsi128_ps(lanes));
    else
        return _mm256_cvtepi32_pd(lanes);
}

// Four results (integral values within the type's range for the integer types) into `out`, the
// first `count` of them.
template <class T>
KY_VOXEL_INLINE void Store(__m256d v, std::size_t count, T* out)
{
    alignas(16) T values[16 / sizeof(T) < 4 ? 4 : 16 / sizeof(T)];
    if constexpr (std::is_same_v<T, float>) {
        _mm_store_ps(values, _mm256_cvtpd_ps(v));
    } else {
        const __m128i whole = _mm256_cvttpd_epi32(v);
        const __m128i narrow = _mm_packus_epi32(whole, whole);
        if constexpr (sizeof(T) == 1)
            _mm_store_si128(reinterpret_cast<__m128i*>(values), _mm_packus_epi16(narrow, narrow));
        else
            _mm_store_si128(reinterpret_cast<__m128i*>(values), narrow);
    }
    if (count == 4)
        std::memcpy(out, values, 4 * sizeof(T));
    else
        std::memcpy(out, values, count * sizeof(T));
}

KY_VOXEL_INLINE void StoreIndices(__m256d v, std::int32_t* to)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(to), _mm256_cvttpd_epi32(v));
}

template <class T>
void SampleRow(const T* data, const std::array<std::size_t, 3>& extents, ON_3dPoint q, const ON_3dVector& step,
               std::size_t count, const double* limit, T* out)
{
    const double ny = static_cast<double>(extents[1]), nz = static_cast<double>(extents[2]);
    const auto rowStride = static_cast<std::int64_t>(extents[0]);
    const auto layerStride = static_cast<std::int64_t>(extents[0] * extents[1]);
    const __m256d limitX = _mm256_set1_pd(static_cast<double>(extents[0]) - 0.5);
    const __m256d high[3] = {_mm256_set1_pd(limit[0]), _mm256_set1_pd(limit[1]), _mm256_set1_pd(limit[2])};
    const __m256d one = _mm256_set1_pd(1.0);
    // A row that keeps its z has the same z taps at every point.
    const bool zFixed = step.z == 0.0;
    const AxisTaps fixedZ = OuterTaps(_mm256_set1_pd(q.z), nz);
    for (std::size_t i = 0; i < count; i += 4) {
        __m256d p[3];
        NextFourPoints(q, step, p);
        const __m256d inside = InsideLanes(p, high);
        const std::size_t points = std::min<std::size_t>(4, count - i);
        if (_mm256_testz_pd(inside, inside)) {
            std::memset(static_cast<void*>(out + i), 0, points * sizeof(T));
            continue;
        }
        const AxisTaps tx = LineTaps(p[0], limitX);
        const AxisTaps ty = OuterTaps(p[1], ny);
        const AxisTaps tz = zFixed ? fixedZ : OuterTaps(p[2], nz);
        // Outside points, whose taps need not lie in the volume, read voxel 0.
        const auto held = [inside](__m256d v) { return _mm256_and_pd(v, inside); };
        alignas(16) std::int32_t xa[4], xb[4], y0[4], y1[4], z0[4], z1[4];
        StoreIndices(held(tx.first), xa);
        StoreIndices(held(tx.second), xb);
        StoreIndices(held(ty.first), y0);
        StoreIndices(held(ty.second), y1);
        StoreIndices(held(tz.first), z0);
        StoreIndices(held(tz.second), z1);
        // The eight corners of the four points, lane by lane into registers (a vector load of
        // scalar stores would wait for them): lines (y0, z0), (y1, z0), (y0, z1), (y1, z1), at the
        // first x tap, then at the second.
        __m128i corners[8];
        const auto lane = [&](auto k) {
            constexpr int K = decltype(k)::value;
            const std::int64_t line0 = y0[K] * rowStride, line1 = y1[K] * rowStride;
            const std::int64_t layer0 = z0[K] * layerStride, layer1 = z1[K] * layerStride;
            const T* lines[4] = {data + line0 + layer0, data + line1 + layer0, data + line0 + layer1,
                                 data + line1 + layer1};
#pragma GCC unroll 8
            for (int r = 0; r < 8; ++r) {
                const std::int32_t value = Bits(lines[r & 3][r < 4 ? xa[K] : xb[K]]);
                corners[r] = K == 0 ? _mm_cvtsi32_si128(value) : _mm_insert_epi32(corners[r], value, K);
            }
        };
        lane(std::integral_constant<int, 0>{});
        lane(std::integral_constant<int, 1>{});
        lane(std::integral_constant<int, 2>{});
        lane(std::integral_constant<int, 3>{});
        const __m256d sx = _mm256_sub_pd(one, tx.t), sy = _mm256_sub_pd(one, ty.t), sz = _mm256_sub_pd(one, tz.t);
        __m256d stageX[4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) stageX[r] = Blend<T>(Widen<T>(corners[r]), Widen<T>(corners[r + 4]), sx, tx.t);
        const __m256d stageY0 = Blend<T>(stageX[0], stageX[1], sy, ty.t);
        const __m256d stageY1 = Blend<T>(stageX[2], stageX[3], sy, ty.t);
        const __m256d v = _mm256_add_pd(_mm256_mul_pd(sz, stageY0), _mm256_mul_pd(tz.t, stageY1));
        // The last stage: for float the nearest float straight from the sum.
        const __m256d result = std::is_same_v<T, float> ? v : Round<T>(v);
        Store(_mm256_and_pd(result, inside), points, out + i);
    }
}

}  // namespace

template <class T>
void SampleLinearScalarRow(const T* data, const std::array<std::size_t, 3>& extents, const ON_3dPoint& start,
                           const ON_3dVector& step, std::size_t count, const double* limit, T* out)
{
    SampleRow<T>(data, extents, start, step, count, limit, out);
}

template void SampleLinearScalarRow<unsigned char>(const unsigned char*, const std::array<std::size_t, 3>&,
                                                   const ON_3dPoint&, const ON_3dVector&, std::size_t, const double*,
                                                   unsigned char*);
template void SampleLinearScalarRow<unsigned short>(const unsigned short*, const std::array<std::size_t, 3>&,
                                                    const ON_3dPoint&, const ON_3dVector&, std::size_t, const double*,
                                                    unsigned short*);
template void SampleLinearScalarRow<float>(const float*, const std::array<std::size_t, 3>&, const ON_3dPoint&,
                                           const ON_3dVector&, std::size_t, const double*, float*);

}  // namespace Ky::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
