#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "windows.h"

namespace {

// 日本語～\ in CP932: "～" is FF5E and 0x5C stays a backslash, unlike glibc's SHIFT_JIS.
const wchar_t kJapanese[] = L"\u65E5\u672C\u8A9E\uFF5E\\";
const char kJapaneseCp932[] = "\x93\xFA\x96\x7B\x8C\xEA\x81\x60\x5C";
const char kJapaneseUtf8[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\x9E\\";

std::string Narrow(UINT codePage, const std::wstring& text, BOOL* usedDefault = nullptr, LPCCH defaultChar = nullptr)
{
    const int n = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, defaultChar, usedDefault);
    if (n == 0) return "<fail>";
    std::string out(static_cast<std::size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.c_str(), -1, out.data(), n, defaultChar, usedDefault), n);
    out.pop_back();
    return out;
}

std::wstring Wide(UINT codePage, const std::string& text, DWORD flags = 0)
{
    const int n = MultiByteToWideChar(codePage, flags, text.c_str(), -1, nullptr, 0);
    if (n == 0) return L"<fail>";
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, flags, text.c_str(), -1, out.data(), n), n);
    out.pop_back();
    return out;
}

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { KySetAnsiCodePage(0); }
};

}  // namespace

TEST_F(CodePageTest, JapaneseRoundTripsThroughCp932AndUtf8)
{
    EXPECT_EQ(Narrow(932, kJapanese), kJapaneseCp932);
    EXPECT_EQ(Wide(932, kJapaneseCp932), kJapanese);
    EXPECT_EQ(Narrow(CP_UTF8, kJapanese), kJapaneseUtf8);
    EXPECT_EQ(Wide(CP_UTF8, kJapaneseUtf8), kJapanese);
    EXPECT_EQ(Wide(CP_UTF8, Narrow(CP_UTF8, L"\U0001F600x")), L"\U0001F600x");
    KySetAnsiCodePage(932);
    EXPECT_EQ(Narrow(CP_ACP, kJapanese), kJapaneseCp932);
    EXPECT_EQ(Wide(CP_THREAD_ACP, kJapaneseCp932), kJapanese);
}

TEST_F(CodePageTest, SizesCountTheTerminatorOnlyForMinusOne)
{
    EXPECT_EQ(MultiByteToWideChar(932, 0, kJapaneseCp932, -1, nullptr, 0), 6);
    EXPECT_EQ(MultiByteToWideChar(932, 0, kJapaneseCp932, 4, nullptr, 0), 2);
    EXPECT_EQ(WideCharToMultiByte(932, 0, kJapanese, -1, nullptr, 0, nullptr, nullptr), 10);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kJapanese, 2, nullptr, 0, nullptr, nullptr), 6);
    // An embedded NUL ends a -1 input.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc\0def", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc\0def", 7, nullptr, 0), 7);
}

TEST_F(CodePageTest, ShortBufferFailsAndLeavesItUntouched)
{
    wchar_t wide[3] = {L'x', L'y', L'z'};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(wide, 3), L"xyz");
    char narrow[4] = {'x', 'y', 'z', 'w'};
    BOOL used = 7;
    EXPECT_EQ(WideCharToMultiByte(932, 0, kJapanese, -1, narrow, 4, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(narrow, 4), "xyzw");
    EXPECT_EQ(used, 7);
}

