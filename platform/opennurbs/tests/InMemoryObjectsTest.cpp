// Objects that live in memory only: point grids, the hidden flags of point clouds, and cached boxes cleared.
#include <gtest/gtest.h>

#include "ChunkRoundTrip.h"
#include "opennurbs.h"

namespace {

TEST(PointGrid, HoldsItsPointsRowByRow)
{
    ON_PointGrid grid(3, 4);
    EXPECT_EQ(grid.PointCount(0), 3);
    EXPECT_EQ(grid.PointCount(1), 4);
    // Only directions 0 and 1 exist; any other yields 0.
    EXPECT_EQ(grid.PointCount(2), 0);
    EXPECT_EQ(grid.PointCount(), 12);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(grid.SetPoint(i, j, ON_3dPoint(i, j, 0)));
    // Valid indices are 0 to 2 and 0 to 3, so both calls step just outside and must leave the grid
    // alone.
    EXPECT_FALSE(grid.SetPoint(3, 0, ON_3dPoint::Origin));
    EXPECT_FALSE(grid.SetPoint(0, -1, ON_3dPoint::Origin));
    EXPECT_EQ(grid.Point(2, 1), ON_3dPoint(2, 1, 0));
    EXPECT_EQ(grid[1][3], ON_3dPoint(1, 3, 0));
    const ON_PointGrid& constGrid = grid;
    // Read through the const reference, an index out of range yields an unset point.
    EXPECT_EQ(constGrid.Point(5, 5).x, ON_UNSET_VALUE);
    EXPECT_TRUE(grid.IsValid());
    EXPECT_EQ(grid.ObjectType(), ON::pointset_object);
    EXPECT_EQ(grid.BoundingBox().m_max, ON_3dPoint(2, 3, 0));
    ASSERT_TRUE(grid.Transform(ON_Xform::TranslationTransformation(ON_3dVector(0, 0, 5))));
    EXPECT_EQ(grid.Point(0, 0), ON_3dPoint(0, 0, 5));
    // Casting from the base pointer shows that the class decides, not the object type, which point
    // clouds use as well.
    EXPECT_TRUE(ON_PointGrid::Cast(static_cast<ON_Object*>(&grid)));
    EXPECT_FALSE(ON_PointCloud::Cast(static_cast<ON_Object*>(&grid)));

    // A refused size also empties the grid: the 12 points are gone.
    EXPECT_FALSE(grid.Create(0, 4));
    EXPECT_EQ(grid.PointCount(), 0);
    // 65536 * 65536 is 2^32, while an int ends at 2^31 - 1.
    EXPECT_FALSE(grid.Create(1 << 16, 1 << 16));  // more points than an int counts
    EXPECT_FALSE(grid.IsValid());
}

TEST(PointGrid, HasNoArchiveForm)
{
    ON_PointGrid grid(2, 2);
    ON_Buffer buffer;
    ON_BinaryArchiveBuffer archive(ON::write, &buffer);
    EXPECT_FALSE(grid.Write(archive));
    EXPECT_FALSE(grid.Read(archive));
}

TEST(PointCloud, HiddenFlagsAreCountedAndNeverStored)
{
    ON_PointCloud cloud;
    for (int i = 0; i < 5; ++i) cloud.m_P.Append(ON_3dPoint(i, 0, 0));
    EXPECT_EQ(cloud.HiddenPointCount(), 0u);
    EXPECT_EQ(cloud.HiddenPointArray(), nullptr);
    cloud.SetHiddenPointFlag(1, true);
    cloud.SetHiddenPointFlag(3, true);
    // Setting a flag twice must not count the point twice, so the total stays at 2.
    cloud.SetHiddenPointFlag(3, true);
    cloud.SetHiddenPointFlag(9, true);  // no such point
    EXPECT_EQ(cloud.HiddenPointCount(), 2u);
    // The first flag sizes the array to one entry per point, not one per hidden point.
    EXPECT_EQ(cloud.m_H.Count(), 5);
    EXPECT_TRUE(cloud.PointIsHidden(3));
    EXPECT_FALSE(cloud.PointIsHidden(2));
    EXPECT_FALSE(cloud.PointIsHidden(7));
    cloud.SetHiddenPointFlag(1, false);
    EXPECT_EQ(cloud.HiddenPointCount(), 1u);
    // Point 3 is still hidden, so the array remains available.
    ASSERT_NE(cloud.HiddenPointArray(), nullptr);

    ON_PointCloud copy(cloud);
    EXPECT_EQ(copy.HiddenPointCount(), 1u);

    ON_PointCloud read;
    // This cloud has no points yet, so index 0 matches nothing.
    read.SetHiddenPointFlag(0, true);
    ASSERT_TRUE(KyTest::ReadBackChunk(
        TCODE_ANONYMOUS_CHUNK, 4, [&](ON_BinaryArchive& ar) { ASSERT_TRUE(cloud.Write(ar)); },
        [&](ON_BinaryArchive& ar) { return read.Read(ar); }));
    EXPECT_EQ(read.PointCount(), 5);
    // The flags are left out of the archive: all five points return, but point 3 is visible again.
    EXPECT_EQ(read.m_H.Count(), 0);
    EXPECT_EQ(read.HiddenPointCount(), 0u);

    cloud.DestroyHiddenPointArray();
    EXPECT_EQ(cloud.HiddenPointCount(), 0u);
    EXPECT_EQ(cloud.m_H.Count(), 0);
}

TEST(Geometry, ClearBoundingBoxForgetsACachedBox)
{
    ON_PointCloud cloud;
    cloud.m_P.Append(ON_3dPoint(1, 1, 1));
    EXPECT_EQ(cloud.BoundingBox().m_max, ON_3dPoint(1, 1, 1));
    // Writing to the array directly bypasses the class, so the old box is returned until it is
    // cleared.
    cloud.m_P[0] = ON_3dPoint(2, 2, 2);  // the cache does not see it
    EXPECT_EQ(cloud.BoundingBox().m_max, ON_3dPoint(1, 1, 1));
    ON_Geometry& geometry = cloud;
    geometry.ClearBoundingBox();
    EXPECT_EQ(cloud.BoundingBox().m_max, ON_3dPoint(2, 2, 2));

    ON_Brep brep;
    brep.m_bbox = ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    // The call goes through the base class, so it has to reach the brep's own override to reset
    // m_bbox.
    static_cast<ON_Geometry&>(brep).ClearBoundingBox();
    EXPECT_FALSE(brep.m_bbox.IsValid());

    // Classes without a cache accept the call.
    ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    static_cast<ON_Geometry&>(line).ClearBoundingBox();
    // The box comes from the end points, so clearing loses nothing.
    EXPECT_EQ(line.BoundingBox().m_max, ON_3dPoint(1, 0, 0));
}

}  // namespace
