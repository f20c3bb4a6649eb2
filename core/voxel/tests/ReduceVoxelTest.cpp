// Block downsampling: the worked blocks, a block-mean reference over the type table, first
// voxels, the entry's counts and refusals, the array reduction and round trips with upsampling.
#include <kyvoxel/IncreaseVoxel.h>
#include <kyvoxel/ReduceVoxel.h>

#include "ResolutionTestSupport.h"

namespace KyResolutionTest {

using boost::intrusive_ptr;

namespace {

// Reduces random and hand-made volumes and compares the outcome with a plain reference loop, which
// recomputes a block from the source voxels. Reduce and Line serve the typed tests, while the
// later tests go through the array function and the image entry. The reference repeats the exact
// order and precision of the float sums, so most comparisons are of bytes, with no tolerance.
// Results are also checked against a run on one thread and against in-place reduction. The last
// tests cover what the entry does to an image's two containers, and that nearest upsampling is
// undone.
template <class T, std::size_t N>
std::shared_ptr<Ky::KyaVoxel<T, N>> Reduce(const Ky::KyaVoxel<T, N>& source, bool first, const Extents& factors)
{
    std::shared_ptr<Ky::KyaAnyVoxel> result;
    Ky::ReduceVoxelRequest request{first, factors, result};
    Ky::ReduceVoxelResult<T, N>(request, source.GetArray());
    return std::dynamic_pointer_cast<Ky::KyaVoxel<T, N>>(result);
}

// A volume one voxel high and deep, so that the blocks of a factor along x can be read straight
// off the list. Values are cast to T and should fit it.
template <class T>
std::shared_ptr<Ky::KyaVoxel<T, 1>> Line(const std::vector<double>& values)
{
    auto v = Ky::MakeVoxel<T, 1>();
    v->Resize({values.size(), 1, 1});
    for (std::size_t i = 0; i < values.size(); ++i) v->GetArray().data()[i] = static_cast<T>(values[i]);
    return v;
}

// The block mean as written out: single-precision sums in z, y, x order, times 1.0f / P, integer
// means rounded half away from zero and held at the top.
template <class T, std::size_t N>
void CheckBlockReduction(const Ky::KyaVoxel<T, N>& source, const Extents& f, bool first,
                         const Ky::KyaVoxel<T, N>& result)
{
    const Extents s = source.Shape();
    // Integer division drops the voxels beyond the last full block: 10 by 3 gives 3 results, and
    // an extent below its factor gives 0.
    const Extents r = {s[0] / f[0], s[1] / f[1], s[2] / f[2]};
    ASSERT_EQ(result.Shape(), r);
    // Multiplying by the rounded reciprocal is not the same as dividing by the count. Seven voxels
    // of 100 come out one last place above 100, so a division here would disagree with the result.
    const float reciprocal = 1.0f / static_cast<float>(f[0] * f[1] * f[2]);
    const auto* in = source.GetArray().data();
    const auto* out = result.GetArray().data();
    for (std::size_t z = 0; z < r[2]; ++z)
        for (std::size_t y = 0; y < r[1]; ++y)
            for (std::size_t x = 0; x < r[0]; ++x)
                for (std::size_t c = 0; c < N; ++c) {
                    const T got = ChannelOf(out[Index(r, x, y, z)], c);
                    if (first) {
                        const T want = ChannelOf(in[Index(s, x * f[0], y * f[1], z * f[2])], c);
                        // Bytes are compared, not values: NaN differs from itself under ==, and
                        // -0.0 would pass for +0.0.
                        ASSERT_EQ(std::memcmp(&got, &want, sizeof(T)), 0);
                        continue;
                    }
                    // Starting from +0.0 decides the sign of a zero mean, since +0.0 + -0.0 is
                    // +0.0.
                    float sum = 0.0f;
                    for (std::size_t k = 0; k < f[2]; ++k)
                        for (std::size_t j = 0; j < f[1]; ++j)
                            for (std::size_t i = 0; i < f[0]; ++i)
                                sum += static_cast<float>(
                                    ChannelOf(in[Index(s, x * f[0] + i, y * f[1] + j, z * f[2] + k)], c));
                    const float mean = sum * reciprocal;
                    if constexpr (std::is_floating_point_v<T>) {
                        // The comparison reads sizeof(T) bytes of a float mean, so a floating T
                        // has to be float here.
                        ASSERT_EQ(std::memcmp(&got, &mean, sizeof(T)), 0) << got << " " << mean;
                    } else {
                        // lroundf takes halves away from zero, so 2.5 becomes 3 whatever the
                        // current rounding mode.
                        const long rounded = std::lroundf(mean);
                        const long top = std::numeric_limits<T>::max();
                        // Without the cap a mean just over the top would wrap in the cast: 65536
                        // as unsigned short is 0.
                        ASSERT_EQ(got, static_cast<T>(std::min(rounded, top)));
                    }
                }
}

}  // namespace

TEST(ReduceVoxel, BlocksFollowTheReferenceOverTheTypeTable)
{
    const Extents factors[] = {{2, 2, 2}, {3, 1, 2}, {1, 1, 1}, {1, 4, 1}, {3, 2, 5}, {8, 1, 1}, {4, 2, 1}};
    ForEachTableKind([&](auto kind) {
        using T = typename decltype(kind)::value_type;
        // The kind is a tag whose type carries the element type and channel count, so both are
        // compile-time constants inside the lambda.
        constexpr std::size_t N = decltype(kind)::channels;
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        // 10 along x with 3: voxel 9 belongs to no block.
        const auto source = RandomVolume<T, N>({10, 7, 11}, 21);
        // A full copy, to show later that reducing leaves the source alone.
        const auto before = source->GetArray();
        for (const Extents& f : factors)
            for (bool first : {true, false}) {
                SCOPED_TRACE(testing::Message() << f[0] << " x " << f[1] << " x " << f[2] << " first " << first);
                const auto result = Reduce(*source, first, f);
                CheckBlockReduction(*source, f, first, *result);
                EXPECT_TRUE(SameBytes(source->GetArray(), before));
                std::shared_ptr<Ky::KyaVoxel<T, N>> one;
                {
                    // The inner block ends the one-thread setting as soon as this reduction is
                    // done. Its bytes must equal those of the run above, so the split of work may
                    // not influence the sums.
                    Threads threads(1);
                    one = Reduce(*source, first, f);
                }
                EXPECT_TRUE(SameBytes(one->GetArray(), result->GetArray()));
            }
    });
}

// Values of far-apart magnitudes, so that every other order of a block's additions rounds differently.
template <std::size_t N>
void CheckFloatMeansKeepTheOrder(const Extents& extents, const Extents& f, unsigned seed)
{
    auto source = Ky::MakeVoxel<float, N>();
    source->Resize(extents);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-24, 24);
    auto* data = source->GetArray().data();
    // Magnitudes spread over 2^-24 to 2^24 while a float keeps 24 bits. 2^24 + 1 + 1 stays 2^24
    // when added in that order, but 1 + 1 + 2^24 is 2^24 + 2.
    for (std::size_t i = 0; i < source->GetArray().num_elements(); ++i)
        for (std::size_t c = 0; c < N; ++c) ChannelOf(data[i], c) = std::ldexp(unit(random), exponent(random));
    CheckBlockReduction(*source, f, false, *Reduce(*source, false, f));
}

