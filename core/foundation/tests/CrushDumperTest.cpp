// Crash dumps written by a child process that faults, call stacks, the GL dumper and PNG resolutions.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kyfoundation/CrushDumper.h"
#include "kygl/OffscreenContext.h"
#include "kyrender/OpenGLDumper.h"
#include "kytest/FileText.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kywin32/MessageBox.h"

namespace {

using KyTest::ReadText;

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

bool IsDigits(const std::string& s, std::size_t from, std::size_t n)
{
    if (from + n > s.size() || n == 0) return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// "<<<<<<<<<<<<YYYYMMDD_HHMMSS>>>>>>>>>>>>>>"
bool IsTimeStamp(const std::string& line)
{
    return line.size() == 41 && line.compare(0, 12, std::string(12, '<')) == 0 && IsDigits(line, 12, 8) &&
           line[20] == '_' && IsDigits(line, 21, 6) && line.compare(27, 14, std::string(14, '>')) == 0;
}

// "file(line): function()", "??? (---): function()" or "Failed to retrieve symbol information: 0x..."; the
// file and function of the first form in `file` and `function`.
bool IsFrameLine(const std::string& line, std::string* file = nullptr, std::string* function = nullptr)
{
    const std::string failed = "Failed to retrieve symbol information: 0x";
    if (line.compare(0, failed.size(), failed) == 0)
        return line.size() > failed.size() &&
               line.find_first_not_of("0123456789abcdef", failed.size()) == std::string::npos;
    const std::size_t colon = line.find("): ");
    if (colon == std::string::npos || line.size() < colon + 6 || line.compare(line.size() - 2, 2, "()") != 0)
        return false;
    const std::size_t open = line.rfind('(', colon);
    if (open == std::string::npos || open == 0) return false;
    const bool unknown = line.compare(0, open + 1, "??? (") == 0 && line.compare(open, colon - open, "(---") == 0;
    if (!unknown && !IsDigits(line, open + 1, colon - open - 1)) return false;
    if (file) *file = unknown ? "" : line.substr(0, open);
    if (function) *function = line.substr(colon + 3, line.size() - colon - 5);
    return true;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> Crash(const char* mode, const std::filesystem::path& dump)
{
    const KyTest::ProcessResult r = KyTest::RunProcess({KY_CRASH_PROBE, mode, dump.string()});
    // The filter lets the process end by its signal; without it a sanitizer may report the fault first.
    if (std::string(mode) == "file") {
        EXPECT_EQ(r.exitCode, -1) << r.errors;
    }
    EXPECT_NE(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.exitCode, 2) << r.errors;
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
    EXPECT_TRUE(IsTimeStamp(first[0])) << first[0];
    // The first frame line names the function the faulting one returns to, with its source line.
    std::string file, function;
    EXPECT_TRUE(IsFrameLine(first[1], &file, &function)) << first[1];
    EXPECT_TRUE(EndsWith(file, "CrashProbe.cpp")) << first[1];
    EXPECT_EQ(function, "ProbeCaller");
    bool sawMain = false;
    for (std::size_t i = 1; i < first.size(); ++i) {
        EXPECT_TRUE(IsFrameLine(first[i], &file, &function)) << first[i];
        sawMain |= function == "main";
    }
    EXPECT_TRUE(sawMain);

    // A second crash appends a second block.
    const auto both = Crash("file", dump);
    ASSERT_EQ(both.size(), 2 * first.size());
    EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(first.size()))[1],
              first[1]);
    EXPECT_TRUE(IsTimeStamp(both[first.size()]));
    EXPECT_EQ(both[first.size() + 1], first[1]);
}

// A double free aborts inside the heap, which the dumper must not touch again: the child still ends, by its
// signal, well within five seconds, and leaves its dump.
TEST(CrushDumper, ACrashOnACorruptHeapEndsBySignalAndLeavesItsDump)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports the double free itself";
#else
    KyTest::TempDir tmp;
    const auto dump = tmp / "folder" / "crash.txt";
    const std::string path = dump.string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(KY_CRASH_PROBE, KY_CRASH_PROBE, "double-free", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the crashed child still runs after 5 s";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const auto lines = CrLfLines(ReadText(dump));
    ASSERT_GE(lines.size(), 3u) << ReadText(dump);
    EXPECT_TRUE(IsTimeStamp(lines[0])) << lines[0];
    bool sawProbe = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string file, function;
        EXPECT_TRUE(IsFrameLine(lines[i], &file, &function)) << lines[i];
        sawProbe |= function == "ProbeDoubleFree";
    }
    EXPECT_TRUE(sawProbe) << ReadText(dump);
#endif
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
    std::string file, function;
    EXPECT_TRUE(IsFrameLine(first, &file, &function)) << first;
    EXPECT_TRUE(EndsWith(file, "CrushDumperTest.cpp")) << first;
    EXPECT_EQ(function, "(anonymous namespace)::StackOfThisCaller");
    EXPECT_TRUE(IsFrameLine(second, &file, &function)) << second;
    EXPECT_EQ(function, "CallStack_WithoutAContextNamesTheCallersAndEndsInDecimal_Test::TestBody");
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
        EXPECT_TRUE(IsTimeStamp(lines[block])) << lines[block];
        const std::pair<const char*, std::size_t> labels[] = {
            {"Vendor : ", 1}, {"Renderer : ", 2}, {"OpenGL ver : ", 3}, {"GLSL ver  : ", 4}};
        for (const auto& [label, offset] : labels) {
            const std::string& line = lines[block + offset];
            const std::size_t n = std::string(label).size();
            EXPECT_EQ(line.substr(0, n), label);
            EXPECT_GT(line.size(), n) << line;
            if (offset >= 3) {  // a version number
                EXPECT_TRUE(IsDigits(line, n, 1) && line.find('.', n) != std::string::npos) << line;
            }
        }
    }
    // A file that cannot be opened gets nothing and harms nothing.
    Ky::KywOpenGLDumper().Dump((tmp / "no" / "folder" / "gl.txt").wstring().c_str());
    EXPECT_FALSE(std::filesystem::exists(tmp / "no"));
}
