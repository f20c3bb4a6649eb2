#include <afx.h>

#include <filesystem>
#include <vector>

#include "kyfoundation/Path.h"
#include "windows.h"

namespace Ky {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

void EraseOneTrailingSeparator(std::wstring& path)
{
    if (!path.empty() && IsSeparator(path.back())) path.pop_back();
}

bool IsLink(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The find calls report a link with its target's attributes, so links are also asked for by name.
bool IsLink(const std::wstring& path)
{
    std::error_code error;
    return IsLink(GetFileAttributesW(path.c_str())) ||
           std::filesystem::is_symlink(std::filesystem::symlink_status(kywin32::ToFsPath(path), error));
}

bool IsDots(const wchar_t* name)
{
    return std::wstring_view(name) == L"." || std::wstring_view(name) == L"..";
}

}  // namespace

bool CreateDirectories(const std::wstring& path)
{
    std::wstring rest = path;
    EraseOneTrailingSeparator(rest);
    std::vector<std::wstring> missing;
    while (rest.size() >= 3 && _waccess(rest.c_str(), 0) != 0) {
        missing.push_back(rest);
        std::wstring folder, name;
        SplitFileName(rest, folder, name);
        rest = folder;
        EraseOneTrailingSeparator(rest);
    }
    bool created = true;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        created = CreateDirectoryW(it->c_str(), nullptr) != FALSE;
    return created;
}

bool RemoveDirectories(const std::wstring& path)
{
    if (path.empty()) return false;
    // A link is removed itself: what it points at lies outside the tree.
    std::wstring link = path;
    while (link.size() > 1 && IsSeparator(link.back())) link.pop_back();
    if (IsLink(link)) {
        return _wremove(link.c_str()) == 0;
    }
    std::wstring folder = path;
    if (!IsSeparator(folder.back()) && folder.back() != L':') folder += L'/';

    bool removedAll = true;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDots(entry.cFileName)) continue;
            const std::wstring child = folder + entry.cFileName;
            const bool isFolder =
                (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(entry.dwFileAttributes);
            if (!(isFolder ? RemoveDirectories(child) : _wremove(child.c_str()) == 0)) removedAll = false;
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) != FALSE && removedAll;
}

bool RemoveFiles(const std::wstring& path)
{
    constexpr std::size_t kBatch = 1000;
    std::wstring folder = path;
    if (folder.empty() || !IsSeparator(folder.back())) folder += L'/';
    for (;;) {
        std::vector<std::wstring> files;
        WIN32_FIND_DATAW entry;
        const HANDLE search = FindFirstFileW((folder + L"*.*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (IsDots(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
                files.push_back(folder + entry.cFileName);
            } while (files.size() < kBatch && FindNextFileW(search, &entry));
            FindClose(search);
        }
        for (const std::wstring& file : files) {
            try {
                CFile::Remove(file.c_str());
            } catch (CException* e) {
                e->Delete();
                return false;
            }
        }
        if (files.size() < kBatch) return true;
    }
}

}  // namespace Ky
