#include "KyaMeshDegenJudge.h"

#include <algorithm>

namespace Ky {

KyaMeshDegenJudge::KyaMeshDegenJudge(size_t nTriangles) : m_newIndices(nTriangles, kRemoved) {}

void KyaMeshDegenJudge::SetDegenTriangles(const std::vector<size_t>& triangles)
{
    std::vector<size_t> sorted(triangles);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::uint32_t kept = 0;
    for (size_t i = 0; i < m_newIndices.size(); ++i)
        m_newIndices[i] = std::binary_search(sorted.begin(), sorted.end(), i) ? kRemoved : kept++;
}

void KyaMeshDegenJudge::ResetIndex()
{
    m_nPrevVertex = -1;
    m_nCurrent = 0;
    m_nCorner = 0;
}

bool KyaMeshDegenJudge::IsExistDegen() const
{
    return std::find(m_newIndices.begin(), m_newIndices.end(), kRemoved) != m_newIndices.end();
}

bool KyaMeshDegenJudge::operator()(const KyaMeshPrimitive::TriangleIndex& triangle)
{
    const size_t current = m_nCurrent++;
    if (m_eMode == Replay) return IsRemoved(current);
    const size_t* i = triangle.index;
    const bool degenerate = i[0] == i[1] || i[1] == i[2] || i[0] == i[2];
    // A judge made for fewer triangles than it is shown keeps the extra ones: it has no record for them.
    if (current >= m_newIndices.size()) return false;
    if (degenerate) {
        m_newIndices[current] = kRemoved;
        return true;
    }
    m_newIndices[current] = static_cast<std::uint32_t>(m_nKeptCount++);
    return false;
}

bool KyaMeshDegenJudge::operator()(size_t nTriangle) const
{
    return IsRemoved(nTriangle);
}

bool KyaMeshDegenJudge::operator()(const ON_2dPoint&)
{
    const bool removed = IsRemoved(m_nCurrent);
    if (m_nCorner == 2) {
        m_nCorner = 0;
        ++m_nCurrent;
    } else {
        ++m_nCorner;
    }
    return removed;
}

bool KyaMeshDegenJudge::operator()(KyaMeshPrimitive::MeshVertex& vertex)
{
    constexpr size_t kGone = static_cast<size_t>(-1);
    for (size_t& t : vertex.m_indices) {
        const std::uint32_t renumbered = t < m_newIndices.size() ? m_newIndices[t] : kRemoved;
        t = renumbered == kRemoved ? kGone : renumbered;
    }
    vertex.m_indices.erase(std::remove(vertex.m_indices.begin(), vertex.m_indices.end(), kGone),
                           vertex.m_indices.end());
    const bool repeats = static_cast<std::int64_t>(vertex.m_nIndex) == static_cast<std::int64_t>(m_nPrevVertex);
    m_nPrevVertex = static_cast<std::int32_t>(static_cast<std::uint32_t>(vertex.m_nIndex));
    return repeats;
}

}  // namespace Ky
