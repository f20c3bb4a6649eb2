#pragma once
// A map walked in the order its keys went in. For tables keyed by pointers whose walk makes written output (meshes
// joined face by face, seams stitched edge by edge): ordered by address, such a walk changes from run to run.
// Lookups scan a small map and go through a hash of the keys, never walked, once it grows.
#include <cstddef>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ky {

template <class Key, class Value>
class InsertionOrderedMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    std::size_t size() const { return m_items.size(); }
    std::size_t max_size() const { return m_items.max_size(); }
    bool empty() const { return m_items.empty(); }
    void clear()
    {
        m_items.clear();
        m_positions.clear();
    }

    iterator find(const Key& key) { return begin() + static_cast<std::ptrdiff_t>(position(key)); }
    const_iterator find(const Key& key) const { return begin() + static_cast<std::ptrdiff_t>(position(key)); }
    std::size_t count(const Key& key) const { return position(key) < m_items.size() ? 1 : 0; }

    // A new key goes in last; an old one keeps its place and its value.
    template <class... Args>
    std::pair<iterator, bool> emplace(const Key& key, Args&&... args)
    {
        const std::size_t found = position(key);
        if (found < m_items.size()) return {begin() + static_cast<std::ptrdiff_t>(found), false};
        m_items.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                             std::forward_as_tuple(std::forward<Args>(args)...));
        if (!m_positions.empty())
            m_positions.emplace(key, found);
        else if (m_items.size() > kScanned)
            index(0);
        return {begin() + static_cast<std::ptrdiff_t>(found), true};
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args)
    {
        return emplace(key, std::forward<Args>(args)...);
    }
    Value& operator[](const Key& key) { return emplace(key).first->second; }

    // The entries after the erased one move up a place; the returned iterator is the next entry.
    iterator erase(const_iterator at)
    {
        const auto from = static_cast<std::size_t>(at - m_items.cbegin());
        if (!m_positions.empty()) m_positions.erase(at->first);
        const iterator next = m_items.erase(at);
        if (!m_positions.empty()) index(from);
        return next;
    }
    std::size_t erase(const Key& key)
    {
        const const_iterator it = std::as_const(*this).find(key);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }

private:
    // Up to this many entries a scan is cheaper than the hash; most maps (a vertex's cells, a face's edges) stay
    // this small.
    static constexpr std::size_t kScanned = 8;

    // The entry's position, or size() when the key is not there.
    std::size_t position(const Key& key) const
    {
        if (m_positions.empty()) {
            for (std::size_t i = 0; i < m_items.size(); ++i)
                if (m_items[i].first == key) return i;
            return m_items.size();
        }
        const auto it = m_positions.find(key);
        return it == m_positions.end() ? m_items.size() : it->second;
    }
    // The hash's entries from `from` on.
    void index(std::size_t from)
    {
        for (std::size_t i = from; i < m_items.size(); ++i) m_positions[m_items[i].first] = i;
    }

    std::vector<value_type> m_items;
    std::unordered_map<Key, std::size_t> m_positions;  // empty while the map is scanned
};

}  // namespace Ky
