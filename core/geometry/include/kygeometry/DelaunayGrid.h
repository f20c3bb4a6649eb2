/*
 * Numbers the vertices, half-edges and triangles of a cell grid by arithmetic alone, so a cell
 * position leads straight to its triangles without a search. A Grid gives the cell counts and the
 * coordinate mapping, a DelaunayGrid subclass turns cell (i, j) and a local number k into an index
 * and keeps one search node per triangle, and the matching factory creates that grid and builds
 * its cells in the triangulator's element lists. Grid and factory of one kind must agree on the
 * numbering within a cell, since both address the same elements.
 */
#pragma once
// Regular grids of fixed cells for the constrained Delaunay triangulator: two triangles per cell along a
// per-cell diagonal (twin grid) or four around the cell centre (cross grid).
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "kygeometry/DelaunayTriangulator.h"

namespace Ky::DelaunayTriangulator {

// The caller's map between grid coordinates [0, cellsX] x [0, cellsY] and plane positions.
class Grid {
public:
    virtual ~Grid() = default;
    virtual void GridToPoint(ON_2dPoint& out, ON_2dPoint const& gridCoordinates) const = 0;
    virtual void PointToGrid(ON_2dPoint& out, ON_2dPoint const& point) const = 0;

    // The index formulas read these counts on each call, so changing them once a grid is built
    // would shift the indices of elements already stored.
    std::size_t cellsX = 0;
    std::size_t cellsY = 0;
};

namespace GridImple {

// Holds plain pointers: the Grid must outlive this object, and the triangle nodes belong to the
// Factory's node store, not to this table.
class DelaunayGrid {
public:
    explicit DelaunayGrid(Grid const* g) : grid(g) {}
    virtual ~DelaunayGrid() = default;
    virtual std::size_t GetVertexCount() const = 0;
    virtual std::size_t GetHalfEdgeCount() const = 0;
    virtual std::size_t GetTriangleCount() const = 0;
    virtual std::size_t GetHalfEdgeIndex(std::size_t i, std::size_t j, int k) const = 0;
    virtual std::size_t GetTriangleIndex(std::size_t i, std::size_t j, int k) const = 0;
    virtual void GetVertices(std::vector<ON_2dPoint>& out) const;
    // The returned number serves as k in GetTriangleIndex.
    virtual int GetTriangleInCell(std::size_t i, std::size_t j, double fu, double fv) const = 0;

    // The cell of p, clamped to the grid; with k also the triangle of the cell that holds p.
    std::pair<std::size_t, std::size_t> Locate(ON_2dPoint const& p, int* k) const;
    TriangleNode* GetTriangleNode(std::size_t i, std::size_t j, int k) const
    {
        // No bounds check: nodes needs GetTriangleCount() entries and k must stay below the
        // triangles per cell, or the index runs into the next cell.
        return nodes[GetTriangleIndex(i, j, k)];
    }
    void SetTriangleNode(std::size_t i, std::size_t j, int k, TriangleNode* node)
    {
        nodes[GetTriangleIndex(i, j, k)] = node;
    }

    Grid const* grid;
    // With history kept, an entry stays a valid start after its triangle is split, because
    // TriangleNode::Find descends from it to the current leaf.
    std::vector<TriangleNode*> nodes;

protected:
    // Row by row along i: with cellsX = 4, cell (2, 1) is 1 * 4 + 2 = 6.
    std::size_t Cell(std::size_t i, std::size_t j) const { return j * grid->cellsX + i; }
};

class TwinGrid : public DelaunayGrid {
public:
    TwinGrid(Grid const* g, std::vector<char> const* d) : DelaunayGrid(g), directions(d) {}
    std::size_t GetVertexCount() const override { return (grid->cellsX + 1) * (grid->cellsY + 1); }
    // Three half-edges for each of two triangles; an edge shared by two cells counts once in each.
    // Cell 6 thus owns half-edges 36 to 41 and triangles 12 and 13.
    std::size_t GetHalfEdgeCount() const override { return 6 * grid->cellsX * grid->cellsY; }
    std::size_t GetTriangleCount() const override { return 2 * grid->cellsX * grid->cellsY; }
    std::size_t GetHalfEdgeIndex(std::size_t i, std::size_t j, int k) const override { return Cell(i, j) * 6 + k; }
    std::size_t GetTriangleIndex(std::size_t i, std::size_t j, int k) const override { return Cell(i, j) * 2 + k; }
    int GetTriangleInCell(std::size_t i, std::size_t j, double fu, double fv) const override;

