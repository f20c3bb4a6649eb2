#pragma once
// CArchive: a buffered binary stream over a CFile with MFC's object records. Values are written raw,
// little-endian, at their width (LONG and int 4 bytes, bool 1 byte).
//
// Object records, byte-compatible with MFC's:
//   null pointer            WORD 0x0000
//   class seen first        WORD 0xFFFF, WORD schema, WORD name length, the name's bytes
//   class seen before       WORD 0x8000 | index           (index >= 0x7FFF: WORD 0x7FFF, DWORD 0x80000000 | index)
//   object stored before    WORD index                    (index >= 0x7FFF: WORD 0x7FFF, DWORD index)
// Classes and objects share one index counter that starts at 1.
//
// Loading: an object whose Serialize throws is deleted by ReadObject before the exception goes on
// (MFC leaks it), so a failed load leaks nothing that is not already owned by an object read before.
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "afxexcept.h"
#include "afxfile.h"
#include "afxobject.h"

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // nBufSize bytes of buffer; lpBuf is the caller's buffer (kept by the caller) or null.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes the archive (flushing a storing one) unless bNoFlushOnDelete was given.
    virtual ~CArchive();  // NOLINT(bugprone-exception-escape): see the definition
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being read, once; (UINT)-1 afterwards and while storing.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Up to nMax bytes; fewer only at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Storing: the buffered bytes go to the file. Loading: the file goes back to the first byte not
    // handed out yet and the buffer is emptied.
    void Flush();
    // Flushes and detaches from the file (which stays open).
    void Close();
    // Detaches without flushing.
    void Abort();

    template <typename T>
    static constexpr bool kIsValue =
        std::is_arithmetic_v<T> && !std::is_same_v<T, wchar_t> && !std::is_same_v<T, long double> &&
        !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

    template <typename T>
    requires kIsValue<T> CArchive& operator<<(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return *this << static_cast<BYTE>(value ? 1 : 0);
        } else {
            if (!IsStoring()) ThrowArchive(CArchiveException::readOnly);
            if (m_lpBufCur + sizeof(T) > m_lpBufMax) FlushStore();
            std::memcpy(m_lpBufCur, &value, sizeof(T));
            m_lpBufCur += sizeof(T);
            return *this;
        }
    }

    template <typename T>
    requires kIsValue<T> CArchive& operator>>(T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            BYTE b;
            *this >> b;
            value = b != 0;
            return *this;
        } else {
            if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
            if (m_lpBufCur + sizeof(T) > m_lpBufMax) FillBuffer(sizeof(T));
            std::memcpy(&value, m_lpBufCur, sizeof(T));
            m_lpBufCur += sizeof(T);
            return *this;
        }
    }

    CArchive& operator<<(const CObject* pOb)
    {
        WriteObject(pOb);
        return *this;
    }
    CArchive& operator>>(CObject*& pOb)
    {
        pOb = ReadObject(nullptr);
        return *this;
    }
    CArchive& operator>>(const CObject*& pOb)
    {
        pOb = ReadObject(nullptr);
        return *this;
    }

    // The object of the next record, created on its first appearance; CArchiveException badClass when it
    // is not of pClass (or derived from it).
    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteObject(const CObject* pOb);
    // Gives an object an index without writing it (storing) or reading it (loading).
    void MapObject(const CObject* pOb);

    void WriteClass(const CRuntimeClass* pClassRef);
    // A class record. With pObTag, an object record read instead yields null and its tag there.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);

    CDocument* m_pDocument = nullptr;
    BOOL m_bForceFlat = TRUE;
    CString m_strFileName;

protected:
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr DWORD dwBigClassTag = 0x80000000;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD nMaxMapCount = 0x3FFFFFFE;

    // ReadObject's object whose reading failed: deleted here. An archive that holds the objects it reads (reference
    // counted ones) lets them go itself.
    virtual void DeleteUnreadObject(CObject* pOb);

    [[noreturn]] void ThrowArchive(int cause) const;
    // Makes at least nBytes readable at m_lpBufCur, or throws endOfFile.
    void FillBuffer(UINT nBytes);
    void FlushStore();
    void WriteIndex(DWORD index, bool isClass);
    DWORD NextIndex();

    UINT m_nMode;
    CFile* m_pFile;
    UINT m_nObjectSchema = static_cast<UINT>(-1);

    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;
    UINT m_nBufSize;
    bool m_bUserBuf;

private:
    enum class Kind : BYTE { none, cls, object };
    struct LoadEntry {
        Kind kind;
        UINT schema;
        void* p;
    };
    DWORD m_nMapCount = 1;
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
};

// Strings as MFC stores them: a wide string is marked by BYTE 0xFF, WORD 0xFFFE; the length in characters
// follows as BYTE (< 0xFF), or 0xFF and WORD (< 0xFFFE), or 0xFF, 0xFFFF and DWORD; then UTF-16LE code
// units (wide) or the ANSI code page's bytes (narrow). Either form loads into either string.
CArchive& AFXAPI operator<<(CArchive& ar, const CStringW& string);
CArchive& AFXAPI operator<<(CArchive& ar, const CStringA& string);
CArchive& AFXAPI operator>>(CArchive& ar, CStringW& string);
CArchive& AFXAPI operator>>(CArchive& ar, CStringA& string);
