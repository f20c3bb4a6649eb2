#pragma once
// The CRC-32 of zlib (reflected polynomial 0xEDB88320) by carry-less multiplication: 64 bytes a step in four lanes,
// folded together at the end; the last 16-byte lane and the tail go through zlib. The same value as zlib's crc32.
#include <cstddef>
#include <cstdint>

namespace on_io {

// Whether the processor multiplies without carries (PCLMULQDQ with SSE4.1); asked once.
bool HasCarrylessMultiply();

// zlib's crc32(crc, bytes, count); count of 64 or more, HasCarrylessMultiply() true.
std::uint32_t Crc32Fold(std::uint32_t crc, const unsigned char* bytes, std::size_t count);

}  // namespace on_io
