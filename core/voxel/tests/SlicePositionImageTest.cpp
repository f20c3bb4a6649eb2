// Position images: element indices and packed keys per pixel, limits, axis layers, empty rasters, overflow.
#include <gtest/gtest.h>
#include <kyvoxel/SliceParams.h>
#include <kyvoxel/SlicePositionImage.h>
#include <omp.h>

#include <boost/numeric/conversion/cast.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SliceTestSupport.h"

using namespace Ky;
using namespace KySliceTest;

namespace {

using Positions = std::vector<unsigned long long>;

// Builds the image for one encoding, checks its two extents against the slicer's raster, and
// returns a flat copy. The tests index that copy as c + width * r, so the first extent, the
// column, has to run fastest in memory.
Positions Build(const std::shared_ptr<ISlicer>& slicer, SlicePositionEncoding encoding)
{
    Params request;
    request.m_slicer = slicer;
    const auto image = MakeSlicePositionImage(request, encoding);
    EXPECT_EQ(image->shape()[0], slicer->m_width);
    EXPECT_EQ(image->shape()[1], slicer->m_height);
    return Positions(image->data(), image->data() + image->num_elements());
}

// Packs a voxel into one number with 21 bits per axis, x lowest. Shifts bind tighter than |, so no
// parentheses are needed. A coordinate of 2^21 or more would spill into the next field. Key(1, 2,
// 3) is 1 + 2 * 2^21 + 3 * 2^42 = 13194143727617.
unsigned long long Key(unsigned long long x, unsigned long long y, unsigned long long z)
{
    return x | y << 21 | z << 42;
}

}  // namespace

// z = 2.5 through 4 x 4 x 4: pixel (c, r) takes voxel (c, r, 2).
TEST(SlicePositionImage, PlaneSliceIndicesAndKeys)
{
    RasterScene scene({4, 4, 4});
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(PlaneZ(2.5), scene.Voxel(), ShapeType(0));
    const auto indices = MakeSliceIndexImage(request);
    const auto keys = MakeSliceKeyImage(request);
    ASSERT_EQ(indices->shape()[0], 4u);
    ASSERT_EQ(indices->shape()[1], 4u);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            // 32 is layer 2 times the 16 voxels of a layer. Pixel (3, 1) gives 32 + 4 + 3 = 39.
            EXPECT_EQ((*indices)[c][r], 32 + 4 * r + c);
            // The same value read through the flat buffer, which pins the memory order that
            // Build's callers rely on.
            EXPECT_EQ(indices->data()[c + 4 * r], 32 + 4 * r + c);
            EXPECT_EQ((*keys)[c][r], Key(c, r, 2));
        }
}

// Coordinates are limited to the grid: the far face to the last voxel, anything below 0 to the first.
TEST(SlicePositionImage, CoordinatesAreLimitedToTheGrid)
{
    RasterScene scene({4, 4, 4});
    // Positions paired with the voxel x they must give. Truncation alone would turn -0.4 into 0
    // but -1.2 into -1, and 4.0 into 4, one past the last voxel, so the lower and the upper limit
    // are both exercised.
    for (const auto& [x, voxel] : {std::pair{4.0, 3u}, {-0.4, 0u}, {-1.2, 0u}, {-30.0, 0u}, {3.9, 3u}, {1.2, 1u}}) {
        SCOPED_TRACE(x);
        // The plane is spanned by y and z at a fixed x, so columns walk y with stride 4 and rows
        // walk z with stride 16. For x = 3.9, pixel (1, 2) is 3 + 4 + 32 = 39.
        const ON_Plane plane(ON_3dPoint(x, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));
        const auto indices =
            Build(std::make_shared<PlaneSlicer>(plane, scene.Voxel(), ShapeType(0)), SlicePositionEncoding::Indices);
        // Stops here on a wrong size, since the loop below indexes 16 entries unchecked.
        ASSERT_EQ(indices.size(), 16u);
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(indices[c + 4 * r], voxel + 4 * c + 16 * r);
    }
    // The generic path: below 0 and beyond n - 1 on every axis.
    for (const auto& offset : {std::array<int, 3>{-5, 7, -1}, std::array<int, 3>{2, -9, 40}}) {
        const auto keys = Build(std::make_shared<TestSlicer>(scene.Voxel(), Shape{4, 4, 4}, 2, 2, offset),
                                SlicePositionEncoding::Keys);
        for (unsigned r = 0; r < 2; ++r)
            for (unsigned c = 0; c < 2; ++c) {
                const auto limit = [](int v) { return unsigned(std::clamp(v, 0, 3)); };
                // With offset (-5, 7, -1) the four pixels ask for x of -5 or -4, y of 7 or 8 and z
                // = -1, and each ends at voxel (0, 3, 0). With (2, -9, 40) x stays 2 or 3, y
                // becomes 0 and z becomes 3.
                EXPECT_EQ(keys[c + 2 * r], Key(limit(int(c) + offset[0]), limit(int(r) + offset[1]), limit(offset[2])));
            }
    }
}

