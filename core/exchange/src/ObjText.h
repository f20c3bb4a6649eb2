#pragma once
// Names and numbers of the OBJ and MTL text, written and read in the classic locale whatever the process's locale is,
// and whole files written under a temporary name and then renamed.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kyfoundation/Strings.h"

namespace Ky::ObjText {

// A name as the OBJ and MTL files spell it, in the multibyte code page.
inline std::string Narrow(const std::wstring& text)
{
    std::string out;
    ConvertUnicode2MBS(text, out);
    return out;
}

// "%.15g"
inline void AppendG15(std::string& out, double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    out.append(buffer, r.ptr);
}

// "%g"
inline void AppendG6(std::string& out, double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, r.ptr);
}

inline void AppendInt(std::string& out, long long value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atof: the longest leading number after white space; 0 without one.
inline double ReadDouble(const char* text)
{
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (*text == '+' || *text == '-') return 0.0;
    const char* end = text;
    while (*end) ++end;
    double value = 0.0;
    const auto r = std::from_chars(text, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return negative ? -HUGE_VAL : HUGE_VAL;
    if (r.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

// atoi; values outside 32 bits saturate.
inline std::int32_t ReadInt(const char* text)
{
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > 0x80000000LL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    return static_cast<std::int32_t>(value);
}

}  // namespace Ky::ObjText
