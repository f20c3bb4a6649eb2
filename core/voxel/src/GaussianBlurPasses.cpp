// The half kernel and the one-axis blur passes of every voxel type.
#include "kyvoxel/GaussianBlurPass.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "VectorLoops.h"
#include "kyfoundation/CpuFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Scalars per stretch of a line block: the converted rows of one block stay in the first-level cache.
constexpr std::int64_t kBlock = 512;

// The float just below 0.5. For 0 <= h < 2^23, float(h + kBelowHalf) truncates to lroundf(h): where
// h + 0.5 is a whole number m, h + kBelowHalf lies 2^-25 below m, within half an ulp of m, and
// rounds to m (at m = 1 a tie, to the even 1); otherwise h + 0.5 is a multiple of h's ulp u >= 2^-25
// (h >= 0.25; below that the sum stays under 0.75) strictly between m and m + 1, at least u below
// m + 1, and the sum, 2^-25 less, rounds to less than m + 1 whether or not it enters the next binade.
// Plain h + 0.5 would carry 0.49999997 up to 1.
constexpr float kBelowHalf = 0x1.fffffep-2f;

template <class T>
[[gnu::always_inline]] inline T StoreBlurred(float r)
{
    if constexpr (std::is_same_v<T, float>) {
        return r;
    } else {
        // Held to the element's range first (NaN gives 0), then rounded half away from zero.
        constexpr float top = static_cast<float>(std::numeric_limits<T>::max());
        const float held = r > 0.0f ? (r > top ? top : r) : 0.0f;
        return static_cast<T>(static_cast<std::int32_t>(held + kBelowHalf));
    }
}

// Eight floats: one AVX register in the wide build of the row and line loops, two SSE registers
// in the baseline one. Lane by lane these are the scalar operations, in the same order.
using Floats8 = float __attribute__((vector_size(32)));
using Floats4 = float __attribute__((vector_size(16)));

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

// The conversions and stores of the baseline build: GCC vectors and SSE2.
struct BaselineLanes {
    template <class T>
    static void Convert(const T* in, float* out, std::int64_t count)
    {
#pragma omp simd
        for (std::int64_t q = 0; q < count; ++q) out[q] = static_cast<float>(in[q]);
    }

    // Lanes truncated to 32-bit integers, INT_MIN for NaN and lanes out of range (as cvttps2dq does).
    static NarrowInts4 Truncated4(const Floats4& v)
    {
#if defined(__SSE2__)
        return NarrowInts4(_mm_cvttps_epi32(__m128(v)));
#else
        NarrowInts4 r;
        for (int k = 0; k < 4; ++k)
            r[k] = v[k] > -2147483648.0f && v[k] < 2147483648.0f ? static_cast<std::int32_t>(v[k])
                                                                 : std::numeric_limits<std::int32_t>::min();
        return r;
#endif
    }

    // StoreBlurred of eight lanes: held to [0, top] (NaN gives 0) and rounded.
    template <class T>
    static void Store8(const Floats8& r, T* target)
    {
        if constexpr (std::is_same_v<T, float>) {
            StoreFloats8(target, r);
        } else {
            const Floats8 zero = {}, top = zero + static_cast<float>(std::numeric_limits<T>::max());
            Floats8 held = r > top ? top : r;
            held = held > zero ? held : zero;
            held = held + kBelowHalf;
            StoreNarrowed8(Truncated4(__builtin_shufflevector(held, held, 0, 1, 2, 3)),
                           Truncated4(__builtin_shufflevector(held, held, 4, 5, 6, 7)), target);
        }
    }

    // Rows in groups: here the groups keep the natural order.
    template <class T>
    static void ConvertGrouped(const T* in, float* out, std::int64_t count)
    {
        Convert(in, out, count);
    }

    template <bool kGrouped, class T>
    static void Store32(const Floats8& a0, const Floats8& a1, const Floats8& a2, const Floats8& a3, T* target, bool,
                        bool)
    {
        Store8(a0, target);
        Store8(a1, target + 8);
        Store8(a2, target + 16);
        Store8(a3, target + 24);
    }

