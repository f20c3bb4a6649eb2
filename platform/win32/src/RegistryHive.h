#pragma once
// A registry hive in memory, its text form, and the file that holds it.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kywin32/WinTypes.h"

namespace kywin32::detail {

struct RegistryValue {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKey {
    std::wstring path;                  // as first created, parts joined by '\'
    std::vector<RegistryValue> values;  // in the order they were first set
};

// Keys by their case-folded path; the root is "".
struct HiveData {
    std::map<std::wstring, RegistryKey> keys;
    HiveData() { keys[L""] = RegistryKey{}; }
};

std::wstring FoldCase(std::wstring_view text);

// The text form: "[key path]" lines, each followed by "\"name\"=type:data" lines.
std::string FormatHive(const HiveData& hive);
// Fills `hive` with every line that parses; false when some did not (the file is damaged).
bool ParseHive(std::string_view text, HiveData& hive);

// A hive file shared by processes: changes are made under an exclusive lock on a lock file, written to a temporary
// file and renamed over the old one, so concurrent writers do not lose each other's values. A damaged file is
// copied aside and reported once; its readable lines stay in use.
class HiveFile {
public:
    explicit HiveFile(std::string path);

    // The current contents (re-read when the file changed).
    std::shared_ptr<const HiveData> Read();
    // Applies `change` to the latest contents under the lock; writes them when it returns ERROR_SUCCESS and sets
    // `changed`. The result is the change's status or a write error.
    LSTATUS Modify(const std::function<LSTATUS(HiveData&, bool& changed)>& change);

    const std::string& Path() const { return path_; }

private:
    struct Identity {
        unsigned long long device = 0, inode = 0, size = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    // Reads and parses the file; `identity` is that of what was read (all zero when absent).
    std::shared_ptr<HiveData> Load(Identity& identity);
    void KeepDamagedCopy(const std::string& bytes, const Identity& identity);

    std::string path_;
    std::mutex mutex_;
    std::shared_ptr<const HiveData> cached_;
    Identity cachedIdentity_;
    bool reported_ = false;
    std::set<std::string> damagedVersions_;
};

}  // namespace kywin32::detail
