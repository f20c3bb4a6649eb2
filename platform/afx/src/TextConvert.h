#pragma once
// Conversions between wide text and the ANSI code page, and wide paths to the file system's bytes.
#include <string>
#include <string_view>

namespace KyAfx {

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
// File names are UTF-8.
std::string PathToNative(std::wstring_view path);
std::wstring PathFromNative(std::string_view path);

}  // namespace KyAfx