    static void Fence() {}

    // Two groups of 32 sums would take all sixteen SSE registers.
    static constexpr bool kTwoGroups = false;
};

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KY_BLUR_WIDE_LANES 1

// The same with AVX2, eight lanes a register. minps gives its second operand for NaN, so min(top, r)
// keeps a NaN; for bytes the truncation makes it INT_MIN and the saturating packs make that and
// every negative lane 0, while 16-bit lanes, whose packs do not saturate INT_MIN to 0, are held to
// at least 0 first (maxps: NaN gives 0).
struct WideLanes {
    template <class T>
    [[gnu::target("avx2")]] static void Convert(const T* in, float* out, std::int64_t count)
    {
        if constexpr (std::is_same_v<T, float>) {
            std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(float));
            return;
        }
        std::int64_t q = 0;
        if constexpr (!std::is_same_v<T, float>) {
            for (; q + 8 <= count; q += 8) {
                const __m256i v =
                    sizeof(T) == 1 ? _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + q)))
                                   : _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + q)));
                _mm256_storeu_ps(out + q, _mm256_cvtepi32_ps(v));
            }
        }
        for (; q < count; ++q) out[q] = static_cast<float>(in[q]);
    }

    // Rounded lanes, held to at most the top.
    template <class T>
    [[gnu::target("avx2")]] static __m256i Rounded(const Floats8& r)
    {
        __m256 held = _mm256_min_ps(_mm256_set1_ps(static_cast<float>(std::numeric_limits<T>::max())), __m256(r));
        if constexpr (sizeof(T) == 2) held = _mm256_max_ps(held, _mm256_setzero_ps());
        return _mm256_cvttps_epi32(_mm256_add_ps(held, _mm256_set1_ps(kBelowHalf)));
    }

    // Rounded lanes of sums known to lie below 2^30 in magnitude: cvttps2dq truncates them
    // exactly, and for bytes the saturating packs then hold every lane to [0, 255] as the min and
    // the zero lanes of NaN would (no NaN arises: bytes and finite weights).
    [[gnu::target("avx2")]] static __m256i RoundedBounded(const Floats8& r)
    {
        return _mm256_cvttps_epi32(_mm256_add_ps(__m256(r), _mm256_set1_ps(kBelowHalf)));
    }

    template <class T>
    [[gnu::target("avx2")]] static void Store8(const Floats8& r, T* target)
    {
        if constexpr (std::is_same_v<T, float>) {
            StoreFloats8(target, r);
        } else {
            const __m256i i = Rounded<T>(r);
            if constexpr (sizeof(T) == 1) {
                // Lanes 0-3 end in bytes 0-3, lanes 4-7 in bytes 16-19.
                const __m256i b = _mm256_packus_epi16(_mm256_packs_epi32(i, i), i);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target),
                                 _mm_unpacklo_epi32(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1)));
            } else {
                const __m256i w = _mm256_packus_epi32(i, i);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                                 _mm_unpacklo_epi64(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
            }
        }
    }

    // 32 bytes at p, past the caches when `stream` is set and p allows it.
    [[gnu::target("avx2")]] static void Store256(void* p, __m256i v, bool stream)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        if (stream && (at & 31) == 0) {
            _mm256_stream_si256(static_cast<__m256i*>(p), v);
        } else if (stream && (at & 15) == 0) {
            _mm_stream_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(v));
            _mm_stream_si128(static_cast<__m128i*>(p) + 1, _mm256_extracti128_si256(v, 1));
        } else {
            _mm256_storeu_si256(static_cast<__m256i*>(p), v);
        }
    }

    // Convert, but each whole group of 32 integers in the lane order that in-lane unpacks give:
    // the packs of Store32<true> work within 128-bit halves too and so restore the natural order
    // without a permutation. Fit for rows whose sums are taken scalar by scalar, never shifted.
    // Byte group: dword vector d holds bytes 4d..4d+3 in its low half and 16+4d..16+4d+3 in its
    // high half; 16-bit group (two halves of 16): vector d, 0 or 1, of each half holds values
    // 4d..4d+3 and 8+4d..8+4d+3 of it.
    template <class T>
    [[gnu::target("avx2")]] static void ConvertGrouped(const T* in, float* out, std::int64_t count)
    {
        std::int64_t q = 0;
        if constexpr (!std::is_same_v<T, float>) {
            const __m256i zero = _mm256_setzero_si256();
            for (; q + 32 <= count; q += 32) {
                if constexpr (sizeof(T) == 1) {
                    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + q));
                    const __m256i low = _mm256_unpacklo_epi8(v, zero), high = _mm256_unpackhi_epi8(v, zero);
                    _mm256_storeu_ps(out + q, _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(low, zero)));
                    _mm256_storeu_ps(out + q + 8, _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(low, zero)));
                    _mm256_storeu_ps(out + q + 16, _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(high, zero)));
                    _mm256_storeu_ps(out + q + 24, _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(high, zero)));
                } else {
                    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + q));
                    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + q + 16));
                    _mm256_storeu_ps(out + q, _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(v0, zero)));
                    _mm256_storeu_ps(out + q + 8, _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(v0, zero)));
                    _mm256_storeu_ps(out + q + 16, _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(v1, zero)));
                    _mm256_storeu_ps(out + q + 24, _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(v1, zero)));
                }
            }
        }
        Convert(in + q, out + q, count - q);
    }

    template <bool kGrouped, class T>
    [[gnu::target("avx2")]] static void Store32(const Floats8& a0, const Floats8& a1, const Floats8& a2,
                                                const Floats8& a3, T* target, bool stream, bool bounded)
    {
        if constexpr (std::is_same_v<T, float>) {
            Store256(target, __m256i(a0), stream);
            Store256(target + 8, __m256i(a1), stream);
            Store256(target + 16, __m256i(a2), stream);
            Store256(target + 24, __m256i(a3), stream);
        } else if constexpr (sizeof(T) == 1) {
            // The packs work within 128-bit halves: dword d of the packed bytes holds lanes
            // 4 (d / 4)..+3 of a(d % 4); one permutation puts them in order, unless the rows hold
            // ConvertGrouped's order, which these packs undo. Bounded sums skip the hold to 255.
            const __m256i low = bounded ? _mm256_packs_epi32(RoundedBounded(a0), RoundedBounded(a1))
                                        : _mm256_packs_epi32(Rounded<T>(a0), Rounded<T>(a1));
            const __m256i high = bounded ? _mm256_packs_epi32(RoundedBounded(a2), RoundedBounded(a3))
                                         : _mm256_packs_epi32(Rounded<T>(a2), Rounded<T>(a3));
            const __m256i bytes = _mm256_packus_epi16(low, high);
            if constexpr (kGrouped)
                Store256(target, bytes, stream);
            else
                Store256(target, _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)), stream);
        } else {
            const __m256i low = _mm256_packus_epi32(Rounded<T>(a0), Rounded<T>(a1));
            const __m256i high = _mm256_packus_epi32(Rounded<T>(a2), Rounded<T>(a3));
            if constexpr (kGrouped) {
                Store256(target, low, stream);
                Store256(target + 16, high, stream);
            } else {
                Store256(target, _mm256_permute4x64_epi64(low, 0xD8), stream);
                Store256(target + 16, _mm256_permute4x64_epi64(high, 0xD8), stream);
            }
        }
    }

    static constexpr bool kTwoGroups = true;

    // Streamed stores seen by every thread before the pass's closing barrier.
    [[gnu::target("avx2")]] static void Fence() { _mm_sfence(); }
};
#endif

