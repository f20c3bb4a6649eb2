/*
 * Implements the file class on POSIX descriptors while keeping Windows-style open flags, share
 * modes and error causes. Open translates the flags, takes an advisory lock for the share mode and
 * only then truncates, and it stores the handle only once everything has succeeded. Reading,
 * writing and positioning fetch the descriptor through one check that throws for a closed file.
 * Close reports errors and Abort drops them, but both leave the object closed and ready for
 * another Open.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "TextConvert.h"
#include "afxfile.h"
#include "kyfoundation/RegularFileOpen.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The descriptor number itself is carried in the pointer-sized handle. Descriptor 0 therefore
// gives a null handle that is valid, and closed files must be recognised by hFileNull, not by
// null.
HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
}

// Makes the name absolute and resolves "." and ".." by text alone, so "/a/b/../c" becomes "/a/c"
// without looking at links. If the current directory cannot be determined, the path stays as
// given. Open uses this only as the stored and reported name.
CString FullPath(LPCWSTR path)
{
    std::error_code ec;
    const std::filesystem::path p(KyAfx::PathToNative(path));
    const std::filesystem::path full = std::filesystem::absolute(p, ec);
    return KyAfx::PathFromNative((ec ? p : full.lexically_normal()).string()).c_str();
}

// The cause of a failed open: a missing folder is a bad path, as on Windows.
int OpenFailureCause(int error, const std::string& path)
{
    if (error == ENOENT) {
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        // A bare file name has no parent part and stays fileNotFound; "/tmp/none/x" gives badPath
        // when "/tmp/none" is not a directory.
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return CFileException::badPath;
    }
    return CFileException::OsErrorToException(error);
}

void Report(CFileException* pError, int cause, int error, const CString& name)
{
    if (!pError) return;
    pError->m_cause = cause;
    pError->m_lOsError = error;
    pError->m_strFileName = name;
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Collects the failure in a local object and throws a new one on the heap, since the local ends
// with this call.
CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags) : CFile()
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// NOLINTNEXTLINE(bugprone-exception-escape): the file errors of Close are caught; only an allocation failure is left.
CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete) {
        // A destructor must not let an exception out, or the program ends, so errors from closing
        // are swallowed and the exception object is freed.
        try {
            CFile::Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

int CFile::Descriptor() const
{
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    return static_cast<int>(reinterpret_cast<intptr_t>(m_hFile));
}

void CFile::ThrowErrno(int error) const
{
    CFileException::ThrowOsError(error, m_strFileName);
}

BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Reopening drops the current file first, without reporting its close errors; if the new open
    // then fails, the object is left closed.
    if (m_hFile != hFileNull) Abort();
    if (!lpszFileName || !*lpszFileName) {
        Report(pError, CFileException::badPath, ENOENT, CString());
        return FALSE;
    }
    const CString name = FullPath(lpszFileName);
    const std::string path = KyAfx::PathToNative(lpszFileName);
    int flags = O_CLOEXEC;
    // The low two bits hold the access mode; anything that is not write or read-write opens for
    // reading.
    switch (nOpenFlags & 3) {
        case modeWrite:
            flags |= O_WRONLY;
            break;
        case modeReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
    }
    if (nOpenFlags & modeCreate) flags |= O_CREAT | ((nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);
    // Truncation waits until the share lock is held, so a refused open changes nothing.
    const bool truncate = (flags & O_TRUNC) != 0;
    const int fd = Ky::OpenRegularFile(path.c_str(), flags & ~O_TRUNC);
    if (fd < 0) {
        const int error = errno;
        Report(pError, error == EISDIR ? CFileException::accessDenied : OpenFailureCause(error, path), error, name);
        return FALSE;
    }
    // The share mode sits in the bits of 0x70. An exclusive lock conflicts with the other two
    // kinds, shared locks can coexist, and the remaining values take no lock. flock binds only
    // programs that also use it, and closing the file releases it.
    const UINT share = nOpenFlags & 0x70;
    const int lock = share == shareExclusive                               ? LOCK_EX
                     : (share == shareDenyWrite || share == shareDenyRead) ? LOCK_SH
                                                                           : 0;
    // LOCK_NB makes a conflict fail at once instead of waiting for the other holder.
    if (lock && flock(fd, lock | LOCK_NB) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        Report(pError,
               error == EWOULDBLOCK ? CFileException::sharingViolation : CFileException::OsErrorToException(error),
               error, name);
        return FALSE;
    }
    if (truncate && ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        Report(pError, CFileException::OsErrorToException(error), error, name);
        return FALSE;
    }
    m_hFile = HandleOf(fd);
    m_bCloseOnDelete = TRUE;
    m_strFileName = name;
    return TRUE;
}

// Repeats until the count is reached or the file ends, so a result below nCount means the end of
// the file and not a short read. A call interrupted by a signal is repeated.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    const int fd = Descriptor();
    UINT done = 0;
    while (done < nCount) {
        const ssize_t n = ::read(fd, static_cast<char*>(lpBuf) + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The descriptor is known to be open, so EBADF here means the file was opened for
            // writing only, which is reported as access denied.
            ThrowErrno(errno == EBADF ? EACCES : errno);
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    const int fd = Descriptor();
    UINT done = 0;
    while (done < nCount) {
        const ssize_t n = ::write(fd, static_cast<const char*>(lpBuf) + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A file opened for reading only: access denied, as Windows reports it.
            ThrowErrno(errno == EBADF ? EACCES : errno);
        }
        // The system may accept only part of the data; the loop goes on from there, so returning
        // normally means that nCount bytes were written.
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    const int fd = Descriptor();
    // An unknown origin becomes -1 and is refused as a bad seek with EINVAL, without moving the
    // position.
    const int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    const off_t at = whence < 0 ? -1 : ::lseek(fd, static_cast<off_t>(lOff), whence);
    if (at < 0) AfxThrowFileException(CFileException::badSeek, whence < 0 ? EINVAL : errno, m_strFileName);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetPosition() const
{
    const off_t at = ::lseek(Descriptor(), 0, SEEK_CUR);
    if (at < 0) ThrowErrno(errno);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st {};
    if (fstat(Descriptor(), &st) != 0) ThrowErrno(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

// Shortens the file or extends it with zeros; the current position stays where it was, even if
// that is now past the end.
void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (ftruncate(Descriptor(), static_cast<off_t>(dwNewLen)) != 0) ThrowErrno(errno == EBADF ? EACCES : errno);
}

void CFile::Flush()
{
    if (m_hFile == hFileNull) return;
    // EINVAL and EROFS mean that this kind of file has nothing to synchronise, so they do not
    // count as failures.
    if (fsync(Descriptor()) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

void CFile::Close()
{
    int error = 0;
    // Linux releases the descriptor even when close is interrupted, so EINTR is not an error and
    // close must not be repeated: the number could by then belong to another file.
    if (m_hFile != hFileNull && ::close(Descriptor()) != 0 && errno != EINTR) error = errno;
    const CString name = m_strFileName;
    // The object is reset before anything is thrown, so the destructor will not close the same
    // descriptor again. The name was copied above because the error still needs it.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (error) CFileException::ThrowOsError(error, name);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull) ::close(static_cast<int>(reinterpret_cast<intptr_t>(m_hFile)));
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    const int slash = m_strFileName.ReverseFind(L'/');
    // Without a slash ReverseFind gives -1, so Mid starts at 0 and returns the whole name.
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    // A dot at position 0 does not start an extension: ".profile" stays whole, while "a.tar.gz"
    // becomes "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

// Never replaces an existing target; that case surfaces as EEXIST and so as accessDenied. A null
// name is passed on as an empty path, which the system refuses.
void CFile::Rename(LPCWSTR lpszOldName, LPCWSTR lpszNewName)
{
    const std::string from = KyAfx::PathToNative(lpszOldName ? lpszOldName : L"");
    const std::string to = KyAfx::PathToNative(lpszNewName ? lpszNewName : L"");
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without RENAME_NOREPLACE: check first, then rename.
        struct stat st {};
        // lstat looks at the name itself, so a link whose target is gone still counts as existing.
        if (lstat(to.c_str(), &st) == 0)
            error = EEXIST;
        else if (::rename(from.c_str(), to.c_str()) == 0)
            return;
        else
            error = errno;
    }
    CFileException::ThrowOsError(error, lpszOldName);
}

void CFile::Remove(LPCWSTR lpszFileName)
{
    const std::string path = KyAfx::PathToNative(lpszFileName ? lpszFileName : L"");
    // A directory is reported with EACCES as the system error; the cause is accessDenied for
    // either number.
    if (::unlink(path.c_str()) != 0) CFileException::ThrowOsError(errno == EISDIR ? EACCES : errno, lpszFileName);
}
