// The holders that show voxel shapes to the volume drawing: which holder a volume gets, what it shows, how it
// converts and shrinks.
#include <gtest/gtest.h>

#include <omp.h>

#include <boost/optional/optional_io.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "../OctreeTestSupport.h"
#include "VoxelDisplayCache.h"
#include "VoxelHolder.h"
#include "kymodel/KymModel.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyvoxel/KyaOctreeVoxel.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/MortonOrderSampler.h"

using namespace Ky;
using namespace Ky::detail;
using Extents = std::array<std::size_t, 3>;

namespace {

std::string ThrownMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// Codes 0..999 over [0, 1], more than a byte holds: byte outputs keep the low eight bits.
class ByteQuantizer : public VoxelPrimitiveQuantizer {
public:
    bool IsByteQuantizer() const override { return true; }
    unsigned short Quantize(float v) const override
    {
        ++calls;
        return static_cast<unsigned short>(v * 999.0f);
    }
    float DeQuantize(unsigned short c) const override { return c / 999.0f; }
    unsigned long long GetChangedCount() const override { return 7; }
    mutable std::atomic<int> calls{0};
};

// Channel 1 for byte and 16-bit arrays of three, the mean of a float pair.
class TestBlender : public VoxelElementBlender {
public:
    using VoxelElementBlender::Blend;
    unsigned char Blend(const VoxelElement<unsigned char, 3>& e) const override { return e[1]; }
    unsigned short Blend(const VoxelElement<unsigned short, 3>& e) const override { return e[1]; }
    float Blend(const VoxelElement<float, 2>& e) const override { return 0.5f * (e[0] + e[1]); }
};

// A container that reports a channel count the display does not know.
class OddChannelVoxel : public KyaAnyVoxel {
public:
    explicit OddChannelVoxel(std::uint64_t channels) : m_channels(channels) {}
    const std::type_info& GetValueType() const override { return typeid(unsigned char); }
    const std::type_info& GetElementType() const override { return typeid(unsigned char); }
    std::uint64_t GetValueSize() const override { return 1; }
    std::uint64_t GetElementSize() const override { return 1; }
    std::uint64_t GetChannel() const override { return m_channels; }
    std::shared_ptr<KyaAnyVoxel> Clone() const override { return std::make_shared<OddChannelVoxel>(m_channels); }
    std::array<std::size_t, 3> Shape() const override { return {1, 1, 1}; }
    void Resize(const std::array<std::size_t, 3>&) override {}

private:
    std::uint64_t m_channels;
};

template <class T, std::size_t N>
std::shared_ptr<KyaVoxel<T, N>> Volume(const Extents& e)
{
    auto v = MakeVoxel<T, N>();
    v->Resize(e);
    return v;
}

struct Scene {
    boost::intrusive_ptr<KymModel> model = KymModel::CreateModel();
    boost::intrusive_ptr<KymRasterImage3D> image = model->Create<KymRasterImage3D>();
};

enum class Q { None, Linear, Byte };
enum class Seg { None, U8, U16, F32, U8x2 };

struct BuildCase {
    const char* name;
    std::function<std::shared_ptr<KyaAnyVoxel>()> volume;
    Q quantizer;
    bool blender;
    Seg segments;
    const std::type_info* holder;  // null: refused with `message`
    const char* message;
};

std::shared_ptr<const VoxelPrimitiveQuantizer> MakeQuantizer(Q q)
{
    if (q == Q::Linear) return std::make_shared<VoxelPrimitiveQuantizerLinear>();
    if (q == Q::Byte) return std::make_shared<ByteQuantizer>();
    return nullptr;
}

std::shared_ptr<KyaAnyVoxel> MakeSegments(Seg s, const Extents& e)
{
    switch (s) {
        case Seg::U8:
            return Volume<unsigned char, 1>(e);
        case Seg::U16:
            return Volume<unsigned short, 1>(e);
        case Seg::F32:
            return Volume<float, 1>(e);
        case Seg::U8x2:
            return Volume<unsigned char, 2>(e);
        default:
            return nullptr;
    }
}

const Extents kSmall = {2, 3, 4};

}  // namespace

