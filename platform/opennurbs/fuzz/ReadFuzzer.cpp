// libFuzzer target: any byte string read as a 3dm archive (versions 2 to 7) must fail cleanly or read, never crash.
// Built twice: reading from a memory buffer, and (KY_FUZZ_FROM_FILE) from a file by name, as a user's file is read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "opennurbs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    std::string text;
    ON_TextLog log(text);
    ONX_Model model;
#ifdef KY_FUZZ_FROM_FILE
    static const std::string path =
        std::filesystem::temp_directory_path().string() + "/ky-fuzz-3dm-" + std::to_string(getpid()) + ".3dm";
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    model.Read(path.c_str(), &log);
#else
    ON_Buffer buffer;
    buffer.Write(size, data);
    ON_BinaryArchiveBuffer archive(ON::read3dm, &buffer);
    model.Read(archive, &log);
#endif
    return 0;
}
