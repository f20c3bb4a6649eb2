// Tile grids and tile outlines over a limited plane.
#include <GL/glew.h>

#include <stdexcept>

#include "RenderTestSupport.h"
#include "kyrender/KyuLimitPlane.h"
#include "kyrender/KyvVboManager.h"

namespace {

using namespace KyRenderTest;
using Ky::KyuLimitPlane;
using Ky::KyvVboHolder;

// The plane is centred on the given point and faces +Z. A side of 2 around the origin spans -1 to
// 1 in x and y.
KyuLimitPlane Square(double side, const ON_3dPoint& centre = ON_3dPoint(0, 0, 0))
{
    KyuLimitPlane plane(ON_Plane(centre, ON_3dVector(0, 0, 1)));
    plane.SetWidth(side);
    plane.SetHeight(side);
    return plane;
}

// The indices are read back from GL as 32-bit values, four bytes each. The holder must be valid
// and a context current. The binding is set back to 0 afterwards so that later draws are not left
// with this buffer bound.
std::vector<unsigned int> IndicesOf(const KyvVboHolder& holder)
{
    std::vector<unsigned int> indices(holder.GetHeader().GetElementCount());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, holder.GetName());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * 4), indices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return indices;
}

// The header counts points, not floats, hence the factor of 3: the 9 points of a 2 by 2 grid come
// back as 27 floats.
std::vector<float> PointsOf(const KyvVboHolder& holder)
{
    std::vector<float> points(holder.GetHeader().GetElementCount() * 3);
    glBindBuffer(GL_ARRAY_BUFFER, holder.GetName());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(points.size() * 4), points.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return points;
}

class TileTest : public FrameDrawTest {};

