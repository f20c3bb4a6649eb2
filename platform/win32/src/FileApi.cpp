#include "kywin32/FileApi.h"

#include <io.h>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

#include "ErrnoMapping.h"
#include "KernelObject.h"
#include "kyfoundation/RegularFileOpen.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

using kywin32::ToUtf8;
using kywin32::detail::ErrorFromErrno;
using kywin32::detail::FailFromErrno;

namespace {

bool CheckName(LPCWSTR name)
{
    if (name && *name) return true;
    SetLastError(name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return false;
}

// 100-nanosecond intervals since 1601, as FILETIME counts.
FILETIME FileTimeOf(const timespec& t)
{
    constexpr unsigned long long kEpochDifference = 116444736000000000ULL;
    const unsigned long long value = kEpochDifference + static_cast<unsigned long long>(t.tv_sec) * 10000000ULL +
                                     static_cast<unsigned long long>(t.tv_nsec) / 100;
    return {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

DWORD AttributesOf(const struct stat& st, const std::string& name)
{
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(st.st_mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    else
        attributes |= FILE_ATTRIBUTE_DEVICE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class FindSearch : public kywin32::detail::KernelObject {
public:
    FindSearch(DIR* dir, std::string pattern) : dir_(dir), pattern_(std::move(pattern)) {}
    ~FindSearch() override { closedir(dir_); }

    // The next matching entry; false (ERROR_NO_MORE_FILES) at the end.
    bool Next(WIN32_FIND_DATAW& data)
    {
        while (dirent* entry = readdir(dir_)) {
            const std::string name = entry->d_name;
            if (!Matches(name)) continue;
            const std::wstring wide = kywin32::FromUtf8(name);
            if (wide.size() >= MAX_PATH) continue;
            struct stat st {};
            if (fstatat(dirfd(dir_), entry->d_name, &st, 0) != 0 &&
                fstatat(dirfd(dir_), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // vanished meanwhile
            data = WIN32_FIND_DATAW{};
            data.dwFileAttributes = AttributesOf(st, name);
            data.ftCreationTime = FileTimeOf(st.st_ctim);
            data.ftLastAccessTime = FileTimeOf(st.st_atim);
            data.ftLastWriteTime = FileTimeOf(st.st_mtim);
            if (!S_ISDIR(st.st_mode)) {
                const auto size = static_cast<unsigned long long>(st.st_size);
                data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
                data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
            }
            std::wmemcpy(data.cFileName, wide.c_str(), wide.size() + 1);
            return true;
        }
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }

private:
    bool Matches(const std::string& name) const
    {
        if (fnmatch(pattern_.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0) return true;
        // "x.*" also matches "x", as on Windows.
        if (pattern_.size() >= 2 && pattern_.compare(pattern_.size() - 2, 2, ".*") == 0) {
            const std::string stem = pattern_.substr(0, pattern_.size() - 2);
            return fnmatch(stem.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
        }
        return false;
    }

    DIR* dir_;
    std::string pattern_;
};

// Copies `from` into `to` through a temporary file in the target's folder.
BOOL CopyFileThroughTemporary(const std::string& from, const std::string& to, bool failIfExists)
{
    // A part file a parts list names may be a FIFO: its open must not wait for a writer.
    const int in = Ky::OpenRegularFile(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FailFromErrno(from);
    struct stat st {};
    if (fstat(in, &st) != 0) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (failIfExists && ::access(to.c_str(), F_OK) == 0) {
        ::close(in);
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    const auto slash = to.find_last_of('/');
    std::string temporary = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".kycopy-XXXXXX";
    const int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        SetLastError(ErrorFromErrno(error, to));
        return FALSE;
    }
    bool ok = true;
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false, error = errno;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                ok = false, error = errno;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (ok) {
        fchmod(out, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    if (::close(out) != 0 && ok) ok = false, error = errno;
    if (ok) {
        if (failIfExists) {
            // link() refuses an existing target atomically.
            if (::link(temporary.c_str(), to.c_str()) != 0) ok = false, error = errno;
        } else if (::rename(temporary.c_str(), to.c_str()) != 0) {
            ok = false, error = errno;
        }
    }
    ::unlink(temporary.c_str());
    if (!ok) {
        SetLastError(error == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error, to));
        return FALSE;
    }
    return TRUE;
}

// The C run-time's mode without the letters only Windows knows ("t", "N", "S", "R", "T", "D", "c", "n", ",ccs=").
std::string PosixMode(const wchar_t* mode)
{
    std::string out;
    for (const wchar_t* p = mode; *p && *p != L','; ++p) {
        if (*p == L'r' || *p == L'w' || *p == L'a' || *p == L'+' || *p == L'b' || *p == L'x')
            out += static_cast<char>(*p);
    }
    out += 'e';  // close on exec: no stream leaks into spawned programs
    return out;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    if (!CheckName(fileName)) return INVALID_FILE_ATTRIBUTES;
    const std::string path = ToUtf8(fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        FailFromErrno(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, BaseName(path));
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    if (!CheckName(pathName)) return FALSE;
    const std::string path = ToUtf8(pathName);
    return ::mkdir(path.c_str(), 0777) == 0 ? TRUE : FailFromErrno(path);
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    if (!CheckName(pathName)) return FALSE;
    const std::string path = ToUtf8(pathName);
    if (::rmdir(path.c_str()) == 0) return TRUE;
    if (errno == ENOTDIR) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    return FailFromErrno(path);
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    if (!CheckName(fileName)) return FALSE;
    const std::string path = ToUtf8(fileName);
    return ::unlink(path.c_str()) == 0 ? TRUE : FailFromErrno(path);
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    if (!CheckName(existingFileName) || !CheckName(newFileName)) return FALSE;
    return CopyFileThroughTemporary(ToUtf8(existingFileName), ToUtf8(newFileName), failIfExists != FALSE);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    if (!CheckName(existingFileName) || !CheckName(newFileName)) return FALSE;
    const std::string from = ToUtf8(existingFileName);
    const std::string to = ToUtf8(newFileName);
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return FailFromErrno(from);
    const int rc = replace && !S_ISDIR(st.st_mode)
                       ? ::rename(from.c_str(), to.c_str())
                       : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc == 0) return TRUE;
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
        if (!CopyFileThroughTemporary(from, to, !replace)) return FALSE;
        ::unlink(from.c_str());
        return TRUE;
    }
    if (errno == EEXIST || (errno == ENOTEMPTY && !replace)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return FailFromErrno(to);
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData)
{
    if (!fileName || !findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = ToUtf8(fileName);
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, folder));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_unique<FindSearch>(dir, pattern);
    if (!search->Next(*findFileData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return kywin32::detail::MakeHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData)
{
    auto* search = kywin32::detail::ObjectOf<FindSearch>(findFile);
    if (!search || !findFileData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return search->Next(*findFileData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE findFile)
{
    if (!kywin32::detail::ObjectOf<FindSearch>(findFile) || !kywin32::detail::DestroyHandle(findFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int _waccess(const wchar_t* path, int mode)
{
    if (!path || (mode & ~6)) {
        errno = EINVAL;
        return -1;
    }
    int posixMode = F_OK;
    if (mode & 2) posixMode |= W_OK;
    if (mode & 4) posixMode |= R_OK;
    return ::access(ToUtf8(path).c_str(), posixMode) == 0 ? 0 : -1;
}

int _wremove(const wchar_t* path)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // The C run-time's remove deletes files only.
    return ::unlink(ToUtf8(path).c_str());
}

int _wrename(const wchar_t* oldName, const wchar_t* newName)
{
    if (!oldName || !newName) {
        errno = EINVAL;
        return -1;
    }
    // Windows' rename refuses an existing target.
    return ::renameat2(AT_FDCWD, ToUtf8(oldName).c_str(), AT_FDCWD, ToUtf8(newName).c_str(), RENAME_NOREPLACE);
}

errno_t _wfopen_s(FILE** stream, const wchar_t* fileName, const wchar_t* mode)
{
    if (!stream) return EINVAL;
    *stream = nullptr;
    if (!fileName || !mode || !*mode) return EINVAL;
    FILE* file = Ky::OpenRegularStream(ToUtf8(fileName).c_str(), PosixMode(mode).c_str());
    if (!file) return errno;
    *stream = file;
    return 0;
}

FILE* _wfopen(const wchar_t* fileName, const wchar_t* mode)
{
    FILE* file = nullptr;
    const errno_t error = _wfopen_s(&file, fileName, mode);
    if (error) errno = error;
    return file;
}

FILE* _wfsopen(const wchar_t* fileName, const wchar_t* mode, int)
{
    return _wfopen(fileName, mode);
}

int _fileno(FILE* stream)
{
    return stream ? ::fileno(stream) : -1;
}

errno_t _chsize_s(int fd, long long size)
{
    if (size < 0) return EINVAL;
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}
