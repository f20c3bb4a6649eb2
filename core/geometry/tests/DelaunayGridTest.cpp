/*
 * Triangulates small regular grids, with and without extra points and a constraint loop, and
 * checks face counts, total area and border length. ScaledGrid supplies the mapping between cell
 * and plane coordinates, Retrieve copies the result out, and Area and Borders reduce it to numbers
 * that can be worked out by hand. The list of per-cell directions selects two triangles per cell;
 * passing null selects four around a centre vertex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "DelaunayOutput.h"
#include "kygeometry/DelaunayGrid.h"

namespace DT = Ky::DelaunayTriangulator;
using DT::Constraint;
using DT::Point;

namespace {

using Output = KyTest::DelaunayOutput;
using KyTest::Retrieve;

// Cells of size 0.5 x 0.25 starting at (1, 2).
class ScaledGrid : public DT::Grid {
public:
    // The base class holds the cell counts; the list of directions passed along with the grid must
    // have cellsX * cellsY entries.
    ScaledGrid(size_t nx, size_t ny)
    {
        cellsX = nx;
        cellsY = ny;
    }
    void GridToPoint(ON_2dPoint& out, ON_2dPoint const& g) const override { out.Set(1 + 0.5 * g.x, 2 + 0.25 * g.y); }
    // Must stay the exact inverse of GridToPoint: grid (1, 1) maps to (1.5, 2.25), and (1.5, 2.25)
    // maps back to (1, 1).
    void PointToGrid(ON_2dPoint& out, ON_2dPoint const& p) const override
    {
        out.Set((p.x - 1) / 0.5, (p.y - 2) / 0.25);
    }
};

// Sums signed triangle areas, so a flipped triangle lowers the total. The count is added to
// *nonPositive, not reset, so the caller sets it to zero first; degenerate triangles count too.
double Area(Output const& o, int* nonPositive)
{
    double sum = 0;
    for (auto const& f : o.faces) {
        ON_2dPoint a = o.vertices[f.GetVertex(o.halfEdges, 0)].point, b = o.vertices[f.GetVertex(o.halfEdges, 1)].point,
                   c = o.vertices[f.GetVertex(o.halfEdges, 2)].point;
        const double s = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        *nonPositive += s <= 0;
        sum += s;
    }
    return sum;
}

// A half-edge without a twin has no triangle on its other side, so this is the border length in
// edges, holes included.
int Borders(Output const& o)
{
    int n = 0;
    for (auto const& h : o.halfEdges) n += h.twin < 0;
    return n;
}

}  // namespace

TEST(DelaunayGrid, SingleCellBothKinds)
{
    ScaledGrid one(1, 1);
    DT::DelaunayTriangulator t;
    std::vector<char> dir0 = {0};
    ASSERT_TRUE(t.GridTriangulate(one, {}, {}, &dir0));
    Output o = Retrieve(t);
    ASSERT_EQ(o.faces.size(), 2u);
    // (A, B, D) with the diagonal B-D: no face has both A and C.
    for (auto const& f : o.faces) {
        // Exact comparison of doubles works here because the cell corners, 1, 1.5, 2 and 2.25,
        // have no rounding in binary.
        std::set<std::pair<double, double>> c;
        for (int k = 0; k < 3; ++k)
            c.insert(
                {o.vertices[f.GetVertex(o.halfEdges, k)].point.x, o.vertices[f.GetVertex(o.halfEdges, k)].point.y});
        EXPECT_FALSE(c.count({1.0, 2.25}) && c.count({1.5, 2.0}));
    }
    ASSERT_TRUE(t.GridTriangulate(one, {}, {}, nullptr));
    o = Retrieve(t);
    EXPECT_EQ(o.faces.size(), 4u);
    EXPECT_EQ(o.vertices.size(), 5u);
    EXPECT_TRUE(o.constraints.empty());  // fixed edges are not constraints

    // A point on the diagonal goes to triangle 1 and splits both triangles.
    ASSERT_TRUE(t.GridTriangulate(one, {{ON_2dPoint(1.25, 2.125), (void*)1}}, {}, &dir0));
    o = Retrieve(t);
    EXPECT_EQ(o.faces.size(), 4u);
}

TEST(DelaunayGrid, PointsAndLoopsOnBothKinds)
{
    ScaledGrid grid(6, 5);
    std::vector<char> dirs(30);
    // One direction per cell, 6 * 5 = 30, with both values mixed so that neighbouring cells
    // differ.
    for (size_t i = 0; i < dirs.size(); ++i) dirs[i] = char(i % 3 == 0);
    for (bool twin : {true, false})
        for (uint32_t seed : {1u, 2u, 3u}) {
            DT::DelaunayTriangulator::SeedShuffle(seed);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> x(1.0, 4.0), y(2.0, 3.25);
            std::vector<Point> pts;
            // A loop around the middle, points on cell sides among them, and free points.
            const ON_2dPoint loop[] = {{1.5, 2.25}, {3.5, 2.25}, {3.5, 3.0}, {1.5, 3.0}};
            // The loop corners come first, so the constraints below can name them as points 0 to
            // 3. They also fall on grid vertices: (1.5, 2.25) is grid (1, 1).
            for (int i = 0; i < 4; ++i) pts.push_back({loop[i], (void*)(uintptr_t)(i + 1)});
            for (int i = 0; i < 100; ++i) pts.push_back({ON_2dPoint(x(rng), y(rng)), (void*)(uintptr_t)(10 + i)});
            // Grid x is (2.0 - 1) / 0.5 = 2, a whole number, while grid y is 2.4, so the point is
            // on a side and not at a vertex.
            pts.push_back({ON_2dPoint(2.0, 2.6), (void*)500});  // on a vertical cell side
            std::vector<Constraint> c;
            for (size_t i = 0; i < 4; ++i) c.push_back({i, (i + 1) % 4, 1, 0});
            DT::DelaunayTriangulator t;
            ASSERT_TRUE(t.GridTriangulate(grid, pts, c, twin ? &dirs : nullptr));
            Output o = Retrieve(t);
            int bad = 0;
            EXPECT_NEAR(Area(o, &bad), 2.0 * 0.75, 1e-12);
            EXPECT_EQ(bad, 0);
            // Once the outside of the loop is cut away, the border consists of constrained edges,
            // one record for each.
            EXPECT_EQ(Borders(o), (int)o.constraints.size());
            EXPECT_FALSE(t.IsFailedToTraceLoop());

            DT::DelaunayTriangulator whole;
            // Without the loop nothing is cut, so the area is that of the whole grid: 6 * 0.5 by 5
            // * 0.25.
            ASSERT_TRUE(whole.GridTriangulate(grid, pts, {}, twin ? &dirs : nullptr));
            Output w = Retrieve(whole);
            EXPECT_NEAR(Area(w, &bad), 3.0 * 1.25, 1e-12);
            EXPECT_EQ(bad, 0);
            // Outer border: 2 (6 + 5) sides, plus the one the on-border points split.
            EXPECT_EQ(Borders(w), 22);
        }
}

TEST(DelaunayGrid, Refusals)
{
    ScaledGrid grid(2, 2);
    DT::DelaunayTriangulator t(true);
    // A 2 x 2 grid needs four directions; three and then five are tried.
    std::vector<char> wrong = {0, 0, 0};
    EXPECT_FALSE(t.GridTriangulate(grid, {}, {}, &wrong));
    wrong.resize(5);
    EXPECT_FALSE(t.GridTriangulate(grid, {}, {}, &wrong));
    // The length is right here, but 2 is neither of the two direction values.
    std::vector<char> bad = {0, 2, 0, 0};
    EXPECT_FALSE(t.GridTriangulate(grid, {}, {}, &bad));
    ScaledGrid empty(0, 3);
    EXPECT_FALSE(t.GridTriangulate(empty, {{ON_2dPoint(1, 2), nullptr}}, {}, nullptr));
    // A point well outside the grid is refused.
    EXPECT_FALSE(t.GridTriangulate(grid, {{ON_2dPoint(10, 10), nullptr}}, {}, nullptr));
    // The same object still works after the refusals.
    ASSERT_TRUE(t.GridTriangulate(grid, {{ON_2dPoint(1.2, 2.1), nullptr}}, {}, nullptr));
    Output o = Retrieve(t);
    // The search answers -1 even for a point that was just inserted.
    EXPECT_EQ(t.FindIncludingTriangle(ON_2dPoint(1.2, 2.1), 1e-16), -1);
}
