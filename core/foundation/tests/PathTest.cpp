#include <gtest/gtest.h>

#include <filesystem>

#include "kyfoundation/Path.h"

using namespace Ky;

TEST(Path, ConnectPath)
{
    struct Case {
        const wchar_t *a, *b, *joined;
    };
    const Case cases[] = {
        {L"/a", L"b", L"/a/b"}, {L"/a/", L"/b", L"/a/b"}, {L"/a", L"//b", L"/a//b"}, {L"", L"b", L"b"},
        {L"a", L"", L"a"},      {L"a\\", L"b", L"a\\b"},  {L"a", L"\\b", L"a/b"},    {L"/", L"b", L"/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConnectPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(Path, SplitFileName)
{
    struct Case {
        const wchar_t *path, *folder, *name;
    };
    const Case cases[] = {
        {L"C:b.txt", L"C:", L"b.txt"},
        {L"/b.txt", L"", L"/b.txt"},
        {L"\\b.txt", L"", L"\\b.txt"},
        {L"/home/a/", L"/home/a/", L""},
        {L"", L"", L""},
        {L"b.txt", L"", L"b.txt"},
        {L"/a/b\\c.txt", L"/a/b\\", L"c.txt"},
        {L"a/b", L"a/", L"b"},
    };
    for (const auto& c : cases) {
        std::wstring folder = L"x", name = L"y";
        EXPECT_TRUE(SplitFileName(c.path, folder, name));
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST(Path, SplitFileExtension)
{
    struct Case {
        const wchar_t* path;
        bool dotInStem;
        const wchar_t *stem, *extension;
    };
    const Case cases[] = {
        {L"name.txt", true, L"name.", L"txt"}, {L"name.txt", false, L"name", L".txt"},
        {L".profile", true, L".profile", L""}, {L"/dir.old/file", false, L"/dir", L".old/file"},
        {L"noext", false, L"noext", L""},      {L"a.b.c", true, L"a.b.", L"c"},
    };
    for (const auto& c : cases) {
        std::wstring stem, ext = L"stale";
        EXPECT_TRUE(SplitFileExtension(c.path, stem, ext, c.dotInStem));
        EXPECT_EQ(stem, c.stem) << c.path;
        EXPECT_EQ(ext, c.extension) << c.path;
    }
}

TEST(Path, ConvertExtAndIsFileExtension)
{
    EXPECT_EQ(ConvertExt(L"model", L"obj"), L"modelobj");
    EXPECT_EQ(ConvertExt(L"model.3dm", L"obj"), L"model.obj");
    EXPECT_EQ(ConvertExt(L"/a.b/model.3dm", L"csv"), L"/a.b/model.csv");
    EXPECT_TRUE(IsFileExtension(L"A.TXT", L"txt"));
    EXPECT_FALSE(IsFileExtension(L"A.TXT", L".txt"));
    EXPECT_FALSE(IsFileExtension(L"A.TXT2", L"txt"));
    EXPECT_TRUE(IsFileExtension(L"/x/Model.3Dm", L"3dM"));
}

TEST(Path, EraseLastBackSlashAndGetParentDir)
{
    std::wstring p = L"/a/b//";
    EraseLastBackSlash(p);
    EXPECT_EQ(p, L"/a/b/");
    std::wstring q = L"a\\";
    EraseLastBackSlash(q);
    EXPECT_EQ(q, L"a\\");

    std::wstring parent, name;
    EXPECT_TRUE(GetParentDir(L"/home/user/docs/", parent, name));
    EXPECT_EQ(parent, L"/home/user/");
    EXPECT_EQ(name, L"docs");
    EXPECT_TRUE(GetParentDir(L"/home/user/file.txt", parent, name));
    EXPECT_EQ(name, L"file.txt");
    // A root gives no last component.
    EXPECT_FALSE(GetParentDir(L"C:/", parent, name));
    EXPECT_EQ(parent, L"C:");
    EXPECT_EQ(name, L"");
    EXPECT_FALSE(GetParentDir(L"/", parent, name));
}

TEST(ModulePath, IsTheRunningProgram)
{
    std::wstring folder, name;
    ASSERT_TRUE(Ky::GetModulePath(folder, name));
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(folder, exe.parent_path().wstring() + L"/");
    EXPECT_EQ(name, exe.filename().wstring());
}
