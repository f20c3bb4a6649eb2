#pragma once
// Small settings kept as registry values under the running program's key of the current user's hive.
#include <list>
#include <string>
#include <vector>

#include "afxstr.h"
#include "windows.h"

namespace Ky {

class RegistryUtil {
public:
    enum Redirector { Default = 0, View64 = 1, View32 = 2 };

    // The base key is set once: the given key path, or "Software\Orvane\<program name>\" when null.
    static void InitializeIfFirst(const wchar_t* baseKey = nullptr);
    static void SetRedirector(Redirector redirector);

    static void Save(const wchar_t* section, const wchar_t* name, const wchar_t* text);
    static void Save(const wchar_t* section, const wchar_t* name, const CString& text);
    static void Save(const wchar_t* section, const wchar_t* name, const std::wstring& text);
    static void Save(const wchar_t* section, const wchar_t* name, const std::list<int>& values);
    static void Save(const wchar_t* section, const wchar_t* name, const std::vector<double>& values);
    static void Save(const wchar_t* section, const wchar_t* name, const std::list<std::wstring>& values);
    static void Save(const wchar_t* section, const wchar_t* name, const std::vector<std::wstring>& values);

    // False for a missing key or value or one of another type. The string-list forms empty their output first;
    // the others leave it untouched on false.
    static bool Load(const wchar_t* section, const wchar_t* name, CString& text);
    static bool Load(const wchar_t* section, const wchar_t* name, std::wstring& text);
    static bool Load(const wchar_t* section, const wchar_t* name, std::list<int>& values);
    static bool Load(const wchar_t* section, const wchar_t* name, std::vector<double>& values);
    static bool Load(const wchar_t* section, const wchar_t* name, std::list<std::wstring>& values);
    static bool Load(const wchar_t* section, const wchar_t* name, std::vector<std::wstring>& values);

    static void Clear(const wchar_t* section, const wchar_t* name);
    // Removes the section's key when it has no sub-keys.
    static void Clear(const wchar_t* section);

    // A string value of the local machine's hive; the sub-key is a full path, not below the base key.
    static bool LoadFromHKeyLocalMachine(const wchar_t* subKey, const wchar_t* name, std::wstring& text);

    // Raw access, shared with the user-interface library. The data returned by Load is allocated with new[] and
    // belongs to the caller.
    static void Save(const wchar_t* section, const wchar_t* name, DWORD type, const BYTE* data, DWORD size);
    static bool Load(const wchar_t* section, const wchar_t* name, DWORD type, BYTE*& data, DWORD& size);
    static bool Load(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD type, BYTE*& data, DWORD& size);

private:
    static DWORD GetAccessMask(DWORD access);
};

}  // namespace Ky
