#pragma once
// The points of a long stroke: one contiguous buffer that grows at both ends, as chains grow both ways from the
// stroke they start at. A chain of two points costs one small allocation.
#include <algorithm>
#include <cstddef>
#include <memory>

#include "kyhlr/HLRVector.h"

namespace KyHLR {

class HLRLongStrokePoints {
public:
    using value_type = HLRVector2D;
    using iterator = HLRVector2D*;
    using const_iterator = HLRVector2D const*;

    HLRLongStrokePoints() = default;
    HLRLongStrokePoints(HLRLongStrokePoints const& o) { assign(o.begin(), o.end()); }
    HLRLongStrokePoints& operator=(HLRLongStrokePoints const& o)
    {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    HLRVector2D& operator[](std::size_t i) { return m_buffer[m_head + i]; }
    HLRVector2D const& operator[](std::size_t i) const { return m_buffer[m_head + i]; }
    HLRVector2D& front() { return (*this)[0]; }
    HLRVector2D& back() { return (*this)[m_size - 1]; }
    HLRVector2D const& front() const { return (*this)[0]; }
    HLRVector2D const& back() const { return (*this)[m_size - 1]; }
    iterator begin() { return m_buffer.get() + m_head; }
    iterator end() { return begin() + m_size; }
    const_iterator begin() const { return m_buffer.get() + m_head; }
    const_iterator end() const { return begin() + m_size; }

    void push_back(HLRVector2D const& p)
    {
        if (m_head + m_size == m_capacity) grow();
        m_buffer[m_head + m_size++] = p;
    }
    void push_front(HLRVector2D const& p)
    {
        if (m_head == 0) grow();
        m_buffer[--m_head] = p;
        ++m_size;
    }
    void pop_back() { --m_size; }
    void pop_front()
    {
        ++m_head;
        --m_size;
    }

private:
    // Doubles the buffer and centres the points in it, leaving room at both ends.
    void grow()
    {
        std::size_t const capacity = std::max<std::size_t>(8, 2 * m_capacity);
        auto buffer = std::make_unique_for_overwrite<HLRVector2D[]>(capacity);
        std::size_t const head = (capacity - m_size) / 2;
        std::copy(begin(), end(), buffer.get() + head);
        m_buffer = std::move(buffer);
        m_head = head;
        m_capacity = capacity;
    }
    void assign(const_iterator first, const_iterator last)
    {
        m_size = 0;
        m_head = m_capacity / 2;
        for (; first != last; ++first) push_back(*first);
    }

    std::unique_ptr<HLRVector2D[]> m_buffer;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace KyHLR
