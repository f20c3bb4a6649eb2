// libFuzzer target: any bytes given to Load3dm as a file either load or are refused, without a crash or a leak.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Quorvin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const std::string path =
        std::filesystem::temp_directory_path().string() + "/quorvin-fuzz-" + std::to_string(getpid()) + ".3dm";
    static const std::wstring wide(path.begin(), path.end());
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    void** holder = nullptr;
    size_t block_size = 0;
    if (Load3dm(wide.c_str(), &holder, &block_size)) Free3dm(holder);
    return 0;
}