// One tap of a block of outputs: the row of float values it reads and its weight.
struct BlurTap {
    const float* row;
    float weight;
};

// How the sums of a stretch are rescaled before they are stored: by scales[q] for the scalars q
// outside [plainBegin, plainEnd) when scales is given, else by `uniform` unless that is 1 (a
// product with 1 would change nothing). `bounded`: every rescaled sum lies below 2^30 in
// magnitude (see SumsBounded).
struct BlurRescale {
    const float* scales;
    std::int64_t plainBegin, plainEnd;
    float uniform;
    bool bounded;
};

// |w[0]| + 2 (|w[1]| + ... + |w[half - 1]|): NaN when a weight is.
inline double KernelMass(const float* w, std::int64_t half)
{
    double mass = 0.0;
    for (std::int64_t t = 0; t < half; ++t) mass += (t == 0 ? 1.0 : 2.0) * std::fabs(static_cast<double>(w[t]));
    return mass;
}

// Whether every sum of the tap rule over samples of at most `top` in magnitude, times a factor of
// at most `factor`, stays below 2^30: such a sum has at most 2 half - 1 products, each at most
// top |w[t]| (1 + 2^-24), and its additions and the factor's product each grow it by at most
// (1 + 2^-24), so |result| <= top mass factor (1 + 2^-24)^(2 half + 1), which for fewer than 2^20
// taps is below 1.2 top mass factor. False for NaN (a NaN weight or factor).
inline bool SumsBounded(double top, double mass, double factor, std::int64_t half)
{
    return half < (std::int64_t{1} << 19) && top * mass * std::fabs(factor) * 1.2 < 1073741824.0;
}

