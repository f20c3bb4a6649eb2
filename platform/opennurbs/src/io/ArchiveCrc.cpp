#include "opennurbs_archive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "Crc32Fold.h"
#include "kyfoundation/ParallelPolicy.h"

namespace {

// Blocks of 16 megabytes or more (about 1.5 ms each by carry-less multiplication, 5 ms by zlib's table): on a busy
// machine every thread woken may wait for a core, so a run is shared between as few threads as gain from it.
constexpr size_t kParallelCrcBlock = size_t(16) << 20;

uLong SerialCrc32(uLong crc, const Bytef* bytes, size_t count)
{
    // Three times zlib's speed where the processor multiplies without carries.
    if (count >= 64 && on_io::HasCarrylessMultiply())
        return on_io::Crc32Fold(static_cast<std::uint32_t>(crc), bytes, count);
    // zlib's crc32 takes at most uInt bytes per call.
    while (count > 0) {
        const uInt n =
            count > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max() : static_cast<uInt>(count);
        crc = crc32(crc, bytes, n);
        bytes += n;
        count -= n;
    }
    return crc;
}

}  // namespace

std::uint32_t ON_CRC32(std::uint32_t current_remainder, size_t count, const void* p)
{
    const auto* bytes = static_cast<const Bytef*>(p);
    const int team = Ky::Parallel::Team(count, kParallelCrcBlock);
    if (team < 2) return static_cast<std::uint32_t>(SerialCrc32(current_remainder, bytes, count));
    // Blocks' CRCs joined in order by zlib's combination: the same value as one pass.
    const size_t blocks = static_cast<size_t>(team);
    const size_t block = (count + blocks - 1) / blocks;
    std::vector<uLong> crcs(blocks);
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (size_t b = 0; b < blocks; ++b) {
        const size_t at = b * block;
        crcs[b] = SerialCrc32(0, bytes + at, std::min(block, count - at));
    }
    uLong crc = current_remainder;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t at = b * block;
        crc = crc32_combine(crc, crcs[b], static_cast<z_off_t>(std::min(block, count - at)));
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
