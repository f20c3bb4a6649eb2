#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>

#include "kytest/FileText.h"
#include "kytest/TempDir.h"
#include "windows.h"

namespace {

std::string dumpPath;

LONG WriteDump(PEXCEPTION_POINTERS pointers)
{
    std::ofstream out(dumpPath, std::ios::app);
    out << std::hex << "code 0x" << pointers->ExceptionRecord->ExceptionCode << std::dec << "\n";
    for (const auto& frame : kywin32::CallStack(pointers->ContextRecord))
        out << frame.sourceFile << "(" << frame.line << "): " << frame.function << " [" << frame.module << "]\n";
    return EXCEPTION_CONTINUE_SEARCH;
}

// A write to a read-only page: a real access violation that no sanitizer intercepts first.
__attribute__((noinline)) void CrashByWriteToReadOnlyPage()
{
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

__attribute__((noinline)) void ThrowUncaught()
{
    throw std::runtime_error("escapes every handler");
}

// The test framework would catch it; a noexcept caller lets it escape.
void LetItEscape() noexcept  // NOLINT(bugprone-exception-escape): the escape is what the test makes
{
    ThrowUncaught();
}

// Runs `body` in a child process; returns the signal that ended it, 0 for a clean exit, -1 for another exit.
template <typename Body>
int SignalOfChild(Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

using KyTest::ReadText;

// A filter that never returns, as one waiting for a lock the crash left taken.
LONG HangForever(PEXCEPTION_POINTERS)
{
    for (;;) pause();
}

class CrashHandlerTest : public KyTest::TempDirTest {
protected:
    void SetUp() override { dumpPath = (m_tmp / "dump.txt").string(); }
};

}  // namespace

TEST_F(CrashHandlerTest, AFaultRunsTheFilterWithTheFaultingStack)
{
    EXPECT_EQ(SignalOfChild([] {
                  SetUnhandledExceptionFilter(&WriteDump);
                  CrashByWriteToReadOnlyPage();
              }),
              SIGSEGV);
    const std::string dump = ReadText(dumpPath);
    EXPECT_EQ(dump.rfind("code 0xc0000005\n", 0), 0u) << dump;
    // The first frame is the faulting function, with its source file and line.
    const auto firstFrame = dump.substr(dump.find('\n') + 1);
    EXPECT_NE(firstFrame.substr(0, firstFrame.find('\n')).find("CrashByWriteToReadOnlyPage"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("CrashHandlerTest.cpp("), std::string::npos) << dump;
    EXPECT_NE(dump.find("test_platform_win32"), std::string::npos) << dump;
}

TEST_F(CrashHandlerTest, AnUncaughtExceptionIsFatalAppExit)
{
    EXPECT_EQ(SignalOfChild([] {
                  SetUnhandledExceptionFilter(&WriteDump);
                  LetItEscape();
              }),
              SIGABRT);
    const std::string dump = ReadText(dumpPath);
    EXPECT_EQ(dump.rfind("code 0x40000015\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("ThrowUncaught"), std::string::npos) << dump;
}

TEST_F(CrashHandlerTest, RemovingTheFilterWritesNothing)
{
    EXPECT_NE(SignalOfChild([] {
                  EXPECT_EQ(SetUnhandledExceptionFilter(&WriteDump), nullptr);
                  EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), &WriteDump);
                  CrashByWriteToReadOnlyPage();
              }),
              0);  // ended by the signal or by a sanitizer's report
    EXPECT_FALSE(std::filesystem::exists(dumpPath));
}

TEST(CallStack, WithoutAContextStartsAtTheCaller)
{
    const auto frames = kywin32::CallStack();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].function, "CallStack_WithoutAContextStartsAtTheCaller_Test::TestBody");
    EXPECT_NE(frames[0].sourceFile.find("CrashHandlerTest.cpp"), std::string::npos);
    EXPECT_GT(frames[0].line, 0u);
}

// A filter that does not return within its time limit: the process still ends by its own signal, soon.
TEST(CrashHandler, AHangingFilterEndsByTheSignalWithinTheTimeLimit)
{
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SignalOfChild([abort] {
                      SetUnhandledExceptionFilter(&HangForever);
                      if (abort) std::abort();
                      CrashByWriteToReadOnlyPage();
                  }),
                  abort ? SIGABRT : SIGSEGV);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    }
}

// Addresses taken without naming them, named afterwards: the same frames as the stack walk's.
TEST(CallStack, CapturedFramesAreNamedLater)
{
    void* addresses[64];
    const std::size_t count = kywin32::CaptureFrames(nullptr, addresses, std::size(addresses));
    ASSERT_GT(count, 1u);
    const auto frames = kywin32::DescribeFrames(addresses, count);
    ASSERT_EQ(frames.size(), count);
    EXPECT_EQ(frames[0].function, "CallStack_CapturedFramesAreNamedLater_Test::TestBody");
    EXPECT_NE(frames[0].sourceFile.find("CrashHandlerTest.cpp"), std::string::npos);
    EXPECT_EQ(kywin32::CaptureFrames(nullptr, addresses, 0), 0u);
}
