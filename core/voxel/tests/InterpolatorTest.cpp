// The interpolators against a reference computed from the rules: the one-axis linear rule and
// the nearest rule applied on whole axes, x, then y, then z, converting after every linear stage.
#include <gtest/gtest.h>

#include <kyvoxel/VoxelInterpolator.h>
#include <kyvoxel/VoxelInterpolatorFactory.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "InterpolatorTestSupport.h"
#include "VoxelTestTypes.h"

using namespace Ky;
using KyVoxelTest::KindName;
using KyVoxelTest::MakeKernel;
using Extents = std::array<std::size_t, 3>;

namespace {

// Brings the double result of a linear stage back to the channel type. Integer channels clamp and
// then round halves away from zero, so for unsigned char 2.5 gives 3, -0.3 gives 0 and 255.4 gives
// 255.
template <class C>
C RefConvert(double v)
{
    if constexpr (std::is_floating_point_v<C>) {
        return static_cast<C>(v);
    } else {
        // NaN and out-of-range values must be caught before std::lround, whose result is
        // unspecified for them. NaN needs its own test because both comparisons are false for it.
        if (std::isnan(v) || v < 0) return 0;
        if (v > std::numeric_limits<C>::max()) return std::numeric_limits<C>::max();
        return static_cast<C>(std::lround(v));
    }
}

// The two voxels a linear stage blends: i weighs 1 - t and its neighbour p weighs t. A negative t
// extrapolates beyond i, away from p.
struct RefTaps {
    long i, p;
    double t;
};

// Voxel i has its centre at i + 0.5, and n must be at least 2 so that a neighbour exists. For c =
// 2.25 and n = 5, d is 0.25, so voxel 2 is blended with voxel 1 at t = 0.25; for c = 2.75, d is
// -0.25 and the partner is voxel 3.
RefTaps RefLinearTaps(double c, std::size_t n)
{
    const double limit = static_cast<double>(n) - 0.5;
    // Below the first centre the line through voxels 0 and 1 is continued: c = 0 gives t = -0.5,
    // that is 1.5 * v0 - 0.5 * v1. NaN is taken here too, before any cast to long, and passes into
    // t.
    if (std::isnan(c) || c < 0.5) return {0, 1, c - 0.5};
    // Past the last centre the line is continued the other way: with n = 5 and c = 5, limit is
    // 4.5, i is 4, p is 3 and t is -0.5.
    if (c >= limit) {
        const long i = static_cast<long>(std::floor(limit));
        return {i, i - 1, limit - c};
    }
    const long i = static_cast<long>(std::floor(c));
    // std::round sends halves away from zero, so at a centre such as 2.5 d is -0.5 and t is 0,
    // which gives the voxel itself. On the boundary 3.0 d is 0, and voxels 3 and 2 weigh a half
    // each.
    const double d = c - std::round(c);
    return {i, d < 0 ? i + 1 : i - 1, 0.5 - std::fabs(d)};
}

long RefNearest(double c, std::size_t n)
{
    if (std::isnan(c) || c < 0.5) return 0;
    // Comparing before the cast keeps far coordinates out of the conversion to long. It also
    // serves an axis of one voxel, where every c from 0.5 up gives 0.
    if (c >= static_cast<double>(n) - 0.5) return static_cast<long>(n) - 1;
    return static_cast<long>(std::floor(c));
}

// One stage along a whole axis; `value(i)` is the previous stage's converted value at index i.
template <class C, class F>
C RefStage(int mode, double c, std::size_t n, const F& value)
{
    // A nearest stage hands the previous value on unchanged, with no arithmetic and no conversion.
    if (mode == 0) return value(RefNearest(c, n));
    const RefTaps taps = RefLinearTaps(c, n);
    const double a = value(taps.i), b = value(taps.p);
    return RefConvert<C>((1.0 - taps.t) * a + taps.t * b);
}

template <class C>
C RefSample(const std::vector<C>& channel, const Extents& n, const std::array<int, 3>& modes, const ON_3dPoint& p)
{
    return RefStage<C>(modes[2], p.z, n[2], [&](long k) {
        return RefStage<C>(modes[1], p.y, n[1], [&](long j) {
            return RefStage<C>(modes[0], p.x, n[0], [&](long i) { return channel[i + n[0] * (j + n[1] * k)]; });
        });
    });
}

// Bit for bit, except that any NaN matches any NaN.
template <class C>
bool SameValue(C a, C b)
{
    if constexpr (std::is_floating_point_v<C>) {
        if (std::isnan(a) && std::isnan(b)) return true;
    }
    // Unlike ==, memcmp tells 0.0 from -0.0.
    return std::memcmp(&a, &b, sizeof(C)) == 0;
}

// Dropping const lets the same traits serve the writable volume elements and the const samples.
template <class E>
auto* ChannelsOf(E& e)
{
    return detail::VoxelElementTraits<std::remove_const_t<E>>::Channels(e);
}

template <class T>
T RandomValue(std::mt19937& rng)
{
    if constexpr (std::is_floating_point_v<T>) {
        // Mostly small values with short fractions, so that ties of the stages occur.
        std::uniform_int_distribution<int> pick(0, 9);
        if (pick(rng) == 0) return std::uniform_real_distribution<T>(-1e6f, 1e6f)(rng);
        // Quarters between -100 and 100 are exact in binary, so the test data itself brings in no
        // rounding.
        return static_cast<T>(std::uniform_int_distribution<int>(-400, 400)(rng)) / 4;
    } else {
        // Zero and the maximum get a tenth of the draws each, so that extrapolation often leaves
        // the channel range and the clamping is exercised. The draw is made in int because the
        // standard distribution does not support character types.
        std::uniform_int_distribution<int> pick(0, 9);
        const int k = pick(rng);
        if (k == 0) return 0;
        if (k == 1) return std::numeric_limits<T>::max();
        return static_cast<T>(std::uniform_int_distribution<int>(0, std::numeric_limits<T>::max())(rng));
    }
}

// Coordinates along an axis of n voxels: centres, boundaries, quarter points, the extrapolated
// half cells, far outside, and NaN.
std::vector<double> AxisCoordinates(std::size_t n)
{
    std::vector<double> c;
    const double e = static_cast<double>(n);
    // The loop includes i = n, so its last four coordinates already lie beyond the last centre.
    for (std::size_t i = 0; i <= n; ++i) {
        c.push_back(i + 0.5);
        c.push_back(static_cast<double>(i));
        c.push_back(i + 0.25);
        c.push_back(i + 0.75);
    }
    // The last value is the largest double below 0.5 and must still count as lying before the
    // first centre.
    for (double v : {-0.5, -1.0, -40.25, -1000.3, e + 0.5, 2 * e - 0.125, e + 1000.3, 0.49999999999999994})
        c.push_back(v);
    c.push_back(std::numeric_limits<double>::quiet_NaN());
    return c;
}

// Runs all eight mode triples for one element type. A failed ASSERT returns from this call only;
// the calls after it in the test still run.
template <class T, std::size_t N>
void CheckAgainstReference(std::mt19937& rng)
{
    using E = VoxelElement<T, N>;
    for (int m = 0; m < 8; ++m) {
        // The bits of m are the modes, x highest: m = 5 gives {1, 0, 1}.
        const std::array<int, 3> modes = {m >> 2 & 1, m >> 1 & 1, m & 1};
        for (int trial = 0; trial < 3; ++trial) {
            Extents n;
            // A linear axis needs two voxels for its pair of taps, while a nearest axis may have
            // just one.
            for (int a = 0; a < 3; ++a) n[a] = std::uniform_int_distribution<std::size_t>(modes[a] ? 2 : 1, 7)(rng);
            std::vector<E> volume(n[0] * n[1] * n[2]);
            std::vector<std::vector<T>> channels(N, std::vector<T>(volume.size()));
            // Each value is stored twice, in the element and in a plain array per channel; the
            // reference and the scalar kernels read the latter.
            for (std::size_t v = 0; v < volume.size(); ++v)
                for (std::size_t k = 0; k < N; ++k) channels[k][v] = ChannelsOf(volume[v])[k] = RandomValue<T>(rng);

            const auto kernel = MakeKernel<E>(modes, volume.data(), n);
            std::vector<detail::VoxelInterpolatorHolder<T>> scalar;
            if constexpr (N > 1)
                for (std::size_t k = 0; k < N; ++k) scalar.push_back(MakeKernel<T>(modes, channels[k].data(), n));

            std::array<std::vector<double>, 3> axes = {AxisCoordinates(n[0]), AxisCoordinates(n[1]),
                                                       AxisCoordinates(n[2])};
            std::vector<ON_3dPoint> points;
            for (std::size_t i = 0; i < n[0]; ++i)
                for (std::size_t j = 0; j < n[1]; ++j)
                    for (std::size_t k = 0; k < n[2]; ++k) points.emplace_back(i + 0.5, j + 0.5, k + 0.5);
            // The voxel centres come first in points, so an index below this count marks a centre.
            const std::size_t centres = points.size();
            for (int s = 0; s < 200; ++s) {
                double c[3];
                for (int a = 0; a < 3; ++a)
                    c[a] = axes[a][std::uniform_int_distribution<std::size_t>(0, axes[a].size() - 1)(rng)];
                points.emplace_back(c[0], c[1], c[2]);
            }
            for (std::size_t q = 0; q < points.size(); ++q) {
                const ON_3dPoint& p = points[q];
                const E got = kernel->Sample(p);
                for (std::size_t k = 0; k < N; ++k) {
                    const T want = RefSample(channels[k], n, modes, p);
                    const T have = ChannelsOf(got)[k];
                    // At a centre both modes must return the stored voxel, which is checked here
                    // without relying on the reference. Truncating i + 0.5 recovers the index i.
                    if (q < centres) {
                        const std::size_t v = std::size_t(p.x) + n[0] * (std::size_t(p.y) + n[1] * std::size_t(p.z));
                        ASSERT_TRUE(SameValue(have, channels[k][v])) << "centre " << p.x << " " << p.y << " " << p.z;
                    }
                    ASSERT_TRUE(SameValue(have, want))
                        << KindName<T, N>() << " modes " << modes[0] << modes[1] << modes[2] << " extents " << n[0]
                        << "x" << n[1] << "x" << n[2] << " point (" << p.x << ", " << p.y << ", " << p.z << ") channel "
                        << k << ": " << double(have) << " != " << double(want);
                    if constexpr (N > 1) {
                        // A channel must come out the same whether it is interpolated within its
                        // element or alone.
                        ASSERT_TRUE(SameValue(have, scalar[k]->Sample(p))) << "channel " << k;
                    }
                }
            }
        }
    }
}

}  // namespace

