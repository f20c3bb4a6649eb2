// External programs: argument vectors without a shell, exit codes, standard error and peak memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "kyfoundation/WindowsHelpers.h"
#include "kytest/FileText.h"
#include "kytest/TempDir.h"
#include "kywin32/Process.h"

namespace {

using KyTest::ReadText;

// A shell script of our own: writes its first argument to a file, its second to standard error, and exits with 3.
std::vector<std::wstring> Script(const std::filesystem::path& out, const std::wstring& argument,
                                 const std::wstring& error = L"")
{
    return {L"sh",    L"-c",    L"printf '%s' \"$1\" > '" + out.wstring() + L"'; printf '%s' \"$2\" >&2; exit 3",
            L"probe", argument, error};
}

}  // namespace

TEST(ExternalProgram, APartWithSpacesAndShellCharactersIsOneArgument)
{
    KyTest::TempDir tmp;
    const auto out = tmp / "argument.txt";
    const std::wstring hostile = L"a b; touch '" + (tmp / "injected").wstring() + L"' $(id) `id` > x";
    struct Case {
        std::wstring part;
        std::wstring arrives;
    } cases[] = {{hostile, hostile}, {L"\"" + hostile + L"\"", hostile}, {L"\"", L"\""}, {L"", L""}};
    for (const Case& c : cases) {
        std::filesystem::remove(out);
        EXPECT_EQ(Ky::CallExternalProgram(Script(out, c.part), false), 3);
        EXPECT_EQ(kywin32::FromUtf8(ReadText(out)), c.arrives);
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "injected"));
}

TEST(ExternalProgram, StandardErrorGoesToTheFileAndPeakMemoryIsRead)
{
    KyTest::TempDir tmp;
    const auto errors = tmp / "errors.txt";
    std::ofstream(errors) << "old text that is replaced";
    EXPECT_EQ(Ky::CallExternalProgramWithRedirect(Script(tmp / "a.txt", L"x", L"to stderr\n"), errors.wstring()), 3);
    EXPECT_EQ(ReadText(errors), "to stderr\n");
    EXPECT_EQ(ReadText(tmp / "a.txt"), "x");

    unsigned long long peak = 0;
    EXPECT_EQ(Ky::CallExternalProgramWithGetMemoryInfo({L"true"}, &peak), 0);
    EXPECT_GT(peak, 100u);      // kilobytes: any process has more than 100 KB resident
    EXPECT_LT(peak, 1u << 22);  // and less than 4 GB
    EXPECT_EQ(Ky::CallExternalProgramWithGetMemoryInfo({L"false"}, nullptr), 1);
}

TEST(ExternalProgram, AProgramThatCannotStartIsReported)
{
    const std::wstring missing = L"no-such-program-kyfoundation";
    for (const bool wait : {true, false}) {
        try {
            Ky::CallExternalProgram(missing, {missing, L"one arg"}, wait);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "cannot launch program(errno=2): no-such-program-kyfoundation one arg ");
        }
    }
    EXPECT_EQ(Ky::CallExternalProgram({missing}, true), 0xFFFFFFFFLL);
    EXPECT_EQ(Ky::CallExternalProgramWithGetMemoryInfo({missing}, nullptr), 0xFFFFFFFFLL);
    EXPECT_EQ(Ky::CallExternalProgramWithRedirect({missing}, L"/nonexistent-folder/errors.txt"), 0xFFFFFFFFLL);
    EXPECT_EQ(Ky::CallExternalProgram(std::vector<std::wstring>{}, true), 0xFFFFFFFFLL);
}

TEST(ExternalProgram, SpawnedProgramsWaitOrNot)
{
    EXPECT_EQ(Ky::CallExternalProgram(L"sh", {L"sh", L"-c", L"exit 7"}, true), 7);
    const long long pid = Ky::CallExternalProgram(L"sh", {L"sh", L"-c", L"exit 5"}, false);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kywin32::WaitForProcess(pid).exitCode, 5u);
}
