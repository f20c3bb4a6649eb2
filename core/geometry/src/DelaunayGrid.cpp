/*
 * Triangulates a regular grid cell by cell, so that the triangle around a later point is found by
 * arithmetic instead of a search. TwinGrid cuts a cell in two along a chosen diagonal, CrossGrid
 * in four around a centre vertex. The factory's Create lays down the vertices, builds the cells
 * row by row and then links neighbouring cells. GridTriangulate does this first and then inserts
 * the points and, last, the constraints. The numbering of vertices, half-edges and triangles is
 * shared by the factories and the lookups, so these must change together.
 */
#include "kygeometry/DelaunayGrid.h"

#include <cmath>
#include <stdexcept>

namespace Ky::DelaunayTriangulator {

namespace GridImple {

namespace {

std::size_t ClampCell(double x, std::size_t cells)
{
    // Written as a negation so that NaN lands in cell 0 along with negative values. The upper
    // bound is tested before the cast, because converting a double too large for the type is
    // undefined.
    if (!(x > 0.0)) return 0;
    if (x >= static_cast<double>(cells)) return cells - 1;
    return std::min(static_cast<std::size_t>(x), cells - 1);
}

}  // namespace

void DelaunayGrid::GetVertices(std::vector<ON_2dPoint>& out) const
{
    out.clear();
    out.reserve(GetVertexCount());
    // Row by row, with one more vertex than cells in both directions; Corner counts on this order.
    for (std::size_t j = 0; j <= grid->cellsY; ++j)
        for (std::size_t i = 0; i <= grid->cellsX; ++i) {
            ON_2dPoint p;
            grid->GridToPoint(p, ON_2dPoint(double(i), double(j)));
            out.push_back(p);
        }
}

void CrossGrid::GetVertices(std::vector<ON_2dPoint>& out) const
{
    // The centres come after the corners, where CrossGridFactory::BuildCell looks for them.
    DelaunayGrid::GetVertices(out);
    for (std::size_t j = 0; j < grid->cellsY; ++j)
        for (std::size_t i = 0; i < grid->cellsX; ++i) {
            ON_2dPoint p;
            grid->GridToPoint(p, ON_2dPoint(i + 0.5, j + 0.5));
            out.push_back(p);
        }
}

std::pair<std::size_t, std::size_t> DelaunayGrid::Locate(ON_2dPoint const& p, int* k) const
{
    ON_2dPoint uv;
    grid->PointToGrid(uv, p);
    // A point outside goes to the nearest border cell, and its fraction then leaves the range 0 to
    // 1: with 3 cells, 3.5 gives cell 2 and fraction 1.5.
    const std::size_t i = ClampCell(uv.x, grid->cellsX);
    const std::size_t j = ClampCell(uv.y, grid->cellsY);
    if (k) *k = GetTriangleInCell(i, j, uv.x - double(i), uv.y - double(j));
    return {i, j};
}

// Direction 0 has its diagonal from (0, 0) to (1, 1) of the cell, with triangle 1 on the high fu
// side; direction 1 has the other diagonal, with triangle 1 at (0, 0). The numbers must match the
// order of triangles in BuildCell.
int TwinGrid::GetTriangleInCell(std::size_t i, std::size_t j, double fu, double fv) const
{
    switch ((*directions)[Cell(i, j)]) {
        case 0:
            return fv <= fu ? 1 : 0;
        case 1:
            return fu + fv <= 1.0 ? 1 : 0;
        default:
            throw std::runtime_error("unsupported direction");
    }
}

int CrossGrid::GetTriangleInCell(std::size_t, std::size_t, double fu, double fv) const
{
    // The two diagonals part the cell into 0 at low fu, 1 at low fv, 2 at high fu and 3 at high
    // fv. For example, (0.9, 0.5) lies below the first diagonal and beyond the second, hence 2.
    if (fv <= fu) return fu + fv < 1.0 ? 1 : 2;
    return fu + fv < 1.0 ? 0 : 3;
}

void DelaunayGridFactory::Create(std::shared_ptr<DelaunayGrid>& out)
{
    out = CreateGrid();
    out->nodes.assign(out->GetTriangleCount(), nullptr);
    std::vector<ON_2dPoint> positions;
    out->GetVertices(positions);
    m_vertexBase = factory.vertices.size();
    VertexT* block = factory.CreateVertices(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) block[i].point = positions[i];
    const std::size_t nx = grid->cellsX, ny = grid->cellsY;
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) BuildCell(out, i, j);
    // Runs after the cells are built, since it reaches the half-edges by index. In both layouts
    // half-edges 0 to 3 are the cell's sides at low i, low j, high i and high j, so side 2 of one
    // cell meets side 0 of the next. Sides on the rim of the grid get no twin here.
    auto join = [&](std::size_t a, std::size_t b) {
        factory.halfEdges[a]->twin = factory.halfEdges[b];
        factory.halfEdges[b]->twin = factory.halfEdges[a];
    };
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            if (i > 0) join(out->GetHalfEdgeIndex(i - 1, j, 2), out->GetHalfEdgeIndex(i, j, 0));
            if (j > 0) join(out->GetHalfEdgeIndex(i, j - 1, 3), out->GetHalfEdgeIndex(i, j, 1));
        }
}

VertexT* DelaunayGridFactory::Corner(std::size_t i, std::size_t j) const
{
    // With 2 by 1 cells there are 3 corners to a row, so corner (1, 1) is number 4 after the base.
    return factory.vertices[m_vertexBase + j * (grid->cellsX + 1) + i];
}

