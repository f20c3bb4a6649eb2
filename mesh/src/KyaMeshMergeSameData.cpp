#include <map>
#include <stdexcept>

#include "KyaMeshIndexing.h"

namespace Ky {

using namespace MeshIndexing;

namespace {

[[noreturn]] void ThrowSubscript() { throw std::out_of_range("invalid vector subscript"); }

// Old indices grouped by their value, groups numbered in key order. A group keeps the key of its
// first member; members compare equal to it (only the sign of a zero can differ).
template <class Key, class Less = std::less<Key>>
class Grouping {
public:
    void Add(const Key& key, size_t oldIndex) { m_groups.try_emplace(key).first->second.push_back(oldIndex); }

    // Entry v is the new number of old index v (0 for indices no group holds).
    std::vector<size_t> Renumbering(size_t size) const
    {
        std::vector<size_t> table(size, 0);
        size_t g = 0;
        for (const auto& [key, members] : m_groups) {
            for (size_t v : members) table[v] = g;
            ++g;
        }
        return table;
    }

    template <class Projection>
    auto Values(Projection&& project) const
    {
        std::vector<std::decay_t<decltype(project(m_groups.begin()->first))>> values;
        values.reserve(m_groups.size());
        for (const auto& entry : m_groups) values.push_back(project(entry.first));
        return values;
    }

private:
    std::map<Key, std::vector<size_t>, Less> m_groups;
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

struct ColorLess {
    bool operator()(const ON_Color& a, const ON_Color& b) const
    {
        return static_cast<unsigned int>(a) < static_cast<unsigned int>(b);
    }
};

// Merges the values an index array refers to: groups equal values, writes the merged values into
// `values` and renumbers `indices`. Nothing changes when an index is out of range.
template <class Value, class Less, class Indices>
void MergeIndexedValues(std::shared_ptr<std::vector<Value>>& values, std::shared_ptr<Indices>& indices)
{
    Grouping<Value, Less> groups;
    ForEachIndex(*indices, [&](size_t& i) {
        if (i >= values->size()) ThrowSubscript();
        groups.Add((*values)[i], i);
    });
    const std::vector<size_t> table = groups.Renumbering(values->size());
    auto merged = groups.Values([](const Value& v) { return v; });
    Detach(values);
    Detach(indices);
    values->swap(merged);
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
        Grouping<std::pair<ON_3dPoint, ON_2dPoint>, VertexKeyLess> groups;
        ForEachIndex(*m_pVertexIndexArray, [&](size_t& v) {
            if (v >= points.size() || v >= uvs.size()) ThrowSubscript();
            groups.Add({points[v], uvs[v]}, v);
        });
        const std::vector<size_t> table = groups.Renumbering(std::min(points.size(), uvs.size()));
        auto mergedPoints = groups.Values([](const auto& k) { return k.first; });
        auto mergedUVs = groups.Values([](const auto& k) { return k.second; });
        Detach(m_pVertexArray);
        Detach(m_pTextureUVArray);
        Detach(m_pVertexIndexArray);
        m_pVertexArray->swap(mergedPoints);
        m_pTextureUVArray->swap(mergedUVs);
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