// target[q] = StoreBlurred(rescaled(taps[0].row[q] * w, then + taps[k].row[q] * w for each further
// tap in order)): the sums of the tap rule, kept in registers across the taps. kGrouped: the rows
// hold their whole groups of 32 as ConvertGrouped leaves them (the rescale factors must then be
// uniform).
template <class Lanes, bool kGrouped = false, class T>
inline void BlurStretch(const BlurTap* taps, std::int64_t n, std::int64_t count, const BlurRescale& rescale, T* target,
                        bool stream)
{
    const Floats8 uniform = Floats8{} + rescale.uniform;
    const bool uniformScaled = rescale.uniform != 1.0f;
    // Whether the `lanes` sums from scalar q on are rescaled; the sum of scalars q to q + 7 rescaled.
    const auto scaled = [&](std::int64_t q, std::int64_t lanes) {
        return rescale.scales ? q < rescale.plainBegin || q + lanes > rescale.plainEnd : uniformScaled;
    };
    const auto rescaled = [&](std::int64_t q, const Floats8& a) {
        return rescale.scales ? LoadFloats8(rescale.scales + q) * a : uniform * a;
    };
    const auto store32 = [&](std::int64_t q, const Floats8& s0, const Floats8& s1, const Floats8& s2,
                             const Floats8& s3) {
        Floats8 a0 = s0, a1 = s1, a2 = s2, a3 = s3;
        if (scaled(q, 32)) {
            a0 = rescaled(q, a0);
            a1 = rescaled(q + 8, a1);
            a2 = rescaled(q + 16, a2);
            a3 = rescaled(q + 24, a3);
        }
        Lanes::template Store32<kGrouped>(a0, a1, a2, a3, target + q, stream, rescale.bounded);
    };
    std::int64_t q = 0;
    // Two groups of sums in flight when the registers allow it: the chains of one group's adds
    // then overlap the other's.
    if constexpr (Lanes::kTwoGroups) {
        for (; q + 64 <= count; q += 64) {
            const float* c = taps[0].row + q;
            const float w0 = taps[0].weight;
            Floats8 a0 = LoadFloats8(c) * w0, a1 = LoadFloats8(c + 8) * w0, a2 = LoadFloats8(c + 16) * w0,
                    a3 = LoadFloats8(c + 24) * w0, a4 = LoadFloats8(c + 32) * w0, a5 = LoadFloats8(c + 40) * w0,
                    a6 = LoadFloats8(c + 48) * w0, a7 = LoadFloats8(c + 56) * w0;
            for (std::int64_t k = 1; k < n; ++k) {
                const float* r = taps[k].row + q;
                const float w = taps[k].weight;
                a0 = a0 + LoadFloats8(r) * w;
                a1 = a1 + LoadFloats8(r + 8) * w;
                a2 = a2 + LoadFloats8(r + 16) * w;
                a3 = a3 + LoadFloats8(r + 24) * w;
                a4 = a4 + LoadFloats8(r + 32) * w;
                a5 = a5 + LoadFloats8(r + 40) * w;
                a6 = a6 + LoadFloats8(r + 48) * w;
                a7 = a7 + LoadFloats8(r + 56) * w;
            }
            store32(q, a0, a1, a2, a3);
            store32(q + 32, a4, a5, a6, a7);
        }
    }
    for (; q + 32 <= count; q += 32) {
        const float* c = taps[0].row + q;
        const float w0 = taps[0].weight;
        Floats8 a0 = LoadFloats8(c) * w0, a1 = LoadFloats8(c + 8) * w0, a2 = LoadFloats8(c + 16) * w0,
                a3 = LoadFloats8(c + 24) * w0;
        for (std::int64_t k = 1; k < n; ++k) {
            const float* r = taps[k].row + q;
            const float w = taps[k].weight;
            a0 = a0 + LoadFloats8(r) * w;
            a1 = a1 + LoadFloats8(r + 8) * w;
            a2 = a2 + LoadFloats8(r + 16) * w;
            a3 = a3 + LoadFloats8(r + 24) * w;
        }
        store32(q, a0, a1, a2, a3);
    }
    for (; q + 8 <= count; q += 8) {
        Floats8 a = LoadFloats8(taps[0].row + q) * taps[0].weight;
        for (std::int64_t k = 1; k < n; ++k) a = a + LoadFloats8(taps[k].row + q) * taps[k].weight;
        if (scaled(q, 8)) a = rescaled(q, a);
        Lanes::Store8(a, target + q);
    }
    for (; q < count; ++q) {
        float a = taps[0].row[q] * taps[0].weight;
        for (std::int64_t k = 1; k < n; ++k) a = a + taps[k].row[q] * taps[k].weight;
        if (rescale.scales) {
            if (q < rescale.plainBegin || q >= rescale.plainEnd) a = rescale.scales[q] * a;
        } else if (uniformScaled) {
            a = rescale.uniform * a;
        }
        target[q] = StoreBlurred<T>(a);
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

// The factor of an output that keeps the weight `norm`: its reciprocal, or 1 for a full window.
inline float RescaleOf(float norm)
{
    return norm != 1.0f ? 1.0f / norm : 1.0f;
}

// Output size from which a pass streams its stores: the last-level cache of the machines at hand.
constexpr double kStreamedBytes = 16.0 * 1024 * 1024;

// How far a padded row block may reach beyond its ends, in scalars.
constexpr std::int64_t kPad = 512;

// The work of one pass along x; `stream`: its stores go past the caches where they allow it.
template <class T>
struct BlurRowsJob {
    const T* source;
    T* target;
    std::int64_t nx, rows, channels, rowStride;
    const float* w;
    std::int64_t half;
    bool stream;
};

// Along x: rows in parallel, each in blocks of scalars copied to the stack with -0 in place of the
// taps beyond the row's ends: adding -0 (times a weight of the kernel, which is never negative)
// leaves a sum as it was, so every output keeps the sums of the taps on the row in their order.
// Outputs near the ends are then rescaled by the weight their missing taps leave.
template <class Lanes, class T>
void BlurRows(const BlurRowsJob<T>& job)
{
    // Plain locals: clang cannot name structured bindings inside OpenMP regions.
    const T* const source = job.source;
    T* const target = job.target;
    const std::int64_t nx = job.nx, rows = job.rows, channels = job.channels, rowStride = job.rowStride;
    const float* const w = job.w;
    const std::int64_t half = job.half;
    const bool stream = job.stream;
    const std::int64_t reach = std::max<std::int64_t>(0, half - 1), pad = reach * channels, scalars = nx * channels;
    if (pad > kPad) {
        // Kernels wider than the padding: every element on its own, its channels side by side.
        std::vector<BlurTap> taps(static_cast<std::size_t>(2 * reach + 1));
        std::vector<float> line(static_cast<std::size_t>(scalars));
#pragma omp for schedule(static)
        for (std::int64_t row = 0; row < rows; ++row) {
            Lanes::Convert(source + row * rowStride, line.data(), scalars);
            for (std::int64_t i = 0; i < nx; ++i) {
                std::int64_t n = 0;
                const float* centre = line.data() + i * channels;
                taps[n++] = {centre, w[0]};
                for (std::int64_t t = 1; t < half; ++t) {
                    if (i + t < nx) taps[static_cast<std::size_t>(n++)] = {centre + t * channels, w[t]};
                    if (i - t >= 0) taps[static_cast<std::size_t>(n++)] = {centre - t * channels, w[t]};
                }
                const BlurRescale rescale{nullptr, 0, 0, RescaleOf(RemainingWeight(i, nx, w, half)), false};
                BlurStretch<Lanes>(taps.data(), n, channels, rescale, target + row * rowStride + i * channels, false);
            }
        }
        return;
    }
    // At most 2 * 512 + 1 taps: pad is at most kPad scalars.
    BlurTap taps[2 * kPad + 1];
    // The factor of every scalar of a row, the same on every row: 1 but within reach of an end.
    std::vector<float> scales(static_cast<std::size_t>(scalars));
    for (std::int64_t i = 0; i < nx; ++i) {
        const float r = RescaleOf(RemainingWeight(i, nx, w, half));
        for (std::int64_t c = 0; c < channels; ++c) scales[static_cast<std::size_t>(i * channels + c)] = r;
    }
    const std::int64_t plainBegin = std::min(pad, scalars), plainEnd = std::max(plainBegin, scalars - pad);
    double largest = 1.0;
    // The largest factor, or NaN once one is NaN.
    for (const float r : scales) {
        const double f = std::fabs(static_cast<double>(r));
        if (f > largest || std::isnan(f)) largest = f;
    }
    const bool bounded =
        SumsBounded(static_cast<double>(std::numeric_limits<T>::max()), KernelMass(w, half), largest, half);
#pragma omp for schedule(static) nowait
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
            Lanes::Convert(in + (first - pad) + begin, line + begin, end - begin);
            for (std::int64_t b = end; b < count + 2 * pad; ++b) line[b] = -0.0f;
            const float* centre = line + pad;
            taps[0] = {centre, w[0]};
            for (std::int64_t t = 1; t < half; ++t) {
                taps[2 * t - 1] = {centre + t * channels, w[t]};
                taps[2 * t] = {centre - t * channels, w[t]};
            }
            const BlurRescale rescale{scales.data() + first, plainBegin - first, plainEnd - first, 1.0f, bounded};
            BlurStretch<Lanes>(taps, 2 * half - 1, count, rescale, out + first, stream);
        }
    }
    if (stream) Lanes::Fence();
#pragma omp barrier
}

