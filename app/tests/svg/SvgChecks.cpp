/*
 * Answers each question about a file by starting a command-line program and reading its exit code
 * and, for XPath, its output. A failed run becomes false, an empty string or -1, so the calls can
 * stand directly inside test expectations. Only the rendering check opens a file itself, to take
 * the size from the PNG it has just had written.
 */
#include "SvgChecks.h"

#include <fstream>
#include <iterator>

#include "kytest/Process.h"

namespace SvgCheck {

bool HaveTools()
{
    return KyTest::RunProcess({"xmllint", "--version"}).exitCode == 0 &&
           KyTest::RunProcess({"rsvg-convert", "--version"}).exitCode == 0;
}

bool IsWellFormed(const std::filesystem::path& file)
{
    return KyTest::RunProcess({"xmllint", "--noout", file.string()}).exitCode == 0;
}

std::string XPathString(const std::filesystem::path& file, const std::string& expression)
{
    // string() of an empty node set is the empty string, which xmllint reports as an error: read as empty.
    const auto result = KyTest::RunProcess({"xmllint", "--xpath", "string(" + expression + ")", file.string()});
    if (result.exitCode != 0) return std::string();
    // xmllint ends its answer with a line end of its own.
    std::string value = result.output;
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

int XPathCount(const std::filesystem::path& file, const std::string& expression)
{
    const auto result = KyTest::RunProcess({"xmllint", "--xpath", "count(" + expression + ")", file.string()});
    // -1 keeps a failed run apart from a real count of 0.
    return result.exitCode == 0 ? std::stoi(result.output) : -1;
}

bool RenderPng(const std::filesystem::path& svg, const std::filesystem::path& png, int& width, int& height)
{
    if (KyTest::RunProcess({"rsvg-convert", "-o", png.string(), svg.string()}).exitCode != 0) return false;
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Width and height end at byte 24: 8 bytes of signature, 8 of chunk length and type, then two
    // 4-byte numbers.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
    auto be32 = [&](std::size_t at) {
        // Big-endian: the bytes 0, 0, 1, 64 give 320.
        return static_cast<int>(
            (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
            (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]));
    };
    width = be32(16);
    height = be32(20);
    return true;
}

}  // namespace SvgCheck
