#pragma once
// The ends of one short-stroke group: at most one end per projected vertex, found by the vertex's position in its
// source's vertex array, and any number of ends at other points. Walked in the order of HLRShortStrokeEnd::isLessThan:
// ends on vertices by vertex address, then the others in the order made.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kyhlr/HLRShortStroke.h"
#include "kyhlr/HLRStrokeList.h"

namespace KyHLR {

class HLRShortStrokeEndSet {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = HLRShortStrokeEnd;
        using difference_type = std::ptrdiff_t;
        using pointer = HLRShortStrokeEnd const*;
        using reference = HLRShortStrokeEnd const&;

        const_iterator() = default;
        explicit const_iterator(HLRShortStrokeEnd* const* p) : m_p(p) {}
        reference operator*() const { return **m_p; }
        pointer operator->() const { return *m_p; }
        const_iterator& operator++()
        {
            ++m_p;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator const old = *this;
            ++m_p;
            return old;
        }
        bool operator==(const_iterator const& o) const { return m_p == o.m_p; }

    private:
        HLRShortStrokeEnd* const* m_p = nullptr;
    };
    using iterator = const_iterator;
    using value_type = HLRShortStrokeEnd;

    HLRShortStrokeEndSet() = default;
    HLRShortStrokeEndSet(HLRShortStrokeEndSet const&) = delete;
    HLRShortStrokeEndSet& operator=(HLRShortStrokeEndSet const&) = delete;

    // The vertices that get a slot in the lookup array; ends on other vertices are kept in a map.
    void setVertexArray(HLRProjectedTriangleVertex const* first, std::size_t count);
    // The end on v, made when there is none yet; second tells whether it was made.
    std::pair<HLRShortStrokeEnd*, bool> emplace(HLRProjectedTriangleVertex const* v);
    // A new end at p without a vertex.
    std::pair<HLRShortStrokeEnd*, bool> emplace(HLRVector2D const& p);

    // Room for n ends in all (see HLRStrokeList::reserve).
    void reserve(std::size_t n) { m_ends.reserve(n); }
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    const_iterator begin() const { return const_iterator(ordered().data()); }
    const_iterator end() const { return const_iterator(ordered().data() + m_ends.size()); }

    // Visits every end in the order made, for work whose result does not depend on the order.
    template <class F>
    void forEachEnd(F&& f)
    {
        m_ends.forEach(f);
    }

private:
    std::vector<HLRShortStrokeEnd*> const& ordered() const;

    HLRStrokeList<HLRShortStrokeEnd> m_ends;
    HLRProjectedTriangleVertex const* m_pFirstVertex = nullptr;
    std::size_t m_vertexCount = 0;
    std::vector<std::uint32_t> m_byVertex;  // position in m_ends + 1, 0 for none
    std::map<HLRProjectedTriangleVertex const*, std::uint32_t, std::less<>> m_otherVertices;
    std::vector<std::uint32_t> m_pointEnds;  // positions of the ends without a vertex
    mutable std::vector<HLRShortStrokeEnd*> m_order;
    mutable bool m_bOrdered = true;
};

}  // namespace KyHLR
