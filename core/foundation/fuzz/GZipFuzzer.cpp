// libFuzzer target: any bytes as a gzip file, decompressed into memory and (small inputs) into a file.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "FuzzFile.h"
#include "kyfoundation/GZip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".gz");
    Ky::IsGzipCompressedFile(path);
    std::deque<char> out;
    Ky::GZipDecompress(path, out);
    if (size < 4096) Ky::GZipDecompress(path, path + ".out");
    return 0;
}
