#pragma once
// Distances from points to one triangle mesh, unsigned or signed (negative on the side the triangle normals
// face), the sign from the feature of the nearest triangle that holds the closest point.
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "kygeometry/KyaLooseOctreeLight.h"
#include "kygeometry/KyaLooseOctreeTriangleLight.h"

namespace Ky {

class KyaPolygonDistance {
public:
    enum DistanceType : std::int32_t { Signed = 0, Unsigned = 1 };
    using Item = KyaLooseOctreeTriangleLight<double>;
    using Tree = KyaLooseOctreeLight<Item>;

    // std::runtime_error for a mesh without triangles and, signed, for one that is not closed and consistently
    // oriented; std::out_of_range for a corner outside the vertex array.
    KyaPolygonDistance(boost::intrusive_ptr<const KyaMeshPrimitive> mesh, DistanceType kind);
    KyaPolygonDistance(KyaPolygonDistance const&) = default;
    KyaPolygonDistance(KyaPolygonDistance&&) = default;
    KyaPolygonDistance& operator=(KyaPolygonDistance const&) = default;
    KyaPolygonDistance& operator=(KyaPolygonDistance&&) = default;
    virtual ~KyaPolygonDistance() = default;

    // Signed: also writes the closest mesh point when asked. Safe from several threads at once.
    double CalcDist(ON_3dPoint const& p, boost::optional<ON_3dPoint&> closest = boost::none) const;
    std::shared_ptr<Tree> GetTree() const { return m_tree; }

private:
    struct EdgeRecord {
        std::uint32_t first = 0xffffffffu;   // runs from the higher to the lower vertex index
        std::uint32_t second = 0xffffffffu;  // runs from the lower to the higher
        double convexity = 0.0;
    };

    void SetupAreaAndNormal(bool withNormals);
    void SetupEdgeTable();
    void SetupVertexTable();
    void SetupLooseOctree();
    bool IsOutsidePlane(ON_3dPoint const& p, ON_3dPoint const& closest, ON_3dVector const& normal) const;
    bool IsOutsideEdge(ON_3dPoint const& p, ON_3dPoint const& closest, ON_3dVector const& normal, std::size_t triangle,
                       int k) const;
    bool IsOutsideVertex(ON_3dPoint const& p, ON_3dPoint const& closest, ON_3dVector const& normal,
                         KyaMeshPrimitive::TriangleIndex const& triangle, int k) const;

    boost::intrusive_ptr<const KyaMeshPrimitive> m_mesh;
    std::shared_ptr<const std::vector<ON_3dPoint>> m_vertices;
    std::shared_ptr<const std::vector<KyaMeshPrimitive::TriangleIndex>> m_triangles;
    std::vector<ON_3dVector> m_normals;
    std::vector<double> m_areas;
    std::vector<ON_3dVector> m_pseudoNormals;
    // Only while the tables are made.
    std::unordered_map<std::uint64_t, EdgeRecord> m_edges;
    // Per triangle corner k: the convexity of the edge from corner k to the next, read once per query.
    std::vector<double> m_edgeConvexities;
    std::vector<double> m_vertexConvexities;
    std::shared_ptr<std::vector<Item>> m_items;
    std::shared_ptr<Tree> m_tree;
    DistanceType m_kind;
};

}  // namespace Ky
