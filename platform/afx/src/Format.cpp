// printf-style formatting with MSVC's rules, for both widths. Arguments come from a va_list (taken by
// the type that MSVC's reading of each conversion gives) or from typed records (taken by the type they
// really have). glibc's printf only ever sees numbers, with a conversion we rebuilt ourselves, so its
// different %s/%S/%ld rules never apply.
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "TextConvert.h"
#include "afxstr.h"

namespace {

// The size prefix of a conversion. Long and Int32 are read as 32 bits for integers, since long has
// that size on Windows, while Ptr stands for the pointer-sized prefixes I, z and t. For text, Long
// and Wide both ask for wide characters.
enum class ArgSize { None, Char, Short, Long, LongLong, Ptr, Int32, LongDouble, Wide };

// One parsed conversion, filled by ParseConversion. A precision of -1 means that none was given,
// which differs from 0: %.0s prints nothing, %s prints the whole text. After parsing, width is
// between 0 and kMaxField.
struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    ArgSize size = ArgSize::None;
    char conv = 0;
};

// Widths and precisions above this are program errors, not layouts.
constexpr int kMaxField = 1 << 20;

// Created once on first use and kept for the life of the program. It fixes the decimal separator
// as a point whatever locale the user has set.
locale_t ClassicLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// One number through snprintf in the "C" locale, with the flags of the conversion and the given length and conversion.
template <typename T>
std::string FormatNumber(const Conversion& s, const char* length, char conv, T value)
{
    // Rebuilds the format with width and precision as stars: "%-8.3d" becomes "%-*.*lld" with 8
    // and 3 passed as arguments. A precision of -1 needs no special case, because printf takes a
    // negative one as not given. The length must suit the type of value, so integers come with
    // "ll" and doubles with an empty length.
    std::string f = "%";
    if (s.left) f += '-';
    if (s.plus) f += '+';
    if (s.space) f += ' ';
    if (s.alt) f += '#';
    if (s.zero) f += '0';
    f += "*.*";
    f += length;
    f += conv;
    // uselocale changes the calling thread only, and the previous locale must be put back before
    // returning.
    const locale_t old = uselocale(ClassicLocale());
    char small[128];
    int n = std::snprintf(small, sizeof small, f.c_str(), s.width, s.precision, value);
    std::string out;
    // snprintf returns the length it needs, so a result that does not fit into 128 bytes is
    // printed again into a string of exactly that size. The extra place is for the terminator and
    // is cut off afterwards.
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

// Wide text from a va_list argument that should be wide. Wide text is 4-byte aligned and always has a
// zero byte among its first four (the top byte of its first code unit); a pointer that breaks either
// rule holds narrow text and is read as such. Reading stops at a code unit that is not Unicode.
std::wstring ReadWideArg(const void* p, int precision)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    bool narrow = reinterpret_cast<std::uintptr_t>(p) % alignof(wchar_t) != 0;
    if (!narrow) {
        // Looking stops at the first zero, so a short narrow string is not read past its end. Wide
        // "A" has a zero as its second byte; narrow "Hello" has none among the first four and is
        // taken as narrow.
        int k = 0;
        while (k < 4 && b[k] != 0) ++k;
        narrow = k == 4;
    }
    if (narrow) {
        const char* n = static_cast<const char*>(p);
        return KyAfx::AnsiToWide(
            std::string_view(n, precision >= 0 ? strnlen(n, static_cast<size_t>(precision)) : std::strlen(n)));
    }
    std::wstring out;
    // The precision is tested before the next unit is read, so with %.5s the text needs no
    // terminator after five characters.
    for (const wchar_t* w = static_cast<const wchar_t*>(p); precision < 0 || static_cast<int>(out.size()) < precision;
         ++w) {
        const auto u = static_cast<std::uint32_t>(*w);
        if (u == 0) break;
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            // One replacement character marks the place where the text stopped being readable.
            out += L'\xFFFD';
            break;
        }
        out += *w;
    }
    return out;
}

