// printf-style formatting with MSVC's rules, for both widths. Arguments are taken from the list by the
// type that MSVC's reading of each conversion gives; glibc's printf only ever sees numbers, with a
// conversion we rebuilt ourselves, so its different %s/%S/%ld rules never apply.
#include <locale.h>

#include <cstdio>
#include <cstring>

#include "TextConvert.h"
#include "afxstr.h"

namespace {

enum class ArgSize { None, Char, Short, Long, LongLong, Ptr, Int32, LongDouble, Wide };

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    ArgSize size = ArgSize::None;
    char conv = 0;
};

// Widths and precisions above this are program errors, not layouts.
constexpr int kMaxField = 1 << 20;

locale_t ClassicLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// One number through snprintf in the "C" locale, with the flags of spec and the given length and conversion.
template <typename T>
std::string FormatNumber(const Spec& s, const char* length, char conv, T value)
{
    std::string f = "%";
    if (s.left) f += '-';
    if (s.plus) f += '+';
    if (s.space) f += ' ';
    if (s.alt) f += '#';
    if (s.zero) f += '0';
    f += "*.*";
    f += length;
    f += conv;
    const locale_t old = uselocale(ClassicLocale());
    char small[128];
    int n = std::snprintf(small, sizeof small, f.c_str(), s.width, s.precision, value);
    std::string out;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::snprintf(out.data(), out.size(), f.c_str(), s.width, s.precision, value);
        out.resize(static_cast<size_t>(n));
    }
    uselocale(old);
    return out;
}

// Wide text from an argument that should be wide. Valid wide text always has a zero byte among its
// first four (the top byte of its first code unit); without one the pointer holds narrow text.
std::wstring ReadWideArg(const void* p, int precision)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    int k = 0;
    while (k < 4 && b[k] != 0) ++k;
    if (k == 4) {
        const char* n = static_cast<const char*>(p);
        return KyAfx::AnsiToWide(std::string_view(n, precision >= 0 ? strnlen(n, static_cast<size_t>(precision)) : std::strlen(n)));
    }
    std::wstring out;
    for (const wchar_t* w = static_cast<const wchar_t*>(p); precision < 0 || static_cast<int>(out.size()) < precision; ++w) {
        wchar_t c;
        std::memcpy(&c, w, sizeof c);
        if (c == 0) break;
        const auto u = static_cast<std::uint32_t>(c);
        out += (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) ? L'\xFFFD' : c;
    }
    return out;
}

std::string ReadNarrowArg(const char* p, int precision)
{
    return std::string(p, precision >= 0 ? strnlen(p, static_cast<size_t>(precision)) : std::strlen(p));
}

template <typename Ch>
std::basic_string<Ch> Widen(const std::string& ascii)
{
    return std::basic_string<Ch>(ascii.begin(), ascii.end());
}

template <typename Ch>
void Pad(std::basic_string<Ch>& out, const std::basic_string<Ch>& body, const Spec& s, bool zeroFill)
{
    const size_t width = static_cast<size_t>(std::max(s.width, 0));
    const size_t fill = body.size() < width ? width - body.size() : 0;
    if (s.left) {
        out += body;
        out.append(fill, Ch(' '));
    } else {
        out.append(fill, zeroFill && s.zero ? Ch('0') : Ch(' '));
        out += body;
    }
}

// Whether a %s or %c argument is wide text, by MSVC's rules for a format of this width.
bool TakesWide(const Spec& s, bool wideFormat)
{
    if (s.size == ArgSize::Short) return false;
    if (s.size == ArgSize::Long || s.size == ArgSize::Wide) return true;
    const bool upper = s.conv == 'S' || s.conv == 'C';
    return wideFormat != upper;
}

template <typename Ch>
std::basic_string<Ch> TextOf(const std::wstring& wide)
{
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return wide;
    else
        return KyAfx::WideToAnsi(wide);
}

template <typename Ch>
std::basic_string<Ch> TextOf(const std::string& narrow)
{
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return KyAfx::AnsiToWide(narrow);
    else
        return narrow;
}

