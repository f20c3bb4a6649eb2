// The scale driver: the order of its passes against a chain of single passes in that order,
// the refusals, the all-ones copy and volumes without voxels.
#include <kyvoxel/IncreaseVoxel.h>

#include <algorithm>

#include "ResolutionTestSupport.h"

namespace KyResolutionTest {

using Ky::InterpolationType;

namespace {

using Volume8 = Ky::KyaVoxel<unsigned char, 1>;

// Single passes one after the other, each reading the last one's result.
std::shared_ptr<Volume8> Chain(const Volume8& source, InterpolationType type, const Extents& scale,
                               const std::vector<std::size_t>& axes, std::vector<Extents>* shapes = nullptr)
{
    auto current = std::static_pointer_cast<Volume8>(source.Clone());
    for (std::size_t axis : axes) {
        auto next = Ky::MakeVoxel<unsigned char, 1>();
        Ky::IncreaseVoxelAxis<unsigned char, 1>(current->GetArray(), *next, type, scale[axis], axis);
        current = next;
        if (shapes) shapes->push_back(current->Shape());
    }
    return current;
}

std::shared_ptr<Volume8> Scale(const Volume8& source, InterpolationType type, const Extents& scale)
{
    auto result = Ky::MakeVoxel<unsigned char, 1>();
    Ky::IncreaseVoxelScale<unsigned char, 1>(source.GetArray(), *result, type, scale);
    return result;
}

struct Order {
    Extents source, scale;
    std::vector<std::size_t> passes;
    std::vector<Extents> shapes;
};

}  // namespace

TEST(IncreaseVoxelScale, PassesRunInIncreasingOrderOfNewExtent)
{
    const Order orders[] = {
        {{10, 100, 10}, {2, 1, 1}, {0}, {{20, 100, 10}}},
        {{4, 4, 4}, {2, 2, 2}, {0, 1, 2}, {{8, 4, 4}, {8, 8, 4}, {8, 8, 8}}},
        {{10, 20, 30}, {3, 2, 1}, {0, 1}, {{30, 20, 30}, {30, 40, 30}}},
        {{5, 9, 5}, {2, 1, 2}, {2, 0}, {{5, 9, 10}, {10, 9, 10}}},
        {{6, 3, 7}, {2, 2, 1}, {1, 0}, {{6, 6, 7}, {12, 6, 7}}},
        // Equal keys: three equal give x, y, z; of two equal largest the lower axis is last.
        {{6, 6, 3}, {2, 2, 4}, {0, 1, 2}, {{12, 6, 3}, {12, 12, 3}, {12, 12, 12}}},
        {{6, 6, 5}, {2, 2, 1}, {1, 0}, {{6, 12, 5}, {12, 12, 5}}},
    };
    unsigned seed = 1;
    for (const Order& o : orders) {
        const auto source = RandomVolume<unsigned char, 1>(o.source, ++seed);
        for (InterpolationType type : {InterpolationType::Linear, InterpolationType::CubicSpline}) {
            SCOPED_TRACE(testing::Message() << "source " << o.source[0] << " x " << o.source[1] << " x " << o.source[2]
                                            << " type " << int(type));
            std::vector<Extents> shapes;
            const auto want = Chain(*source, type, o.scale, o.passes, &shapes);
            EXPECT_EQ(shapes, o.shapes);
            const auto got = Scale(*source, type, o.scale);
            EXPECT_TRUE(SameBytes(got->GetArray(), want->GetArray()));
            // The order matters on these volumes: every other order of the scaled axes differs.
            std::vector<std::size_t> other = o.passes;
            std::sort(other.begin(), other.end());
            do {
                if (other == o.passes) continue;
                EXPECT_FALSE(SameBytes(Chain(*source, type, o.scale, other)->GetArray(), want->GetArray()))
                    << "order " << other[0] << other[1];
            } while (std::next_permutation(other.begin(), other.end()));
        }
    }
}

TEST(IncreaseVoxelScale, LinearAndNearestScalesEqualTheChainOfPassesOverTheTypeTable)
{
    // Linear passes x, y, z run as one from 4 source slices per thread (32 for 8): all three, y and
    // z after one-voxel lines along x, y and z alone, with one-voxel lines along y, rows of bytes
    // long enough for the wide blends, 5 slices (one pass each on 8 threads); z, y, x and y, x, z as
    // they were. Nearest ones always run as one: thread runs that start inside a slice or a pair of
    // copied rows, factor-1 axes, one-voxel lines.
    const Order orders[] = {
        {{3, 4, 40}, {2, 2, 2}, {0, 1, 2}, {}}, {{1, 3, 40}, {2, 2, 2}, {0, 1, 2}, {}},
        {{7, 1, 33}, {1, 3, 2}, {1, 2}, {}},    {{33, 17, 35}, {2, 4, 2}, {0, 1, 2}, {}},
        {{2, 3, 5}, {2, 2, 2}, {0, 1, 2}, {}},  {{5, 4, 3}, {2, 2, 2}, {2, 1, 0}, {}},
        {{3, 4, 5}, {3, 2, 2}, {1, 0, 2}, {}},  {{5, 3, 1}, {1, 3, 5}, {1, 2}, {}},
    };
    ForEachTableKind([&](auto kind) {
        using T = typename decltype(kind)::value_type;
        constexpr std::size_t N = decltype(kind)::channels;
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        unsigned seed = 30;
        for (const Order& o : orders) {
            SCOPED_TRACE(testing::Message()
                         << "source " << o.source[0] << " x " << o.source[1] << " x " << o.source[2]);
            const auto source = RandomVolume<T, N>(o.source, ++seed);
            for (InterpolationType type : {InterpolationType::Linear, InterpolationType::Nearest}) {
                auto want = std::static_pointer_cast<Ky::KyaVoxel<T, N>>(source->Clone());
                for (std::size_t axis : o.passes) {
                    auto next = Ky::MakeVoxel<T, N>();
                    Ky::IncreaseVoxelAxis<T, N>(want->GetArray(), *next, type, o.scale[axis], axis);
                    want = next;
                }
                for (int threads : {1, 3, 8}) {
                    Threads team(threads);
                    auto got = Ky::MakeVoxel<T, N>();
                    Ky::IncreaseVoxelScale<T, N>(source->GetArray(), *got, type, o.scale);
                    EXPECT_TRUE(SameBytes(got->GetArray(), want->GetArray()))
                        << threads << " threads, type " << int(type);
                }
            }
        }
    });
}

TEST(IncreaseVoxelScale, RefusesZeroAndOverflowingFactorsBeforeAnyPass)
{
    const auto small = RandomVolume<unsigned char, 1>({3, 1, 1}, 5);
    const std::size_t huge = std::size_t{1} << 62;
    const Extents refused[] = {{0, 2, 2},
                               {2, 0, 1},
                               {1, 1, 0},
                               // an extent, a cell count, a byte size beyond the arrays' index range
                               {huge, 1, 1},
                               {std::size_t{1} << 32, std::size_t{1} << 32, 1}};
    for (const Extents& scale : refused) {
        auto result = Ky::MakeVoxel<unsigned char, 1>();
        EXPECT_EQ(MessageOf([&] {
                      Ky::IncreaseVoxelScale<unsigned char, 1>(small->GetArray(), *result, InterpolationType::Linear,
                                                               scale);
                  }),
                  "invalid scale")
            << scale[0] << " " << scale[1] << " " << scale[2];
        EXPECT_EQ(result->Shape(), (Extents{0, 0, 0}));
    }
    const auto one = RandomVolume<float, 16>({1, 1, 1}, 6);
    auto result = Ky::MakeVoxel<float, 16>();
    // 2^60 cells of 64 bytes.
    EXPECT_EQ(MessageOf([&] {
                  Ky::IncreaseVoxelScale<float, 16>(one->GetArray(), *result, InterpolationType::Nearest,
                                                    {std::size_t{1} << 30, std::size_t{1} << 30, 1});
              }),
              "invalid scale");
    // No cells: only the extents are bounded.
    const std::size_t big = std::size_t{1} << 61;
    EXPECT_EQ(Ky::UpsampledExtents({3, 0, 2}, {big, 2, 2}, 4), (Extents{3 * big, 0, 4}));
}

TEST(IncreaseVoxelScale, AllOnesCopiesAndUnknownTypesFailAtTheFirstPass)
{
    const auto source = RandomVolume<unsigned short, 3>({4, 3, 2}, 8);
    auto copy = Ky::MakeVoxel<unsigned short, 3>();
    Ky::IncreaseVoxelScale<unsigned short, 3>(source->GetArray(), *copy, static_cast<InterpolationType>(9), {1, 1, 1});
    EXPECT_TRUE(SameBytes(copy->GetArray(), source->GetArray()));

    auto result = Ky::MakeVoxel<unsigned short, 3>();
    EXPECT_EQ(MessageOf([&] {
                  Ky::IncreaseVoxelScale<unsigned short, 3>(source->GetArray(), *result,
                                                            static_cast<InterpolationType>(3), {2, 2, 2});
              }),
              "invalid interporation type");
    EXPECT_EQ(result->Shape(), (Extents{0, 0, 0}));

    // Through the container step: a new container, a copy of every voxel.
    const auto made = Ky::IncreaseVoxelImpl({1, 1, 1}, source, InterpolationType::Linear);
    ASSERT_NE(made.get(), source.get());
    const auto* typed = dynamic_cast<const Ky::KyaVoxel<unsigned short, 3>*>(made.get());
    ASSERT_TRUE(typed);
    EXPECT_TRUE(SameBytes(typed->GetArray(), source->GetArray()));
}

TEST(IncreaseVoxelScale, ScaledAxesOfExtentZeroGiveTheScaledExtents)
{
    struct Case {
        Extents source, scale, want;
    };
    const Case cases[] = {{{0, 5, 5}, {2, 1, 1}, {0, 5, 5}},
                          {{0, 5, 5}, {2, 2, 1}, {0, 10, 5}},
                          {{5, 0, 5}, {2, 2, 2}, {10, 0, 10}},
                          {{5, 5, 0}, {1, 3, 2}, {5, 15, 0}}};
    for (const Case& c : cases)
        for (InterpolationType type :
             {InterpolationType::Nearest, InterpolationType::Linear, InterpolationType::CubicSpline}) {
            auto source = Ky::MakeVoxel<float, 2>();
            source->Resize(c.source);
            auto result = Ky::MakeVoxel<float, 2>();
            Ky::IncreaseVoxelScale<float, 2>(source->GetArray(), *result, type, c.scale);
            EXPECT_EQ(result->Shape(), c.want);
        }
    // A pass still runs, so an unknown type is still refused.
    auto source = Ky::MakeVoxel<float, 2>();
    source->Resize({0, 5, 5});
    auto result = Ky::MakeVoxel<float, 2>();
    EXPECT_EQ(
        MessageOf([&] {
            Ky::IncreaseVoxelScale<float, 2>(source->GetArray(), *result, static_cast<InterpolationType>(3), {2, 1, 1});
        }),
        "invalid interporation type");
}

}  // namespace KyResolutionTest

