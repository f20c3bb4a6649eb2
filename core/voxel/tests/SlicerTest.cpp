// Slicers: plane rasters and their voxel mapping, axis layers, shape types, refusals and layer views.
#include <gtest/gtest.h>
#include <kyvoxel/SliceIndices.h>
#include <kyvoxel/Slicer.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "SliceTestSupport.h"

using namespace Ky;
using namespace KySliceTest;

namespace {

// The tolerance is absolute, which suits coordinates of a few units such as 4 / 1.5 that have no
// exact binary form. A failure is reported at these lines and not at the caller, so tests that
// loop add a SCOPED_TRACE to tell the passes apart.
void ExpectPoint(const ON_3dPoint& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

}  // namespace

// 5 x 4 x 6 voxels of 0.5 x 2 x 1.5 cut by z = 4: one pixel per voxel, the layer floor(4 / 1.5) = 2.
TEST(Slicer, PlaneZThroughAnAxisAlignedVolume)
{
    RasterScene scene({5, 4, 6}, {2.5, 0, 0}, {0, 8, 0}, {0, 0, 9});
    // The second origin slides the plane within itself, far off the volume. Both passes expect the
    // same raster, because its origin comes from the box footprint and not from the plane's own
    // origin.
    for (const ON_3dPoint origin : {ON_3dPoint(0, 0, 0), ON_3dPoint(100, -50, 0)}) {
        SCOPED_TRACE(origin.x);
        const PlaneSlicer slicer(PlaneZ(4.0, origin), scene.Voxel(), ShapeType(0));
        EXPECT_EQ(slicer.m_shape, (Shape{5, 4, 6}));
        EXPECT_EQ(slicer.m_width, 5u);
        EXPECT_EQ(slicer.m_height, 4u);
        // Pixel sizes are world lengths, 2.5 / 5 and 8 / 4, while the raster origin and pixel
        // steps below are in voxel coordinates, where one pixel is one voxel.
        EXPECT_NEAR(slicer.GetPixelSizeX(), 0.5, 1e-12);
        EXPECT_NEAR(slicer.GetPixelSizeY(), 2.0, 1e-12);
        ExpectPoint(slicer.GetPlane().origin, 0, 0, 4);
        ExpectPoint(slicer.GetRasterOrigin(), 0, 0, 4 / 1.5);
        ExpectPoint(ON_3dPoint(slicer.GetPixelStepX()), 1, 0, 0);
        ExpectPoint(ON_3dPoint(slicer.GetPixelStepY()), 0, 1, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(slicer.GetVoxelPosition(x, y), (std::array<int, 3>{x, y, 2}));
    }
}

// Turned 45 degrees about Z: the raster covers the rectangle around the world box, whose corners lie outside.
TEST(Slicer, PlaneTurnedAboutZCoversTheBoxFootprint)
{
    RasterScene scene({4, 4, 4});
    // The axes are given with length sqrt 2 and ON_Plane makes them unit vectors, so lengths along
    // them stay true. Voxels are unit cubes here, so world and voxel coordinates agree.
    const ON_Plane plane(ON_3dPoint(2, 2, 2.25), ON_3dVector(1, 1, 0), ON_3dVector(-1, 1, 0));
    const PlaneSlicer slicer(plane, scene.Voxel(), ShapeType(0));
    EXPECT_EQ(slicer.m_width, 6u);  // 4 sqrt 2 = 5.657 index units
    EXPECT_EQ(slicer.m_height, 6u);
    EXPECT_NEAR(slicer.GetPixelSizeX(), 4 * std::sqrt(2.0) / 6, 1e-12);
    const auto inside = [](const std::array<int, 3>& p) {
        return p[0] >= 0 && p[0] < 4 && p[1] >= 0 && p[1] < 4 && p[2] >= 0 && p[2] < 4;
    };
    // Pixel (0, 0) has its centre 2.357 before the middle along both axes, which lands at (2, 2 -
    // 3.333), so its y is -2. The first pair fixes the type of the list, which lets the others be
    // bare braces.
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}, {5, 5}})
        EXPECT_FALSE(inside(slicer.GetVoxelPosition(x, y)));
    // The centre falls at about (2, 1.333). Its x sits on a voxel boundary, where rounding may
    // give 1 or 2, so only being inside is checked.
    EXPECT_TRUE(inside(slicer.GetVoxelPosition(2, 2)));
    EXPECT_TRUE(inside(slicer.GetVoxelPosition(3, 3)));
    EXPECT_EQ(slicer.GetVoxelPosition(2, 2)[2], 2);
}

