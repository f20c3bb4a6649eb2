// The linear rule over a row of integer channels that share one pair of taps, and along a line of
// one-channel integer voxels with a table of taps: lane for lane the products, sum and
// ConvertChannel of BlendLinear, with AVX2 eight lanes at a time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "IncreaseVoxelAxisLoops.h"
#include "VectorLoops.h"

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

template <class C>
[[gnu::target("avx2")]] void BlendRowAvx2(const C* a, const C* b, double t, C* r, std::size_t channels)
{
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
#endif

}  // namespace

template <class C>
void BlendIntegerRow(const C* a, const C* b, double t, C* r, std::size_t channels)
{
#if defined(KY_LINEAR_ROW_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return BlendRowAvx2(a, b, t, r, channels);
#endif
    BlendRowInPairs(a, b, t, r, channels);
}

template <class C>
void BlendIntegerLine(const C* line, std::size_t step, const LinearTaps* taps, std::size_t cells, C* out)
{
#if defined(KY_LINEAR_ROW_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return BlendLineAvx2(line, step, taps, cells, out);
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
