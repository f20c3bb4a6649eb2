// The upsampling entry on raster images: new containers, counts and notices, the segments by
// nearest neighbour, and refusals that leave the image as it was.
#include <kyvoxel/IncreaseVoxel.h>

#include "ResolutionTestSupport.h"

namespace KyResolutionTest {

using boost::intrusive_ptr;
using Ky::InterpolationType;

namespace {

// Gives the container as its concrete type. A container of another type throws std::bad_cast,
// which fails the test. The pointer must not be null, and the reference does not keep the
// container alive: it holds only as long as the image or the test still owns it.
template <class T, std::size_t N>
const Ky::KyaVoxel<T, N>& As(const std::shared_ptr<const Ky::KyaAnyVoxel>& v)
{
    return dynamic_cast<const Ky::KyaVoxel<T, N>&>(*v);
}

}  // namespace

TEST(IncreaseVoxel, VolumesByTheirTypeAndSegmentsByNearestWithOneNoticeEach)
{
    const auto image = NewImage();
    const auto volumes = RandomVolume<unsigned short, 3>({4, 5, 6}, 1);
    const auto segments = RandomVolume<unsigned short, 1>({4, 5, 6}, 2);
    // A copy of the elements, used below to show that the input container is read and not written.
    const auto volumesBefore = volumes->GetArray();
    image->SetAnyVolumes(volumes);
    image->SetAnySegments(segments);
    // Drops the notices of the two set calls above, so that only those of the upsampling are
    // counted.
    image->notices.clear();
    const ImageState before = StateOf(*image);

    Ky::IncreaseVoxel(image, InterpolationType::Linear, {2, 1, 3});

    const auto& got = As<unsigned short, 3>(image->GetAnyVolumes());
    EXPECT_NE(&got, volumes.get());
    // Each extent is multiplied by its own factor: 4 x 2, 5 x 1 and 6 x 3. The old container keeps
    // its shape, since the result is a new one.
    EXPECT_EQ(got.Shape(), (Extents{8, 5, 18}));
    EXPECT_EQ(volumes->Shape(), (Extents{4, 5, 6}));
    EXPECT_TRUE(SameBytes(volumes->GetArray(), volumesBefore));
    // The volumes as the scale driver makes them; the segments by nearest neighbour.
    auto want = Ky::MakeVoxel<unsigned short, 3>();
    Ky::IncreaseVoxelScale<unsigned short, 3>(volumes->GetArray(), *want, InterpolationType::Linear, {2, 1, 3});
    EXPECT_TRUE(SameBytes(got.GetArray(), want->GetArray()));
    const auto& labels = As<unsigned short, 1>(image->GetAnySegments());
    ASSERT_EQ(labels.Shape(), (Extents{8, 5, 18}));
    // Nearest neighbour with whole factors is an integer division: the last label, at x = 7 and z
    // = 17, comes from x = 3 and z = 5 of the source.
    for (std::size_t z = 0; z < 18; ++z)
        for (std::size_t y = 0; y < 5; ++y)
            for (std::size_t x = 0; x < 8; ++x)
                ASSERT_EQ(labels.GetArray()[x][y][z], segments->GetArray()[x / 2][y][z / 3]);

    // Volumes first, then segments; each replacement counted once.
    const ImageState after = StateOf(*image);
    EXPECT_EQ(after.changed - before.changed, 2);
    EXPECT_EQ(after.volumeCount - before.volumeCount, 1u);
    EXPECT_EQ(after.segmentCount - before.segmentCount, 1u);
    ASSERT_EQ(image->notices.size(), 2u);
    // Each notice shows the image as it stood before the replacement it belongs to: the first
    // still has both old containers, the second has the new volume beside the old segments.
    // Swapping the two replacements would break these lines.
    EXPECT_EQ(image->notices[0].volumes, volumes.get());
    EXPECT_EQ(image->notices[0].segments, segments.get());
    EXPECT_EQ(image->notices[1].volumes, &got);
    EXPECT_EQ(image->notices[1].segments, segments.get());
}

TEST(IncreaseVoxel, SegmentsTakeNearestWhateverTheType)
{
    // Type 7 is refused only where a volume pass runs: an image of segments alone takes it.
    for (int type : {1, 2, 7}) {
        const auto image = NewImage();
        const auto segments = RandomVolume<unsigned short, 1>({4, 3, 2}, 3);
        image->SetAnySegments(segments);
        if (type != 7) image->SetAnyVolumes(RandomVolume<unsigned short, 1>({4, 3, 2}, 4));
        Ky::IncreaseVoxel(image, static_cast<InterpolationType>(type), {2, 1, 1});
        const auto& labels = As<unsigned short, 1>(image->GetAnySegments());
        ASSERT_EQ(labels.Shape(), (Extents{8, 3, 2}));
        // The flat form of the same division, with rows growing from 4 to 8 elements. Element 13
        // is x = 5 in row 1, so it reads source element 5 / 2 + 1 x 4 = 6.
        for (std::size_t i = 0; i < 8 * 3 * 2; ++i)
            EXPECT_EQ(labels.GetArray().data()[i], segments->GetArray().data()[(i % 8) / 2 + (i / 8) * 4]);
        if (type == 7)
            EXPECT_FALSE(image->GetAnyVolumes());
        else
            EXPECT_EQ((As<unsigned short, 1>(image->GetAnyVolumes()).Shape()), (Extents{8, 3, 2}));
    }
    // A volume without segments: only the volume changes.
    const auto image = NewImage();
    image->SetAnyVolumes(RandomVolume<float, 16>({2, 2, 2}, 4));
    const long long before = image->GetChangedCount();
    Ky::IncreaseVoxel(image, InterpolationType::CubicSpline, {1, 2, 1});
    EXPECT_EQ((As<float, 16>(image->GetAnyVolumes()).Shape()), (Extents{2, 4, 2}));
    EXPECT_FALSE(image->GetAnySegments());
    EXPECT_EQ(image->GetChangedCount() - before, 1);
}

TEST(IncreaseVoxel, NothingChangesWithoutWorkOrOnARefusal)
{
    const auto volumes = RandomVolume<unsigned char, 2>({3, 2, 2}, 5);
    const auto segments = RandomVolume<unsigned char, 1>({3, 2, 2}, 6);
    // One call with the containers, type and factors it gets and the error text it should give;
    // "no exception" stands for a call that returns normally.
    struct Case {
        std::string name;
        std::shared_ptr<Ky::KyaAnyVoxel> volumes, segments;
        InterpolationType type;
        Extents scale;
        std::string message;
    };
    const auto refused17 = std::make_shared<RefusedVoxel>(17, 1);
    const auto refused8 = std::make_shared<RefusedVoxel>(3, 8);
    const auto refusedBoth = std::make_shared<RefusedVoxel>(17, 8);
    // Reports one channel and a value size of 1, a pair that is supported, without being the
    // matching KyaVoxel.
    const auto stranger = std::make_shared<RefusedVoxel>(1, 1);
    const auto bad = static_cast<InterpolationType>(7);
    // Factors are checked even when there is no container, but factors of 1 and missing containers
    // are simply no work. If both the channel count and the value size are unsupported, the
    // channel error comes first. In the overflow case the new x extent 3 x 2^62 still fits 64
    // bits, but times 2 and 2 it is 3 x 2^64, which wraps to 0, so a check of the single extents
    // would not be enough.
    const Case cases[] = {
        {"all ones", volumes, segments, InterpolationType::Linear, {1, 1, 1}, "no exception"},
        {"no containers", nullptr, nullptr, InterpolationType::Linear, {2, 2, 2}, "no exception"},
        {"zero factor", volumes, segments, InterpolationType::Linear, {2, 0, 3}, "invalid scale"},
        {"zero factor, no containers", nullptr, nullptr, InterpolationType::Linear, {0, 1, 1}, "invalid scale"},
        {"unknown type", volumes, segments, bad, {2, 2, 2}, "invalid interporation type"},
        {"17 channels", refused17, segments, InterpolationType::Linear, {2, 1, 1}, "unsupported voxel channel"},
        {"value size 8", refused8, nullptr, InterpolationType::Linear, {2, 1, 1}, "unsupported voxel type"},
        {"both", refusedBoth, nullptr, InterpolationType::Linear, {2, 1, 1}, "unsupported voxel channel"},
        // A supported pair reported by another class fails the checked cast.
        {"stranger", stranger, nullptr, InterpolationType::Linear, {2, 1, 1}, "std::bad_cast"},
        // The volumes could be made: they are not stored when the segments fail.
        {"segments of 17 channels",
         volumes,
         refused17,
         InterpolationType::Nearest,
         {2, 1, 1},
         "unsupported voxel channel"},
        {"segments of value size 8", volumes, refused8, InterpolationType::Linear, {1, 2, 1}, "unsupported voxel type"},
        {"overflow", volumes, segments, InterpolationType::Linear, {std::size_t{1} << 62, 1, 1}, "invalid scale"},
    };
    for (const Case& c : cases) {
        const auto image = NewImage();
        image->SetAnyVolumes(c.volumes);
        image->SetAnySegments(c.segments);
        image->notices.clear();
        // Taken once the containers are set, so equality afterwards covers the call alone. The
        // same three checks hold for the refusals and for the calls without work: same state, no
        // notice.
        const ImageState before = StateOf(*image);
        EXPECT_EQ(MessageOf([&] { Ky::IncreaseVoxel(image, c.type, c.scale); }), c.message) << c.name;
        EXPECT_EQ(StateOf(*image), before) << c.name;
        EXPECT_TRUE(image->notices.empty()) << c.name;
    }
    EXPECT_EQ(MessageOf([] { Ky::IncreaseVoxel(nullptr, InterpolationType::Linear, {2, 2, 2}); }), "null image");
    // Refused containers never reach a worker: no result container is made.
    EXPECT_EQ(MessageOf([&] {
                  // Called without an image, to show that the refusal comes from this function
                  // itself.
                  Ky::IncreaseVoxelImpl({2, 2, 2}, refused17, InterpolationType::Nearest);
              }),
              "unsupported voxel channel");
}

TEST(IncreaseVoxel, TheImageHoldsItsReferenceOnly)
{
    const auto image = NewImage();
    image->SetAnyVolumes(RandomVolume<float, 1>({2, 3, 4}, 9));
    // The call must let go of its result when it returns: one more owner would raise the count
    // below to 3.
    Ky::IncreaseVoxel(image, InterpolationType::Nearest, {2, 2, 2});
    EXPECT_EQ(image->GetAnyVolumes().use_count(), 2);  // the image's and this copy
    EXPECT_EQ((As<float, 1>(image->GetAnyVolumes()).Shape()), (Extents{4, 6, 8}));
}

}  // namespace KyResolutionTest
