#include <gtest/gtest.h>

#include "kyhlr/HLRBucketHolder2D.h"

using namespace KyHLR;

namespace {

struct Grid : HLRBucketHolder2D {};

struct Object : HLRBoundingBoxHolder2D {
    Object(HLRVector2D lo, HLRVector2D hi) : box(lo, hi) { setBoundingBox2D(); }
    HLRBox2D setBoundingBox2D() override
    {
        m_box2D.setFromBox(box);
        return box;
    }
    HLRBox2D box;
};

}  // namespace

TEST(HLRBucketHolder2D, LayoutFilingAndQueries)
{
    HLRBox2D const area(HLRVector2D(0, 0), HLRVector2D(10, 5));
    setFrame2D(area);
    Grid grid;
    grid.setUpGrid(area, 5);
    ASSERT_EQ(grid.buckets().size(), 25u);
    // Cells are 2 wide and 1 high; cell (4, 0) runs from (8, 0) to (10, 1).
    HLRBucket2D const expected(HLRVector2D(8, 0), HLRVector2D(10, 1));
    EXPECT_EQ(grid.buckets()[20].m_minCode, expected.m_minCode);
    EXPECT_EQ(grid.buckets()[20].m_maxCode, expected.m_maxCode);

    Object all(HLRVector2D(0, 0), HLRVector2D(10, 5));
    grid.addObject(&all);
    for (auto const& b : grid.buckets()) EXPECT_EQ(b.m_objects, std::vector<HLRBoundingBoxHolder2D*>{&all});

    auto const& found = grid.findBuckets(all.m_box2D);
    ASSERT_EQ(found.size(), 25u);
    for (std::size_t k = 0; k < found.size(); ++k) EXPECT_EQ(found[k], &grid.buckets()[k]);

    // Touching the line x = 4 between columns 1 and 2 files into both.
    Object line(HLRVector2D(3.2, 0.2), HLRVector2D(4.0, 0.6));
    grid.addObject(&line);
    EXPECT_EQ(grid.buckets()[1 * 5 + 0].m_objects.back(), &line);
    EXPECT_EQ(grid.buckets()[2 * 5 + 0].m_objects.back(), &line);
    EXPECT_EQ(grid.buckets()[3 * 5 + 0].m_objects.back(), &all);

    // A second query replaces the first answer.
    Object corner(HLRVector2D(9, 4.5), HLRVector2D(9.5, 4.8));
    auto const& again = grid.findBuckets(corner.m_box2D);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], &grid.buckets()[24]);

    // Outside the area: filed nowhere.
    Object outside(HLRVector2D(20, 20), HLRVector2D(21, 21));
    std::size_t before = 0, after = 0;
    for (auto const& b : grid.buckets()) before += b.m_objects.size();
    grid.addObject(&outside);
    for (auto const& b : grid.buckets()) after += b.m_objects.size();
    EXPECT_EQ(before, after);
}

TEST(HLRBucketHolder2D, NoCellsBelowOne)
{
    Grid grid;
    grid.setUpGrid(HLRBox2D(HLRVector2D(0, 0), HLRVector2D(1, 1)), 0);
    Object o(HLRVector2D(0, 0), HLRVector2D(1, 1));
    grid.addObject(&o);
    EXPECT_TRUE(grid.findBuckets(o.m_box2D).empty());
}
