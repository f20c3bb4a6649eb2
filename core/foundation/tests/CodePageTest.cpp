#include <gtest/gtest.h>

#include "Cp932.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"

using namespace Ky;

using namespace FoundationTest;

TEST_F(AnsiCp932, JapaneseBothWays)
{
    std::string narrow;
    EXPECT_TRUE(ConvertUnicode2MBS(kJapanese, narrow));
    EXPECT_EQ(narrow, kJapaneseCp932);
    std::wstring wide;
    EXPECT_TRUE(ConvertMBS2Unicode(kJapaneseCp932, wide));
    EXPECT_EQ(wide, kJapanese);
}

TEST_F(AnsiCp932, UnrepresentableCharacterBecomesTheDefaultCharacter)
{
    std::string narrow;
    EXPECT_TRUE(ConvertUnicode2MBS(L"a\u00e9b", narrow));  // no é in CP932
    EXPECT_EQ(narrow.size(), 3u);
    EXPECT_EQ(narrow[0], 'a');
    EXPECT_EQ(narrow[2], 'b');
}

TEST_F(AnsiCp932, NarrowPathFormsSplitWholeCharacters)
{
    // "表" is 95 5C in CP932: its second byte is a backslash, which must not split the name.
    const std::string name = std::string("dir/\x95\x5c.txt");
    std::string folder, file, stem, ext;
    EXPECT_TRUE(SplitFileName(name, folder, file));
    EXPECT_EQ(folder, "dir/");
    EXPECT_EQ(file, "\x95\x5c.txt");
    EXPECT_TRUE(SplitFileExtension(name, stem, ext, false));
    EXPECT_EQ(stem, "dir/\x95\x5c");
    EXPECT_EQ(ext, ".txt");
    EXPECT_TRUE(IsFileExtension(name, std::string("TXT")));
}

TEST(CodePage, Utf8BothWays)
{
    std::wstring wide;
    EXPECT_TRUE(ConvertUTF82Unicode(kJapaneseUtf8, wide));
    EXPECT_EQ(wide, kJapanese);
    std::string utf8;
    EXPECT_TRUE(ConvertUnicode2UTF8(kJapanese, utf8));
    EXPECT_EQ(utf8, kJapaneseUtf8);
    // Outside the basic plane.
    EXPECT_TRUE(ConvertUnicode2UTF8(std::wstring(1, static_cast<wchar_t>(0x1F600)), utf8));
    EXPECT_EQ(utf8, "\xf0\x9f\x98\x80");
}

TEST(CodePage, EmptyAndEmbeddedNul)
{
    std::wstring wide = L"stale";
    EXPECT_TRUE(ConvertMBS2Unicode("", wide));
    EXPECT_EQ(wide, L"");
    EXPECT_TRUE(ConvertMBS2Unicode(std::string("abc\0def", 7), wide));
    EXPECT_EQ(wide, L"abc");
    std::string narrow = "stale";
    EXPECT_TRUE(ConvertUnicode2UTF8(std::wstring(L"ab\0c", 4), narrow));
    EXPECT_EQ(narrow, "ab");
    EXPECT_TRUE(ConvertUnicode2MBS(L"", narrow));
    EXPECT_EQ(narrow, "");
}
