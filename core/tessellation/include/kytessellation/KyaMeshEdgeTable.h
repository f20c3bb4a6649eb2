#pragma once
// Edge tables of a triangle mesh keyed by vertex pairs: a sorted read-only snapshot for neighbourhood walks, and
// an editable table bound to the mesh's triangle array that divides and flips edges and keeps their history.
#include <KyaMeshPrimitive.h>

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ky {

// Key (min << 32) | max of two vertex indices; bit 31 of a triangle reference marks the side walked from the
// larger index to the smaller one (or between equal indices).
inline std::uint64_t MakeMeshEdgeKey(std::uint32_t a, std::uint32_t b)
{
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}
constexpr std::uint32_t kMeshEdgeReverseBit = 0x80000000u;

class KyaMeshEdgeTable {
public:
    struct Edge {
        std::uint64_t m_key = 0;
        std::uint32_t m_triangle = 0;
        std::uint32_t m_position = 0;

        std::uint32_t GetVertexS() const { return std::uint32_t(m_key >> 32); }
        std::uint32_t GetVertexL() const { return std::uint32_t(m_key); }
        std::uint32_t GetTriangle() const { return m_triangle & ~kMeshEdgeReverseBit; }
        bool IsReverse() const { return (m_triangle & kMeshEdgeReverseBit) != 0; }
    };

    explicit KyaMeshEdgeTable(boost::intrusive_ptr<const KyaMeshPrimitive> mesh);

    Edge const* GetFrontEdge() const { return m_sorted.empty() ? nullptr : m_sorted.front(); }
    Edge const* GetBackEdge() const { return m_sorted.empty() ? nullptr : m_sorted.back(); }
    Edge const* GetNextEdge(Edge const& e) const
    {
        return std::size_t(e.m_position) + 1 < m_sorted.size() ? m_sorted[e.m_position + 1] : nullptr;
    }
    Edge const* GetPrevEdge(Edge const& e) const { return e.m_position > 0 ? m_sorted[e.m_position - 1] : nullptr; }

    std::vector<std::array<Edge, 3>> const& GetTriangleEdges() const { return m_edges; }
    std::vector<Edge const*> const& GetSortedEdges() const { return m_sorted; }

private:
    std::vector<std::array<Edge, 3>> m_edges;
    std::vector<Edge const*> m_sorted;
};

class KyaMeshEdgeTableForDivide {
public:
    struct Edge {
        Edge() = default;
        Edge(std::uint32_t a, std::uint32_t b, std::uint32_t triangle)
            : m_key(MakeMeshEdgeKey(a, b)), m_triangle(triangle | (a >= b ? kMeshEdgeReverseBit : 0u))
        {
        }
        std::uint32_t GetVertexS() const { return std::uint32_t(m_key >> 32); }
        std::uint32_t GetVertexL() const { return std::uint32_t(m_key); }
        std::uint32_t GetTriangle() const { return m_triangle & ~kMeshEdgeReverseBit; }
        bool IsReverse() const { return (m_triangle & kMeshEdgeReverseBit) != 0; }
        bool IsSameEdge(Edge const& other) const { return m_key == other.m_key; }
        // Start and end in the triangle's own order.
        std::uint32_t GetStart() const { return IsReverse() ? GetVertexL() : GetVertexS(); }
        std::uint32_t GetEnd() const { return IsReverse() ? GetVertexS() : GetVertexL(); }
        bool operator==(Edge const&) const = default;

        std::uint64_t m_key = 0;
        std::uint32_t m_triangle = 0;
    };
    struct EdgeHash {
        std::size_t operator()(Edge const& e) const
        {
            return std::hash<std::uint64_t>()(e.m_key * 0x9E3779B97F4A7C15ull ^ e.m_triangle);
        }
    };
    using EdgeMap = std::unordered_multimap<std::uint64_t, std::uint32_t>;

    explicit KyaMeshEdgeTableForDivide(boost::intrusive_ptr<KyaMeshPrimitive> mesh);
    KyaMeshEdgeTableForDivide(KyaMeshEdgeTableForDivide const&) = delete;
    KyaMeshEdgeTableForDivide& operator=(KyaMeshEdgeTableForDivide const&) = delete;
    ~KyaMeshEdgeTableForDivide() = default;

    std::array<Edge, 3> const& GetTriangle(std::size_t triangle) const { return m_edges.at(triangle); }
    EdgeMap::const_iterator GetBeginEdge() const { return m_edgeMap.begin(); }
    EdgeMap::const_iterator GetEndEdge() const { return m_edgeMap.end(); }
    std::pair<EdgeMap::const_iterator, EdgeMap::const_iterator> GetSameEdgeRange(Edge const& e) const
    {
        return m_edgeMap.equal_range(e.m_key);
    }
    std::uint32_t GetOppositeVertex(Edge const& e) const;

    // Divides every triangle with a side over e's vertex pair by vertex m, already added to the mesh.
    bool DevideEdge(Edge const& e, std::uint32_t m);
    // Flips the diagonal over e's vertex pair between its two oppositely walking triangles.
    bool Flip(Edge const& e);

    std::pair<Edge, Edge> const* GetDividedEdge(Edge const& e) const;
    Edge const* GetFlippedEdge(Edge const& e) const;
    Edge const* GetRelocatedEdge(Edge const& e) const;

protected:
    virtual bool CanFlip(Edge const& a, std::uint32_t oppositeA, Edge const& b, std::uint32_t oppositeB,
                         Edge const& newA, std::uint32_t large, Edge const& newB, std::uint32_t small);
    virtual void OnDevideTriangle(std::size_t divided, std::size_t added, std::array<Edge, 3> const& dividedEdges,
                                  std::array<Edge, 3> const& addedEdges);

private:
    EdgeMap::iterator FindEntry(std::uint64_t key, std::uint32_t reference);

    std::shared_ptr<std::vector<KyaMeshPrimitive::TriangleIndex>> m_triangles;
    std::vector<std::array<Edge, 3>> m_edges;
    EdgeMap m_edgeMap;
    std::unordered_map<Edge, std::pair<Edge, Edge>, EdgeHash> m_divided;
    std::unordered_map<Edge, Edge, EdgeHash> m_flipped;
    std::unordered_map<Edge, Edge, EdgeHash> m_relocated;
};

}  // namespace Ky
