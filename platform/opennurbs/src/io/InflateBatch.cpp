#include "InflateBatch.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "Adler32.h"
#include "kyfoundation/ParallelPolicy.h"
#include "opennurbs_archive.h"

namespace on_io {

namespace {

// Below this many inflated bytes in two or more buffers a team costs more than it shares: waking it takes tens of
// microseconds (far more on a busy machine), inflating a megabyte about two milliseconds.
constexpr size_t kParallelInflateBytes = size_t(1) << 20;
// Inflating in place goes on while the output is this far below the input; a smaller gap would take many short calls.
constexpr size_t kInPlaceGap = size_t(64) << 10;
constexpr size_t kTrailerBytes = 4;

}  // namespace

bool InflateBatch::Read(size_t size, void* out)
{
    if (size == 0) return true;
    if (!out) return false;
    Buffer b;
    b.out = out;
    b.size = size;
    unsigned char method = 0;
    if (!m_archive.ReadInt(&b.crc) || !m_archive.ReadChar(&method)) return false;
    if (method == 0) {
        if (!m_archive.ReadByte(size, out)) return false;
        b.stored = true;
    } else if (method == 1) {
        unsigned int tc = 0;
        std::int64_t length = 0;
        if (!m_archive.BeginRead3dmBigChunk(&tc, &length)) return false;
        if (tc != TCODE_ANONYMOUS_CHUNK || length < 4) {
            m_archive.ReportError("compressed buffer without its deflate chunk");
            m_archive.EndRead3dmChunk(true);
            return false;
        }
        // The chunk lies within the file (its start checked it), so its length is safe to allocate. Deflated bytes
        // that fit in the buffer are read into its end: inflating reaches each of them only after reading it.
        const size_t deflatedSize = static_cast<size_t>(length - 4);
        unsigned char* at = nullptr;
        if (deflatedSize <= size) {
            b.inPlace = deflatedSize;
            at = static_cast<unsigned char*>(out) + (size - deflatedSize);
        } else {
            b.deflated.resize(deflatedSize);
            at = b.deflated.data();
        }
        if (!m_archive.ReadByte(deflatedSize, at)) {
            if (b.inPlace) std::memset(at, 0, deflatedSize);
            m_archive.ReportError("compressed buffer does not inflate to %zu bytes", size);
            m_archive.EndRead3dmChunk(true);
            return false;
        }
        if (!m_archive.EndRead3dmChunk(true)) return false;
    } else {
        m_archive.ReportError("compressed buffer method %u", method);
        return false;
    }
    m_buffers.push_back(std::move(b));
    return true;
}

void InflateBatch::Buffer::Run()
{
    inflated = stored;
    if (!stored) {
        z_stream zs{};
        if (inflateInit(&zs) == Z_OK) {
            // The stream's Adler-32 is checked below in one pass of vector registers, not by zlib a byte at a time.
            const bool checkLater = inflateValidate(&zs, 0) == Z_OK;
            auto* dst = static_cast<Bytef*>(out);
            // [next_in, inputEnd) is still to be read.
            const Bytef* inputEnd = inPlace ? dst + size : deflated.data() + deflated.size();
            zs.next_in = inPlace ? dst + size - inPlace : deflated.data();
            bool moved = !inPlace;
            size_t produced = 0;
            int zrc = Z_OK;
            bool ok = true;
            while (ok && zrc != Z_STREAM_END) {
                size_t room = size - produced;
                if (!moved) {
                    // Output stays kTrailerBytes below the input zlib has yet to read when the call starts (it hands
                    // back what it read ahead, but never further than that): the bytes it reads stay whole, and so do
                    // the four before it, which may hold part of the stream's trailer. Once that gap is small, the
                    // rest of the input moves out of the way.
                    const size_t gap = static_cast<size_t>(zs.next_in - (dst + produced));
                    if (gap >= kInPlaceGap) {
                        room = std::min(room, gap - kTrailerBytes);
                    } else {
                        const Bytef* keep = std::max(zs.next_in - kTrailerBytes, dst + size - inPlace);
                        deflated.assign(keep, inputEnd);
                        zs.next_in = deflated.data() + (zs.next_in - keep);
                        inputEnd = deflated.data() + deflated.size();
                        moved = true;
                    }
                }
                if (zs.avail_in == 0) {
                    if (zs.next_in == inputEnd) break;
                    zs.avail_in = static_cast<uInt>(
                        std::min<size_t>(static_cast<size_t>(inputEnd - zs.next_in), std::numeric_limits<uInt>::max()));
                }
                room = std::min<size_t>(room, std::numeric_limits<uInt>::max());
                zs.next_out = dst + produced;
                zs.avail_out = static_cast<uInt>(room);
                zrc = inflate(&zs, Z_NO_FLUSH);
                produced += room - zs.avail_out;
                if (zrc != Z_OK && zrc != Z_STREAM_END && !(zrc == Z_BUF_ERROR && zs.avail_in == 0)) ok = false;
                // More output than the buffer holds.
                if (produced == size && zrc != Z_STREAM_END && zs.avail_out == 0 && zs.avail_in > 0) ok = false;
            }
            inflated = ok && zrc == Z_STREAM_END && produced == size;
            // The trailer is the stream's last four bytes, most significant first.
            if (inflated && checkLater) {
                const Bytef* end = zs.next_in;
                inflated = moved && end - deflated.data() >= 4 &&
                           Adler32(1, dst, size) == (std::uint32_t(end[-4]) << 24 | std::uint32_t(end[-3]) << 16 |
                                                     std::uint32_t(end[-2]) << 8 | std::uint32_t(end[-1]));
            }
            inflateEnd(&zs);
        }
        deflated = std::vector<unsigned char>();
    }
    if (!inflated) {
        std::memset(out, 0, size);
        return;
    }
    crc_ok = ON_CRC32(0, size, out) == crc;
}

bool InflateBatch::Inflate(int* bad_crc)
{
    if (bad_crc) *bad_crc = 0;
    size_t work = 0;
    for (const Buffer& b : m_buffers) work += b.stored ? 0 : b.size;
    const int count = static_cast<int>(m_buffers.size());
    // One thread a buffer: more would only wait.
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max( \
    1, std::min(count, omp_get_max_threads()))) if (Ky::Parallel::Worth(count > 1 ? work : 0, kParallelInflateBytes))
    for (int i = 0; i < count; ++i) m_buffers[static_cast<size_t>(i)].Run();
    bool ok = true;
    for (const Buffer& b : m_buffers) {
        if (!b.inflated) {
            m_archive.ReportError("compressed buffer does not inflate to %zu bytes", b.size);
            ok = false;
        } else if (!b.crc_ok) {
            if (bad_crc) *bad_crc = 1;
            if (m_archive.ErrorLog()) m_archive.ErrorLog()->Print("ERROR: bad CRC of a compressed buffer\n");
        }
    }
    m_buffers.clear();
    return ok;
}

}  // namespace on_io
