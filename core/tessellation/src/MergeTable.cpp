/*
 * Keeps a union-find table in which an index points to itself or to a smaller one, so the smallest
 * index of a merged set is its root. Merge links sets, Find shortens paths, and after Normalize a
 * single lookup answers Root.
 */
#include "kytessellation/MergeTable.h"

#include <algorithm>

namespace Ky {

void MergeTable::Resize(std::size_t n)
{
    for (std::size_t i = m_parent.size(); i < n; ++i) m_parent.push_back(i);
}

void MergeTable::Merge(std::size_t a, std::size_t b)
{
    while (a != b) {
        m_bNormalized = false;
        const std::size_t lo = std::min(a, b), hi = std::max(a, b);
        Resize(hi + 1);
        const std::size_t p = m_parent[hi];
        if (p == hi) {
            m_parent[hi] = lo;
            return;
        }
        // hi already has a parent, which must join lo as well: with 5 linked to 2, Merge(5, 3)
        // goes on with 3 and 2.
        a = lo;
        b = p;
    }
}

std::size_t MergeTable::Find(std::size_t i)
{
    std::size_t root = i;
    while (m_parent[root] != root) root = m_parent[root];
    while (m_parent[i] != root) {
        const std::size_t next = m_parent[i];
        m_parent[i] = root;
        i = next;
    }
    return root;
}

void MergeTable::Normalize()
{
    if (m_bNormalized) return;
    for (std::size_t i = 0; i < m_parent.size(); ++i)
        if (m_parent[i] != i) m_parent[i] = Find(i);
    m_bNormalized = true;
}

std::size_t MergeTable::Root(std::size_t i)
{
    if (!m_bNormalized && m_parent[i] != i) m_parent[i] = Find(m_parent[i]);
    return m_parent[i];
}

}  // namespace Ky