    // Not copied, so the vector must outlive the grid; the factory needs the same diagonals, or
    // lookups would name other triangles than those built.
    std::vector<char> const* directions;
};

class CrossGrid : public DelaunayGrid {
public:
    using DelaunayGrid::DelaunayGrid;
    std::size_t GetVertexCount() const override
    {
        // Grid corners plus one centre per cell: 3 by 2 cells give 4 * 3 + 6 = 18 vertices.
        return (grid->cellsX + 1) * (grid->cellsY + 1) + grid->cellsX * grid->cellsY;
    }
    std::size_t GetHalfEdgeCount() const override { return 12 * grid->cellsX * grid->cellsY; }
    std::size_t GetTriangleCount() const override { return 4 * grid->cellsX * grid->cellsY; }
    std::size_t GetHalfEdgeIndex(std::size_t i, std::size_t j, int k) const override { return Cell(i, j) * 12 + k; }
    std::size_t GetTriangleIndex(std::size_t i, std::size_t j, int k) const override { return Cell(i, j) * 4 + k; }
    // Overridden because the cell centres are vertices too.
    void GetVertices(std::vector<ON_2dPoint>& out) const override;
    int GetTriangleInCell(std::size_t i, std::size_t j, double fu, double fv) const override;
};

// Subclasses supply the layout through CreateGrid and BuildCell, while the elements go into the
// referenced Factory, which must outlive this object.
class DelaunayGridFactory {
public:
    DelaunayGridFactory(Grid const* g, Factory& f) : grid(g), factory(f) {}
    DelaunayGridFactory(DelaunayGridFactory const&) = delete;
    DelaunayGridFactory& operator=(DelaunayGridFactory const&) = delete;
    virtual ~DelaunayGridFactory() = default;
    virtual std::shared_ptr<DelaunayGrid> CreateGrid() = 0;
    virtual void BuildCell(std::shared_ptr<DelaunayGrid> const& g, std::size_t i, std::size_t j) = 0;

    void Create(std::shared_ptr<DelaunayGrid>& out);

    Grid const* grid;
    Factory& factory;

protected:
    // Vertex of grid point (i, j), and the cell's half-edges from the position of its first one.
    VertexT* Corner(std::size_t i, std::size_t j) const;
    // Makes the half-edges from..to-1 (origins given) and links the triangles given as half-edge triples.
    void MakeCell(DelaunayGrid& g, std::size_t i, std::size_t j, std::vector<VertexT*> const& origins,
                  std::vector<std::array<int, 3>> const& triangles, std::vector<std::pair<int, int>> const& twins);
    std::size_t m_vertexBase = 0;
};

class TwinGridFactory : public DelaunayGridFactory {
public:
    TwinGridFactory(Grid const* g, std::vector<char> const* d, Factory& f) : DelaunayGridFactory(g, f), directions(d) {}
    std::shared_ptr<DelaunayGrid> CreateGrid() override;
    void BuildCell(std::shared_ptr<DelaunayGrid> const& g, std::size_t i, std::size_t j) override;

    std::vector<char> const* directions;
};

class CrossGridFactory : public DelaunayGridFactory {
public:
    using DelaunayGridFactory::DelaunayGridFactory;
    std::shared_ptr<DelaunayGrid> CreateGrid() override;
    void BuildCell(std::shared_ptr<DelaunayGrid> const& g, std::size_t i, std::size_t j) override;
};

}  // namespace GridImple

}  // namespace Ky::DelaunayTriangulator
