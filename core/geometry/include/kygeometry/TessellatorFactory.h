#pragma once
// The scratch store of one surface tessellation: classifies parameter points (pole, crease line, other),
// owns every vertex, boundary and cell made for the surface (released together with the workspace),
// keeps the vertices in creation order and carries the output arrays the vertices write into.
#include <algorithm>
#include <boost/noncopyable.hpp>
#include <cstddef>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "kygeometry/TessellatorBoundary.h"
#include "kygeometry/TessellatorCell.h"
#include "kygeometry/TessellatorVertex.h"
#include "kygeometry/TolerantTable.h"

namespace Ky::Tessellator {

// Objects of one type made one after another and destroyed together, newest first. Blocks double in size, so a
// surface's thousands of cells and vertices cost a few allocations and nothing is threaded through free lists.
template <class T>
class ObjectArena : boost::noncopyable {
public:
    ObjectArena() = default;
    ~ObjectArena()
    {
        for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
            for (std::size_t i = block->used; i-- > 0;) block->At(i)->~T();
            ::operator delete(block->storage, std::align_val_t(alignof(T)));
        }
    }
    template <class... Args>
    T* Make(Args&&... args)
    {
        if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().size) Grow();
        Block& block = m_blocks.back();
        T* object = new (block.storage + block.used * sizeof(T)) T(std::forward<Args>(args)...);
        ++block.used;
        return object;
    }

private:
    struct Block {
        unsigned char* storage;
        std::size_t size;
        std::size_t used;
        T* At(std::size_t i) { return std::launder(reinterpret_cast<T*>(storage + i * sizeof(T))); }
    };
    void Grow()
    {
        const std::size_t n = m_blocks.empty() ? 32 : std::min<std::size_t>(4096, 2 * m_blocks.back().size);
        m_blocks.reserve(m_blocks.size() + 1);
        auto* storage = static_cast<unsigned char*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        m_blocks.push_back({storage, n, 0});
    }
    std::vector<Block> m_blocks;
};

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
    void CollectCreaseKnots(ON_NurbsSurface const& surface);
    void CollectCollapsedSides(ON_NurbsSurface const& surface);
    VertexDegenCore* NewCore();

    // Destroyed in reverse order: cells, boundaries, vertices, then the pole cores.
    ObjectArena<VertexDegenCore> m_degenCores;
    ObjectArena<VertexDegenGrid> m_degenGrid;
    ObjectArena<VertexCuspGrid> m_cuspGrid;
    ObjectArena<VertexRegularGrid> m_regularGrid;
    ObjectArena<VertexDegenFree> m_degenFree;
    ObjectArena<VertexCuspFree> m_cuspFree;
    ObjectArena<VertexRegularFree> m_regularFree;
    ObjectArena<Boundary> m_boundaryPool;
    ObjectArena<Cell> m_cellPool;
};

}  // namespace Ky::Tessellator