// Makes one half-edge for an entry of origins; triangles and twins refer to them by position in
// that list. A triangle's three half-edges must be listed in the order they are walked, as next is
// set from it.
void DelaunayGridFactory::MakeCell(DelaunayGrid& g, std::size_t i, std::size_t j, std::vector<VertexT*> const& origins,
                                   std::vector<std::array<int, 3>> const& triangles,
                                   std::vector<std::pair<int, int>> const& twins)
{
    std::vector<HalfEdgeT*> h;
    for (VertexT* v : origins) {
        HalfEdgeT* e = factory.CreateHalfEdge();
        DoublyConnectedEdgeList::SetOriginVertex(e, v);
        e->attribute = kFixedEdge;
        h.push_back(e);
    }
    for (auto [a, b] : twins) {
        h[a]->twin = h[b];
        h[b]->twin = h[a];
    }
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        FaceT* face = factory.CreateFace();
        for (int k = 0; k < 3; ++k) {
            HalfEdgeT* e = h[triangles[t][k]];
            e->next = h[triangles[t][(k + 1) % 3]];
            e->face = face;
        }
        face->edge = h[triangles[t][0]];
        g.SetTriangleNode(i, j, static_cast<int>(t), factory.CreateTriangleNode(face));
    }
}

std::shared_ptr<DelaunayGrid> TwinGridFactory::CreateGrid()
{
    return std::make_shared<TwinGrid>(grid, directions);
}
std::shared_ptr<DelaunayGrid> CrossGridFactory::CreateGrid()
{
    return std::make_shared<CrossGrid>(grid);
}

void TwinGridFactory::BuildCell(std::shared_ptr<DelaunayGrid> const& g, std::size_t i, std::size_t j)
{
    const char direction = (*directions)[j * grid->cellsX + i];
    if (direction != 0 && direction != 1) throw std::runtime_error("unsupported direction");
    VertexT* A = Corner(i, j + 1);
    VertexT* B = Corner(i, j);
    VertexT* C = Corner(i + 1, j);
    VertexT* D = Corner(i + 1, j + 1);
    if (direction == 0)
        MakeCell(*g, i, j, {A, B, C, D, B, D}, {{0, 4, 3}, {1, 2, 5}}, {{4, 5}});
    else
        MakeCell(*g, i, j, {A, B, C, D, A, C}, {{3, 4, 2}, {0, 1, 5}}, {{4, 5}});
}

void CrossGridFactory::BuildCell(std::shared_ptr<DelaunayGrid> const& g, std::size_t i, std::size_t j)
{
    VertexT* A = Corner(i, j + 1);
    VertexT* B = Corner(i, j);
    VertexT* C = Corner(i + 1, j);
    VertexT* D = Corner(i + 1, j + 1);
    // Skips the corners: with 2 by 1 cells there are 6, so the centre of cell (1, 0) is number 7.
    VertexT* M = factory.vertices[m_vertexBase + (grid->cellsX + 1) * (grid->cellsY + 1) + j * grid->cellsX + i];
    MakeCell(*g, i, j, {A, B, C, D, M, B, M, C, M, D, M, A}, {{4, 0, 5}, {6, 1, 7}, {8, 2, 9}, {10, 3, 11}},
             {{4, 11}, {5, 6}, {7, 8}, {9, 10}});
}

}  // namespace GridImple

bool DelaunayTriangulator::GridTriangulate(Grid const& grid, std::vector<Point> const& input,
                                           std::vector<Constraint> const& constraintInput,
                                           std::vector<char> const* directions)
{
    // These checks come before Reset, so a refusal leaves the earlier triangulation as it was.
    if (directions && directions->size() != grid.cellsX * grid.cellsY) return false;
    // With no cell, the clamp to the last cell would wrap round.
    if ((grid.cellsX == 0 || grid.cellsY == 0) && !input.empty()) return false;
    try {
        Reset(input, constraintInput);
        std::shared_ptr<GridImple::DelaunayGridFactory> maker;
        if (directions)
            maker = std::make_shared<GridImple::TwinGridFactory>(&grid, directions, factory);
        else
            maker = std::make_shared<GridImple::CrossGridFactory>(&grid, factory);
        std::shared_ptr<GridImple::DelaunayGrid> cells;
        maker->Create(cells);
        // Constraints count input points from 0, but the grid's vertices come first in the list.
        // On a cross grid of 2 by 1 cells base is 8, so input point 0 is vertex 8.
        const std::size_t base = factory.vertices.size();
        const std::vector<std::size_t> order = InsertionOrder(true);
        VertexT* block = factory.CreateVertices(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            block[i].point = points[i].point;
            block[i].attribute = points[i].attribute;
        }
        // The order affects only when a vertex is inserted, not its number, so the constraints'
        // indices stay valid.
        for (std::size_t i : order) InsertPointForGrid(&block[i], cells.get());
        for (std::size_t k = 0; k < constraints.size(); ++k) InsertConstraint(k, base);
        return true;
    } catch (...) {
        // An exception from any step ends here as false, with the triangulation left partly built.
        return false;
    }
}

void DelaunayTriangulator::InsertPointForGrid(VertexT* v, GridImple::DelaunayGrid const* grid)
{
    int k = 0;
    auto [i, j] = grid->Locate(v->point, &k);
    TriangleNode* node = grid->GetTriangleNode(i, j, k);
    // A point refused with the first tolerance is tried once more with the other; only a second
    // refusal throws, which makes GridTriangulate return false.
    if (InsertPoint(epsilon * epsilon, squaredTolerance, v, node)) return;
    if (InsertPoint(squaredTolerance, squaredTolerance, v, node)) return;
    throw std::runtime_error("failed to insert delaunay point.");
}

}  // namespace Ky::DelaunayTriangulator