// An oblique plane: every pixel takes the clamped voxel of its centre.
TEST(SlicePositionImage, ObliquePlaneMatchesTheSlicersVoxels)
{
    // Three different extents, so a swapped axis or stride changes the expected index.
    RasterScene scene({7, 5, 6});
    ON_Plane plane(ON_3dPoint(3.3, 2.6, 2.9), ON_3dVector(1, 0.4, 0.2), ON_3dVector(-0.3, 1, 0.5));
    const auto slicer = std::make_shared<PlaneSlicer>(plane, scene.Voxel(), ShapeType(0));
    const auto indices = Build(slicer, SlicePositionEncoding::Indices);
    const auto keys = Build(slicer, SlicePositionEncoding::Keys);
    int outside = 0;
    for (std::size_t r = 0; r < slicer->m_height; ++r)
        for (std::size_t c = 0; c < slicer->m_width; ++c) {
            const auto v = slicer->GetVoxelPosition(int(c), int(r));
            // Adds one per pixel with a coordinate off the grid, however many of its axes are off.
            // The check after the loop uses the count to prove that clamping took place at all.
            outside += v[0] < 0 || v[0] > 6 || v[1] < 0 || v[1] > 4 || v[2] < 0 || v[2] > 5;
            const unsigned long long x = std::clamp(v[0], 0, 6), y = std::clamp(v[1], 0, 4), z = std::clamp(v[2], 0, 5);
            const std::size_t p = c + slicer->m_width * r;
            // Strides are 7 and 7 * 5 = 35, so the last voxel (6, 4, 5) is 6 + 28 + 175 = 209 of
            // 210.
            EXPECT_EQ(indices[p], x + 7 * y + 35 * z) << c << " " << r;
            EXPECT_EQ(keys[p], Key(x, y, z)) << c << " " << r;
        }
    EXPECT_GT(outside, 0);
}

// An axis slicer's index image holds its layer in storage order.
TEST(SlicePositionImage, AxisLayersInStorageOrder)
{
    // With extents 3, 4 and 5 each of the three axis layers has a different size (12, 15 and 20),
    // so the size checks tell the axes apart.
    RasterScene scene({3, 4, 5});
    const auto z =
        Build(std::make_shared<AxisSlicer<2>>(scene.Voxel(), 2, ShapeType(0)), SlicePositionEncoding::Indices);
    ASSERT_EQ(z.size(), 12u);
    for (unsigned i = 0; i < 12; ++i) EXPECT_EQ(z[i], 2 * 12 + i);
    // Here a column steps along z and a row along x. Pixel (4, 2) is 2 + 3 * 3 + 12 * 4 = 59, the
    // last of the 60 voxels.
    const auto y =
        Build(std::make_shared<AxisSlicer<1>>(scene.Voxel(), 3, ShapeType(0)), SlicePositionEncoding::Indices);
    ASSERT_EQ(y.size(), 15u);  // W = nz, H = nx
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 5; ++c) EXPECT_EQ(y[c + 5 * r], r + 3 * 3 + 12 * c);
    const auto x = Build(std::make_shared<AxisSlicer<0>>(scene.Voxel(), 1, ShapeType(0)), SlicePositionEncoding::Keys);
    ASSERT_EQ(x.size(), 20u);  // W = ny, H = nz
    for (unsigned r = 0; r < 5; ++r)
        for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(x[c + 4 * r], Key(1, c, r));
}

// Covers the order of the checks: a raster without pixels gives an empty image, while extents that
// are too large, a missing slicer and a volume without voxels are raised as errors. The slicer's
// call count shows that no pixel was worked on first.
TEST(SlicePositionImage, EmptyRastersAndOverflowingShapes)
{
    RasterScene scene({4, 4, 4});
    for (const auto& [w, h] : {std::pair{0u, 5u}, {5u, 0u}, {0u, 0u}}) {
        const auto slicer = std::make_shared<TestSlicer>(scene.Voxel(), Shape{4, 4, 4}, w, h);
        EXPECT_TRUE(Build(slicer, SlicePositionEncoding::Indices).empty());
        EXPECT_EQ(slicer->calls.load(), 0);
    }
    for (int axis = 0; axis < 3; ++axis) {
        Shape shape{4, 4, 4};
        // 2^31 is one past the largest 32-bit signed integer, the smallest extent that can't be
        // narrowed to it. Each axis takes its turn, because a check that covered one axis would
        // miss the others.
        shape[axis] = std::size_t(1) << 31;
        const auto slicer = std::make_shared<TestSlicer>(scene.Voxel(), shape, 2, 2);
        Params request;
        request.m_slicer = slicer;
        EXPECT_THROW(MakeSliceIndexImage(request), boost::numeric::positive_overflow);
        EXPECT_THROW(MakeSliceKeyImage(request), boost::numeric::positive_overflow);
        // The narrowing has to fail before the slicer is asked for a voxel, so the 2 x 2 raster
        // leaves no calls behind.
        EXPECT_EQ(slicer->calls.load(), 0);
    }
    Params none;
    EXPECT_EQ(ErrorOf([&] { MakeSliceIndexImage(none); }), "invalid.");
    // Pixels but no voxels to give them.
    Params empty;
    // With an extent of 0 there is no last voxel to clamp to, so a raster that does have pixels
    // must be refused.
    empty.m_slicer = std::make_shared<TestSlicer>(scene.Voxel(), Shape{4, 0, 4}, 2, 2);
    EXPECT_EQ(ErrorOf([&] { MakeSliceKeyImage(empty); }), "empty voxel");
}

