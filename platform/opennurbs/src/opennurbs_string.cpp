#include "opennurbs_string.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {
std::string EncodeUtf8(const wchar_t* s)
{
    std::string out;
    for (; s && *s; ++s) {
        unsigned long c = static_cast<unsigned long>(*s);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Malformed sequences become U+FFFD, one per bad byte.
std::wstring DecodeUtf8(const char* s)
{
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (p && *p) {
        const unsigned char b = *p;
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        unsigned long c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0;
        for (int i = 1; ok && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (p[i] & 0x3F);
        }
        const unsigned long min_value[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (c < min_value[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out += wchar_t(0xFFFD);
            ++p;
            continue;
        }
        out += wchar_t(c);
        p += extra + 1;
    }
    return out;
}

std::string VFormat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), size_t(n));
}

std::wstring VFormat(const wchar_t* format, va_list args)
{
    for (size_t size = 256;; size *= 2) {
        std::vector<wchar_t> buf(size);
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buf.data(), size, format, copy);
        va_end(copy);
        if (n >= 0) return std::wstring(buf.data(), size_t(n));
        if (size > (1u << 24)) return std::wstring();
    }
}
}  // namespace

const ON_String ON_String::EmptyString;
const ON_wString ON_wString::EmptyString;

ON_String::ON_String(const char* s, int length) : ON_StringBase(s && length > 0 ? std::string(s, size_t(length)) : "")
{
}
ON_String::ON_String(char c, int n) : ON_StringBase(std::string(size_t(n > 0 ? n : 0), c)) {}
ON_String::ON_String(const wchar_t* s) : ON_StringBase(EncodeUtf8(s)) {}
ON_String::ON_String(const ON_wString& s) : ON_StringBase(EncodeUtf8(s.Array())) {}

bool ON_String::Format(const char* format, ...)
{
    if (!format) return false;
    va_list args;
    va_start(args, format);
    m_s = VFormat(format, args);
    va_end(args);
    return true;
}
ON_String ON_String::FormatToString(const char* format, ...)
{
    ON_String s;
    if (!format) return s;
    va_list args;
    va_start(args, format);
    s.m_s = VFormat(format, args);
    va_end(args);
    return s;
}

ON_wString::ON_wString(const wchar_t* s, int length)
    : ON_StringBase(s && length > 0 ? std::wstring(s, size_t(length)) : L"")
{
}
ON_wString::ON_wString(wchar_t c, int n) : ON_StringBase(std::wstring(size_t(n > 0 ? n : 0), c)) {}
ON_wString::ON_wString(const char* s) : ON_StringBase(DecodeUtf8(s)) {}
ON_wString::ON_wString(const ON_String& s) : ON_StringBase(DecodeUtf8(s.Array())) {}

bool ON_wString::Format(const wchar_t* format, ...)
{
    if (!format) return false;
    va_list args;
    va_start(args, format);
    m_s = VFormat(format, args);
    va_end(args);
    return true;
}
ON_wString ON_wString::FormatToString(const wchar_t* format, ...)
{
    ON_wString s;
    if (!format) return s;
    va_list args;
    va_start(args, format);
    s.m_s = VFormat(format, args);
    va_end(args);
    return s;
}