TEST(VoxelInterpolator, MatchesTheStageByStageReference)
{
    // One generator runs through all the calls, so adding or reordering a call changes the data of
    // those after it.
    std::mt19937 rng(20261217);
    CheckAgainstReference<unsigned char, 1>(rng);
    CheckAgainstReference<unsigned char, 2>(rng);
    CheckAgainstReference<unsigned char, 3>(rng);
    CheckAgainstReference<unsigned char, 7>(rng);
    CheckAgainstReference<unsigned char, 16>(rng);
    CheckAgainstReference<unsigned short, 1>(rng);
    CheckAgainstReference<unsigned short, 2>(rng);
    CheckAgainstReference<unsigned short, 3>(rng);
    CheckAgainstReference<unsigned short, 7>(rng);
    CheckAgainstReference<unsigned short, 16>(rng);
    CheckAgainstReference<float, 1>(rng);
    CheckAgainstReference<float, 2>(rng);
    CheckAgainstReference<float, 3>(rng);
    CheckAgainstReference<float, 7>(rng);
    CheckAgainstReference<float, 16>(rng);
}

TEST(VoxelInterpolator, ThreadsSharingOneInterpolatorSeeTheSequentialResults)
{
    using E = array<float, 7>;
    const Extents n = {7, 6, 5};
    std::mt19937 rng(7);
    std::vector<E> volume(n[0] * n[1] * n[2]);
    for (E& e : volume)
        for (float& c : e) c = RandomValue<float>(rng);
    const auto kernel = detail::MakeVoxelInterpolator(volume.data(), n);
    std::vector<ON_3dPoint> points;
    // The range reaches outside the volume on both sides of each axis.
    std::uniform_real_distribution<double> coord(-1.0, 8.0);
    for (int i = 0; i < 4000; ++i) points.emplace_back(coord(rng), coord(rng), coord(rng));
    std::vector<E> sequential;
    for (const auto& p : points) sequential.push_back(kernel->Sample(p));

    // Each thread increments only its own counter, and the vector is not resized meanwhile, so no
    // lock is needed.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round)
                for (std::size_t i = 0; i < points.size(); ++i) {
                    // The stride 7 shares no factor with 4000, so each round visits every point
                    // once. The offset of 613 per thread makes the threads sample different points
                    // at a time.
                    const std::size_t q = (i * 7 + t * 613) % points.size();
                    const E got = kernel->Sample(points[q]);
                    if (std::memcmp(&got, &sequential[q], sizeof(E)) != 0) ++mismatches[t];
                }
        });
    // The counters may be read only after all threads have been joined.
    for (auto& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}
