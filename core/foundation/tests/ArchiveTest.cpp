#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ExternalTool.h"
#include "kyfoundation/GZip.h"
#include "kyfoundation/PKZip.h"
#include "kytest/Process.h"
#include "kytest/SpecialFiles.h"
#include "kytest/TempDir.h"
#include "kywin32/Utf16.h"

namespace {

class ArchiveTest : public KyTest::TempDirTest {
protected:
    std::string PathOf(const char* name) const { return (m_tmp / name).string(); }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Bytes of every value, repeated so that they compress.
    static std::string Sample()
    {
        std::string bytes;
        for (int round = 0; round < 50; ++round)
            for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
        return bytes;
    }
};

TEST_F(ArchiveTest, GzipRoundTripAtEveryLevelAndMagicBytes)
{
    const std::string source = PathOf("part.bin"), packed = PathOf("part.bin.gz"), unpacked = PathOf("back.bin");
    WriteFile(source, Sample());
    for (int level = 0; level <= 9; ++level) {
        ASSERT_TRUE(Ky::GZipCompress(source, packed, level)) << level;
        EXPECT_TRUE(Ky::IsGzipCompressedFile(packed));
        ASSERT_TRUE(Ky::GZipDecompress(packed, unpacked));
        EXPECT_EQ(ReadFile(unpacked), Sample()) << level;
    }
    EXPECT_FALSE(Ky::IsGzipCompressedFile(source));
}

TEST_F(ArchiveTest, GzipRejectsLevelsOutsideZeroToNineAndWritesNothing)
{
    const std::string source = PathOf("a.txt"), packed = PathOf("a.gz");
    WriteFile(source, "abc");
    for (int level : {10, -1, 100}) {
        EXPECT_FALSE(Ky::GZipCompress(source, packed, level)) << level;
        EXPECT_FALSE(std::filesystem::exists(packed));
    }
}

TEST_F(ArchiveTest, GzipOfEmptyFileIsValidAndMissingFilesFail)
{
    const std::string empty = PathOf("empty"), packed = PathOf("empty.gz");
    WriteFile(empty, "");
    ASSERT_TRUE(Ky::GZipCompress(empty, packed, 6));
    std::deque<char> bytes{'x'};
    EXPECT_TRUE(Ky::GZipDecompress(packed, bytes));
    EXPECT_EQ(bytes, std::deque<char>{'x'});
    EXPECT_FALSE(Ky::GZipCompress(PathOf("missing"), packed, 6));
    EXPECT_FALSE(Ky::GZipDecompress(PathOf("missing.gz"), PathOf("out")));
    EXPECT_FALSE(Ky::GZipCompress(empty, PathOf("no/such/folder/x.gz"), 6));
    EXPECT_FALSE(Ky::IsGzipCompressedFile(PathOf("missing")));
    WriteFile(PathOf("one"), "\x1f");
    EXPECT_FALSE(Ky::IsGzipCompressedFile(PathOf("one")));
}

// A source or a destination that is no regular file (a FIFO without its other end, a folder, a socket) fails at
// once: the opens of a FIFO would have waited for good.
TEST_F(ArchiveTest, GzipRefusesWhatIsNoRegularFileWithoutWaiting)
{
    const std::string source = PathOf("a.txt"), packed = PathOf("a.gz"), unpacked = PathOf("b.txt");
    WriteFile(source, "abc");
    ASSERT_TRUE(Ky::GZipCompress(source, packed, 6));
    for (const KyTest::SpecialFile& special : KyTest::MakeSpecialFiles(m_tmp.Path())) {
        const std::string path = special.path.string();
        std::deque<char> out;
        const std::pair<const char*, std::function<bool()>> calls[] = {
            {"magic bytes", [&] { return Ky::IsGzipCompressedFile(path); }},
            {"compress from", [&] { return Ky::GZipCompress(path, PathOf("c.gz"), 6); }},
            {"compress into", [&] { return Ky::GZipCompress(source, path, 6); }},
            {"decompress from", [&] { return Ky::GZipDecompress(path, unpacked); }},
            {"decompress into", [&] { return Ky::GZipDecompress(packed, path); }},
            {"decompress from, to memory", [&] { return Ky::GZipDecompress(path, out); }},
        };
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(special.kind) + ", " + call.first);
            bool done = true;
            ASSERT_TRUE(KyTest::ReturnsWithoutWaiting(special, [&] { done = call.second(); }));
            EXPECT_FALSE(done);
        }
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(ArchiveTest, GzipIntoDequeKeepsWhatItHeld)
{
    const std::string source = PathOf("s"), packed = PathOf("s.gz");
    WriteFile(source, "hello");
    ASSERT_TRUE(Ky::GZipCompress(source, packed, 9));
    std::deque<char> bytes{'>', ' '};
    ASSERT_TRUE(Ky::GZipDecompress(packed, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "> hello");
}

TEST_F(ArchiveTest, GzipCorruptStreamFailsAndKeepsWhatCameBefore)
{
    const std::string source = PathOf("s"), packed = PathOf("s.gz"), out = PathOf("out");
    WriteFile(source, Sample());
    ASSERT_TRUE(Ky::GZipCompress(source, packed, 1));
    std::string bytes = ReadFile(packed);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() - 8; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    WriteFile(packed, bytes);
    EXPECT_FALSE(Ky::GZipDecompress(packed, out));
    EXPECT_TRUE(std::filesystem::exists(out));
    std::deque<char> into;
    EXPECT_FALSE(Ky::GZipDecompress(packed, into));
}

TEST_F(ArchiveTest, GzipWideNamesAndFilesReadableByGzip)
{
    const std::string narrow = PathOf("部品.txt");
    WriteFile(narrow, "line one\nline two\n");
    ASSERT_TRUE(Ky::GZipCompress(kywin32::FromUtf8(narrow), kywin32::FromUtf8(narrow + ".gz"), 6));
    KY_REQUIRE_COMMAND("gzip");
    const auto result = KyTest::RunProcess({"gzip", "-dc", narrow + ".gz"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, "line one\nline two\n");
}

void AddEntry(void* zip, const char* name, const std::string& bytes)
{
    ASSERT_EQ(zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

std::string GlobalComment(const std::wstring& path)
{
    Ky::PKZipReader reader;
    void* handle = reader.OpenZip(path);
    if (!handle) return "<not opened>";
    char comment[256] = {};
    unzGetGlobalComment(handle, comment, sizeof(comment));
    return comment;
}

TEST_F(ArchiveTest, ZipWriterCreatesFoldersAndWritesCommentWhenDestroyed)
{
    const std::wstring path = (m_tmp / "new" / "deeper" / "parts.zip").wstring();
    {
        Ky::PKZipWriter writer;
        void* zip = writer.OpenZip(path);
        ASSERT_NE(zip, nullptr);
        EXPECT_EQ(writer.GetHandle(), zip);
        AddEntry(zip, "list.csv", "No,Name\r\n1,Bolt\r\n");
        writer.SetComment("assembly 42");
    }
    EXPECT_EQ(GlobalComment(path), "assembly 42");

    KY_REQUIRE_COMMAND("unzip");
    const std::string narrow = (m_tmp / "new" / "deeper" / "parts.zip").string();
    auto result = KyTest::RunProcess({"unzip", "-p", narrow, "list.csv"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, "No,Name\r\n1,Bolt\r\n");
    result = KyTest::RunProcess({"unzip", "-t", narrow});
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(ArchiveTest, ZipWriterOpenedTwiceClosesTheFirstWithItsComment)
{
    const std::wstring first = (m_tmp / "first.zip").wstring(), second = (m_tmp / "second.zip").wstring();
    Ky::PKZipWriter writer;
    ASSERT_NE(writer.OpenZip(first), nullptr);
    AddEntry(writer.GetHandle(), "a", "1");
    writer.SetComment("first");
    ASSERT_NE(writer.OpenZip(second), nullptr);
    AddEntry(writer.GetHandle(), "b", "2");
    writer.SetComment("second");
    EXPECT_EQ(GlobalComment(first), "first");
    writer.CloseZip();
    EXPECT_EQ(writer.GetHandle(), nullptr);
    EXPECT_EQ(GlobalComment(second), "second");
}

TEST_F(ArchiveTest, ZipWriterCopyTakesTheCommentOnly)
{
    Ky::PKZipWriter writer;
    ASSERT_NE(writer.OpenZip((m_tmp / "a.zip").wstring()), nullptr);
    writer.SetComment("kept");
    Ky::PKZipWriter copy(writer);
    EXPECT_EQ(copy.GetHandle(), nullptr);
    ASSERT_NE(copy.OpenZip((m_tmp / "b.zip").wstring()), nullptr);
    AddEntry(copy.GetHandle(), "b", "2");
    copy.CloseZip();
    EXPECT_EQ(GlobalComment((m_tmp / "b.zip").wstring()), "kept");
}

TEST_F(ArchiveTest, ZipWriterFailsWhereFoldersCannotBeMadeAndReaderRejectsNonArchives)
{
    WriteFile(PathOf("file"), "not a folder");
    Ky::PKZipWriter writer;
    EXPECT_EQ(writer.OpenZip((m_tmp / "file" / "x.zip").wstring()), nullptr);
    EXPECT_EQ(writer.GetHandle(), nullptr);
    Ky::PKZipReader reader;
    EXPECT_EQ(reader.OpenZip((m_tmp / "file").wstring()), nullptr);
    EXPECT_EQ(reader.OpenZip((m_tmp / "missing.zip").wstring()), nullptr);
}

}  // namespace
