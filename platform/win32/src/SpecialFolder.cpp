/*
 * Finds the user's folders from XDG variables, the user-dirs.dirs file and the password database,
 * and offers them through the Win32 folder calls. SpecialFolder maps a CSIDL to a path without
 * creating it; SHGetFolderPathW adds the length check and optional creation. RuntimeFolder is
 * separate: it creates a private per-user folder and returns it only after checking its type,
 * owner and permissions. An empty string means there is no folder, so callers must test for it.
 */
#include "kywin32/SpecialFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>

#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

namespace {

// Unset, empty and relative values all come back as an empty string, so callers need a single
// test.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // XDG: relative paths are invalid and ignored.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// Falls back from HOME to the password database and then to "/", so the result is never left
// undecided.
std::string Home()
{
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// `underHome` is added to the home folder alone; a value from the variable is taken whole.
std::string XdgOr(const char* variable, const char* underHome)
{
    std::string value = Environment(variable);
    return value.empty() ? Home() + underHome : value;
}

// XDG_<NAME>_DIR from the environment, else from user-dirs.dirs, else the home folder.
std::string UserDir(const char* variable)
{
    std::string value = Environment(variable);
    if (!value.empty()) return value;
    std::ifstream dirs(XdgOr("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
    const std::string prefix = std::string(variable) + "=\"";
    for (std::string line; std::getline(dirs, line);) {
        // The prefix match comes first and guarantees a non-empty line, which back() needs.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"') continue;
        // With HOME as /home/u, the line XDG_DESKTOP_DIR="$HOME/Desk" yields $HOME/Desk here and
        // /home/u/Desk below.
        std::string path = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (path.compare(0, 5, "$HOME") == 0) path = Home() + path.substr(5);
        // A value that is still not absolute is passed over, and the search goes on with later
        // lines.
        if (!path.empty() && path[0] == '/') return path;
    }
    return Home();
}

// Stops at one character, so "/" survives.
std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

namespace kywin32 {

std::wstring SpecialFolder(int csidl)
{
    std::string path;
    // Flag bits such as CSIDL_FLAG_CREATE are masked off, as they do not select a folder.
    switch (csidl & ~CSIDL_FLAG_MASK) {
        case CSIDL_APPDATA:
            path = XdgOr("XDG_CONFIG_HOME", "/.config");
            break;
        case CSIDL_LOCAL_APPDATA:
            path = XdgOr("XDG_DATA_HOME", "/.local/share");
            break;
        case CSIDL_COMMON_APPDATA:
            path = "/etc/xdg";
            break;
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
            path = UserDir("XDG_DESKTOP_DIR");
            break;
        case CSIDL_PERSONAL:
            path = UserDir("XDG_DOCUMENTS_DIR");
            break;
        case CSIDL_PROFILE:
            path = Home();
            break;
        default:
            return {};
    }
    return FromUtf8(Trimmed(path));
}

// Returns a folder that belongs to the user and is closed to others, or an empty string on
// failure.
std::string RuntimeFolder()
{
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime.empty() ? "/tmp/Orvane-" + std::to_string(getuid()) : Trimmed(runtime) + "/Orvane";
    // EEXIST is accepted because whatever is there is examined next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // Someone else's folder (or a link planted in /tmp) must not be used.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    // An existing folder open to group or others is narrowed to 0700; if that fails, it is not
    // used.
    if ((st.st_mode & 077) && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

}  // namespace kywin32

// `path` must hold MAX_PATH characters. It is emptied first, so a failure leaves an empty string.
HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path)
{
    if (!path) return E_INVALIDARG;
    path[0] = L'\0';
    const std::wstring folder = kywin32::SpecialFolder(csidl);
    if (folder.empty()) return E_INVALIDARG;
    if (folder.size() >= MAX_PATH) return E_FAIL;
    // Creation includes missing parents and comes after the length check, so an unusable path
    // creates nothing.
    if (csidl & CSIDL_FLAG_CREATE) {
        std::error_code ec;
        std::filesystem::create_directories(kywin32::ToFsPath(folder), ec);
        if (ec) return E_FAIL;
    }
    std::wmemcpy(path, folder.c_str(), folder.size() + 1);
    return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create)
{
    return SUCCEEDED(SHGetFolderPathW(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path)) ? TRUE
                                                                                                          : FALSE;
}

// The result ends in a slash. For "/tmp/" a buffer of 6 is needed: a smaller or null one returns 6
// with the terminator, a successful call returns 5 without it.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    std::string folder = Environment("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    folder = Trimmed(folder);
    if (folder.back() != '/') folder += '/';
    const std::wstring wide = kywin32::FromUtf8(folder);
    const DWORD needed = static_cast<DWORD>(wide.size() + 1);
    if (!buffer || bufferLength < needed) return needed;
    std::wmemcpy(buffer, wide.c_str(), needed);
    return needed - 1;
}
