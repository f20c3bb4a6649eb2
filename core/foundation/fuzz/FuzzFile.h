#pragma once
// The fuzz input as a file of this process (readers of outside input take a path).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

inline const std::string& WriteFuzzFile(const std::uint8_t* data, std::size_t size, const char* suffix)
{
    static const std::string path =
        std::filesystem::temp_directory_path().string() + "/ky-fuzz-" + std::to_string(getpid()) + suffix;
    if (FILE* fp = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    }
    return path;
}
