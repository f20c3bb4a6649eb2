// The shared text peers read: written whole with its NUL, cut at a whole character when too long, and the
// picked identifiers' text.
#include <gtest/gtest.h>

#include <unistd.h>

#include "kywin32/Utf16.h"
#include "merovant/SharedMemory.h"
#include "windows.h"

namespace {

std::wstring UniqueName()
{
    return L"MerovantTest-" + std::to_wstring(getpid());
}

class SharedText : public ::testing::Test {
protected:
    void TearDown() override { KySetAnsiCodePage(0); }
};

TEST_F(SharedText, WritesTheTextWithItsNulAndSharesItByName)
{
    SharedMemory memory(UniqueName());
    ASSERT_TRUE(memory.IsValid()) << kywin32::ToUtf8(memory.GetErrorText());
    EXPECT_EQ(memory.ReadText(), "") << "a new block is zero-filled";
    ASSERT_TRUE(memory.WriteText("parts1,parts2;instance1"));
    SharedMemory other(UniqueName());
    EXPECT_EQ(other.ReadText(), "parts1,parts2;instance1") << "the same block under the same name";
    ASSERT_TRUE(other.WriteText("a"));
    EXPECT_EQ(memory.ReadText(), "a") << "the NUL ends the shorter text";

    // A mapping that cannot be made says why and takes no text.
    SharedMemory bad(L"a/b");
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(bad.GetErrorText().empty());
    EXPECT_FALSE(bad.WriteText("x"));
    EXPECT_EQ(bad.ReadText(), "");

    EXPECT_TRUE(GetSharedMemory());
    EXPECT_TRUE(GetSharedMemory()->IsValid()) << "the process's block is made before main";
}

// A text longer than the block ends at a whole character with the NUL at most at the last byte.
TEST_F(SharedText, LongTextsAreCutAtAWholeCharacter)
{
    SharedMemory memory(UniqueName());
    ASSERT_TRUE(memory.IsValid());
    struct Case {
        UINT codePage;
        std::string unit;  // one character of the code page
    };
    const Case cases[] = {
        {CP_UTF8, "\xe3\x81\x82"}, {CP_UTF8, "a"}, {932, "\x82\xa0"}, {932, "\x83\x5c"}, {1252, "\xe9"}};
    for (const Case& c : cases) {
        KySetAnsiCodePage(c.codePage);
        for (std::size_t prefix : {0u, 1u, 2u}) {
            std::string text(prefix, 'x');
            while (text.size() < SharedMemory::kSize + 10) text += c.unit;
            ASSERT_TRUE(memory.WriteText(text));
            const std::string read = memory.ReadText();
            EXPECT_LE(read.size(), SharedMemory::kSize - 1);
            EXPECT_GT(read.size() + c.unit.size(), SharedMemory::kSize - 1) << "no more than one character lost";
            EXPECT_EQ((read.size() - prefix) % c.unit.size(), 0u) << c.codePage << " " << prefix;
            EXPECT_EQ(read, text.substr(0, read.size()));
        }
    }
    // A text that fits is written as it is, also when it fills the block.
    KySetAnsiCodePage(CP_UTF8);
    const std::string full(SharedMemory::kSize - 1, 'y');
    ASSERT_TRUE(memory.WriteText(full));
    EXPECT_EQ(memory.ReadText(), full);
    EXPECT_EQ(WholeCharacterPrefix("ab\xe3\x81\x82", 4), 2u);
    EXPECT_EQ(WholeCharacterPrefix("ab\xe3\x81\x82", 5), 5u);
}

TEST_F(SharedText, PickedIdsJoinedInTheAnsiCodePage)
{
    EXPECT_EQ(FormatPickedIds({}, {}), ";");
    EXPECT_EQ(FormatPickedIds({L"parts1", L"parts2"}, {L"instance3"}), "parts1,parts2;instance3");
    KySetAnsiCodePage(932);
    EXPECT_EQ(FormatPickedIds({L"\u90e8\u54c1"}, {L"a,b;c"}),
              "\x95\x94\x95\x69;a\x81\x43"
              "b\x81\x47"
              "c");
    KySetAnsiCodePage(1252);
    EXPECT_EQ(FormatPickedIds({L"a,b"}, {L"c;d", L"e"}), "a_b;c_d,e");
}

}  // namespace
