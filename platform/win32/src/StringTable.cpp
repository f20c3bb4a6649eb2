/*
 * Keeps the string tables that modules register and looks texts up by module and id, in Japanese
 * or English. A StringTableRegistration adds a table on construction and removes it on
 * destruction; the store holds pointers into that table, not copies, so the table must outlive its
 * registration. One mutex guards the store. The language is chosen at each lookup: the thread's
 * setting first, then the process's, then the environment. Language settings are kept outside the
 * store and need no lock.
 */
#include "kywin32/StringTable.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ModuleList.h"
#include "kywin32/Module.h"
#include "kywin32/WinError.h"

namespace kywin32 {
namespace {

// All tables of one module merge into one record. The strings point into the registered tables.
struct ModuleTable {
    HINSTANCE module;
    std::unordered_map<UINT, const StringResource*> strings;
    std::vector<UINT> duplicates;  // ids that a second table of the module registered again
};

// Tables register during static initialisation of each library, so the store is built on first use.
struct Store {
    // Guards `modules` and `resourceHandle`.
    std::mutex mutex;
    std::vector<ModuleTable> modules;  // in registration order
    // Null stands for the program's own module; see ModuleOrProgram.
    HINSTANCE resourceHandle = nullptr;

    static Store& Get()
    {
        static Store* store = new Store;  // outlives every module's static destructors
        return *store;
    }

