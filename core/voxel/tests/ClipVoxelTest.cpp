// Clipping raster images to a box of voxel indices: frames, kept voxels, types, refusals.
#include <gtest/gtest.h>
#include <kyvoxel/ClipVoxel.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "VoxelFilterTestSupport.h"
#include "VoxelTestTypes.h"

using namespace Ky;

namespace KyClipTest {

using namespace KyVoxelFilterTest;

// Tests ClipVoxel, which cuts an image's volume and segments down to the half-open index box [min,
// max) and moves the origin and vectors to fit. The tests fill containers with values computed
// from the indices, keep pointers to them, clip the image, and compare each kept voxel with its
// source voxel through ExpectBoxOf. ImageState snapshots taken just before the call supply the
// change counters, and for refused input they show that the image stayed as it was.
double Cell(std::size_t i, std::size_t j, std::size_t k, std::size_t c)
{
    return 1.0 + i + 5 * j + 17 * k + 3 * c;
}

// Extents (4, 3, 2), origin (10, 20, 30), steps 2 on every axis.
TestImage WorkedImage(bool withSegments)
{
    // The vectors span the whole volume, not one voxel, so the step is the vector length divided
    // by the extent: 8 / 4, 6 / 3 and 4 / 2 all give 2.
    TestImage t;
    t.image->SetOrigin({10, 20, 30});
    t.image->SetVectors({8, 0, 0}, {0, 6, 0}, {0, 0, 4});
    // With these extents i + 5 * j is at most 13, below the 17 added per k, so all 24 values
    // differ and a voxel taken from the wrong place shows up. The segment values run from 100 to
    // 123, which are distinct too and fit an unsigned char.
    t.image->SetAnyVolumes(FilledVoxel<unsigned short, 1>({4, 3, 2}, Cell));
    if (withSegments)
        t.image->SetAnySegments(FilledVoxel<unsigned char, 1>(
            {4, 3, 2}, [](auto i, auto j, auto k, auto) { return 100 + i + 4 * j + 12 * k; }));
    return t;
}

// Every kept voxel of `clipped` is the voxel of `source` at the box's offset, byte for byte.
template <class T, std::size_t N>
void ExpectBoxOf(const KyaAnyVoxel& clipped, const KyaVoxel<T, N>& source, const int min[3], const int max[3])
{
    // The reference cast throws std::bad_cast if clipping changed the element type, which fails
    // the calling test.
    const auto& typed = dynamic_cast<const KyaVoxel<T, N>&>(clipped);
    // The shape has to be asserted before the loops, because they index `typed` by the size of the
    // box. On an empty axis the loops do nothing and the shape is all that is compared. A failed
    // assertion leaves this helper but not the test that called it.
    ASSERT_EQ(typed.Shape(), (std::array<std::size_t, 3>{std::size_t(max[0] - min[0]), std::size_t(max[1] - min[1]),
                                                         std::size_t(max[2] - min[2])}));
    for (int k = 0; k < max[2] - min[2]; ++k)
        for (int j = 0; j < max[1] - min[1]; ++j)
            for (int i = 0; i < max[0] - min[0]; ++i)
                ASSERT_EQ(std::memcmp(&At(typed, i, j, k), &At(source, i + min[0], j + min[1], k + min[2]),
                                      sizeof(VoxelElement<T, N>)),
                          0)
                    << i << " " << j << " " << k;
}

// With a step of 2, min (1, 1, 0) moves the origin from (10, 20, 30) to (12, 22, 30), and a box of
// 2 x 2 x 1 voxels leaves vector lengths 4, 4 and 2.
TEST(ClipVoxelTest, WorkedExampleMovesTheFrameAndKeepsTheBox)
{
    TestImage t = WorkedImage(true);
    // These pointers keep the original containers alive after the image has let go of them, so
    // they can still serve as the reference for the comparison.
    const auto volumes = std::dynamic_pointer_cast<const KyaVoxel<unsigned short, 1>>(t.image->GetAnyVolumes());
    const auto segments = std::dynamic_pointer_cast<const KyaVoxel<unsigned char, 1>>(t.image->GetAnySegments());
    const ImageState before(*t.image);
    const int min[3] = {1, 1, 0}, max[3] = {3, 3, 1};
    ClipVoxel(t.image, min, max);
    EXPECT_TRUE(t.image->GetOrigin() == ON_3dPoint(12, 22, 30));
    EXPECT_TRUE(t.image->GetVectorX() == ON_3dVector(4, 0, 0));
    EXPECT_TRUE(t.image->GetVectorY() == ON_3dVector(0, 4, 0));
    EXPECT_TRUE(t.image->GetVectorZ() == ON_3dVector(0, 0, 2));
    ExpectBoxOf(*t.image->GetAnyVolumes(), *volumes, min, max);
    ExpectBoxOf(*t.image->GetAnySegments(), *segments, min, max);
    // Origin, three vectors, volumes, segments.
    EXPECT_EQ(t.image->GetChangedCount(), before.changed + 6);
    EXPECT_EQ(t.image->GetVolumeChangedCount(), before.volumeChanged + 1);
    EXPECT_EQ(t.image->GetSegmentChangedCount(), before.segmentChanged + 1);
    // Holders of the old containers keep them as they were.
    EXPECT_EQ(volumes->Shape(), (std::array<std::size_t, 3>{4, 3, 2}));
}

TEST(ClipVoxelTest, BoxesOfTheWholeVolumeOneVoxelAndAnEmptyAxis)
{
    struct Case {
        const char* name;
        int min[3], max[3];
        ON_3dPoint origin;
        ON_3dVector vectors[3];
    };
    // The origin follows min even when nothing is kept: "empty y" has min 2, so y becomes 20 + 2 *
    // 2 = 24 while its vector shrinks to zero. "empty box" shows that min may equal the extents,
    // which puts the origin at the far corner (18, 26, 34).
    const Case cases[] = {
        {"whole volume", {0, 0, 0}, {4, 3, 2}, {10, 20, 30}, {{8, 0, 0}, {0, 6, 0}, {0, 0, 4}}},
        {"one voxel", {3, 1, 1}, {4, 2, 2}, {16, 22, 32}, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
        {"empty y", {1, 2, 0}, {3, 2, 2}, {12, 24, 30}, {{4, 0, 0}, {0, 0, 0}, {0, 0, 4}}},
        {"empty box", {4, 3, 2}, {4, 3, 2}, {18, 26, 34}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage t = WorkedImage(true);
        const auto volumes = std::dynamic_pointer_cast<const KyaVoxel<unsigned short, 1>>(t.image->GetAnyVolumes());
        const auto segments = std::dynamic_pointer_cast<const KyaVoxel<unsigned char, 1>>(t.image->GetAnySegments());
        const ImageState before(*t.image);
        ClipVoxel(t.image, c.min, c.max);
        // The tolerance leaves room for rounding in fractions such as thirds of the y vector.
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(t.image->GetOrigin()[a], c.origin[a], 1e-12);
        const ON_3dVector vectors[3] = {t.image->GetVectorX(), t.image->GetVectorY(), t.image->GetVectorZ()};
        for (int v = 0; v < 3; ++v)
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(vectors[v][a], c.vectors[v][a], 1e-12);
        // A box that covers the whole volume is no shortcut: the image still gets a new container,
        // and all six changes are counted.
        EXPECT_NE(t.image->GetAnyVolumes().get(), volumes.get());
        ExpectBoxOf(*t.image->GetAnyVolumes(), *volumes, c.min, c.max);
        ExpectBoxOf(*t.image->GetAnySegments(), *segments, c.min, c.max);
        EXPECT_EQ(t.image->GetChangedCount(), before.changed + 6);
    }
}

// Extent 0 on y gives no step to derive, since 7 / 0 has no value, so the vector (0, 7, 0) must
// come through unchanged. This differs from an empty box on an axis that has voxels, where the
// vector becomes zero. On x the step is 3 / 3 = 1, so min 1 gives origin 1 and length 1.
TEST(ClipVoxelTest, AnAxisWithoutVoxelsKeepsItsVector)
{
    TestImage t;
    t.image->SetVectors({3, 0, 0}, {0, 7, 0}, {0, 0, 2});
    t.image->SetAnyVolumes(FilledVoxel<float, 2>({3, 0, 2}, Cell));
    const int min[3] = {1, 0, 0}, max[3] = {2, 0, 2};
    ClipVoxel(t.image, min, max);
    EXPECT_TRUE(t.image->GetOrigin() == ON_3dPoint(1, 0, 0));
    EXPECT_TRUE(t.image->GetVectorX() == ON_3dVector(1, 0, 0));
    EXPECT_TRUE(t.image->GetVectorY() == ON_3dVector(0, 7, 0));
    EXPECT_TRUE(t.image->GetVectorZ() == ON_3dVector(0, 0, 2));
    EXPECT_EQ(t.image->VoxelShape(), (std::array<std::size_t, 3>{1, 0, 2}));
}

TEST(ClipVoxelTest, EveryVoxelTypeKeepsItsBoxBitForBit)
{
    // The box keeps 3 x 2 x 2 voxels. It starts inside the volume on every axis and ends at the
    // last voxel on y and z, where max equals the extent.
    const int min[3] = {1, 2, 1}, max[3] = {4, 4, 3};
    // The fixed seed makes each run use the same bytes. One generator serves all kinds, so the
    // bytes a kind gets depend on the order in which the kinds are visited.
    std::mt19937 random(53);
    KyVoxelTest::ForEachVoxelKind([&](auto kind) {
        using K = decltype(kind);
        using T = typename K::value_type;
        constexpr std::size_t N = K::channels;
        // The extra parentheses keep the macro from splitting its argument at the comma in <T, N>.
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        // Random bits, NaN patterns of float channels included.
        auto volume = MakeVoxel<T, N>();
        volume->Resize({5, 4, 3});
        auto* bytes = reinterpret_cast<unsigned char*>(volume->GetArray().origin());
        for (std::size_t b = 0; b < volume->GetArray().num_elements() * sizeof(VoxelElement<T, N>); ++b)
            bytes[b] = static_cast<unsigned char>(random());
        TestImage t;
        t.image->SetAnyVolumes(volume);
        ClipVoxel(t.image, min, max);
        ExpectBoxOf(*t.image->GetAnyVolumes(), *volume, min, max);
    });
}

// Volume and segments differ in both value type and channel count, so each container has to be
// handled by its own type. Dividing by 3 gives the float volume fractions that would be lost on a
// way through the integer type of the segments.
TEST(ClipVoxelTest, MixedTypesKeepTheirOwnTypes)
{
    TestImage t;
    const auto volumes =
        FilledVoxel<float, 16>({6, 5, 4}, [](auto i, auto j, auto k, auto c) { return Cell(i, j, k, c) / 3.0; });
    const auto segments = FilledVoxel<unsigned short, 1>({6, 5, 4}, Cell);
    t.image->SetAnyVolumes(volumes);
    t.image->SetAnySegments(segments);
    const int min[3] = {2, 0, 1}, max[3] = {6, 3, 4};
    ClipVoxel(t.image, min, max);
    ExpectBoxOf(*t.image->GetAnyVolumes(), *volumes, min, max);
    ExpectBoxOf(*t.image->GetAnySegments(), *segments, min, max);
}

TEST(ClipVoxelTest, RefusalsChangeNothing)
{
    struct Case {
        const char* message;
        int min[3], max[3];
        std::function<void(KymRasterImage3D&)> setUp;
    };
    const auto none = [](KymRasterImage3D&) {};
    // The first four boxes break one rule each: min below 0, min above max, max beyond x, max
    // beyond z. In the fifth the box fits the volume, but its y end of 3 exceeds the 2 rows of the
    // segments, so the box is checked against both containers.
    const Case cases[] = {
        {"invalid clip box", {-1, 0, 0}, {2, 2, 2}, none},
        {"invalid clip box", {0, 2, 0}, {2, 1, 2}, none},
        {"invalid clip box", {0, 0, 0}, {5, 3, 2}, none},
        {"invalid clip box", {0, 0, 0}, {4, 3, 3}, none},
        // The segments are smaller than the volume.
        {"invalid clip box",
         {0, 0, 0},
         {4, 3, 2},
         [](KymRasterImage3D& image) {
             image.SetAnySegments(FilledVoxel<unsigned char, 1>({4, 2, 2}, Cell));
         }},
        {"empty voxel", {0, 0, 0}, {1, 1, 1}, [](KymRasterImage3D& image) { image.SetAnyVolumes(nullptr); }},
        {"unsupported voxel channel",
         {0, 0, 0},
         {1, 1, 1},
         [](KymRasterImage3D& image) { image.SetAnySegments(std::make_shared<OddVoxel>(17, 1)); }},
        {"unsupported voxel type",
         {0, 0, 0},
         {1, 1, 1},
         [](KymRasterImage3D& image) { image.SetAnyVolumes(std::make_shared<OddVoxel>(2, 8)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TestImage t = WorkedImage(true);
        c.setUp(*t.image);
        // The snapshot must follow setUp, whose setters change the image themselves.
        const ImageState before(*t.image);
        try {
            ClipVoxel(t.image, c.min, c.max);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(ImageState(*t.image) == before);
    }
    const int min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
    TestImage t = WorkedImage(false);
    // This container gets past the channel and type messages but is not the typed container the
    // clip casts to, hence std::bad_cast, which is not a std::runtime_error. The volume here is
    // valid, so the unchanged state shows that it is not stored before the segments have been
    // dealt with.
    t.image->SetAnySegments(std::make_shared<OddVoxel>(1, 2));
    const ImageState before(*t.image);
    EXPECT_THROW(ClipVoxel(t.image, min, max), std::bad_cast);
    EXPECT_TRUE(ImageState(*t.image) == before);
    EXPECT_THROW(ClipVoxel(nullptr, min, max), std::runtime_error);
}

// Five changes are the origin, three vectors and the volume. Null segments stay null and their
// counter does not move.
TEST(ClipVoxelTest, WithoutSegmentsOnlyTheVolumeIsReplaced)
{
    TestImage t = WorkedImage(false);
    const ImageState before(*t.image);
    const int min[3] = {0, 1, 0}, max[3] = {2, 3, 2};
    ClipVoxel(t.image, min, max);
    EXPECT_EQ(t.image->GetAnySegments().get(), nullptr);
    EXPECT_EQ(t.image->GetSegmentChangedCount(), before.segmentChanged);
    EXPECT_EQ(t.image->GetChangedCount(), before.changed + 5);
}

TEST(ClipVoxelTest, OneAndEightThreadsAgreeBitForBit)
{
    // The box is 33 x 22 x 38, and none of these sizes divides evenly by 8, so equal shares for
    // eight threads are impossible along any axis. The remainder by 251 keeps the values within an
    // unsigned char.
    const auto volume = FilledVoxel<unsigned char, 3>(
        {37, 29, 41}, [](auto i, auto j, auto k, auto c) { return (i * 7 + j * 13 + k * 3 + c) % 251; });
    const int min[3] = {3, 5, 2}, max[3] = {36, 27, 40};
    std::shared_ptr<const KyaAnyVoxel> results[2];
    for (int run = 0; run < 2; ++run) {
        TestImage t;
        t.image->SetAnyVolumes(volume);
        WithThreads(run == 0 ? 1 : 8, [&] { ClipVoxel(t.image, min, max); });
        // The result is held outside the loop because the image of each run ends with its
        // iteration.
        results[run] = t.image->GetAnyVolumes();
    }
    using V = KyaVoxel<unsigned char, 3>;
    EXPECT_TRUE(SameBytes(dynamic_cast<const V&>(*results[0]), dynamic_cast<const V&>(*results[1])));
    // Checking one result against the source is enough, since the line above has shown both to be
    // equal.
    ExpectBoxOf(*results[1], *volume, min, max);
}

}  // namespace KyClipTest