// The floats of a line pass's ring: within the first-level cache beside the rows it reads.
constexpr std::int64_t kRingScalars = 6144;

// How many rows ahead of the window the line passes fetch.
constexpr std::int64_t kRowsAhead = 3;

// The work of one pass along y or z, likewise.
template <class T>
struct BlurLinesJob {
    const T* source;
    T* target;
    std::int64_t rowScalars, length, stride, others, otherStride;
    const float* w;
    std::int64_t half;
    bool stream;
};

// Along y or z: lines of `length` outputs `stride` scalars apart; in parallel over the other
// axis times blocks of `rowScalars` contiguous scalars, each block walked along its line so that
// the window stays cached. Integer rows are converted to float once each, into a ring of the rows
// the window spans.
template <class Lanes, class T>
void BlurLines(const BlurLinesJob<T>& job)
{
    const T* const source = job.source;
    T* const target = job.target;
    const std::int64_t rowScalars = job.rowScalars, length = job.length, stride = job.stride, others = job.others,
                       otherStride = job.otherStride;
    const float* const w = job.w;
    const std::int64_t half = job.half;
    const bool stream = job.stream;
    if (length < 1 || others < 1 || rowScalars < 1) return;
    constexpr bool kConverted = !std::is_same_v<T, float>;
    const std::int64_t reach = std::max<std::int64_t>(0, std::min(half - 1, length - 1));
    const std::int64_t slots = std::min(2 * reach + 1, length);
    // Blocks at most kBlock scalars long, or for integer rows as long as a ring of kRingScalars
    // allows up to 4 kBlock (short windows then pay the work of a block's row over more scalars),
    // in steps of 64, so that threads share no cache line and streamed groups stay aligned; and
    // as many of them as makes whole rounds of the team's static schedule: a thread's share of the
    // scalars is then within a block of the mean.
    const std::int64_t longest =
        kConverted ? std::clamp<std::int64_t>(kRingScalars / slots / 64 * 64, kBlock, 4 * kBlock) : kBlock;
    const std::int64_t team = omp_get_num_threads();
    const std::int64_t wanted = (rowScalars + longest - 1) / longest;
    const std::int64_t perOther = ((others * wanted + team - 1) / team * team + others - 1) / others;
    const std::int64_t block = std::max<std::int64_t>(64, ((rowScalars + perOther - 1) / perOther + 63) / 64 * 64);
    const std::int64_t blocks = (rowScalars + block - 1) / block;
    // Each thread's own (every thread of the region runs this function), from a cache-line boundary
    // on: its rows are whole lines, and the taps' loads never straddle two.
    std::vector<float> ringStore(kConverted ? static_cast<std::size_t>(slots * block + 16) : 0);
    float* const ringData =
        kConverted
            ? reinterpret_cast<float*>((reinterpret_cast<std::uintptr_t>(ringStore.data()) + 63) & ~std::uintptr_t{63})
            : nullptr;
    std::vector<BlurTap> taps(static_cast<std::size_t>(2 * reach + 1));
    const double top = static_cast<double>(std::numeric_limits<T>::max()), mass = KernelMass(w, half);
#pragma omp for schedule(static) nowait
    for (std::int64_t item = 0; item < others * blocks; ++item) {
        const std::int64_t other = item / blocks, first = (item % blocks) * block;
        const std::int64_t count = std::min(block, rowScalars - first);
        const std::int64_t base = other * otherStride + first;
        // Row p of the line sits in ring slot p mod slots; `slot` follows p.
        std::int64_t slot = 0;
        const auto rowAt = [&](std::int64_t p, std::int64_t offset) -> const float* {
            if constexpr (kConverted) {
                std::int64_t s = slot + offset;
                s = s >= slots ? s - slots : s < 0 ? s + slots : s;
                return ringData + s * block;
            } else {
                return source + base + (p + offset) * stride;
            }
        };
        const auto convert = [&](std::int64_t p, std::int64_t s) {
            if constexpr (kConverted) Lanes::ConvertGrouped(source + base + p * stride, ringData + s * block, count);
        };
        for (std::int64_t p = 0; p < reach; ++p) convert(p, p);
        for (std::int64_t p = 0; p < length; ++p, slot = slot + 1 == slots ? 0 : slot + 1) {
            // Rows a slice apart are too far apart for the hardware to fetch them ahead.
            if (const std::int64_t ahead = p + reach + kRowsAhead; ahead < length) {
                const char* next = reinterpret_cast<const char*>(source + base + ahead * stride);
                for (std::int64_t b = 0; b < count * static_cast<std::int64_t>(sizeof(T)); b += 64)
                    __builtin_prefetch(next + b);
            }
            if (p + reach < length) convert(p + reach, slot + reach < slots ? slot + reach : slot + reach - slots);
            // The taps and the weight left over as the tap rule takes them: +t, then -t.
            std::int64_t n = 0;
            taps[n++] = {rowAt(p, 0), w[0]};
            float norm = 1.0f;
            for (std::int64_t t = 1; t < half; ++t) {
                if (p + t < length)
                    taps[n++] = {rowAt(p, t), w[t]};
                else
                    norm = norm - w[t];
                if (p - t >= 0)
                    taps[n++] = {rowAt(p, -t), w[t]};
                else
                    norm = norm - w[t];
            }
            const float factor = RescaleOf(norm);
            BlurStretch<Lanes, kConverted>(taps.data(), n, count,
                                           BlurRescale{nullptr, 0, 0, factor, SumsBounded(top, mass, factor, half)},
                                           target + base + p * stride, stream);
        }
    }
    if (stream) Lanes::Fence();
#pragma omp barrier
}

