/*
 * Extends the MFC archive with numbered shared data, deferred release of loaded objects and
 * progress reports. While loading, objects and closing work are collected; EndLoad then runs the
 * work and releases the objects, from Close or, failing that, from the destructor.
 */
#include "KymArchive.h"

namespace Ky {

KymArchive::KymArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf) : CArchive(pFile, nMode, nBufSize, lpBuf) {}

KymArchive::~KymArchive()
{
    EndLoad();
    m_storeTable.clear();
    m_loadTable.clear();
    m_held.clear();
}

void KymArchive::HoldWhileLoading(const CObject* pObject, LoadedObjectRelease release)
{
    m_loading.emplace_back(pObject, release);
}

void KymArchive::DeleteUnreadObject(CObject* pOb)
{
    m_bLoadFailed = true;
    // The failed object registered when its reading began: after every object read before it, before those read
    // inside it.
    for (auto it = m_loading.rbegin(); it != m_loading.rend(); ++it)
        if (it->first == pOb) return;
    CArchive::DeleteUnreadObject(pOb);
}

void KymArchive::EndLoad()
{
    // The list is moved out before it runs, so work that queues more work does not disturb this
    // loop. A second EndLoad finds the lists empty.
    auto work = std::move(m_atEndOfLoad);
    m_atEndOfLoad.clear();
    for (auto& w : work) w();
    m_loadStates.clear();
    // Last read first: the objects read inside another go before it.
    auto loading = std::move(m_loading);
    m_loading.clear();
    for (auto it = loading.rbegin(); it != loading.rend(); ++it) it->second(it->first, m_bLoadFailed);
}

void KymArchive::Close()
{
    EndLoad();
    CArchive::Close();
}

std::uint32_t KymArchive::GetKymObjectSchema()
{
    // MFC's GetObjectSchema gives the number only once per object and then resets it, so the first
    // answer is kept; 0xFFFFFFFF marks an empty cache.
    if (m_nObjectSchemaCache == 0xFFFFFFFFu) m_nObjectSchemaCache = GetObjectSchema();
    return m_nObjectSchemaCache;
}

void KymArchive::CommunicateToObserver()
{
    if (!m_pObserver || IsStoring()) return;
    if (m_pObserver->OnIsExistStopRequest()) AfxThrowUserException();
    CFile* pFile = GetFile();
    m_pObserver->OnProgress(pFile->GetPosition(), pFile->GetLength());
}

ULONGLONG GetBytesLeftInFile(CArchive& ar)
{
    CFile* pFile = ar.GetFile();
    const ULONGLONG length = pFile->GetLength();
    const ULONGLONG position = pFile->GetPosition();
    // The values are unsigned, so a position past the end must give 0 rather than wrap round to a
    // huge count.
    return length > position ? length - position : 0;
}

std::uint64_t KymArchive::FindOrAddStored(const void* datum, bool& bFirst)
{
    // Numbers start at 1 and follow first appearance: data A, B, A get 1, 2, 1, with bFirst false
    // for the last. Addresses are the keys, so a datum must stay alive while storing continues.
    const auto [it, inserted] = m_storeTable.emplace(datum, m_storeTable.size() + 1);
    bFirst = inserted;
    return it->second;
}

std::shared_ptr<void> KymArchive::FindLoaded(std::uint64_t number, std::type_index type)
{
    const auto it = m_loadTable.find(number);
    if (it == m_loadTable.end()) return nullptr;
    // The pointer is untyped, so a number reused for another type is refused before a caller can
    // cast it wrongly.
    if (m_loadTypes.at(number) != type) AfxThrowArchiveException(CArchiveException::badIndex);
    return it->second;
}

void KymArchive::AddLoaded(std::uint64_t number, std::shared_ptr<void> datum, std::type_index type)
{
    m_loadTable[number] = std::move(datum);
    // std::type_index has no default constructor, so operator[] would not compile here.
    m_loadTypes.insert_or_assign(number, type);
}

}  // namespace Ky
