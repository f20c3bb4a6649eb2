/*
 * Gives the framework's exceptions their texts, maps system error numbers to file error causes,
 * and holds the functions that throw them. Exceptions are created on the heap and thrown as
 * pointers, so whoever catches one ends its life through Delete. GetErrorMessage and ReportError
 * are shared by the base class and get their words from the KyMessage of the actual type. A file
 * error keeps both its portable cause, which picks the message, and the raw system error.
 */
#include <cerrno>
#include <cwchar>

#include "afxexcept.h"
#include "afxmsgbox.h"

// These macros supply the run-time class records used for type tests by class; the base named in
// each must match the real base, or such tests follow the wrong chain.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

// The message with %1 replaced by the file's name.
CString WithFileName(const wchar_t* text, const CString& fileName)
{
    CString s(text);
    // The replacement text is not searched again, so a file whose own name contains %1 is still
    // shown as it is.
    s.Replace(L"%1", fileName.IsEmpty() ? L"an unnamed file" : fileName.GetString());
    return s;
}

}  // namespace

// The way for a catch block to dispose of an exception. Only objects with a positive m_bAutoDelete
// are freed, so one that lives on the stack must not have that flag set.
void CException::Delete()
{
    if (m_bAutoDelete > 0) delete this;
}

BOOL CException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    const CString message = KyMessage();
    if (lpszError && nMaxError > 0) {
        // One place is kept for the terminator and longer text is cut: a buffer of 5 receives "Out
        // " and a zero. The subtraction cannot wrap because nMaxError is at least 1 here.
        const size_t n = std::min(static_cast<size_t>(message.GetLength()), static_cast<size_t>(nMaxError - 1));
        std::wmemcpy(lpszError, message.GetString(), n);
        lpszError[n] = L'\0';
    }
    // Tells whether there is a message at all, not whether it fitted; a null buffer can be used
    // just to ask.
    return message.IsEmpty() ? FALSE : TRUE;
}

// Tries the exception's own text first, then the caller's resource message, then a fixed sentence,
// so the user sees something even for a cause of none. The result is that of the message box.
int CException::ReportError(UINT nType, UINT nMessageID)
{
    wchar_t text[1024];
    if (GetErrorMessage(text, 1024)) return AfxMessageBox(text, nType);
    if (nMessageID != 0) return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox(L"No error message is available.", nType);
}

CString CMemoryException::KyMessage() const
{
    return L"Out of memory.";
}

CString CNotSupportedException::KyMessage() const
{
    return L"An unsupported operation was attempted.";
}

CString CArchiveException::KyMessage() const
{
    switch (m_cause) {
        // An empty text makes GetErrorMessage return FALSE, which lets ReportError fall back to
        // the caller's message. CFileException treats none the same way.
        case none:
            return CString();
        case readOnly:
            return WithFileName(L"Tried to write to %1, which is open for reading.", m_strFileName);
        case endOfFile:
            return WithFileName(L"Unexpected end of file while reading %1.", m_strFileName);
        case writeOnly:
            return WithFileName(L"Tried to read from %1, which is open for writing.", m_strFileName);
        case badIndex:
            return WithFileName(L"%1 has a bad format.", m_strFileName);
        case badClass:
            return WithFileName(L"%1 contains an unexpected object.", m_strFileName);
        case badSchema:
            return WithFileName(L"%1 contains an incorrect version of an object.", m_strFileName);
        default:
            return WithFileName(L"An unexpected error occurred while accessing %1.", m_strFileName);
    }
}

CString CFileException::KyMessage() const
{
    switch (m_cause) {
        case none:
            return CString();
        case fileNotFound:
            return WithFileName(L"%1 was not found.", m_strFileName);
        case badPath:
            return WithFileName(L"%1 contains an invalid path.", m_strFileName);
        case tooManyOpenFiles:
            return WithFileName(L"%1 could not be opened because there are too many open files.", m_strFileName);
        case accessDenied:
            return WithFileName(L"Access to %1 was denied.", m_strFileName);
        case invalidFile:
            return WithFileName(L"An invalid file handle was associated with %1.", m_strFileName);
        case removeCurrentDir:
            return WithFileName(L"%1 could not be removed because it is the current directory.", m_strFileName);
        case directoryFull:
            return WithFileName(L"%1 could not be created because the directory is full.", m_strFileName);
        case badSeek:
            return WithFileName(L"Seek failed on %1.", m_strFileName);
        case hardIO:
            return WithFileName(L"A hardware I/O error was reported while accessing %1.", m_strFileName);
        case sharingViolation:
            return WithFileName(L"A sharing violation occurred while accessing %1.", m_strFileName);
        case lockViolation:
            return WithFileName(L"A locking violation occurred while accessing %1.", m_strFileName);
        case diskFull:
            return WithFileName(L"Disk full while accessing %1.", m_strFileName);
        case endOfFile:
            return WithFileName(L"An attempt was made to access %1 past its end.", m_strFileName);
        default:
            return WithFileName(L"An unexpected error occurred while accessing %1.", m_strFileName);
    }
}

// Several system errors share one cause, so the mapping cannot be reversed; callers that need the
// exact error read m_lOsError. Unlisted errors become genericException, whose message falls to the
// default text.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
        case 0:
            return none;
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        // A rename onto an existing name ends here too, because CFile::Rename refuses to replace a
        // file.
        case EEXIST:
        case ETXTBSY:
            return accessDenied;
        case EBADF:
            return invalidFile;
        case EBUSY:
            return removeCurrentDir;
        case ESPIPE:
        case EOVERFLOW:
            return badSeek;
        case EIO:
            return hardIO;
        // This is what a non-blocking flock reports when another holder has the lock, so it means
        // the file is shared in a conflicting way.
        case EWOULDBLOCK:
            return sharingViolation;
        case EDEADLK:
        case ENOLCK:
            return lockViolation;
        case ENOSPC:
        // A used-up quota and a file over the size limit are reported like a full disk, since in
        // each case the data could not be stored.
        case EDQUOT:
        case EFBIG:
            return diskFull;
        default:
            return genericException;
    }
}

// Translates the number once and passes on both forms. The callers in CFile hand over an error
// they have already read, so later calls cannot overwrite errno in between.
void CFileException::ThrowOsError(LONG lOsError, LPCWSTR lpszFileName)
{
    AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void AfxThrowMemoryException()
{
    throw new CMemoryException;
}
void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}
void AfxThrowUserException()
{
    throw new CUserException;
}
void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
void AfxThrowFileException(int cause, LONG lOsError, LPCWSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