// Each build of a pass flattened into one function, so that the vector code of its loops is
// compiled for its instruction set; the build is chosen once, by the processor.
template <class T>
[[gnu::flatten]] void BlurRowsBaseline(const BlurRowsJob<T>& job)
{
    BlurRows<BaselineLanes>(job);
}

template <class T>
[[gnu::flatten]] void BlurLinesBaseline(const BlurLinesJob<T>& job)
{
    BlurLines<BaselineLanes>(job);
}

#if defined(KY_BLUR_WIDE_LANES)
template <class T>
[[gnu::target("avx2"), gnu::flatten]] void BlurRowsWide(const BlurRowsJob<T>& job)
{
    BlurRows<WideLanes>(job);
}

template <class T>
[[gnu::target("avx2"), gnu::flatten]] void BlurLinesWide(const BlurLinesJob<T>& job)
{
    BlurLines<WideLanes>(job);
}
#endif

bool WideLanesAvailable()
{
#if defined(KY_BLUR_WIDE_LANES)
    return HasAvx2();
#else
    return false;
#endif
}

template <class T>
void RunBlurRows(const BlurRowsJob<T>& job)
{
#if defined(KY_BLUR_WIDE_LANES)
    if (WideLanesAvailable()) return BlurRowsWide(job);
#endif
    BlurRowsBaseline(job);
}

