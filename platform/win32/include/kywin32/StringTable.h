#pragma once
// String resources. Each library or program declares its own table (English 1033 and Japanese 1041 text per id)
// and registers it for its module at static initialisation:
//
//     static const kywin32::StringResource kStrings[] = {{IDS_HELLO, L"Hello", L"こんにちは"}, ...};
//     KY_REGISTER_STRING_TABLE(kStrings);
//
// Several tables of one module are merged. LoadStringW picks the text of the thread's UI language
// (GetThreadUILanguage: SetThreadUILanguage, else SetProcessPreferredUILanguages, else LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), English when that has none.
#include <span>
#include <string>
#include <vector>

#include "kywin32/WinTypes.h"

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)

namespace kywin32 {

inline constexpr LANGID kLangEnglish = 0x0409;
inline constexpr LANGID kLangJapanese = 0x0411;

struct StringResource {
    UINT id;
    const wchar_t* english;
    const wchar_t* japanese;  // null or empty: the English text
};

void RegisterStringTable(HINSTANCE module, std::span<const StringResource> table);

// The module whose resources are searched first (MFC's resource handle); the program's module until set.
HINSTANCE GetResourceHandle();
void SetResourceHandle(HINSTANCE module);

// The text of `id` in the thread's UI language: the current resource module first, then the program, then the other
// modules in the order they registered. False when no table has it.
bool FindResourceString(UINT id, std::wstring& text);
// The same in one module only.
bool FindModuleString(HINSTANCE module, UINT id, std::wstring& text);

void UnregisterStringTable(HINSTANCE module, std::span<const StringResource> table);
// The ids that two tables of the module both registered, in registration order (the later text is the one
// found); empty when every id has one text.
std::vector<UINT> DuplicateStringIds(HINSTANCE module);

// Registers a table for the module that holds it while the module is loaded.
class StringTableRegistration {
public:
    StringTableRegistration(const void* addressInModule, std::span<const StringResource> table);
    ~StringTableRegistration();
    StringTableRegistration(const StringTableRegistration&) = delete;
    StringTableRegistration& operator=(const StringTableRegistration&) = delete;

private:
    HINSTANCE module_;
    std::span<const StringResource> table_;
};

}  // namespace kywin32

#define KY_STRING_TABLE_CAT2(a, b) a##b
#define KY_STRING_TABLE_CAT(a, b) KY_STRING_TABLE_CAT2(a, b)
#define KY_REGISTER_STRING_TABLE(table)                                                              \
    static const ::kywin32::StringTableRegistration KY_STRING_TABLE_CAT(kyStringTable_, __COUNTER__) \
    {                                                                                                \
        static_cast<const void*>(table), std::span<const ::kywin32::StringResource>(table)           \
    }

// Copies the string into `buffer` (truncated to bufferMax - 1 characters and terminated) and returns its length;
// bufferMax 0 stores a read-only pointer to the text in *(LPWSTR*)buffer and returns its full length. 0 when absent.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax);

#define MUI_LANGUAGE_ID 0x4
#define MUI_LANGUAGE_NAME 0x8

LANGID GetUserDefaultUILanguage();
// The thread's UI language, then English when that is another: as hexadecimal ids ("0411") with MUI_LANGUAGE_ID,
// else as names ("ja-JP"), in a double-NUL-terminated list. A null buffer asks for the size in characters.
BOOL GetThreadPreferredUILanguages(DWORD flags, ULONG* languageCount, LPWSTR buffer, ULONG* bufferLength);
LANGID GetThreadUILanguage();
// Overrides the UI language of the calling thread; 0 goes back to the process's language (else the user's).
LANGID SetThreadUILanguage(LANGID language);
// The UI language of every thread that sets none of its own: the first of the list (hexadecimal ids with
// MUI_LANGUAGE_ID, names such as "ja-JP" with MUI_LANGUAGE_NAME, double-NUL-terminated); a null list goes back to
// the user's language. False for a list whose first entry names no language.
BOOL SetProcessPreferredUILanguages(DWORD flags, const wchar_t* languages, ULONG* languageCount);
