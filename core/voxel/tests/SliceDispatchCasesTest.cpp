// The axis dispatch's refusals in their order, its worked values, the copy fast path and the
// identifier images.
#include <gtest/gtest.h>
#include <kyrender/KyvModelDrawer.h>
#include <kyrender/VoxelPrimitiveQuantizer.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/SliceAxisDispatch.h>
#include <omp.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace Ky;

namespace {

// Fortran order makes the first index vary fastest, so data() runs along x, then y, then z. An
// extent of 0 gives no elements and the fill writes nothing. Without a value the elements are
// value-initialised, which is zero for the channel arrays too.
template <class E>
boost::multi_array<E, 3> FilledVolume(std::size_t nx, std::size_t ny, std::size_t nz, E value = E{})
{
    boost::multi_array<E, 3> v(boost::extents[nx][ny][nz], boost::fortran_storage_order());
    std::fill_n(v.data(), v.num_elements(), value);
    return v;
}

// The tests fill this by position, so the order of the fields matters: {std::pair{2, 0}, nullptr,
// true} asks for layer 0 along z with direct conversion. An empty {} keeps the default pair and
// requests no conversion.
struct SliceSetup {
    std::optional<std::pair<std::int32_t, std::int32_t>> axis = std::pair{2, 0};
    const KyvModelDrawer* drawer = nullptr;
    bool direct = false;
    bool flip = false;
};

// The image, or the refusal's message; a refusal must leave the earlier result in place.
template <class Out>
struct CaseResult {
    // Stays empty on success, which is why tests compare it with "" before they use the image.
    std::string error;
    // Stays null after a refusal, so it may be dereferenced only when the request succeeded.
    std::shared_ptr<boost::multi_array<Out, 2>> image;
};

// T, N, S and Out have to be named by the caller; only Segment is deduced, as either nullptr or a
// volume of ids. A std::runtime_error becomes the error text, while other exceptions pass through
// and fail the test.
template <class T, std::size_t N, class S, class Out, class Segment>
CaseResult<Out> RunCase(const SliceSetup& setup, const boost::multi_array<VoxelElement<T, N>, 3>& volume,
                        Segment&& segment)
{
    // One creator serves all calls with the same template arguments, so successive cases of one
    // type share it.
    static const KyaRasterSliceImageCreator creator;
    Params params;
    params.m_axisSlice = setup.axis;
    params.m_drawer = setup.drawer;
    params.m_directConversion = setup.direct;
    params.m_flip = setup.flip;
    // A marker of type int, which no image result can be mistaken for. The refusal branch looks
    // for it to see whether the dispatch touched the result.
    params.m_result = 17;
    CaseResult<Out> r;
    try {
        SliceAxisDispatch<T, N, S, Out>(creator, params, volume, std::forward<Segment>(segment));
        // The cast needs the exact stored type. A result of another pixel type throws
        // boost::bad_any_cast, which is not a std::runtime_error and so is not recorded as a
        // refusal.
        r.image = boost::any_cast<std::shared_ptr<boost::multi_array<Out, 2>>>(params.m_result);
    } catch (const std::runtime_error& e) {
        r.error = e.what();
        // The pointer form of any_cast gives null on another type instead of throwing, so it has
        // to come before the cast by value. The suffix added to the message then makes the
        // comparison with the expected text fail.
        if (boost::any_cast<int>(&params.m_result) == nullptr || boost::any_cast<int>(params.m_result) != 17)
            r.error += " (result changed)";
    }
    return r;
}

// For requests without segments: NoSegment as the id type goes together with a null segment
// argument.
template <class T, std::size_t N, class Out = Gray>
CaseResult<Out> RunPlain(const SliceSetup& setup, const boost::multi_array<VoxelElement<T, N>, 3>& volume)
{
    return RunCase<T, N, NoSegment, Out>(setup, volume, nullptr);
}

// SliceSetup holds only a raw pointer to the drawer, so the caller must keep the returned owner
// alive until the request has run.
std::shared_ptr<KyvModelDrawer> InitialisedDrawer()
{
    auto drawer = std::make_shared<KyvModelDrawer>();
    drawer->Initialize();
    return drawer;
}

}  // namespace

