#include "opennurbs_archive.h"

#include <zlib.h>

#include <array>
#include <limits>

std::uint32_t ON_CRC32(std::uint32_t current_remainder, size_t count, const void* p)
{
    // zlib's crc32 takes at most uInt bytes per call.
    const auto* bytes = static_cast<const Bytef*>(p);
    uLong crc = current_remainder;
    while (count > 0) {
        const uInt n = count > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max() : static_cast<uInt>(count);
        crc = crc32(crc, bytes, n);
        bytes += n;
        count -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

namespace {

// CCITT polynomial 0x1021, most significant bit first.
constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t r = static_cast<std::uint16_t>(i << 8);
        for (int b = 0; b < 8; ++b) r = static_cast<std::uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
        table[i] = r;
    }
    return table;
}

constexpr auto kCrc16Table = MakeCrc16Table();

}  // namespace

std::uint16_t ON_CRC16(std::uint16_t current_remainder, size_t count, const void* p)
{
    // The "augmented" form: the data byte is shifted in and the table applied to the byte shifted out.
    const auto* bytes = static_cast<const unsigned char*>(p);
    std::uint16_t r = current_remainder;
    for (size_t i = 0; i < count; ++i) {
        const std::uint16_t r1 = kCrc16Table[(r >> 8) & 0xFF];
        r = static_cast<std::uint16_t>(((r << 8) & 0xFFFF) ^ bytes[i]);
        r ^= r1;
    }
    return r;
}
