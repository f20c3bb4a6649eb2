#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "kyfoundation/Path.h"
#include "kyfoundation/RegistryUtil.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "windows.h"

namespace {

using Ky::RegistryUtil;

// The stored type and bytes of a value, read past the utilities.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool found = false;
};

std::wstring ProgramKey()
{
    std::wstring folder, name, stem, extension;
    Ky::GetModulePath(folder, name);
    Ky::SplitFileExtension(name, stem, extension, false);
    if (stem.empty()) stem = name;
    return L"Software\\Orvane\\" + stem + L"\\";
}

RawValue ReadRaw(const std::wstring& section, const wchar_t* name)
{
    RawValue raw;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (ProgramKey() + section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return raw;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &raw.type, nullptr, &size) == ERROR_SUCCESS) {
        raw.bytes.resize(size);
        raw.found = RegQueryValueExW(key, name, nullptr, &raw.type, raw.bytes.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return raw;
}

std::vector<BYTE> TextBytes(const std::wstring& text)
{
    const auto* p = reinterpret_cast<const BYTE*>(text.data());
    return {p, p + text.size() * sizeof(wchar_t)};
}

TEST(RegistryUtil, ValuesLiveUnderTheProgramKeyWithoutExplicitInitialization)
{
    RegistryUtil::Save(L"Folders", L"Last", std::wstring(L"/home/user/parts"));
    const RawValue raw = ReadRaw(L"Folders", L"Last");
    ASSERT_TRUE(raw.found);
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw.bytes, TextBytes(std::wstring(L"/home/user/parts") + L'\0'));
    // The first base key stays for the life of the process.
    RegistryUtil::InitializeIfFirst(L"Software\\Other\\");
    std::wstring text;
    ASSERT_TRUE(RegistryUtil::Load(L"Folders", L"Last", text));
    EXPECT_EQ(text, L"/home/user/parts");
}

