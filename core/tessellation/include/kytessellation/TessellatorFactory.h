#pragma once
// The scratch store of one surface tessellation: classifies parameter points (pole, crease line, other),
// owns every vertex, boundary and cell made for the surface (released together with the workspace),
// keeps the vertices in creation order and carries the output arrays the vertices write into.
#include <boost/noncopyable.hpp>
#include <boost/pool/object_pool.hpp>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "kytessellation/TessellatorBoundary.h"
#include "kytessellation/TessellatorCell.h"
#include "kytessellation/TessellatorVertex.h"
#include "kytessellation/TolerantTable.h"

namespace Ky::Tessellator {

class Factory : boost::noncopyable {
public:
    // points and normals are not owned and may be null (for tree refinement only).
    Factory(double creaseAngle, ON_NurbsSurface const& surface, std::vector<ON_3dPoint>* points,
            std::vector<ON_3dVector>* normals);
    ~Factory();

    // Corners and side midpoints of the cell grid.
    Vertex* CreateGridVertex(ON_2dPoint const& uv);
    // Points added after refinement; they look up their leaf cell under root at once.
    Vertex* CreateFreeVertex(ON_2dPoint const& uv, ON_SurfaceTreeNode const* root);
    Boundary* CreateBoundary(Vertex* start, Vertex* end);
    Cell* CreateCell(ON_SurfaceTreeNode* node);

    // The pole core of uv's u value, else of its v value, else null.
    VertexDegenCore* FindDegenCore(ON_2dPoint const& uv) const;
    // True when uv lies on a crease line.
    bool IsCusp(ON_2dPoint const& uv) const;

    double m_creaseAngle;
    std::vector<ON_3dPoint>* m_points;
    std::vector<ON_3dVector>* m_normals;
    TolerantSet m_cuspU;
    TolerantSet m_cuspV;
    TolerantMap<VertexDegenCore*> m_degenU;
    TolerantMap<VertexDegenCore*> m_degenV;
    // Every vertex in creation order; a vertex's m_index is its position here.
    std::vector<Vertex*> m_vertices;

private:
    template <template <class> class Variant>
    Vertex* CreateVertex(ON_2dPoint const& uv);
    template <class T, class... Args>
    T* Make(boost::object_pool<T>& pool, Args&&... args);
    void CollectCreaseKnots(ON_NurbsSurface const& surface);
    void CollectCollapsedSides(ON_NurbsSurface const& surface);
    VertexDegenCore* NewCore();

    // Destroyed in reverse order: cells, boundaries, vertices, then the pole cores.
    boost::object_pool<VertexDegenCore> m_degenCores;
    boost::object_pool<VertexDegenGrid> m_degenGrid;
    boost::object_pool<VertexCuspGrid> m_cuspGrid;
    boost::object_pool<VertexRegularGrid> m_regularGrid;
    boost::object_pool<VertexDegenFree> m_degenFree;
    boost::object_pool<VertexCuspFree> m_cuspFree;
    boost::object_pool<VertexRegularFree> m_regularFree;
    boost::object_pool<Boundary> m_boundaryPool;
    boost::object_pool<Cell> m_cellPool;
};

}  // namespace Ky::Tessellator
