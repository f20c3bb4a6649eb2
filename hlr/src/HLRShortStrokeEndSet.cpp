#include "kyhlr/HLRShortStrokeEndSet.h"

namespace KyHLR {

void HLRShortStrokeEndSet::setVertexArray(HLRProjectedTriangleVertex const* first, std::size_t count)
{
    m_pFirstVertex = first;
    m_vertexCount = first ? count : 0;
    m_byVertex.clear();
}

std::pair<HLRShortStrokeEnd*, bool> HLRShortStrokeEndSet::emplace(HLRProjectedTriangleVertex const* v)
{
    auto const position = static_cast<std::uint32_t>(m_ends.size());
    std::uint32_t* slot = nullptr;
    std::less<> const less;
    if (m_vertexCount && !less(v, m_pFirstVertex) && less(v, m_pFirstVertex + m_vertexCount)) {
        if (m_byVertex.empty()) m_byVertex.assign(m_vertexCount, 0);
        slot = &m_byVertex[static_cast<std::size_t>(v - m_pFirstVertex)];
        if (*slot) return {&m_ends[*slot - 1], false};
    } else {
        auto const [it, inserted] = m_otherVertices.try_emplace(v, position + 1);
        if (!inserted) return {&m_ends[it->second - 1], false};
    }
    if (slot) *slot = position + 1;
    m_bOrdered = false;
    return {&m_ends.emplace_back(v), true};
}

std::pair<HLRShortStrokeEnd*, bool> HLRShortStrokeEndSet::emplace(HLRVector2D const& p)
{
    m_pointEnds.push_back(static_cast<std::uint32_t>(m_ends.size()));
    m_bOrdered = false;
    return {&m_ends.emplace_back(p), true};
}

std::vector<HLRShortStrokeEnd*> const& HLRShortStrokeEndSet::ordered() const
{
    if (m_bOrdered && m_order.size() == m_ends.size()) return m_order;
    auto& ends = const_cast<HLRStrokeList<HLRShortStrokeEnd>&>(m_ends);
    m_order.clear();
    m_order.reserve(ends.size());
    // Vertices outside the array lie wholly before or wholly after it.
    auto other = m_otherVertices.begin();
    std::less<> const less;
    for (; other != m_otherVertices.end() && less(other->first, m_pFirstVertex); ++other)
        m_order.push_back(&ends[other->second - 1]);
    for (std::uint32_t const p : m_byVertex)
        if (p) m_order.push_back(&ends[p - 1]);
    for (; other != m_otherVertices.end(); ++other) m_order.push_back(&ends[other->second - 1]);
    for (std::uint32_t const p : m_pointEnds) m_order.push_back(&ends[p]);
    m_bOrdered = true;
    return m_order;
}

}  // namespace KyHLR
