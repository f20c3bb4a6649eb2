#pragma once
// Whole files as bytes, for comparing what the writers put on disk.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace DataTest {

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace DataTest