    // The caller must hold the mutex and keep it while using the result, since registering or
    // removing a module can move the records.
    const ModuleTable* Find(HINSTANCE module) const
    {
        for (const auto& table : modules)
            if (table.module == module) return &table;
        return nullptr;
    }
};

// 0 means that the thread has made no choice and follows the process setting.
thread_local LANGID threadLanguage = 0;
// Set once by the program at start-up, read by every thread.
std::atomic<LANGID> processLanguage{0};

// "ja", "ja_JP.UTF-8", "ja:en" ... name Japanese; anything else (and "C") is English.
LANGID LanguageOfLocaleName(const char* name)
{
    // The tests run left to right and stop at the first mismatch, so a name shorter than three
    // characters is not read past its end. "jav" is English, because its third character is no
    // separator.
    return (name[0] == 'j' && name[1] == 'a' &&
            (name[2] == '\0' || name[2] == '_' || name[2] == '.' || name[2] == ':' || name[2] == '@' || name[2] == '-'))
               ? kLangJapanese
               : kLangEnglish;
}

const wchar_t* TextIn(const StringResource& resource, LANGID language)
{
    // A missing or empty Japanese text falls back to English, and a missing English one to "", so
    // the result is never null.
    if (PRIMARYLANGID(language) == LANG_JAPANESE && resource.japanese && *resource.japanese) return resource.japanese;
    return resource.english ? resource.english : L"";
}

const StringResource* Lookup(const ModuleTable& table, UINT id)
{
    auto it = table.strings.find(id);
    return it == table.strings.end() ? nullptr : it->second;
}

HINSTANCE ModuleOrProgram(HINSTANCE module)
{
    return module ? module : detail::ProgramModule();
}

}  // namespace

void RegisterStringTable(HINSTANCE module, std::span<const StringResource> table)
{
    Store& store = Store::Get();
    std::lock_guard lock(store.mutex);
    ModuleTable* target = nullptr;
    for (auto& existing : store.modules)
        if (existing.module == module) target = &existing;
    if (!target) target = &store.modules.emplace_back(ModuleTable{module, {}, {}});
    for (const auto& resource : table) {
        // try_emplace leaves an existing entry alone, which lets the lines below compare the old
        // pointer with the new one.
        const auto [entry, added] = target->strings.try_emplace(resource.id, &resource);
        if (added) continue;
        // Registering the same table twice is no duplicate, as the pointers match. For two
        // different entries the id is noted and the later one wins.
        if (entry->second != &resource) target->duplicates.push_back(resource.id);
        entry->second = &resource;
    }
}

void UnregisterStringTable(HINSTANCE module, std::span<const StringResource> table)
{
    Store& store = Store::Get();
    std::lock_guard lock(store.mutex);
    for (auto it = store.modules.begin(); it != store.modules.end(); ++it) {
        if (it->module != module) continue;
        for (const auto& resource : table) {
            auto entry = it->strings.find(resource.id);
            // The pointer check keeps an id that a later table has taken over: removing the
            // earlier table must not remove the later text.
            if (entry != it->strings.end() && entry->second == &resource) it->strings.erase(entry);
        }
        if (it->strings.empty()) {
            // Without this, lookups would keep starting at a module that has no strings left.
            if (store.resourceHandle == module) store.resourceHandle = nullptr;
            store.modules.erase(it);
        }
        // Leaving at once matters, since the erase above invalidated the iterator. A module has
        // one record, so nothing else can match.
        return;
    }
}

// The module is derived from an address inside it, so the code that registers need not know its
// own handle.
StringTableRegistration::StringTableRegistration(const void* addressInModule, std::span<const StringResource> table)
    : module_(KyModuleFromAddress(addressInModule)), table_(table)
{
    RegisterStringTable(module_, table_);
}

// Runs before the table goes away, so the store is not left with pointers into it.
StringTableRegistration::~StringTableRegistration()
{
    UnregisterStringTable(module_, table_);
}

HINSTANCE GetResourceHandle()
{
    Store& store = Store::Get();
    std::lock_guard lock(store.mutex);
    return ModuleOrProgram(store.resourceHandle);
}

void SetResourceHandle(HINSTANCE module)
{
    Store& store = Store::Get();
    std::lock_guard lock(store.mutex);
    store.resourceHandle = module;
}

// Ids are listed once per clash, so one id can appear several times.
std::vector<UINT> DuplicateStringIds(HINSTANCE module)
{
    Store& store = Store::Get();
    std::lock_guard lock(store.mutex);
    const ModuleTable* table = store.Find(ModuleOrProgram(module));
    return table ? table->duplicates : std::vector<UINT>{};
}

// `text` is changed only on success. The text is copied while the lock is held, so the result does
// not depend on the table afterwards.
bool FindModuleString(HINSTANCE module, UINT id, std::wstring& text)
{
    Store& store = Store::Get();
    std::lock_guard lock(store.mutex);
    const ModuleTable* table = store.Find(ModuleOrProgram(module));
    const StringResource* resource = table ? Lookup(*table, id) : nullptr;
    if (!resource) return false;
    // GetThreadUILanguage does not touch the store's mutex, so calling it under the lock cannot
    // deadlock.
    text = TextIn(*resource, GetThreadUILanguage());
    return true;
}

// Searches the resource handle's module, then the program, then the others in registration order;
// the first that has the id wins. `first` and `program` may be the same module, which is then
// searched once.
bool FindResourceString(UINT id, std::wstring& text)
{
    Store& store = Store::Get();
    std::lock_guard lock(store.mutex);
    const HINSTANCE first = ModuleOrProgram(store.resourceHandle);
    const HINSTANCE program = detail::ProgramModule();
    // These pointers stay valid because the lock is held to the end of the search.
    std::vector<const ModuleTable*> order;
    if (const ModuleTable* t = store.Find(first)) order.push_back(t);
    if (const ModuleTable* t = store.Find(program); t && program != first) order.push_back(t);
    for (const auto& table : store.modules)
        if (table.module != first && table.module != program) order.push_back(&table);
    for (const ModuleTable* table : order) {
        if (const StringResource* resource = Lookup(*table, id)) {
            text = TextIn(*resource, GetThreadUILanguage());
            return true;
        }
    }
    return false;
}

}  // namespace kywin32

using namespace kywin32;

// Returns the number of characters without the terminator; 0 with an error set means failure. A
// module without tables and a module lacking the id give different errors.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax)
{
    if (!buffer || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wchar_t* text = nullptr;
    DWORD error = ERROR_SUCCESS;
    {
        Store& store = Store::Get();
        std::lock_guard lock(store.mutex);
        const ModuleTable* table = store.Find(ModuleOrProgram(module));
        const StringResource* resource = table ? Lookup(*table, id) : nullptr;
        if (resource)
            text = TextIn(*resource, GetThreadUILanguage());
        else
            error = table ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    }
    if (!text) {
        if (bufferMax > 0) buffer[0] = L'\0';
        SetLastError(error);
        return 0;
    }
    const int length = static_cast<int>(std::wcslen(text));
    if (bufferMax == 0) {
        // The read-only text itself, as Windows hands out a pointer into the resource.
        const wchar_t* readOnly = text;
        // With `bufferMax` 0, `buffer` is really the address of a pointer variable, so it must
        // have room for one. The pointer is stored by bytes, as the declared type is a character
        // buffer.
        std::memcpy(buffer, &readOnly, sizeof(readOnly));
        return length;
    }
    // One place is kept for the terminator: a text of 5 with `bufferMax` 4 copies 3 characters and
    // returns 3.
    const int copied = length < bufferMax ? length : bufferMax - 1;
    std::wmemcpy(buffer, text, static_cast<std::size_t>(copied));
    buffer[copied] = L'\0';
    return copied;
}

LANGID GetUserDefaultUILanguage()
{
    // LANGUAGE is a priority list; the first entry counts. Then the locale variables in POSIX order.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. Just the start of the value is examined, so "en:ja"
        // is English.
        if (value && *value) return LanguageOfLocaleName(value);
    }
    return kLangEnglish;
}

