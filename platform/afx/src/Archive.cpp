/*
 * Moves bytes between a CFile and a buffer, and on top of that stores and loads graphs of CObject
 * instances. Each class and object gets a running index when it is first met, and later
 * occurrences are written as that index alone. Storing keeps the indexes in m_storeMap and loading
 * keeps them as positions in m_loadArray, so both sides must number entries in exactly the same
 * order. Bytes still buffered when storing reach the file through Flush or Close, while Abort just
 * lets go of the file. Failures surface as exceptions, and a partly loaded object is deleted on
 * the way out.
 */
#include <pthread.h>

#include <algorithm>
#include <cstdlib>

#include "afxarchive.h"

namespace {

constexpr UINT kMinBufSize = 128;

// Objects met first inside other objects nest their loads; a file can nest them as deep as it is long.
// Past this much of the thread's stack the load stops with an exception instead of overflowing.
constexpr size_t kStackReserve = 256 * 1024;

// Works out the lowest address loading may reach, once per thread since each has its own stack.
// Null means no limit, either because the bounds are unknown or because the whole stack is no
// bigger than the reserve.
const char* StackLimit()
{
    static thread_local const char* limit = [] {
        pthread_attr_t attr;
        void* low = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &low, &size);
            pthread_attr_destroy(&attr);
        }
        return low && size > kStackReserve ? static_cast<const char*>(low) + kStackReserve : nullptr;
    }();
    return limit;
}

bool StackNearlyFull()
{
    // The address of a local approximates the current stack depth; the stack grows downward, so an
    // address below the limit means the reserve has been entered.
    const char here = 0;
    const char* limit = StackLimit();
    return limit && &here < limit;
}

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf) : m_nMode(nMode), m_pFile(pFile)
{
    if (pFile) m_strFileName = pFile->GetFilePath();
    // A caller's buffer is used only from 16 bytes up. Otherwise one of at least kMinBufSize is
    // allocated: a size of 8 gives 128 bytes, and a negative size is raised to 0 before the
    // unsigned cast would make it huge.
    m_bUserBuf = lpBuf != nullptr && nBufSize >= 16;
    m_nBufSize =
        m_bUserBuf ? static_cast<UINT>(nBufSize) : std::max(static_cast<UINT>(std::max(nBufSize, 0)), kMinBufSize);
    m_lpBufStart = m_bUserBuf ? static_cast<BYTE*>(lpBuf) : static_cast<BYTE*>(std::malloc(m_nBufSize));
    if (!m_lpBufStart) AfxThrowMemoryException();
    m_lpBufCur = m_lpBufStart;
    // m_lpBufMax has two meanings: the end of the bytes read so far when loading, so the buffer
    // starts out empty, and the end of the available room when storing.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    // Entry 0 stands for the null object, so real entries start at 1.
    m_loadArray.push_back({Kind::none, 0, nullptr});
}

// NOLINTNEXTLINE(bugprone-exception-escape): the file errors of Close are caught; only an allocation failure is left.
CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    // Needed after a Close that threw, which leaves m_pFile set.
    Abort();
    if (!m_bUserBuf) std::free(m_lpBufStart);
}

void CArchive::ThrowArchive(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName);
}