TEST(ReduceVoxel, FloatMeansKeepTheSequentialOrder)
{
    const Extents factors[] = {{2, 2, 2}, {4, 2, 1}, {1, 3, 2}, {3, 2, 2}, {2, 1, 1}};
    unsigned seed = 5;
    for (const Extents& f : factors) {
        SCOPED_TRACE(testing::Message() << f[0] << " x " << f[1] << " x " << f[2]);
        // Rows of 70 results plus one spare voxel along x, which must not enter a sum.
        CheckFloatMeansKeepTheOrder<1>({f[0] * 70 + 1, f[1] * 5, f[2] * 3}, f, ++seed);
        // The same with three channels, where neighbouring values in memory belong to different
        // sums.
        CheckFloatMeansKeepTheOrder<3>({f[0] * 9, f[1] * 4, f[2] * 2}, f, ++seed);
    }
}

TEST(ReduceVoxel, ByteMeansOfEveryBlockSizeEqualTheFloatOrder)
{
    // Integer sums for blocks below 2^24 / 255 voxels, 16-bit lanes for fx 1 or 2 below 2^15 / 255
    // (128 voxels: 2 x 8 x 8, 1 x 8 x 16), the float order above (258 x 256); rows of 71 results
    // are two runs of 32 and a tail.
    struct Case {
        Extents factors;
        std::size_t rows, slices;
    };
    // Sizes sit on both sides of the limits. 128 * 255 = 32640 is below 2^15, while 144 voxels can
    // reach 36720. 257 * 256 * 255 = 16776960 is below 2^24, up to which a float holds whole
    // numbers exactly, so integer and float sums agree; 258 * 256 * 255 is above it.
    const Case cases[] = {{{2, 2, 2}, 3, 2},     {{1, 1, 1}, 2, 2},  {{1, 2, 1}, 2, 3}, {{2, 1, 1}, 2, 2},
                          {{2, 8, 8}, 2, 2},     {{1, 8, 16}, 2, 2}, {{2, 8, 9}, 2, 1}, {{1, 9, 16}, 1, 2},
                          {{3, 2, 2}, 2, 2},     {{4, 4, 4}, 2, 2},  {{2, 3, 5}, 2, 2}, {{1, 257, 256}, 1, 1},
                          {{1, 258, 256}, 1, 1}, {{64, 1, 1}, 1, 1}};
    unsigned seed = 40;
    for (const Case& c : cases) {
        const Extents& f = c.factors;
        SCOPED_TRACE(testing::Message() << f[0] << " x " << f[1] << " x " << f[2]);
        // One voxel more than needed along x and y: the leftovers must be skipped at the end of
        // rows and of the slice.
        const auto source = RandomVolume<unsigned char, 1>({f[0] * 71 + 1, f[1] * c.rows + 1, f[2] * c.slices}, ++seed);
        const auto result = Reduce(*source, false, f);
        CheckBlockReduction(*source, f, false, *result);
        std::shared_ptr<Ky::KyaVoxel<unsigned char, 1>> one;
        {
            Threads threads(1);
            one = Reduce(*source, false, f);
        }
        EXPECT_TRUE(SameBytes(one->GetArray(), result->GetArray()));
    }
    // Every block size of the 16-bit lanes and the next one, along y and along z.
    for (std::size_t fx : {1, 2})
        for (std::size_t p = 1; p <= 128 / fx + 1; ++p)
            for (const Extents& f : {Extents{fx, p, 1}, Extents{fx, 1, p}}) {
                SCOPED_TRACE(testing::Message() << f[0] << " x " << f[1] << " x " << f[2]);
                // The largest blocks here have 129 voxels for fx 1 and 130 for fx 2, the first
                // sizes whose sums of 255 pass 2^15 - 1. A wrong limit would show as a wrapped
                // sum.
                const auto source = RandomVolume<unsigned char, 1>({f[0] * 71 + 1, f[1] + 1, f[2]}, ++seed);
                // The reference loop alone is used, without the one-thread repeat, as a few
                // hundred sizes are run.
                CheckBlockReduction(*source, f, false, *Reduce(*source, false, f));
            }
}

