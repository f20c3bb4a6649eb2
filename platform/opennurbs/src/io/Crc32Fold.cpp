#include "Crc32Fold.h"

#include <immintrin.h>
#include <zlib.h>

namespace on_io {

namespace {

// Powers of x modulo the polynomial, bit-reflected and shifted left by one: x^(4*128+32), x^(4*128-32) fold a lane
// 512 bits on; x^(128+32), x^(128-32) fold it 128 bits on.
constexpr std::int64_t kFold512Low = 0x154442bd4, kFold512High = 0x1c6e41596;
constexpr std::int64_t kFold128Low = 0x1751997d0, kFold128High = 0x0ccaa009e;

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i lane, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The raw register (no inversions) after `n` bytes from register r, by zlib.
std::uint32_t Raw(std::uint32_t r, const unsigned char* p, std::size_t n)
{
    return ~static_cast<std::uint32_t>(crc32(~r, p, static_cast<uInt>(n)));
}

}  // namespace

bool HasCarrylessMultiply()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t Crc32Fold(std::uint32_t crc, const unsigned char* p,
                                                                 std::size_t n)
{
    // The register's 32 bits enter the first four bytes: the CRC is linear, and they leave the register in four.
    const __m128i k512 = _mm_set_epi64x(kFold512High, kFold512Low);
    const __m128i k128 = _mm_set_epi64x(kFold128High, kFold128Low);
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = Fold(x0, k512, Load(p));
        x1 = Fold(x1, k512, Load(p + 16));
        x2 = Fold(x2, k512, Load(p + 32));
        x3 = Fold(x3, k512, Load(p + 48));
    }
    __m128i x = Fold(Fold(Fold(x0, k128, x1), k128, x2), k128, x3);
    for (; n >= 16; p += 16, n -= 16) x = Fold(x, k128, Load(p));
    // The lane is a 16-byte message with the CRC of all that it folded.
    alignas(16) unsigned char last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    return ~Raw(Raw(0, last, sizeof last), p, n);
}

}  // namespace on_io