// With a precision no more than that many bytes are looked at, so the text then needs no
// terminator.
std::string ReadNarrowArg(const char* p, int precision)
{
    return std::string(p, precision >= 0 ? strnlen(p, static_cast<size_t>(precision)) : std::strlen(p));
}

// Copies byte by byte without any conversion, which is right only for ASCII; it is used for number
// output and fixed texts.
template <typename Ch>
std::basic_string<Ch> Widen(const std::string& ascii)
{
    return std::basic_string<Ch>(ascii.begin(), ascii.end());
}

// Fills up to the width, counted in units of the output type, so narrow multi-byte text counts by
// bytes. Left alignment wins over zero filling: width 5 with "ab" gives "ab" and three spaces, or
// "000ab" with the zero flag when zeroFill allows it.
template <typename Ch>
void Pad(std::basic_string<Ch>& out, const std::basic_string<Ch>& body, const Conversion& s, bool zeroFill)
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
bool TakesWide(const Conversion& s, bool wideFormat)
{
    // An explicit prefix decides regardless of the format: %hs is narrow, %ls and %ws are wide.
    // Without one, %s follows the width of the format and %S means the opposite width.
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

// A string argument: narrow or wide text, or none (a null pointer, or no string at all).
struct TextArg {
    enum { None, Narrow, Wide } kind = None;
    std::string narrow;
    std::wstring wide;
};

// Integers narrowed to the width the size prefix gives, as MSVC reads them.
long long NarrowSigned(long long v, ArgSize size)
{
    switch (size) {
        case ArgSize::Char:
            return static_cast<signed char>(v);
        case ArgSize::Short:
            return static_cast<short>(v);
        case ArgSize::LongLong:
        case ArgSize::Ptr:
            return v;
        default:
            return static_cast<int>(v);
    }
}

// The unsigned counterpart, so -1 given to %hu prints 65535 and %hhu with 300 prints 44.
unsigned long long NarrowUnsigned(unsigned long long v, ArgSize size)
{
    switch (size) {
        case ArgSize::Char:
            return static_cast<unsigned char>(v);
        case ArgSize::Short:
            return static_cast<unsigned short>(v);
        case ArgSize::LongLong:
        case ArgSize::Ptr:
            return v;
        default:
            return static_cast<unsigned>(v);
    }
}

// Arguments of a va_list, read by the type the conversion asks for.
class VaSource {
public:
    // Works on its own copy, so the caller's list is not advanced. A copied list needs a matching
    // va_end, which is why the destructor ends it and the class cannot be copied.
    explicit VaSource(va_list args) { va_copy(m_ap, args); }
    ~VaSource() { va_end(m_ap); }
    VaSource(const VaSource&) = delete;
    VaSource& operator=(const VaSource&) = delete;

    int Star() { return va_arg(m_ap, int); }
    // Only the 64-bit sizes fetch a long long. Char and short arguments are promoted to int when
    // passed, so they are fetched as int and cut afterwards; fetching a type of another size could
    // put the following arguments out of step.
    long long Signed(ArgSize size)
    {
        return NarrowSigned(
            size == ArgSize::LongLong || size == ArgSize::Ptr ? va_arg(m_ap, long long) : va_arg(m_ap, int), size);
    }
    unsigned long long Unsigned(ArgSize size)
    {
        return NarrowUnsigned(size == ArgSize::LongLong || size == ArgSize::Ptr ? va_arg(m_ap, unsigned long long)
                                                                                : va_arg(m_ap, unsigned),
                              size);
    }
    double Real() { return va_arg(m_ap, double); }
    const void* Pointer() { return va_arg(m_ap, const void*); }
    TextArg Text(bool wideWanted, int precision)
    {
        TextArg t;
        const void* p = va_arg(m_ap, const void*);
        // A null pointer leaves the kind at None and is not dereferenced.
        if (!p) return t;
        if (wideWanted) {
            t.kind = TextArg::Wide;
            t.wide = ReadWideArg(p, precision);
        } else {
            t.kind = TextArg::Narrow;
            t.narrow = ReadNarrowArg(static_cast<const char*>(p), precision);
        }
        return t;
    }

private:
    va_list m_ap;
};

// Typed records: each conversion takes the next one and reads it by what it is; a missing one is zero.
class TypedSource {
public:
    TypedSource(const KyFormatArg* args, size_t count) : m_args(args), m_count(count) {}

    int Star() { return static_cast<int>(Signed(ArgSize::None)); }
    // The kind of the record decides how it is read, and the size only how far the value is cut
    // afterwards: %d given 3.7 prints 3 instead of misreading the bits of the double.
    long long Signed(ArgSize size)
    {
        const KyFormatArg* a = Next();
        if (!a) return 0;
        switch (a->kind) {
            case KyFormatArg::Real:
                return NarrowSigned(static_cast<long long>(a->d), size);
            case KyFormatArg::Signed:
                return NarrowSigned(a->i, size);
            default:
                return NarrowSigned(static_cast<long long>(a->u), size);
        }
    }
    unsigned long long Unsigned(ArgSize size)
    {
        const KyFormatArg* a = Next();
        if (!a) return 0;
        switch (a->kind) {
            case KyFormatArg::Real:
                return NarrowUnsigned(static_cast<unsigned long long>(static_cast<long long>(a->d)), size);
            case KyFormatArg::Signed:
                return NarrowUnsigned(static_cast<unsigned long long>(a->i), size);
            default:
                return NarrowUnsigned(a->u, size);
        }
    }
    double Real()
    {
        const KyFormatArg* a = Next();
        if (!a) return 0;
        return a->kind == KyFormatArg::Real     ? a->d
               : a->kind == KyFormatArg::Signed ? static_cast<double>(a->i)
                                                : static_cast<double>(a->u);
    }
    const void* Pointer()
    {
        const KyFormatArg* a = Next();
        return a ? reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a->u)) : nullptr;
    }
    // The wanted width is ignored because the record knows its own. A number given to %s is still
    // used up, but yields no text and prints as "(null)".
    TextArg Text(bool, int precision)
    {
        TextArg t;
        const KyFormatArg* a = Next();
        if (!a || !a->p) return t;
        if (a->kind == KyFormatArg::WideText) {
            t.kind = TextArg::Wide;
            const wchar_t* w = static_cast<const wchar_t*>(a->p);
            t.wide.assign(w, precision >= 0 ? wcsnlen(w, static_cast<size_t>(precision)) : std::wcslen(w));
        } else if (a->kind == KyFormatArg::NarrowText) {
            t.kind = TextArg::Narrow;
            t.narrow = ReadNarrowArg(static_cast<const char*>(a->p), precision);
        }
        return t;
    }