TEST(ReduceVoxel, WorkedBlocks)
{
    struct Case {
        std::vector<double> line;
        std::size_t factor;
        std::vector<double> want;
    };
    // The first line has means 2.5, 0.5 and 15, with halves going up. The second has 1/3, 2/3 and
    // 255, the last checking that full blocks do not overflow. In the third, 200 is a tenth voxel
    // outside the three blocks and must not show.
    const Case bytes[] = {
        {{2, 3, 0, 1, 10, 20}, 2, {3, 1, 15}},
        {{0, 0, 1, 1, 1, 0, 255, 255, 255}, 3, {0, 1, 255}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 200}, 3, {2, 5, 8}},
    };
    for (const Case& c : bytes) {
        const auto result = Reduce(*Line<unsigned char>(c.line), false, {c.factor, 1, 1});
        const auto& a = result->GetArray();
        EXPECT_EQ(std::vector<double>(a.data(), a.data() + a.num_elements()), c.want);
    }
    // Seven voxels of 100.0 by 1.0f / 7: one unit in the last place above 100.
    const auto seven = Reduce(*Line<float>(std::vector<double>(7, 100.0)), false, {7, 1, 1});
    EXPECT_EQ(seven->GetArray().data()[0], 100.0f + 0x1p-17f);
    // Each channel by itself.
    auto rgb = Ky::MakeVoxel<unsigned char, 3>();
    rgb->Resize({2, 1, 1});
    const unsigned char values[2][3] = {{0, 10, 255}, {1, 20, 255}};
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t c = 0; c < 3; ++c) rgb->GetArray().data()[i][c] = values[i][c];
    const auto mean = Reduce(*rgb, false, {2, 1, 1})->GetArray().data()[0];
    // The mean of 0 and 1 is 0.5 and rounds to 1, while the other channels give 15 and 255. Mixing
    // channels would spoil at least one of them.
    EXPECT_EQ(mean[0], 1);
    EXPECT_EQ(mean[1], 15);
    EXPECT_EQ(mean[2], 255);
    // -0.0: copied by the first voxel, +0.0 as a mean.
    const auto zero = Line<float>({-0.0});
    EXPECT_TRUE(std::signbit(Reduce(*zero, true, {1, 1, 1})->GetArray().data()[0]));
    EXPECT_FALSE(std::signbit(Reduce(*zero, false, {1, 1, 1})->GetArray().data()[0]));
    // NaN and infinity pass into the mean.
    EXPECT_TRUE(std::isnan(Reduce(*Line<float>({1.0, NAN}), false, {2, 1, 1})->GetArray().data()[0]));
    EXPECT_EQ(Reduce(*Line<float>({1.0, INFINITY}), false, {2, 1, 1})->GetArray().data()[0], INFINITY);
    // An extent below its factor: no voxels.
    EXPECT_EQ(Reduce(*RandomVolume<unsigned short, 2>({2, 5, 5}, 3), false, {3, 1, 1})->Shape(), (Extents{0, 5, 5}));
    EXPECT_EQ(Reduce(*RandomVolume<unsigned short, 2>({6, 5, 5}, 3), false, {3, 6, 1})->Shape(), (Extents{2, 0, 5}));
}