namespace KyResolutionTest {

// The result may hold the source itself: the same voxels as into another volume, for one pass and for the
// scale driver, every kind, whichever axes are scaled.
TEST(IncreaseVoxelScale, InPlaceGivesTheVoxelsOfAnotherResult)
{
    for (const auto type : {InterpolationType::Nearest, InterpolationType::Linear, InterpolationType::CubicSpline}) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(std::to_string(int(type)) + " axis " + std::to_string(axis));
            const auto source = RandomVolume<unsigned char, 1>({7, 6, 5}, 31);
            auto apart = Ky::MakeVoxel<unsigned char, 1>();
            Ky::IncreaseVoxelAxis<unsigned char, 1>(source->GetArray(), *apart, type, 3, axis);
            auto same = std::static_pointer_cast<Volume8>(source->Clone());
            Ky::IncreaseVoxelAxis<unsigned char, 1>(same->GetArray(), *same, type, 3, axis);
            EXPECT_EQ(same->Shape(), apart->Shape());
            EXPECT_TRUE(SameBytes(same->GetArray(), apart->GetArray()));
        }
        for (const Extents& scale : {Extents{2, 1, 1}, Extents{1, 1, 3}, Extents{2, 3, 1}, Extents{2, 2, 2}}) {
            SCOPED_TRACE(std::to_string(int(type)) + " scale " + std::to_string(scale[0]) + std::to_string(scale[1]) +
                         std::to_string(scale[2]));
            const auto source = RandomVolume<unsigned char, 1>({7, 6, 5}, 32);
            const auto apart = Scale(*source, type, scale);
            auto same = std::static_pointer_cast<Volume8>(source->Clone());
            Ky::IncreaseVoxelScale<unsigned char, 1>(same->GetArray(), *same, type, scale);
            EXPECT_EQ(same->Shape(), apart->Shape());
            EXPECT_TRUE(SameBytes(same->GetArray(), apart->GetArray()));
        }
    }
}

}  // namespace KyResolutionTest
