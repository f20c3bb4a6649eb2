#include "kywin32/Registry.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <unordered_map>

#include "RegistryHive.h"
#include "kywin32/SpecialFolder.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

using kywin32::detail::FoldCase;
using kywin32::detail::HiveData;
using kywin32::detail::HiveFile;
using kywin32::detail::RegistryKey;
using kywin32::detail::RegistryValue;

namespace {

struct OpenKey {
    bool machine;
    std::wstring path;  // below the hive's root
    REGSAM access;
};

std::string MachineRegistryFile()
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            const std::string file = dir + "/Orvane/registry.txt";
            if (::access(file.c_str(), R_OK) == 0) return file;
        }
        start = end + 1;
    }
    return {};
}

class Registry {
public:
    static Registry& Get()
    {
        static Registry* registry = new Registry;  // keys may be closed from static destructors
        return *registry;
    }

    // The hive file of the current user or of the machine (null: the machine has none).
    HiveFile* Hive(bool machine)
    {
        const std::string path = machine ? MachineRegistryFile() : kywin32::ToUtf8(kywin32::CurrentUserRegistryFile());
        if (path.empty()) return nullptr;
        std::lock_guard lock(mutex_);
        auto& file = files_[path];
        if (!file) file = std::make_unique<HiveFile>(path);
        return file.get();
    }

    HKEY Add(OpenKey key)
    {
        auto owned = std::make_unique<OpenKey>(std::move(key));
        HKEY handle = reinterpret_cast<HKEY>(owned.get());
        std::lock_guard lock(mutex_);
        keys_.emplace(handle, std::move(owned));
        return handle;
    }

    bool Remove(HKEY handle)
    {
        std::lock_guard lock(mutex_);
        return keys_.erase(handle) != 0;
    }

    // The open key behind a handle (predefined roots included); false for an invalid handle.
    bool Resolve(HKEY handle, OpenKey& key)
    {
        if (handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE) {
            key = {handle == HKEY_LOCAL_MACHINE, L"", KEY_ALL_ACCESS};
            return true;
        }
        std::lock_guard lock(mutex_);
        auto it = keys_.find(handle);
        if (it == keys_.end()) return false;
        key = *it->second;
        return true;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<HiveFile>> files_;
    std::unordered_map<HKEY, std::unique_ptr<OpenKey>> keys_;
};

// Joins a sub-key to a key path; false for a malformed sub-key.
bool JoinPath(const std::wstring& base, LPCWSTR subKey, std::wstring& path)
{
    std::wstring sub = subKey ? subKey : L"";
    if (!sub.empty() && sub[0] == L'\\') return false;
    while (!sub.empty() && sub.back() == L'\\') sub.pop_back();
    if (sub.find(L"\\\\") != std::wstring::npos || sub.find_first_of(L"\r\n") != std::wstring::npos) return false;
    path = base.empty() ? sub : (sub.empty() ? base : base + L"\\" + sub);
    return true;
}

const RegistryKey* FindKey(const HiveData& hive, const std::wstring& path)
{
    auto it = hive.keys.find(FoldCase(path));
    return it == hive.keys.end() ? nullptr : &it->second;
}

const RegistryValue* FindValue(const RegistryKey& key, LPCWSTR name)
{
    const std::wstring folded = FoldCase(name ? name : L"");
    for (const auto& value : key.values)
        if (FoldCase(value.name) == folded) return &value;
    return nullptr;
}

// Direct sub-keys in name order.
std::vector<const RegistryKey*> SubKeys(const HiveData& hive, const std::wstring& path)
{
    const std::wstring prefix = path.empty() ? L"" : FoldCase(path) + L"\\";
    std::vector<const RegistryKey*> children;
    for (auto it = hive.keys.lower_bound(prefix); it != hive.keys.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        if (it->first.size() == prefix.size()) continue;
        if (it->first.find(L'\\', prefix.size()) == std::wstring::npos) children.push_back(&it->second);
    }
    return children;
}

// Copies data with Windows' size protocol: the size is always reported, the data only when it fits.
LSTATUS CopyData(const std::vector<BYTE>& data, LPBYTE out, LPDWORD size)
{
    if (!size) return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(data.size());
    const DWORD available = *size;
    *size = needed;
    if (!out) return ERROR_SUCCESS;
    if (available < needed) return ERROR_MORE_DATA;
    if (needed) std::memcpy(out, data.data(), needed);
    return ERROR_SUCCESS;
}

LSTATUS CopyName(const std::wstring& name, LPWSTR out, LPDWORD length)
{
    if (!out || !length) return ERROR_INVALID_PARAMETER;
    if (*length <= name.size()) return ERROR_MORE_DATA;
    std::wmemcpy(out, name.c_str(), name.size() + 1);
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

std::shared_ptr<const HiveData> ReadHive(bool machine)
{
    HiveFile* file = Registry::Get().Hive(machine);
    return file ? file->Read() : std::make_shared<const HiveData>();
}

LSTATUS OpenOrCreate(HKEY parent, LPCWSTR subKey, REGSAM desired, PHKEY result, LPDWORD disposition, bool create)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (!Registry::Get().Resolve(parent, base)) return ERROR_INVALID_HANDLE;
    std::wstring path;
    if (!JoinPath(base.path, subKey, path)) return ERROR_BAD_PATHNAME;
    const REGSAM access = desired & ~static_cast<REGSAM>(KEY_WOW64_RES);
    auto hive = ReadHive(base.machine);
    const RegistryKey* existing = FindKey(*hive, path);
    if (existing) {
        if (base.machine && (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))) return ERROR_ACCESS_DENIED;
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        *result = Registry::Get().Add({base.machine, existing->path, access});
        return ERROR_SUCCESS;
    }
    if (!create) return ERROR_FILE_NOT_FOUND;
    if (base.machine) return ERROR_ACCESS_DENIED;
    DWORD outcome = REG_OPENED_EXISTING_KEY;
    std::wstring stored = path;
    const LSTATUS status = Registry::Get().Hive(false)->Modify([&](HiveData& data, bool& changed) -> LSTATUS {
        std::size_t slash = 0;
        for (;;) {
            slash = path.find(L'\\', slash);
            const std::wstring prefix = path.substr(0, slash);
            auto& key = data.keys[FoldCase(prefix)];
            if (key.path.empty() && !prefix.empty()) {
                key.path = prefix;
                changed = true;
                outcome = REG_CREATED_NEW_KEY;
            }
            if (slash == std::wstring::npos) {
                stored = key.path;
                return ERROR_SUCCESS;
            }
            ++slash;
        }
    });
    if (status != ERROR_SUCCESS) return status;
    if (disposition) *disposition = outcome;
    *result = Registry::Get().Add({false, stored, access});
    return ERROR_SUCCESS;
}

