/*
 * Implements the shell path functions for '/'-separated paths. Combining, appending and relating
 * paths work on text alone: they split it into parts, resolve "." and "..", and write the result
 * through Store, which enforces MAX_PATH. The two existence tests are the ones that ask the file
 * system. The remaining functions cut the caller's buffer in place or return a pointer into it, so
 * their results live as long as that buffer.
 */
#include "kywin32/ShellPath.h"

#include <sys/stat.h>

#include <cwchar>
#include <string>
#include <vector>

#include "kywin32/FileApi.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

namespace {

// Empty parts are dropped, so "/a//b/" gives "a" and "b". After the last part `start` becomes size
// + 1, which ends the loop.
std::vector<std::wstring> Parts(std::wstring_view path)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L'/', start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Removes "." and resolves ".." against the part before it; ".." at the root stays at the root.
std::wstring Canonical(std::wstring_view path)
{
    const bool absolute = !path.empty() && path[0] == L'/';
    std::vector<std::wstring> out;
    for (auto& part : Parts(path)) {
        if (part == L".") continue;
        if (part == L"..") {
            // A relative path keeps leading ".." parts, as nothing is known to cancel them:
            // "../../a" stays as it is, "a/../b" becomes "b", and "/../a" becomes "/a".
            if (!out.empty() && out.back() != L"..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
            continue;
        }
        out.push_back(std::move(part));
    }
    std::wstring result = absolute ? L"/" : L"";
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i) result += L'/';
        result += out[i];
    }
    return result;
}

// `dest` must have room for MAX_PATH characters including the terminator, so the longest text
// stored is MAX_PATH - 1. Longer text leaves `dest` empty.
BOOL Store(LPWSTR dest, const std::wstring& text)
{
    if (text.size() >= MAX_PATH) {
        dest[0] = L'\0';
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    std::wmemcpy(dest, text.c_str(), text.size() + 1);
    return TRUE;
}

}  // namespace

// `dest` may be the same buffer as `dir`, because the path is built in a separate string before
// `dest` is written. PathAppendW relies on this.
LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file)
{
    if (!dest) return nullptr;
    if (!dir && !file) {
        dest[0] = L'\0';
        return nullptr;
    }
    std::wstring joined;
    // An absolute `file` replaces `dir` altogether.
    if (file && file[0] == L'/')
        joined = file;
    else {
        joined = dir ? dir : L"";
        if (file && *file) {
            if (!joined.empty() && joined.back() != L'/') joined += L'/';
            joined += file;
        }
    }
    return Store(dest, Canonical(joined)) ? dest : nullptr;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more)
{
    if (!path || !more) return FALSE;
    // A leading separator on `more` does not make it absolute here, as on Windows.
    while (*more == L'/') ++more;
    return PathCombineW(path, path, more) ? TRUE : FALSE;
}

BOOL PathFileExistsW(LPCWSTR path)
{
    if (!path || !*path) return FALSE;
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as missing.
    return ::stat(kywin32::ToUtf8(path).c_str(), &st) == 0 ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(LPCWSTR path)
{
    const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    // Success is the attribute bit, not TRUE; test the result for non-zero.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY
                                                                                            : FALSE;
}

BOOL PathIsRelativeW(LPCWSTR path)
{
    return !path || path[0] != L'/';
}

// From the file "/a/b/f.txt" to "/a/c/d": the file name is dropped, "a" is common, "b" costs one
// "..", and the result is "../c/d". Mixing an absolute and a relative path fails with `path` left
// empty.
BOOL PathRelativePathToW(LPWSTR path, LPCWSTR from, DWORD attrFrom, LPCWSTR to, DWORD)
{
    if (!path || !from || !to) return FALSE;
    path[0] = L'\0';
    if ((from[0] == L'/') != (to[0] == L'/')) return FALSE;
    std::vector<std::wstring> fromParts = Parts(Canonical(from));
    std::vector<std::wstring> toParts = Parts(Canonical(to));
    // The walk starts in a folder, so a file's own name must not cost a "..".
    if (!(attrFrom & FILE_ATTRIBUTE_DIRECTORY) && !fromParts.empty()) fromParts.pop_back();
    std::size_t common = 0;
    while (common < fromParts.size() && common < toParts.size() && fromParts[common] == toParts[common]) ++common;
    std::wstring result;
    for (std::size_t i = common; i < fromParts.size(); ++i) result += result.empty() ? L".." : L"/..";
    // With nothing to climb the result starts with ".", as in "./x".
    if (result.empty()) result = L".";
    for (std::size_t i = common; i < toParts.size(); ++i) result += L"/" + toParts[i];
    return Store(path, result);
}

// "/a/b" becomes "/a", "/a" becomes "/", and "name" becomes empty. "/" has nothing to remove and
// returns FALSE.
BOOL PathRemoveFileSpecW(LPWSTR path)
{
    if (!path || !*path) return FALSE;
    const std::size_t length = std::wcslen(path);
    wchar_t* slash = std::wcsrchr(path, L'/');
    if (!slash) {
        path[0] = L'\0';
        return TRUE;
    }
    if (slash == path) {
        // Keep the root.
        if (length == 1) return FALSE;
        path[1] = L'\0';
        return TRUE;
    }
    *slash = L'\0';
    return TRUE;
}

LPWSTR PathFindExtensionW(LPCWSTR path)
{
    if (!path) return nullptr;
    const wchar_t* dot = nullptr;
    const wchar_t* p = path;
    // A slash or space cancels an earlier dot, so "a.b/c" has no extension and "x.tar.gz" has
    // ".gz". Without one the result points at the terminator, not null.
    for (; *p; ++p) {
        if (*p == L'/' || *p == L' ')
            dot = nullptr;
        else if (*p == L'.')
            dot = p;
    }
    return const_cast<LPWSTR>(dot ? dot : p);
}

LPWSTR PathFindFileNameW(LPCWSTR path)
{
    if (!path) return nullptr;
    const wchar_t* name = path;
    // A slash with nothing but another slash or the end after it starts no name, so "/a/b/" gives
    // "b/".
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'/' && p[1] && p[1] != L'/') name = p + 1;
    return const_cast<LPWSTR>(name);
}
