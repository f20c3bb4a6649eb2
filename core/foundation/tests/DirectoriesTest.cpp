#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "kyfoundation/Path.h"
#include "kytest/TempDir.h"

namespace fs = std::filesystem;

namespace {

class Directories : public KyTest::TempDirTest {
protected:
    std::wstring W(const fs::path& p) const { return p.wstring(); }
    void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
};

}  // namespace

TEST_F(Directories, CreateDirectoriesMakesMissingLevels)
{
    const fs::path deep = m_tmp / "a" / "b" / "c";
    EXPECT_TRUE(Ky::CreateDirectories(W(deep) + L"/"));
    EXPECT_TRUE(fs::is_directory(deep));
    // An existing folder: true, nothing created.
    EXPECT_TRUE(Ky::CreateDirectories(W(deep)));
    EXPECT_EQ(std::distance(fs::directory_iterator(deep), {}), 0);
    // A level that is a file cannot be made.
    Touch(m_tmp / "file");
    EXPECT_FALSE(Ky::CreateDirectories(W(m_tmp / "file" / "sub")));
}

TEST_F(Directories, RemoveDirectoriesRemovesTheTree)
{
    const fs::path root = m_tmp / "tree";
    fs::create_directories(root / "x" / "y");
    fs::create_directories(root / "empty");
    Touch(root / "top.txt");
    Touch(root / "x" / "mid.txt");
    Touch(root / "x" / "y" / "deep.txt");
    EXPECT_TRUE(Ky::RemoveDirectories(W(root)));
    EXPECT_FALSE(fs::exists(root));
    EXPECT_FALSE(Ky::RemoveDirectories(L""));
    // Nothing there to remove.
    EXPECT_FALSE(Ky::RemoveDirectories(W(root)));
}

TEST_F(Directories, RemoveDirectoriesNeverFollowsLinks)
{
    const fs::path outside = m_tmp / "outside";
    fs::create_directories(outside / "keep");
    Touch(outside / "precious.txt");
    const fs::path root = m_tmp / "tree";
    fs::create_directories(root);
    fs::create_directory_symlink(outside, root / "link");
    fs::create_symlink(outside / "precious.txt", root / "file-link");
    EXPECT_TRUE(Ky::RemoveDirectories(W(root) + L"/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::is_directory(outside / "keep"));

    // A link given as the folder itself is removed as a link.
    fs::create_directory_symlink(outside, m_tmp / "top-link");
    EXPECT_TRUE(Ky::RemoveDirectories(W(m_tmp / "top-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_tmp / "top-link")));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST_F(Directories, RemoveDirectoriesReportsWhatItCouldNotRemove)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const fs::path root = m_tmp / "tree";
    fs::create_directories(root / "locked");
    Touch(root / "locked" / "f.txt");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(Ky::RemoveDirectories(W(root)));
    fs::permissions(root / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(root / "locked" / "f.txt"));
}

TEST_F(Directories, RemoveFilesInBatchesLeavesFolders)
{
    const fs::path dir = m_tmp / "many";
    fs::create_directories(dir / "sub");
    Touch(dir / "sub" / "inner.txt");
    for (int i = 0; i < 2500; ++i) Touch(dir / (std::to_string(i) + (i % 3 ? ".dat" : "")));
    EXPECT_TRUE(Ky::RemoveFiles(W(dir)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
    EXPECT_TRUE(fs::exists(dir / "sub" / "inner.txt"));
    EXPECT_TRUE(Ky::RemoveFiles(W(dir) + L"/"));
}

TEST_F(Directories, RemoveFilesFailsWhenAFileStays)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const fs::path dir = m_tmp / "ro";
    fs::create_directories(dir);
    Touch(dir / "a.txt");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(Ky::RemoveFiles(W(dir)));
    fs::permissions(dir, fs::perms::owner_all);
}

TEST_F(Directories, AnEntryThatCannotBeRemovedIsReported)
{
    // A name that is not UTF-8 cannot be reached through the wide calls, for root too.
    const fs::path root = m_tmp / "tree";
    fs::create_directories(root / "sub");
    Touch(root / "sub" / "fine.txt");
    Touch(root / "sub" / "\xff\xfe.bin");
    EXPECT_FALSE(Ky::RemoveFiles(W(root / "sub")));
    EXPECT_FALSE(Ky::RemoveDirectories(W(root)));
    EXPECT_TRUE(fs::exists(root / "sub" / "\xff\xfe.bin"));
    EXPECT_FALSE(fs::exists(root / "sub" / "fine.txt"));
}