// The order is thread, process, environment, and 0 at either of the first two passes the question
// on.
LANGID GetThreadUILanguage()
{
    if (threadLanguage) return threadLanguage;
    // Relaxed order is enough, since the value stands alone and announces no other data.
    const LANGID process = processLanguage.load(std::memory_order_relaxed);
    return process ? process : GetUserDefaultUILanguage();
}

// Takes the first entry of `languages` alone and reports a count of 1. A null or empty list clears
// the setting, so the environment decides again.
BOOL SetProcessPreferredUILanguages(DWORD flags, const wchar_t* languages, ULONG* languageCount)
{
    if ((flags & MUI_LANGUAGE_ID) && (flags & MUI_LANGUAGE_NAME)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!languages || !*languages) {
        processLanguage = 0;
        if (languageCount) *languageCount = 0;
        return TRUE;
    }
    LANGID language = 0;
    if (flags & MUI_LANGUAGE_ID) {
        wchar_t* end = nullptr;
        const unsigned long id = std::wcstoul(languages, &end, 16);
        // The number must end after exactly four characters: "0411" is accepted, "411" is refused.
        // Zero is refused because it means "not set".
        if (end != languages + 4 || *end != L'\0' || id == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        language = static_cast<LANGID>(id);
    } else {
        std::string name;
        // The name test works on narrow text. Characters outside ASCII become '?', which matches
        // no part of "ja".
        for (const wchar_t* c = languages; *c; ++c) name += *c < 0x80 ? static_cast<char>(*c) : '?';
        language = LanguageOfLocaleName(name.c_str());
    }
    processLanguage = language;
    if (languageCount) *languageCount = 1;
    return TRUE;
}

// Passing 0 removes the thread's choice. The result is the language now in effect, not the
// previous one.
LANGID SetThreadUILanguage(LANGID language)
{
    threadLanguage = language;
    return GetThreadUILanguage();
}

// Call with a null `buffer` to learn the size, then again with enough room. Both counts are
// written even when the buffer proves too small.
BOOL GetThreadPreferredUILanguages(DWORD flags, ULONG* languageCount, LPWSTR buffer, ULONG* bufferLength)
{
    if (!languageCount || !bufferLength || ((flags & MUI_LANGUAGE_ID) && (flags & MUI_LANGUAGE_NAME))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<LANGID> languages{GetThreadUILanguage()};
    // English is listed last as the fallback, matching what TextIn does, and is not listed twice.
    if (languages[0] != kLangEnglish) languages.push_back(kLangEnglish);
    std::wstring list;
    for (LANGID language : languages) {
        if (flags & MUI_LANGUAGE_ID) {
            wchar_t id[8];
            std::swprintf(id, 8, L"%04X", static_cast<unsigned>(language));
            list += id;
        } else {
            list += PRIMARYLANGID(language) == LANG_JAPANESE ? L"ja-JP" : L"en-US";
        }
        list += L'\0';
    }
    // Each name has its own terminator and the list one more: "ja-JP" and "en-US" take 6 + 6 + 1 =
    // 13 characters.
    list += L'\0';
    const ULONG needed = static_cast<ULONG>(list.size());
    *languageCount = static_cast<ULONG>(languages.size());
    if (!buffer) {
        *bufferLength = needed;
        return TRUE;
    }
    if (*bufferLength < needed) {
        *bufferLength = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Copies by size, because the list contains terminators at which a string copy would stop.
    std::wmemcpy(buffer, list.data(), list.size());
    *bufferLength = needed;
    return TRUE;
}