TEST(VoxelHolderBuilder, ChoosesTheHolderByElementTypeChannelsAndConversionObjects)
{
    const std::vector<BuildCase> cases = {
        {"u8 x1", [] { return Volume<unsigned char, 1>(kSmall); }, Q::None, false, Seg::None,
         &typeid(VoxelHolderRef<unsigned char>), ""},
        {"u16 x1", [] { return Volume<unsigned short, 1>(kSmall); }, Q::None, false, Seg::None,
         &typeid(VoxelHolderRef<unsigned short>), ""},
        {"f32 x1 linear", [] { return Volume<float, 1>(kSmall); }, Q::Linear, false, Seg::None,
         &typeid(VoxelHolderProxy<float, unsigned short>), ""},
        {"f32 x1 byte quantizer", [] { return Volume<float, 1>(kSmall); }, Q::Byte, false, Seg::None,
         &typeid(VoxelHolderProxy<float, unsigned char>), ""},
        {"f32 x1 no quantizer", [] { return Volume<float, 1>(kSmall); }, Q::None, true, Seg::None, nullptr,
         "empty quantizer"},
        {"u8 x2", [] { return Volume<unsigned char, 2>(kSmall); }, Q::None, true, Seg::None,
         &typeid(VoxelHolderProxy<array<unsigned char, 2>, unsigned char>), ""},
        {"u16 x3", [] { return Volume<unsigned short, 3>(kSmall); }, Q::None, true, Seg::None,
         &typeid(VoxelHolderProxy<array<unsigned short, 3>, unsigned short>), ""},
        {"u16 x3 no blender", [] { return Volume<unsigned short, 3>(kSmall); }, Q::Linear, false, Seg::None, nullptr,
         "null blender"},
        {"f32 x3 both", [] { return Volume<float, 3>(kSmall); }, Q::Linear, true, Seg::None,
         &typeid(VoxelHolderProxy<array<float, 3>, unsigned short>), ""},
        {"f32 x16 byte", [] { return Volume<float, 16>(kSmall); }, Q::Byte, true, Seg::None,
         &typeid(VoxelHolderProxy<array<float, 16>, unsigned char>), ""},
        {"f32 x16 no blender", [] { return Volume<float, 16>(kSmall); }, Q::Linear, false, Seg::None, nullptr,
         "null blender"},
        {"f32 x16 no quantizer", [] { return Volume<float, 16>(kSmall); }, Q::None, true, Seg::None, nullptr,
         "empty quantizer"},
        {"u8 x16", [] { return Volume<unsigned char, 16>(kSmall); }, Q::None, true, Seg::None,
         &typeid(VoxelHolderProxy<array<unsigned char, 16>, unsigned char>), ""},
        {"0 channels", [] { return std::make_shared<OddChannelVoxel>(0); }, Q::Linear, true, Seg::None, nullptr,
         "unsupported voxel channel"},
        {"17 channels", [] { return std::make_shared<OddChannelVoxel>(17); }, Q::Linear, true, Seg::None, nullptr,
         "unsupported voxel channel"},
        {"u8 segments", [] { return Volume<unsigned char, 1>(kSmall); }, Q::None, false, Seg::U8,
         &typeid(VoxelHolderRef<unsigned char>), ""},
        {"float segments", [] { return Volume<unsigned char, 1>(kSmall); }, Q::None, false, Seg::F32, nullptr,
         "unsupported segment type"},
        {"two-channel segments", [] { return Volume<unsigned short, 1>(kSmall); }, Q::None, false, Seg::U8x2, nullptr,
         "unsupported segment type"},
        // The segment checks come before the proxy's own guards.
        {"f32 x4 float segments no blender", [] { return Volume<float, 4>(kSmall); }, Q::Linear, false, Seg::F32,
         nullptr, "unsupported segment type"},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.image->SetAnyVolumes(c.volume());
        s.image->SetAnySegments(MakeSegments(c.segments, kSmall));
        const auto quantizer = MakeQuantizer(c.quantizer);
        const std::shared_ptr<const VoxelElementBlender> blender =
            c.blender ? std::make_shared<TestBlender>() : nullptr;
        if (!c.holder) {
            EXPECT_EQ(ThrownMessage([&] { MakeVoxelHolder(s.image, quantizer, blender); }), c.message);
            // The result slot keeps what it held.
            std::shared_ptr<VoxelHolder> kept = std::make_shared<VoxelHolderRef<unsigned char>>(nullptr, nullptr);
            const VoxelHolder* before = kept.get();
            VoxelHolderRequest request{s.image, quantizer, blender, kept};
            EXPECT_ANY_THROW(BuildVoxelHolder(*s.image->GetAnyVolumes(), request));
            EXPECT_EQ(kept.get(), before);
            continue;
        }
        std::shared_ptr<VoxelHolder> holder = MakeVoxelHolder(s.image, quantizer, blender);
        ASSERT_TRUE(holder);
        EXPECT_EQ(typeid(*holder), *c.holder);
        EXPECT_EQ(holder->VoxelShape(), kSmall);
        EXPECT_EQ(holder->GetSegmentHolder() != nullptr, c.segments != Seg::None);
    }
}