// Many rows break more than one rule on purpose, and the expected text shows which check comes
// first. Moving a check in the dispatch changes the message of such a row even though the request
// is still refused.
TEST(SliceDispatchRefusals, ComeInOrderAndLeaveTheResult)
{
    const auto drawer = InitialisedDrawer();  // no quantizer
    auto quantized = InitialisedDrawer();     // a quantizer, no blender
    quantized->SetVoxelQuantizer(std::make_shared<VoxelPrimitiveQuantizerLinear>());
    quantized->SetVoxelBlender(nullptr);
    // Lacks a quantizer as well as a blender. Float channels therefore stop at the quantizer,
    // while byte channels, which need none, get as far as the blender.
    auto noBlender = InitialisedDrawer();
    noBlender->SetVoxelBlender(nullptr);
    const auto u8 = FilledVolume<unsigned char>(4, 3, 2);
    // One layer, the shape the plain copy takes for gray output. Used with Color it shows that the
    // shape alone does not open that path.
    const auto u8Layer = FilledVolume<unsigned char>(4, 3, 1);
    const auto u16 = FilledVolume<unsigned short>(4, 3, 2);
    const auto f32 = FilledVolume<float>(4, 3, 2);
    const auto f32x3 = FilledVolume<array<float, 3>>(4, 3, 2);
    const auto u8x2 = FilledVolume<array<unsigned char, 2>>(4, 3, 2);
    const auto seg = FilledVolume<unsigned char>(4, 3, 2);
    // One layer against the two of the volumes, so its shape does not match theirs.
    const auto shortSeg = FilledVolume<unsigned char>(4, 3, 1);
    const std::nullopt_t none = std::nullopt;
    const KyvModelDrawer* d = drawer.get();
    // Each row is wrapped in a closure because the requests instantiate different templates. The
    // closures capture the locals by reference, so they must run inside this test.
    struct Case {
        std::function<std::string()> run;
        const char* expected;
    };
    const Case cases[] = {
        {[&] {
             return RunPlain<unsigned char, 1>({none, nullptr, false}, u8).error;
         },
         "unsupported"},
        {[&] {
             // A drawer and direct conversion together do not make up for the absent axis pair.
             return RunPlain<unsigned char, 1>({none, d, true}, u8).error;
         },
         "unsupported"},
        {[&] {
             return RunCase<unsigned char, 1, unsigned char, Color>({none, d}, u8, seg).error;
         },
         "unsupported"},
        {[&] {
             // Direction 7 is wrong too, but words cannot become gray without a drawer or direct
             // conversion, and that is refused first.
             return RunPlain<unsigned short, 1>({std::pair{7, 0}}, u16).error;
         },
         "unsuported conversion"},
        {[&] {
             return RunPlain<unsigned char, 1, Color>({std::pair{2, 0}}, u8Layer).error;
         },
         "unsuported conversion"},
        {[&] {
             return RunPlain<unsigned char, 1, Color>({std::pair{7, 0}}, u8).error;
         },
         "unsuported conversion"},
        {[&] {
             return RunPlain<unsigned char, 1>({std::pair{3, 0}, nullptr, true}, u8).error;
         },
         "invalid dir"},
        {[&] {
             return RunPlain<unsigned char, 1>({std::pair{-1, 0}, nullptr, true}, u8).error;
         },
         "invalid dir"},
        {[&] {
             return RunPlain<unsigned char, 1>({std::pair{3, 0}, d}, u8).error;
         },
         "invalid dir"},
        {[&] {
             // Both numbers are out of range, -1 as direction and 9 as index; the direction is
             // reported.
             return RunPlain<unsigned char, 1, Color>({std::pair{-1, 9}, d}, u8).error;
         },
         "invalid dir"},
        {[&] {
             // Neither drawer nor direct conversion is set, yet the direction is what fails: bytes
             // to gray need no conversion, so the request passes that check.
             return RunPlain<unsigned char, 1>({std::pair{3, 0}}, u8).error;
         },
         "invalid dir"},
        {[&] {
             // Direction 1 has extent 3, so 3 is the first index past the end.
             return RunPlain<unsigned char, 1>({std::pair{1, 3}, nullptr, true}, u8).error;
         },
         "invalid index"},
        {[&] {
             return RunPlain<unsigned char, 1>({std::pair{2, -1}}, u8).error;
         },
         "invalid index"},
        {[&] {
             return RunPlain<unsigned char, 1, Color>({std::pair{0, 4}, d}, u8).error;
         },
         "invalid index"},
        {[&] {
             return RunCase<unsigned char, 1, unsigned char, Gray>({std::pair{2, 1}, d}, u8, shortSeg).error;
         },
         "invalid segment shape"},
        {[&] {
             // Index 9 is past the two layers, the segments have the wrong shape and the drawer
             // has no quantizer for floats. The index is reported before either of the others.
             return RunCase<float, 1, unsigned char, Gray>({std::pair{2, 9}, d}, f32, shortSeg).error;
         },
         "invalid index"},
        {[&] {
             return RunPlain<float, 1, Color>({std::pair{1, 0}, d}, f32).error;
         },
         "no voxel quantizer"},
        {[&] {
             // Quantizer and blender are both absent; the quantizer is asked for first.
             return RunPlain<float, 3>({std::pair{1, 0}, noBlender.get()}, f32x3).error;
         },
         "no voxel quantizer"},
        {[&] {
             // The same volume with a quantizer in place now gets as far as the absent blender.
             return RunPlain<float, 3>({std::pair{1, 0}, quantized.get()}, f32x3).error;
         },
         "no voxel blender"},
        {[&] {
             return RunPlain<unsigned char, 2, Color>({std::pair{0, 1}, noBlender.get()}, u8x2).error;
         },
         "no voxel blender"},
        {[&] {
             return RunPlain<float, 1>({std::pair{1, 2}, nullptr, true}, f32).error;
         },
         "unsupported gray conversion type"},
        {[&] {
             return RunPlain<unsigned char, 2, Color>({std::pair{1, 2}, nullptr, true}, u8x2).error;
         },
         "unsupported gray conversion type"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].run(), cases[i].expected) << "case " << i;
}

