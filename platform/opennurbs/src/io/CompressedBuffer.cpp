#include "opennurbs_archive.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Deflate cannot expand data by more than about 1032:1.
constexpr std::uint64_t kMaxInflateRatio = 1100;
constexpr size_t kStoredLimit = 128;  // smaller buffers are stored, not deflated

}  // namespace

bool ON_BinaryArchive::ReadCompressedBufferSize(size_t* sizeof_outbuffer)
{
    if (sizeof_outbuffer) *sizeof_outbuffer = 0;
    size_t size = 0;
    if (!ReadSize(&size)) return false;
    const std::uint64_t left = BytesLeftInChunk();
    if (size > 0 && left != std::numeric_limits<std::uint64_t>::max()) {
        // The caller allocates this many bytes: refuse sizes the data left cannot produce.
        if (left < 5 || static_cast<std::uint64_t>(size) > (left - 5) * kMaxInflateRatio) {
            ReportError("compressed buffer of %zu bytes is larger than the data left can hold", size);
            return false;
        }
    }
    if (sizeof_outbuffer) *sizeof_outbuffer = size;
    return true;
}

bool ON_BinaryArchive::ReadCompressedBuffer(size_t sizeof_outbuffer, void* outbuffer, int* bFailedCRC)
{
    if (bFailedCRC) *bFailedCRC = 0;
    if (sizeof_outbuffer == 0) return true;
    if (!outbuffer) return false;
    std::uint32_t crc = 0;
    unsigned char method = 0;
    if (!ReadInt(&crc) || !ReadChar(&method)) return false;
    bool ok = false;
    if (method == 0) {
        ok = ReadByte(sizeof_outbuffer, outbuffer);
    } else if (method == 1) {
        unsigned int tc = 0;
        std::int64_t length = 0;
        if (!BeginRead3dmBigChunk(&tc, &length)) return false;
        if (tc != TCODE_ANONYMOUS_CHUNK || length < 4) {
            ReportError("compressed buffer without its deflate chunk");
            EndRead3dmChunk(true);
            return false;
        }
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) {
            EndRead3dmChunk(true);
            return false;
        }
        std::uint64_t compressed_left = static_cast<std::uint64_t>(length) - 4;
        std::vector<unsigned char> in(std::min<std::uint64_t>(compressed_left, 1u << 18));
        auto* out = static_cast<Bytef*>(outbuffer);
        size_t produced = 0;
        int zrc = Z_OK;
        ok = true;
        while (zrc != Z_STREAM_END && ok) {
            if (zs.avail_in == 0) {
                if (compressed_left == 0) break;
                const size_t n = static_cast<size_t>(std::min<std::uint64_t>(compressed_left, in.size()));
                if (!ReadByte(n, in.data())) {
                    ok = false;
                    break;
                }
                compressed_left -= n;
                zs.next_in = in.data();
                zs.avail_in = static_cast<uInt>(n);
            }
            const size_t room = std::min<size_t>(sizeof_outbuffer - produced, std::numeric_limits<uInt>::max());
            zs.next_out = out + produced;
            zs.avail_out = static_cast<uInt>(room);
            zrc = inflate(&zs, Z_NO_FLUSH);
            produced += room - zs.avail_out;
            if (zrc != Z_OK && zrc != Z_STREAM_END && !(zrc == Z_BUF_ERROR && zs.avail_in == 0)) ok = false;
            if (produced == sizeof_outbuffer && zrc != Z_STREAM_END && zs.avail_out == 0 && zs.avail_in > 0) ok = false;
        }
        inflateEnd(&zs);
        if (!ok || zrc != Z_STREAM_END || produced != sizeof_outbuffer) {
            ReportError("compressed buffer does not inflate to %zu bytes", sizeof_outbuffer);
            ok = false;
        }
        // The rest of the chunk (normally nothing but its CRC) is skipped by the chunk end.
        if (!EndRead3dmChunk(true)) ok = false;
    } else {
        ReportError("compressed buffer method %u", method);
        return false;
    }
    if (ok && ON_CRC32(0, sizeof_outbuffer, outbuffer) != crc) {
        if (bFailedCRC) *bFailedCRC = 1;
        if (ErrorLog()) ErrorLog()->Print("ERROR: bad CRC of a compressed buffer\n");
    }
    return ok;
}

bool ON_BinaryArchive::WriteCompressedBuffer(size_t sizeof_inbuffer, const void* inbuffer)
{
    if (sizeof_inbuffer > 0xFFFFFFFFu) {
        ReportError("compressed buffer of %zu bytes is too large", sizeof_inbuffer);
        return false;
    }
    if (!inbuffer) sizeof_inbuffer = 0;
    if (!WriteSize(sizeof_inbuffer)) return false;
    if (sizeof_inbuffer == 0) return true;
    const std::uint32_t crc = ON_CRC32(0, sizeof_inbuffer, inbuffer);
    const unsigned char method = (m_bUseBufferCompression && sizeof_inbuffer > kStoredLimit) ? 1 : 0;
    if (!WriteInt(crc) || !WriteChar(method)) return false;
    if (method == 0) return WriteByte(sizeof_inbuffer, inbuffer);

    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK) return false;
    if (!BeginWrite3dmBigChunk(TCODE_ANONYMOUS_CHUNK, 0)) {
        deflateEnd(&zs);
        return false;
    }
    std::vector<unsigned char> out(1u << 18);
    const auto* in = static_cast<const Bytef*>(inbuffer);
    size_t consumed = 0;
    bool ok = true;
    int zrc = Z_OK;
    while (ok && zrc != Z_STREAM_END) {
        if (zs.avail_in == 0 && consumed < sizeof_inbuffer) {
            const size_t n = std::min<size_t>(sizeof_inbuffer - consumed, 0x7FFFFFF0u);
            zs.next_in = const_cast<Bytef*>(in + consumed);
            zs.avail_in = static_cast<uInt>(n);
            consumed += n;
        }
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        zrc = deflate(&zs, consumed == sizeof_inbuffer ? Z_FINISH : Z_NO_FLUSH);
        if (zrc != Z_OK && zrc != Z_STREAM_END && zrc != Z_BUF_ERROR) ok = false;
        const size_t n = out.size() - zs.avail_out;
        if (ok && n > 0) ok = WriteByte(n, out.data());
    }
    deflateEnd(&zs);
    return EndWrite3dmChunk() && ok;
}
