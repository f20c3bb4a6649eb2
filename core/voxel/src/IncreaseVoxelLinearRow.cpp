// The linear rule over a row of channels that share one pair of taps, and along a line of
// one-channel voxels with a table of taps: lane for lane the products, sum and ConvertChannel of
// BlendLinear, with AVX2 eight lanes at a time (floats four per double register, bytes with
// weights of a few bits 32 or 16 at a time).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "IncreaseVoxelAxisLoops.h"
#include "VectorLoops.h"
#include "kyfoundation/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define KY_LINEAR_ROW_AVX2 1
#endif

namespace Ky::detail {

namespace {

template <class C>
void BlendRowInPairs(const C* a, const C* b, double t, C* r, std::size_t channels)
{
    const double s = 1.0 - t;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128d vs = _mm_set1_pd(s), vt = _mm_set1_pd(t);
    for (; k + 2 <= channels; k += 2) BlendIntegerPair(a + k, b + k, vs, vt, r + k);
#endif
    for (; k < channels; ++k) {
        const double lower = s * static_cast<double>(a[k]);
        const double upper = t * static_cast<double>(b[k]);
        r[k] = ConvertChannel<C>(lower + upper);
    }
}

template <class C>
void BlendLineOneByOne(const C* line, std::size_t step, const LinearTaps* taps, std::size_t cells, C* out)
{
    for (std::size_t j = 0; j < cells; ++j)
        out[j] = BlendLinear<C, C>(line[taps[j].base * step], line[taps[j].partner * step], taps[j].t);
}

#if defined(KY_LINEAR_ROW_AVX2)
// Whether the processor runs the AVX2 loops below, asked once.
bool WideRows()
{
    return HasAvx2();
}

// Four channels as doubles.
template <class C>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d LoadChannels4(const C* p)
{
    if constexpr (sizeof(C) == 1) {
        std::int32_t bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
    } else {
        return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
}

// ConvertChannel of four sums (maxpd gives its second operand for NaN: NaN becomes 0).
template <class C>
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i ConvertChannels4(__m256d v)
{
    const __m256d top = _mm256_set1_pd(static_cast<double>(std::numeric_limits<C>::max()));
    const __m256d clamped = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), top);
    const __m128i whole = _mm256_cvttpd_epi32(clamped);
    const __m256d up =
        _mm256_cmp_pd(_mm256_sub_pd(clamped, _mm256_cvtepi32_pd(whole)), _mm256_set1_pd(0.5), _CMP_GE_OQ);
    // The low halves of the all-ones lanes are -1 as integers.
    const __m128 halves = _mm_shuffle_ps(_mm256_castps256_ps128(_mm256_castpd_ps(up)),
                                         _mm256_extractf128_ps(_mm256_castpd_ps(up), 1), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm_sub_epi32(whole, _mm_castps_si128(halves));
}

template <class C>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d GatherChannels4(const C* line, std::size_t step,
                                                                           const LinearTaps* taps, bool partner)
{
    const auto at = [&](int k) {
        return static_cast<std::int32_t>(
            line[static_cast<std::size_t>(partner ? taps[k].partner : taps[k].base) * step]);
    };
    return _mm256_cvtepi32_pd(_mm_setr_epi32(at(0), at(1), at(2), at(3)));
}

template <class C>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d BlendGathered4(const C* line, std::size_t step,
                                                                          const LinearTaps* taps)
{
    const __m256d t = _mm256_setr_pd(taps[0].t, taps[1].t, taps[2].t, taps[3].t);
    const __m256d s = _mm256_sub_pd(_mm256_set1_pd(1.0), t);
    return _mm256_add_pd(_mm256_mul_pd(s, GatherChannels4(line, step, taps, false)),
                         _mm256_mul_pd(t, GatherChannels4(line, step, taps, true)));
}

template <class C>
[[gnu::target("avx2")]] void BlendLineAvx2(const C* line, std::size_t step, const LinearTaps* taps, std::size_t cells,
                                           C* out)
{
    std::size_t j = 0;
    for (; j + 8 <= cells; j += 8)
        StoreNarrowed8(NarrowInts4(ConvertChannels4<C>(BlendGathered4(line, step, taps + j))),
                       NarrowInts4(ConvertChannels4<C>(BlendGathered4(line, step, taps + j + 4))), out + j);
    BlendLineOneByOne(line, step, taps + j, cells - j, out + j);
}

// Eight channels as floats.
template <class C>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 LoadChannels8(const C* p)
{
    if constexpr (sizeof(C) == 1)
        return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    else
        return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

// A weight t in [-0.5, 1] of at most this many fractional bits (the quarters of a factor of 2,
// the eighths of 4) makes every product and sum of the blend exact in single precision as in
// double: a channel below 2^B times 1 - t or t (at most 1.5) has at most B + 1 + F bits, their
// sum (below 1.5 * 2^B) at most B + 1 + F, within float's 24. The rounding then sees the same
// values.
template <class C>
constexpr int kExactFloatBits = sizeof(C) == 1 ? 15 : 7;

template <class C>
bool BlendsExactlyInFloat(double t)
{
    const double scaled = std::ldexp(t, kExactFloatBits<C>);
    return t >= -0.5 && t <= 1.0 && scaled == std::floor(scaled);
}

template <class C>
[[gnu::target("avx2")]] void BlendRowAvx2InFloat(const C* a, const C* b, double t, C* r, std::size_t channels)
{
    const double s = 1.0 - t;
    const __m256 vs = _mm256_set1_ps(static_cast<float>(s)), vt = _mm256_set1_ps(static_cast<float>(t));
    const __m256 top = _mm256_set1_ps(static_cast<float>(std::numeric_limits<C>::max()));
    std::size_t k = 0;
    for (; k + 8 <= channels; k += 8) {
        const __m256 v =
            _mm256_add_ps(_mm256_mul_ps(vs, LoadChannels8(a + k)), _mm256_mul_ps(vt, LoadChannels8(b + k)));
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), top);
        const __m256i whole = _mm256_cvttps_epi32(clamped);
        const __m256 up =
            _mm256_cmp_ps(_mm256_sub_ps(clamped, _mm256_cvtepi32_ps(whole)), _mm256_set1_ps(0.5f), _CMP_GE_OQ);
        // The all-ones lanes of `up` are -1 as integers.
        const __m256i rounded = _mm256_sub_epi32(whole, _mm256_castps_si256(up));
        StoreNarrowed8(NarrowInts4(_mm256_castsi256_si128(rounded)), NarrowInts4(_mm256_extracti128_si256(rounded, 1)),
                       r + k);
    }
    BlendRowInPairs(a + k, b + k, t, r + k, channels - k);
}

// Bytes blended in 16-bit lanes. With t = m / 64, m whole in [-32, 64], the blend times 64 is the
// whole number S = (64 - m) a + m b, |S| <= 96 * 255 < 2^15 - 32, which maddubs forms exactly from
// the interleaved bytes (unsigned) and the weights 64 - m <= 96 and m (signed bytes); the double
// products and sum of BlendLinear are exact too, so its value is S / 64. lround of S / 64 on [0, 255]
// is floor((S + 32) / 64), the arithmetic shift below; every value below 0.5 gives at most 0 and
// every value above 255 at least 255, which packus saturates as ConvertChannel does.
constexpr int kByteWeightBits = 6;

bool ByteWeight(double t, std::int8_t& m)
{
    const double scaled = t * (1 << kByteWeightBits);  // exact: a power of two
    if (!(t >= -0.5 && t <= 1.0) || scaled != std::floor(scaled)) return false;
    m = static_cast<std::int8_t>(scaled);
    return true;
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RoundByteSums(__m256i sums)
{
    return _mm256_srai_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(1 << (kByteWeightBits - 1))), kByteWeightBits);
}