// An edge stays in the outline only if it is not shared by two listed tiles. On the 2 by 1 grid
// the points are 0 to 2 in the first row and 3 to 5 in the second. Tiles (0, 0) and (1, 0) both
// have the edge 1-4, so it drops out and six edges remain. Listing one tile twice cancels all four
// of its edges.
TEST_F(TileTest, BordersAreTheOutlineOfTheListedTiles)
{
    struct Case {
        CSize tiles;
        std::vector<CPoint> list;
        // Pairs of grid point indices, the smaller first in each pair and the pairs in ascending
        // order. The comparison is exact, so the order counts.
        std::vector<unsigned int> lines;
    };
    const Case cases[] = {
        {CSize(2, 1), {CPoint(0, 0), CPoint(1, 0)}, {0, 1, 0, 3, 1, 2, 2, 5, 3, 4, 4, 5}},
        {CSize(2, 1), {CPoint(1, 0), CPoint(1, 0)}, {}},
        {CSize(2, 1), {CPoint(1, 0)}, {1, 2, 1, 4, 2, 5, 4, 5}},
        // A ring of eight around a hole keeps the hole's outline.
        {CSize(3, 3),
         {CPoint(0, 0), CPoint(1, 0), CPoint(2, 0), CPoint(0, 1), CPoint(2, 1), CPoint(0, 2), CPoint(1, 2),
          CPoint(2, 2)},
         {0, 1, 0, 4, 1, 2, 2, 3, 3, 7, 4, 8, 5, 6, 5, 9, 6, 10, 7, 11, 8, 12, 9, 10, 11, 15, 12, 13, 13, 14, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.size());
        KyvVboHolder vertices, indices;
        m_context->DrawTileBorder(Square(2), c.tiles, c.list, vertices, indices);
        // With no edge left, no index buffer is made, so there is nothing to read back.
        if (c.lines.empty()) {
            EXPECT_FALSE(indices.IsValid());
            continue;
        }
        ASSERT_TRUE(indices.IsValid());
        EXPECT_EQ(IndicesOf(indices), c.lines);
        // The vertices cover the whole grid however few tiles are listed: 3 by 2 points for a 2 by
        // 1 grid.
        EXPECT_EQ(vertices.GetHeader().GetElementCount(),
                  static_cast<std::uint64_t>((c.tiles.cx + 1) * (c.tiles.cy + 1)));
    }
}

// A grid of 2 by 2 tiles has 3 points per row, so the point at column x and row y has index y * 3
// + x. Tile (0, 0) has the corners 0, 1, 4 and 3 and becomes the triangles 0 1 4 and 0 4 3. Four
// tiles of six indices make 24.
TEST_F(TileTest, TilesAreTwoTrianglesEachRowByRow)
{
    KyvVboHolder vertices, indices;
    m_context->DrawTile(Square(2), CSize(2, 2), boost::none, vertices, indices);
    const auto all = IndicesOf(indices);
    ASSERT_EQ(all.size(), 24u);
    EXPECT_EQ(std::vector<unsigned int>(all.begin(), all.begin() + 6), (std::vector<unsigned int>{0, 1, 4, 0, 4, 3}));
    EXPECT_EQ(std::vector<unsigned int>(all.end() - 6, all.end()), (std::vector<unsigned int>{4, 5, 8, 4, 8, 7}));
    // Grid points from the (-1, -1) corner in steps of 1, row by row.
    const auto points = PointsOf(vertices);
    ASSERT_EQ(points.size(), 27u);
    EXPECT_EQ(points[0], -1.0f);
    EXPECT_EQ(points[1], -1.0f);
    // Point 5 is column 2 of row 1, so x is -1 + 2 and y is -1 + 1.
    EXPECT_EQ(points[3 * 5 + 0], 1.0f);
    EXPECT_EQ(points[3 * 5 + 1], 0.0f);

    KyvVboHolder listed;
    // The tiles are listed in reverse on purpose: the indices follow the order of the list, not
    // that of the grid.
    const std::vector<CPoint> list{CPoint(1, 1), CPoint(0, 0)};
    m_context->DrawTile(Square(2), CSize(2, 2), list, boost::none, listed);
    EXPECT_EQ(IndicesOf(listed), (std::vector<unsigned int>{4, 5, 8, 4, 8, 7, 0, 1, 4, 0, 4, 3}));
}

// The plane fills the 32 by 32 pixel view, so each tile is 16 pixels wide. The four sampled pixels
// lie in the middle of the four tiles, and only the two on the listed diagonal are white.
TEST_F(TileTest, ListedTilesFillTheirPartOfThePlane)
{
    const std::vector<CPoint> list{CPoint(0, 0), CPoint(1, 1)};
    m_context->DrawTile(Square(2), CSize(2, 2), list, boost::none, boost::none);
    Show();
    EXPECT_EQ(m_target->Rgb(8, 8), kWhite);
    EXPECT_EQ(m_target->Rgb(24, 24), kWhite);
    EXPECT_EQ(m_target->Rgb(24, 8), 0u);
    EXPECT_EQ(m_target->Rgb(8, 24), 0u);
    EXPECT_EQ(m_target->Count(kWhite), 2 * 16 * 16);
}

// Both calls get the same index holder, so one check afterwards covers the tiles and the border.
TEST_F(TileTest, EmptyListDrawsNothing)
{
    KyvVboHolder indices;
    const std::vector<CPoint> none;
    m_context->DrawTile(Square(2), CSize(2, 2), none, boost::none, indices);
    m_context->DrawTileBorder(Square(2), CSize(2, 2), {}, boost::none, indices);
    EXPECT_FALSE(indices.IsValid());
    Show();
    EXPECT_EQ(m_target->Count(kWhite), 0);
}

// The first call builds a grid from Square(1), and the second gets that grid back in a valid
// holder. Its own plane lies around (5, 5), outside the view, so white pixels from the second tile
// show that the held points were used.
TEST_F(TileTest, ValidVertexHolderIsKeptAndOnlyTheIndicesAreRebuilt)
{
    KyvVboHolder vertices, indices;
    const std::vector<CPoint> first{CPoint(0, 0)}, second{CPoint(1, 1)};
    m_context->DrawTile(Square(1), CSize(2, 2), first, vertices, indices);
    const unsigned int grid = vertices.GetName();
    const auto points = PointsOf(vertices);
    // Only the indices are dropped, so the second call has to build them for its own list while
    // the vertex holder stays valid.
    indices.Reset();
    // Another plane: the held grid is drawn, not this one.
    m_context->DrawTile(Square(2, ON_3dPoint(5, 5, 0)), CSize(2, 2), second, vertices, indices);
    EXPECT_EQ(vertices.GetName(), grid);
    EXPECT_EQ(PointsOf(vertices), points);
    EXPECT_EQ(IndicesOf(indices), (std::vector<unsigned int>{4, 5, 8, 4, 8, 7}));
    Show();
    // Square(1) spans pixels 8 to 23; the tiles are 8 pixels wide.
    EXPECT_EQ(m_target->Count(kWhite), 2 * 8 * 8);
    EXPECT_EQ(m_target->Rgb(10, 10), kWhite);
    EXPECT_EQ(m_target->Rgb(20, 20), kWhite);
}

// A grid of 2 by 1 tiles has columns 0 and 1 and the single row 0, so each list goes one step past
// a different side. The first list begins with a good tile, which shows that the whole list is
// checked before a buffer is made.
TEST_F(TileTest, TilesOffTheGridAreRefusedBeforeAnythingIsBuilt)
{
    const std::vector<CPoint> bad[] = {{CPoint(0, 0), CPoint(2, 0)}, {CPoint(-1, 0)}, {CPoint(0, 1)}, {CPoint(0, -1)}};
    for (const auto& list : bad) {
        // The lists end in (2, 0), (-1, 0), (0, 1) and (0, -1), which give the distinct traces 20,
        // -10, 1 and -1.
        SCOPED_TRACE(list.back().x * 10 + list.back().y);
        KyvVboHolder vertices, indices;
        for (bool border : {false, true}) {
            try {
                if (border)
                    m_context->DrawTileBorder(Square(2), CSize(2, 1), list, vertices, indices);
                else
                    m_context->DrawTile(Square(2), CSize(2, 1), list, vertices, indices);
                // This failure is not fatal, so the holders are still checked after a draw that
                // should have thrown.
                ADD_FAILURE() << "an off-grid tile was drawn";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "invalid tile");
            }
            EXPECT_FALSE(vertices.IsValid());
            EXPECT_FALSE(indices.IsValid());
        }
    }
    Show();
    EXPECT_EQ(m_target->Count(kWhite), 0);
}

}  // namespace
