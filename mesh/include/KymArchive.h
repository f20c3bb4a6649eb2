#pragma once
#include <afx.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "KyMeshExport.h"
#include "KywSerializeObserver.h"

namespace Ky {

// The document archive: an MFC archive that caches the object schema, stores data shared by
// several objects once, and reports progress to an observer while loading.
class KY_MESH_API KymArchive : public CArchive {
public:
    KymArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    virtual ~KymArchive();

    void SetObserver(KywSerializeObserver* pObserver) { m_pObserver = pObserver; }
    std::uint32_t GetKymObjectSchema();
    void CommunicateToObserver();

    // The number a shared datum is stored under: 0 for a datum met for the first time (which
    // is then recorded), else the number recorded for it.
    std::uint64_t FindOrAddStored(const void* datum, bool& bFirst);
    // The datum read earlier under `number`, or null. A number reused for another kind of datum
    // is a corrupt stream.
    std::shared_ptr<void> FindLoaded(std::uint64_t number, std::type_index type);
    void AddLoaded(std::uint64_t number, std::shared_ptr<void> datum, std::type_index type);
    // Keeps `holder` until the archive goes: what a load read that only plain pointers refer to (a model) is
    // released with the archive unless the reader took it, so that a load that fails half-way leaks nothing.
    void HoldUntilDestroyed(std::shared_ptr<void> holder) { m_held.push_back(std::move(holder)); }

    // A reference-counted object being read takes a reference for the archive and registers here, so that no
    // release deletes it while the load goes on, whatever references damaged data makes objects take and drop.
    // When the load ends (Close, or the archive going), a load that succeeded hands every object to its owners
    // (`release(object, false)`: an object nobody took is the reader's, as with any archive); a load in which some
    // object failed releases them all (`release(object, true)`), so that what it read goes away with it.
    using LoadedObjectRelease = void (*)(const CObject* pObject, bool bLoadFailed);
    void HoldWhileLoading(const CObject* pObject, LoadedObjectRelease release);
    // Ends the load as above, then closes the archive.
    void Close();

    // State a class keeps for one load (made by `make` on first use), and work it does once everything is read:
    // the work runs when the load ends, before any object is let go, so links between objects read can still be
    // cut without deleting anything midway.
    template <class T, class Make>
    std::shared_ptr<T> GetLoadState(Make make)
    {
        auto& slot = m_loadStates[typeid(T)];
        if (!slot) slot = make();
        return std::static_pointer_cast<T>(slot);
    }
    void AtEndOfLoad(std::function<void()> work) { m_atEndOfLoad.push_back(std::move(work)); }
    // Whether `pObject` is the object this load began with: the one handed to the reader.
    bool IsOutermostLoaded(const CObject* pObject) const
    {
        return !m_loading.empty() && m_loading.front().first == pObject;
    }

protected:
    // An object this archive holds stays held (it is released when the load ends); any other is deleted.
    void DeleteUnreadObject(CObject* pOb) override;

private:
    void EndLoad();

    std::uint32_t m_nObjectSchemaCache = 0xFFFFFFFFu;
    std::map<const void*, std::uint64_t> m_storeTable;
    std::map<std::uint64_t, std::shared_ptr<void>> m_loadTable;
    // The kind of every datum in m_loadTable, so that a corrupt number cannot alias types.
    std::map<std::uint64_t, std::type_index> m_loadTypes;
    KywSerializeObserver* m_pObserver = nullptr;
    std::vector<std::shared_ptr<void>> m_held;
    std::vector<std::pair<const CObject*, LoadedObjectRelease>> m_loading;
    std::map<std::type_index, std::shared_ptr<void>> m_loadStates;
    std::vector<std::function<void()>> m_atEndOfLoad;
    bool m_bLoadFailed = false;
};

// Every model object's Serialize receives the document archive as a CArchive; handing it any
// other archive is not supported.
inline KymArchive& AsKymArchive(CArchive& ar)
{
    return static_cast<KymArchive&>(ar);
}

// How many bytes the archive's file holds beyond its position: a bound for counts read from it.
KY_MESH_API ULONGLONG GetBytesLeftInFile(CArchive& ar);

// Reserves room for a count read from the stream, never more than the file can still hold; a
// count beyond it fails at the end of the file instead of allocating.
template <class Vector>
void ReserveBounded(CArchive& ar, Vector& v, std::uint64_t count, std::size_t minElementBytes)
{
    const ULONGLONG available = GetBytesLeftInFile(ar) / (minElementBytes ? minElementBytes : 1);
    v.reserve(static_cast<std::size_t>(count < available ? count : available));
}

// The stored form of a std::shared_ptr that several objects may share: a presence byte, a
// 1-based number over the whole stream, and the contents at the first occurrence only.
// Codec supplies static void Store(KymArchive&, const T&) and Load(KymArchive&, T&).
template <class Codec, class T>
void SerializeSharedPtr(KymArchive& ar, std::shared_ptr<T>& ptr)
{
    if (ar.IsStoring()) {
        if (!ptr) {
            ar << static_cast<BYTE>(0);
            return;
        }
        ar << static_cast<BYTE>(1);
        bool bFirst = false;
        const std::uint64_t number = ar.FindOrAddStored(ptr.get(), bFirst);
        ar << static_cast<ULONGLONG>(number);
        if (bFirst) Codec::Store(ar, *ptr);
        return;
    }
    BYTE present = 0;
    ar >> present;
    if (present != 1) {
        ptr.reset();
        return;
    }
    ULONGLONG number = 0;
    ar >> number;
    if (auto datum = ar.FindLoaded(number, typeid(T))) {
        ptr = std::static_pointer_cast<T>(datum);
        return;
    }
    ptr = std::make_shared<T>();
    ar.AddLoaded(number, ptr, typeid(T));
    Codec::Load(ar, *ptr);
}

}  // namespace Ky