// A plane tilted 45 degrees about X and Y through a 64^3 grid, much of its raster outside: each pixel is
// the limited voxel of the point walked to from its row's start one step at a time, at 1 and 8 threads,
// in both encodings.
TEST(SlicePositionImage, TiltedPlaneFollowsTheStepWalk)
{
    constexpr std::size_t n = 64;
    RasterScene scene({n, n, n});
    const double h = std::sqrt(0.5);
    // Both directions have length 1 and are at right angles: 0.25 + 0.5 + 0.25 = 1, and 0.5h -
    // 0.5h = 0.
    const ON_Plane plane(ON_3dPoint(n / 2.0, n / 2.0, n / 2.0), ON_3dVector(h, 0, -h), ON_3dVector(0.5, h, 0.5));
    const auto slicer = std::make_shared<PlaneSlicer>(plane, scene.Voxel(), ShapeType(0));
    const ON_3dVector u = slicer->GetPixelStepX(), v = slicer->GetPixelStepY();
    // Lies half a step before the raster along u, because the loop adds u before it reads the
    // point. The first pixel is therefore taken at origin + 0.5u + 0.5v, its centre.
    const ON_3dPoint start = slicer->GetRasterOrigin() - 0.5 * u + 0.5 * v;
    // The negated test sends NaN to 0 along with negative values. The upper limit is tested before
    // the cast, as converting a double too large for the integer type is undefined. So -0.1 gives
    // 0, 12.7 gives 12 and 64.0 gives 63.
    const auto limit = [](double c) -> unsigned long long {
        if (!(c >= 0.0)) return 0;
        return c >= double(n - 1) ? n - 1 : static_cast<unsigned long long>(c);
    };
    Positions indices, keys;
    std::size_t clamped = 0;
    for (std::size_t r = 0; r < slicer->m_height; ++r) {
        ON_3dPoint p = start + double(r) * v;
        for (std::size_t c = 0; c < slicer->m_width; ++c) {
            // Repeated addition, not start + c * u: the two round differently, and a point close
            // to a voxel face could then land in the neighbouring voxel. Each row starts afresh,
            // so rounding doesn't carry over from row to row.
            p += u;
            const unsigned long long x = limit(p.x), y = limit(p.y), z = limit(p.z);
            clamped += !(p.x >= 0 && p.x < n && p.y >= 0 && p.y < n && p.z >= 0 && p.z < n);
            indices.push_back(x + n * y + n * n * z);
            keys.push_back(Key(x, y, z));
        }
    }
    ASSERT_GT(indices.size(), 4000u);
    // Together with the next check this keeps the case meaningful: at least a quarter of the
    // pixels lie outside the grid and at least a quarter inside.
    EXPECT_GT(clamped, indices.size() / 4);
    EXPECT_LT(clamped, indices.size() * 3 / 4);
    // The thread count outlives the test, so it is saved here and put back at the end for the
    // tests that run later.
    const int before = omp_get_max_threads();
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        EXPECT_EQ(Build(slicer, SlicePositionEncoding::Indices), indices) << threads;
        EXPECT_EQ(Build(slicer, SlicePositionEncoding::Keys), keys) << threads;
    }
    omp_set_num_threads(before);
}

// Takes the single-threaded image as the baseline and compares whole images with it, for a plane
// and an axis slicer and both encodings.
TEST(SlicePositionImage, IdenticalWithAnyThreadCount)
{
    // The axis 1 slicer has one row per x, and 37 rows divide evenly among neither 3 nor 8
    // threads.
    RasterScene scene({37, 23, 19});
    const ON_Plane plane(ON_3dPoint(18, 11, 9), ON_3dVector(1, 1, 0), ON_3dVector(0, 1, 1));
    const std::shared_ptr<ISlicer> slicers[] = {std::make_shared<PlaneSlicer>(plane, scene.Voxel(), ShapeType(0)),
                                                std::make_shared<AxisSlicer<1>>(scene.Voxel(), 7, ShapeType(0))};
    const int before = omp_get_max_threads();
    for (const auto& slicer : slicers)
        for (auto encoding : {SlicePositionEncoding::Indices, SlicePositionEncoding::Keys}) {
            omp_set_num_threads(1);
            const auto one = Build(slicer, encoding);
            for (int threads : {3, 8}) {
                omp_set_num_threads(threads);
                EXPECT_EQ(Build(slicer, encoding), one) << threads;
            }
        }
    omp_set_num_threads(before);
}
