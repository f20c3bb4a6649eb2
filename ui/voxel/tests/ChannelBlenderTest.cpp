/*
 * Checks two blenders that reduce a voxel element to one value of its channel type: one picks a
 * channel, the other adds up weighted channels and a bias. The templates build elements with known
 * channel values and run each blender through a base reference, for three value types and four
 * channel counts. The remaining tests pin down rounding, clamping, the bias and the change counter
 * with small numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>

#include "VoxelElementBlenderSelectChannel.h"
#include "VoxelElementBlenderWeightChannel.h"

namespace {

using Ky::VoxelElement;
using Weights = std::array<float, 16>;

// Element of N channels whose channel i holds first + i * stride.
template <class T, std::size_t N>
VoxelElement<T, N> Ramp(T first, T stride)
{
    if constexpr (N == 1) {
        return first;
    } else {
        VoxelElement<T, N> e{};
        for (std::size_t i = 0; i < N; ++i) e[i] = T(first + T(i) * stride);
        return e;
    }
}

// Channels from a list; the rest stay 0.
template <class T, std::size_t N>
VoxelElement<T, N> El(std::initializer_list<T> values)
{
    // The list must not hold more than N values, as the index is not checked.
    VoxelElement<T, N> e{};
    std::size_t i = 0;
    for (T v : values) e[i++] = v;
    return e;
}

// Calling through the base reference shows that the derived blender's own Blend answers for this
// type and count.
template <class T, std::size_t N>
T BlendThroughBase(const Ky::VoxelElementBlender& blender, const VoxelElement<T, N>& e)
{
    return blender.Blend(e);
}

template <class T, std::size_t N>
void CheckSelect()
{
    const auto e = Ramp<T, N>(T(5), T(1));
    // First, last, just past the end and far past it: with N = 3, channel 2 gives 7, while 3 and
    // 10 both give 5.
    for (std::size_t channel : {std::size_t(0), N - 1, N, N + 7}) {
        Ky::VoxelElementBlenderSelectChannel blender;
        blender.SetChannel(channel);
        // An index the element lacks answers channel 0.
        const T expected = T(5 + (channel < N ? channel : 0));
        EXPECT_EQ((BlendThroughBase<T, N>(blender, e)), expected) << "N=" << N << " channel=" << channel;
    }
}

template <class T, std::size_t N>
void CheckWeightOnOneChannel()
{
    const auto e = Ramp<T, N>(T(7), T(3));
    for (std::size_t k = 0; k < N; ++k) {
        Weights w{};
        w[k] = 1.0f;
        Ky::VoxelElementBlenderWeightChannel blender;
        blender.SetWeights(w);
        blender.SetOffset(0);
        // The largest value is 7 + 3 * 15 = 52, so it fits unsigned char too.
        EXPECT_EQ((BlendThroughBase<T, N>(blender, e)), T(7 + 3 * k)) << "N=" << N << " k=" << k;
    }
    // Without any setter call the result is 0, so the initial weights and offset add nothing.
    Ky::VoxelElementBlenderWeightChannel zero;
    EXPECT_EQ((BlendThroughBase<T, N>(zero, e)), T(0));
}

template <class T>
void CheckAllCounts()
{
    CheckSelect<T, 1>();
    CheckSelect<T, 2>();
    CheckSelect<T, 3>();
    CheckSelect<T, 16>();
    CheckWeightOnOneChannel<T, 1>();
    CheckWeightOnOneChannel<T, 2>();
    CheckWeightOnOneChannel<T, 3>();
    CheckWeightOnOneChannel<T, 16>();
}

TEST(ChannelBlender, SelectAndSingleWeightForEveryTypeAndCount)
{
    CheckAllCounts<unsigned char>();
    CheckAllCounts<unsigned short>();
    CheckAllCounts<float>();
}

std::shared_ptr<const Ky::VoxelElementBlender> MakeWeight(const Weights& w, unsigned short offset)
{
    auto blender = std::make_shared<Ky::VoxelElementBlenderWeightChannel>();
    blender->SetWeights(w);
    blender->SetOffset(offset);
    return blender;
}

TEST(ChannelBlender, WeightedSumsRoundAndClamp)
{
    const auto half = MakeWeight({0.5f, 0.5f}, 0);
    EXPECT_EQ(half->Blend(El<unsigned char, 2>({3, 4})), 4);        // 3.5 away from zero
    EXPECT_EQ(half->Blend(El<unsigned char, 2>({200, 255})), 228);  // 227.5
    const auto quarter = MakeWeight({0.25f, 0.25f}, 1000);
    // The bias is the offset less the offset times the sum of the weights: 1000 - 1000 * 0.5 =
    // 500. The next line adds it to 250 + 750 and gets 1500.
    EXPECT_FLOAT_EQ(static_cast<const Ky::VoxelElementBlenderWeightChannel&>(*quarter).GetBias(), 500.0f);
    EXPECT_EQ(quarter->Blend(El<unsigned short, 2>({1000, 3000})), 1500);
    // The sum of 80000 is held at the type's maximum; channel 2 has weight 0.
    EXPECT_EQ(MakeWeight({1.0f, 1.0f}, 0)->Blend(El<unsigned short, 3>({40000, 40000, 7})), 65535);
    const auto difference = MakeWeight({1.0f, -1.0f}, 0);
    EXPECT_EQ(difference->Blend(El<unsigned char, 2>({10, 20})), 0);
    EXPECT_FLOAT_EQ(difference->Blend(El<float, 2>({10.0f, 20.0f})), -10.0f);
    // No clamping of float results, either way.
    EXPECT_FLOAT_EQ(MakeWeight({2.0f, 2.0f}, 0)->Blend(El<float, 2>({1e6f, 1e6f})), 4e6f);
    EXPECT_EQ(MakeWeight({2.0f}, 0)->Blend(static_cast<unsigned char>(200)), 255);
}

TEST(ChannelBlender, WeightsOfMissingChannelsShiftTheBias)
{
    const auto blender = MakeWeight({1.0f, 1.0f}, 100);
    EXPECT_FLOAT_EQ(static_cast<const Ky::VoxelElementBlenderWeightChannel&>(*blender).GetBias(), -100.0f);
    // The bias counts both weights, 100 - 100 * 2 = -100, but a single channel uses only the
    // first: 150 - 100 = 50.
    EXPECT_EQ(blender->Blend(static_cast<unsigned char>(150)), 50);
    EXPECT_EQ(blender->Blend(static_cast<unsigned short>(150)), 50);
    EXPECT_FLOAT_EQ(blender->Blend(150.0f), 50.0f);
    // Sixteen channels: every weight enters the sum too, so the offset cancels.
    Weights all;
    all.fill(1.0f / 16);
    const auto mean = MakeWeight(all, 300);
    // The channels run from 100 to 250, so their mean is 175.
    EXPECT_EQ(mean->Blend(Ramp<unsigned short, 16>(100, 10)), 175);
}

TEST(ChannelBlender, ChangedCounts)
{
    Ky::VoxelElementBlenderSelectChannel select;
    EXPECT_EQ(select.GetChangedCount(), 0u);
    select.SetChannel(2);
    EXPECT_EQ(select.GetChangedCount(), 1u);
    EXPECT_EQ(select.Blend(El<unsigned short, 3>({5, 6, 7})), 7);
    // Each of the two setters counts once, even for zeros.
    EXPECT_EQ(MakeWeight({}, 0)->GetChangedCount(), 2u);
    Ky::VoxelElementBlender base;
    EXPECT_EQ(base.GetChangedCount(), 0u);
}

}  // namespace