template <class T>
void RunBlurLines(const BlurLinesJob<T>& job)
{
#if defined(KY_BLUR_WIDE_LANES)
    if (WideLanesAvailable()) return BlurLinesWide(job);
#endif
    BlurLinesBaseline(job);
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
    // A pass that writes more than the last-level cache holds stores past it: its output would not
    // stay cached for the next pass, and streamed stores do not read the lines they fill.
    const bool stream = static_cast<double>(nx) * static_cast<double>(ny) * static_cast<double>(nz) *
                            static_cast<double>(sizeof(VoxelElement<T, N>)) >=
                        kStreamedBytes;
    if constexpr (Axis == 0) {
        if (nz < 1 || ny < 1) return;
        RunBlurRows<T>({volume, work, nx, ny * nz, channels, row, w, half, stream});
    } else if constexpr (Axis == 1) {
        // Split over z and blocks of x rows rather than over x: x blocks of a few voxels would
        // have threads sharing cache lines.
        if (nx < 1) return;
        RunBlurLines<T>({work, volume, nx * channels, ny, row, nz, slice, w, half, stream});
    } else {
        static_assert(Axis == 2);
        if (ny < 1) return;
        // Every slice is one contiguous stretch of scalars: blocks of it walk along z.
        RunBlurLines<T>({volume, work, ny * row, nz, slice, 1, 0, w, half, stream});
    }
}

#define KY_GAUSSIAN_BLUR_PASS_INSTANTIATE(T, N)                                               \
    template void GaussianBlurPass<T, N, 0>(const GaussianBlurPassArgs<VoxelElement<T, N>>&); \
    template void GaussianBlurPass<T, N, 1>(const GaussianBlurPassArgs<VoxelElement<T, N>>&); \
    template void GaussianBlurPass<T, N, 2>(const GaussianBlurPassArgs<VoxelElement<T, N>>&);
KY_VOXEL_FOR_ALL(KY_GAUSSIAN_BLUR_PASS_INSTANTIATE)
#undef KY_GAUSSIAN_BLUR_PASS_INSTANTIATE

}  // namespace Ky::detail
