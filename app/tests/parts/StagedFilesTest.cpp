// Files written under temporary names that replace their targets together, or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "PartsTestSupport.h"
#include "kytest/TempDir.h"
#include "merovant/StagedFiles.h"

namespace fs = std::filesystem;
using PartsTest::Wide;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::wstring& path, const std::string& text)
{
    std::ofstream(kywin32::ToFsPath(path), std::ios::binary) << text;
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class StagedFilesTest : public KyTest::TempDirTest {};

}  // namespace

TEST_F(StagedFilesTest, TargetsChangeOnlyAtTheCommit)
{
    std::ofstream(m_tmp / "old.csv", std::ios::binary) << "old";
    {
        StagedFiles staged;
        const auto fresh = staged.Stage(Wide(m_tmp / "new.3dm"));
        const auto replaced = staged.Stage(Wide(m_tmp / "old.csv"));
        ASSERT_TRUE(fresh && replaced);
        Write(*fresh, "new");
        Write(*replaced, "replaced");
        EXPECT_EQ(Read(m_tmp / "old.csv"), "old");
        EXPECT_FALSE(fs::exists(m_tmp / "new.3dm"));
        std::wstring failed;
        EXPECT_TRUE(staged.Commit(failed));
    }
    EXPECT_EQ(Read(m_tmp / "new.3dm"), "new");
    EXPECT_EQ(Read(m_tmp / "old.csv"), "replaced");
    EXPECT_EQ(Names(m_tmp.Path()), (std::set<std::string>{"new.3dm", "old.csv"}));
}

TEST_F(StagedFilesTest, WorkThatStopsBeforeTheCommitLeavesNothing)
{
    std::ofstream(m_tmp / "old.csv", std::ios::binary) << "old";
    {
        StagedFiles staged;
        Write(*staged.Stage(Wide(m_tmp / "old.csv")), "replaced");
        Write(*staged.Stage(Wide(m_tmp / "new.3dm")), "new");
    }
    EXPECT_EQ(Names(m_tmp.Path()), std::set<std::string>{"old.csv"});
    EXPECT_EQ(Read(m_tmp / "old.csv"), "old");
}

// A rename that fails halfway puts back what was replaced before it.
TEST_F(StagedFilesTest, AFailedCommitPutsEverythingBack)
{
    std::ofstream(m_tmp / "a.3dm", std::ios::binary) << "old a";
    std::ofstream(m_tmp / "b.csv", std::ios::binary) << "old b";
    StagedFiles staged;
    Write(*staged.Stage(Wide(m_tmp / "a.3dm")), "new a");
    Write(*staged.Stage(Wide(m_tmp / "c.3dm")), "new c");
    const auto b = staged.Stage(Wide(m_tmp / "b.csv"));
    ASSERT_TRUE(b);
    // b's file never came: its rename fails after a and c are in place.
    std::wstring failed;
    EXPECT_FALSE(staged.Commit(failed));
    EXPECT_EQ(failed, Wide(m_tmp / "b.csv"));
    EXPECT_EQ(staged.LastError(), L"No such file or directory") << "why, for the message that names the file";
    EXPECT_EQ(Read(m_tmp / "a.3dm"), "old a");
    EXPECT_EQ(Read(m_tmp / "b.csv"), "old b");
    EXPECT_EQ(Names(m_tmp.Path()), (std::set<std::string>{"a.3dm", "b.csv"}));
}

TEST_F(StagedFilesTest, AFolderInTheWayIsRefusedAtOnce)
{
    fs::create_directories(m_tmp / "part.3dm");
    StagedFiles staged;
    EXPECT_FALSE(staged.Stage(Wide(m_tmp / "part.3dm")));
    EXPECT_EQ(staged.LastError(), L"Is a directory");
    EXPECT_TRUE(staged.Stage(Wide(m_tmp / "other.3dm")));
    EXPECT_EQ(staged.LastError(), L"");
}
