/*
 * Checks the text file reader and writer on files in a temporary folder. The reader splits a file
 * into lines, then can join continued lines or replace characters in place; the writer asks a
 * subclass for its line count and lines and ends them with CR LF. Several tests repeat the work
 * with different OpenMP team sizes, because the result must not depend on them. That setting
 * outlasts a test, so those tests end by setting it to the processor count.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "Cp932.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "kytest/TempDir.h"

using FoundationTest::AnsiCp932;
using FoundationTest::kJapaneseCp932;
using FoundationTest::kJapaneseUtf8;
using Ky::KyuTextFileReader;

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps CR and LF as they are on disk. An empty file and one that cannot be opened
    // both give "", so a caller that must tell them apart has to check that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Lines(const KyuTextFileReader& reader)
{
    std::vector<std::string> lines;
    // GetLine gives a C string, so the copy stops at the first NUL; a line cut by Replace would
    // show only its first field here.
    for (std::size_t i = 0; i < reader.GetLineNum(); ++i) lines.emplace_back(reader.GetLine(i));
    return lines;
}

// The plain reading of the rules: LF ends a line, CR cuts its line's text, a final LF adds no line.
std::vector<std::string> ReferenceSplit(const std::string& bytes)
{
    std::vector<std::string> lines;
    // An empty file has no lines, whereas "\n" has one empty line.
    if (bytes.empty()) return lines;
    std::string line;
    bool cut = false;
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            cut = false;
        } else if (c == '\r') {
            // The flag holds until the next LF, so in "a\rb\nc" the b is dropped and the lines are
            // "a" and "c".
            cut = true;
        } else if (!cut) {
            line += c;
        }
    }
    // Text after the last LF is a line of its own.
    if (bytes.back() != '\n') lines.push_back(line);
    return lines;
}

// Serves lines from a vector and throws at index throwAt; the default SIZE_MAX is beyond the last
// index, so no line fails. OnGetLine only reads the members, so calls from several threads at once
// do not disturb each other.
class LinesWriter : public Ky::KyuTextFileWriter {
public:
    explicit LinesWriter(std::vector<std::string> lines, std::size_t throwAt = SIZE_MAX)
        : m_lines(std::move(lines)), m_throwAt(throwAt)
    {
    }

protected:
    std::size_t OnGetLineNum() const override { return m_lines.size(); }
    std::string OnGetLine(std::size_t i) const override
    {
        if (i == m_throwAt) throw std::runtime_error("bad line");
        return m_lines[i];
    }

private:
    std::vector<std::string> m_lines;
    std::size_t m_throwAt;
};

class TextFile : public KyTest::TempDirTest {
protected:
    // Uses EXPECT because a fatal ASSERT can only return from a void function. A failed read
    // therefore still hands back a reader, and the caller's own checks go on.
    KyuTextFileReader ReadBytes(const std::string& bytes)
    {
        const auto path = m_tmp / "in.txt";
        WriteAll(path, bytes);
        KyuTextFileReader reader;
        EXPECT_TRUE(reader.Read(path.string()));
        return reader;
    }
};

}  // namespace

TEST_F(TextFile, SplitsLines)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\rb\nc", {"a", "c"}},
        {"\n", {""}},
        {"x\r\ny\r\n\r\nz", {"x", "y", "", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Lines(ReadBytes(c.bytes)), c.lines);
    }
}

TEST_F(TextFile, ParallelSplitMatchesTheRulesForAnyTeamSize)
{
    // Random lines with LF, CR LF and lone CR, so block edges fall on every kind of byte.
    std::mt19937 random(5);
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 11, so empty lines occur too. The compiler may evaluate the two
        // draws in either order, which does no harm: the expected lines are computed from the same
        // text.
        bytes.append(random() % 12, static_cast<char>('a' + random() % 26));
        // One piece in eight on average ends with CR LF and one with a lone CR, which hides the
        // following pieces up to the next LF; the rest end with LF.
        const unsigned kind = random() % 8;
        bytes += kind == 0 ? "\r\n" : kind == 1 ? "\r" : "\n";
    }
    // Covers the text as generated, the text without its last byte, and the text with an
    // unterminated last line.
    for (const std::string& text : {bytes, bytes.substr(0, bytes.size() - 1), bytes + "tail"}) {
        const auto expected = ReferenceSplit(text);
        for (int threads : {1, 2, 3, 7, 8}) {
            omp_set_num_threads(threads);
            EXPECT_EQ(Lines(ReadBytes(text)), expected) << threads << " threads";
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

TEST_F(TextFile, MissingFileFailsWithNoLines)
{
    // The reader starts with two lines, so the zero below shows that a failed Read drops the
    // earlier contents.
    KyuTextFileReader reader = ReadBytes("a\nb\n");
    EXPECT_FALSE(reader.Read((m_tmp / "missing.txt").string()));
    EXPECT_EQ(reader.GetLineNum(), 0u);
    EXPECT_FALSE(reader.Read(m_tmp.Path().string()));  // a folder is no file
}

TEST_F(TextFile, ConnectLine)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The mark is recognised at the end of a line once its CR LF is off, and is removed when the
    // next line is joined. A chain goes on while the joined lines end in the mark: "ab\", "\" and
    // "cd" make "abcd". On the last line there is nothing to join, so "d\" keeps its mark.
    const Case cases[] = {
        {"x\\\ny\\\nz", {"xyz"}},
        {"x\\\r\ny\\\r\nz\r\n", {"xyz"}},
        {"a\nb\\\nc\nd\\", {"a", "bc", "d\\"}},
        {"ab\\\n\\\ncd", {"abcd"}},
        // An empty line after a continued line is joined, and ends the chain: "a1" keeps its last character.
        {"a1\\\n\nb", {"a1", "b"}},
        {"a1\\\n\n\nb\\\nc", {"a1", "", "bc"}},
        {"\\\nx", {"x"}},
        {"no continuation\n", {"no continuation"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        for (int threads : {1, 3}) {
            omp_set_num_threads(threads);
            // ConnectLine changes the reader, so each team size starts from a fresh read.
            KyuTextFileReader reader = ReadBytes(c.bytes);
            reader.ConnectLine('\\');
            EXPECT_EQ(Lines(reader), c.lines);
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

TEST_F(TextFile, ReplaceCutsFieldsInPlace)
{
    KyuTextFileReader reader = ReadBytes("id,name,count\r\n7,bolt,12\r\n");
    // The commas become NULs and the line keeps its layout, so its fields are C strings one after
    // another. In "7,bolt,12" they start at 0, at 2, and at 2 + 4 + 1 = 7.
    reader.Replace(',', '\0');
    ASSERT_EQ(reader.GetLineNum(), 2u);
    const char* line = reader.GetLine(1);
    EXPECT_STREQ(line, "7");
    EXPECT_STREQ(line + 2, "bolt");
    EXPECT_STREQ(line + 7, "12");
    // The modifiable line cuts in place.
    reader.GetModifiableLine(0)[2] = '\0';
    EXPECT_STREQ(reader.GetLine(0), "id");
}

TEST_F(TextFile, CopiesOwnTheirLines)
{
    KyuTextFileReader original = ReadBytes("one\ntwo\n");
    KyuTextFileReader copy(original);
    KyuTextFileReader assigned;
    assigned = original;
    // Changed after both copies were made, so a copy sharing the buffer would show "Two".
    original.GetModifiableLine(1)[0] = 'T';
    EXPECT_EQ(Lines(copy), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Lines(assigned), (std::vector<std::string>{"one", "two"}));
    EXPECT_NE(copy.GetLine(0), original.GetLine(0));
}

TEST_F(TextFile, WriterEndsEveryLineWithCrLf)
{
    const auto path = m_tmp / "out.csv";
    // The empty line gets its CR LF as well, making 3 + 2 + 3 = 8 bytes.
    EXPECT_TRUE(LinesWriter({"a", "", "c"}).Write(path.string()));
    EXPECT_EQ(ReadAll(path), "a\r\n\r\nc\r\n");
    // Writing no lines still succeeds and replaces the earlier 8 bytes with an empty file. ReadAll
    // alone could not tell that from a missing file.
    EXPECT_TRUE(LinesWriter({}).Write(path.string()));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadAll(path), "");
}

TEST_F(TextFile, WriterKeepsLineOrderAcrossThreads)
{
    std::vector<std::string> lines;
    std::string expected;
    // 10007 lines do not divide evenly among 4 or 8 threads, and the numbers have one to five
    // digits, so the threads' shares differ in size.
    for (int i = 0; i < 10007; ++i) {
        lines.push_back(std::to_string(i));
        expected += std::to_string(i) + "\r\n";
    }
    const auto path = m_tmp / "many.txt";
    for (int threads : {1, 4, 8}) {
        omp_set_num_threads(threads);
        EXPECT_TRUE(LinesWriter(lines).Write(path.string()));
        EXPECT_EQ(ReadAll(path), expected) << threads;
    }
    omp_set_num_threads(omp_get_num_procs());
    // The reader reads it back.
    KyuTextFileReader reader;
    ASSERT_TRUE(reader.Read(path.string()));
    EXPECT_EQ(Lines(reader), lines);
}

TEST_F(TextFile, FailingLineKeepsTheOldFile)
{
    const auto path = m_tmp / "keep.txt";
    WriteAll(path, "old contents\r\n");
    EXPECT_FALSE(LinesWriter({"a", "b", "c", "d"}, 2).Write(path.string()));
    EXPECT_EQ(ReadAll(path), "old contents\r\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 1);
    // A folder that does not exist fails cleanly; so does a target that is a folder.
    EXPECT_FALSE(LinesWriter({"a"}).Write((m_tmp / "no" / "such.txt").string()));
    std::filesystem::create_directory(m_tmp / "folder");
    EXPECT_FALSE(LinesWriter({"a"}).Write((m_tmp / "folder").string()));
    // Only keep.txt and the new folder are there: the failed writes added nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 2);
}

TEST_F(TextFile, FailureInALaterRoundKeepsTheOldFile)
{
    // Enough lines for several formatting rounds; the last one fails.
    const auto path = m_tmp / "big.txt";
    WriteAll(path, "old\r\n");
    std::vector<std::string> lines(600000, "line");
    omp_set_num_threads(2);
    EXPECT_FALSE(LinesWriter(lines, lines.size() - 1).Write(path.string()));
    EXPECT_EQ(ReadAll(path), "old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 1);
    // The same lines succeed without the throw, so it was the throw that failed the write above.
    EXPECT_TRUE(LinesWriter(lines).Write(path.string()));
    // "line" and CR LF take 4 + 2 = 6 bytes, 3,600,000 in all.
    EXPECT_EQ(std::filesystem::file_size(path), lines.size() * 6);
    omp_set_num_threads(omp_get_num_procs());
}

TEST_F(AnsiCp932, TextFilesTakeAnsiPaths)
{
    KyTest::TempDir tmp;
    std::string folder;
    // The folder has to be converted too, because the path is passed as one string and must be in
    // a single encoding.
    ASSERT_TRUE(Ky::ConvertUnicode2MBS(tmp.Path().wstring(), folder));
    const std::string path = folder + "/" + kJapaneseCp932 + ".txt";
    struct Writer : Ky::KyuTextFileWriter {
        std::size_t OnGetLineNum() const override { return 1; }
        std::string OnGetLine(std::size_t) const override { return "x"; }
    } writer;
    ASSERT_TRUE(writer.Write(path));
    // On disk the name is UTF-8.
    EXPECT_TRUE(std::filesystem::exists(tmp.Path() / (std::string(kJapaneseUtf8) + ".txt")));
    KyuTextFileReader reader;
    ASSERT_TRUE(reader.Read(path));
    ASSERT_EQ(reader.GetLineNum(), 1u);
    EXPECT_STREQ(reader.GetLine(0), "x");
}
