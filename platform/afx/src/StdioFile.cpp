#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "TextConvert.h"
#include "afxfile.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(LPCWSTR lpszFileName, UINT nOpenFlags) : CStdioFile()
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_pStream && m_bCloseOnDelete) {
        try {
            CStdioFile::Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

BOOL CStdioFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_pStream) Abort();
    if (!CFile::Open(lpszFileName, nOpenFlags & ~static_cast<UINT>(typeText | typeBinary), pError)) return FALSE;
    const char* mode = (nOpenFlags & 3) == modeWrite ? "w" : (nOpenFlags & 3) == modeReadWrite ? "r+" : "r";
    m_pStream = fdopen(Descriptor(), mode);
    if (!m_pStream) {
        const int error = errno;
        const CString name = m_strFileName;
        CFile::Abort();
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(error);
            pError->m_lOsError = error;
            pError->m_strFileName = name;
        }
        return FALSE;
    }
    m_bText = (nOpenFlags & typeBinary) == 0;
    DropPending();
    return TRUE;
}

void CStdioFile::CheckOpen() const
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
}

void CStdioFile::WriteString(LPCWSTR lpsz)
{
    CheckOpen();
    std::string bytes = KyAfx::WideToAnsi(lpsz ? lpsz : L"");
    if (m_bText) {
        std::string crlf;
        crlf.reserve(bytes.size() + bytes.size() / 16);
        for (char c : bytes) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        bytes.swap(crlf);
    }
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

void CStdioFile::DropPending()
{
    m_pending.clear();
    m_nPendingBytes = 0;
}

bool CStdioFile::ReadLine(std::wstring& line, size_t& rawBytes)
{
    CheckOpen();
    std::string bytes;
    int c;
    while ((c = std::fgetc(m_pStream)) != EOF) {
        bytes += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (std::ferror(m_pStream)) {
        std::clearerr(m_pStream);
        ThrowErrno(EIO);
    }
    if (bytes.empty()) return false;
    rawBytes = bytes.size();
    if (m_bText && bytes.size() >= 2 && bytes[bytes.size() - 1] == '\n' && bytes[bytes.size() - 2] == '\r')
        bytes.erase(bytes.size() - 2, 1);
    line = KyAfx::AnsiToWide(bytes);
    return true;
}

LPWSTR CStdioFile::ReadString(LPWSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0) return nullptr;
    std::wstring line;
    size_t raw = 0;
    if (!m_pending.empty()) {
        line.swap(m_pending);
        raw = m_nPendingBytes;
    } else if (!ReadLine(line, raw)) {
        return nullptr;
    }
    const size_t n = std::min<size_t>(line.size(), nMax - 1);
    std::wmemcpy(lpsz, line.data(), n);
    lpsz[n] = L'\0';
    m_pending = line.substr(n);
    const size_t used = KyAfx::WideToAnsi(std::wstring_view(line).substr(0, n)).size();
    m_nPendingBytes = m_pending.empty() ? 0 : (raw > used ? raw - used : 0);
    return lpsz;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    std::wstring line;
    size_t raw = 0;
    if (!m_pending.empty()) {
        line.swap(m_pending);
        DropPending();
        std::wstring rest;
        if (line.back() != L'\n' && ReadLine(rest, raw)) line += rest;
    } else if (!ReadLine(line, raw)) {
        rString.Empty();
        return FALSE;
    }
    if (!line.empty() && line.back() == L'\n') line.pop_back();
    rString = line.c_str();
    return TRUE;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    CheckOpen();
    DropPending();
    const size_t n = std::fread(lpBuf, 1, nCount, m_pStream);
    if (n < nCount && std::ferror(m_pStream)) {
        std::clearerr(m_pStream);
        ThrowErrno(EIO);
    }
    return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    CheckOpen();
    DropPending();
    if (std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount) {
        const int error = errno ? errno : EIO;
        std::clearerr(m_pStream);
        ThrowErrno(error == EBADF ? EACCES : error);
    }
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    CheckOpen();
    DropPending();
    const int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    if (whence < 0 || fseeko(m_pStream, static_cast<off_t>(lOff), whence) != 0)
        AfxThrowFileException(CFileException::badSeek, whence < 0 ? EINVAL : errno, m_strFileName);
    return static_cast<ULONGLONG>(ftello(m_pStream));
}

ULONGLONG CStdioFile::GetPosition() const
{
    CheckOpen();
    const off_t at = ftello(m_pStream);
    if (at < 0) ThrowErrno(errno);
    // Characters of a line that did not fit the caller's buffer are not handed out yet.
    const off_t pending = static_cast<off_t>(m_nPendingBytes);
    return static_cast<ULONGLONG>(at > pending ? at - pending : 0);
}

ULONGLONG CStdioFile::GetLength() const
{
    CheckOpen();
    std::fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG dwNewLen)
{
    CheckOpen();
    std::fflush(m_pStream);
    CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0) ThrowErrno(errno);
}

void CStdioFile::Close()
{
    if (!m_pStream) {
        CFile::Close();
        return;
    }
    const int rc = std::fclose(m_pStream);
    const int error = errno;
    m_pStream = nullptr;
    DropPending();
    const CString name = m_strFileName;
    // fclose closed the descriptor too.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (rc != 0) CFileException::ThrowOsError(error, name);
}

void CStdioFile::Abort()
{
    if (m_pStream) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
        m_hFile = hFileNull;
    }
    DropPending();
    CFile::Abort();
}