TEST(ReduceVoxel, LargeBlocksOfTheTopValueSaturate)
{
    // 509 voxels of 65535 have the single-precision mean 65535.5; 131,591 of 255 one above 255.
    const auto u16 = Reduce(*Line<unsigned short>(std::vector<double>(509, 65535)), false, {509, 1, 1});
    EXPECT_EQ(u16->GetArray().data()[0], 65535);
    // The true mean is 255, but the running sum passes 2^24, where additions of 255 start to
    // round, and the error grows until the mean rounds to 256.
    const auto u8 = Reduce(*Line<unsigned char>(std::vector<double>(131591, 255)), false, {131591, 1, 1});
    EXPECT_EQ(u8->GetArray().data()[0], 255);
}

TEST(ReduceVoxel, ArrayReductionResizesWhateverTheResultHeld)
{
    const auto source = RandomVolume<unsigned short, 1>({9, 8, 7}, 11);
    const auto before = source->GetArray();
    // The result begins with other extents and old contents. The reduction has to size it itself:
    // 9 / 2, 8 / 3 and 7 / 2 give 4, 2 and 3.
    auto result = RandomVolume<unsigned short, 1>({30, 1, 2}, 12);
    Ky::ReduceVoxelArray<unsigned short>(source->GetArray(), result->GetArray(), true, {2, 3, 2});
    EXPECT_EQ(result->Shape(), (Extents{4, 2, 3}));
    CheckBlockReduction(*source, {2, 3, 2}, true, *result);
    EXPECT_TRUE(SameBytes(source->GetArray(), before));
    const auto bytes = RandomVolume<unsigned char, 1>({5, 5, 5}, 13);
    auto reduced = Ky::MakeVoxel<unsigned char, 1>();
    Ky::ReduceVoxelArray<unsigned char>(bytes->GetArray(), reduced->GetArray(), true, {2, 2, 2});
    CheckBlockReduction(*bytes, {2, 2, 2}, true, *reduced);
    // A zero factor: refused before the result changes.
    const auto held = reduced->GetArray();
    EXPECT_EQ(MessageOf([&] {
                  Ky::ReduceVoxelArray<unsigned char>(bytes->GetArray(), reduced->GetArray(), false, {2, 0, 2});
              }),
              "invalid scale");
    // Same bytes as before the call, so the factors are checked ahead of any resize or write.
    EXPECT_TRUE(SameBytes(reduced->GetArray(), held));
}

