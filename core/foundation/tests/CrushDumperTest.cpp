// Crash dumps written by a child process that faults, call stacks, the GL dumper and PNG resolutions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kyfoundation/CrushDumper.h"
#include "kyfoundation/OpenGLDumper.h"
#include "kygl/OffscreenContext.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kywin32/MessageBox.h"

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines split at CR LF; a lone LF stays inside its line.
std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

const std::regex kTimeStamp("<{12}[0-9]{8}_[0-9]{6}>{14}");

std::vector<std::string> Crash(const char* mode, const std::filesystem::path& dump)
{
    const KyTest::ProcessResult r = KyTest::RunProcess({KY_CRASH_PROBE, mode, dump.string()});
    EXPECT_EQ(r.exitCode, -1) << "the probe should end by its fault: " << r.errors;
    return CrLfLines(ReadText(dump));
}

__attribute__((noinline)) std::string StackOfThisCaller()
{
    std::ostringstream out;
    Ky::WriteCallStack(out, nullptr);
    out << 255;  // a later number is decimal again
    return out.str();
}

std::wstring g_message;
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_message = text ? text : L"";
    return IDOK;
}

}  // namespace

TEST(CrushDumper, AFaultAppendsATimeStampedStackToAFileInNewFolders)
{
    KyTest::TempDir tmp;
    const auto dump = tmp / "missing" / "folders" / "crash.txt";
    const auto first = Crash("file", dump);
    ASSERT_GE(first.size(), 3u) << ReadText(dump);
    EXPECT_TRUE(std::regex_match(first[0], kTimeStamp)) << first[0];
    // The first frame line names the function the faulting one returns to, with its source line.
    EXPECT_TRUE(std::regex_match(first[1], std::regex(".*CrashProbe\\.cpp\\([0-9]+\\): ProbeCaller\\(\\)"))) << first[1];
    bool sawMain = false;
    for (std::size_t i = 1; i < first.size(); ++i) {
        const std::string& line = first[i];
        sawMain |= line.find(": main()") != std::string::npos;
        EXPECT_TRUE(std::regex_match(line, std::regex(".+\\([0-9]+\\): .+\\(\\)")) ||
                    std::regex_match(line, std::regex("\\?\\?\\? \\(---\\): .+\\(\\)")) ||
                    std::regex_match(line, std::regex("Failed to retrieve symbol information: 0x[0-9a-f]+")))
            << line;
    }
    EXPECT_TRUE(sawMain);

    // A second crash appends a second block.
    const auto both = Crash("file", dump);
    ASSERT_EQ(both.size(), 2 * first.size());
    EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(first.size()))[1], first[1]);
    EXPECT_TRUE(std::regex_match(both[first.size()], kTimeStamp));
    EXPECT_EQ(both[first.size() + 1], first[1]);
}

TEST(CrushDumper, ARemovedHandlerWritesNothing)
{
    KyTest::TempDir tmp;
    const auto dump = tmp / "crash.txt";
    Crash("removed", dump);
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_FALSE(Ky::KywCrushDumper::GetCrushDumpHandler());
}

TEST(CrushDumper, HandlerIsKeptUntilReplaced)
{
    auto dumper = std::make_shared<Ky::KywCrushMessageDumper>();
    Ky::KywCrushDumper::SetCrushDumpHandler(dumper);
    EXPECT_EQ(Ky::KywCrushDumper::GetCrushDumpHandler(), dumper);
    Ky::KywCrushDumper::SetCrushDumpHandler(nullptr);
    EXPECT_FALSE(Ky::KywCrushDumper::GetCrushDumpHandler());
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), nullptr);
}

TEST(CrushDumper, MessageDumperShowsTheStackWithoutATimeStamp)
{
    kywin32::SetMessageBoxHook(&RecordBox);
    g_message.clear();
    EXCEPTION_POINTERS pointers{};  // no context: the stack of the calling point
    Ky::KywCrushMessageDumper().OnDump(&pointers);
    kywin32::SetMessageBoxHook(nullptr);
    EXPECT_NE(g_message.find(L"CrushDumper_MessageDumperShowsTheStackWithoutATimeStamp_Test::TestBody()"),
              std::wstring::npos);
    EXPECT_EQ(g_message.find(L"<<<<"), std::wstring::npos);
}

TEST(CallStack, WithoutAContextNamesTheCallersAndEndsInDecimal)
{
    const std::string text = StackOfThisCaller();
    // The first line names the function that asked, the second its caller.
    std::istringstream lines(text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_TRUE(std::regex_match(first, std::regex(".*CrushDumperTest\\.cpp\\([0-9]+\\): \\(anonymous namespace\\)::StackOfThisCaller\\(\\)")))
        << first;
    EXPECT_TRUE(std::regex_match(second, std::regex(".*CrushDumperTest\\.cpp\\([0-9]+\\): "
                                                    "CallStack_WithoutAContextNamesTheCallersAndEndsInDecimal_Test::TestBody\\(\\)")))
        << second;
    EXPECT_EQ(text.substr(text.size() - 4), "\n255");
}

TEST(OpenGLDumper, AppendsTheDriversFourLines)
{
    if (!kygl::OffscreenContext::Create(1, 1)) GTEST_SKIP() << "no off-screen GL context";
    KyTest::TempDir tmp;
    const auto path = tmp / "gl.txt";
    Ky::KywOpenGLDumper().Dump(path.wstring().c_str());
    Ky::KywOpenGLDumper().Dump(path.wstring().c_str());
    const auto lines = CrLfLines(ReadText(path));
    ASSERT_EQ(lines.size(), 10u) << ReadText(path);
    for (std::size_t block : {0u, 5u}) {
        EXPECT_TRUE(std::regex_match(lines[block], kTimeStamp)) << lines[block];
        EXPECT_TRUE(std::regex_match(lines[block + 1], std::regex("Vendor : .+"))) << lines[block + 1];
        EXPECT_TRUE(std::regex_match(lines[block + 2], std::regex("Renderer : .+"))) << lines[block + 2];
        EXPECT_TRUE(std::regex_match(lines[block + 3], std::regex("OpenGL ver : [0-9]+\\.[0-9]+.*"))) << lines[block + 3];
        EXPECT_TRUE(std::regex_match(lines[block + 4], std::regex("GLSL ver  : [0-9]+\\.[0-9]+.*"))) << lines[block + 4];
    }
    // A file that cannot be opened gets nothing and harms nothing.
    Ky::KywOpenGLDumper().Dump((tmp / "no" / "folder" / "gl.txt").wstring().c_str());
    EXPECT_FALSE(std::filesystem::exists(tmp / "no"));
}
