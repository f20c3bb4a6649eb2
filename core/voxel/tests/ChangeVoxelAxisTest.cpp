// Frame change of raster images: counts, frames, resampled values and labels, refusals.
#include <gtest/gtest.h>
#include <kyvoxel/ChangeVoxelAxis.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "VoxelFilterTestSupport.h"
#include "VoxelTestTypes.h"

using namespace Ky;

namespace KyChangeAxisTest {

using namespace KyVoxelFilterTest;

using Ranges = boost::optional<std::array<ON_Interval, 3>>;
using Spacing = boost::optional<ON_3dVector>;

// Voxel (i, j, k) of an image with the box [0, 10] x [0, 20] x [0, 5] and counts (10, 10, 5).
TestImage WorkedImage()
{
    // Ten, ten and five voxels over 10, 20 and 5 units make voxels of 1 x 2 x 1, so a world length
    // along y is twice its length in voxels while x and z agree. The constant value 1 lets a test
    // tell covered voxels from zero-filled ones.
    TestImage t;
    t.image->SetVectors({10, 0, 0}, {0, 20, 0}, {0, 0, 5});
    t.image->SetAnyVolumes(FilledVoxel<float, 1>({10, 10, 5}, [](auto, auto, auto, auto) { return 1.0; }));
    return t;
}

// Writing the axes straight into the members leaves the stored plane equation behind, so
// UpdateEquation has to come last. The axes are taken as given: nothing here normalises them or
// checks that they are perpendicular.
ON_Plane FrameOf(const ON_3dPoint& origin, const ON_3dVector& x, const ON_3dVector& y, const ON_3dVector& z)
{
    ON_Plane plane;
    plane.origin = origin;
    plane.xaxis = x;
    plane.yaxis = y;
    plane.zaxis = z;
    plane.UpdateEquation();
    return plane;
}

// The plane turned by `az` about z, then by `ax` about the turned x axis.
ON_Plane TurnedPlane(const ON_3dPoint& origin, double az, double ax)
{
    // Both angles are in radians. With az = 0 and ax a quarter turn, x stays (1, 0, 0), y becomes
    // (0, 0, 1) and z becomes (0, -1, 0), so the frame stays right-handed with unit axes.
    const ON_3dVector x(std::cos(az), std::sin(az), 0.0);
    const ON_3dVector y0(-std::sin(az), std::cos(az), 0.0), z0(0, 0, 1);
    const ON_3dVector y = y0 * std::cos(ax) + z0 * std::sin(ax);
    const ON_3dVector z = z0 * std::cos(ax) - y0 * std::sin(ax);
    return FrameOf(origin, x, y, z);
}

// Compares component by component, so a failure names the component. Callers pass points as
// differences from (0, 0, 0), because subtracting two ON_3dPoint values gives the ON_3dVector
// needed here.
void ExpectVector(const ON_3dVector& actual, const ON_3dVector& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ChangeVoxelAxisTest, WorkedExamplesGiveTheirCountsSpacingAndFrames)
{
    // `vectors` are the full edges of the new box, while `steps` is how far one new voxel moves in
    // source voxel coordinates. A new voxel 1 unit long in y is therefore a step of 0.5 across
    // source voxels that are 2 units long.
    struct Case {
        const char* name;
        Ranges ranges;
        Spacing spacing;
        std::array<std::size_t, 3> counts;
        ON_3dPoint origin;
        ON_3dVector vectors[3];
        ON_3dPoint frameOrigin;
        ON_3dVector steps[3];  // the index frame's axes
    };
    // Counts are length over spacing, rounded up. Without a spacing the smallest source voxel
    // size, 1, is used, giving 10, 20 and 5. Spacing 3 gives 3.33, 6.67 and 1.67, so 4, 7 and 2;
    // the box keeps its length and the real voxel size shrinks to 10 / 4 = 2.5. In the last case
    // the corner y = 4 lies at voxel coordinate 4 / 2 = 2.
    const Case cases[] = {
        {"box and smallest spacing",
         {},
         {},
         {10, 20, 5},
         {0, 0, 0},
         {{10, 0, 0}, {0, 20, 0}, {0, 0, 5}},
         {0, 0, 0},
         {{1, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}},
        {"spacing 3",
         {},
         ON_3dVector(3, 3, 3),
         {4, 7, 2},
         {0, 0, 0},
         {{10, 0, 0}, {0, 20, 0}, {0, 0, 5}},
         {0, 0, 0},
         {{2.5, 0, 0}, {0, 20.0 / 7 / 2, 0}, {0, 0, 2.5}}},
        // Given ranges: the box is not consulted, the corner is the plane point of the minima.
        {"given ranges",
         std::array<ON_Interval, 3>{ON_Interval(-2, 8), ON_Interval(4, 10), ON_Interval(1, 3)},
         {},
         {10, 6, 2},
         {-2, 4, 1},
         {{10, 0, 0}, {0, 6, 0}, {0, 0, 2}},
         {-2, 2, 1},
         {{1, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call rewrites the image in place, so each case needs a fresh one.
        TestImage t = WorkedImage();
        const ON_Plane frame = ChangeVoxelAxis(t.image, ON_Plane::World_xy, c.ranges, c.spacing);
        EXPECT_EQ(t.image->VoxelShape(), c.counts);
        ExpectVector(t.image->GetOrigin() - ON_3dPoint(0, 0, 0), c.origin - ON_3dPoint(0, 0, 0));
        ExpectVector(t.image->GetVectorX(), c.vectors[0]);
        ExpectVector(t.image->GetVectorY(), c.vectors[1]);
        ExpectVector(t.image->GetVectorZ(), c.vectors[2]);
        ExpectVector(frame.origin - ON_3dPoint(0, 0, 0), c.frameOrigin - ON_3dPoint(0, 0, 0));
        ExpectVector(frame.xaxis, c.steps[0]);
        ExpectVector(frame.yaxis, c.steps[1]);
        ExpectVector(frame.zaxis, c.steps[2]);
        // The plane equation is left as a default plane has it.
        EXPECT_TRUE(frame.plane_equation == ON_Plane().plane_equation);
    }
}

TEST(ChangeVoxelAxisTest, TurnedPlaneCoversTheWholeBoxWithZerosOutside)
{
    TestImage t = WorkedImage();
    // An eighth of a turn makes cosine and sine equal, which is why the x length below can be
    // written as 30 * c instead of 10 * c + 20 * s.
    const double a = std::acos(-1.0) / 4;
    const ON_Plane plane = TurnedPlane({0, 0, 0}, a, 0.0);
    ChangeVoxelAxis(t.image, plane, {}, {});
    // The ranges of the box corners along the turned axes.
    const double c = std::cos(a), s = std::sin(a);
    // Along the turned x axis the box corners project to 0, 10c, 20s and 10c + 20s; along the
    // turned y axis they run from -10s to 20c. The new corner is thus shifted along y alone, by
    // -10s.
    ExpectVector(t.image->GetVectorX(), plane.xaxis * (30 * c), 1e-9);
    ExpectVector(t.image->GetVectorY(), plane.yaxis * (20 * c + 10 * s), 1e-9);
    ExpectVector(t.image->GetOrigin() - ON_3dPoint(0, 0, 0), plane.yaxis * (-10 * s), 1e-9);
    const auto n = t.image->VoxelShape();
    // Both turned lengths are about 21.21 and the smallest source spacing is 1, so each rounds up
    // to 22. The z axis is not turned and keeps its 5 voxels.
    EXPECT_EQ(n, (std::array<std::size_t, 3>{22, 22, 5}));

    const auto& volume = dynamic_cast<const KyaVoxel<float, 1>&>(*t.image->GetAnyVolumes());
    int inside = 0, outside = 0;
    for (std::size_t k = 0; k < n[2]; ++k)
        for (std::size_t j = 0; j < n[1]; ++j)
            for (std::size_t i = 0; i < n[0]; ++i) {
                const ON_3dPoint p = t.image->GetOrigin() + t.image->GetVectorX() * ((i + 0.5) / n[0]) +
                                     t.image->GetVectorY() * ((j + 0.5) / n[1]) +
                                     t.image->GetVectorZ() * ((k + 0.5) / n[2]);
                // A centre within 1e-9 of a side face is put in neither group, since rounding
                // could place it on either side. z needs no test: the turn is about z, so centres
                // stay between 0.5 and 4.5.
                const double margin = 1e-9;
                const bool in = p.x > margin && p.x < 10 - margin && p.y > margin && p.y < 20 - margin;
                const bool out = p.x < -margin || p.x > 10 + margin || p.y < -margin || p.y > 20 + margin;
                if (in) {
                    // Holds right up to the faces, so the outer half voxel must not fade towards
                    // zero even though it lies beyond the last source centres.
                    EXPECT_NEAR(At(volume, i, j, k), 1.0f, 1e-6) << i << " " << j << " " << k;
                    ++inside;
                }
                if (out) {
                    EXPECT_EQ(At(volume, i, j, k), 0.0f) << i << " " << j << " " << k;
                    ++outside;
                }
            }
    // Of the 22 * 22 * 5 = 2420 voxels well over 500 fall in each group. Without these floors the
    // loop could pass having checked nothing.
    EXPECT_GT(inside, 500);
    EXPECT_GT(outside, 500);
}

TEST(ChangeVoxelAxisTest, SingletonRangeGivesAnEmptyAxis)
{
    TestImage t = WorkedImage();
    // Segments are added so that the zero extent is also checked on the second container.
    t.image->SetAnySegments(FilledVoxel<unsigned short, 1>({10, 10, 5}, [](auto i, auto, auto, auto) { return i; }));
    const ON_Plane frame =
        ChangeVoxelAxis(t.image, ON_Plane::World_xy,
                        std::array<ON_Interval, 3>{ON_Interval(0, 10), ON_Interval(0, 20), ON_Interval(3, 3)}, {});
    // A range from 3 to 3 has length 0 and so a count of 0. It is accepted, unlike a reversed
    // range, and leaves an image with no voxels.
    EXPECT_EQ(t.image->VoxelShape(), (std::array<std::size_t, 3>{10, 20, 0}));
    EXPECT_EQ(t.image->GetAnySegments()->Shape(), (std::array<std::size_t, 3>{10, 20, 0}));
    EXPECT_TRUE(t.image->GetVectorZ() == ON_3dVector(0, 0, 0));
    // The edge vector is exactly zero, but the step per voxel is 0 / 0, which is NaN. Code that
    // uses the returned frame has to expect this on an axis without voxels.
    EXPECT_TRUE(std::isnan(frame.zaxis.z));
    EXPECT_DOUBLE_EQ(t.image->GetOrigin().z, 3.0);
}

TEST(ChangeVoxelAxisTest, SourceWithoutVoxelsOnAnAxisGivesZeros)
{
    TestImage t;
    // With no source voxels along x, the usable voxel sizes are 4 / 4 and 3 / 3, both 1. The x
    // edge of length 10 then gets 10 new voxels, although there is nothing to sample for them.
    t.image->SetVectors({10, 0, 0}, {0, 4, 0}, {0, 0, 3});
    t.image->SetAnyVolumes(FilledVoxel<unsigned short, 1>({0, 4, 3}, [](auto, auto, auto, auto) { return 7; }));
    ChangeVoxelAxis(t.image, ON_Plane::World_xy, {}, {});
    const auto& volume = dynamic_cast<const KyaVoxel<unsigned short, 1>&>(*t.image->GetAnyVolumes());
    ASSERT_EQ(volume.Shape(), (std::array<std::size_t, 3>{10, 4, 3}));
    // Walks the raw storage, so the check does not depend on index order.
    for (std::size_t e = 0; e < volume.GetArray().num_elements(); ++e) EXPECT_EQ(volume.GetArray().origin()[e], 0) << e;
}

// Channel c of voxel (i, j, k): distinct within every value type.
double Cell(std::size_t i, std::size_t j, std::size_t k, std::size_t c)
{
    // At extents 4 x 3 x 5 and channel 15 the largest value is 1 + 3 + 6 + 28 + 165 = 203, which
    // an unsigned char still holds. The smallest is 1, so a stored value never looks like the zero
    // fill.
    return 1.0 + i + 3 * j + 7 * k + 11 * c;
}

TEST(ChangeVoxelAxisTest, IdentityFrameReproducesEveryVoxelType)
{
    KyVoxelTest::ForEachVoxelKind([](auto kind) {
        using K = decltype(kind);
        using T = typename K::value_type;
        constexpr std::size_t N = K::channels;
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro argument.
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        TestImage t;
        // Edges equal to the counts give voxels of size 1, so the default spacing rebuilds the
        // same grid and each new centre falls on an old one. That is what allows a comparison of
        // bytes instead of a tolerance.
        t.image->SetVectors({4, 0, 0}, {0, 3, 0}, {0, 0, 5});
        auto volume = FilledVoxel<T, N>({4, 3, 5}, Cell);
        // The segments use the same formula with the indices rotated, so swapping the two
        // containers by mistake would show up.
        auto segments = FilledVoxel<T, N>({4, 3, 5}, [](auto i, auto j, auto k, auto c) { return Cell(k, i, j, c); });
        t.image->SetAnyVolumes(volume);
        t.image->SetAnySegments(segments);
        const ON_Plane frame = ChangeVoxelAxis(t.image, ON_Plane::World_xy, {}, {});
        EXPECT_TRUE(frame.origin == ON_3dPoint(0, 0, 0));
        const auto& newVolume = dynamic_cast<const KyaVoxel<T, N>&>(*t.image->GetAnyVolumes());
        const auto& newSegments = dynamic_cast<const KyaVoxel<T, N>&>(*t.image->GetAnySegments());
        // The result has to be a new container. `volume` still points to the source, which must
        // stay unwritten for the byte comparison to mean anything.
        EXPECT_NE(&newVolume, volume.get());
        EXPECT_TRUE(SameBytes(newVolume, *volume));
        EXPECT_TRUE(SameBytes(newSegments, *segments));
    });
}

TEST(ChangeVoxelAxisTest, QuarterTurnAboutZPermutesVoxels)
{
    // New x runs along old y, new y along old -x: new (i, j, k) is old (3 - j, i, k).
    const ON_Plane plane = FrameOf({0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    // New y runs along old -x over the range -4 to 0, so the new corner is old (4, 0, 0) and the
    // counts become 3, 4, 2. The centre of new voxel (0, 0, 0) is old (3.5, 0.5, 0.5), in voxel
    // (3, 0, 0), which matches 3 - j.
    const auto check = [&](auto volume) {
        using V = typename decltype(volume)::element_type;
        TestImage t;
        t.image->SetVectors({4, 0, 0}, {0, 3, 0}, {0, 0, 2});
        t.image->SetAnyVolumes(volume);
        const ON_Plane frame = ChangeVoxelAxis(t.image, plane, {}, {});
        EXPECT_TRUE(frame.origin == ON_3dPoint(4, 0, 0));
        const auto& turned = dynamic_cast<const V&>(*t.image->GetAnyVolumes());
        ASSERT_EQ(turned.Shape(), (std::array<std::size_t, 3>{3, 4, 2}));
        for (std::size_t k = 0; k < 2; ++k)
            for (std::size_t j = 0; j < 4; ++j)
                for (std::size_t i = 0; i < 3; ++i)
                    EXPECT_EQ(std::memcmp(&At(turned, i, j, k), &At(*volume, 3 - j, i, k), sizeof(At(turned, i, j, k))),
                              0)
                        << i << " " << j << " " << k;
    };
    check(FilledVoxel<unsigned char, 1>({4, 3, 2}, Cell));
    check(FilledVoxel<unsigned short, 3>({4, 3, 2}, Cell));
    // Dividing by 7 gives fractions that a float has to round, so the byte comparison also covers
    // values that are not whole numbers, over 16 channels.
    check(FilledVoxel<float, 16>({4, 3, 2}, [](auto i, auto j, auto k, auto c) { return Cell(i, j, k, c) / 7.0; }));
}

// A ramp image turned against its own grid: origin (1, 2, 3), spacing 0.5, counts (12, 10, 8).
struct RampImage {
    // Linear in x, y and z, so linear interpolation gives it back exactly apart from rounding, and
    // the expected value at a turned centre needs no second interpolator.
    static double Ramp(const ON_3dPoint& p) { return 0.3 * p.x - 0.2 * p.y + 0.5 * p.z + 1.0; }
    // Labels run from 1 to 1 + 11 + 108 + 840 = 960, one for each voxel, and fit an unsigned
    // short. 0 is left free to mean outside.
    static unsigned short Label(std::size_t i, std::size_t j, std::size_t k) { return 1 + i + 12 * j + 120 * k; }

    TestImage t;
    // `origin` and `n` are set by their initialisers before the constructor body runs, so the fill
    // there can already use them.
    const ON_3dPoint origin{1, 2, 3};
    const std::array<std::size_t, 3> n{12, 10, 8};
    RampImage()
    {
        t.image->SetOrigin(origin);
        t.image->SetVectors({6, 0, 0}, {0, 5, 0}, {0, 0, 4});
        t.image->SetAnyVolumes(FilledVoxel<float, 1>(n, [&](auto i, auto j, auto k, auto) {
            return Ramp(origin + ON_3dVector((i + 0.5) * 0.5, (j + 0.5) * 0.5, (k + 0.5) * 0.5));
        }));
        t.image->SetAnySegments(
            FilledVoxel<unsigned short, 1>(n, [](auto i, auto j, auto k, auto) { return Label(i, j, k); }));
    }
    // Source index coordinates of a world point.
    ON_3dPoint Index(const ON_3dPoint& p) const
    {
        // Multiplying by 2 divides by the spacing 0.5. World (1.25, 2.25, 3.25) gives (0.5, 0.5,
        // 0.5), the centre of the first voxel. This stays in terms of the source grid even after
        // the image has been changed.
        const ON_3dVector d = (p - origin) * 2.0;
        return ON_3dPoint(d.x, d.y, d.z);
    }
    // World centre of new voxel (i, j, k), in closed form from the stored frame.
    ON_3dPoint Centre(std::size_t i, std::size_t j, std::size_t k, const std::array<std::size_t, 3>& m) const
    {
        // Reads the frame now stored in the image, so `m` has to be the shape after the change.
        // With the old counts the centres would be wrong.
        return t.image->GetOrigin() + t.image->GetVectorX() * ((i + 0.5) / m[0]) +
               t.image->GetVectorY() * ((j + 0.5) / m[1]) + t.image->GetVectorZ() * ((k + 0.5) / m[2]);
    }
};

// The plane is turned about two axes and the spacing differs on each, so no new axis lines up with
// a source axis and a mix-up of axes changes the result.
const ON_Plane kTurned = TurnedPlane({2, 1, 4}, 0.45, 0.7);
const Spacing kTurnedSpacing = ON_3dVector(0.7, 0.6, 0.8);

TEST(ChangeVoxelAxisTest, TurnedRampEqualsTheRampAtEachCentre)
{
    RampImage r;
    ChangeVoxelAxis(r.t.image, kTurned, {}, kTurnedSpacing);
    const auto m = r.t.image->VoxelShape();
    const auto& volume = dynamic_cast<const KyaVoxel<float, 1>&>(*r.t.image->GetAnyVolumes());
    int inside = 0, outside = 0;
    for (std::size_t k = 0; k < m[2]; ++k)
        for (std::size_t j = 0; j < m[1]; ++j)
            for (std::size_t i = 0; i < m[0]; ++i) {
                const ON_3dPoint p = r.Centre(i, j, k, m), q = r.Index(p);
                bool in = true, out = false;
                // A point is inside when it clears all three axes and outside when one axis alone
                // is past its end. Points within 1e-6 of a face count as neither.
                for (int a = 0; a < 3; ++a) {
                    in = in && q[a] > 1e-6 && q[a] < r.n[a] - 1e-6;
                    out = out || q[a] < -1e-6 || q[a] > r.n[a] + 1e-6;
                }
                if (in) {
                    // Inside reaches to the faces, beyond the outermost source centres. There the
                    // value must continue the ramp; holding the border value would miss by far
                    // more than 1e-4.
                    EXPECT_NEAR(At(volume, i, j, k), RampImage::Ramp(p), 1e-4) << i << " " << j << " " << k;
                    ++inside;
                }
                if (out) {
                    EXPECT_EQ(At(volume, i, j, k), 0.0f) << i << " " << j << " " << k;
                    ++outside;
                }
            }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
}

TEST(ChangeVoxelAxisTest, SegmentsTakeTheLabelOfTheVoxelHoldingThePoint)
{
    RampImage r;
    ChangeVoxelAxis(r.t.image, kTurned, {}, kTurnedSpacing);
    const auto m = r.t.image->VoxelShape();
    const auto& segments = dynamic_cast<const KyaVoxel<unsigned short, 1>&>(*r.t.image->GetAnySegments());
    ASSERT_EQ(segments.Shape(), m);
    int labelled = 0;
    for (std::size_t k = 0; k < m[2]; ++k)
        for (std::size_t j = 0; j < m[1]; ++j)
            for (std::size_t i = 0; i < m[0]; ++i) {
                const ON_3dPoint q = r.Index(r.Centre(i, j, k, m));
                bool nearBoundary = false, out = false;
                std::size_t cell[3];
                for (int a = 0; a < 3; ++a) {
                    // The fraction shows how near the point is to a cell border. Within 1e-6
                    // rounding may pick either neighbour, so such points are skipped below.
                    const double f = q[a] - std::floor(q[a]);
                    nearBoundary = nearBoundary || f < 1e-6 || f > 1 - 1e-6;
                    out = out || q[a] < 0 || q[a] >= r.n[a];
                    // `out` stays set once an axis fails, so a negative coordinate is not cast to
                    // an unsigned type, which would be undefined. For q = (3.7, 9.2, 0.4) the cell
                    // is (3, 9, 0) and the label 1 + 3 + 108 = 112; with z = -0.4 the expected
                    // label is 0.
                    cell[a] = out ? 0 : static_cast<std::size_t>(q[a]);
                }
                if (nearBoundary) continue;
                const unsigned short expected = out ? 0 : RampImage::Label(cell[0], cell[1], cell[2]);
                EXPECT_EQ(At(segments, i, j, k), expected) << i << " " << j << " " << k;
                labelled += !out;
            }
    EXPECT_GT(labelled, 100);
}

TEST(ChangeVoxelAxisTest, SuccessCountsSixChanges)
{
    for (const bool withSegments : {true, false}) {
        SCOPED_TRACE(withSegments ? "volume and segments" : "volume only");
        TestImage t = WorkedImage();
        // Set before the snapshot, so this change is not part of the difference measured.
        if (withSegments) t.image->SetAnySegments(FilledVoxel<unsigned char, 1>({10, 10, 5}, Cell));
        const ImageState before(*t.image);
        ChangeVoxelAxis(t.image, ON_Plane::World_xy, {}, ON_3dVector(2, 2, 2));
        // Without segments there is one change fewer and the segment counter stands still. A
        // missing segment container must stay missing and not be replaced by an empty one.
        EXPECT_EQ(t.image->GetChangedCount(), before.changed + (withSegments ? 6 : 5));
        EXPECT_EQ(t.image->GetVolumeChangedCount(), before.volumeChanged + 1);
        EXPECT_EQ(t.image->GetSegmentChangedCount(), before.segmentChanged + (withSegments ? 1 : 0));
        EXPECT_EQ(t.image->GetAnySegments() != nullptr, withSegments);
    }
}

TEST(ChangeVoxelAxisTest, RefusalsChangeNothing)
{
    const double nan = std::nan("");
    struct Case {
        const char* message;
        std::function<void(KymRasterImage3D&)> setUp;
        Ranges ranges;
        Spacing spacing;
    };
    // The returned closure owns a copy of the shared_ptr, so the container lives as long as the
    // table entry that uses it.
    const auto volumes = [](std::shared_ptr<KyaAnyVoxel> v) {
        return [v](KymRasterImage3D& image) { image.SetAnyVolumes(v); };
    };
    const auto segments = [](std::shared_ptr<KyaAnyVoxel> v) {
        return [v](KymRasterImage3D& image) { image.SetAnySegments(v); };
    };
    const auto none = [](KymRasterImage3D&) {};
    const std::array<ON_Interval, 3> box{ON_Interval(0, 10), ON_Interval(0, 20), ON_Interval(0, 5)};
    // Replaces one range of an otherwise valid box, so the refusal can come from that axis alone.
    const auto withRange = [&](int a, ON_Interval r) {
        auto ranges = box;
        ranges[a] = r;
        return ranges;
    };
    const Case cases[] = {
        {"empty voxel", [](KymRasterImage3D& image) { image.SetAnyVolumes(nullptr); }, {}, {}},
        {"unsupported voxel channel", volumes(std::make_shared<OddVoxel>(17, 4)), {}, {}},
        {"unsupported voxel type", volumes(std::make_shared<OddVoxel>(1, 8)), {}, {}},
        {"unsupported voxel channel", segments(std::make_shared<OddVoxel>(17, 1)), {}, {}},
        {"unsupported voxel type", segments(std::make_shared<OddVoxel>(3, 8)), {}, {}},
        {"invalid range", none, withRange(1, ON_Interval(20, 0)), {}},
        {"invalid range", none, withRange(0, ON_Interval(nan, 10)), {}},
        {"invalid range", none, withRange(2, ON_Interval(0, INFINITY)), {}},
        {"invalid range", none, withRange(2, ON_Interval()), {}},
        {"invalid spacing", none, {}, ON_3dVector(1, 0, 1)},
        {"invalid spacing", none, {}, ON_3dVector(1, 1, -2)},
        {"invalid spacing", none, {}, ON_3dVector(nan, 1, 1)},
        {"invalid spacing", none, {}, ON_3dVector(1, INFINITY, 1)},
        {"invalid spacing", none, {}, ON_3dVector(1e-300, 1e-300, 1)},  // counts beyond any allocation
        {"invalid spacing",
         [](KymRasterImage3D& image) {
             // No spacing is given, so it comes from the source voxels, and an edge of length 0
             // makes the smallest one 0.
             image.SetVectors({10, 0, 0}, {0, 0, 0}, {0, 0, 5});
         },
         {},
         {}},
        {"invalid spacing",
         [&](KymRasterImage3D& image) {
             // Both the box and the derived spacing depend on this vector; the message expected is
             // the one about the spacing.
             image.SetVectors({10, 0, 0}, {0, nan, 0}, {0, 0, 5});
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TestImage t = WorkedImage();
        t.image->SetAnySegments(FilledVoxel<unsigned char, 1>({10, 10, 5}, Cell));
        // Runs after the segments are set, because some cases replace them, and before the
        // snapshot, so that the damage it does counts as the starting state.
        c.setUp(*t.image);
        const ImageState before(*t.image);
        try {
            ChangeVoxelAxis(t.image, ON_Plane::World_xy, c.ranges, c.spacing);
            // ADD_FAILURE does not leave the test, so the state is still compared. An exception
            // that is not a std::runtime_error escapes the handler and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(ImageState(*t.image) == before);
    }

    // A container that names a type it is not.
    TestImage t = WorkedImage();
    t.image->SetAnyVolumes(std::make_shared<OddVoxel>(1, 4));
    const ImageState before(*t.image);
    // One channel of 4 bytes looks like a float voxel and passes the checks on channel and size;
    // the cast to the real type then fails. std::bad_cast is not a std::runtime_error, so the loop
    // above could not catch it. The image must be unchanged here too.
    EXPECT_THROW(ChangeVoxelAxis(t.image, ON_Plane::World_xy, {}, {}), std::bad_cast);
    EXPECT_TRUE(ImageState(*t.image) == before);
    try {
        ChangeVoxelAxis(nullptr, ON_Plane::World_xy, {}, {});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "null image");
    }
}

TEST(ChangeVoxelAxisTest, OneAndEightThreadsAgreeBitForBit)
{
    // Each run builds its own image because the change is made in place. The returned pointers
    // keep the results alive after that image is gone, and both runs read the same source volume.
    const auto run = [](int threads, auto volume) {
        RampImage r;
        r.t.image->SetAnyVolumes(volume);
        WithThreads(threads, [&] { ChangeVoxelAxis(r.t.image, kTurned, {}, ON_3dVector(0.3, 0.25, 0.35)); });
        return std::make_pair(r.t.image->GetAnyVolumes(), r.t.image->GetAnySegments());
    };
    const auto compare = [&](auto volume) {
        using V = typename decltype(volume)::element_type;
        const auto one = run(1, volume), eight = run(8, volume);
        // Bytes are compared, not values within a tolerance, so the result may not depend on how
        // the work is split among threads.
        EXPECT_TRUE(SameBytes(dynamic_cast<const V&>(*one.first), dynamic_cast<const V&>(*eight.first)));
        EXPECT_TRUE(SameBytes(dynamic_cast<const KyaVoxel<unsigned short, 1>&>(*one.second),
                              dynamic_cast<const KyaVoxel<unsigned short, 1>&>(*eight.second)));
    };
    compare(FilledVoxel<float, 1>({12, 10, 8}, [](auto i, auto j, auto k, auto) { return std::sin(i + 2.0 * j) * k; }));
    // The sum reaches 407 + 99 + 35 + 2 = 543, so the remainder by 256 is needed to fit a byte. It
    // also gives jumps between neighbouring voxels.
    compare(FilledVoxel<unsigned char, 3>(
        {12, 10, 8}, [](auto i, auto j, auto k, auto c) { return (i * 37 + j * 11 + k * 5 + c) % 256; }));
}

}  // namespace KyChangeAxisTest
