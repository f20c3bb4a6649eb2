#pragma once
// Special folders by the XDG rules: application data = $XDG_CONFIG_HOME (~/.config), local application data =
// $XDG_DATA_HOME (~/.local/share), desktop and documents = $XDG_DESKTOP_DIR / $XDG_DOCUMENTS_DIR or user-dirs.dirs,
// else the home folder. Paths have no trailing '/'.
#include <string>

#include "kywin32/WinTypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0

// `path` holds MAX_PATH characters.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
// $TMPDIR or /tmp, with a trailing '/'. The length without the NUL, or the size needed (with it) when too short.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

namespace kywin32 {
// The folder of a CSIDL, empty for one not known here.
std::wstring SpecialFolder(int csidl);
// <runtime folder>: $XDG_RUNTIME_DIR/Orvane, or /tmp/Orvane-<uid>; made 0700 and checked to be ours. Empty on failure.
std::string RuntimeFolder();
}  // namespace kywin32