// The result may be the source itself: the same voxels as into another array, for means and first voxels.
TEST(ReduceVoxel, ArrayReductionInPlace)
{
    for (const bool first : {true, false})
        for (const Extents& factors : {Extents{2, 3, 2}, Extents{1, 1, 4}, Extents{3, 1, 1}}) {
            SCOPED_TRACE(std::to_string(first) + " " + std::to_string(factors[0]) + std::to_string(factors[1]) +
                         std::to_string(factors[2]));
            const auto source = RandomVolume<unsigned short, 1>({9, 8, 7}, 21);
            auto apart = Ky::MakeVoxel<unsigned short, 1>();
            Ky::ReduceVoxelArray<unsigned short>(source->GetArray(), apart->GetArray(), first, factors);
            // Same extents and seed as the source above, so both reductions start from equal
            // voxels.
            auto same = RandomVolume<unsigned short, 1>({9, 8, 7}, 21);
            // Source and result are one array. Its extents and voxels are still needed while the
            // smaller result is formed, so resizing or overwriting too early would change the
            // outcome.
            Ky::ReduceVoxelArray<unsigned short>(same->GetArray(), same->GetArray(), first, factors);
            EXPECT_EQ(same->Shape(), apart->Shape());
            EXPECT_TRUE(SameBytes(same->GetArray(), apart->GetArray()));
            const auto bytes = RandomVolume<unsigned char, 1>({8, 9, 10}, 22);
            auto bytesApart = Ky::MakeVoxel<unsigned char, 1>();
            Ky::ReduceVoxelArray<unsigned char>(bytes->GetArray(), bytesApart->GetArray(), first, factors);
            // The separate result has to be made first, because this call overwrites the bytes it
            // was made from.
            Ky::ReduceVoxelArray<unsigned char>(bytes->GetArray(), bytes->GetArray(), first, factors);
            EXPECT_TRUE(SameBytes(bytes->GetArray(), bytesApart->GetArray()));
        }
}

TEST(ReduceVoxel, EntryReplacesBothContainersOrNothing)
{
    const auto volumes = RandomVolume<float, 4>({6, 4, 4}, 14);
    const auto segments = RandomVolume<unsigned short, 1>({6, 4, 4}, 15);
    {
        // Means for the volumes, first voxels for the segments, volumes first.
        const auto image = NewImage();
        image->SetAnyVolumes(volumes);
        image->SetAnySegments(segments);
        // Filling the image is not what is measured, so notices recorded so far are dropped and
        // the counters are read just below.
        image->notices.clear();
        const ImageState before = StateOf(*image);
        Ky::ReduceVoxel(image, false, {2, 2, 2});
        const auto& v = dynamic_cast<const Ky::KyaVoxel<float, 4>&>(*image->GetAnyVolumes());
        const auto& s = dynamic_cast<const Ky::KyaVoxel<unsigned short, 1>&>(*image->GetAnySegments());
        CheckBlockReduction(*volumes, {2, 2, 2}, false, v);
        // Segments take the first voxel even though means were asked for. Labels are names, not
        // amounts: the mean of labels 1 and 3 would be the unrelated label 2.
        CheckBlockReduction(*segments, {2, 2, 2}, true, s);
        const ImageState after = StateOf(*image);
        // One change for each container replaced, and one step in the count of its own kind.
        EXPECT_EQ(after.changed - before.changed, 2);
        EXPECT_EQ(after.volumeCount - before.volumeCount, 1u);
        EXPECT_EQ(after.segmentCount - before.segmentCount, 1u);
        ASSERT_EQ(image->notices.size(), 2u);
        // A notice records what the image held when it was sent. The first still shows the old
        // volumes, the second the new volumes with the old segments, so each is sent just before
        // its container is swapped.
        EXPECT_EQ(image->notices[0].volumes, volumes.get());
        EXPECT_EQ(image->notices[1].volumes, &v);
        EXPECT_EQ(image->notices[1].segments, segments.get());
    }
    {
        // (1, 1, 1) and extents below the factors still replace and count.
        for (const Extents& f : {Extents{1, 1, 1}, Extents{7, 1, 1}}) {
            const auto image = NewImage();
            image->SetAnyVolumes(volumes);
            const long long before = image->GetChangedCount();
            Ky::ReduceVoxel(image, true, f);
            // Even a factor of 1 gives a new container, so holders of the old one keep their
            // voxels unchanged.
            EXPECT_NE(image->GetAnyVolumes().get(), volumes.get());
            // With factor 7 the x extent is 6 / 7 = 0: an empty volume is still put in place and
            // counted as a change.
            EXPECT_EQ(image->GetAnyVolumes()->Shape(), (Extents{6 / f[0], 4, 4}));
            EXPECT_EQ(image->GetChangedCount() - before, 1);
            // An absent container stays absent and is not counted.
            EXPECT_FALSE(image->GetAnySegments());
        }
    }
    // The two stand for different refusals, as the messages in the table show: 17 fails on the
    // channel and 8 on the type.
    const auto refused17 = std::make_shared<RefusedVoxel>(17, 1);
    const auto refused8 = std::make_shared<RefusedVoxel>(3, 8);
    struct Case {
        std::shared_ptr<Ky::KyaAnyVoxel> volumes, segments;
        Extents scale;
        std::string message;
    };
    // An image with neither container is left alone without an error. The last row is the telling
    // one: its volumes could be reduced, but the segments are refused, and the volumes must not
    // have been replaced by then.
    const Case cases[] = {
        {nullptr, nullptr, {2, 2, 2}, "no exception"},
        {volumes, segments, {2, 0, 2}, "invalid scale"},
        {refused17, segments, {2, 2, 2}, "unsupported voxel channel"},
        {refused8, nullptr, {2, 2, 2}, "unsupported voxel type"},
        {volumes, refused8, {2, 2, 2}, "unsupported voxel type"},
    };
    for (const Case& c : cases) {
        const auto image = NewImage();
        image->SetAnyVolumes(c.volumes);
        image->SetAnySegments(c.segments);
        image->notices.clear();
        const ImageState before = StateOf(*image);
        EXPECT_EQ(MessageOf([&] { Ky::ReduceVoxel(image, false, c.scale); }), c.message);
        // State and notices are compared on failure too, so the reductions have to succeed for
        // both containers before the first is stored.
        EXPECT_EQ(StateOf(*image), before) << c.message;
        EXPECT_TRUE(image->notices.empty());
    }
    EXPECT_EQ(MessageOf([] { Ky::ReduceVoxel(nullptr, true, {2, 2, 2}); }), "null image");
}

