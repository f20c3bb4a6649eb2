#pragma once
// A short array of pointers that holds its first two in place: most ends link two strokes of a kind and most
// strokes sit in two link sets, so a network of a million strokes needs almost no allocations for its links.
#include <algorithm>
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
        if (m_capacity > kInline) delete[] m_heap;
    }

    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    T const* begin() const { return data(); }
    T const* end() const { return data() + m_size; }
    T* data() { return m_capacity > kInline ? m_heap : m_inline; }
    T const* data() const { return m_capacity > kInline ? m_heap : m_inline; }
    std::uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::uint32_t i) { return data()[i]; }
    T& back() { return data()[m_size - 1]; }

    void push_back(T v)
    {
        if (m_size == m_capacity) grow();
        data()[m_size++] = v;
    }
    void pop_back() { --m_size; }
    // Takes out the entry at p, keeping the order of the others.
    void erase(T* p)
    {
        std::copy(p + 1, end(), p);
        --m_size;
    }
    void eraseAll(T v) { m_size = static_cast<std::uint32_t>(std::remove(begin(), end(), v) - begin()); }

private:
    static constexpr std::uint32_t kInline = 2;

    void grow()
    {
        std::uint32_t const capacity = m_capacity * 2;
        T* heap = new T[capacity];
        std::memcpy(heap, data(), m_size * sizeof(T));
        if (m_capacity > kInline) delete[] m_heap;
        m_heap = heap;
        m_capacity = capacity;
    }

    union {
        T m_inline[kInline] = {};
        T* m_heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kInline;
};

}  // namespace KyHLR