namespace {

// Every type without a gray rule refuses a non-empty slice and gives an empty one.
template <class T, std::size_t... I>
void CheckGrayRefusals(std::index_sequence<I...>)
{
    // The channel count comes in as an integral_constant, so its value can be read from the type
    // of n and used as a template argument.
    auto one = [](auto n) {
        constexpr std::size_t N = decltype(n)::value;
        using E = VoxelElement<T, N>;
        // Types that do have a gray rule skip the whole body, so nothing is checked for them here.
        if constexpr (!kHasGrayRule<E>) {
            for (int dir = 0; dir < 3; ++dir) {
                const SliceSetup q{std::pair{dir, 0}, nullptr, true};
                // The inner parentheses are needed: the preprocessor would otherwise take the
                // comma between T and N as the end of the macro's argument.
                EXPECT_EQ((RunPlain<T, N>(q, FilledVolume<E>(2, 2, 2)).error), "unsupported gray conversion type") << N;
                EXPECT_EQ((RunPlain<T, N, Color>(q, FilledVolume<E>(2, 2, 2)).error),
                          "unsupported gray conversion type")
                    << N;
                EXPECT_EQ((RunCase<T, N, unsigned short, Gray>(q, FilledVolume<E>(2, 2, 2),
                                                               FilledVolume<unsigned short>(2, 2, 2))
                               .error),
                          "unsupported gray conversion type");
            }
            // An empty slice: extents 0 along the pixel axis of each direction.
            const auto empty = FilledVolume<E>(1, 1, 0);
            // Along direction 1 pixels run over z and rows over x, so extents 1, 1, 0 give an
            // image of 0 by 1. Index 0 is still valid because y has extent 1.
            const auto image = RunPlain<T, N>({std::pair{1, 0}, nullptr, true}, empty);
            ASSERT_EQ(image.error, "");
            EXPECT_EQ(image.image->shape()[0], 0u);
            EXPECT_EQ(image.image->shape()[1], 1u);
        }
    };
    (one(std::integral_constant<std::size_t, I + 1>{}), ...);
}

}  // namespace

TEST(SliceDispatchRefusals, EveryTypeWithoutGrayRule)
{
    // The sequence holds 0 to 15 and the check adds one, which covers 1 to 16 channels.
    CheckGrayRefusals<unsigned char>(std::make_index_sequence<16>{});
    CheckGrayRefusals<unsigned short>(std::make_index_sequence<16>{});
    CheckGrayRefusals<float>(std::make_index_sequence<16>{});
    // Here the rows are the empty side: x has extent 0 and z has 5, so the image is 5 by 0.
    const auto f = RunPlain<float, 1>({std::pair{1, 2}, nullptr, true}, FilledVolume<float>(0, 5, 5));
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.image->shape()[0], 5u);
    EXPECT_EQ(f.image->shape()[1], 0u);
}

