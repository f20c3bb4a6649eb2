#pragma once
// Conversions at the boundaries where text is UTF-16 (archives, 3dm, WM_COPYDATA) or UTF-8 (file names).
// Unpaired surrogates and code points outside Unicode become U+FFFD.
#include <filesystem>
#include <string>
#include <string_view>

namespace kywin32 {

std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);
// UTF-16LE bytes, as files and messages carry them; an odd last byte is dropped.
std::wstring FromUtf16LE(const void* bytes, std::size_t byteCount);
std::string ToUtf16LE(std::wstring_view text);

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// The one conversion for file and folder names: wide names are UTF-8 on disk.
inline std::string PathToUtf8(std::wstring_view path)
{
    return ToUtf8(path);
}
inline std::wstring PathFromUtf8(std::string_view path)
{
    return FromUtf8(path);
}
std::filesystem::path ToFsPath(std::wstring_view path);
std::wstring FromFsPath(const std::filesystem::path& path);

}  // namespace kywin32
