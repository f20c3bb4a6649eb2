/*
 * Exercises the Windows file calls and shell path helpers declared by windows.h against real
 * files. The file tests share a temporary folder: they set it up with narrow-character standard
 * streams, act on it through the wide-character calls, and check it again through the standard
 * library, so an error in the name conversion cannot hide on both sides. A failing call is
 * followed at once by a look at GetLastError or errno, because a later call may replace the code.
 * The path tests at the end mostly compare text and need no folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cwchar>
#include <fstream>
#include <set>
#include <string>

#include "kytest/SpecialFiles.h"
#include "kytest/TempDir.h"
#include "windows.h"

namespace {

using kywin32::FromFsPath;

class FileTest : public KyTest::TempDirTest {
protected:
    // Builds the wide absolute path that the Windows calls take from a UTF-8 name relative to the
    // test's folder.
    std::wstring W(const char* name) const { return FromFsPath(m_tmp / name); }
    void Write(const char* name, const std::string& text) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // it, so the next call in a test sees the complete file.
        std::ofstream(m_tmp / name, std::ios::binary) << text;
    }
    std::string Read(const char* name) const
    {
        std::ifstream in(m_tmp / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Collects the names that a pattern finds. A set makes the comparison independent of the order in
// which the folder lists its entries. A failed search gives an empty set; a test that cares about
// the reason calls FindFirstFileW itself.
std::set<std::wstring> FindAll(const std::wstring& pattern)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    // The loop also ends when FindNextFileW fails for another reason, so the code is checked, and
    // before FindClose can change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return names;
}

}  // namespace

TEST_F(FileTest, AttributesAndErrorsOfMissingFilesAndFolders)
{
    Write("a.txt", "abc");
    EXPECT_EQ(GetFileAttributesW(W("a.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(FromFsPath(m_tmp.Path()).c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // Two kinds of absence are told apart: a missing last component is ERROR_FILE_NOT_FOUND, a
    // missing folder on the way to it is ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesW(W("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(W("missing/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(_waccess(W("a.txt").c_str(), 0), 0);
    // Mode 6 is 4 (read) plus 2 (write); mode 0 asks for existence alone.
    EXPECT_EQ(_waccess(W("a.txt").c_str(), 6), 0);
    EXPECT_EQ(_waccess(W("missing").c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileTest, FoldersAreCreatedAndRemovedWithWindowsCodes)
{
    // The wide literal and the UTF-8 bytes E6 97 A5 E6 9C AC below spell the same two characters,
    // so finding the folder through std::filesystem proves the conversion.
    const std::wstring dir = W("\u65E5\u672C");
    EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(m_tmp / "\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_FALSE(CreateDirectoryW(dir.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(W("no/such").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A file inside the folder makes the next removal fail; it has to be deleted before the last
    // RemoveDirectoryW can succeed.
    Write("\xE6\x97\xA5\xE6\x9C\xAC/f", "x");
    EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // Each removal call refuses the other's kind with its own code: RemoveDirectoryW on a file
    // gives ERROR_DIRECTORY, DeleteFileW on a folder gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectoryW((dir + L"/f").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileW(dir.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW((dir + L"/f").c_str()));
    EXPECT_FALSE(DeleteFileW((dir + L"/f").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
}

TEST_F(FileTest, FindMatchesPatternsAsWindowsDoes)
{
    // The names cover the matching rules: case is ignored (*.txt finds B.TXT), *.* also takes
    // names without a dot, and noext.* finds noext although the name has no dot for the pattern's
    // dot to match.
    for (const char* name : {"a.txt", "B.TXT", "c.3dm", "noext", ".hidden"}) Write(name, "x");
    std::filesystem::create_directory(m_tmp / "sub");
    const std::wstring dir = FromFsPath(m_tmp.Path());
    EXPECT_EQ(FindAll(dir + L"/*.txt"), (std::set<std::wstring>{L"a.txt", L"B.TXT"}));
    EXPECT_EQ(FindAll(dir + L"/*.*"),
              (std::set<std::wstring>{L".", L"..", L"a.txt", L"B.TXT", L"c.3dm", L"noext", L".hidden", L"sub"}));
    EXPECT_EQ(FindAll(dir + L"/?.3DM"), (std::set<std::wstring>{L"c.3dm"}));
    EXPECT_EQ(FindAll(dir + L"/noext.*"), (std::set<std::wstring>{L"noext"}));

    WIN32_FIND_DATAW data;
    // A folder without a match and a missing folder both return INVALID_HANDLE_VALUE; the error
    // code alone separates them.
    EXPECT_EQ(FindFirstFileW((dir + L"/*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW((dir + L"/missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // Without a wildcard the search yields the named entry itself, so "sub" is reported as a
    // folder and its contents are not listed.
    HANDLE find = FindFirstFileW((dir + L"/sub").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
    find = FindFirstFileW((dir + L"/a.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 1u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
    // The handle was closed on the line before; a second close has to be refused with an error.
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, CopyAndMoveKeepOrRefuseTheTarget)
{
    Write("src", "source");
    Write("dst", "target");
    // The last argument is the fail-if-exists flag: TRUE must leave "target" untouched, FALSE
    // replaces it with "source".
    EXPECT_FALSE(CopyFileW(W("src").c_str(), W("dst").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Read("dst"), "target");
    EXPECT_TRUE(CopyFileW(W("src").c_str(), W("dst").c_str(), FALSE));
    EXPECT_EQ(Read("dst"), "source");
    // A copy that fails for want of a source must not truncate or remove the existing target, even
    // when overwriting is allowed.
    EXPECT_FALSE(CopyFileW(W("missing").c_str(), W("dst").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Read("dst"), "source");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 2);

    // A plain move never replaces. Its code for an existing target is ERROR_ALREADY_EXISTS, while
    // the copy above reports ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileW(W("src").c_str(), W("dst").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileW(W("src").c_str(), W("moved").c_str()));
    EXPECT_EQ(Read("moved"), "source");
    EXPECT_TRUE(MoveFileExW(W("moved").c_str(), W("dst").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(std::filesystem::exists(m_tmp / "moved"));
    EXPECT_EQ(_wremove(W("dst").c_str()), 0);
    EXPECT_EQ(_wremove(W("dst").c_str()), -1);
}

TEST_F(FileTest, OpenStreamsWithRuntimeModes)
{
    FILE* file = nullptr;
    ASSERT_EQ(_wfopen_s(&file, W("\u65E5.bin").c_str(), L"wb"), 0);
    std::fputs("data", file);
    std::fclose(file);
    EXPECT_EQ(Read("\xE6\x97\xA5.bin"), "data");
    // A non-null start value makes the null check below meaningful: the failed open itself must
    // have cleared the pointer.
    file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(_wfopen_s(&file, W("missing").c_str(), L"rb"), ENOENT);
    EXPECT_EQ(file, nullptr);
    // A stream still open for writing can be read through the shared open.
    FILE* writer = _wfsopen(W("shared").c_str(), L"wt", _SH_DENYNO);
    ASSERT_NE(writer, nullptr);
    std::fputs("x", writer);
    // Without the flush the character could still sit in the writer's buffer and the reader would
    // meet the end of the file.
    std::fflush(writer);
    FILE* reader = _wfsopen(W("shared").c_str(), L"rb", _SH_DENYNO);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(std::fgetc(reader), 'x');
    std::fclose(reader);
    std::fclose(writer);
}

// Names from outside input that are no regular file: every mode refuses them at once (a FIFO's open would wait for
// a writer for good), ENXIO or EISDIR, and a regular file still opens in every mode.
TEST_F(FileTest, StreamsOpenOnlyRegularFilesAndNeverWait)
{
    for (const KyTest::SpecialFile& special : KyTest::MakeSpecialFiles(m_tmp.Path())) {
        for (const wchar_t* mode : {L"rb", L"r+b", L"wb", L"ab", L"rt"}) {
            // The mode strings are plain ASCII, so narrowing them character by character loses
            // nothing.
            SCOPED_TRACE(std::string(special.kind) + " " + std::string(mode, mode + std::wcslen(mode)));
            FILE* file = reinterpret_cast<FILE*>(1);
            errno_t error = 0;
            // The call's results come back through the captured references. The assertion stops
            // the test if the open waited, before those results are looked at.
            ASSERT_TRUE(KyTest::ReturnsWithoutWaiting(
                special, [&] { error = _wfopen_s(&file, FromFsPath(special.path).c_str(), mode); }));
            EXPECT_EQ(file, nullptr);
            if (file) std::fclose(file);
            // A folder is the one kind reported as EISDIR; the other special files give ENXIO.
            EXPECT_EQ(error, std::string(special.kind) == "folder" ? EISDIR : ENXIO);
        }
    }
    // The file has to exist beforehand, since the modes rb and r+b do not create one.
    Write("plain.3dm", "3D");
    for (const wchar_t* mode : {L"rb", L"r+b", L"ab", L"wb"}) {
        FILE* file = _wfopen(W("plain.3dm").c_str(), mode);
        ASSERT_NE(file, nullptr);
        // The stream blocks again: a read of a regular file never answers EAGAIN.
        EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
        std::fclose(file);
    }
}

// A copy's source that is no regular file (a parts list may name a FIFO as a part file) fails at once, and the
// target is not made.
TEST_F(FileTest, CopyRefusesASourceThatIsNoRegularFileWithoutWaiting)
{
    for (const KyTest::SpecialFile& special : KyTest::MakeSpecialFiles(m_tmp.Path())) {
        SCOPED_TRACE(special.kind);
        // Starts as TRUE so that the check below passes only if CopyFileW really returned FALSE.
        BOOL copied = TRUE;
        ASSERT_TRUE(KyTest::ReturnsWithoutWaiting(
            special, [&] { copied = CopyFileW(FromFsPath(special.path).c_str(), W("copy.3dm").c_str(), FALSE); }));
        EXPECT_FALSE(copied);
        EXPECT_FALSE(std::filesystem::exists(m_tmp / "copy.3dm"));
    }
}

TEST(ShellPath, CombineCanonicalises)
{
    wchar_t out[MAX_PATH];
    struct Case {
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* expected;
    };
    // The first path is treated as a folder by its text alone: for "/home/u/model.3dm" and
    // "../tex/wood.jpg" the ".." takes away "model.3dm", which leaves "/home/u/tex/wood.jpg". An
    // absolute second path replaces the first. Surplus ".." vanish at the root but stay in a
    // relative result: "rel/../../x" becomes "../x".
    const Case cases[] = {
        {L"/a/b", L"c.txt", L"/a/b/c.txt"},
        {L"/a/b/", L"c.txt", L"/a/b/c.txt"},
        {L"/home/u/model.3dm", L"../tex/wood.jpg", L"/home/u/tex/wood.jpg"},
        {L"/a", L"/abs/x", L"/abs/x"},
        {L"/a/./b/../c", L"", L"/a/c"},
        {L"/", L"../../x", L"/x"},
        {L"rel", L"../../x", L"../x"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(PathCombineW(out, c.dir, c.file), nullptr) << c.dir;
        EXPECT_STREQ(out, c.expected);
    }
    // MAX_PATH characters plus the folder and the terminator cannot fit the buffer; the call
    // returns null and leaves an empty string instead of a cut path.
    const std::wstring longName(MAX_PATH, L'a');
    EXPECT_EQ(PathCombineW(out, L"/x", longName.c_str()), nullptr);
    EXPECT_EQ(out[0], L'\0');
}

TEST(ShellPath, RelativePathBetweenFoldersAndFiles)
{
    wchar_t out[MAX_PATH];
    struct Case {
        const wchar_t* from;
        DWORD fromAttr;
        const wchar_t* to;
        DWORD toAttr;
        const wchar_t* expected;
    };
    const DWORD dir = FILE_ATTRIBUTE_DIRECTORY, file = FILE_ATTRIBUTE_NORMAL;
    // With a file attribute the start is the folder that holds the file: "/a/b/x.3dm" counts as
    // "/a/b", so "/a/c" is reached by "../c". A target below the start begins with "./", and each
    // level to climb adds one "..", three from "/a/b/c" to "/x".
    const Case cases[] = {
        {L"/a/b", dir, L"/a/b/", dir, L"."},
        {L"/a/b", dir, L"/a/b/c/d.txt", file, L"./c/d.txt"},
        {L"/a/b/x.3dm", file, L"/a/c", dir, L"../c"},
        {L"/a/b/c", dir, L"/x", dir, L"../../../x"},
        {L"/a/b", dir, L"/a", dir, L".."},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(PathRelativePathToW(out, c.from, c.fromAttr, c.to, c.toAttr)) << c.from << " " << c.to;
        EXPECT_STREQ(out, c.expected);
    }
    // No relation can be computed between a relative and an absolute path, so the call fails.
    EXPECT_FALSE(PathRelativePathToW(out, L"rel", dir, L"/abs", dir));
}

TEST(ShellPath, FileNameExtensionAndRemoveFileSpec)
{
    const wchar_t path[] = L"/dir.old/file.tar.gz";
    // The last dot of the last component counts: ".tar.gz" yields ".gz", and the dot in "dir.old"
    // starts no extension. A space after the dot rules an extension out, while a name such as
    // ".profile" is all extension.
    EXPECT_STREQ(PathFindExtensionW(path), L".gz");
    EXPECT_STREQ(PathFindExtensionW(L"/dir.old/file"), L"");
    EXPECT_STREQ(PathFindExtensionW(L"/a/b.x y"), L"");
    EXPECT_STREQ(PathFindExtensionW(L".profile"), L".profile");
    EXPECT_STREQ(PathFindFileNameW(path), L"file.tar.gz");
    // A trailing slash stays with the last component, so the name of "/a/b/" is "b/".
    EXPECT_STREQ(PathFindFileNameW(L"/a/b/"), L"b/");
    EXPECT_STREQ(PathFindFileNameW(L"name"), L"name");
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
        BOOL changed;
    };
    // The root is never removed: "/a" shortens to "/", and "/" stays as it is and returns FALSE.
    // For "a/" only the slash goes.
    const Case cases[] = {
        {L"/a/b.txt", L"/a", TRUE}, {L"/a", L"/", TRUE}, {L"/", L"/", FALSE},
        {L"b.txt", L"", TRUE},      {L"a/", L"a", TRUE},
    };
    for (const auto& c : cases) {
        wchar_t buffer[MAX_PATH];
        // PathRemoveFileSpecW edits its argument in place, so the literal is first copied to a
        // writable buffer.
        std::wcscpy(buffer, c.in);
        EXPECT_EQ(PathRemoveFileSpecW(buffer), c.changed) << c.in;
        EXPECT_STREQ(buffer, c.out);
    }
    EXPECT_TRUE(PathIsRelativeW(L"a/b"));
    EXPECT_FALSE(PathIsRelativeW(L"/a"));
    EXPECT_TRUE(PathFileExistsW(L"/"));
    EXPECT_FALSE(PathFileExistsW(L"/no/such/file"));
}