// An edge 128 index units long plus less than half a thousandth has 128 pixels, plus more has 129.
TEST(Slicer, RasterSizeRoundsToTheNearestThousandthFirst)
{
    EXPECT_DOUBLE_EQ(NearestThousandth(128.0004), 128.0);
    EXPECT_DOUBLE_EQ(NearestThousandth(128.0006), 128.001);
    // Halves round away from zero; adding a half and taking the floor would give 0 here.
    EXPECT_DOUBLE_EQ(NearestThousandth(-0.0005), -0.001);
    EXPECT_DOUBLE_EQ(NearestThousandth(0.00049), 0.0);
    // The pixel count is the rounded length taken up to a whole number: 128.0004 becomes 128 and
    // stays there, 128.0006 becomes 128.001 and needs 129. Without the rounding, tiny noise in an
    // edge would add a pixel.
    for (const auto& [excess, pixels] : {std::pair{0.0004, 128u}, {0.0006, 129u}, {0.0, 128u}}) {
        SCOPED_TRACE(excess);
        // Sheared so that the world box, and with it the raster edge, is 128 + excess voxels long.
        RasterScene scene({128, 1, 1}, {128, 0, 0}, {excess, 1, 0}, {0, 0, 1});
        const PlaneSlicer slicer(PlaneZ(0.5), scene.Voxel(), ShapeType(0));
        EXPECT_EQ(slicer.m_width, pixels);
        EXPECT_EQ(slicer.m_height, 1u);
    }
}

// Pixel centres at voxel coordinate -0.25 floor to -1, not 0.
TEST(Slicer, VoxelPositionIsTheFloor)
{
    RasterScene scene({3, 4, 5});
    // The plane lies a quarter voxel outside the volume, with pixel x running along world y and
    // pixel y along world z. Truncating -0.25 would give 0 and show the first layer although the
    // plane misses it.
    const ON_Plane plane(ON_3dPoint(-0.25, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));
    const PlaneSlicer slicer(plane, scene.Voxel(), ShapeType(0));
    EXPECT_EQ(slicer.m_width, 4u);
    EXPECT_EQ(slicer.m_height, 5u);
    EXPECT_EQ(slicer.GetVoxelPosition(0, 0), (std::array<int, 3>{-1, 0, 0}));
    EXPECT_EQ(slicer.GetVoxelPosition(3, 4), (std::array<int, 3>{-1, 3, 4}));
}

TEST(Slicer, AxisSlicersTakeOneLayer)
{
    RasterScene scene({4, 10, 6});
    // Pixel axes follow the sliced axis in cyclic order: slicing y puts z across and x down, so
    // pixel (2, 3) is z = 2, x = 3. Slicing x puts y across and z down; slicing z puts x across
    // and y down.
    const AxisSlicer<1> y(scene.Voxel(), 5, ShapeType(0));
    EXPECT_EQ(y.m_width, 6u);
    EXPECT_EQ(y.m_height, 4u);
    EXPECT_EQ(y.GetVoxelPosition(2, 3), (std::array<int, 3>{3, 5, 2}));
    const AxisSlicer<0> x(scene.Voxel(), 3, ShapeType(0));
    EXPECT_EQ(x.m_width, 10u);
    EXPECT_EQ(x.m_height, 6u);
    EXPECT_EQ(x.GetVoxelPosition(2, 3), (std::array<int, 3>{3, 2, 3}));
    const AxisSlicer<2> z(scene.Voxel(), 1, ShapeType(0));
    EXPECT_EQ(z.m_width, 4u);
    EXPECT_EQ(z.m_height, 10u);
    EXPECT_EQ(z.GetVoxelPosition(2, 3), (std::array<int, 3>{2, 3, 1}));
    // The index is not checked.
    EXPECT_EQ(AxisSlicer<1>(scene.Voxel(), 10, ShapeType(0)).GetVoxelPosition(0, 1), (std::array<int, 3>{1, 10, 0}));
    EXPECT_EQ(AxisSlicer<1>(scene.Voxel(), -1, ShapeType(0)).GetVoxelPosition(0, 1), (std::array<int, 3>{1, -1, 0}));
}

// Shape type 1, and only 1, takes an octree's reduced-depth shape; a raster image ignores it.
TEST(Slicer, ShapeTypeOneTakesTheOctreesVoxelView)
{
    OctreeScene octree;
    boost::multi_array<float, 3> dense;
    // The dense copy is never read; the conversion is run for the depth 2 it asks for, whose side
    // of 2^2 = 4 is the shape expected for type 1. The full depth of 3 gives 8.
    octree.octree->GetModifiableOctreeVoxel(true, false)->ConvertVolume(dense, KyaOctreeVoxel::OptDepth(2));
    for (const auto& [type, shape] : {std::pair{0, Shape{8, 8, 8}}, {1, Shape{4, 4, 4}}, {2, Shape{8, 8, 8}}}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ISlicer(octree.Voxel(), ShapeType(type)).m_shape, shape);
        EXPECT_EQ(PlaneSlicer(PlaneZ(0), octree.Voxel(), ShapeType(type)).m_shape, shape);
    }
    RasterScene raster({3, 4, 5});
    for (int type : {0, 1, 2}) EXPECT_EQ(ISlicer(raster.Voxel(), ShapeType(type)).m_shape, (Shape{3, 4, 5}));
}