TEST(RegistryUtil, StringFormsRoundTripAndLeaveOutputOnFailure)
{
    RegistryUtil::Save(L"Strings", L"c", CString(L"日本語"));
    RegistryUtil::Save(L"Strings", L"p", L"plain");
    CString loaded(L"old");
    ASSERT_TRUE(RegistryUtil::Load(L"Strings", L"c", loaded));
    EXPECT_EQ(loaded, CString(L"日本語"));
    std::wstring text = L"unchanged";
    ASSERT_TRUE(RegistryUtil::Load(L"Strings", L"p", text));
    EXPECT_EQ(text, L"plain");

    const DWORD number = 7;
    RegistryUtil::Save(L"Strings", L"n", REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    text = L"unchanged";
    EXPECT_FALSE(RegistryUtil::Load(L"Strings", L"n", text));
    EXPECT_FALSE(RegistryUtil::Load(L"Strings", L"missing", text));
    EXPECT_FALSE(RegistryUtil::Load(L"NoSuchSection", L"p", text));
    EXPECT_EQ(text, L"unchanged");
    std::list<int> numbers{5};
    EXPECT_FALSE(RegistryUtil::Load(L"Strings", L"p", numbers));
    EXPECT_EQ(numbers, std::list<int>{5});
}

TEST(RegistryUtil, IntegerAndDoubleListsAreStoredAsDecimalTexts)
{
    RegistryUtil::Save(L"Lists", L"ints", std::list<int>{1, -2, 30});
    RawValue raw = ReadRaw(L"Lists", L"ints");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(raw.bytes, TextBytes(std::wstring(L"1\0-2\0"
                                                L"30\0\0",
                                                9)));
    std::list<int> ints;
    ASSERT_TRUE(RegistryUtil::Load(L"Lists", L"ints", ints));
    EXPECT_EQ(ints, (std::list<int>{1, -2, 30}));

    RegistryUtil::Save(L"Lists", L"doubles", std::vector<double>{0.5, -3.0, 1e-7});
    raw = ReadRaw(L"Lists", L"doubles");
    EXPECT_EQ(raw.bytes, TextBytes(std::wstring(L"0.500000\0-3.000000\0"
                                                L"0.000000\0\0",
                                                29)));
    std::vector<double> doubles{9, 9, 9, 9};
    ASSERT_TRUE(RegistryUtil::Load(L"Lists", L"doubles", doubles));
    EXPECT_EQ(doubles, (std::vector<double>{0.5, -3.0, 0.0}));

    RegistryUtil::Save(L"Lists", L"words", std::list<std::wstring>{L"12", L"x", L"-4y"});
    ASSERT_TRUE(RegistryUtil::Load(L"Lists", L"words", ints));
    EXPECT_EQ(ints, (std::list<int>{12, 0, -4}));
}

TEST(RegistryUtil, StringListsStopAtAnEmptyEntry)
{
    RegistryUtil::Save(L"Lists", L"empty", std::vector<std::wstring>{});
    EXPECT_EQ(ReadRaw(L"Lists", L"empty").bytes.size(), sizeof(wchar_t));
    std::vector<std::wstring> texts{L"stale"};
    ASSERT_TRUE(RegistryUtil::Load(L"Lists", L"empty", texts));
    EXPECT_TRUE(texts.empty());

    RegistryUtil::Save(L"Lists", L"gap", std::list<std::wstring>{L"a", L"", L"b"});
    std::list<std::wstring> list;
    ASSERT_TRUE(RegistryUtil::Load(L"Lists", L"gap", list));
    EXPECT_EQ(list, std::list<std::wstring>{L"a"});

    texts = {L"stale"};
    EXPECT_FALSE(RegistryUtil::Load(L"Lists", L"missing", texts));
    EXPECT_TRUE(texts.empty());
}

TEST(RegistryUtil, MultiStringWithoutClosingNulsEndsAtTheStoredSize)
{
    const std::wstring data = L"one";
    RegistryUtil::Save(L"Raw", L"short", REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    std::vector<std::wstring> texts;
    ASSERT_TRUE(RegistryUtil::Load(L"Raw", L"short", texts));
    EXPECT_EQ(texts, std::vector<std::wstring>{L"one"});
}

TEST(RegistryUtil, ClearRemovesValuesAndEmptySections)
{
    RegistryUtil::Save(L"Gone", L"a", L"1");
    RegistryUtil::Save(L"Gone", L"b", L"2");
    RegistryUtil::Clear(L"Gone", L"a");
    std::wstring text;
    EXPECT_FALSE(RegistryUtil::Load(L"Gone", L"a", text));
    EXPECT_TRUE(RegistryUtil::Load(L"Gone", L"b", text));
    RegistryUtil::Clear(L"Gone");
    EXPECT_FALSE(RegistryUtil::Load(L"Gone", L"b", text));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (ProgramKey() + L"Gone").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST(RegistryUtil, RedirectorDoesNotChangeWhereValuesLive)
{
    RegistryUtil::SetRedirector(RegistryUtil::View32);
    RegistryUtil::Save(L"Views", L"v", L"32");
    RegistryUtil::SetRedirector(RegistryUtil::View64);
    std::wstring text;
    EXPECT_TRUE(RegistryUtil::Load(L"Views", L"v", text));
    RegistryUtil::SetRedirector(RegistryUtil::Default);
    EXPECT_EQ(text, L"32");
}

TEST(RegistryUtil, LocalMachineIsReadFromTheSystemStoreOnly)
{
    KyTest::TempDir system;
    const char* old = std::getenv("XDG_CONFIG_DIRS");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_DIRS", system.Path().c_str(), 1);
    std::filesystem::create_directories(system / "Orvane");
    std::ofstream(system / "Orvane" / "registry.txt")
        << "[Software\\Orvane\\Merovant]\n\"InstallDir\"=sz:\"/opt/orvane\"\n\"Count\"=dword:3\n";
    std::wstring text = L"unchanged";
    EXPECT_TRUE(RegistryUtil::LoadFromHKeyLocalMachine(L"Software\\Orvane\\Merovant", L"InstallDir", text));
    EXPECT_EQ(text, L"/opt/orvane");
    text = L"unchanged";
    EXPECT_FALSE(RegistryUtil::LoadFromHKeyLocalMachine(L"Software\\Orvane\\Merovant", L"Count", text));
    EXPECT_FALSE(RegistryUtil::LoadFromHKeyLocalMachine(L"Software\\Orvane\\NoSuchKey", L"InstallDir", text));
    // The current user's values are not in the local machine's hive.
    RegistryUtil::Save(L"Machine", L"v", L"user");
    EXPECT_FALSE(RegistryUtil::LoadFromHKeyLocalMachine((ProgramKey() + L"Machine").c_str(), L"v", text));
    EXPECT_EQ(text, L"unchanged");
    old ? setenv("XDG_CONFIG_DIRS", saved.c_str(), 1) : unsetenv("XDG_CONFIG_DIRS");
}

// Values written by one process are read by the next one (both use this process's private XDG_CONFIG_HOME).
TEST(RegistryUtil, ValuesSurviveARestart)
{
    auto result = KyTest::RunProcess({KY_REGISTRY_PROBE, "save"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    result = KyTest::RunProcess({KY_REGISTRY_PROBE, "load"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, "α;β;3;1;4;/data/部品\n");
    const std::string file = kywin32::ToUtf8(kywin32::CurrentUserRegistryFile());
    EXPECT_NE(file.find(std::getenv("XDG_CONFIG_HOME")), std::string::npos) << file;
}

}  // namespace
