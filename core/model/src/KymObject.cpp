#include "kymodel/KymObject.h"

#include <KymArchive.h>
#include <opennurbs.h>

#include <cstring>
#include <stdexcept>

#include "ModelSerialize.h"

namespace Ky {

KY_IMPLEMENT_SERIAL_ABSTRACT(KymObject, CObject, KymSchema)

KymObject::KymObject()
{
    if (UuidCreate(&m_uuid) == RPC_S_UUID_NO_ADDRESS) throw std::runtime_error("cannot create uuid.");
}

KymObject::~KymObject() = default;

namespace {

// High bits of the reference count while the document archive holds an object it read: the hold itself, and
// whether anyone took a reference meanwhile. With either set, no release reaches one.
constexpr std::uint32_t kHeldByLoad = 1u << 30;
constexpr std::uint32_t kTakenWhileHeld = 1u << 31;

}  // namespace

void KymObject::AddRef() const
{
    if (m_nRefCount.fetch_add(1, std::memory_order_relaxed) & kHeldByLoad)
        m_nRefCount.fetch_or(kTakenWhileHeld, std::memory_order_relaxed);
}

void KymObject::Release() const
{
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // A listener or visitor that takes a new pointer during OnDeleteObject brings the count back
    // to zero when it lets go; only the first release to zero deletes.
    if (m_bDying.exchange(true)) return;
    KymObject* self = const_cast<KymObject*>(this);
    self->OnDeleteObject();
    delete self;
}

void KymObject::NotifyModify()
{
    ++m_nChangedCount;
    OnPreModify();
}

void KymObject::OnFinishDeserialize()
{
    m_bDeserializing = false;
}

void KymObject::Traverse(KyaVisitor& visitor) const
{
    boost::intrusive_ptr<KymObject> self(const_cast<KymObject*>(this));
    if (visitor.Visit(self)) OnTraverseChildren(visitor);
    visitor.Leave(self);
}

void KymObject::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        m_bDeserializing = true;
        // The archive holds it until the load ends. Then an object nobody refers to goes when the load failed, or
        // when it was taken and let go meanwhile; one never taken is the reader's to take, as with any archive.
        m_nRefCount.fetch_add(kHeldByLoad, std::memory_order_relaxed);
        AsKymArchive(ar).HoldWhileLoading(this, [](const CObject* pObject, bool bLoadFailed) {
            const auto* self = static_cast<const KymObject*>(pObject);
            const std::uint32_t old =
                self->m_nRefCount.fetch_and(~(kHeldByLoad | kTakenWhileHeld), std::memory_order_acq_rel);
            if ((old & ~(kHeldByLoad | kTakenWhileHeld)) != 0) return;
            if (!bLoadFailed && !(old & kTakenWhileHeld)) return;
            if (self->m_bDying.exchange(true)) return;
            KymObject* pDying = const_cast<KymObject*>(self);
            pDying->OnDeleteObject();
            delete pDying;
        });
    }
    AsKymArchive(ar).CommunicateToObserver();
    DWORD data4[2];
    if (ar.IsStoring()) {
        std::memcpy(data4, m_uuid.Data4, 8);
        ar << static_cast<DWORD>(m_uuid.Data1) << static_cast<WORD>(m_uuid.Data2) << static_cast<WORD>(m_uuid.Data3)
           << data4[0] << data4[1];
    } else {
        DWORD d1 = 0;
        WORD d2 = 0, d3 = 0;
        ar >> d1 >> d2 >> d3 >> data4[0] >> data4[1];
        m_uuid.Data1 = d1;
        m_uuid.Data2 = d2;
        m_uuid.Data3 = d3;
        std::memcpy(m_uuid.Data4, data4, 8);
    }
}

std::wstring MakeLabelName(const std::wstring& word, const GUID& uuid)
{
    std::wstring label = word;
    RPC_WSTR text = nullptr;
    if (UuidToStringW(&uuid, &text) == RPC_S_OK && text) {
        label += L": ";
        label += text;
        RpcStringFreeW(&text);
    }
    return label;
}

int StoredMinorVersion(CArchive& ar)
{
    if (ar.IsStoring()) return -1;
    const std::uint32_t s = AsKymArchive(ar).GetKymObjectSchema() & ~VERSIONABLE_SCHEMA;
    return (s >= 10 && s <= 19) ? static_cast<int>(s % 10) : -1;
}

}  // namespace Ky
