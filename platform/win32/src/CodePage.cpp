#include "kywin32/CodePage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kywin32/WinError.h"

namespace {

struct CodePageName {
    UINT codePage;
    const char* iconvName;
};

constexpr CodePageName kCodePages[] = {
    {CP_UTF8, "UTF-8"},    {932, "CP932"},        {1252, "CP1252"},       {20127, "ASCII"},   {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"}, {28595, "ISO-8859-5"}, {28605, "ISO-8859-15"}, {20932, "EUC-JP"},  {936, "CP936"},
    {950, "BIG5"},         {949, "CP949"},        {51949, "EUC-KR"},      {54936, "GB18030"}, {20866, "KOI8-R"},
    {1250, "CP1250"},      {1251, "CP1251"},      {1253, "CP1253"},       {1254, "CP1254"},   {1255, "CP1255"},
    {1256, "CP1256"},      {1257, "CP1257"},      {1258, "CP1258"},       {437, "CP437"},     {850, "CP850"},
    {10000, "MACINTOSH"},
};

const char* IconvName(UINT codePage)
{
    for (const auto& entry : kCodePages)
        if (entry.codePage == codePage) return entry.iconvName;
    return nullptr;
}

std::string NormalisedCodeset(const char* codeset)
{
    std::string out;
    for (const char* p = codeset; *p; ++p) {
        char c = *p;
        if (c == '-' || c == '_' || c == '.') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

UINT CodePageOfCodeset(const char* codeset)
{
    struct Alias {
        const char* name;
        UINT codePage;
    };
    // Glibc's SHIFT_JIS is not Windows' 932 (0x5C, "～"): a Shift-JIS locale means CP932, as a Japanese Windows peer.
    static constexpr Alias kAliases[] = {
        {"UTF8", CP_UTF8},    {"SHIFTJIS", 932},  {"SJIS", 932},       {"CP932", 932},      {"WINDOWS31J", 932},
        {"MSKANJI", 932},     {"EUCJP", 20932},   {"ISO88591", 28591}, {"ISO88592", 28592}, {"ISO88595", 28595},
        {"ISO885915", 28605}, {"CP1252", 1252},   {"GB2312", 936},     {"GBK", 936},        {"GB18030", 54936},
        {"BIG5", 950},        {"BIG5HKSCS", 950}, {"EUCKR", 51949},    {"KOI8R", 20866},    {"CP1251", 1251},
    };
    const std::string name = NormalisedCodeset(codeset);
    for (const auto& alias : kAliases)
        if (name == alias.name) return alias.codePage;
    // The C locale ("ANSI_X3.4-1968") and codesets without a code page here: UTF-8.
    return CP_UTF8;
}

UINT CodePageOfUserLocale()
{
#if defined(__SANITIZE_ADDRESS__)
    // glibc keeps what it allocates for LOCPATH in its locale cache for the life of the process.
    __lsan_disable();
    locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
    __lsan_enable();
#else
    locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
#endif
    if (!locale) {
        // Not installed: the codeset the locale's name asks for ("ja_JP.SJIS@euro" -> "SJIS").
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* name = std::getenv(variable);
            if (!name || !*name) continue;
            const char* dot = std::strchr(name, '.');
            if (!dot) return CP_UTF8;
            const std::string codeset(dot + 1, std::strcspn(dot + 1, "@"));
            return CodePageOfCodeset(codeset.c_str());
        }
        return CP_UTF8;
    }
    const UINT codePage = CodePageOfCodeset(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return codePage;
}

std::atomic<UINT> fixedAnsiCodePage{0};
std::atomic<UINT> localeAnsiCodePage{0};

// Resolves the pseudo code pages; 0 for one that is not supported.
UINT ActualCodePage(UINT codePage)
{
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_THREAD_ACP:
            return GetACP();
        case CP_MACCP:
            return 10000;
        default:
            return IconvName(codePage) ? codePage : 0;
    }
}

// One iconv descriptor per thread and direction, opened on first use.
class Converter {
public:
    static iconv_t Get(UINT codePage, bool toWide)
    {
        thread_local Converter cache;
        const unsigned long long key = (static_cast<unsigned long long>(codePage) << 1) | (toWide ? 1u : 0u);
        auto it = cache.descriptors_.find(key);
        if (it == cache.descriptors_.end()) {
            const char* name = IconvName(codePage);
            iconv_t cd = toWide ? iconv_open("WCHAR_T", name) : iconv_open(name, "WCHAR_T");
            it = cache.descriptors_.emplace(key, cd).first;
        }
        if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }
    ~Converter()
    {
        for (auto& [key, cd] : descriptors_)
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }

private:
    std::unordered_map<unsigned long long, iconv_t> descriptors_;
};

bool IsDbcsLead(UINT codePage, unsigned char c)
{
    return codePage == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

bool IsDbcsTrail(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// The bytes of the longest valid start of a UTF-8 sequence at `s`: replaced by one U+FFFD, as Windows does.
std::size_t Utf8InvalidLength(const unsigned char* s, std::size_t n)
{
    const unsigned char lead = s[0];
    std::size_t needed = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    std::size_t length = 1;
    while (length <= needed && length < n && s[length] >= low && s[length] <= high) {
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// What Windows puts for bytes it cannot decode.
wchar_t DefaultUnicodeChar(UINT codePage)
{
    return codePage == 932 ? L'\x30FB' : L'\xFFFD';
}

bool IsUnicodeScalar(wchar_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return u < 0xD800 || (u > 0xDFFF && u <= 0x10FFFF);
}

// Decodes the whole input; false (ERROR_NO_UNICODE_TRANSLATION) on an invalid sequence when strict.
bool Decode(UINT codePage, const char* input, std::size_t length, bool strict, std::wstring& out)
{
    iconv_t cd = Converter::Get(codePage, true);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.assign(length + 1, L'\0');
    char* in = const_cast<char*>(input);
    std::size_t inLeft = length;
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) return false;  // cannot happen: one byte gives at most one character
        if (strict) return false;
        const wchar_t replacement = DefaultUnicodeChar(codePage);
        std::memcpy(outPtr, &replacement, sizeof(wchar_t));
        outPtr += sizeof(wchar_t);
        outLeft -= sizeof(wchar_t);
        // glibc's CP949 steps over an invalid pair at the end before it reports it ("a2 e8"): nothing is left.
        if (inLeft == 0) break;
        const auto lead = static_cast<unsigned char>(*in);
        std::size_t skip = 1;
        if (codePage == CP_UTF8) skip = Utf8InvalidLength(reinterpret_cast<const unsigned char*>(in), inLeft);
        if (IsDbcsLead(codePage, lead) && inLeft > 1 && IsDbcsTrail(static_cast<unsigned char>(in[1]))) skip = 2;
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<std::size_t>(reinterpret_cast<wchar_t*>(outPtr) - out.data()));
    return true;
}

// Encodes the whole input; characters the code page lacks become `defaultChar` and set `usedDefault`.
bool Encode(UINT codePage, const wchar_t* input, std::size_t length, bool strict, const std::string& defaultChar,
            bool& usedDefault, std::string& out)
{
    iconv_t cd = Converter::Get(codePage, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    const bool utf8 = codePage == CP_UTF8;
    std::vector<char> buffer(length * 4 + 16);
    out.clear();
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(input + start));
        std::size_t inLeft = (end - start) * sizeof(wchar_t);
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // A character the code page lacks.
            out += defaultChar;
            usedDefault = true;
            in += sizeof(wchar_t);
            inLeft -= sizeof(wchar_t);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
    };
    for (std::size_t i = 0; i < length; ++i) {
        if (IsUnicodeScalar(input[i])) continue;
        if (strict) return false;
        flush(i);
        if (utf8) {
            out += "\xEF\xBF\xBD";
        } else {
            out += defaultChar;
            usedDefault = true;
        }
        start = i + 1;
    }
    flush(length);
    return true;
}

}  // namespace

UINT GetACP()
{
    if (const UINT fixed = fixedAnsiCodePage.load()) return fixed;
    UINT codePage = localeAnsiCodePage.load();
    if (!codePage) {
        codePage = CodePageOfUserLocale();
        localeAnsiCodePage.store(codePage);
    }
    return codePage;
}

UINT GetOEMCP()
{
    return GetACP();
}

void KySetAnsiCodePage(UINT codePage)
{
    fixedAnsiCodePage.store(codePage);
    localeAnsiCodePage.store(0);
}

BOOL IsValidCodePage(UINT codePage)
{
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_MACCP || codePage == CP_THREAD_ACP) return FALSE;
    return IconvName(codePage) && Converter::Get(codePage, true) != reinterpret_cast<iconv_t>(-1);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int multiByteCount, LPWSTR wide, int wideCount)
{
    if (!multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 || (wideCount > 0 && !wide) ||
        (wide && static_cast<const void*>(wide) == static_cast<const void*>(multiByte))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT actual = ActualCodePage(codePage);
    if (!actual) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD allowed = actual == CP_UTF8 ? MB_ERR_INVALID_CHARS
                                            : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
    if ((flags & ~allowed) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const std::size_t length =
        multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(multiByteCount);
    std::wstring out;
    if (!Decode(actual, multiByte, length, (flags & MB_ERR_INVALID_CHARS) != 0, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (out.size() > 0x7fffffff) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(out.size());
    if (wideCount == 0) return needed;
    if (needed > wideCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(wide, out.data(), out.size() * sizeof(wchar_t));
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideCount, LPSTR multiByte, int multiByteCount,
                        LPCCH defaultChar, LPBOOL usedDefaultChar)
{
    if (!wide || wideCount == 0 || wideCount < -1 || multiByteCount < 0 || (multiByteCount > 0 && !multiByte) ||
        (multiByte && static_cast<const void*>(wide) == static_cast<const void*>(multiByte))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT actual = ActualCodePage(codePage);
    if (!actual) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (actual == CP_UTF8) {
        if (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        if (defaultChar || usedDefaultChar) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    } else if (flags & ~static_cast<DWORD>(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                           WC_NO_BEST_FIT_CHARS)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const bool ownDefault = defaultChar && *defaultChar;
    const std::string replacement(ownDefault ? defaultChar : "?", ownDefault && defaultChar[1] ? 2 : 1);
    const std::size_t length = wideCount == -1 ? std::wcslen(wide) + 1 : static_cast<std::size_t>(wideCount);
    bool usedDefault = false;
    std::string out;
    if (!Encode(actual, wide, length, (flags & WC_ERR_INVALID_CHARS) != 0, replacement, usedDefault, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (out.size() > 0x7fffffff) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(out.size());
    if (multiByteCount != 0 && needed > multiByteCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (multiByteCount != 0) std::memcpy(multiByte, out.data(), out.size());
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    return needed;
}
