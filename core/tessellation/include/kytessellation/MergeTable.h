#pragma once
// Union-find over mesh vertex or normal indices; a group is represented by its smallest index, so
// links always run from a larger index to a smaller one.
#include <cstddef>
#include <vector>

namespace Ky {

class MergeTable {
public:
    // Appends missing entries as their own representatives; never shrinks.
    void Resize(std::size_t n);
    // Joins the groups of a and b, growing the table when needed.
    void Merge(std::size_t a, std::size_t b);
    // The representative of i, compressing the path.
    std::size_t Find(std::size_t i);
    // Makes every entry hold its representative directly.
    void Normalize();
    // The representative as the stitching reads it: the stored parent when normalized, else found and stored.
    std::size_t Root(std::size_t i);

    bool IsNormalized() const { return m_bNormalized; }
    std::size_t Size() const { return m_parent.size(); }
    std::size_t Parent(std::size_t i) const { return m_parent[i]; }

private:
    bool m_bNormalized = true;
    std::vector<std::size_t> m_parent;
};

}  // namespace Ky
