/*
 * Checks the hex, case-folding and last-character helpers and the random generator against fixed
 * results. Where a helper writes to an argument, the tests mostly fill it beforehand, to tell a
 * replaced or cleared value from an untouched one. The generator keeps its state between calls, so
 * tests seed it before drawing, and the unseeded case needs a process of its own.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

#include "kyfoundation/Random.h"
#include "kyfoundation/Strings.h"

using namespace Ky;

TEST(HexText, BytesToText)
{
    std::string narrow = "stale";
    EXPECT_TRUE(ConvertBytes2MBS({0x00, 0xAB}, narrow));
    EXPECT_EQ(narrow, "00AB");
    std::wstring wide;
    EXPECT_TRUE(ConvertBytes2Unicode({0x0F, 0xF0, 0x5C}, wide));
    EXPECT_EQ(wide, L"0FF05C");
    // Empty input is a success and clears the "00AB" left from above.
    EXPECT_TRUE(ConvertBytes2MBS({}, narrow));
    EXPECT_EQ(narrow, "");
}

TEST(HexText, TextToBytes)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"00AB", true, {0x00, 0xAB}},
        {"", true, {}},
        {"00Ab", false, {}},  // lower-case digits are refused
        {"0AB", false, {}},   // odd length
        {"0G", false, {}},
        {"FF 0", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start with old bytes. A refused text has to leave them empty, with neither
        // the old bytes nor a partial result: "00Ab" starts with a valid 00, yet yields nothing.
        std::vector<unsigned char> narrow{1, 2, 3}, wide{4};
        EXPECT_EQ(ConvertMBS2Bytes(c.text, narrow), c.ok);
        EXPECT_EQ(narrow, c.bytes);
        const std::string t = c.text;
        // Widening char by char is enough here because the cases are all ASCII.
        EXPECT_EQ(ConvertUnicode2Bytes(std::wstring(t.begin(), t.end()), wide), c.ok);
        EXPECT_EQ(wide, c.bytes);
    }
    // Round trip of every byte value.
    std::vector<unsigned char> all(256), back;
    for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
    std::wstring text;
    ConvertBytes2Unicode(all, text);
    EXPECT_TRUE(ConvertUnicode2Bytes(text, back));
    EXPECT_EQ(back, all);
}

TEST(CaseFolding, OnlyAsciiLettersChange)
{
    // The accented and full-width letters have case partners in Unicode, so a folding that went
    // beyond ASCII would change them.
    const std::wstring text = L"aBc1\u00e9\u00c9\uff21\uff41";  // é É and full-width A a
    EXPECT_EQ(CreateCIString(text, true), L"ABC1\u00e9\u00c9\uff21\uff41");
    EXPECT_EQ(CreateCIString(text, false), L"abc1\u00e9\u00c9\uff21\uff41");
    std::wstring lower = L"XyZ\uff21\u00c9";
    ToLower(lower);
    EXPECT_EQ(lower, L"xyz\uff21\u00c9");
}

TEST(CaseFolding, IndependentOfTheLocale)
{
    // A Turkish locale maps 'i' to a dotted capital; the folding stays ASCII.
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "no Turkish locale";
    // Folded while the Turkish locale is set; the locale is process-wide, so it is put back before
    // the check.
    const std::wstring upper = CreateCIString(L"i", true);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(upper, L"I");
}

TEST(Strings, GetLastChar)
{
    wchar_t last = L'?';
    // Failure leaves the output as it was.
    EXPECT_FALSE(GetLastChar(L"", last));
    EXPECT_EQ(last, L'?');
    EXPECT_TRUE(GetLastChar(L"ab\u3042", last));
    EXPECT_EQ(last, L'\u3042');
}

TEST(Random, SeedOneIsTheDefaultSequence)
{
    // The first values of MT19937 seeded with 1, scaled by 2^-32.
    SRandom(1);
    // Each draw advances the generator, so the order of these statements is part of the check.
    const double first = Random(0, 1);
    EXPECT_DOUBLE_EQ(first, 1791095845.0 / 4294967296.0);
    const double second = Random(0, 1);
    EXPECT_DOUBLE_EQ(second, 4282876139.0 / 4294967296.0);
    SRandom(1);
    EXPECT_EQ(Random(0, 1), first);
    EXPECT_EQ(Random(0, 1), second);
    // The range is [a, b).
    SRandom(7);
    for (int i = 0; i < 1000; ++i) {
        const double r = Random(-2, 3);
        ASSERT_GE(r, -2);
        ASSERT_LT(r, 3);
    }
}

TEST(Random, UnseededProcessGetsTheSequenceOfSeedOne)
{
    // The "threadsafe" style runs the statement in a freshly started process, whose generator was never made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // && evaluates left to right, so the draws are compared in sequence order, and the exit code
    // is 0 only when both match.
    EXPECT_EXIT(
        std::exit(Random(0, 1) == 1791095845.0 / 4294967296.0 && Random(0, 1) == 4282876139.0 / 4294967296.0 ? 0 : 1),
        ::testing::ExitedWithCode(0), "");
}