private:
    // Once the records run out, null is returned each time and m_next stays put, so a format with
    // too many conversions does not read beyond the array.
    const KyFormatArg* Next() { return m_next < m_count ? &m_args[m_next++] : nullptr; }

    const KyFormatArg* m_args;
    size_t m_count;
    size_t m_next = 0;
};

// Reads one conversion after the '%' at fmt[i]; returns false when it is not a valid one.
template <typename Ch, typename Source>
bool ParseConversion(const Ch* fmt, size_t& i, Conversion& s, Source& src)
{
    // Flags may come in any order and may repeat. A zero is taken here before the width is read,
    // so "%08d" means the zero flag and width 8.
    for (;; ++i) {
        const Ch c = fmt[i];
        if (c == '-')
            s.left = true;
        else if (c == '+')
            s.plus = true;
        else if (c == ' ')
            s.space = true;
        else if (c == '#')
            s.alt = true;
        else if (c == '0')
            s.zero = true;
        else
            break;
    }
    // Reads a width or a precision, either from the arguments for a star or from digits. No digits
    // give 0, which makes a lone "." a precision of 0.
    auto number = [&](int& target) {
        if (fmt[i] == '*') {
            target = src.Star();
            ++i;
            return;
        }
        target = 0;
        while (fmt[i] >= '0' && fmt[i] <= '9') {
            // Limiting after each digit keeps target * 10 within int however many digits follow.
            target = std::min(target * 10 + static_cast<int>(fmt[i] - '0'), kMaxField);
            ++i;
        }
    };
    number(s.width);
    // A negative width from a star means left alignment: -8 acts like "-8" in the format. It is
    // negated as long long because the smallest int has no positive counterpart.
    if (s.width < 0) {
        s.left = true;
        s.width = static_cast<int>(std::min(-static_cast<long long>(s.width), static_cast<long long>(kMaxField)));
    }
    s.width = std::min(s.width, kMaxField);
    if (fmt[i] == '.') {
        ++i;
        number(s.precision);
        if (s.precision > kMaxField) s.precision = kMaxField;
        // A negative precision from a star counts as not given.
        if (s.precision < 0) s.precision = -1;
    }
    const auto at = [&](const char* text) {
        // Comparison stops at the first difference, and the terminator differs from any prefix
        // character, so this does not read past the end of the format.
        for (size_t k = 0; text[k]; ++k)
            if (fmt[i + k] != static_cast<Ch>(text[k])) return false;
        return true;
    };
    // Longer prefixes must be tested before their own beginnings: with "I" first, "I64" would
    // leave "64" to be taken for the conversion, and likewise for hh and h, ll and l.
    if (at("I64")) {
        s.size = ArgSize::LongLong;
        i += 3;
    } else if (at("I32")) {
        s.size = ArgSize::Int32;
        i += 3;
    } else if (at("I")) {  // NOLINT(bugprone-branch-clone): the same size as z and t, tested after I64 and I32
        s.size = ArgSize::Ptr;
        i += 1;
    } else if (at("hh")) {
        s.size = ArgSize::Char;
        i += 2;
    } else if (at("h")) {
        s.size = ArgSize::Short;
        i += 1;
    } else if (at("ll")) {
        s.size = ArgSize::LongLong;
        i += 2;
    } else if (at("l")) {
        s.size = ArgSize::Long;
        i += 1;
    } else if (at("L")) {
        s.size = ArgSize::LongDouble;
        i += 1;
    } else if (at("w")) {
        s.size = ArgSize::Wide;
        i += 1;
    } else if (at("j") || at("q")) {
        s.size = ArgSize::LongLong;
        i += 1;
    } else if (at("z") || at("t")) {
        s.size = ArgSize::Ptr;
        i += 1;
    }
    const Ch c = fmt[i];
    // Zero is excluded explicitly because strchr also finds the terminator, which would accept a
    // format ending in "%". Values above 127 are refused before the cast, so a wide character
    // cannot turn into a valid letter. On failure i stays at the character that did not fit.
    if (c <= 0 || c > 127 || !std::strchr("diouxXcCsSeEfFgGaApn", static_cast<char>(c))) return false;
    s.conv = static_cast<char>(c);
    ++i;
    return true;
}

