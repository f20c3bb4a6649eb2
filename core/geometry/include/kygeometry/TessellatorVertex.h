#pragma once
// Tessellation vertices: parameter points of the surface being meshed that write their 3D point and normal
// into the workspace's output arrays once and remember the indices. Regular vertices have one normal, cusp
// vertices (on a crease line) one per side of the crease, degenerate vertices (on a pole) share their
// pole's point and averaged normal. Grid vertices find their cell through a boundary they end; free
// vertices look their cell up once.
#include <kyfoundation/InsertionOrderedMap.h>
#include <boost/noncopyable.hpp>
#include <cstddef>
#include <map>
#include <vector>

#include "opennurbs.h"

namespace Ky::Tessellator {

class Boundary;
class Cell;
class Factory;
class Vertex;
class VertexDegen;

class AbstractVertex : boost::noncopyable {
public:
    virtual ~AbstractVertex() = default;
    // Index into the workspace's points, written on the first call; 0 (nothing recorded) when unknown yet.
    virtual int GetPointIndex(Factory& factory) = 0;
    // Index into the workspace's normals for this vertex in the triangle (this, b, c).
    virtual int GetNormalIndex(Factory& factory, Vertex const* b, Vertex const* c) = 0;
    // Makes p the vertex's point: overwrites the recorded entry or appends one.
    virtual void SetPoint(Factory& factory, ON_3dPoint const& p) = 0;
};

// The shared point and normal of one pole.
class VertexDegenCore final : public AbstractVertex {
public:
    int GetPointIndex(Factory& factory) override;
    int GetNormalIndex(Factory& factory, Vertex const* b, Vertex const* c) override;
    void SetPoint(Factory& factory, ON_3dPoint const& p) override;

    int m_pointIndex = -1;
    int m_normalIndex = -1;
    std::vector<VertexDegen*> m_members;
};

class Vertex : public AbstractVertex {
public:
    Vertex(std::size_t index, ON_2dPoint const& uv) : m_uv(uv), m_index(index) {}

    virtual bool IsGrid() const { return false; }
    virtual void SetBoundary(Boundary*) {}
    virtual Cell* LocateCell(ON_SurfaceTreeNode const*) { return nullptr; }
    // 0 regular, 1 cusp, 2 degenerate.
    virtual int GetType() const = 0;
    // The leaf cell that holds the vertex, or null.
    virtual Cell* GetCell() const = 0;
    // The leaf cell that holds the centroid of the triangle (this, b, c), or null.
    virtual Cell* GetTriangleCell(Vertex const* b, Vertex const* c) const;

    ON_2dPoint m_uv;
    std::size_t m_index;
};

class VertexRegular : public Vertex {
public:
    using Vertex::Vertex;
    int GetPointIndex(Factory& factory) override;
    int GetNormalIndex(Factory& factory, Vertex const* b, Vertex const* c) override;
    void SetPoint(Factory& factory, ON_3dPoint const& p) override;
    int GetType() const override { return 0; }

    int m_pointIndex = -1;
    int m_normalIndex = -1;
};

class VertexCusp : public Vertex {
public:
    using Vertex::Vertex;
    int GetPointIndex(Factory& factory) override;
    int GetNormalIndex(Factory& factory, Vertex const* b, Vertex const* c) override;
    void SetPoint(Factory& factory, ON_3dPoint const& p) override;
    int GetType() const override { return 1; }

    int m_pointIndex = -1;
    // The normal used on the side of each cell; -1 while not chosen. Walked in the order the cells were met, so
    // that the normal a new side shares does not hang on addresses.
    InsertionOrderedMap<Cell*, int> m_normalIndices;
};

class VertexDegen : public Vertex {
public:
    VertexDegen(std::size_t index, ON_2dPoint const& uv, VertexDegenCore* core);
    int GetPointIndex(Factory& factory) override;
    int GetNormalIndex(Factory& factory, Vertex const* b, Vertex const* c) override;
    void SetPoint(Factory& factory, ON_3dPoint const& p) override;
    int GetType() const override { return 2; }

    VertexDegenCore* m_core;
};

// The cell of a grid vertex: below the cell that owns its boundary, the leaf that holds uv.
Cell* FindGridCell(Boundary const* boundary, ON_2dPoint const& uv);
// The leaf cell under root that holds uv, or null.
Cell* FindLeafCell(ON_SurfaceTreeNode const* root, ON_2dPoint const& uv);

// Corners and side midpoints of the cell grid.
template <class Kind>
class VertexGrid final : public Kind {
public:
    using Kind::Kind;
    bool IsGrid() const override { return true; }
    void SetBoundary(Boundary* boundary) override { m_boundary = boundary; }
    Cell* GetCell() const override { return FindGridCell(m_boundary, this->m_uv); }

    // The newest boundary that ends at this vertex.
    Boundary* m_boundary = nullptr;
};

// Points added after the tree is refined (trimming loops and the like).
template <class Kind>
class VertexFree final : public Kind {
public:
    using Kind::Kind;
    Cell* LocateCell(ON_SurfaceTreeNode const* root) override
    {
        Cell* cell = FindLeafCell(root, this->m_uv);
        if (cell) m_cell = cell;
        return cell;
    }
    Cell* GetCell() const override { return m_cell; }

    Cell* m_cell = nullptr;
};

using VertexRegularGrid = VertexGrid<VertexRegular>;
using VertexCuspGrid = VertexGrid<VertexCusp>;
using VertexDegenGrid = VertexGrid<VertexDegen>;
using VertexRegularFree = VertexFree<VertexRegular>;
using VertexCuspFree = VertexFree<VertexCusp>;
using VertexDegenFree = VertexFree<VertexDegen>;

}  // namespace Ky::Tessellator
