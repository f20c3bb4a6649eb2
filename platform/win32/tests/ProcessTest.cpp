/*
 * Checks how programs are started, waited for and chosen as the default for a document. The spawn
 * tests run small system programs and compare exit codes, start errors and captured error output.
 * The ShellExecuteW tests put shell scripts named xdg-mime and xdg-open in a temporary folder at
 * the front of PATH, so the real desktop is not involved, and learn from a record file whether the
 * opener ran. PATH belongs to the whole process, so those tests put the old value back at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "kytest/FileText.h"
#include "kytest/TempDir.h"
#include "windows.h"

namespace {

using KyTest::ReadText;

// A stand-in for xdg-mime in `dir`: every file has the type "application/x-test", whose default program is
// `defaultEntry` (none when empty).
void WriteXdgMime(const std::filesystem::path& dir, const std::string& defaultEntry)
{
    const auto path = dir / "xdg-mime";
    {
        // The inner scope closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(path);
        // The type is answered with a "; charset=binary" suffix, as a real tool may do. The second
        // query compares its third argument with the bare type, so a caller that passes the suffix
        // on gets no default program.
        script << "#!/bin/sh\n"
                  "if [ \"$2\" = filetype ]; then echo 'application/x-test; charset=binary'; exit 0; fi\n"
                  "[ \"$3\" = application/x-test ] && printf '%s\\n' '"
               << defaultEntry << "'\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

TEST(Process, ExitCodePeakMemoryAndPathSearch)
{
    const auto ok = kywin32::SpawnProcess({L"true"});
    ASSERT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 0u);
    EXPECT_GT(ok.peakMemoryKiB, 0u);
    const auto failed = kywin32::SpawnProcess({L"false"});
    EXPECT_EQ(failed.exitCode, 1u);
    // A program that cannot be found is a failed start with an errno value, not an exit code.
    const auto missing = kywin32::SpawnProcess({L"no-such-program-here"});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);

    // The program to run comes from the call's second parameter; args[0] is merely the name passed
    // to it as its own.
    const wchar_t* args[] = {L"ignored", nullptr};
    // Cleared so that ENOENT below can come only from the spawn call.
    errno = 0;
    EXPECT_EQ(_wspawnvp(_P_WAIT, L"no-such-program-here", args), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_wspawnvp(_P_WAIT, L"false", args), 1);
    // _P_NOWAIT returns a process id in place of an exit code; WaitForProcess then collects the
    // exit code.
    const std::intptr_t pid = _wspawnvp(_P_NOWAIT, L"true", args);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kywin32::WaitForProcess(pid).exitCode, 0u);
}

TEST(Process, ArgumentsReachTheProgramVerbatimAndErrorsGoToTheFile)
{
    KyTest::TempDir dir;
    const auto errors = dir / "errors.txt";
    // No shell: quotes, spaces and ';' stay inside the one argument.
    const std::wstring odd = L"/no such \"dir\"; rm -rf x";
    const auto result = kywin32::SpawnProcess({L"ls", odd}, {kywin32::FromFsPath(errors), true});
    ASSERT_TRUE(result.started);
    EXPECT_NE(result.exitCode, 0u);
    // ls names the operand it could not find. The whole text appears in one piece only if it
    // arrived as a single argument.
    EXPECT_NE(ReadText(errors).find(kywin32::ToUtf8(odd)), std::string::npos) << ReadText(errors);
}

TEST(Process, ShellExecuteOpensWithTheDefaultProgram)
{
    KyTest::TempDir dir;
    const auto record = dir / "opened.txt";
    const auto opener = dir / "xdg-open";
    {
        std::ofstream script(opener);
        // The script writes to a .tmp file and then renames it, so the record appears complete and
        // the polling loop below cannot read half a path.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << ".tmp' && mv '" << record.string()
               << ".tmp' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    WriteXdgMime(dir.Path(), "test-opener.desktop");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.Path().string() + ":" + oldPath).c_str(), 1);
    // The space and the non-ASCII character show that the path reaches the opener as one argument
    // in UTF-8.
    const auto document = dir / "book \xE6\x97\xA5.xlsm";
    std::ofstream(document) << "x";
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", kywin32::FromFsPath(document).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success by a value above 32; smaller values are error codes.
    EXPECT_GT(result, 32);
    // The opener may still be running when the call returns, so the record is awaited for up to
    // 500 times 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadText(record), document.string());
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteW(nullptr, L"open", kywin32::FromFsPath(dir / "missing").c_str(), nullptr, nullptr, 1)),
              SE_ERR_FNF);
    // The document has a default program, yet the verb "print" is still refused.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteW(nullptr, L"print", kywin32::FromFsPath(document).c_str(), nullptr, nullptr, 1)),
              SE_ERR_NOASSOC);
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(Process, ShellExecuteWithoutADefaultProgramForTheTypeStartsNothing)
{
    KyTest::TempDir dir;
    const auto record = dir / "opened.txt";
    {
        std::ofstream script(dir / "xdg-open");
        // This opener leaves a file behind if it is started at all, which makes its absence below
        // a real check.
        script << "#!/bin/sh\ntouch '" << record.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    WriteXdgMime(dir.Path(), "");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.Path().string() + ":" + oldPath).c_str(), 1);
    const auto document = dir / "book.xlsm";
    std::ofstream(document) << "x";
    EXPECT_FALSE(kywin32::HasDefaultProgram(kywin32::FromFsPath(document)));
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteW(nullptr, L"open", kywin32::FromFsPath(document).c_str(), nullptr, nullptr, 1)),
              SE_ERR_NOASSOC);
    // Gives an opener started by mistake the time to leave its record; checking at once could miss
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(record));
    setenv("PATH", oldPath.c_str(), 1);
}
