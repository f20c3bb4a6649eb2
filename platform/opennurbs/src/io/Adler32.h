#pragma once
// The Adler-32 checksum of zlib's stream trailer, 32 bytes a step in vector registers where the processor has AVX2,
// by zlib otherwise: the same value as zlib's adler32.
#include <cstddef>
#include <cstdint>

namespace on_io {

// zlib's adler32(adler, bytes, count).
std::uint32_t Adler32(std::uint32_t adler, const unsigned char* bytes, std::size_t count);

}  // namespace on_io
