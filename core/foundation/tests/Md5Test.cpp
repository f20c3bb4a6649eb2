#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kyfoundation/Md5.h"

using Ky::Md5::GetMD5;

namespace {

struct Rfc1321Case {
    const char* input;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Rfc1321Case kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::wstring Widen(const char* s)
{
    return std::wstring(s, s + std::char_traits<char>::length(s));
}

}  // namespace

TEST(Md5, MatchesTheRfc1321SuiteInEveryForm)
{
    for (const auto& c : kSuite) {
        SCOPED_TRACE(c.input);
        const std::string in = c.input;
        const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
        const auto length = static_cast<unsigned int>(in.size());

        std::string narrow = "stale";
        GetMD5(bytes, length, narrow);
        EXPECT_EQ(narrow, c.digest);
        std::wstring wide = L"stale";
        GetMD5(bytes, length, wide);
        EXPECT_EQ(wide, Widen(c.digest));
        std::string fromString;
        GetMD5(in, fromString);
        EXPECT_EQ(fromString, c.digest);

        std::array<unsigned char, 16> raw{}, rawFromString{};
        GetMD5(bytes, length, raw);
        GetMD5(in, rawFromString);
        EXPECT_EQ(raw, rawFromString);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", raw[15]);
        EXPECT_EQ(std::string(hex), std::string(c.digest + 30));
    }
}

TEST(Md5, BlockBoundariesAndLongInput)
{
    // 55, 56, 63, 64 and 65 bytes straddle the padding and block limits; a million 'a' is a
    // well-known vector that crosses many blocks.
    const std::pair<std::size_t, const char*> cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"}, {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& [n, digest] : cases) {
        const std::string in(n, 'a');
        std::string out;
        GetMD5(in, out);
        EXPECT_EQ(out, digest) << n;
    }
}

TEST(Md5, NarrowStringStopsAtItsFirstNul)
{
    const std::string text("abc\0def", 7);
    std::string out;
    GetMD5(text, out);
    EXPECT_EQ(out, "900150983cd24fb0d6963f7d28e17f72");
    std::array<unsigned char, 16> raw{}, abc{};
    GetMD5(text, raw);
    GetMD5(reinterpret_cast<const unsigned char*>("abc"), 3, abc);
    EXPECT_EQ(raw, abc);
    // The pointer form takes every byte.
    GetMD5(reinterpret_cast<const unsigned char*>(text.data()), 7, out);
    EXPECT_NE(out, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, WideStringIsDigestedAsUtf16LittleEndian)
{
    const unsigned char units[] = {'a', 0, 'b', 0, 'c', 0, 0, 0, 'd', 0};
    std::string expected;
    GetMD5(units, 6, expected);
    std::wstring out;
    GetMD5(std::wstring(L"abc"), out);
    EXPECT_EQ(out, Widen(expected.c_str()));
    EXPECT_NE(out, L"900150983cd24fb0d6963f7d28e17f72");

    // Embedded NULs count.
    GetMD5(units, 10, expected);
    GetMD5(std::wstring(L"abc\0d", 5), out);
    EXPECT_EQ(out, Widen(expected.c_str()));

    // A character outside the basic plane is its surrogate pair.
    const unsigned char pair[] = {0x3D, 0xD8, 0x00, 0xDE};
    GetMD5(pair, 4, expected);
    GetMD5(std::wstring(1, static_cast<wchar_t>(0x1F600)), out);
    EXPECT_EQ(out, Widen(expected.c_str()));
}
