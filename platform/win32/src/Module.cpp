#include "kywin32/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "ModuleList.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

namespace kywin32::detail {

std::vector<LoadedModule> LoadedModules()
{
    std::vector<LoadedModule> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& list = *static_cast<std::vector<LoadedModule>*>(data);
            const bool program = list.empty();
            if (!program && (!info->dlpi_name || info->dlpi_name[0] != '/')) return 0;  // the vDSO
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
                const void* segment = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                HMODULE handle = KyModuleFromAddress(segment);
                if (handle) list.push_back({handle, program ? ProgramPath() : std::string(info->dlpi_name)});
                break;
            }
            return 0;
        },
        &modules);
    return modules;
}

HMODULE ProgramModule()
{
    static const HMODULE program = KyModuleFromAddress(reinterpret_cast<const void*>(getauxval(AT_ENTRY)));
    return program;
}

std::string ProgramPath()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string ModulePath(HMODULE module)
{
    if (!module || module == ProgramModule()) return ProgramPath();
    for (const auto& loaded : LoadedModules())
        if (loaded.handle == module) return loaded.path;
    return {};
}

}  // namespace kywin32::detail

using namespace kywin32::detail;

namespace {

// Libraries opened by LoadLibraryExW: the dlopen handle and how often it was opened.
struct OpenedLibrary {
    void* handle;
    int count;
};
std::mutex openedMutex;
std::map<HMODULE, OpenedLibrary>& Opened()
{
    static std::map<HMODULE, OpenedLibrary> opened;
    return opened;
}

// A dlopen handle of a loaded module without changing its reference count for long.
void* DlHandle(HMODULE module, bool& temporary)
{
    temporary = false;
    {
        std::lock_guard lock(openedMutex);
        auto it = Opened().find(module);
        if (it != Opened().end()) return it->second.handle;
    }
    if (!module || module == ProgramModule()) return dlopen(nullptr, RTLD_LAZY);
    const std::string path = ModulePath(module);
    if (path.empty()) return nullptr;
    temporary = true;
    return dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

}  // namespace

HMODULE KyModuleFromAddress(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    const std::string path = ModulePath(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::wstring wide = kywin32::FromUtf8(path);
    if (size == 0 || !fileName) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (wide.size() >= size) {
        std::wmemcpy(fileName, wide.data(), size - 1);
        fileName[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(fileName, wide.c_str(), wide.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName) return ProgramModule();
    const std::string name = kywin32::ToUtf8(moduleName);
    const bool byPath = name.find('/') != std::string::npos;
    for (const auto& loaded : LoadedModules()) {
        const std::string candidate = byPath ? loaded.path : std::filesystem::path(loaded.path).filename().string();
        if (candidate == name) return loaded.handle;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::filesystem::path path = kywin32::ToFsPath(fileName);
    if (path.is_relative()) {
        // Like Windows, a bare name is looked for beside the program first.
        path = (path.has_parent_path() ? std::filesystem::current_path()
                                       : std::filesystem::path(ProgramPath()).parent_path()) /
               path;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    link_map* map = nullptr;
    HMODULE module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) module = KyModuleFromAddress(map->l_ld);
    if (!module) {
        dlclose(handle);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::lock_guard lock(openedMutex);
    auto [it, inserted] = Opened().try_emplace(module, OpenedLibrary{handle, 0});
    if (!inserted) dlclose(handle);  // the first handle stands for all
    ++it->second.count;
    return module;
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    return LoadLibraryExW(fileName, nullptr, 0);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (!procName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool temporary = false;
    void* handle = DlHandle(module, temporary);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(handle, procName);
    if (temporary || !module || module == ProgramModule()) dlclose(handle);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc;
    static_assert(sizeof(proc) == sizeof(symbol));
    std::memcpy(&proc, &symbol, sizeof(proc));
    return proc;
}

BOOL FreeLibrary(HMODULE module)
{
    void* handle = nullptr;
    {
        std::lock_guard lock(openedMutex);
        auto it = Opened().find(module);
        if (it == Opened().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second.count == 0) {
            handle = it->second.handle;
            Opened().erase(it);
        }
    }
    if (handle) dlclose(handle);
    return TRUE;
}
