#pragma once
// An ordered map that many threads read and write, guarded by one reader-writer lock. Entries are only added or
// replaced; the table is dropped as a whole.
#include <map>
#include <optional>

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

namespace Ky {

template <typename Key, typename Value>
class KyuRWLockLookupTable {
public:
    // A copy of the value, so that no lock is held while the caller uses it.
    std::optional<Value> Find(const Key& key) const
    {
        boost::shared_lock<boost::shared_mutex> lock(m_mutex);
        const auto found = m_map.find(key);
        if (found == m_map.end()) return std::nullopt;
        return found->second;
    }

    // Replaces a value another thread stored meanwhile: both computed the same one.
    void InsertOrAssign(const Key& key, const Value& value)
    {
        boost::upgrade_lock<boost::shared_mutex> lock(m_mutex);
        boost::upgrade_to_unique_lock<boost::shared_mutex> exclusive(lock);
        m_map.insert_or_assign(key, value);
    }

    std::size_t Size() const
    {
        boost::shared_lock<boost::shared_mutex> lock(m_mutex);
        return m_map.size();
    }

private:
    mutable boost::shared_mutex m_mutex;
    std::map<Key, Value> m_map;
};

}  // namespace Ky
