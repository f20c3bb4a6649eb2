#pragma once
// A map walked in the order its keys went in. For tables keyed by pointers whose walk makes written output (meshes
// joined face by face, seams stitched edge by edge): ordered by address, such a walk changes from run to run.
// Lookups go through a hash of the keys, which is never walked.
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

    iterator find(const Key& key)
    {
        const auto it = m_positions.find(key);
        return it == m_positions.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    const_iterator find(const Key& key) const
    {
        const auto it = m_positions.find(key);
        return it == m_positions.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    std::size_t count(const Key& key) const { return m_positions.count(key); }

    // A new key goes in last; an old one keeps its place and its value.
    template <class... Args>
    std::pair<iterator, bool> emplace(const Key& key, Args&&... args)
    {
        const auto [it, added] = m_positions.try_emplace(key, m_items.size());
        if (added) m_items.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                        std::forward_as_tuple(std::forward<Args>(args)...));
        return {begin() + static_cast<std::ptrdiff_t>(it->second), added};
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args)
    {
        return emplace(key, std::forward<Args>(args)...);
    }
    Value& operator[](const Key& key) { return emplace(key).first->second; }

    // The entries after the erased one move up a place; the returned iterator is the next entry.
    iterator erase(const_iterator position)
    {
        const auto index = static_cast<std::size_t>(position - m_items.cbegin());
        m_positions.erase(position->first);
        const iterator next = m_items.erase(position);
        for (std::size_t i = index; i < m_items.size(); ++i) m_positions[m_items[i].first] = i;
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
    std::vector<value_type> m_items;
    std::unordered_map<Key, std::size_t> m_positions;
};

}  // namespace Ky
