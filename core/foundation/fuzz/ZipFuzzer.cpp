// libFuzzer target: any bytes as a zip archive opened by the reader, every entry listed and read.
#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "kyfoundation/PKZip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".zip");
    Ky::PKZipReader reader;
    auto zip = static_cast<unzFile>(reader.OpenZip(std::wstring(path.begin(), path.end())));
    if (!zip) return 0;
    int entries = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK && entries < 64; rc = unzGoToNextFile(zip), ++entries) {
        unz_file_info info{};
        char name[512];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
        char buffer[4096];
        long total = 0;
        for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0 && total < (1 << 22);) total += n;
        unzCloseCurrentFile(zip);
    }
    reader.CloseZip();
    return 0;
}
