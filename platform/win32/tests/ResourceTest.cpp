/*
 * Checks how the Win32 layer finds strings, picks a UI language and handles loaded modules. The
 * program's own table and that of a loadable test module share some ids, so the text that comes
 * back shows which table and which language answered. Language, resource handle and registered
 * tables are state of the thread or process. The tests therefore set them up through scoped
 * objects or put them back by hand before they end. Lookups that should fail are paired with the
 * last error they must leave.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kytest/ScopedLanguage.h"
#include "kytest/TempDir.h"
#include "windows.h"

#ifndef KY_TEST_MODULE_PATH
#error "the test module's path is set by the build"
#endif

namespace {

// Each row holds an id, the English text and the Japanese text. An empty Japanese text means there
// is no translation, and the lookup falls back to English, as id 101 shows. Id 102 has ten
// characters in both languages, so the length checks don't depend on the language.
const kywin32::StringResource kStrings[] = {
    {100, L"Program text", L"\u30D7\u30ED\u30B0\u30E9\u30E0"},
    {101, L"English only", L""},
    {102, L"0123456789", L"0123456789"},
};
KY_REGISTER_STRING_TABLE(kStrings);

// Builds the string from the returned count, not from the terminator, so a wrong count shows up in
// the comparison. An id that isn't found gives 0 and so an empty string. The buffer has room for
// 63 characters and the terminator, so texts used here must stay within that.
std::wstring Load(HINSTANCE module, UINT id)
{
    wchar_t buffer[64];
    const int n = LoadStringW(module, id, buffer, 64);
    return std::wstring(buffer, static_cast<std::size_t>(n));
}

using KyTest::ScopedLanguage;

// Keeps the library loaded for one scope. The destructor also runs when an ASSERT leaves the test
// early, so a failed test doesn't leave the module's table behind for the next one. The handle is
// null if loading failed, so tests check it first.
struct LoadedModule {
    LoadedModule() : handle(LoadLibraryExW(kywin32::FromUtf8(KY_TEST_MODULE_PATH).c_str(), nullptr, 0)) {}
    ~LoadedModule()
    {
        if (handle) FreeLibrary(handle);
    }
    HMODULE handle;
};

}  // namespace

TEST(StringTable, LoadStringPicksTheUiLanguage)
{
    {
        ScopedLanguage english(kywin32::kLangEnglish);
        EXPECT_EQ(Load(nullptr, 100), L"Program text");
    }
    {
        ScopedLanguage japanese(kywin32::kLangJapanese);
        EXPECT_EQ(Load(nullptr, 100), L"\u30D7\u30ED\u30B0\u30E9\u30E0");
        // Id 101 has no Japanese text, so the English one must come back instead of an empty
        // string.
        EXPECT_EQ(Load(nullptr, 101), L"English only");
    }
}

TEST(StringTable, UserLanguageComesFromTheEnvironment)
{
    // A null pointer means that the variable is unset, which is not the same as set to an empty
    // text.
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        LANGID expected;
    };
    // The rows fix the precedence: LANGUAGE beats LANG and its first entry counts, so "ja:en"
    // gives Japanese despite en_US. LC_ALL beats LANG, so en_GB wins over ja_JP. "C" falls back to
    // English, and "jam" must not pass for Japanese just because it begins with "ja".
    const Case cases[] = {
        {"ja:en", nullptr, "en_US.UTF-8", kywin32::kLangJapanese},
        {nullptr, nullptr, "ja_JP.UTF-8", kywin32::kLangJapanese},
        {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", kywin32::kLangEnglish},
        {nullptr, nullptr, "C", kywin32::kLangEnglish},
        {nullptr, nullptr, "jam", kywin32::kLangEnglish},
    };
    // Unsetting on null keeps a value of the previous row from leaking into the next one.
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    for (const auto& c : cases) {
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        // Cleared for each row, so that a value from the machine running the test can't decide the
        // language.
        unsetenv("LC_MESSAGES");
        set("LANG", c.lang);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.expected) << (c.language ? c.language : "") << " " << c.lang;
    }
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LANG");
}

TEST(StringTable, TheProcessLanguageHoldsForEveryThreadWithoutItsOwn)
{
    ScopedLanguage english(kywin32::kLangEnglish, "C.UTF-8");
    // Drops the thread's own language. While one is set it hides the process language that this
    // test is about.
    SetThreadUILanguage(0);
    ULONG count = 0;
    // The list holds hexadecimal language ids, here 0411 for Japanese, and ends with two nulls:
    // the written one and the literal's own.
    ASSERT_TRUE(SetProcessPreferredUILanguages(MUI_LANGUAGE_ID, L"0411\0", &count));
    EXPECT_EQ(count, 1u);
    // The process language changes what is loaded but not what the user's default is reported to
    // be.
    EXPECT_EQ(GetUserDefaultUILanguage(), kywin32::kLangEnglish);
    EXPECT_EQ(Load(nullptr, 100), L"\u30D7\u30ED\u30B0\u30E9\u30E0");
    std::wstring onOtherThread;
    // A new thread has set no language, so it must follow the process. The join comes before the
    // read, because the thread writes the string by reference.
    std::thread([&] { onOtherThread = Load(nullptr, 100); }).join();
    EXPECT_EQ(onOtherThread, L"\u30D7\u30ED\u30B0\u30E9\u30E0");
    // A thread's own language still wins, and 0 goes back to the process's.
    SetThreadUILanguage(kywin32::kLangEnglish);
    EXPECT_EQ(Load(nullptr, 100), L"Program text");
    SetThreadUILanguage(0);
    EXPECT_EQ(GetThreadUILanguage(), kywin32::kLangJapanese);
    ASSERT_TRUE(SetProcessPreferredUILanguages(MUI_LANGUAGE_NAME, L"en-US\0", &count));
    EXPECT_EQ(GetThreadUILanguage(), kywin32::kLangEnglish);
    EXPECT_FALSE(SetProcessPreferredUILanguages(MUI_LANGUAGE_ID, L"x\0", &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Back to Japanese first: with en-US still in force, the English result after clearing the
    // list would prove nothing.
    ASSERT_TRUE(SetProcessPreferredUILanguages(MUI_LANGUAGE_ID, L"0411\0", &count));
    ASSERT_TRUE(SetProcessPreferredUILanguages(MUI_LANGUAGE_ID, nullptr, &count));
    EXPECT_EQ(GetThreadUILanguage(), kywin32::kLangEnglish);
}

TEST(StringTable, PreferredUiLanguagesStartWithTheThreadLanguage)
{
    ScopedLanguage japanese(kywin32::kLangJapanese);
    ULONG count = 0, length = 0;
    // The first call passes no buffer and only asks for the length, counted in characters with all
    // the nulls.
    ASSERT_TRUE(GetThreadPreferredUILanguages(MUI_LANGUAGE_ID, &count, nullptr, &length));
    EXPECT_EQ(count, 2u);
    // Filled with x, so that a character the call fails to write shows up in the comparison.
    std::wstring buffer(length, L'x');
    ASSERT_TRUE(GetThreadPreferredUILanguages(MUI_LANGUAGE_ID, &count, buffer.data(), &length));
    // Two ids of four digits with a null each make 10, and the list's closing null makes 11. The
    // length is given because the text would otherwise stop at its first null. The literal is
    // split because "\00409" would be read as the octal escape \004 followed by "09".
    EXPECT_EQ(buffer, std::wstring(L"0411\0"
                                   L"0409\0\0",
                                   11));
    ULONG small = 3;
    EXPECT_FALSE(GetThreadPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(StringTable, LoadStringTruncatesAndHandsOutTheReadOnlyText)
{
    ScopedLanguage english(kywin32::kLangEnglish);
    wchar_t small[5];
    // Five places hold four characters and the terminator, and the return value leaves the
    // terminator out.
    EXPECT_EQ(LoadStringW(nullptr, 102, small, 5), 4);
    EXPECT_STREQ(small, L"0123");
    const wchar_t* readOnly = nullptr;
    // With a size of 0 the buffer argument is taken as the address of a pointer, which receives
    // the stored text itself. The return value is its length, so the copy below is built with that
    // length and doesn't rely on a terminator.
    EXPECT_EQ(LoadStringW(nullptr, 102, reinterpret_cast<LPWSTR>(&readOnly), 0), 10);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(std::wstring(readOnly, 10), L"0123456789");
    // Starts with text in it, so the empty result at the end must come from the failed call.
    wchar_t buffer[8] = L"keep";
    SetLastError(0);
    EXPECT_EQ(LoadStringW(nullptr, 999, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(buffer[0], L'\0');
}

TEST(StringTable, ResourceSearchAsksTheCurrentModuleFirst)
{
    ScopedLanguage english(kywin32::kLangEnglish);
    LoadedModule module;
    ASSERT_NE(module.handle, nullptr);
    std::wstring text;
    ASSERT_TRUE(kywin32::FindResourceString(100, text));
    EXPECT_EQ(text, L"Program text");
    // Id 200 is only in the loaded module, yet it is found while the program is still the current
    // module: the search goes on past the first table.
    ASSERT_TRUE(kywin32::FindResourceString(200, text));
    EXPECT_EQ(text, L"Only in the module");
    kywin32::SetResourceHandle(module.handle);
    ASSERT_TRUE(kywin32::FindResourceString(100, text));
    EXPECT_EQ(text, L"Module text");
    EXPECT_EQ(Load(module.handle, 100), L"Module text");
    // Null makes the program current again. This happens before the module is unloaded at the end
    // of the scope, so the setting doesn't outlive the library it names.
    kywin32::SetResourceHandle(nullptr);
    EXPECT_EQ(kywin32::GetResourceHandle(), GetModuleHandleW(nullptr));
    EXPECT_FALSE(kywin32::FindResourceString(999, text));
}

TEST(StringTable, AnUnloadedModuleTakesItsTableAlong)
{
    {
        LoadedModule module;
        ASSERT_NE(module.handle, nullptr);
        std::wstring text;
        // Proves that the id was there while the module was loaded; otherwise the failed lookup
        // after the scope would mean nothing.
        EXPECT_TRUE(kywin32::FindResourceString(200, text));
    }
    std::wstring text;
    EXPECT_FALSE(kywin32::FindResourceString(200, text));
}

TEST(Modules, LoadLibraryGetProcAddressAndFileName)
{
    LoadedModule module;
    ASSERT_NE(module.handle, nullptr);
    FARPROC proc = GetProcAddress(module.handle, "KyTestModuleHandle");
    ASSERT_NE(proc, nullptr);
    auto handleOf = reinterpret_cast<HMODULE (*)()>(proc);
    // The library's own idea of its handle must be the one the loader returned.
    EXPECT_EQ(handleOf(), module.handle);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module.handle, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module.handle, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    // Both sides are resolved to canonical paths, so symbolic links or relative parts in the
    // build's path don't matter.
    EXPECT_EQ(std::filesystem::canonical(kywin32::ToFsPath(path)), std::filesystem::canonical(KY_TEST_MODULE_PATH));
    EXPECT_EQ(
        GetModuleHandleW(kywin32::FromUtf8(std::filesystem::path(KY_TEST_MODULE_PATH).filename().string()).c_str()),
        module.handle);

    wchar_t shortBuffer[4];
    // When the path doesn't fit, the result is the buffer size, not the number of characters
    // copied. Three characters and a terminator are stored, which the last comparison checks.
    EXPECT_EQ(GetModuleFileNameW(module.handle, shortBuffer, 4), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(shortBuffer), std::wstring(path, 3));
}

TEST(Modules, ProgramAndLibraryOfAnAddress)
{
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(std::filesystem::canonical(kywin32::ToFsPath(path)), std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(KyModuleFromAddress(reinterpret_cast<const void*>(&Load)), GetModuleHandleW(nullptr));
    // This function lives in the shared library, so its address must lead there and not to the
    // program.
    HMODULE library = KyModuleFromAddress(reinterpret_cast<const void*>(&LoadStringW));
    ASSERT_GT(GetModuleFileNameW(library, path, MAX_PATH), 0u);
    EXPECT_NE(std::wstring(path).find(L"libkywin32"), std::wstring::npos);
}

TEST(Modules, MissingOrBrokenLibrariesFailWithWindowsCodes)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(L"/nonexistent/libnothing.so", nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    KyTest::TempDir dir;
    // The file exists but has no library format, which must give a different code than a missing
    // file.
    const auto garbage = dir / "libgarbage.so";
    std::FILE* f = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a library", f);
    std::fclose(f);
    EXPECT_EQ(LoadLibraryExW(kywin32::FromFsPath(garbage).c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    int notAModule = 0;
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&notAModule)));
}

TEST(StringTable, AnIdThatTwoTablesOfOneModuleHoldIsReported)
{
    static const kywin32::StringResource first[] = {{300, L"Delete", L""}, {301, L"Rename", L""}};
    static const kywin32::StringResource second[] = {{302, L"Filter", L""}, {300, L"Preset file", L""}};
    // A module handle of its own, so that the program's table stays as it is.
    const auto module = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x5150));
    ScopedLanguage english(kywin32::kLangEnglish);
    kywin32::RegisterStringTable(module, first);
    EXPECT_TRUE(kywin32::DuplicateStringIds(module).empty());
    kywin32::RegisterStringTable(module, first);  // the same table again is no clash
    EXPECT_TRUE(kywin32::DuplicateStringIds(module).empty());
    kywin32::RegisterStringTable(module, second);
    // Id 300 is in both tables and is listed once; 301 and 302 occur in one table each and stay
    // out.
    EXPECT_EQ(kywin32::DuplicateStringIds(module), std::vector<UINT>{300});
    // The table registered last answers for an id that both hold.
    EXPECT_EQ(Load(module, 300), L"Preset file");
    EXPECT_TRUE(kywin32::DuplicateStringIds(GetModuleHandleW(nullptr)).empty());
    kywin32::UnregisterStringTable(module, second);
    kywin32::UnregisterStringTable(module, first);
}
