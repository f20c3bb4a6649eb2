// The half kernel and the one-axis blur passes of every voxel type.
#include "kyvoxel/GaussianBlurPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "VectorLoops.h"

namespace Ky::detail {

void MakeGaussianHalfKernel(std::size_t half, float sigma, float* w)
{
    if (half == 0) return;
    float sum = 0.0f;
    for (std::size_t t = 0; t < half; ++t) {
        const auto x = static_cast<float>(t);
        const float e = ((x * -0.5f) * x) / sigma;
        w[t] = std::exp(e);
        sum = t == 0 ? w[0] + sum : (w[t] + w[t]) + sum;
    }
    for (std::size_t t = 0; t < half; ++t) w[t] = w[t] / sum;
}

std::size_t GaussianBlurWidth(double sigma)
{
    if (!(std::isfinite(sigma) && sigma > 0.0)) throw std::runtime_error("invalid sigma");
    const double width = (sigma * 20.0 - 16.0) / 3.0 + 2.0;
    if (width < 0.0) return 0;
    // Beyond size_t no kernel can be allocated anyway; the driver's allocation says so.
    if (width >= 18446744073709551616.0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(width);
}

namespace {

// Scalars per stretch of a line block: the accumulators of one block stay on the stack.
constexpr std::int64_t kBlock = 512;

template <class T>
[[gnu::always_inline]] inline T StoreBlurred(float r)
{
    if constexpr (std::is_same_v<T, float>) {
        return r;
    } else {
        // Held to the element's range first (NaN gives 0), then rounded half away from zero; the
        // fraction of a float in [0, 65535] is exact, so this is lroundf.
        constexpr float top = static_cast<float>(std::numeric_limits<T>::max());
        const float held = r >= 0.0f ? (r <= top ? r : top) : 0.0f;
        const auto whole = static_cast<std::int32_t>(held);
        return static_cast<T>(whole + (held - static_cast<float>(whole) >= 0.5f ? 1 : 0));
    }
}

// Eight floats: one AVX register in the wide build of the row and line loops, two SSE registers
// in the baseline one. Lane by lane these are the scalar operations, in the same order.
using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Floats8 LoadFloats8(const float* p)
{
    Floats8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void StoreFloats8(float* p, const Floats8& v)
{
    std::memcpy(p, &v, sizeof v);
}

// StoreBlurred over a block, eight lanes at a time (NaN fails r >= 0 and becomes 0).
template <class T>
[[gnu::always_inline]] inline void StoreBlurredBlock(const float* acc, T* target, std::int64_t count)
{
    std::int64_t q = 0;
    if constexpr (!std::is_same_v<T, float>) {
        const Floats8 zero = {}, top = zero + static_cast<float>(std::numeric_limits<T>::max()), half = zero + 0.5f;
        for (; q + 8 <= count; q += 8) {
            const Floats8 r = LoadFloats8(acc + q);
            const Floats8 held = r >= zero ? (r <= top ? r : top) : zero;
            const Ints8 whole = __builtin_convertvector(held, Ints8);
            // The true lanes of a comparison are -1.
            const Ints8 up = (held - __builtin_convertvector(whole, Floats8)) >= half;
            const Ints8 rounded = whole - up;
            StoreNarrowed8(__builtin_shufflevector(rounded, rounded, 0, 1, 2, 3),
                           __builtin_shufflevector(rounded, rounded, 4, 5, 6, 7), target + q);
        }
    }
    for (; q < count; ++q) target[q] = StoreBlurred<T>(acc[q]);
}

// One block of outputs whose taps are `stride` scalars apart along their line, at position p of
// `length`: `source` and `target` point at the block's first scalar at p.
template <class T>
[[gnu::always_inline]] inline void BlurBlock(const T* source, T* target, std::int64_t count, std::int64_t stride,
                                             std::int64_t p, std::int64_t length, const float* w, std::int64_t half)
{
    float acc[kBlock];
#pragma omp simd
    for (std::int64_t q = 0; q < count; ++q) acc[q] = static_cast<float>(source[q]) * w[0];
    float norm = 1.0f;
    for (std::int64_t t = 1; t < half; ++t) {
        if (p + t < length) {
            const T* upper = source + t * stride;
#pragma omp simd
            for (std::int64_t q = 0; q < count; ++q) acc[q] = acc[q] + static_cast<float>(upper[q]) * w[t];
        } else {
            norm = norm - w[t];
        }
        if (p - t >= 0) {
            const T* lower = source - t * stride;
#pragma omp simd
            for (std::int64_t q = 0; q < count; ++q) acc[q] = acc[q] + static_cast<float>(lower[q]) * w[t];
        } else {
            norm = norm - w[t];
        }
    }
    if (norm != 1.0f) {
        const float r = 1.0f / norm;
#pragma omp simd
        for (std::int64_t q = 0; q < count; ++q) acc[q] = r * acc[q];
    }
    StoreBlurredBlock(acc, target, count);
}

// How many rows ahead of the window the line passes fetch.
constexpr std::int64_t kRowsAhead = 3;

// One tap of a block of outputs: the row of float values it reads and its weight.
struct BlurTap {
    const float* row;
    float weight;
};

// acc[q] = taps[0].row[q] * w then + taps[k].row[q] * w for each further tap, in order: the sums
// of BlurBlock, kept in registers across the taps instead of in memory after each.
[[gnu::always_inline]] inline void SumBlurTaps(const BlurTap* taps, std::int64_t n, std::int64_t count, float* acc)
{
    std::int64_t q = 0;
    for (; q + 32 <= count; q += 32) {
        const float* c = taps[0].row + q;
        const float w0 = taps[0].weight;
        Floats8 a0 = LoadFloats8(c) * w0, a1 = LoadFloats8(c + 8) * w0;
        Floats8 a2 = LoadFloats8(c + 16) * w0, a3 = LoadFloats8(c + 24) * w0;
        for (std::int64_t k = 1; k < n; ++k) {
            const float* r = taps[k].row + q;
            const float w = taps[k].weight;
            a0 = a0 + LoadFloats8(r) * w;
            a1 = a1 + LoadFloats8(r + 8) * w;
            a2 = a2 + LoadFloats8(r + 16) * w;
            a3 = a3 + LoadFloats8(r + 24) * w;
        }
        StoreFloats8(acc + q, a0);
        StoreFloats8(acc + q + 8, a1);
        StoreFloats8(acc + q + 16, a2);
        StoreFloats8(acc + q + 24, a3);
    }
    for (; q + 8 <= count; q += 8) {
        Floats8 a = LoadFloats8(taps[0].row + q) * taps[0].weight;
        for (std::int64_t k = 1; k < n; ++k) a = a + LoadFloats8(taps[k].row + q) * taps[k].weight;
        StoreFloats8(acc + q, a);
    }
    for (; q < count; ++q) {
        float a = taps[0].row[q] * taps[0].weight;
        for (std::int64_t k = 1; k < n; ++k) a = a + taps[k].row[q] * taps[k].weight;
        acc[q] = a;
    }
}

// The weight an output at position i of a line of `length` keeps after the taps that fall off
// the line, taken off in the order the taps are met.
inline float RemainingWeight(std::int64_t i, std::int64_t length, const float* w, std::int64_t half)
{
    float norm = 1.0f;
    for (std::int64_t t = 1; t < half; ++t) {
        if (!(i + t < length)) norm = norm - w[t];
        if (!(i - t >= 0)) norm = norm - w[t];
    }
    return norm;
}

// How far a padded row block may reach beyond its ends, in scalars.
constexpr std::int64_t kPad = 512;

// Along x: rows in parallel, each in blocks of scalars copied to the stack with -0 in place of the
// taps beyond the row's ends: adding -0 (times a weight of the kernel, which is never negative)
// leaves a sum as it was, so every output keeps the sums of the taps on the row in their order.
// Outputs near the ends are then rescaled by the weight their missing taps leave.
template <class T>
KY_VOXEL_WIDE_LOOP void BlurRows(const T* source, T* target, std::int64_t nx, std::int64_t rows, std::int64_t channels,
                                 std::int64_t rowStride, const float* w, std::int64_t half)
{
    const std::int64_t reach = half - 1, pad = reach * channels, scalars = nx * channels;
    if (pad > kPad) {
        // Kernels wider than the padding: every output on its own.
#pragma omp for schedule(static)
        for (std::int64_t row = 0; row < rows; ++row)
            for (std::int64_t i = 0; i < nx; ++i)
                BlurBlock(source + row * rowStride + i * channels, target + row * rowStride + i * channels, channels,
                          channels, i, nx, w, half);
        return;
    }
    // At most 2 * 512 + 1 taps: pad is at most kPad scalars.
    BlurTap taps[2 * kPad + 1];
    // The reciprocal weight of each element within reach of an end, the same on every row: the
    // first `reach` elements, then the last (all of them on rows of at most 2 * reach); 0 where
    // no tap falls off.
    const bool allNearEnds = nx <= 2 * reach;
    const auto endSlot = [&](std::int64_t i) { return allNearEnds || i < reach ? i : i - (nx - 2 * reach); };
    std::vector<float> endScales(static_cast<std::size_t>(std::max<std::int64_t>(0, allNearEnds ? nx : 2 * reach)));
    for (std::int64_t i = 0; i < nx; ++i) {
        if (i >= reach && i < nx - reach) continue;
        const float norm = RemainingWeight(i, nx, w, half);
        endScales[static_cast<std::size_t>(endSlot(i))] = norm == 1.0f ? 0.0f : 1.0f / norm;
    }
#pragma omp for schedule(static)
    for (std::int64_t row = 0; row < rows; ++row) {
        const T* in = source + row * rowStride;
        T* out = target + row * rowStride;
        for (std::int64_t first = 0; first < scalars; first += kBlock) {
            const std::int64_t count = std::min(kBlock, scalars - first);
            float line[kPad + kBlock + kPad];
            // line[b] holds scalar first - pad + b of the row.
            const std::int64_t begin = std::max<std::int64_t>(0, pad - first);
            const std::int64_t end = std::min(count + 2 * pad, scalars - first + pad);
            for (std::int64_t b = 0; b < begin; ++b) line[b] = -0.0f;
            const std::int64_t shift = first - pad;
#pragma omp simd
            for (std::int64_t b = begin; b < end; ++b) line[b] = static_cast<float>(in[shift + b]);
            for (std::int64_t b = end; b < count + 2 * pad; ++b) line[b] = -0.0f;
            const float* centre = line + pad;
            float acc[kBlock];
            taps[0] = {centre, w[0]};
            for (std::int64_t t = 1; t < half; ++t) {
                taps[2 * t - 1] = {centre + t * channels, w[t]};
                taps[2 * t] = {centre - t * channels, w[t]};
            }
            SumBlurTaps(taps, 2 * half - 1, count, acc);
            // The elements of this block within reach of an end.
            const std::int64_t firstElement = first / channels, lastElement = (first + count - 1) / channels;
            for (std::int64_t i = firstElement; i <= lastElement; ++i) {
                if (i >= reach && i < nx - reach) {
                    i = std::max(i, nx - reach - 1);
                    continue;
                }
                const float r = endScales[static_cast<std::size_t>(endSlot(i))];
                if (r == 0.0f) continue;
                const std::int64_t from = std::max(i * channels, first) - first;
                const std::int64_t to = std::min((i + 1) * channels, first + count) - first;
                for (std::int64_t q = from; q < to; ++q) acc[q] = r * acc[q];
            }
            StoreBlurredBlock(acc, out + first, count);
        }
    }
}

// Along y or z: lines of `length` outputs `stride` scalars apart; in parallel over the other
// axis times blocks of the x row, each block walked along its line so that the window stays cached.
// Integer rows are converted to float once each, into a ring of the rows the window spans.
template <class T>
KY_VOXEL_WIDE_LOOP void BlurLines(const T* source, T* target, std::int64_t rowScalars, std::int64_t length,
                                  std::int64_t stride, std::int64_t others, std::int64_t otherStride, const float* w,
                                  std::int64_t half)
{
    if (length < 1) return;
    constexpr bool kConverted = !std::is_same_v<T, float>;
    const std::int64_t blocks = (rowScalars + kBlock - 1) / kBlock;
    const std::int64_t reach = std::max<std::int64_t>(0, std::min(half - 1, length - 1));
    const std::int64_t slots = std::min(2 * reach + 1, length);
    // Each thread's own: every thread of the region runs this function.
    std::vector<float> ring(kConverted ? static_cast<std::size_t>(slots * kBlock) : 0);
    std::vector<BlurTap> taps(static_cast<std::size_t>(2 * reach + 1));
#pragma omp for schedule(static)
    for (std::int64_t item = 0; item < others * blocks; ++item) {
        const std::int64_t other = item / blocks, first = (item % blocks) * kBlock;
        const std::int64_t count = std::min(kBlock, rowScalars - first);
        const std::int64_t base = other * otherStride + first;
        const auto rowOf = [&](std::int64_t p) __attribute__((always_inline)) -> const float* {
            if constexpr (kConverted)
                return ring.data() + (p % slots) * kBlock;
            else
                return source + base + p * stride;
        };
        const auto convert = [&](std::int64_t p) __attribute__((always_inline)) {
            if constexpr (kConverted) {
                const T* in = source + base + p * stride;
                float* out = ring.data() + (p % slots) * kBlock;
#pragma omp simd
                for (std::int64_t q = 0; q < count; ++q) out[q] = static_cast<float>(in[q]);
            }
        };
        for (std::int64_t p = 0; p < reach; ++p) convert(p);
        for (std::int64_t p = 0; p < length; ++p) {
            // Rows a slice apart are too far apart for the hardware to fetch them ahead.
            if (const std::int64_t ahead = p + reach + kRowsAhead; ahead < length) {
                const char* next = reinterpret_cast<const char*>(source + base + ahead * stride);
                for (std::int64_t b = 0; b < count * static_cast<std::int64_t>(sizeof(T)); b += 64)
                    __builtin_prefetch(next + b);
            }
            if (p + reach < length) convert(p + reach);
            // The taps and the weight left over as BlurBlock takes them: +t, then -t.
            std::int64_t n = 0;
            taps[n++] = {rowOf(p), w[0]};
            float norm = 1.0f;
            for (std::int64_t t = 1; t < half; ++t) {
                if (p + t < length)
                    taps[n++] = {rowOf(p + t), w[t]};
                else
                    norm = norm - w[t];
                if (p - t >= 0)
                    taps[n++] = {rowOf(p - t), w[t]};
                else
                    norm = norm - w[t];
            }
            float acc[kBlock];
            SumBlurTaps(taps.data(), n, count, acc);
            if (norm != 1.0f) {
                const float r = 1.0f / norm;
#pragma omp simd
                for (std::int64_t q = 0; q < count; ++q) acc[q] = r * acc[q];
            }
            StoreBlurredBlock(acc, target + base + p * stride, count);
        }
    }
}

}  // namespace

template <class T, std::size_t N, int Axis>
void GaussianBlurPass(const GaussianBlurPassArgs<VoxelElement<T, N>>& args)
{
    const auto nx = static_cast<std::int64_t>(args.nx), ny = static_cast<std::int64_t>(args.ny),
               nz = static_cast<std::int64_t>(args.nz);
    const auto half = static_cast<std::int64_t>(args.half);
    const auto channels = static_cast<std::int64_t>(N);
    const std::int64_t row = static_cast<std::int64_t>(args.steps[0]) * channels;
    const std::int64_t slice = static_cast<std::int64_t>(args.steps[1]) * channels;
    const float* w = args.kernel->data();
    // An element is N channels side by side: the passes see rows of scalars.
    T* volume = reinterpret_cast<T*>(args.volume->origin());
    T* work = reinterpret_cast<T*>(args.work->origin());
    if constexpr (Axis == 0) {
        if (nz < 1 || ny < 1) return;
        BlurRows<T>(volume, work, nx, ny * nz, channels, row, w, half);
    } else if constexpr (Axis == 1) {
        // Split over z and blocks of x rows rather than over x: x blocks of a few voxels would
        // have threads sharing cache lines.
        if (nx < 1) return;
        BlurLines<T>(work, volume, nx * channels, ny, row, nz, slice, w, half);
    } else {
        static_assert(Axis == 2);
        if (ny < 1) return;
        BlurLines<T>(volume, work, nx * channels, nz, slice, ny, row, w, half);
    }
}

#define KY_GAUSSIAN_BLUR_PASS_INSTANTIATE(T, N)                                                   \
    template void GaussianBlurPass<T, N, 0>(const GaussianBlurPassArgs<VoxelElement<T, N>>&); \
    template void GaussianBlurPass<T, N, 1>(const GaussianBlurPassArgs<VoxelElement<T, N>>&); \
    template void GaussianBlurPass<T, N, 2>(const GaussianBlurPassArgs<VoxelElement<T, N>>&);
KY_VOXEL_FOR_ALL(KY_GAUSSIAN_BLUR_PASS_INSTANTIATE)
#undef KY_GAUSSIAN_BLUR_PASS_INSTANTIATE

}  // namespace Ky::detail