[[gnu::target("avx2")]] void BlendByteRowAvx2(const unsigned char* a, const unsigned char* b, std::int8_t m,
                                              unsigned char* r, std::size_t channels)
{
    const __m256i weights = _mm256_set1_epi16(
        static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint8_t>((1 << kByteWeightBits) - m)) |
                                  static_cast<std::uint16_t>(static_cast<std::uint8_t>(m) << 8)));
    std::size_t k = 0;
    for (; k + 32 <= channels; k += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        // unpack and packus both work within 128-bit lanes: the bytes come back in order.
        const __m256i low = RoundByteSums(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights));
        const __m256i high = RoundByteSums(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + k), _mm256_packus_epi16(low, high));
    }
    BlendRowInPairs(a + k, b + k, std::ldexp(static_cast<double>(m), -kByteWeightBits), r + k, channels - k);
}

template <class C>
[[gnu::target("avx2")]] void BlendRowAvx2(const C* a, const C* b, double t, C* r, std::size_t channels)
{
    if constexpr (sizeof(C) == 1) {
        std::int8_t m;
        if (channels >= 32 && ByteWeight(t, m)) return BlendByteRowAvx2(a, b, m, r, channels);
    }
    if (BlendsExactlyInFloat<C>(t)) return BlendRowAvx2InFloat(a, b, t, r, channels);
    const double s = 1.0 - t;
    const __m256d vs = _mm256_set1_pd(s), vt = _mm256_set1_pd(t);
    std::size_t k = 0;
    for (; k + 8 <= channels; k += 8) {
        const __m128i low = ConvertChannels4<C>(
            _mm256_add_pd(_mm256_mul_pd(vs, LoadChannels4(a + k)), _mm256_mul_pd(vt, LoadChannels4(b + k))));
        const __m128i high = ConvertChannels4<C>(
            _mm256_add_pd(_mm256_mul_pd(vs, LoadChannels4(a + k + 4)), _mm256_mul_pd(vt, LoadChannels4(b + k + 4))));
        StoreNarrowed8(NarrowInts4(low), NarrowInts4(high), r + k);
    }
    BlendRowInPairs(a + k, b + k, t, r + k, channels - k);
}

