#pragma once
// Compressed buffers read one after another from an archive and inflated together afterwards: each buffer is its own
// deflate stream, so a mesh's vertex, normal and other buffers inflate (and have their CRCs checked) in parallel.
#include <cstddef>
#include <cstdint>
#include <vector>

class ON_BinaryArchive;

namespace on_io {

class InflateBatch {
public:
    explicit InflateBatch(ON_BinaryArchive& archive) : m_archive(archive) {}
    InflateBatch(const InflateBatch&) = delete;
    InflateBatch& operator=(const InflateBatch&) = delete;

    // Reads the header and the deflated bytes of a buffer of `size` bytes that will fill `out` (a stored buffer is
    // copied into it at once); false, with the archive's error, when the archive cannot give them.
    bool Read(size_t size, void* out);
    // Inflates every buffer read, checks its CRC and tells the failures in reading order; false when one did not
    // inflate to its size (its bytes are then zero). A bad CRC is only told, as openNURBS does.
    bool Inflate(int* bad_crc = nullptr);

private:
    struct Buffer {
        void* out = nullptr;
        size_t size = 0;
        std::uint32_t crc = 0;
        bool stored = false;
        size_t inPlace = 0;  // the deflated bytes' count when they lie at the end of `out`
        std::vector<unsigned char> deflated;
        bool inflated = false;
        bool crc_ok = false;
        void Run();
    };
    ON_BinaryArchive& m_archive;
    std::vector<Buffer> m_buffers;
};

}  // namespace on_io
