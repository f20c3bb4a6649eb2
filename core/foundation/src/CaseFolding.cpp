#include "kyfoundation/Strings.h"

namespace Ky {

namespace {

// ASCII only, whatever the locale (a Turkish locale would upper-case 'i' to a dotted capital).
bool IsAsciiUpper(wchar_t c)
{
    return c >= L'A' && c <= L'Z';
}
bool IsAsciiLower(wchar_t c)
{
    return c >= L'a' && c <= L'z';
}
constexpr wchar_t kCaseOffset = L'a' - L'A';

}  // namespace

std::wstring CreateCIString(const std::wstring& text, bool upper)
{
    std::wstring out = text;
    for (wchar_t& c : out) {
        if (upper && IsAsciiLower(c)) c -= kCaseOffset;
        if (!upper && IsAsciiUpper(c)) c += kCaseOffset;
    }
    return out;
}

void ToLower(std::wstring& text)
{
    for (wchar_t& c : text)
        if (IsAsciiUpper(c)) c += kCaseOffset;
}

bool GetLastChar(const std::wstring& text, wchar_t& last)
{
    if (text.empty()) return false;
    last = text.back();
    return true;
}

}  // namespace Ky
