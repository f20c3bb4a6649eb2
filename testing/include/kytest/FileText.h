#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace KyTest {

// A file's bytes as they stand; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace KyTest
