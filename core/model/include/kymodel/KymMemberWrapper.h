#pragma once
#include <cstdint>
#include <utility>

#include "kymodel/KymObject.h"

namespace Ky {

// One mutable member of a model object: every write counts a change on the member and on its
// owner before the value changes, without comparing values.
template <class T>
class KymMemberWrapper : public KymObjectFriend {
public:
    explicit KymMemberWrapper(KymObject* pOwner) : m_pOwner(pOwner), m_value() {}
    KymMemberWrapper(KymObject* pOwner, T value) : m_pOwner(pOwner), m_value(std::move(value)) {}
    // Not virtual: wrappers are never deleted through a base, and a virtual one would need every
    // wrapped pointee complete wherever the owner class is seen.
    ~KymMemberWrapper() = default;
    KymMemberWrapper(const KymMemberWrapper&) = delete;
    KymMemberWrapper& operator=(const KymMemberWrapper&) = delete;

    const T& Get() const { return m_value; }
    KymMemberWrapper& operator=(const T& value)
    {
        CountChange();
        m_value = value;
        return *this;
    }
    KymMemberWrapper& operator=(T&& value)
    {
        CountChange();
        m_value = std::move(value);
        return *this;
    }
    T& GetModifiable()
    {
        CountChange();
        return m_value;
    }
    std::uint32_t GetChangedCount() const { return m_nCount; }

    void CountChange()
    {
        ++m_nCount;
        NotifyModify(m_pOwner);
    }
    // The member's own count only; the owner is not told.
    void IncChangedCount() { ++m_nCount; }
    // Loading and list bookkeeping write the value without counting a change.
    T& GetUncounted() { return m_value; }

private:
    KymObject* m_pOwner;
    T m_value;
    std::uint32_t m_nCount = 1;
};

}  // namespace Ky