TEST(ReduceVoxel, NearestUpThenDownGivesEveryTypeBack)
{
    const Extents scale = {2, 3, 2};
    KyVoxelTest::ForEachVoxelKind([&](auto kind) {
        using T = typename decltype(kind)::value_type;
        constexpr std::size_t N = decltype(kind)::channels;
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        const auto source = RandomVolume<T, N>({5, 3, 4}, 30 + unsigned(N));
        const auto image = NewImage();
        image->SetAnyVolumes(source);
        image->SetAnySegments(RandomVolume<unsigned char, 1>({5, 3, 4}, 31));
        // Holds the original segments, since the image lets go of them when the upsampled ones
        // take their place.
        const auto labels = image->GetAnySegments();
        // Nearest upsampling repeats a voxel over its 2 x 3 x 2 block, so the first voxel of the
        // block is the original and the way back is exact for floats as well.
        Ky::IncreaseVoxel(image, Ky::InterpolationType::Nearest, scale);
        Ky::ReduceVoxel(image, true, scale);
        EXPECT_TRUE(
            SameBytes(dynamic_cast<const Ky::KyaVoxel<T, N>&>(*image->GetAnyVolumes()).GetArray(), source->GetArray()));
        EXPECT_TRUE(SameBytes(dynamic_cast<const Ky::KyaVoxel<unsigned char, 1>&>(*image->GetAnySegments()).GetArray(),
                              dynamic_cast<const Ky::KyaVoxel<unsigned char, 1>&>(*labels).GetArray()));
        // Floats are left out because 12 equal values times the rounded 1 / 12 may miss the value
        // in the last place; for integers the rounding removes that error.
        if constexpr (!std::is_floating_point_v<T>) {
            // Integer means of equal voxels are those voxels.
            Ky::IncreaseVoxel(image, Ky::InterpolationType::Nearest, scale);
            Ky::ReduceVoxel(image, false, scale);
            EXPECT_TRUE(SameBytes(dynamic_cast<const Ky::KyaVoxel<T, N>&>(*image->GetAnyVolumes()).GetArray(),
                                  source->GetArray()));
        }
    });
}

}  // namespace KyResolutionTest