TEST(SliceDispatchRefusals, InvalidSegmentEncodingOnTheCallingThread)
{
    // A drawer that was never initialised: default segment colours, which encode nothing. Slices of
    // several chunks in every direction, so the failure comes from other threads too.
    KyvModelDrawer drawer;
    const auto volume = FilledVolume<unsigned char>(160, 40, 160, 5);
    // Every voxel has id 9, so whichever pixels a thread gets, it meets the colour that cannot be
    // decoded.
    const auto segments = FilledVolume<unsigned short>(160, 40, 160, 9);
    const int saved = omp_get_max_threads();
    // An exception may not leave an OpenMP parallel region; it has to be caught by the thread that
    // threw it. Seeing the message in RunCase therefore means the failure was carried to the
    // calling thread.
    omp_set_num_threads(8);
    for (int dir = 0; dir < 3; ++dir) {
        EXPECT_EQ(
            (RunCase<unsigned char, 1, unsigned short, Gray>({std::pair{dir, 1}, &drawer}, volume, segments).error),
            "invalid segment color encoding");
        EXPECT_EQ(
            (RunCase<unsigned char, 1, unsigned short, Color>({std::pair{dir, 1}, &drawer}, volume, segments).error),
            "invalid segment color encoding");
    }
    // The setting would otherwise carry over to later parallel regions of the same process. The
    // checks above are EXPECT, so a failed one still reaches this line.
    omp_set_num_threads(saved);
}

TEST(SliceDispatchValues, WorkedValues)
{
    auto drawer = InitialisedDrawer();
    KyvModelDrawer::ColorTable volumeTable{};
    KyvModelDrawer::ColorTable segmentTable{};
    volumeTable[0x1234] = ON_Color(200, 1, 2, 3);
    volumeTable[7] = ON_Color(10, 20, 30, 128);
    // All four segment entries share the same red, green and blue, so any difference between their
    // results comes from alpha alone.
    segmentTable[1] = ON_Color(90, 91, 92, 40);
    segmentTable[2] = ON_Color(90, 91, 92, 141);
    segmentTable[3] = ON_Color(90, 91, 92, 251);
    segmentTable[4] = ON_Color(90, 91, 92, 150);
    drawer->SetVolumeColorTable(volumeTable);
    drawer->SetSegmentColorTable(segmentTable);
    const SliceSetup direct{std::pair{1, 0}, nullptr, true};
    const SliceSetup table{std::pair{1, 0}, drawer.get()};

    const auto u16 = FilledVolume<unsigned short>(1, 1, 1, 0x1234);
    // Direct conversion of a word keeps its high byte: 0x1234 gives 0x12.
    EXPECT_EQ((*RunPlain<unsigned short, 1>(direct, u16).image)[0][0], 0x12);
    // Through the table, gray is the red of the entry for 0x1234, which is 200.
    EXPECT_EQ((*RunPlain<unsigned short, 1>(table, u16).image)[0][0], 200);
    // As a colour, the gray value goes into the lowest byte, which is red; green, blue and alpha
    // stay 0.
    EXPECT_EQ(static_cast<unsigned>((*RunPlain<unsigned short, 1, Color>(direct, u16).image)[0][0]), 0x12u);
    EXPECT_EQ(static_cast<unsigned>(
                  (*RunPlain<unsigned char, 1, Color>(direct, FilledVolume<unsigned char>(1, 1, 1, 200)).image)[0][0]),
              200u);
    // Dropping the low byte rounds down: 300 / 256 gives 1, 255 gives 0 and 65535 gives 255.
    for (auto [value, gray] : {std::pair{300, 1}, {255, 0}, {65535, 255}}) {
        const auto v = FilledVolume<unsigned short>(1, 1, 1, static_cast<unsigned short>(value));
        EXPECT_EQ((*RunPlain<unsigned short, 1>(direct, v).image)[0][0], gray) << value;
        EXPECT_EQ(static_cast<unsigned>((*RunPlain<unsigned short, 1, Color>(direct, v).image)[0][0]), unsigned(gray));
    }
    const auto seven = FilledVolume<unsigned char>(1, 1, 1, 7);
    EXPECT_EQ((*RunPlain<unsigned char, 1, Color>(table, seven).image)[0][0], ON_Color(10, 20, 30, 128));
    // Segment colours by their alpha: hidden, volume unchanged, segment with the volume's alpha, hidden.
    const ON_Color expected[] = {ON_Color(0u), ON_Color(10, 20, 30, 128), ON_Color(90, 91, 92, 128), ON_Color(0u)};
    for (unsigned char id = 1; id <= 4; ++id) {
        const auto c =
            RunCase<unsigned char, 1, unsigned char, Color>(table, seven, FilledVolume<unsigned char>(1, 1, 1, id));
        ASSERT_EQ(c.error, "");
        EXPECT_EQ((*c.image)[0][0], expected[id - 1]) << int(id);
        // The same ids stored as words, with gray output: the red of the expected colours, so 0,
        // 10, 90 and 0.
        const auto g =
            RunCase<unsigned char, 1, unsigned short, Gray>(table, seven, FilledVolume<unsigned short>(1, 1, 1, id));
        EXPECT_EQ((*g.image)[0][0], expected[id - 1].Red()) << int(id);
    }
    // A linear quantizer over [0, 1]: below and above the range the table's ends.
    auto quantized = InitialisedDrawer();
    KyvModelDrawer::ColorTable ends{};
    ends[0] = ON_Color(11, 0, 0);
    ends[65535] = ON_Color(99, 0, 0);
    // The value 0.5 has to land exactly on this entry; a neighbouring index would read an entry
    // that was not set and miss the 55.
    ends[32768] = ON_Color(55, 0, 0);
    quantized->SetVolumeColorTable(ends);
    quantized->SetVoxelQuantizer(std::make_shared<VoxelPrimitiveQuantizerLinear>());
    for (auto [value, red] : {std::pair{-0.5f, 11}, {0.0f, 11}, {0.5f, 55}, {1.0f, 99}, {3.0f, 99}})
        EXPECT_EQ(
            (*RunPlain<float, 1>({std::pair{2, 0}, quantized.get()}, FilledVolume<float>(1, 1, 1, value)).image)[0][0],
            red)
            << value;
}