// The schema can be fetched once per object; a second call returns -1 cast to UINT.
UINT CArchive::GetObjectSchema()
{
    const UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

// Makes at least nBytes contiguous bytes available at m_lpBufCur. Unread bytes slide to the front
// to make room, and the loop allows for a file that delivers less than asked. nBytes must fit in
// the buffer.
void CArchive::FillBuffer(UINT nBytes)
{
    if (!m_pFile) ThrowArchive(CArchiveException::genericException);
    const size_t unread = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
    std::memmove(m_lpBufStart, m_lpBufCur, unread);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + unread;
    while (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < nBytes) {
        const UINT n = m_pFile->Read(m_lpBufMax, m_nBufSize - static_cast<UINT>(m_lpBufMax - m_lpBufStart));
        if (n == 0) ThrowArchive(CArchiveException::endOfFile);
        m_lpBufMax += n;
    }
}

void CArchive::FlushStore()
{
    if (m_lpBufCur == m_lpBufStart) return;
    if (!m_pFile) ThrowArchive(CArchiveException::genericException);
    m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
    // Reset only after the write, so the bytes stay buffered if Write throws.
    m_lpBufCur = m_lpBufStart;
}

// Returns the count obtained, which is short at the end of the file, instead of throwing. With a
// 128-byte buffer holding 10 unread bytes, a request for 200 copies 10 and reads 190 directly,
// while a request for 50 copies 10, refills and copies 40.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = std::min(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    std::memcpy(out, m_lpBufCur, done);
    m_lpBufCur += done;
    if (done == nMax || !m_pFile) return done;
    // The buffer is empty now: large reads go straight to the file, small ones refill the buffer.
    if (nMax - done >= m_nBufSize) return done + m_pFile->Read(out + done, nMax - done);
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
    m_lpBufMax += m_pFile->Read(m_lpBufStart, m_nBufSize);
    const UINT more = std::min(nMax - done, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    std::memcpy(out + done, m_lpBufCur, more);
    m_lpBufCur += more;
    return done + more;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (!IsStoring()) ThrowArchive(CArchiveException::readOnly);
    if (nMax <= static_cast<UINT>(m_lpBufMax - m_lpBufCur)) {
        std::memcpy(m_lpBufCur, lpBuf, nMax);
        m_lpBufCur += nMax;
        return;
    }
    // Earlier bytes must go out first, or a large block written directly would overtake them.
    // Afterwards the whole buffer is free, so any smaller block fits.
    FlushStore();
    if (nMax >= m_nBufSize) {
        m_pFile->Write(lpBuf, nMax);
        return;
    }
    std::memcpy(m_lpBufCur, lpBuf, nMax);
    m_lpBufCur += nMax;
}

void CArchive::Flush()
{
    if (IsStoring()) {
        FlushStore();
        return;
    }
    // The file is ahead of the reader by the unread bytes, so it is moved back: with 128 bytes
    // buffered and 100 consumed, it seeks by -28.
    if (m_pFile && m_lpBufMax != m_lpBufCur)
        m_pFile->Seek(-static_cast<LONGLONG>(m_lpBufMax - m_lpBufCur), CFile::current);
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
}

void CArchive::Close()
{
    Flush();
    // Only detaches the file; closing it is left to its owner.
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
}

// Both directions draw their numbers here, and the limit stops a graph with too many entries.
DWORD CArchive::NextIndex()
{
    if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    return m_nMapCount++;
}

void CArchive::WriteIndex(DWORD index, bool isClass)
{
    // Indexes below the wBigObjectTag marker fit in one WORD; from there on the marker is written
    // first and a DWORD follows, so a short index can't be mistaken for the marker.
    if (index < wBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (wClassTag | index) : index);
    } else {
        *this << wBigObjectTag;
        *this << static_cast<DWORD>(isClass ? (dwBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    if (!IsStoring()) ThrowArchive(CArchiveException::readOnly);
    if (!pClassRef || pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
    const auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        WriteIndex(it->second, true);
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    // The class takes its index after its description is written and before its object takes one,
    // matching the order in which ReadClass and ReadObject append entries.
    m_storeMap.emplace(pClassRef, NextIndex());
}

void CArchive::WriteObject(const CObject* pOb)
{
    if (!IsStoring()) ThrowArchive(CArchiveException::readOnly);
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    const auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        WriteIndex(it->second, false);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // Registered before Serialize, so an object that refers back to itself, directly or through
    // others, is written as an index instead of recursing forever.
    m_storeMap.emplace(pOb, NextIndex());
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// Gives an object that is serialized without WriteObject or ReadObject an index, so that later
// references to it resolve. Storing and loading code must call it at the same point in the
// sequence.
void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring()) {
        if (pOb && !m_storeMap.contains(pOb)) m_storeMap.emplace(pOb, NextIndex());
        return;
    }
    NextIndex();
    m_loadArray.push_back({Kind::object, 0, const_cast<CObject*>(pOb)});
}

// Returns null with the index in pObTag when the tag names an object instead of a class; a caller
// that passes no pObTag gets badIndex in that case.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
    // The short form had its class bit shifted to the top, so one test serves both forms.
    if (!(obTag & dwBigClassTag)) {
        if (!pObTag) ThrowArchive(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }
    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef) ThrowArchive(CArchiveException::badClass);
        // A class without the VERSIONABLE_SCHEMA bit must match the stored schema exactly; a
        // versionable one accepts any and can ask GetObjectSchema which it got.
        if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA) && pClassRef->m_wSchema != nSchema)
            ThrowArchive(CArchiveException::badSchema);
        NextIndex();
        m_loadArray.push_back({Kind::cls, nSchema, pClassRef});
    } else {
        const DWORD index = obTag & ~dwBigClassTag;
        // The index comes from the file, so it is checked for range and kind before the untyped
        // pointer is cast to a class.
        if (index == 0 || index >= m_loadArray.size() || m_loadArray[index].kind != Kind::cls)
            ThrowArchive(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[index].p);
        nSchema = m_loadArray[index].schema;
    }
    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested)) ThrowArchive(CArchiveException::badClass);
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag) *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

