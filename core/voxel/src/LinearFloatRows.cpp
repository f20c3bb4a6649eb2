// The trilinear rows of float volumes of four to sixteen channels: the taps and weights of each
// point found once for all channels, the channels blended four lanes at a time in double with the
// kernel's stages and conversions (lane k is channel k of SamplePoint, bit for bit). Built for
// AVX2 only, which holds a lane group in one register; without it rows go point by point.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include <immintrin.h>

#include "kyvoxel/VoxelInterpolatorImpl.h"

namespace Ky::detail {

bool LinearFloatRowsAvailable()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Only this file's own functions lie in the region: an inline function of a shared header
// compiled here could be the copy the linker keeps for every caller.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

KY_VOXEL_INLINE __m256d Widen(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }

KY_VOXEL_INLINE __m256d Widen(__m128 v) { return _mm256_cvtps_pd(v); }

// (1 - t) * a + t * b lane by lane: two rounded products, one sum, then the nearest float.
KY_VOXEL_INLINE __m128 Blend(__m256d a, __m256d b, __m256d s, __m256d t)
{
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(s, a), _mm256_mul_pd(t, b)));
}

// An outer axis (y or z) of the stage-by-stage kernel: the voxel of the line that takes 1 - t,
// that of the line that takes t, and t.
struct OuterAxis {
    std::int64_t first;
    std::int64_t second;
    double t;
};

KY_VOXEL_INLINE OuterAxis OuterAxisTaps(double c, std::size_t n)
{
    double local;
    const std::int32_t base = LinearAxisBase(c, n, local);
    const LinearTaps taps = OneAxisLinearTaps(local, 1.5);
    return {base + taps.base, base + taps.partner, taps.t};
}

template <std::size_t N>
void SampleRow(const array<float, N>* data, const std::array<std::size_t, 3>& extents, ON_3dPoint q,
               const ON_3dVector& step, std::size_t count, const double* limit, array<float, N>* out)
{
    static_assert(N >= 4, "lane groups of four channels");
    constexpr std::size_t kGroups = (N + 3) / 4;
    const std::size_t nx = extents[0], ny = extents[1], nz = extents[2];
    const double limitX = static_cast<double>(nx) - 0.5;
    const auto rowStride = static_cast<std::int64_t>(nx), layerStride = static_cast<std::int64_t>(nx * ny);
    // The cells a few points ahead are fetched early: the row crosses rows of the volume at a
    // slant, which the processor's own prefetching does not follow.
    constexpr double kAhead = 6.0;
    const double aheadX = kAhead * step.x - 0.5, aheadY = kAhead * step.y - 0.5, aheadZ = kAhead * step.z - 0.5;
    const double topX = std::max(double(nx) - 2.0, 0.0), topY = std::max(double(ny) - 2.0, 0.0);
    const double topZ = std::max(double(nz) - 2.0, 0.0);
    const std::int64_t rowBytes = rowStride * std::int64_t(sizeof(array<float, N>));
    const std::int64_t layerBytes = layerStride * std::int64_t(sizeof(array<float, N>));
    for (std::size_t i = 0; i < count; ++i) {
        float* result = out[i].elems;
        {
            const double px = std::min(std::max(q.x + aheadX, 0.0), topX);
            const double py = std::min(std::max(q.y + aheadY, 0.0), topY);
            const double pz = std::min(std::max(q.z + aheadZ, 0.0), topZ);
            const char* p = reinterpret_cast<const char*>(
                data + std::int64_t(px) + std::int64_t(py) * rowStride + std::int64_t(pz) * layerStride);
            for (const std::int64_t offset : {std::int64_t(0), rowBytes, layerBytes, rowBytes + layerBytes}) {
                _mm_prefetch(p + offset, _MM_HINT_T0);
                _mm_prefetch(p + offset + 2 * sizeof(array<float, N>) - 1, _MM_HINT_T0);
            }
        }
        const bool inside =
            q.x >= 0.0 && q.x < limit[0] && q.y >= 0.0 && q.y < limit[1] && q.z >= 0.0 && q.z < limit[2];
        if (!inside) {
            std::memset(result, 0, sizeof(float) * N);
        } else {
            const LinearTaps tx = OneAxisLinearTaps(q.x, limitX);
            const OuterAxis ty = OuterAxisTaps(q.y, ny), tz = OuterAxisTaps(q.z, nz);
            const float* row00 = data[ty.first * rowStride + tz.first * layerStride].elems;
            const float* row10 = data[ty.second * rowStride + tz.first * layerStride].elems;
            const float* row01 = data[ty.first * rowStride + tz.second * layerStride].elems;
            const float* row11 = data[ty.second * rowStride + tz.second * layerStride].elems;
            const auto a = static_cast<std::int64_t>(tx.base) * static_cast<std::int64_t>(N);
            const auto b = static_cast<std::int64_t>(tx.partner) * static_cast<std::int64_t>(N);
            const __m256d sx = _mm256_set1_pd(1.0 - tx.t), wx = _mm256_set1_pd(tx.t);
            const __m256d sy = _mm256_set1_pd(1.0 - ty.t), wy = _mm256_set1_pd(ty.t);
            const __m256d sz = _mm256_set1_pd(1.0 - tz.t), wz = _mm256_set1_pd(tz.t);
            for (std::size_t g = 0; g < kGroups; ++g) {
                // The last group of a count not divisible by four overlaps the one before it.
                const std::size_t o = 4 * g + 4 <= N ? 4 * g : N - 4;
                const __m128 x00 = Blend(Widen(row00 + a + o), Widen(row00 + b + o), sx, wx);
                const __m128 x10 = Blend(Widen(row10 + a + o), Widen(row10 + b + o), sx, wx);
                const __m128 x01 = Blend(Widen(row01 + a + o), Widen(row01 + b + o), sx, wx);
                const __m128 x11 = Blend(Widen(row11 + a + o), Widen(row11 + b + o), sx, wx);
                const __m128 y0 = Blend(Widen(x00), Widen(x10), sy, wy);
                const __m128 y1 = Blend(Widen(x01), Widen(x11), sy, wy);
                const __m128 z = Blend(Widen(y0), Widen(y1), sz, wz);
                _mm_storeu_ps(result + o, z);
            }
        }
        q.x += step.x;
        q.y += step.y;
        q.z += step.z;
    }
}

}  // namespace

#pragma GCC pop_options

template <std::size_t N>
void SampleLinearFloatRow(const array<float, N>* data, const std::array<std::size_t, 3>& extents,
                          const ON_3dPoint& start, const ON_3dVector& step, std::size_t count, const double* limit,
                          array<float, N>* out)
{
    SampleRow<N>(data, extents, start, step, count, limit, out);
}

#define KY_LINEAR_FLOAT_ROW_INSTANTIATE(N)                                                                        \
    template void SampleLinearFloatRow<N>(const array<float, N>*, const std::array<std::size_t, 3>&, const ON_3dPoint&, \
                                          const ON_3dVector&, std::size_t, const double*, array<float, N>*);
KY_LINEAR_FLOAT_ROW_INSTANTIATE(4)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(5)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(6)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(7)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(8)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(9)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(10)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(11)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(12)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(13)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(14)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(15)
KY_LINEAR_FLOAT_ROW_INSTANTIATE(16)
#undef KY_LINEAR_FLOAT_ROW_INSTANTIATE

}  // namespace Ky::detail