TEST(SliceDispatchValues, SingleLayerCopyAndItsKernel)
{
    boost::multi_array<unsigned char, 3> layer(boost::extents[4][3][2], boost::fortran_storage_order());
    // Values run from 1 to 70, all distinct and within a byte, so a swapped row or layer shows up.
    for (std::size_t i = 0; i < layer.num_elements(); ++i) layer.data()[i] = static_cast<unsigned char>(3 * i + 1);
    boost::multi_array<unsigned char, 3> single(boost::extents[4][3][1], boost::fortran_storage_order());
    // With z as the slowest index, the first 12 of the 24 elements are exactly layer 0.
    std::copy_n(layer.data(), 12, single.data());
    for (bool direct : {false, true})
        for (bool flip : {false, true}) {
            // The one-layer volume can be copied whole, whereas layer 1 of the two-layer volume
            // has to be picked out. Both must treat flip alike, and direct conversion must leave
            // bytes as they are.
            const auto a = RunPlain<unsigned char, 1>({std::pair{2, 0}, nullptr, direct, flip}, single);
            const auto b = RunPlain<unsigned char, 1>({std::pair{2, 1}, nullptr, direct, flip}, layer);
            ASSERT_EQ(a.error, "");
            ASSERT_EQ(a.image->shape()[0], 4u);
            ASSERT_EQ(a.image->shape()[1], 3u);
            for (std::size_t y = 0; y < 3; ++y)
                for (std::size_t x = 0; x < 4; ++x) {
                    // Flip reverses the rows only: of three, row 0 reads y = 2 and row 1 stays in
                    // place.
                    const std::size_t sy = flip ? 2 - y : y;
                    EXPECT_EQ((*a.image)[x][y], single[x][sy][0]);
                    EXPECT_EQ((*b.image)[x][y], layer[x][sy][1]);
                }
        }
}