TEST(VoxelHolderBuilder, RefusesShapesItCannotShow)
{
    Scene s;
    EXPECT_EQ(ThrownMessage([&] { MakeVoxelHolder(nullptr, nullptr, nullptr); }), "invalid voxel");
    EXPECT_EQ(ThrownMessage([&] { MakeVoxelHolder(s.image, nullptr, nullptr); }), "empty volume");
    auto octree = s.model->Create<KymOctree>();
    octree->SetOctreeVoxel(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    EXPECT_EQ(ThrownMessage([&] { MakeVoxelHolder(octree, nullptr, nullptr); }), "unsupported voxel type");
    EXPECT_EQ(ThrownMessage([&] { MakeVoxelHolder(octree, std::make_shared<ByteQuantizer>(), nullptr); }),
              "unsupported voxel type");
    auto holder = MakeVoxelHolder(octree, std::make_shared<VoxelPrimitiveQuantizerLinear>(), nullptr);
    EXPECT_EQ(typeid(*holder), typeid(OctreeHolder<float, unsigned short>));
    EXPECT_FALSE(holder->IsByte());
    EXPECT_FALSE(holder->GetSegmentHolder());
    EXPECT_FALSE(holder->GetVoxelBlender());
}

TEST(VoxelHolderRef, ShowsTheShapesOwnStorageUntilItShrinks)
{
    Scene s;
    auto volume = Volume<unsigned char, 1>({4, 4, 4});
    auto& a = volume->GetArray();
    for (std::size_t i = 0; i < a.num_elements(); ++i) a.data()[i] = static_cast<unsigned char>(i);
    auto segments = Volume<unsigned short, 1>({4, 4, 4});
    s.image->SetAnyVolumes(volume);
    s.image->SetAnySegments(segments);
    auto holder =
        MakeVoxelHolder(s.image, std::make_shared<VoxelPrimitiveQuantizerLinear>(), std::make_shared<TestBlender>());
    EXPECT_EQ(holder->VoxelShape(), (Extents{4, 4, 4}));
    EXPECT_TRUE(holder->IsByte());
    EXPECT_FALSE(holder->GetVoxelQuantizer());
    EXPECT_FALSE(holder->GetVoxelBlender());
    EXPECT_EQ(holder->GetData(), a.data());
    ASSERT_TRUE(holder->GetSegmentHolder());
    EXPECT_FALSE(holder->GetSegmentHolder()->IsByte());
    EXPECT_EQ(holder->GetSegmentHolder()->GetData(), segments->GetArray().data());

    // Reductions take the first voxel of each block and compound.
    holder->Reduce({2, 1, 1});
    EXPECT_EQ(holder->VoxelShape(), (Extents{2, 4, 4}));
    const auto* half = static_cast<const unsigned char*>(holder->GetData());
    EXPECT_NE(half, a.data());
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(half[i + 2 * (j + 4 * k)], a[2 * i][j][k]);
    holder->Reduce({2, 1, 1});
    EXPECT_EQ(holder->VoxelShape(), (Extents{1, 4, 4}));
    EXPECT_EQ(static_cast<const unsigned char*>(holder->GetData())[1], a[0][1][0]);

    const struct {
        Extents factors;
        Extents shape;
    } reductions[] = {{{3, 1, 1}, {1, 4, 4}}, {{1, 5, 1}, {4, 0, 4}}, {{4, 4, 4}, {1, 1, 1}}};
    for (const auto& r : reductions) {
        auto fresh = MakeVoxelHolder(s.image, nullptr, nullptr);
        fresh->Reduce(r.factors);
        EXPECT_EQ(fresh->VoxelShape(), r.shape);
    }
}

TEST(VoxelHolderProxy, EqualsQuantizeAndBlendPerElementOnAnyThreadCount)
{
    const Extents e = {17, 9, 5};
    Scene s;
    auto linear = std::make_shared<VoxelPrimitiveQuantizerLinear>();
    linear->SetRange(ON_Interval(0.0, 1.0), false);
    auto byte = std::make_shared<ByteQuantizer>();
    auto blender = std::make_shared<TestBlender>();
    auto seed = [](std::size_t i, int c) { return static_cast<float>((i * 37 + c * 11) % 113) / 100.0f - 0.05f; };

    struct Case {
        const char* name;
        std::function<std::shared_ptr<KyaAnyVoxel>()> make;
        std::shared_ptr<const VoxelPrimitiveQuantizer> quantizer;
        std::function<unsigned(const KyaAnyVoxel&, std::size_t)> expected;
    };
    const std::vector<Case> cases = {
        {"float to 16 bits",
         [&] {
             auto v = Volume<float, 1>(e);
             for (std::size_t i = 0; i < v->GetArray().num_elements(); ++i) v->GetArray().data()[i] = seed(i, 0);
             return v;
         },
         linear,
         [&](const KyaAnyVoxel& v, std::size_t i) {
             return unsigned(linear->Quantize(dynamic_cast<const KyaVoxel<float, 1>&>(v).GetArray().data()[i]));
         }},
        {"float to 8 bits",
         [&] {
             auto v = Volume<float, 1>(e);
             for (std::size_t i = 0; i < v->GetArray().num_elements(); ++i) v->GetArray().data()[i] = seed(i, 1);
             return v;
         },
         byte,
         [&](const KyaAnyVoxel& v, std::size_t i) {
             return unsigned(byte->Quantize(dynamic_cast<const KyaVoxel<float, 1>&>(v).GetArray().data()[i]) & 0xFF);
         }},
        {"bytes of three",
         [&] {
             auto v = Volume<unsigned char, 3>(e);
             for (std::size_t i = 0; i < v->GetArray().num_elements(); ++i)
                 for (int c = 0; c < 3; ++c) v->GetArray().data()[i][c] = static_cast<unsigned char>(i * 3 + c);
             return v;
         },
         nullptr,
         [&](const KyaAnyVoxel& v, std::size_t i) {
             return unsigned(blender->Blend(dynamic_cast<const KyaVoxel<unsigned char, 3>&>(v).GetArray().data()[i]));
         }},
        {"shorts of three",
         [&] {
             auto v = Volume<unsigned short, 3>(e);
             for (std::size_t i = 0; i < v->GetArray().num_elements(); ++i)
                 for (int c = 0; c < 3; ++c) v->GetArray().data()[i][c] = static_cast<unsigned short>(i * 300 + c);
             return v;
         },
         nullptr,
         [&](const KyaAnyVoxel& v, std::size_t i) {
             return unsigned(blender->Blend(dynamic_cast<const KyaVoxel<unsigned short, 3>&>(v).GetArray().data()[i]));
         }},
        {"float pairs to 16 bits",
         [&] {
             auto v = Volume<float, 2>(e);
             for (std::size_t i = 0; i < v->GetArray().num_elements(); ++i)
                 for (int c = 0; c < 2; ++c) v->GetArray().data()[i][c] = seed(i, c);
             return v;
         },
         linear,
         [&](const KyaAnyVoxel& v, std::size_t i) {
             return unsigned(
                 linear->Quantize(blender->Blend(dynamic_cast<const KyaVoxel<float, 2>&>(v).GetArray().data()[i])));
         }},
    };
    const int savedThreads = omp_get_max_threads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto volume = c.make();
        s.image->SetAnyVolumes(volume);
        std::vector<std::vector<unsigned>> runs;
        for (int threads : {1, 8}) {
            omp_set_num_threads(threads);
            auto holder = MakeVoxelHolder(s.image, c.quantizer, blender);
            EXPECT_EQ(holder->VoxelShape(), e);
            const void* data = holder->GetData();
            std::vector<unsigned> values(e[0] * e[1] * e[2]);
            for (std::size_t i = 0; i < values.size(); ++i) {
                values[i] = holder->IsByte() ? static_cast<const unsigned char*>(data)[i]
                                             : static_cast<const unsigned short*>(data)[i];
                ASSERT_EQ(values[i], c.expected(*volume, i)) << "element " << i;
            }
            runs.push_back(values);
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
    omp_set_num_threads(savedThreads);
}

TEST(VoxelHolderProxy, ConvertsOnceOnFirstUseAndReducesTheConvertedCopy)
{
    Scene s;
    auto volume = Volume<float, 1>({4, 2, 2});
    for (std::size_t i = 0; i < 16; ++i) volume->GetArray().data()[i] = i / 999.0f;
    s.image->SetAnyVolumes(volume);
    auto quantizer = std::make_shared<ByteQuantizer>();
    auto holder = MakeVoxelHolder(s.image, quantizer, nullptr);
    EXPECT_EQ(holder->VoxelShape(), (Extents{4, 2, 2}));
    EXPECT_EQ(quantizer->calls.load(), 0);
    const void* first = holder->GetData();
    EXPECT_EQ(quantizer->calls.load(), 16);
    EXPECT_EQ(holder->GetData(), first);
    EXPECT_EQ(quantizer->calls.load(), 16);
    EXPECT_EQ(holder->GetVoxelQuantizer(), quantizer);

    auto fresh = MakeVoxelHolder(s.image, quantizer, nullptr);
    fresh->Reduce({2, 1, 1});
    EXPECT_EQ(quantizer->calls.load(), 32);
    EXPECT_EQ(fresh->VoxelShape(), (Extents{2, 2, 2}));
    const auto* reduced = static_cast<const unsigned char*>(fresh->GetData());
    EXPECT_EQ(reduced[1], quantizer->Quantize(volume->GetArray()[2][0][0]) & 0xFF);
    fresh->Reduce({2, 1, 1});
    EXPECT_EQ(fresh->VoxelShape(), (Extents{1, 2, 2}));

    // A zero extent converts nothing.
    s.image->SetAnyVolumes(Volume<float, 1>({0, 2, 2}));
    const int before = quantizer->calls;
    auto empty = MakeVoxelHolder(s.image, quantizer, nullptr);
    empty->GetData();
    EXPECT_EQ(empty->VoxelShape(), (Extents{0, 2, 2}));
    EXPECT_EQ(quantizer->calls.load(), before);
}

TEST(OctreeHolder, ConvertsTheOctreeAtTheLevelOfEachReduction)
{
    // A 32^3 field (depth 5) whose cells all differ at depth 5, with a segment per leaf.
    const unsigned depth = 5;
    const std::size_t n = std::size_t(1) << depth;
    std::vector<float> field(n * n * n);
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = static_cast<float>(i % 251) / 250.0f;
    Scene s;
    auto octree = s.model->Create<KymOctree>();
    octree->SetOctreeVoxel(KyOctreeTest::Param(), KyOctreeTest::OctantsOfField(field, depth));
    {
        auto store = octree->GetModifiableOctreeVoxel(false, true);
        std::vector<Stored::OctantSegment> segments(store->GetLeafSize());
        for (std::size_t i = 0; i < segments.size(); ++i) segments[i].m_segment = static_cast<std::uint16_t>(i % 7);
        store->SetSegments(segments);
    }
    ASSERT_EQ(octree->GetSegmentType(), typeid(unsigned short));
    ASSERT_EQ(octree->GetOctreeVoxel()->DepthMax(), depth);
    auto quantizer = std::make_shared<VoxelPrimitiveQuantizerLinear>();

    const struct {
        Extents factors;
        unsigned char volumeLevel;
        unsigned char segmentLevel;
    } cases[] = {{{4, 1, 1}, 4, 3}, {{2, 2, 2}, 4, 4}, {{2, 1, 1}, 4, 4}, {{64, 64, 64}, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factors[0]);
        auto holder = MakeVoxelHolder(octree, quantizer, nullptr);
        ASSERT_TRUE(holder->GetSegmentHolder());
        ASSERT_EQ(typeid(*holder->GetSegmentHolder()), typeid(OctreeSegmentHolder<unsigned short>));
        EXPECT_EQ(holder->VoxelShape(), (Extents{n, n, n}));
        holder->Reduce(c.factors);
        EXPECT_EQ(octree->GetOctreeVoxel()->ReducedDepth(), boost::optional<unsigned char>(c.volumeLevel));
        const std::size_t side = std::size_t(1) << c.volumeLevel;
        EXPECT_EQ(holder->VoxelShape(), (Extents{side, side, side}));
        // Reductions of an octree holder do not compound.
        holder->Reduce(c.factors);
        EXPECT_EQ(holder->VoxelShape(), (Extents{side, side, side}));
        holder->GetSegmentHolder()->Reduce(c.factors);
        EXPECT_EQ(octree->GetOctreeVoxel()->ReducedDepth(), boost::optional<unsigned char>(c.segmentLevel));
        const std::size_t segmentSide = std::size_t(1) << c.segmentLevel;
        EXPECT_EQ(holder->GetSegmentHolder()->VoxelShape(), (Extents{segmentSide, segmentSide, segmentSide}));
    }
    // Full size: values quantized from the full-depth conversion.
    auto holder = MakeVoxelHolder(octree, quantizer, nullptr);
    const auto* values = static_cast<const unsigned short*>(holder->GetData());
    EXPECT_EQ(values[5], quantizer->Quantize(field[5]));
    EXPECT_EQ(values[n * n + 3], quantizer->Quantize(field[n * n + 3]));
}

TEST(OctreeLineDepth, TheReducedDepthOnlyForShapeTypesOtherThanZero)
{
    const unsigned depth = 5;
    const std::size_t n = std::size_t(1) << depth;
    std::vector<float> field(n * n * n);
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = static_cast<float>(i % 13);
    Scene s;
    auto octree = s.model->Create<KymOctree>();
    octree->SetOctreeVoxel(KyOctreeTest::Param(), KyOctreeTest::OctantsOfField(field, depth));
    const std::shared_ptr<MortonOrderSampler> sampler = octree->GetOctreeVoxel()->GetMortonOrderSampler();
    ASSERT_TRUE(sampler);
    // No reduced depth recorded: the maximum depth for every shape type.
    for (int type : {0, 1, 2}) {
        KyvModelDrawer::SelectOctreeLineDepth(*sampler, type);
        EXPECT_EQ(sampler->GetDepth(), depth) << type;
    }
    // A conversion at depth 3 records it.
    boost::multi_array<float, 3> out;
    octree->GetOctreeVoxel()->ConvertVolume(out, boost::optional<unsigned char>(3));
    ASSERT_EQ(octree->GetOctreeVoxel()->ReducedDepth(), boost::optional<unsigned char>(3));
    const struct {
        int type;
        unsigned expected;
    } cases[] = {{0, depth}, {1, 3}, {2, 3}, {-1, 3}};
    for (const auto& c : cases) {
        KyvModelDrawer::SelectOctreeLineDepth(*sampler, c.type);
        EXPECT_EQ(sampler->GetDepth(), c.expected) << c.type;
    }
}

TEST(VoxelHolderReduction, FactorsHalveTheLargestRemainingExtent)
{
    const struct {
        Extents extents;
        int level;
        Extents factors;
    } cases[] = {
        {{512, 256, 100}, 0, {1, 1, 1}}, {{512, 256, 100}, 1, {2, 1, 1}}, {{512, 256, 100}, 3, {4, 2, 1}},
        {{64, 64, 64}, 3, {2, 2, 2}},    {{64, 64, 64}, -2, {1, 1, 1}},   {{2048, 512, 512}, 2, {4, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(GetReductionFactors(c.extents, c.level), c.factors) << c.level;
}

TEST(VoxelHolderReduction, SetupLevelFollowsTheTextureLimitAndTheMemory)
{
    const struct {
        Extents counts;
        double megabytes;
        int max3D;
        double video;
        int level;
    } cases[] = {
        // 16-bit 2048 x 512 x 512: 1024 MB against 40 % of 1000 MB.
        {{2048, 512, 512}, 1024.0, 2048, 1000.0, 2}, {{2048, 512, 512}, 1024.0, 2048, -1.0, 0},
        {{4096, 16, 16}, 2.0, 2048, -1.0, 1},        {{64, 64, 64}, 0.5, 16, -1.0, 6},
        {{64, 64, 64}, 3000.0, 2048, -1.0, 1},       {{std::size_t(1) << 40, 1, 1}, 1.0, 16, -1.0, -1},
    };
    for (const auto& c : cases) {
        int tries = 0;
        EXPECT_EQ(ChooseVoxelReductionLevel(c.counts, c.megabytes, c.max3D, c.video, tries), c.level)
            << c.counts[0] << " " << c.megabytes;
    }
}