// Changes the current user's key behind `handle`: ERROR_ACCESS_DENIED for the machine, ERROR_KEY_DELETED when gone.
LSTATUS ModifyKey(HKEY handle, REGSAM needed, const std::function<LSTATUS(HiveData&, RegistryKey&, bool&)>& change)
{
    OpenKey key;
    if (!Registry::Get().Resolve(handle, key)) return ERROR_INVALID_HANDLE;
    if (key.machine || (key.access & needed) != needed) return ERROR_ACCESS_DENIED;
    return Registry::Get().Hive(false)->Modify([&](HiveData& data, bool& changed) -> LSTATUS {
        auto it = data.keys.find(FoldCase(key.path));
        if (it == data.keys.end()) return ERROR_KEY_DELETED;
        return change(data, it->second, changed);
    });
}

// Reads the key behind `handle`.
LSTATUS ReadKey(HKEY handle, const std::function<LSTATUS(const HiveData&, const RegistryKey&)>& read)
{
    OpenKey key;
    if (!Registry::Get().Resolve(handle, key)) return ERROR_INVALID_HANDLE;
    auto hive = ReadHive(key.machine);
    const RegistryKey* found = FindKey(*hive, key.path);
    if (!found) return key.path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    return read(*hive, *found);
}

}  // namespace

namespace kywin32 {

std::wstring CurrentUserRegistryFile()
{
    return SpecialFolder(CSIDL_APPDATA) + L"/Orvane/registry.txt";
}

}  // namespace kywin32

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition)
{
    return OpenOrCreate(key, subKey, desired, result, disposition, true);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    return OpenOrCreate(key, subKey, desired, result, nullptr, false);
}

LSTATUS RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS)
        return ERROR_SUCCESS;
    return Registry::Get().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return ReadKey(key, [&](const HiveData&, const RegistryKey& found) -> LSTATUS {
        const RegistryValue* value = FindValue(found, valueName);
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (type) *type = value->type;
        return CopyData(value->data, data, dataSize);
    });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    return ModifyKey(key, KEY_SET_VALUE, [&](HiveData&, RegistryKey& found, bool& changed) -> LSTATUS {
        RegistryValue* value = const_cast<RegistryValue*>(FindValue(found, valueName));
        if (!value) value = &found.values.emplace_back(RegistryValue{valueName ? valueName : L"", 0, {}});
        value->type = type;
        value->data.assign(data, data + dataSize);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    return ModifyKey(key, KEY_SET_VALUE, [&](HiveData&, RegistryKey& found, bool& changed) -> LSTATUS {
        const RegistryValue* value = FindValue(found, valueName);
        if (!value) return ERROR_FILE_NOT_FOUND;
        found.values.erase(found.values.begin() + (value - found.values.data()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM, DWORD)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    OpenKey base;
    if (!Registry::Get().Resolve(key, base)) return ERROR_INVALID_HANDLE;
    std::wstring path;
    if (!JoinPath(base.path, subKey, path)) return ERROR_BAD_PATHNAME;
    if (base.machine) return FindKey(*ReadHive(true), path) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (path.empty()) return ERROR_ACCESS_DENIED;  // the hive's root
    return Registry::Get().Hive(false)->Modify([&](HiveData& data, bool& changed) -> LSTATUS {
        auto it = data.keys.find(FoldCase(path));
        if (it == data.keys.end()) return ERROR_FILE_NOT_FOUND;
        if (!SubKeys(data, it->second.path).empty()) return ERROR_ACCESS_DENIED;
        data.keys.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    return RegDeleteKeyExW(key, subKey, 0, 0);
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                      LPDWORD classLength, LPFILETIME lastWriteTime)
{
    return ReadKey(key, [&](const HiveData& hive, const RegistryKey& found) -> LSTATUS {
        const auto children = SubKeys(hive, found.path);
        if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
        const std::wstring& path = children[index]->path;
        const auto slash = path.find_last_of(L'\\');
        const std::wstring leaf = slash == std::wstring::npos ? path : path.substr(slash + 1);
        const LSTATUS status = CopyName(leaf, name, nameLength);
        if (status != ERROR_SUCCESS) return status;
        if (keyClass && classLength && *classLength) keyClass[0] = L'\0';
        if (classLength) *classLength = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{};
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    return ReadKey(key, [&](const HiveData&, const RegistryKey& found) -> LSTATUS {
        if (index >= found.values.size()) return ERROR_NO_MORE_ITEMS;
        const RegistryValue& value = found.values[index];
        const LSTATUS status = CopyName(value.name, valueName, valueNameLength);
        if (status != ERROR_SUCCESS) return status;
        if (type) *type = value.type;
        return CopyData(value.data, data, dataSize);
    });
}
