#include <algorithm>
#include <stdexcept>

#include "KyaMeshIndexing.h"

namespace Ky {

using namespace MeshIndexing;

namespace {

[[noreturn]] void ThrowSubscript()
{
    throw std::out_of_range("invalid vector subscript");
}

// Groups the values an index array refers to, in key order. Each distinct index is taken once, in
// the order it is first met; sorting by key, ties by that order, puts equal values side by side
// with the first-met one leading its group, whose value the group keeps (only the sign of a zero can differ).
class Grouping {
public:
    // visit(f) calls f(index) for every index entry in order; `bound` is the valid index range.
    template <class Visit, class KeyOf, class Less>
    Grouping(size_t bound, Visit&& visit, KeyOf&& keyOf, Less less)
    {
        constexpr size_t kUnseen = static_cast<size_t>(-1);
        std::vector<size_t> firstSeen(bound, kUnseen);
        visit([&](size_t i) {
            if (i >= bound) ThrowSubscript();
            if (firstSeen[i] == kUnseen) {
                firstSeen[i] = m_used.size();
                m_used.push_back(i);
            }
        });
        // Keys sorted beside their first-seen order, which breaks ties: contiguous keys sort fast.
        using Key = std::decay_t<decltype(keyOf(size_t{0}))>;
        std::vector<std::pair<Key, size_t>> keyed;
        keyed.reserve(m_used.size());
        for (size_t order = 0; order < m_used.size(); ++order) keyed.emplace_back(keyOf(m_used[order]), order);
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            if (less(a.first, b.first)) return true;
            if (less(b.first, a.first)) return false;
            return a.second < b.second;
        });
        m_table.assign(bound, 0);
        for (size_t k = 0; k < keyed.size(); ++k) {
            const size_t index = m_used[keyed[k].second];
            if (k == 0 || less(keyed[k - 1].first, keyed[k].first)) m_leaders.push_back(index);
            m_table[index] = m_leaders.size() - 1;
        }
    }

    // Entry v is the new number of old index v (0 for indices nothing refers to).
    const std::vector<size_t>& Renumbering() const { return m_table; }

    // The merged values: one per group, in key order.
    template <class T>
    std::vector<T> Values(const std::vector<T>& old) const
    {
        std::vector<T> values;
        values.reserve(m_leaders.size());
        for (size_t i : m_leaders) values.push_back(old[i]);
        return values;
    }

private:
    std::vector<size_t> m_used;
    std::vector<size_t> m_leaders;
    std::vector<size_t> m_table;
};

struct VertexKeyLess {
    bool operator()(const std::pair<ON_3dPoint, ON_2dPoint>& a, const std::pair<ON_3dPoint, ON_2dPoint>& b) const
    {
        if (a.first < b.first) return true;
        if (b.first < a.first) return false;
        return a.second < b.second;
    }
};

struct PointLess {
    bool operator()(const ON_3dPoint& a, const ON_3dPoint& b) const { return a < b; }
};

struct VectorLess {
    bool operator()(const ON_3dVector& a, const ON_3dVector& b) const { return a < b; }
};

// Merges the values an index array refers to: groups equal values, writes the merged values into
// `values` and renumbers `indices`. Nothing changes when an index is out of range.
template <class Value, class Less, class Indices>
void MergeIndexedValues(std::shared_ptr<std::vector<Value>>& values, std::shared_ptr<Indices>& indices)
{
    const std::vector<Value>& old = *values;
    const Grouping groups(
        old.size(), [&](auto&& f) { ForEachIndex(*indices, [&](size_t& i) { f(i); }); },
        [&](size_t i) -> const Value& { return old[i]; }, Less());
    auto merged = groups.Values(old);
    Detach(values);
    Detach(indices);
    values->swap(merged);
    const std::vector<size_t>& table = groups.Renumbering();
    ForEachIndex(*indices, [&](size_t& i) { i = table[i]; });
}

}  // namespace

void KyaMeshPrimitive::MergeSameData()
{
    OnMergeSameVertex();
    OnMergeSameNormal();
    OnMergeSameColor();
}

void KyaMeshPrimitive::OnMergeSameVertex()
{
    if (!m_pVertexArray || !m_pVertexIndexArray) return;
    const bool textureIsTriangles = m_pTextureUVIndexArray == m_pVertexIndexArray;
    if (!m_pTextureUVArray || m_pTextureUVArray->empty()) {
        MergeIndexedValues<ON_3dPoint, PointLess>(m_pVertexArray, m_pVertexIndexArray);
    } else {
        // Position and texture coordinate together decide equality.
        const VertexArray& points = *m_pVertexArray;
        const PointArray2d& uvs = *m_pTextureUVArray;
        const Grouping groups(
            std::min(points.size(), uvs.size()),
            [&](auto&& f) { ForEachIndex(*m_pVertexIndexArray, [&](size_t& v) { f(v); }); },
            [&](size_t v) { return std::make_pair(points[v], uvs[v]); }, VertexKeyLess());
        auto mergedPoints = groups.Values(points);
        auto mergedUVs = groups.Values(uvs);
        Detach(m_pVertexArray);
        Detach(m_pTextureUVArray);
        Detach(m_pVertexIndexArray);
        m_pVertexArray->swap(mergedPoints);
        m_pTextureUVArray->swap(mergedUVs);
        const std::vector<size_t>& table = groups.Renumbering();
        ForEachIndex(*m_pVertexIndexArray, [&](size_t& v) { v = table[v]; });
    }
    // A texture index array that is the triangle array itself follows it.
    if (textureIsTriangles) m_pTextureUVIndexArray = m_pVertexIndexArray;
}

void KyaMeshPrimitive::OnMergeSameNormal()
{
    if (!m_pNormalArray || !m_pNormalIndexArray) return;
    MergeIndexedValues<ON_3dVector, VectorLess>(m_pNormalArray, m_pNormalIndexArray);
}

void KyaMeshPrimitive::OnMergeSameColor()
{
    if (!m_pColorArray || !m_pColorIndexArray) return;
    MergeIndexedValues<ON_Color, ColorLess>(m_pColorArray, m_pColorIndexArray);
}

}  // namespace Ky