// Four floats blended as BlendLinear blends each: widened, two products, one sum, rounded to float.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 BlendFloats4(__m128 a, __m128 b, __m256d s, __m256d t)
{
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(s, _mm256_cvtps_pd(a)), _mm256_mul_pd(t, _mm256_cvtps_pd(b))));
}

[[gnu::target("avx2")]] void BlendFloatRowAvx2(const float* a, const float* b, double t, float* r, std::size_t channels)
{
    const __m256d vs = _mm256_set1_pd(1.0 - t), vt = _mm256_set1_pd(t);
    std::size_t k = 0;
    for (; k + 8 <= channels; k += 8) {
        const __m128 low = BlendFloats4(_mm_loadu_ps(a + k), _mm_loadu_ps(b + k), vs, vt);
        const __m128 high = BlendFloats4(_mm_loadu_ps(a + k + 4), _mm_loadu_ps(b + k + 4), vs, vt);
        _mm256_storeu_ps(r + k, _mm256_set_m128(high, low));
    }
    for (; k < channels; ++k) r[k] = BlendLinear<float, float>(a[k], b[k], t);
}

[[gnu::target("avx2")]] void BlendFloatLineAvx2(const float* line, const LinearTaps* taps, std::size_t cells,
                                                float* out)
{
    std::size_t j = 0;
    for (; j + 4 <= cells; j += 4) {
        const LinearTaps* q = taps + j;
        const __m256d t = _mm256_setr_pd(q[0].t, q[1].t, q[2].t, q[3].t);
        const __m128 a = _mm_setr_ps(line[q[0].base], line[q[1].base], line[q[2].base], line[q[3].base]);
        const __m128 b = _mm_setr_ps(line[q[0].partner], line[q[1].partner], line[q[2].partner], line[q[3].partner]);
        _mm_storeu_ps(out + j, BlendFloats4(a, b, _mm256_sub_pd(_mm256_set1_pd(1.0), t), t));
    }
    BlendLineOneByOne(line, 1, taps + j, cells - j, out + j);
}

[[gnu::target("avx2")]] void BlendByteLineAvx2(const unsigned char* line, const ByteLinePlan& plan,
                                               const LinearTaps* taps, std::size_t cells, unsigned char* out)
{
    constexpr std::size_t block = ByteLinePlan::kBlock;
    const std::size_t blocks = cells / block;
    for (std::size_t b = 0; b < blocks; ++b) {
        // Lane 0 blends cells 0-7 of the block, lane 1 cells 8-15, both from the same window.
        const __m256i window =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + plan.windows[b])));
        const __m256i pairs = _mm256_shuffle_epi8(
            window, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.taps.data() + 2 * block * b)));
        const __m256i weights =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.weights.data() + 2 * block * b));
        const __m256i rounded = RoundByteSums(_mm256_maddubs_epi16(pairs, weights));
        // packus leaves cells 0-7 in quadword 0 and cells 8-15 in quadword 2.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(rounded, rounded), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + block * b), _mm256_castsi256_si128(bytes));
    }
    BlendLineOneByOne(line, 1, taps + blocks * block, cells - blocks * block, out + blocks * block);
}
#endif

}  // namespace

