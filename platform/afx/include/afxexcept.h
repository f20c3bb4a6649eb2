#pragma once
// MFC's exceptions. They are thrown as pointers (throw new ..., the AfxThrow functions) and whoever
// catches one calls Delete().
#include "afxobject.h"
#include "afxstr.h"

typedef UINT* PUINT;

class CException : public CObject {
    DECLARE_DYNAMIC(CException)

public:
    CException() : m_bAutoDelete(TRUE) {}
    explicit CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

    // Frees the exception when it was made on the heap (m_bAutoDelete), as `catch (CException* e)` expects.
    void Delete();
    // The message into lpszError (nMaxError characters with the terminator); FALSE when there is none.
    virtual BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
    // Shows the message (or the one of nMessageID, or a generic one) in a message box; returns the answer.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    BOOL m_bAutoDelete;

protected:
    // The message of the exception; empty when it has none.
    virtual CString KyMessage() const { return CString(); }
};

class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)

public:
    using CException::CException;
};

class CMemoryException : public CSimpleException {
    DECLARE_DYNAMIC(CMemoryException)

public:
    using CSimpleException::CSimpleException;

protected:
    CString KyMessage() const override;
};

class CNotSupportedException : public CSimpleException {
    DECLARE_DYNAMIC(CNotSupportedException)

public:
    using CSimpleException::CSimpleException;

protected:
    CString KyMessage() const override;
};

// A user's request to stop; MFC's handlers show nothing for it.
class CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)

public:
    using CSimpleException::CSimpleException;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)

public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    explicit CArchiveException(int cause = none, LPCWSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_strFileName(lpszArchiveName)
    {
    }

    int m_cause;
    CString m_strFileName;

protected:
    CString KyMessage() const override;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)

public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCWSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
    {
    }

    // The cause for an operating-system error number (errno).
    static int PASCAL OsErrorToException(LONG lOsError);
    [[noreturn]] static void PASCAL ThrowOsError(LONG lOsError, LPCWSTR lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

protected:
    CString KyMessage() const override;
};

[[noreturn]] void AFXAPI AfxThrowMemoryException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] void AFXAPI AfxThrowUserException();
[[noreturn]] void AFXAPI AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName = nullptr);
[[noreturn]] void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1, LPCWSTR lpszFileName = nullptr);