// Appends one finished conversion. The source must be called in the order of the conversions,
// since each call takes the next argument.
template <typename Ch, typename Source>
void FormatOne(std::basic_string<Ch>& out, const Conversion& s, Source& src)
{
    constexpr bool wideFormat = std::is_same_v<Ch, wchar_t>;
    switch (s.conv) {
        case 'd':
        case 'i':
            // The value has already been cut to its size, so one "ll" conversion serves the
            // different integer sizes.
            out += Widen<Ch>(FormatNumber(s, "ll", s.conv, src.Signed(s.size)));
            return;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            out += Widen<Ch>(FormatNumber(s, "ll", s.conv, src.Unsigned(s.size)));
            return;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // long double is double on Windows, so %Lf takes a double too.
            out += Widen<Ch>(FormatNumber(s, "", s.conv, src.Real()));
            return;
        case 'p': {
            char digits[32];
            // Pointers print as 16 upper-case hex digits without a prefix: 0x1234 gives
            // 0000000000001234. A larger width is filled with spaces even with the zero flag.
            std::snprintf(digits, sizeof digits, "%016llX",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(src.Pointer())));
            Pad(out, Widen<Ch>(digits), s, false);
            return;
        }
        // The argument is still taken, so the conversions after it get the right ones.
        case 'n':
            // Writing through %n is refused, as MSVC does by default.
            (void)src.Pointer();
            return;
        case 'c':
        case 'C': {
            // A character arrives promoted to int, so it is read with no size prefix applied; the
            // prefix only chooses between wide and narrow. The body is exactly one character
            // before conversion, and the precision has no effect.
            const auto v = static_cast<long long>(src.Unsigned(ArgSize::None));
            std::basic_string<Ch> body = TakesWide(s, wideFormat) ? TextOf<Ch>(std::wstring(1, static_cast<wchar_t>(v)))
                                                                  : TextOf<Ch>(std::string(1, static_cast<char>(v)));
            Pad(out, body, s, true);
            return;
        }
        case 's':
        case 'S': {
            // The source applies the precision while reading, so it counts characters of the
            // argument before conversion to the output width.
            const TextArg t = src.Text(TakesWide(s, wideFormat), s.precision);
            std::basic_string<Ch> body;
            if (t.kind == TextArg::Wide)
                body = TextOf<Ch>(t.wide);
            else if (t.kind == TextArg::Narrow)
                body = TextOf<Ch>(t.narrow);
            else
                body =
                    Widen<Ch>(std::string("(null)").substr(0, s.precision >= 0 ? static_cast<size_t>(s.precision) : 6));
            Pad(out, body, s, true);
            return;
        }
        default:
            return;
    }
}

