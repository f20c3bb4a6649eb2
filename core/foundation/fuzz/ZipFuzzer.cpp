// libFuzzer target: any bytes as a zip archive opened by the reader, every entry listed and read.
// The archive's parser is the system's minizip, built without coverage, and no source of it is installed to build
// it with: its progress is seen instead through the reads and seeks it asks of its file functions (the harness's
// own, over the input in memory) and the codes its calls return, each pair of successive events one counter of
// libFuzzer's extra-counters section.
#include <minizip/unzip.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzFile.h"
#include "kyfoundation/PKZip.h"

namespace {

__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t g_counters[1 << 16];
std::uint64_t g_previous = 0;

// One event of the parse (kind and two small values) as the counter of it and the event before.
void Note(unsigned kind, std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t event = (std::uint64_t(kind) << 16) ^ (a << 8) ^ b;
    std::uint64_t h = (g_previous * 0x9E3779B97F4A7C15ull) ^ event;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    std::uint8_t& counter = g_counters[h % sizeof g_counters];
    if (counter < 255) ++counter;
    g_previous = event;
}

// Sizes and offsets by their binary order of magnitude: a parse path, not a byte count.
std::uint64_t Magnitude(std::uint64_t v)
{
    return std::bit_width(v);
}

struct Input {
    const std::uint8_t* data;
    std::uint64_t size, pos;
};

voidpf Open(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong Read(voidpf, voidpf stream, void* buf, uLong size)
{
    auto& in = *static_cast<Input*>(stream);
    const std::uint64_t n = in.pos < in.size ? std::min<std::uint64_t>(size, in.size - in.pos) : 0;
    if (n) std::memcpy(buf, in.data + in.pos, n);
    Note(1, Magnitude(size), Magnitude(in.size - std::min(in.pos, in.size)));
    in.pos += n;
    return static_cast<uLong>(n);
}

uLong Write(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T Tell(voidpf, voidpf stream)
{
    return static_cast<Input*>(stream)->pos;
}

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& in = *static_cast<Input*>(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = in.pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = in.size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    const std::uint64_t to = base + offset;
    Note(2, static_cast<std::uint64_t>(origin), Magnitude(to > in.size ? to - in.size : in.size - to));
    if (to > in.size) return -1;
    in.pos = to;
    return 0;
}

int Close(voidpf, voidpf)
{
    return 0;
}
int Error(voidpf, voidpf)
{
    return 0;
}

// A return code of minizip as an event (codes are small negative numbers).
int Code(unsigned call, int rc)
{
    Note(3, call, static_cast<std::uint64_t>(static_cast<std::uint8_t>(rc)));
    return rc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // The reader's own open and close, by file name.
    const std::string& path = WriteFuzzFile(data, size, ".zip");
    {
        Ky::PKZipReader reader;
        reader.OpenZip(std::wstring(path.begin(), path.end()));
        reader.CloseZip();
    }
    g_previous = 0;
    Input input{data, size, 0};
    zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, &input};
    unzFile zip = unzOpen2_64("input", &functions);
    Note(4, zip != nullptr, 0);
    if (!zip) return 0;
    int entries = 0;
    for (int rc = Code(1, unzGoToFirstFile(zip)); rc == UNZ_OK && entries < 64;
         rc = Code(2, unzGoToNextFile(zip)), ++entries) {
        unz_file_info64 info{};
        char name[512];
        if (Code(3, unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0)) != UNZ_OK) break;
        Note(5, info.compression_method & 0xFF, Magnitude(info.uncompressed_size));
        if (Code(4, unzOpenCurrentFile(zip)) != UNZ_OK) continue;
        char buffer[4096];
        long total = 0;
        int n;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0 && total < (1 << 22)) total += n;
        Code(5, n);
        Code(6, unzCloseCurrentFile(zip));
    }
    unzClose(zip);
    return 0;
}
