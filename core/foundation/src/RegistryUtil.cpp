#include "kyfoundation/RegistryUtil.h"

#include <cwchar>
#include <memory>

#include "kyfoundation/Path.h"

namespace Ky {
namespace {

// Process-wide and unguarded: set on the UI thread before other threads use the registry.
std::wstring g_baseKey;
RegistryUtil::Redirector g_redirector = RegistryUtil::Default;

std::wstring SectionKey(const wchar_t* section)
{
    RegistryUtil::InitializeIfFirst(nullptr);
    return g_baseKey + (section ? section : L"");
}

// The texts of a multi-string value: each entry followed by NUL, then one more NUL.
template <typename Range>
void SaveMultiString(const wchar_t* section, const wchar_t* name, const Range& texts)
{
    std::wstring data;
    for (const auto& text : texts) {
        data += text;
        data += L'\0';
    }
    data += L'\0';
    RegistryUtil::Save(section, name, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

template <typename Container>
bool LoadMultiString(const wchar_t* section, const wchar_t* name, Container& texts)
{
    texts.clear();
    BYTE* raw = nullptr;
    DWORD size = 0;
    if (!RegistryUtil::Load(section, name, REG_MULTI_SZ, raw, size)) return false;
    const std::unique_ptr<BYTE[]> owner(raw);
    const auto* chars = reinterpret_cast<const wchar_t*>(raw);
    const std::size_t count = size / sizeof(wchar_t);
    // Stop at an empty entry; the closing NUL is never read as one, and an entry never passes the stored size.
    std::size_t pos = 0;
    while (count - pos > 1) {
        std::size_t end = pos;
        while (end < count && chars[end] != L'\0') ++end;
        if (end == pos) break;
        texts.emplace_back(chars + pos, end - pos);
        pos = end + 1;
    }
    return true;
}

template <typename Range>
std::vector<std::wstring> FormatNumbers(const Range& values, const wchar_t* format)
{
    std::vector<std::wstring> texts;
    for (const auto value : values) {
        wchar_t buffer[512];
        std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, value);
        texts.emplace_back(buffer);
    }
    return texts;
}

void SaveString(const wchar_t* section, const wchar_t* name, const wchar_t* text)
{
    const std::wstring data = std::wstring(text ? text : L"") + L'\0';
    RegistryUtil::Save(section, name, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

bool LoadString(HKEY root, const wchar_t* subKey, const wchar_t* name, std::wstring& text)
{
    BYTE* raw = nullptr;
    DWORD size = 0;
    if (!RegistryUtil::Load(root, subKey, name, REG_SZ, raw, size)) return false;
    const std::unique_ptr<BYTE[]> owner(raw);
    const auto* chars = reinterpret_cast<const wchar_t*>(raw);
    const std::size_t count = size / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < count && chars[length] != L'\0') ++length;
    text.assign(chars, length);
    return true;
}

}  // namespace

void RegistryUtil::InitializeIfFirst(const wchar_t* baseKey)
{
    if (!g_baseKey.empty()) return;
    if (baseKey) {
        g_baseKey = baseKey;
        return;
    }
    std::wstring folder, file, stem, extension;
    GetModulePath(folder, file);
    if (!SplitFileExtension(file, stem, extension, false)) stem = file;
    g_baseKey = L"Software\\Orvane\\" + stem + L"\\";
}

void RegistryUtil::SetRedirector(Redirector redirector)
{
    g_redirector = redirector;
}

DWORD RegistryUtil::GetAccessMask(DWORD access)
{
    switch (g_redirector) {
        case View64:
            return access | KEY_WOW64_64KEY;
        case View32:
            return access | KEY_WOW64_32KEY;
        default:
            return access;
    }
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, DWORD type, const BYTE* data, DWORD size)
{
    const std::wstring key = SectionKey(section);
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        GetAccessMask(KEY_ALL_ACCESS), nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(handle, name, 0, type, data, size);
    RegCloseKey(handle);
}

bool RegistryUtil::Load(const wchar_t* section, const wchar_t* name, DWORD type, BYTE*& data, DWORD& size)
{
    return Load(HKEY_CURRENT_USER, SectionKey(section).c_str(), name, type, data, size);
}

bool RegistryUtil::Load(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD type, BYTE*& data, DWORD& size)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, GetAccessMask(KEY_READ), &handle) != ERROR_SUCCESS) return false;
    DWORD storedType = REG_NONE, storedSize = 0;
    bool loaded = false;
    if (RegQueryValueExW(handle, name, nullptr, &storedType, nullptr, &storedSize) == ERROR_SUCCESS &&
        storedType == type) {
        auto buffer = std::make_unique<BYTE[]>(storedSize ? storedSize : 1);
        if (RegQueryValueExW(handle, name, nullptr, &storedType, buffer.get(), &storedSize) == ERROR_SUCCESS &&
            storedType == type) {
            data = buffer.release();
            size = storedSize;
            loaded = true;
        }
    }
    RegCloseKey(handle);
    return loaded;
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, const wchar_t* text)
{
    SaveString(section, name, text);
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, const CString& text)
{
    SaveString(section, name, text.GetString());
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, const std::wstring& text)
{
    SaveString(section, name, text.c_str());
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, const std::list<int>& values)
{
    SaveMultiString(section, name, FormatNumbers(values, L"%d"));
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, const std::vector<double>& values)
{
    SaveMultiString(section, name, FormatNumbers(values, L"%f"));
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, const std::list<std::wstring>& values)
{
    SaveMultiString(section, name, values);
}

void RegistryUtil::Save(const wchar_t* section, const wchar_t* name, const std::vector<std::wstring>& values)
{
    SaveMultiString(section, name, values);
}

bool RegistryUtil::Load(const wchar_t* section, const wchar_t* name, CString& text)
{
    std::wstring value;
    if (!Load(section, name, value)) return false;
    text = value.c_str();
    return true;
}

bool RegistryUtil::Load(const wchar_t* section, const wchar_t* name, std::wstring& text)
{
    return LoadString(HKEY_CURRENT_USER, SectionKey(section).c_str(), name, text);
}

bool RegistryUtil::Load(const wchar_t* section, const wchar_t* name, std::list<int>& values)
{
    std::list<std::wstring> texts;
    if (!LoadMultiString(section, name, texts)) return false;
    values.clear();
    for (const auto& text : texts) values.push_back(static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)));
    return true;
}

bool RegistryUtil::Load(const wchar_t* section, const wchar_t* name, std::vector<double>& values)
{
    std::vector<std::wstring> texts;
    if (!LoadMultiString(section, name, texts)) return false;
    values.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) values[i] = std::wcstod(texts[i].c_str(), nullptr);
    return true;
}

bool RegistryUtil::Load(const wchar_t* section, const wchar_t* name, std::list<std::wstring>& values)
{
    return LoadMultiString(section, name, values);
}

bool RegistryUtil::Load(const wchar_t* section, const wchar_t* name, std::vector<std::wstring>& values)
{
    return LoadMultiString(section, name, values);
}

void RegistryUtil::Clear(const wchar_t* section, const wchar_t* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, GetAccessMask(KEY_ALL_ACCESS), &handle) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueW(handle, name);
    RegCloseKey(handle);
}

void RegistryUtil::Clear(const wchar_t* section)
{
    RegDeleteKeyW(HKEY_CURRENT_USER, SectionKey(section).c_str());
}

bool RegistryUtil::LoadFromHKeyLocalMachine(const wchar_t* subKey, const wchar_t* name, std::wstring& text)
{
    return LoadString(HKEY_LOCAL_MACHINE, subKey, name, text);
}

}  // namespace Ky