TEST(Slicer, UnsupportedOperationsAndShapesAreRefused)
{
    RasterScene scene({3, 4, 5});
    const ISlicer bare(scene.Voxel(), ShapeType(0));
    // The match is exact, including the trailing space. The base class can be built and knows its
    // shape, but has no pixel mapping; the axis slicers below supply GetVoxelPosition and still
    // refuse the other three.
    EXPECT_EQ(ErrorOf([&] { bare.GetVoxelPosition(0, 0); }), "unsupported ");
    EXPECT_EQ(ErrorOf([&] { bare.GetRasterOrigin(); }), "unsupported ");
    EXPECT_EQ(ErrorOf([&] { bare.GetPixelStepX(); }), "unsupported ");
    EXPECT_EQ(ErrorOf([&] { bare.GetPixelStepY(); }), "unsupported ");
    const AxisSlicer<2> axis(scene.Voxel(), 0, ShapeType(0));
    EXPECT_EQ(ErrorOf([&] { axis.GetRasterOrigin(); }), "unsupported ");
    EXPECT_EQ(ErrorOf([&] { axis.GetPixelStepX(); }), "unsupported ");
    EXPECT_EQ(ErrorOf([&] { axis.GetPixelStepY(); }), "unsupported ");

    EXPECT_EQ(ErrorOf([] { (void)PlaneSlicer(PlaneZ(0), nullptr, ShapeType(0)); }), "unsupported voxel type.");
    EXPECT_EQ(ErrorOf([] { (void)AxisSlicer<0>(nullptr, 0, ShapeType(0)); }), "unsupported voxel type.");
    RasterScene empty({1, 1, 1});
    // The image itself stays valid and only its volume is gone, so this reaches a different
    // refusal than the null voxel above.
    empty.image->SetAnyVolumes(nullptr);
    EXPECT_EQ(ErrorOf([&] { (void)PlaneSlicer(PlaneZ(0), empty.Voxel(), ShapeType(0)); }), "empty voxel");
}

// No voxels give no pixels; a frame that spans no volume is refused instead of mapping to NaN.
TEST(Slicer, DegenerateFrames)
{
    OctreeScene octree;
    octree.octree->SetOctreeVoxel(KyOctreeTest::Param(), {});
    const PlaneSlicer none(PlaneZ(0), octree.Voxel(), ShapeType(1));
    EXPECT_EQ(none.m_shape, (Shape{0, 0, 0}));
    EXPECT_EQ(none.m_width * none.m_height, 0u);
    EXPECT_EQ(none.m_width, 0u);
    // With a width of 0, dividing the edge length by the pixel count would give NaN or infinity.
    EXPECT_TRUE(std::isfinite(none.GetPixelSizeX()));

    // In turn: an edge of zero length, two parallel edges, and a NaN component. The last needs its
    // own case because NaN compares unequal to zero, so a plain test for a zero determinant would
    // let it through.
    for (const auto& [vx, vy, vz] :
         {std::tuple{ON_3dVector(0, 0, 0), ON_3dVector(0, 4, 0), ON_3dVector(0, 0, 5)},
          {ON_3dVector(3, 0, 0), ON_3dVector(6, 0, 0), ON_3dVector(0, 0, 5)},
          {ON_3dVector(3, 0, 0), ON_3dVector(0, 4, 0), ON_3dVector(0, 0, std::numeric_limits<double>::quiet_NaN())}}) {
        RasterScene scene({3, 4, 5});
        // The vectors are set after construction because RasterScene replaces a zero edge with
        // unit voxels, which would hide the first case.
        scene.image->SetVectors(vx, vy, vz);
        EXPECT_EQ(ErrorOf([&] { (void)PlaneSlicer(PlaneZ(0.5), scene.Voxel(), ShapeType(0)); }), "invalid voxel frame");
    }
}

TEST(Slicer, SliceIndicesViewOneLayer)
{
    boost::multi_array<int, 3> a(boost::extents[4][5][6]);
    // In the default C order the value at [x][y][z] is 30 x + 6 y + z, so each element is distinct
    // and a wrong layer or swapped index shows up.
    for (int i = 0; i < 4 * 5 * 6; ++i) a.data()[i] = i;
    const auto x = a[MakeSliceIndices<0>(3)];
    // The sliced dimension drops out and the other two keep their order. The sizes are asserted,
    // not just expected, because the indexing that follows relies on them.
    ASSERT_EQ(x.shape()[0], 5u);
    ASSERT_EQ(x.shape()[1], 6u);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(x[i][j], a[3][i][j]);
    const auto y = a[MakeSliceIndices<1>(2)];
    ASSERT_EQ(y.shape()[0], 4u);
    ASSERT_EQ(y.shape()[1], 6u);
    // Both sides are 90 + 12 + 5 = 107. This view is indexed [x][z], which is row then column of
    // the matching AxisSlicer<1> raster; the views for axes 0 and 2 are column then row.
    EXPECT_EQ(y[3][5], a[3][2][5]);
    const auto z = a[MakeSliceIndices<2>(4)];
    ASSERT_EQ(z.shape()[0], 4u);
    ASSERT_EQ(z.shape()[1], 5u);
    EXPECT_EQ(z[1][2], a[1][2][4]);
}