bool PlanByteLine(const LinearTaps* taps, std::size_t cells, std::size_t n, ByteLinePlan& plan)
{
    constexpr std::size_t block = ByteLinePlan::kBlock;
#if defined(KY_LINEAR_ROW_AVX2)
    if (!WideRows() || n < block) return false;
    const std::size_t blocks = cells / block;
    plan.windows.resize(blocks);
    plan.taps.resize(2 * block * blocks);
    plan.weights.resize(2 * block * blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        const LinearTaps* first = taps + b * block;
        std::int32_t low = first[0].base, high = first[0].base;
        for (std::size_t j = 0; j < block; ++j) {
            low = std::min({low, first[j].base, first[j].partner});
            high = std::max({high, first[j].base, first[j].partner});
        }
        // Windows stay inside the line.
        const std::int32_t start = std::min(low, static_cast<std::int32_t>(n - block));
        if (high - start >= static_cast<std::int32_t>(block)) return false;
        plan.windows[b] = start;
        for (std::size_t j = 0; j < block; ++j) {
            std::int8_t m;
            if (!ByteWeight(first[j].t, m)) return false;
            const std::size_t at = 2 * (b * block + j);
            plan.taps[at] = static_cast<unsigned char>(first[j].base - start);
            plan.taps[at + 1] = static_cast<unsigned char>(first[j].partner - start);
            plan.weights[at] = static_cast<unsigned char>((1 << kByteWeightBits) - m);
            plan.weights[at + 1] = static_cast<unsigned char>(m);
        }
    }
    return true;
#else
    (void)taps, (void)cells, (void)n, (void)plan, (void)block;
    return false;
#endif
}

void BlendByteLine(const unsigned char* line, const ByteLinePlan& plan, const LinearTaps* taps, std::size_t cells,
                   unsigned char* out)
{
#if defined(KY_LINEAR_ROW_AVX2)
    BlendByteLineAvx2(line, plan, taps, cells, out);
#else
    (void)plan;
    BlendLineOneByOne(line, 1, taps, cells, out);
#endif
}

void BlendFloatRow(const float* a, const float* b, double t, float* r, std::size_t channels)
{
#if defined(KY_LINEAR_ROW_AVX2)
    if (WideRows()) return BlendFloatRowAvx2(a, b, t, r, channels);
#endif
    for (std::size_t k = 0; k < channels; ++k) r[k] = BlendLinear<float, float>(a[k], b[k], t);
}

void BlendFloatLine(const float* line, const LinearTaps* taps, std::size_t cells, float* out)
{
#if defined(KY_LINEAR_ROW_AVX2)
    if (WideRows()) return BlendFloatLineAvx2(line, taps, cells, out);
#endif
    BlendLineOneByOne(line, 1, taps, cells, out);
}

template <class C>
void BlendIntegerRow(const C* a, const C* b, double t, C* r, std::size_t channels)
{
#if defined(KY_LINEAR_ROW_AVX2)
    if (WideRows()) return BlendRowAvx2(a, b, t, r, channels);
#endif
    BlendRowInPairs(a, b, t, r, channels);
}

template <class C>
void BlendIntegerLine(const C* line, std::size_t step, const LinearTaps* taps, std::size_t cells, C* out)
{
#if defined(KY_LINEAR_ROW_AVX2)
    if (WideRows()) return BlendLineAvx2(line, step, taps, cells, out);
#endif
    BlendLineOneByOne(line, step, taps, cells, out);
}

template void BlendIntegerLine<unsigned char>(const unsigned char*, std::size_t, const LinearTaps*, std::size_t,
                                              unsigned char*);
template void BlendIntegerLine<unsigned short>(const unsigned short*, std::size_t, const LinearTaps*, std::size_t,
                                               unsigned short*);
template void BlendIntegerRow<unsigned char>(const unsigned char*, const unsigned char*, double, unsigned char*,
                                             std::size_t);
template void BlendIntegerRow<unsigned short>(const unsigned short*, const unsigned short*, double, unsigned short*,
                                              std::size_t);

}  // namespace Ky::detail
