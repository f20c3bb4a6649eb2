/*
 * Checks a registry that is kept in readable text files, through the Windows registry calls. The
 * fixture deletes the current user's file and creates one test section, so each of its tests
 * starts from a known state; some tests then read or replace the file directly to check the
 * format, the escaping and the recovery from damage. Another test points the machine-wide store at
 * a temporary folder and expects reads to work and writes to be refused. The last one checks the
 * special folders and the temporary path against environment variables.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kytest/FileText.h"
#include "kytest/TempDir.h"
#include "windows.h"

namespace {

// Asks the implementation for the location, so that the tests edit the very file the registry
// calls use.
std::filesystem::path HiveFilePath()
{
    return kywin32::ToFsPath(kywin32::CurrentUserRegistryFile());
}

using KyTest::ReadText;

// An open key closed at scope end.
struct Key {
    // Null means that nothing is open, so a failed open leaves the destructor nothing to close.
    HKEY handle = nullptr;
    ~Key()
    {
        if (handle) RegCloseKey(handle);
    }
};

// Stores text as REG_SZ. The size is in bytes and includes the terminator, so "kept" is passed as
// five wide characters.
LSTATUS SetString(HKEY key, LPCWSTR name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring QueryString(HKEY key, LPCWSTR name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return L"<none>";
    std::wstring text(size / sizeof(wchar_t), L'\0');
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size), ERROR_SUCCESS);
    // Going through c_str() drops the stored terminator, and with it anything after a first inner
    // NUL. Texts with inner NULs therefore need a direct query.
    return text.c_str();
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the file first makes the key below a new one; a file that does not exist is no
        // error here. If the creation fails, the fatal assertion in SetUp keeps the test body from
        // running.
        std::filesystem::remove(HiveFilePath());
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test\\Section", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key_.handle, &disposition_),
            ERROR_SUCCESS);
    }
    Key key_;
    DWORD disposition_ = 0;
};

}  // namespace

TEST_F(RegistryTest, EveryTypeRoundTripsThroughAReadableFile)
{
    // Shows that the fixture really started without the section; a leftover file would report an
    // existing key.
    EXPECT_EQ(disposition_, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(SetString(key_.handle, L"Folder", L"/home/u/\u65E5\u672C \"q\" \\"), ERROR_SUCCESS);
    // The list is "a", "-2" and the empty entry that ends it, six characters in all. The literal
    // adds one more NUL, which the size below leaves out.
    const wchar_t multi[] = L"a\0-2\0\0";
    ASSERT_EQ(RegSetValueExW(key_.handle, L"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi),
                             sizeof(multi) - sizeof(wchar_t)),
              ERROR_SUCCESS);
    const DWORD dword = 30;
    // Needs more than 32 bits, so a value cut to a DWORD would show.
    const ULONGLONG qword = 0x123456789ULL;
    // Holds a zero byte and 0xFF, which would expose code that stops at a NUL or extends the sign
    // of a byte.
    const BYTE binary[] = {0, 0xFF, 7};
    ASSERT_EQ(RegSetValueExW(key_.handle, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key_.handle, L"Big", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&qword), 8),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key_.handle, L"Blob", 0, REG_BINARY, binary, 3), ERROR_SUCCESS);
    // A string without its NUL keeps its exact bytes.
    const wchar_t bare[] = {L'x', L'y'};
    ASSERT_EQ(RegSetValueExW(key_.handle, L"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(bare), sizeof(bare)),
              ERROR_SUCCESS);

    const std::string text = ReadText(HiveFilePath());
    EXPECT_NE(text.find("[Software\\Orvane\\Test\\Section]"), std::string::npos) << text;
    // Quotes and backslashes are escaped with a backslash in the file, while non-ASCII characters
    // stay as readable UTF-8.
    EXPECT_NE(text.find("\"Folder\"=sz:\"/home/u/\xE6\x97\xA5\xE6\x9C\xAC \\\"q\\\" \\\\\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"List\"=multi_sz:\"a\",\"-2\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Count\"=dword:30"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Blob\"=hex:00,ff,07"), std::string::npos) << text;

    Key reopened;
    // Key names are matched without regard to case, as is the value name "folder" below.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\ORVANE\\test\\section", 0, KEY_READ, &reopened.handle),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(reopened.handle, L"folder"), L"/home/u/\u65E5\u672C \"q\" \\");
    BYTE buffer[64];
    DWORD type = 0, size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(reopened.handle, L"List", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(buffer), size / sizeof(wchar_t)), std::wstring(multi, 6));
    // The size is both input and output: it goes in as the capacity and comes back as the length
    // of the value. It must be reset before each query, or the last value's length would count as
    // the capacity.
    size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(reopened.handle, L"Big", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_QWORD));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(buffer, &qword, 8), 0);
    size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(reopened.handle, L"Bare", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    // The two characters come back without an added terminator, so a reader must not rely on one
    // being there.
    EXPECT_EQ(size, sizeof(bare));
    EXPECT_EQ(std::memcmp(buffer, bare, sizeof(bare)), 0);
    size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(reopened.handle, L"Blob", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), std::vector<BYTE>(binary, binary + 3));
}

TEST_F(RegistryTest, WindowsErrorCodes)
{
    Key missing;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\Nothing", 0, KEY_READ, &missing.handle),
              ERROR_FILE_NOT_FOUND);
    // The failed open must leave the handle null; the destructor would otherwise try to close it.
    EXPECT_EQ(missing.handle, nullptr);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key_.handle, L"NoValue", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key_.handle, L"NoValue"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetString(key_.handle, L"Name", L"0123456789"), ERROR_SUCCESS);
    wchar_t small[4];
    size = sizeof(small);
    // "0123456789" needs 11 characters with its terminator but the buffer holds 4. The call fails
    // and reports the full size, so a caller can retry with enough room.
    EXPECT_EQ(RegQueryValueExW(key_.handle, L"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 11 * sizeof(wchar_t));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test"), ERROR_ACCESS_DENIED);  // has a sub-key
    Key readOnly;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test\\Section", 0, KEY_READ, &readOnly.handle),
              ERROR_SUCCESS);
    // The rights asked for at opening bind the handle: this one has KEY_READ, although key_ may
    // write to the same key.
    EXPECT_EQ(SetString(readOnly.handle, L"X", L"y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"\\Leading", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &missing.handle,
                              nullptr),
              ERROR_BAD_PATHNAME);
    // The address of a plain integer was never handed out as a key, and the close has to recognise
    // that.
    int bogus = 0;
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&bogus)), ERROR_INVALID_HANDLE);
    ASSERT_EQ(RegDeleteValueW(key_.handle, L"name"), ERROR_SUCCESS);
    // The key is deleted while key_ is still open. Writing through the old handle must then fail
    // with ERROR_KEY_DELETED and not bring the key back, which the second delete confirms.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test\\Section"), ERROR_SUCCESS);
    EXPECT_EQ(SetString(key_.handle, L"After", L"deleted"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test\\Section"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, EnumerationListsSubKeysByNameAndValuesInOrder)
{
    // The order and the mixed case are chosen to tell the sorts apart: by character code "alpha"
    // would come after "Zeta", ignoring case it comes first. Values of the same names are added in
    // the same order, and they are expected back in that order.
    for (const wchar_t* name : {L"Zeta", L"alpha", L"Beta"}) {
        Key sub;
        ASSERT_EQ(RegCreateKeyExW(key_.handle, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub.handle, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(SetString(key_.handle, name, L"v"), ERROR_SUCCESS);
    }
    // A key two levels down must not show up when the direct sub-keys are listed.
    Key deeper;
    ASSERT_EQ(
        RegCreateKeyExW(key_.handle, L"Beta\\Inner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper.handle, nullptr),
        ERROR_SUCCESS);
    std::vector<std::wstring> keys, values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[32];
        // Counted in characters, not bytes: the room in the buffer goes in, the length without the
        // terminator comes out. It is declared inside the loop so that each call starts with the
        // full 32.
        DWORD length = 32;
        const LSTATUS status = RegEnumKeyExW(key_.handle, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(length, std::wcslen(name));
        keys.push_back(name);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[32];
        DWORD length = 32, type = 0;
        const LSTATUS status = RegEnumValueW(key_.handle, i, name, &length, nullptr, &type, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        values.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"alpha", L"Beta", L"Zeta"}));
    EXPECT_EQ(values, (std::vector<std::wstring>{L"Zeta", L"alpha", L"Beta"}));
    wchar_t tiny[3];
    DWORD length = 3;
    // The first key is "alpha", which needs six characters with its terminator; three are too few.
    EXPECT_EQ(RegEnumKeyExW(key_.handle, 0, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST_F(RegistryTest, ConcurrentWritersKeepEachOthersValues)
{
    // Four processes write 25 values each to the one file. A writer that saved an outdated view of
    // it would drop values of the others, so all 100 are checked at the end.
    constexpr int kProcesses = 4, kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int v = 0; v < kValues; ++v) {
                const std::wstring name = L"p" + std::to_wstring(p) + L"v" + std::to_wstring(v);
                // After a first failure the short circuit skips the remaining writes, and the exit
                // code tells the parent.
                ok = ok && SetString(key_.handle, name.c_str(), name) == ERROR_SUCCESS;
            }
            // _exit ends the child here, so it neither runs the fixture's cleanup nor goes on with
            // the parent's remaining tests.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Every child is waited for before the values are read, so the check below sees finished
        // writes.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int v = 0; v < kValues; ++v) {
            const std::wstring name = L"p" + std::to_wstring(p) + L"v" + std::to_wstring(v);
            // The parent reads through the handle it opened before the fork, so that handle has to
            // reflect what other processes wrote since.
            EXPECT_EQ(QueryString(key_.handle, name.c_str()), name);
        }
}

TEST_F(RegistryTest, ADamagedFileIsKeptAsideAndItsGoodLinesStay)
{
    key_ = {};
    // One good line stands among an unterminated string, a line of control bytes and a number that
    // is none.
    const std::string damaged =
        "[Software\\Orvane\\Test\\Section]\n\"Good\"=sz:\"kept\"\n\"Bad\"=sz:\"unterminated\n\x01\x02garbage\n"
        "\"Num\"=dword:notanumber\n";
    {
        std::ofstream(HiveFilePath(), std::ios::binary) << damaged;
    }
    // Has to start before the key is opened, because the damage is reported on stderr while the
    // file is being used.
    testing::internal::CaptureStderr();
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test\\Section", 0, KEY_ALL_ACCESS, &key.handle),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key.handle, L"Good"), L"kept");
    EXPECT_EQ(QueryString(key.handle, L"Bad"), L"<none>");
    // Writing is still possible after damage; the old good value and the new one are both read
    // back below.
    ASSERT_EQ(SetString(key.handle, L"New", L"value"), ERROR_SUCCESS);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("is damaged"), std::string::npos) << report;
    // First and last occurrence are the same, so the opening, the queries and the write together
    // gave one report.
    EXPECT_EQ(report.find("is damaged"), report.rfind("is damaged"));  // once

    std::vector<std::filesystem::path> asides;
    // The copy set aside lies in the same folder as the file, with ".damaged-" in its name.
    // Exactly one is expected, holding the original bytes with the bad lines included.
    for (const auto& entry : std::filesystem::directory_iterator(HiveFilePath().parent_path()))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) asides.push_back(entry.path());
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(ReadText(asides[0]), damaged);
    EXPECT_EQ(QueryString(key.handle, L"Good"), L"kept");
    EXPECT_EQ(QueryString(key.handle, L"New"), L"value");
    // Removed so that another run does not count it as its own.
    std::filesystem::remove(asides[0]);
}

TEST_F(RegistryTest, AwkwardNamesAndTextsSurviveTheTextFile)
{
    // Each text would upset a naive line-based format: line breaks, quotes, an inner NUL, control
    // characters, a lone surrogate, and a text that imitates a value followed by a section
    // heading.
    const std::wstring texts[] = {
        L"line\nbreak\r\ttab",
        L"quote \" and backslash \\",
        std::wstring(L"nul\0inside", 11),  // NOLINT(bugprone-string-constructor): the literal's own nul ends it too
        L"\x01\x1f\x7f control",
        std::wstring(1, static_cast<wchar_t>(0xD800)) + L" lone surrogate",
        L"\u65E5\u672C\u8A9E \U0001F600",
        L"",
        L"=sz:\"fake\"\n[Section]",
    };
    for (const auto& text : texts) {
        // The text is used in the name too, so names are escaped as well as values. The call takes
        // the name up to its first NUL, so the text with the inner NUL is stored under "nnul",
        // while its value keeps the full length.
        const std::wstring name = L"n" + text;
        ASSERT_EQ(RegSetValueExW(key_.handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    // Read back from the file, not from what this process wrote.
    const std::string file = ReadText(HiveFilePath());
    std::filesystem::remove(HiveFilePath());
    std::ofstream(HiveFilePath(), std::ios::binary) << file;
    for (const auto& text : texts) {
        const std::wstring name = L"n" + text;
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExW(key_.handle, name.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS)
            << kywin32::ToUtf8(name);
        // Filled with question marks so that characters the query failed to write would show in
        // the comparison.
        std::wstring back(size / sizeof(wchar_t), L'?');
        ASSERT_EQ(
            RegQueryValueExW(key_.handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(back.data()), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(back, text + L'\0');
    }
    EXPECT_EQ(file.find('\x01'), std::string::npos);  // control characters are escaped
}

TEST_F(RegistryTest, GarbageNeverCrashesAndKeepsTheReadableValues)
{
    key_ = {};
    std::string garbage = "[Software\\Orvane\\Test\\Section]\n\"Good\"=dword:7\n";
    const char binary[] =
        "\0\xFF\xFE[unterminated\n\"x\"=sz:\"\\u{FFFFFFFFFF}\"\n\"y\"=hex:zz,\n\"z\"=hex(99999999999):00\n";
    // The length is passed explicitly because the data begins with a NUL, at which a plain C
    // string would end. The subtraction leaves out the literal's own terminator.
    garbage.append(binary, sizeof(binary) - 1);
    // Adds a list that breaks off after a comma, a negative qword and a line of 100000 characters,
    // then one more valid value at the very end.
    garbage +=
        "\"w\"=multi_sz:\"a\",\n\"v\"=qword:-1\n" + std::string(100000, 'q') + "\n[]\n\"\"=sz:\"root default\"\n";
    std::ofstream(HiveFilePath(), std::ios::binary) << garbage;
    testing::internal::CaptureStderr();
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test\\Section", 0, KEY_READ, &key.handle),
              ERROR_SUCCESS);
    DWORD value = 0, size = sizeof(value);
    EXPECT_EQ(RegQueryValueExW(key.handle, L"Good", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    // A value that cannot be parsed is treated as missing; it is not returned in part or with a
    // substitute.
    for (const wchar_t* bad : {L"x", L"y", L"z", L"w", L"v"})
        EXPECT_EQ(RegQueryValueExW(key.handle, bad, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND) << bad;
    // This value stands after all the bad lines, so finding it shows that reading continues past
    // the damage.
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, L"", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    testing::internal::GetCapturedStderr();
    // Clears away whatever copies of the damaged file were set aside, so that the test which
    // expects exactly one is not disturbed.
    for (const auto& entry : std::filesystem::directory_iterator(HiveFilePath().parent_path()))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            std::filesystem::remove(entry.path());
}

TEST(RegistryMachine, ReadsTheSystemStoreAndRefusesWrites)
{
    KyTest::TempDir system;
    const char* old = std::getenv("XDG_CONFIG_DIRS");
    // Copied before setenv, which may invalidate the text that getenv pointed to. Afterwards the
    // old pointer is used only to tell set from unset.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_DIRS", system.Path().c_str(), 1);
    Key key;
    // The store does not exist yet. The same open succeeds once the file is written, so this first
    // failure must not be remembered.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Orvane", 0, KEY_READ, &key.handle), ERROR_FILE_NOT_FOUND);
    std::filesystem::create_directories(system / "Orvane");
    std::ofstream(system / "Orvane" / "registry.txt") << "[Software\\Orvane]\n\"InstallDir\"=sz:\"/opt/orvane\"\n";
    // The 32-bit view flag makes no difference: the same section is found as without it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Orvane", 0, KEY_READ | KEY_WOW64_32KEY, &key.handle),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key.handle, L"InstallDir"), L"/opt/orvane");
    EXPECT_EQ(SetString(key.handle, L"InstallDir", L"/tmp"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key.handle, L"InstallDir"), ERROR_ACCESS_DENIED);
    Key created;
    // Even a request for full access cannot create a key in the machine store.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &created.handle, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Orvane"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(QueryString(key.handle, L"InstallDir"), L"/opt/orvane");
    // A variable that was not set before is removed again, not left behind with an empty value.
    old ? setenv("XDG_CONFIG_DIRS", saved.c_str(), 1) : unsetenv("XDG_CONFIG_DIRS");
}

TEST(SpecialFolders, FollowTheXdgRules)
{
    KyTest::TempDir home;
    const auto set = [](const char* name, const std::string& value) { setenv(name, value.c_str(), 1); };
    set("HOME", home.Path().string());
    set("XDG_CONFIG_HOME", (home / "config").string());
    // Settings of the session that runs the tests would otherwise decide the result.
    unsetenv("XDG_DESKTOP_DIR");
    unsetenv("XDG_DOCUMENTS_DIR");
    set("TMPDIR", (home / "tmp/").string());
    wchar_t path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(kywin32::ToFsPath(path), home / "config");
    // With neither a variable nor a user-dirs.dirs file to name it, the desktop is the home folder
    // itself.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE));
    EXPECT_EQ(kywin32::ToFsPath(path), home.Path());
    std::filesystem::create_directories(home / "config");
    // The file lies in the folder that XDG_CONFIG_HOME names, and its $HOME has to be expanded to
    // the temporary home.
    std::ofstream(home / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                      << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    // TRUE asks for the folder to be created if it is missing, which the directory check below
    // confirms.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, TRUE));
    EXPECT_EQ(kywin32::ToFsPath(path), home / "Schreibtisch");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Schreibtisch"));
    set("XDG_DESKTOP_DIR", (home / "Desk").string());
    // The environment variable takes precedence over the entry in user-dirs.dirs, which is still
    // there.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE));
    EXPECT_EQ(kywin32::ToFsPath(path), home / "Desk");
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x7e, FALSE));

    const DWORD length = GetTempPathW(MAX_PATH, path);
    // TMPDIR was given with a trailing slash, and the result still ends in exactly one.
    EXPECT_EQ(std::wstring(path), kywin32::FromFsPath(home / "tmp") + L"/");
    EXPECT_EQ(length, std::wcslen(path));
    wchar_t tiny[2];
    // On success the length excludes the terminator; with too small a buffer the call returns the
    // size needed, terminator included, hence one more.
    EXPECT_EQ(GetTempPathW(2, tiny), length + 1);
    unsetenv("TMPDIR");
    GetTempPathW(MAX_PATH, path);
    EXPECT_STREQ(path, L"/tmp/");
}
