#pragma once
// What the voxel loops written in GCC vectors share: the attribute that builds a loop twice, for
// the baseline and for AVX2 (no FMA: sums stay products then additions), chosen when the library
// loads, and the store of rounded integer lanes. Such loops inline their helpers, so vectors
// never cross a call.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KY_VOXEL_WIDE_LOOP [[gnu::target_clones("avx2", "default")]]
#else
#define KY_VOXEL_WIDE_LOOP
#endif

#pragma GCC diagnostic ignored "-Wpsabi"

namespace Ky::detail {

// Eight 32-bit integers already within the range of an unsigned 8- or 16-bit channel, stored as
// that channel.
using NarrowInts4 = std::int32_t __attribute__((vector_size(16)));

template <class T>
[[gnu::always_inline]] inline void StoreNarrowed8(NarrowInts4 low, NarrowInts4 high, T* target)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2);
#if defined(__SSE2__)
    if constexpr (sizeof(T) == 1) {
        const __m128i words = _mm_packs_epi32(__m128i(low), __m128i(high));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target), _mm_packus_epi16(words, words));
    } else {
        // packs saturates to signed words: shifted down by 2^15 on the way and back after.
        const NarrowInts4 shift = NarrowInts4{} + 32768;
        const __m128i words = _mm_packs_epi32(__m128i(low - shift), __m128i(high - shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_xor_si128(words, _mm_set1_epi16(-32768)));
    }
#else
    for (int k = 0; k < 4; ++k) {
        target[k] = static_cast<T>(low[k]);
        target[k + 4] = static_cast<T>(high[k]);
    }
#endif
}

}  // namespace Ky::detail