TEST(SliceDispatchIdentifiers, CopyDirectAndTable)
{
    boost::multi_array<unsigned long long, 3> keys(boost::extents[3][2][1], boost::fortran_storage_order());
    for (unsigned i = 0; i < 6; ++i) keys.data()[i] = i + 1;
    // Replaces the 6 in the last element with a key wider than 32 bits, so any narrowing on the
    // way would show.
    keys[2][1][0] = 0x123456789ABCull;
    const auto k = RunPlain<unsigned long long, 1, UInt64>({}, keys);
    ASSERT_EQ(k.error, "");
    ASSERT_EQ(k.image->shape()[0], 3u);
    // Written row by row, so it is indexed [y][x], the reverse of the image's [x][y].
    const unsigned long long expectedKeys[2][3] = {{1, 2, 3}, {4, 5, 0x123456789ABCull}};
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 3; ++x) EXPECT_EQ((*k.image)[x][y], expectedKeys[y][x]);
    // The copy kernel along X, flipped: rows run over z in reverse, pixels over y.
    const auto kx = RunPlain<unsigned long long, 1, UInt64>({std::pair{0, 2}, nullptr, false, true}, keys);
    ASSERT_EQ(kx.error, "");
    // Pixel 1 is y = 1 in the plane x = 2. There is only one z layer, so the reversed rows still
    // put it in row 0.
    EXPECT_EQ((*kx.image)[1][0], 0x123456789ABCull);

    boost::multi_array<unsigned short, 3> ids(boost::extents[2][2][2], boost::fortran_storage_order());
    // The ids end at 65535, the largest word, so the copy is checked at the top of the range.
    for (unsigned i = 0; i < 8; ++i) ids.data()[i] = static_cast<unsigned short>(65528 + i);
    const auto z1 = RunPlain<unsigned short, 1, UInt16>({std::pair{2, 1}}, ids);
    const auto x1 = RunPlain<unsigned short, 1, UInt16>({std::pair{0, 1}}, ids);
    for (std::size_t a = 0; a < 2; ++a)
        for (std::size_t b = 0; b < 2; ++b) {
            // Along z the image is indexed by x and y, along x by y and z.
            EXPECT_EQ((*z1.image)[a][b], ids[a][b][1]);
            EXPECT_EQ((*x1.image)[a][b], ids[1][a][b]);
        }
    boost::multi_array<unsigned int, 3> wide(boost::extents[2][1][1], boost::fortran_storage_order());
    wide.data()[0] = 0xFFFFFFFFu;
    wide.data()[1] = 70000u;
    // Direction 1 puts x on the rows, so the second element, 70000, appears at [0][1]. Both values
    // exceed 16 bits.
    const auto w = RunPlain<unsigned int, 1, UInt32>({std::pair{1, 0}}, wide);
    ASSERT_EQ(w.error, "");
    EXPECT_EQ((*w.image)[0][0], 0xFFFFFFFFu);
    EXPECT_EQ((*w.image)[0][1], 70000u);

    // Words are not widened to 32-bit identifiers without a conversion. Direction 7 gives the same
    // text because the conversion is checked before the direction.
    for (int dir : {0, 1, 2, 7})
        EXPECT_EQ((RunPlain<unsigned short, 1, UInt32>({std::pair{dir, 0}}, ids).error), "unsuported conversion")
            << dir;
    const auto abcd = FilledVolume<unsigned short>(1, 1, 1, 0xABCD);
    // Direct conversion gives the gray value here too, not the id: the high byte of 0xABCD is
    // 0xAB.
    EXPECT_EQ((*RunPlain<unsigned short, 1, UInt16>({std::pair{2, 0}, nullptr, true}, abcd).image)[0][0], 0x00AB);
    EXPECT_EQ((*RunPlain<unsigned short, 1, UInt32>({std::pair{2, 0}, nullptr, true}, abcd).image)[0][0], 0x00ABu);
    EXPECT_EQ((RunPlain<unsigned int, 1, UInt32>({std::pair{2, 0}, nullptr, true}, wide).error),
              "unsupported gray conversion type");
    EXPECT_EQ((RunPlain<unsigned long long, 1, UInt64>({std::pair{2, 0}, nullptr, true}, keys).error),
              "unsupported gray conversion type");

    auto drawer = InitialisedDrawer();
    KyvModelDrawer::ColorTable table{};
    table[0xABCD] = ON_Color(1, 2, 3, 4);
    drawer->SetVolumeColorTable(table);
    const SliceSetup q{std::pair{2, 0}, drawer.get()};
    // A 16-bit pixel takes the low half of the packed colour 0x04030201, that is 0x0201: green 2 *
    // 256 + red 1 = 513.
    EXPECT_EQ((*RunPlain<unsigned short, 1, UInt16>(q, abcd).image)[0][0], 513);
    EXPECT_EQ((*RunPlain<unsigned short, 1, UInt32>(q, abcd).image)[0][0], 0x04030201u);
    // Wide identifiers have no table: it holds 65536 colours.
    EXPECT_EQ((RunPlain<unsigned int, 1, UInt32>(q, wide).error), "unsuported conversion");
    EXPECT_EQ((RunPlain<unsigned long long, 1, UInt64>(q, keys).error), "unsuported conversion");
}
