#pragma once
// An append-only sequence whose elements never move: strokes and ends point at each other by address.
// Elements live in chunks that double in size, so a network of a million strokes costs a few dozen allocations;
// an iterator is a position, so it stays valid while the walk appends.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace KyHLR {

template <class T>
class HLRStrokeList {
public:
    template <class List, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(List* list, std::size_t i) : m_list(list), m_i(i) {}
        reference operator*() const { return (*m_list)[m_i]; }
        pointer operator->() const { return &(*m_list)[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator const old = *this;
            ++m_i;
            return old;
        }
        bool operator==(Iterator const& o) const { return m_i == o.m_i; }
        std::size_t position() const { return m_i; }

    private:
        List* m_list = nullptr;
        std::size_t m_i = 0;
    };
    using iterator = Iterator<HLRStrokeList, T>;
    using const_iterator = Iterator<HLRStrokeList const, T const>;
    using value_type = T;

    HLRStrokeList() = default;
    HLRStrokeList(HLRStrokeList const&) = delete;
    HLRStrokeList& operator=(HLRStrokeList const&) = delete;
    ~HLRStrokeList() { clear(); }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        std::size_t const k = chunkOf(m_size);
        if (k == m_chunks.size())
            m_chunks.emplace_back(
                static_cast<T*>(::operator new(capacityOf(k) * sizeof(T), std::align_val_t(alignof(T)))));
        T* slot = m_chunks[k] + (m_size - firstOf(k));
        ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
        ++m_size;
        return *slot;
    }
    T& push_back(T const& v) { return emplace_back(v); }

    // Makes room for n elements in all, in as few chunks as the doubling allows.
    void reserve(std::size_t n)
    {
        while (firstOf(m_chunks.size()) < n)
            m_chunks.emplace_back(
                static_cast<T*>(::operator new(capacityOf(m_chunks.size()) * sizeof(T), std::align_val_t(alignof(T)))));
    }

    // Destroys the elements first to last, as a linked list would.
    void clear()
    {
        for (std::size_t i = 0; i < m_size; ++i) (*this)[i].~T();
        for (std::size_t k = 0; k < m_chunks.size(); ++k) ::operator delete(m_chunks[k], std::align_val_t(alignof(T)));
        m_chunks.clear();
        m_size = 0;
    }

    T& operator[](std::size_t i)
    {
        std::size_t const k = chunkOf(i);
        return m_chunks[k][i - firstOf(k)];
    }
    T const& operator[](std::size_t i) const { return const_cast<HLRStrokeList&>(*this)[i]; }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[m_size - 1]; }
    T const& front() const { return (*this)[0]; }
    T const& back() const { return (*this)[m_size - 1]; }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // Calls f on every element in order, a chunk at a time.
    template <class F>
    void forEach(F&& f)
    {
        for (std::size_t k = 0, done = 0; done < m_size; ++k) {
            std::size_t const n = std::min(capacityOf(k), m_size - done);
            T* p = m_chunks[k];
            for (std::size_t j = 0; j < n; ++j) f(p[j]);
            done += n;
        }
    }

private:
    static constexpr std::size_t kFirst = 16;  // elements in the first chunk
    // Chunk k holds kFirst·2^k elements from position kFirst·(2^k − 1) on.
    static std::size_t chunkOf(std::size_t i) { return std::bit_width(i / kFirst + 1) - 1; }
    static std::size_t firstOf(std::size_t k) { return kFirst * ((std::size_t(1) << k) - 1); }
    static std::size_t capacityOf(std::size_t k) { return kFirst << k; }

    std::vector<T*> m_chunks;
    std::size_t m_size = 0;
};

}  // namespace KyHLR