TEST_F(CodePageTest, BadArgumentsGiveWindowsErrors)
{
    BOOL used = FALSE;
    wchar_t wide[8];
    char narrow[8];
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"zero length", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", -1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"flags on UTF-8", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"default char on UTF-8", [&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", -1, narrow, 8, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"strict flag on 932",
         [&] { return WideCharToMultiByte(932, WC_ERR_INVALID_CHARS, L"a", -1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"strict invalid UTF-8",
         [&] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", -1, wide, 8); },
         ERROR_NO_UNICODE_TRANSLATION},
        {"strict lone surrogate",
         [&] {
             return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, L"a\xD800", -1, narrow, 8, nullptr, nullptr);
         },
         ERROR_NO_UNICODE_TRANSLATION},
        {"strict undefined 932 pair",
         [&] { return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x85\x40", -1, wide, 8); },
         ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(CodePageTest, InvalidInputIsReplacedWithoutTheStrictFlag)
{
    EXPECT_EQ(Wide(CP_UTF8,
                   "a\xFF"
                   "b"),
              L"a\uFFFD"
              "b");
    EXPECT_EQ(Wide(CP_UTF8, "a\xE6\x97"), L"a\uFFFD");
    EXPECT_EQ(Narrow(CP_UTF8,
                     L"a\xDC00"
                     "b"),
              "a\xEF\xBF\xBD"
              "b");
    // An undefined double-byte pair of 932 is one KATAKANA MIDDLE DOT.
    EXPECT_EQ(Wide(932,
                   "a\x85\x40"
                   "b"),
              L"a\u30FB"
              "b");
    EXPECT_EQ(Wide(932, "a\x93"), L"a\u30FB");
}

namespace {

// The code page's bytes of one character; empty when it has none for it.
std::string BytesOf(UINT codePage, wchar_t c)
{
    BOOL used = FALSE;
    const int n = WideCharToMultiByte(codePage, 0, &c, 1, nullptr, 0, nullptr, codePage == CP_UTF8 ? nullptr : &used);
    if (n <= 0 || used) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, &c, 1, out.data(), n, nullptr, nullptr);
    return out;
}

// Decodes exactly `bytes` from a heap block of its size, so that a read past the input is a sanitizer report.
int DecodeExact(UINT codePage, DWORD flags, const std::string& bytes, std::wstring& out)
{
    const auto block = std::make_unique<char[]>(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    const int count = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(codePage, flags, block.get(), count, nullptr, 0);
    out.assign(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n <= 0) return n;
    return MultiByteToWideChar(codePage, flags, block.get(), count, out.data(), n);
}

}  // namespace

TEST_F(CodePageTest, TruncatedSequencesAtTheEndAreReplacedInEveryCodePage)
{
    // Characters of one to four bytes in the multi-byte code pages.
    const std::wstring samples = L"\u65E5\u672C\uD55C\uAD6D\u4E2D\u6587\u0416\u00E9\u20AC\u3042\u00A9\u2460\u4E02";
    int pagesWithCases = 0;
    for (UINT page = 1; page <= 0xFFFF; ++page) {
        if (!IsValidCodePage(page)) continue;
        SCOPED_TRACE(page);
        bool hasCases = false;
        for (const wchar_t c : samples) {
            const std::string whole = BytesOf(page, c);
            for (std::size_t cut = 1; cut < whole.size(); ++cut) {
                hasCases = true;
                const std::string input = "ab" + whole.substr(0, cut);
                SCOPED_TRACE(::testing::PrintToString(input));
                std::wstring wide;
                ASSERT_GT(DecodeExact(page, 0, input, wide), 2);
                EXPECT_EQ(wide.substr(0, 2), L"ab");
                SetLastError(0);
                EXPECT_EQ(DecodeExact(page, MB_ERR_INVALID_CHARS, input, wide), 0);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
            }
        }
        pagesWithCases += hasCases ? 1 : 0;
    }
    EXPECT_GE(pagesWithCases, 8);  // 65001, 932, 936, 949, 950, 20932, 51949, 54936

    // Invalid pairs the code-page fuzzer found, with nothing after them.
    const struct {
        UINT page;
        std::string bytes;
    } found[] = {{949, "\xFF\xA2\xE8"}, {949, "\xA5\x10\xFF\xA2\xE8"}, {949, "\xA2\xE8"}};
    for (const auto& c : found) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        std::wstring wide;
        EXPECT_GT(DecodeExact(c.page, 0, c.bytes, wide), 0);
        EXPECT_EQ(wide.back(), L'\uFFFD');
        EXPECT_EQ(DecodeExact(c.page, MB_ERR_INVALID_CHARS, c.bytes, wide), 0);
    }
}

TEST_F(CodePageTest, UnmappableCharactersUseTheDefaultAndSayItWasUsed)
{
    BOOL used = FALSE;
    EXPECT_EQ(Narrow(932, L"a\u0E01b", &used), "a?b");
    EXPECT_TRUE(used);
    EXPECT_EQ(Narrow(932, L"a\u0E01b", &used, "#"), "a#b");
    EXPECT_TRUE(used);
    EXPECT_EQ(Narrow(932, L"abc", &used), "abc");
    EXPECT_FALSE(used);
}

TEST_F(CodePageTest, AnsiCodePageFollowsAShiftJisLocale)
{
    KyTest::TempDir locales;
    const auto result = KyTest::RunProcess(
        {"localedef", "-c", "-f", "SHIFT_JIS", "-i", "ja_JP", (locales.Path() / "ja_JP.SJIS").string()});
    if (!std::filesystem::exists(locales.Path() / "ja_JP.SJIS" / "LC_CTYPE"))
        GTEST_SKIP() << "localedef could not make ja_JP.SJIS: " << result.errors;
    const char* oldLocPath = std::getenv("LOCPATH");
    const char* oldLcAll = std::getenv("LC_ALL");
    const std::string savedLocPath = oldLocPath ? oldLocPath : "";
    const std::string savedLcAll = oldLcAll ? oldLcAll : "";
    setenv("LOCPATH", locales.Path().c_str(), 1);
    setenv("LC_ALL", "ja_JP.SJIS", 1);
    KySetAnsiCodePage(0);
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(Narrow(CP_ACP, kJapanese), kJapaneseCp932);
    setenv("LC_ALL", "C.UTF-8", 1);
    KySetAnsiCodePage(0);
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    // A locale that is not installed still names its codeset.
    setenv("LC_ALL", "xx_XX.SJIS@variant", 1);
    KySetAnsiCodePage(0);
    EXPECT_EQ(GetACP(), 932u);
    oldLocPath ? setenv("LOCPATH", savedLocPath.c_str(), 1) : unsetenv("LOCPATH");
    oldLcAll ? setenv("LC_ALL", savedLcAll.c_str(), 1) : unsetenv("LC_ALL");
}

TEST(Utf16, SurrogatesAndLittleEndianBytes)
{
    const std::wstring text = L"A\u65E5\U0001F600";
    const std::u16string utf16 = kywin32::ToUtf16(text);
    EXPECT_EQ(utf16, u"A\u65E5\U0001F600");
    EXPECT_EQ(kywin32::FromUtf16(utf16), text);
    const std::string bytes = kywin32::ToUtf16LE(text);
    EXPECT_EQ(bytes, std::string("A\0\xE5\x65\x3D\xD8\x00\xDE", 8));
    EXPECT_EQ(kywin32::FromUtf16LE(bytes.data(), bytes.size()), text);
    EXPECT_EQ(kywin32::FromUtf16(u"a\xD800"
                                 "b\xDC00"),
              L"a\uFFFD"
              "b\uFFFD");
    EXPECT_EQ(kywin32::FromUtf8(kywin32::ToUtf8(text)), text);
    EXPECT_EQ(kywin32::FromUtf8("\xC0\xAF"
                                "x"),
              L"\uFFFD"
              "x");  // overlong
    EXPECT_EQ(kywin32::ToFsPath(L"\u65E5/a.txt").native(), "\xE6\x97\xA5/a.txt");
}
