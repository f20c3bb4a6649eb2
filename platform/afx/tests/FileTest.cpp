#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "ThrownCause.h"
#include "afx.h"
#include "kytest/SpecialFiles.h"
#include "kytest/TempDir.h"

namespace {

class FileTest : public KyTest::TempDirTest {
protected:
    CString Path(const char* name) const { return CString(kywin32::PathFromUtf8((m_tmp / name).string()).c_str()); }
    std::string Bytes(const char* name) const
    {
        std::ifstream in(m_tmp / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const char* name, const std::string& bytes) const
    {
        std::ofstream(m_tmp / name, std::ios::binary) << bytes;
    }
};

int OpenCause(const CString& path, UINT flags)
{
    CFile f;
    CFileException e;
    if (f.Open(path, flags, &e)) return CFileException::none;
    return e.m_cause;
}

template <typename F>
int FileCause(F&& f)
{
    return ThrownCause<CFileException>(f);
}

}  // namespace

TEST_F(FileTest, ReadWriteSeekAndLength)
{
    CFile f(Path("a.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.GetPosition(), 11u);
    EXPECT_EQ(f.Seek(-5, CFile::current), 6u);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 5u);
    EXPECT_STREQ(buf, "world");
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(f.SeekToEnd(), 11u);
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(FileCause([&] { f.Seek(-1, CFile::begin); }), CFileException::badSeek);
    EXPECT_EQ(f.GetFilePath(), Path("a.bin"));
    EXPECT_EQ(f.GetFileName(), L"a.bin");
    EXPECT_EQ(f.GetFileTitle(), L"a");
    f.Close();
    EXPECT_EQ(Bytes("a.bin"), "hello");
    EXPECT_EQ(FileCause([&] { f.Write("x", 1); }), CFileException::invalidFile);
}

TEST_F(FileTest, OpenFlagsAndCauses)
{
    Put("keep.txt", "12345");
    {
        CFile f(Path("keep.txt"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        EXPECT_EQ(f.GetLength(), 5u);
    }
    {
        CFile f(Path("keep.txt"), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(f.GetLength(), 0u);
    }
    EXPECT_EQ(OpenCause(Path("missing.txt"), CFile::modeRead), CFileException::fileNotFound);
    EXPECT_EQ(OpenCause(Path("no/such/dir.txt"), CFile::modeCreate | CFile::modeWrite), CFileException::badPath);
    EXPECT_EQ(OpenCause(CString(kywin32::PathFromUtf8(m_tmp.Path().string()).c_str()), CFile::modeRead),
              CFileException::accessDenied);
    EXPECT_EQ(OpenCause(L"", CFile::modeRead), CFileException::badPath);
    EXPECT_EQ(FileCause([&] { CFile f(Path("missing.txt"), CFile::modeRead); }), CFileException::fileNotFound);
    CFile ro(Path("keep.txt"), CFile::modeRead);
    EXPECT_EQ(FileCause([&] { ro.Write("x", 1); }), CFileException::accessDenied);
}

// A part file or parts list named by a peer may be a FIFO: the open refuses it at once, naming it, in place of
// waiting for a writer for good; the same for a socket and a folder.
TEST_F(FileTest, OnlyRegularFilesOpenAndNoOpenWaits)
{
    for (const KyTest::SpecialFile& special : KyTest::MakeSpecialFiles(m_tmp.Path())) {
        const CString path(kywin32::PathFromUtf8(special.path.string()).c_str());
        for (const UINT flags : {UINT(CFile::modeRead), UINT(CFile::modeCreate | CFile::modeWrite)}) {
            SCOPED_TRACE(std::string(special.kind) + " flags " + std::to_string(flags));
            CFile f;
            CFileException e;
            BOOL opened = TRUE;
            ASSERT_TRUE(KyTest::ReturnsWithoutWaiting(special, [&] { opened = f.Open(path, flags, &e); }));
            EXPECT_FALSE(opened);
            const bool folder = std::string(special.kind) == "folder";
            EXPECT_EQ(e.m_lOsError, folder ? EISDIR : ENXIO);
            if (folder) {
                EXPECT_EQ(e.m_cause, CFileException::accessDenied);
            }
            EXPECT_EQ(e.m_strFileName, path);
        }
    }
}

TEST_F(FileTest, ShareModesRefuseASecondExclusiveOpen)
{
    CFile first(Path("s.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    EXPECT_EQ(OpenCause(Path("s.bin"), CFile::modeRead | CFile::shareExclusive), CFileException::sharingViolation);
    EXPECT_EQ(OpenCause(Path("s.bin"), CFile::modeRead | CFile::shareDenyWrite), CFileException::sharingViolation);
    EXPECT_EQ(OpenCause(Path("s.bin"), CFile::modeRead | CFile::shareDenyNone), CFileException::none);
    first.Write("abc", 3);
    // A refused truncating open leaves the data alone.
    EXPECT_EQ(OpenCause(Path("s.bin"), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive),
              CFileException::sharingViolation);
    EXPECT_EQ(first.GetLength(), 3u);
}

TEST_F(FileTest, WidePathsAreUtf8OnDisk)
{
    CFile f(Path("\xE9\x83\xA8\xE5\x93\x81.csv"), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetFileName(), L"部品.csv");
    f.Close();
    EXPECT_TRUE(std::filesystem::exists(m_tmp / "\xE9\x83\xA8\xE5\x93\x81.csv"));
}

TEST_F(FileTest, RenameRefusesAnExistingTargetAndRemoveReportsMissingFiles)
{
    Put("a", "A");
    Put("b", "B");
    EXPECT_EQ(FileCause([&] { CFile::Rename(Path("a"), Path("b")); }), CFileException::accessDenied);
    EXPECT_EQ(Bytes("b"), "B");
    CFile::Rename(Path("a"), Path("c"));
    EXPECT_EQ(Bytes("c"), "A");
    CFile::Remove(Path("c"));
    EXPECT_FALSE(std::filesystem::exists(m_tmp / "c"));
    EXPECT_EQ(FileCause([&] { CFile::Remove(Path("c")); }), CFileException::fileNotFound);
}

TEST_F(FileTest, ArchiveOverARealFile)
{
    {
        CFile f(Path("doc.dat"), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store | CArchive::bNoFlushOnDelete, 4096, nullptr);
        ar << DWORD(0xA1B2C3D4) << 2.0;
        ar.Close();
    }
    EXPECT_EQ(Bytes("doc.dat"), std::string("\xD4\xC3\xB2\xA1\0\0\0\0\0\0\0\x40", 12));
    CFile f(Path("doc.dat"), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(ar.m_strFileName, Path("doc.dat"));
    DWORD d;
    double x;
    ar >> d >> x;
    EXPECT_EQ(d, 0xA1B2C3D4u);
    EXPECT_EQ(x, 2.0);
}

TEST(CMemFile, GrowsAndDetaches)
{
    CMemFile f(4);
    f.Write("abcdefghij", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    f.Seek(12, CFile::begin);
    f.Write("z", 1);
    EXPECT_EQ(f.GetLength(), 13u);
    f.SeekToBegin();
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 13u);
    EXPECT_EQ(std::string(buf, 13), std::string("abcdefghij\0\0z", 13));
    EXPECT_EQ(f.Read(buf, 1), 0u);
    f.SetLength(3);
    EXPECT_EQ(f.GetPosition(), 3u);
    BYTE* block = f.Detach();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "abc");
    std::free(block);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(CMemFile, FixedBlockCannotGrow)
{
    BYTE block[4] = {1, 2, 3, 4};
    CMemFile f(block, sizeof block);
    EXPECT_EQ(f.GetLength(), 4u);
    f.Write("xy", 2);
    EXPECT_EQ(block[0], 'x');
    try {
        f.Write("abc", 3);
        FAIL();
    } catch (CMemoryException* e) {
        e->Delete();
    }
    // A growable file over the caller's block moves to a block of its own.
    BYTE small[2] = {'p', 'q'};
    CMemFile g(small, sizeof small, 16);
    g.Write("123", 3);
    EXPECT_EQ(small[0], 'p');
    EXPECT_EQ(g.GetLength(), 3u);
}

TEST_F(FileTest, StdioTextModeWritesCrLfAndReadsLines)
{
    {
        CStdioFile f(Path("t.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString(L"first,line\nsecond\n\nlast");
    }
    EXPECT_EQ(Bytes("t.txt"), "first,line\r\nsecond\r\n\r\nlast");
    CStdioFile f(Path("t.txt"), CFile::modeRead | CFile::typeText);
    wchar_t buf[8];
    ASSERT_NE(f.ReadString(buf, 8), nullptr);
    EXPECT_STREQ(buf, L"first,l");
    EXPECT_EQ(f.GetPosition(), 7u);
    ASSERT_NE(f.ReadString(buf, 8), nullptr);
    EXPECT_STREQ(buf, L"ine\n");
    EXPECT_EQ(f.GetPosition(), 12u);
    CString line;
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, L"second");
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, L"");
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, L"last");
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_EQ(f.ReadString(buf, 8), nullptr);
}

TEST_F(FileTest, StdioBinaryModeKeepsLineEnds)
{
    {
        CStdioFile f(Path("b.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        f.WriteString(L"a\nb");
    }
    EXPECT_EQ(Bytes("b.txt"), "a\nb");
    EXPECT_EQ(FileCause([&] { CStdioFile f(Path("none.txt"), CFile::modeRead); }), CFileException::fileNotFound);
}
