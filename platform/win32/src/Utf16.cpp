#include "kywin32/Utf16.h"

#include <cstdint>

namespace kywin32 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c)
{
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

template <typename Sink>
void EncodeUtf16(std::wstring_view text, Sink&& put)
{
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c)) c = kReplacement;
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else {
            c -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (c >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
}

// Decodes code units given by `unit(i)`, i < count.
template <typename Unit>
std::wstring DecodeUtf16(std::size_t count, Unit&& unit)
{
    std::wstring out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            const char16_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        out += (u >= 0xD800 && u <= 0xDFFF) ? static_cast<wchar_t>(kReplacement) : static_cast<wchar_t>(u);
    }
    return out;
}

}  // namespace

std::u16string ToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    EncodeUtf16(text, [&](char16_t u) { out += u; });
    return out;
}

std::wstring FromUtf16(std::u16string_view text)
{
    return DecodeUtf16(text.size(), [&](std::size_t i) { return text[i]; });
}

std::wstring FromUtf16LE(const void* bytes, std::size_t byteCount)
{
    const auto* b = static_cast<const unsigned char*>(bytes);
    return DecodeUtf16(byteCount / 2, [&](std::size_t i) {
        return static_cast<char16_t>(b[2 * i] | (static_cast<unsigned>(b[2 * i + 1]) << 8));
    });
}

std::string ToUtf16LE(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    EncodeUtf16(text, [&](char16_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    });
    return out;
}

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c)) c = kReplacement;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (; j < n && j <= i + static_cast<std::size_t>(extra) && (s[j] & 0xC0) == 0x80; ++j)
            c = (c << 6) | (s[j] & 0x3F);
        if (j != i + 1 + static_cast<std::size_t>(extra) || c < min || !IsScalar(c)) {
            // An invalid or truncated sequence: one replacement for what was read of it.
            out += static_cast<wchar_t>(kReplacement);
            i = j;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i = j;
    }
    return out;
}

std::filesystem::path ToFsPath(std::wstring_view path)
{
    return std::filesystem::path(ToUtf8(path));
}

std::wstring FromFsPath(const std::filesystem::path& path)
{
    return FromUtf8(path.native());
}

}  // namespace kywin32
