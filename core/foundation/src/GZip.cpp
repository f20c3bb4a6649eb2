#include "kyfoundation/GZip.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "kyfoundation/RegularFileStream.h"
#include "kywin32/Utf16.h"

namespace Ky {
namespace {

// Closes the gzip file on every way out.
struct GzFileGuard {
    gzFile file;
    explicit GzFileGuard(gzFile f) : file(f) {}
    GzFileGuard(const GzFileGuard&) = delete;
    GzFileGuard& operator=(const GzFileGuard&) = delete;
    ~GzFileGuard()
    {
        if (file) gzclose(file);
    }
    // The close result matters when writing: the trailer is written there.
    bool Close()
    {
        const int result = gzclose(file);
        file = nullptr;
        return result == Z_OK;
    }
};

// Calls sink(data, size) for each decompressed chunk; false when the stream is corrupt.
template <typename Sink>
bool ReadGzip(gzFile in, Sink&& sink)
{
    char chunk[1024];
    for (;;) {
        const int count = gzread(in, chunk, sizeof(chunk));
        if (count < 0) return false;
        if (count == 0) return true;
        if (!sink(chunk, count)) return false;
    }
}

}  // namespace

bool GZipCompress(const std::string& source, const std::string& destination, int level)
{
    if (static_cast<unsigned>(level) > 9) return false;
    RegularFileInput in(source);
    if (!in || !in.seekg(0, std::ios::end)) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(buffer.data(), size)) return false;
    const char mode[] = {'w', 'b', static_cast<char>('0' + level), '\0'};
    GzFileGuard out(GZipOpen(destination, mode));
    if (!out.file) return false;
    // gzwrite takes an unsigned length; a source above 4 GB is written in parts.
    std::size_t written = 0;
    while (written < buffer.size()) {
        const auto part = static_cast<unsigned>(std::min<std::size_t>(buffer.size() - written, 1u << 30));
        if (gzwrite(out.file, buffer.data() + written, part) != static_cast<int>(part)) return false;
        written += part;
    }
    return out.Close();
}

bool GZipCompress(const std::wstring& source, const std::wstring& destination, int level)
{
    return GZipCompress(kywin32::PathToUtf8(source), kywin32::PathToUtf8(destination), level);
}

bool GZipDecompress(const std::string& source, const std::string& destination)
{
    GzFileGuard in(GZipOpen(source, "rb"));
    if (!in.file) return false;
    RegularFileOutput out(destination);
    if (!out) return false;
    return ReadGzip(in.file, [&out](const char* data, int size) { return static_cast<bool>(out.write(data, size)); });
}

bool GZipDecompress(const std::string& source, std::deque<char>& out)
{
    GzFileGuard in(GZipOpen(source, "rb"));
    if (!in.file) return false;
    return ReadGzip(in.file, [&out](const char* data, int size) {
        out.insert(out.end(), data, data + size);
        return true;
    });
}

bool IsGzipCompressedFile(const std::string& path)
{
    RegularFileInput in(path);
    unsigned char magic[2] = {};
    return in.read(reinterpret_cast<char*>(magic), 2) && magic[0] == 0x1F && magic[1] == 0x8B;
}

gzFile GZipOpen(const std::string& path, const char* mode)
{
    int flags = O_RDONLY;
    if (mode[0] == 'w') flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags = O_WRONLY | O_CREAT | O_APPEND;
    const int fd = OpenRegularFile(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return nullptr;
    gzFile file = gzdopen(fd, mode);
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

}  // namespace Ky
