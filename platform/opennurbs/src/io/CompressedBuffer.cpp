#include "opennurbs_archive.h"

#include "InflateBatch.h"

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
    on_io::InflateBatch batch(*this);
    return batch.Read(sizeof_outbuffer, outbuffer) && batch.Inflate(bFailedCRC);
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
