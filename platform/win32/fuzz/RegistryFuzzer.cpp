// libFuzzer target: any bytes as the user's registry file, read back through the registry calls a program makes.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "windows.h"

namespace {

std::string g_file;

// Every key below `key`, with every value's name, type and data.
void Walk(HKEY key, int depth)
{
    if (depth > 8) return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        BYTE small[16];
        DWORD size = sizeof(small);
        LSTATUS rc = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, small, &size);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
        DWORD needed = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &needed) == ERROR_SUCCESS) {
            std::vector<BYTE> data(needed + 1);
            DWORD got = needed;
            RegQueryValueExW(key, name, nullptr, &type, data.data(), &got);
        }
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        LSTATUS rc = RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ky-fuzz-registry-XXXXXX";
    char* folder = mkdtemp(pattern.data());
    if (!folder) return 0;
    setenv("XDG_CONFIG_HOME", folder, 1);
    std::filesystem::create_directories(std::string(folder) + "/Orvane");
    g_file = std::string(folder) + "/Orvane/registry.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static long long generation = 0;
    FILE* fp = std::fopen(g_file.c_str(), "wb");
    if (!fp) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    // A new modification time each round: the registry re-reads a file that changed.
    const timespec times[2] = {{0, UTIME_OMIT}, {++generation, 0}};
    utimensat(AT_FDCWD, g_file.c_str(), times, 0);
    Walk(HKEY_CURRENT_USER, 0);
    // A damaged file is kept aside once; the copies are not this harness's business.
    const std::filesystem::path folder = std::filesystem::path(g_file).parent_path();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind("registry.txt.damaged-", 0) == 0)
            std::filesystem::remove(entry.path(), ec);
    return 0;
}
