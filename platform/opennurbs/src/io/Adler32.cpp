#include "Adler32.h"

#include <immintrin.h>
#include <zlib.h>

#include <limits>

namespace on_io {

namespace {

constexpr std::uint32_t kBase = 65521;
// 32-byte steps between reductions: the lanes' sums stay far inside 32 bits (at most 255 * 32 * 170 bytes in each,
// and the running total of them 170 times that), and the reduction's arithmetic is in 64 bits.
constexpr std::size_t kStepsPerBlock = 170;

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) std::uint64_t Sum(__m256i v)
{
    const __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    const __m128i t = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    const __m128i u = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xB1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(u));
}

// Over whole blocks of 32-byte steps: a byte d at position j of step k of a block of K steps adds d to a, and
// d * (32 * (K - k) - j) to b, besides the 32 * K * a that the block adds to b.
__attribute__((target("avx2"))) void Steps(std::uint32_t& a, std::uint32_t& b, const unsigned char*& p,
                                           std::size_t steps)
{
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (steps > 0) {
        const std::size_t k = steps < kStepsPerBlock ? steps : kStepsPerBlock;
        __m256i sums = zero, earlier = zero, weighted = zero;
        for (std::size_t i = 0; i < k; ++i, p += 32) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            earlier = _mm256_add_epi32(earlier, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(d, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(d, weights), ones));
        }
        const std::uint64_t bb = std::uint64_t(b) + 32 * std::uint64_t(k) * a + 32 * Sum(earlier) + Sum(weighted);
        a = static_cast<std::uint32_t>((a + Sum(sums)) % kBase);
        b = static_cast<std::uint32_t>(bb % kBase);
        steps -= k;
    }
}

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const unsigned char* p, std::size_t n)
{
    if (!HasAvx2() || n < 64) {
        // zlib takes its length in a uInt per call.
        while (n > 0) {
            const std::size_t piece = n < std::numeric_limits<uInt>::max() ? n : std::numeric_limits<uInt>::max();
            adler = static_cast<std::uint32_t>(adler32(adler, p, static_cast<uInt>(piece)));
            p += piece;
            n -= piece;
        }
        return adler;
    }
    std::uint32_t a = adler & 0xFFFF, b = adler >> 16;
    Steps(a, b, p, n / 32);
    n %= 32;
    for (; n > 0; --n, ++p) {
        a += *p;
        b += a;
    }
    return ((b % kBase) << 16) | (a % kBase);
}

}  // namespace on_io