// Copies literal text and expands conversions, drawing arguments from whichever source it is
// given. The output is cleared first, so it must not be the string that holds the format or an
// argument. A null format gives an empty result.
template <typename Ch, typename Source>
void FormatAll(std::basic_string<Ch>& out, const Ch* fmt, Source& src)
{
    out.clear();
    if (!fmt) return;
    for (size_t i = 0; fmt[i];) {
        if (fmt[i] != '%') {
            out += fmt[i++];
            continue;
        }
        // Only two adjacent percent signs make a literal one.
        if (fmt[i + 1] == '%') {
            out += Ch('%');
            i += 2;
            continue;
        }
        const size_t start = i++;
        Conversion s;
        if (!ParseConversion(fmt, i, s, src)) {
            // Not a conversion: kept as written, no argument taken.
            out.append(fmt + start, i - start);
            continue;
        }
        FormatOne(out, s, src);
    }
}

// The source reads from a copy, so the caller still owns args and must end it itself.
template <typename Ch>
void FormatList(std::basic_string<Ch>& out, const Ch* fmt, va_list args)
{
    VaSource src(args);
    FormatAll(out, fmt, src);
}

template <typename Ch>
void FormatTyped(std::basic_string<Ch>& out, const Ch* fmt, const KyFormatArg* args, size_t count)
{
    TypedSource src(args, count);
    FormatAll(out, fmt, src);
}

}  // namespace

// These overloads are the entry points for both widths; the string class formats through the
// va_list pair, while the other pair takes typed records with their count.
void KyFormatV(std::wstring& out, const wchar_t* pszFormat, va_list args)
{
    FormatList(out, pszFormat, args);
}
void KyFormatV(std::string& out, const char* pszFormat, va_list args)
{
    FormatList(out, pszFormat, args);
}
void KyFormatArgs(std::wstring& out, const wchar_t* pszFormat, const KyFormatArg* args, size_t count)
{
    FormatTyped(out, pszFormat, args, count);
}
void KyFormatArgs(std::string& out, const char* pszFormat, const KyFormatArg* args, size_t count)
{
    FormatTyped(out, pszFormat, args, count);
}
