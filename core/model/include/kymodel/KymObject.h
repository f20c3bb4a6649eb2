#pragma once
#include <afx.h>
#include <windows.h>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <string>

namespace Ky {

class KyaVisitor;

// Base of every object of a model: intrusive reference count, change counter, identifier.
class KymObject : public CObject {
    KY_DECLARE_SERIAL_ABSTRACT(KymObject)
    friend class KymObjectFriend;

public:
    virtual ~KymObject();

    long long GetChangedCount() const { return m_nChangedCount; }
    void IncChangedCount() { ++m_nChangedCount; }
    void NotifyModify();
    const GUID& GetUUID() const { return m_uuid; }
    void Traverse(KyaVisitor& visitor) const;

    virtual void OnPreModify() {}
    virtual void OnDeleteObject() {}

protected:
    KymObject();
    void Serialize(CArchive& ar) override;
    bool IsDeserializing() const { return m_bDeserializing; }
    virtual void OnFinishDeserialize();
    virtual void OnTraverseChildren(KyaVisitor& visitor) const = 0;

private:
    void AddRef() const;
    void Release() const;
    friend void intrusive_ptr_add_ref(const KymObject* p) { p->AddRef(); }
    friend void intrusive_ptr_release(const KymObject* p) { p->Release(); }

    mutable std::atomic<std::uint32_t> m_nRefCount{0};
    long long m_nChangedCount = 1;
    GUID m_uuid;
    bool m_bDeserializing = false;
    // Set while the last release runs, so that a pointer taken by a listener cannot delete again.
    mutable std::atomic<bool> m_bDying{false};
};

// Lets other classes drive an object's protected change and loading hooks.
class KymObjectFriend {
public:
    virtual void NotifyModify(KymObject* pObject) { pObject->NotifyModify(); }
    virtual void FinishDeserialize(KymObject* pObject) { pObject->OnFinishDeserialize(); }

protected:
    ~KymObjectFriend() = default;
};

// The visitor of KymObject::Traverse: Visit returns whether to walk into the children.
class KyaVisitor {
public:
    virtual bool Visit(boost::intrusive_ptr<KymObject> object) = 0;
    virtual void Leave(boost::intrusive_ptr<KymObject> object) = 0;

protected:
    ~KyaVisitor() = default;
};

// The label of an unnamed object: `word`, then ": " and the identifier when it converts to text.
std::wstring MakeLabelName(const std::wstring& word, const GUID& uuid);

}  // namespace Ky
