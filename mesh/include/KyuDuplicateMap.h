#pragma once
#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>

#include <memory>
#include <unordered_map>

namespace Ky {

// The record of one duplication: every source already copied, by address, so that an object or a
// shared datum reached twice is copied once and sharing survives the copy. Inline so that each
// library that duplicates has its own instances.
class KyuDuplicateMap : private boost::noncopyable {
public:
    KyuDuplicateMap() = default;
    virtual ~KyuDuplicateMap() = default;

    template <class T>
    bool Find(const void* source, boost::intrusive_ptr<T>& copy) const
    {
        const auto it = m_objectCopies.find(source);
        if (it == m_objectCopies.end()) return false;
        copy = boost::intrusive_ptr<T>(static_cast<T*>(it->second));
        return true;
    }

    template <class T>
    void Insert(const void* source, T* copy)
    {
        m_objectCopies[source] = const_cast<void*>(static_cast<const void*>(copy));
    }

    template <class T>
    bool FindShared(const void* source, std::shared_ptr<T>& copy) const
    {
        const auto it = m_sharedCopies.find(source);
        if (it == m_sharedCopies.end()) return false;
        copy = std::shared_ptr<T>(it->second, static_cast<T*>(it->second.get()));
        return true;
    }

    template <class T>
    void InsertShared(const void* source, const std::shared_ptr<T>& copy)
    {
        m_sharedCopies[source] = std::shared_ptr<void>(copy, const_cast<void*>(static_cast<const void*>(copy.get())));
    }

private:
    std::unordered_map<const void*, std::shared_ptr<void>> m_sharedCopies;
    std::unordered_map<const void*, void*> m_objectCopies;
};

}  // namespace Ky