// Loads a new object or returns the one already loaded. For the first object in an archive the
// class becomes entry 1 and the object entry 2; a second object of that class adds only entry 3.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    if (!IsLoading()) ThrowArchive(CArchiveException::writeOnly);
    UINT nSchema = 0;
    DWORD obTag = 0;
    const CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (!pClassRef) {
        // A reference to an object read before (or null).
        if (obTag >= m_loadArray.size() || (obTag != 0 && m_loadArray[obTag].kind != Kind::object))
            ThrowArchive(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(m_loadArray[obTag].p);
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested)) ThrowArchive(CArchiveException::badClass);
        return pOb;
    }
    if (StackNearlyFull()) ThrowArchive(CArchiveException::genericException);
    // A record naming an abstract class is a bad record, not a lack of memory.
    CObject* pOb = pClassRef->CreateObject();
    if (!pOb) ThrowArchive(CArchiveException::badClass);
    const size_t slot = m_loadArray.size();
    try {
        NextIndex();
        // Entered before Serialize so that references back to this object from inside its own data
        // can be resolved.
        m_loadArray.push_back({Kind::object, 0, pOb});
        // Nested loads set the same field, so the outer object's value is put back once the inner
        // one is done.
        const UINT saved = m_nObjectSchema;
        m_nObjectSchema = nSchema;
        pOb->Serialize(*this);
        m_nObjectSchema = saved;
    } catch (...) {
        // Blanks the entry so nothing can reach the deleted object through its index. The size
        // check covers a throw that came before the entry was added.
        if (slot < m_loadArray.size()) m_loadArray[slot] = {Kind::none, 0, nullptr};
        DeleteUnreadObject(pOb);
        throw;
    }
    return pOb;
}

void CArchive::DeleteUnreadObject(CObject* pOb)
{
    delete pOb;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    // The name goes out with its length and no terminator; the schema is cut to its low 16 bits.
    const WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema, nLen;
    ar >> wSchema >> nLen;
    if (pwSchemaNum) *pwSchemaNum = wSchema;
    char szClassName[64];
    // Leaves room for the terminator, so names of up to 63 characters are accepted. A longer or
    // truncated name gives null, which ReadClass reports as badClass.
    if (nLen >= sizeof szClassName || ar.Read(szClassName, nLen) != nLen) return nullptr;
    szClassName[nLen] = '\0';
    return FromName(szClassName);
}
