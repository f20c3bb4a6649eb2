#include "merovant/TextFields.h"

#include <locale.h>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <limits>
#include <typeinfo>

#include "windows.h"

namespace {

bool IsBlank(wchar_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

template <class Char>
int ToInt(std::basic_string_view<Char> text, bool (*blank)(Char))
{
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // clamped below
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool IsNarrowBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

locale_t ClassicCLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// The ASCII start of text, where every number a conversion could take lies, in a buffer that needs no
// allocation for the numbers of a data line. False when `whole` and a character is not ASCII.
class AsciiText {
public:
    AsciiText(std::wstring_view text, bool whole)
    {
        std::size_t n = 0;
        while (n < text.size() && text[n] > 0 && text[n] < 0x80) ++n;
        m_ok = !whole || n == text.size();
        char* out = m_buffer;
        if (n >= sizeof m_buffer) {
            m_long.resize(n);
            out = m_long.data();
        }
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i]);
        out[n] = '\0';
        m_text = std::string_view(out, n);
    }
    AsciiText(const AsciiText&) = delete;
    AsciiText& operator=(const AsciiText&) = delete;
    bool Ok() const { return m_ok; }
    std::string_view View() const { return m_text; }

private:
    char m_buffer[64];
    std::string m_long;
    std::string_view m_text;
    bool m_ok = true;
};

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// lexical_cast's own forms: an optional sign, then "nan", "nan(...)", "inf" or "infinity" in any case.
bool InfNan(std::string_view s, double& value)
{
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.size() >= 3 && EqualsNoCase(s.substr(0, 3), "nan") && (s.size() == 3 || (s[3] == '(' && s.back() == ')'))) {
        value = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (EqualsNoCase(s, "inf") || EqualsNoCase(s, "infinity")) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    return false;
}

[[noreturn]] void BadNumber()
{
    throw boost::bad_lexical_cast(typeid(std::wstring), typeid(double));
}

struct Substitutes {
    UINT codePage = static_cast<UINT>(-1);
    wchar_t comma = L'_';
    wchar_t semicolon = L'_';
};

bool AnsiCodePageHas(UINT codePage, wchar_t c)
{
    if (codePage == CP_UTF8) return true;
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof bytes, nullptr, &usedDefault);
    return n > 0 && !usedDefault;
}

const Substitutes& CurrentSubstitutes()
{
    thread_local Substitutes cache;
    const UINT codePage = GetACP();
    if (cache.codePage != codePage) {
        cache.codePage = codePage;
        cache.comma = AnsiCodePageHas(codePage, L'\xFF0C') ? L'\xFF0C' : L'_';
        cache.semicolon = AnsiCodePageHas(codePage, L'\xFF1B') ? L'\xFF1B' : L'_';
    }
    return cache;
}

}  // namespace

void SplitFields(std::wstring_view line, wchar_t separator, FieldList& out)
{
    std::size_t n = 0;
    if (!line.empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = line.find(separator, start);
            const std::wstring_view piece = line.substr(start, end == std::wstring_view::npos ? end : end - start);
            if (n < out.size())
                out[n].assign(piece);
            else
                out.emplace_back(piece);
            ++n;
            if (end == std::wstring_view::npos) break;
            start = end + 1;
        }
    }
    out.resize(n);
}

void SplitString(const std::wstring& text, const std::wstring& separators, std::vector<std::wstring>& out)
{
    if (text.empty()) return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(separators, start);
        out.emplace_back(text, start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
}

int WToI(std::wstring_view text)
{
    return ToInt<wchar_t>(text, &IsBlank);
}

int AToI(std::string_view text)
{
    return ToInt<char>(text, &IsNarrowBlank);
}

double WToFClassic(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const AsciiText narrow(text.substr(i), false);
    return strtod_l(narrow.View().data(), nullptr, ClassicCLocale());
}

double StrictDouble(std::wstring_view text)
{
    const AsciiText ascii(text, true);
    if (text.empty() || !ascii.Ok()) BadNumber();
    const std::string_view s = ascii.View();
    double value = 0;
    if (InfNan(s, value)) return value;
    std::size_t start = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        start = 1;
    }
    if (start >= s.size() || !((s[start] >= '0' && s[start] <= '9') || s[start] == '.')) BadNumber();
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last) BadNumber();
    if (error == std::errc::result_out_of_range) {
        // Too small is taken as the nearest value, too large refused, as the stream does.
        value = strtod_l(first, nullptr, ClassicCLocale());  // the view ends with a NUL
        if (value == std::numeric_limits<double>::infinity()) BadNumber();
    } else if (error != std::errc()) {
        BadNumber();
    }
    return negative ? -value : value;
}

void AppendNumber(std::wstring& out, double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

void AppendNumber(std::wstring& out, int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendField(std::wstring& out, std::wstring_view text, bool idOrItem)
{
    if (text.find_first_of(L",;\t\r\n") == std::wstring_view::npos) {
        out.append(text);
        return;
    }
    const Substitutes& substitutes = CurrentSubstitutes();
    for (wchar_t c : text) {
        switch (c) {
            case L',':
                out += substitutes.comma;
                break;
            case L';':
                out += idOrItem ? substitutes.semicolon : c;
                break;
            case L'\t':
            case L'\r':
            case L'\n':
                out += L' ';
                break;
            default:
                out += c;
        }
    }
}

std::wstring FieldText(std::wstring_view text, bool idOrItem)
{
    std::wstring out;
    AppendField(out, text, idOrItem);
    return out;
}
