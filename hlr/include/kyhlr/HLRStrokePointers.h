#pragma once
// A short array of pointers that holds its first two in place: most ends link two strokes of a kind and most
// strokes sit in two link sets, so a network of a million strokes needs almost no allocations for its links.
// The size and an in-place/allocated flag share one word; the allocated capacity is the next power of two.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace KyHLR {

template <class T>
class HLRStrokePointers {
public:
    HLRStrokePointers() = default;
    HLRStrokePointers(HLRStrokePointers const&) = delete;
    HLRStrokePointers& operator=(HLRStrokePointers const&) = delete;
    ~HLRStrokePointers()
    {
        if (onHeap()) delete[] m_heap;
    }

    T* begin() { return data(); }
    T* end() { return data() + size(); }
    T const* begin() const { return data(); }
    T const* end() const { return data() + size(); }
    T* data() { return onHeap() ? m_heap : m_inline; }
    T const* data() const { return onHeap() ? m_heap : m_inline; }
    std::uint32_t size() const { return m_word & kSizeMask; }
    bool empty() const { return size() == 0; }
    T& operator[](std::uint32_t i) { return data()[i]; }
    T& back() { return data()[size() - 1]; }

    void push_back(T v)
    {
        if (size() == capacity()) grow();
        data()[size()] = v;
        ++m_word;
    }
    void pop_back() { --m_word; }
    // Takes out the entry at p, keeping the order of the others.
    void erase(T* p)
    {
        std::copy(p + 1, end(), p);
        --m_word;
    }
    void eraseAll(T v) { setSize(static_cast<std::uint32_t>(std::remove(begin(), end(), v) - begin())); }

private:
    static constexpr std::uint32_t kInline = 2;
    static constexpr std::uint32_t kHeapFlag = 0x80000000u, kSizeMask = ~kHeapFlag;

    bool onHeap() const { return (m_word & kHeapFlag) != 0; }
    // Never more than what was allocated: that is a power of two of at least four, and not below the size.
    std::uint32_t capacity() const { return onHeap() ? std::max<std::uint32_t>(4, std::bit_ceil(size())) : kInline; }
    void setSize(std::uint32_t n) { m_word = (m_word & kHeapFlag) | n; }

    void grow()
    {
        std::uint32_t const n = size(), capacity = std::max<std::uint32_t>(4, 2 * n);
        T* heap = new T[capacity];
        std::memcpy(heap, data(), n * sizeof(T));
        if (onHeap()) delete[] m_heap;
        m_heap = heap;
        m_word = kHeapFlag | n;
    }

    union {
        T m_inline[kInline] = {};
        T* m_heap;
    };
    std::uint32_t m_word = 0;
};

}  // namespace KyHLR