// Reads one conversion after the '%' at fmt[i]; returns false when it is not a valid one.
template <typename Ch>
bool ParseSpec(const Ch* fmt, size_t& i, Spec& s, va_list& args)
{
    for (;; ++i) {
        const Ch c = fmt[i];
        if (c == '-') s.left = true;
        else if (c == '+') s.plus = true;
        else if (c == ' ') s.space = true;
        else if (c == '#') s.alt = true;
        else if (c == '0') s.zero = true;
        else break;
    }
    auto number = [&](int& target) {
        if (fmt[i] == '*') {
            target = va_arg(args, int);
            ++i;
            return true;
        }
        target = 0;
        bool any = false;
        while (fmt[i] >= '0' && fmt[i] <= '9') {
            target = std::min(target * 10 + static_cast<int>(fmt[i] - '0'), kMaxField);
            ++i;
            any = true;
        }
        return any;
    };
    number(s.width);
    if (s.width < 0) {
        s.left = true;
        s.width = std::min(-static_cast<long long>(s.width), static_cast<long long>(kMaxField));
    }
    s.width = std::min(s.width, kMaxField);
    if (fmt[i] == '.') {
        ++i;
        number(s.precision);
        if (s.precision > kMaxField) s.precision = kMaxField;
        if (s.precision < 0) s.precision = -1;
    }
    const auto at = [&](const char* text) {
        for (size_t k = 0; text[k]; ++k)
            if (fmt[i + k] != static_cast<Ch>(text[k])) return false;
        return true;
    };
    if (at("I64")) { s.size = ArgSize::LongLong; i += 3; }
    else if (at("I32")) { s.size = ArgSize::Int32; i += 3; }
    else if (at("I")) { s.size = ArgSize::Ptr; i += 1; }
    else if (at("hh")) { s.size = ArgSize::Char; i += 2; }
    else if (at("h")) { s.size = ArgSize::Short; i += 1; }
    else if (at("ll")) { s.size = ArgSize::LongLong; i += 2; }
    else if (at("l")) { s.size = ArgSize::Long; i += 1; }
    else if (at("L")) { s.size = ArgSize::LongDouble; i += 1; }
    else if (at("w")) { s.size = ArgSize::Wide; i += 1; }
    else if (at("j") || at("q")) { s.size = ArgSize::LongLong; i += 1; }
    else if (at("z") || at("t")) { s.size = ArgSize::Ptr; i += 1; }
    const Ch c = fmt[i];
    if (c <= 0 || c > 127 || !std::strchr("diouxXcCsSeEfFgGaApn", static_cast<char>(c))) return false;
    s.conv = static_cast<char>(c);
    ++i;
    return true;
}

template <typename Ch>
void FormatOne(std::basic_string<Ch>& out, const Spec& s, va_list& args)
{
    constexpr bool wideFormat = std::is_same_v<Ch, wchar_t>;
    switch (s.conv) {
    case 'd':
    case 'i': {
        long long v;
        switch (s.size) {
        case ArgSize::Char: v = static_cast<signed char>(va_arg(args, int)); break;
        case ArgSize::Short: v = static_cast<short>(va_arg(args, int)); break;
        case ArgSize::LongLong:
        case ArgSize::Ptr: v = va_arg(args, long long); break;
        default: v = va_arg(args, int); break;
        }
        out += Widen<Ch>(FormatNumber(s, "ll", s.conv, v));
        return;
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        unsigned long long v;
        switch (s.size) {
        case ArgSize::Char: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
        case ArgSize::Short: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
        case ArgSize::LongLong:
        case ArgSize::Ptr: v = va_arg(args, unsigned long long); break;
        default: v = va_arg(args, unsigned); break;
        }
        out += Widen<Ch>(FormatNumber(s, "ll", s.conv, v));
        return;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // long double is double on Windows, so %Lf takes a double too.
        out += Widen<Ch>(FormatNumber(s, "", s.conv, va_arg(args, double)));
        return;
    case 'p': {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(args, void*))));
        Pad(out, Widen<Ch>(digits), s, false);
        return;
    }
    case 'n':
        // Writing through %n is refused, as MSVC does by default.
        (void)va_arg(args, void*);
        return;
    case 'c':
    case 'C': {
        const int v = va_arg(args, int);
        std::basic_string<Ch> body = TakesWide(s, wideFormat) ? TextOf<Ch>(std::wstring(1, static_cast<wchar_t>(v)))
                                                              : TextOf<Ch>(std::string(1, static_cast<char>(v)));
        Pad(out, body, s, true);
        return;
    }
    case 's':
    case 'S': {
        const void* p = va_arg(args, const void*);
        std::basic_string<Ch> body;
        if (!p)
            body = Widen<Ch>(std::string("(null)").substr(0, s.precision >= 0 ? static_cast<size_t>(s.precision) : 6));
        else if (TakesWide(s, wideFormat))
            body = TextOf<Ch>(ReadWideArg(p, s.precision));
        else
            body = TextOf<Ch>(ReadNarrowArg(static_cast<const char*>(p), s.precision));
        Pad(out, body, s, true);
        return;
    }
    default: return;
    }
}

template <typename Ch>
void FormatAll(std::basic_string<Ch>& out, const Ch* fmt, va_list args)
{
    out.clear();
    if (!fmt) return;
    va_list ap;
    va_copy(ap, args);
    for (size_t i = 0; fmt[i];) {
        if (fmt[i] != '%') {
            out += fmt[i++];
            continue;
        }
        if (fmt[i + 1] == '%') {
            out += Ch('%');
            i += 2;
            continue;
        }
        const size_t start = i++;
        Spec s;
        if (!ParseSpec(fmt, i, s, ap)) {
            // Not a conversion: kept as written, no argument taken.
            out.append(fmt + start, i - start);
            continue;
        }
        FormatOne(out, s, ap);
    }
    va_end(ap);
}

}  // namespace

void KyFormatV(std::wstring& out, const wchar_t* pszFormat, va_list args) { FormatAll(out, pszFormat, args); }
void KyFormatV(std::string& out, const char* pszFormat, va_list args) { FormatAll(out, pszFormat, args); }
