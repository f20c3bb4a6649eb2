// Rows of samples: one SampleRow call gives, point by point, what Sample gives along the row
// (the point advanced by repeated addition), and zero elements outside the limits, for the
// factories' classes of every mode triple, the scalar kernels and a class with its own Sample.
#include <gtest/gtest.h>

#include <kyvoxel/VoxelInterpolatorCreator.h>
#include <kyvoxel/VoxelInterpolatorFactory.h>

#include "kyfoundation/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "VoxelTestTypes.h"

using namespace Ky;
using namespace Ky::detail;

namespace KyInterpolatorRowTest {

using Extents = std::array<std::size_t, 3>;

template <class E>
std::vector<E> Cells(const Extents& n, unsigned seed)
{
    using Traits = VoxelElementTraits<E>;
    std::vector<E> cells(n[0] * n[1] * n[2]);
    unsigned state = seed;
    for (E& e : cells)
        for (std::size_t c = 0; c < Traits::N; ++c) {
            state = state * 1664525u + 1013904223u;
            Traits::Channels(e)[c] = static_cast<typename Traits::Channel>((state >> 9) % 250);
        }
    return cells;
}

struct Row {
    ON_3dPoint start;
    ON_3dVector step;
    std::size_t count;
};

// Rows that start outside, cross the volume at a slant and leave it, run along its edges, stand
// still, and one of NaN.
std::vector<Row> RowsThrough(const Extents& n)
{
    const double x = double(n[0]), y = double(n[1]), z = double(n[2]);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {{-1.3, 0.2 * y, 0.4 * z}, {0.37, 0.11, 0.05}, 40},
        {{0.5 * x, -0.25, z - 0.1}, {-0.2, 0.3, -0.17}, 33},
        {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, std::size_t(x) + 2},
        {{x - 1e-9, y * 0.5, z * 0.5}, {1e-10, 0.0, 0.0}, 12},
        {{0.3 * x, 0.6 * y, 0.5 * z}, {0.0, 0.0, 0.0}, 5},
        {{nan, 0.5, 0.5}, {0.1, 0.1, 0.1}, 3},
        {{0.1, 0.1, 0.1}, {0.0, 0.0, 0.0}, 0},
    };
}

template <class Out, class In>
::testing::AssertionResult RowsAgree(const VoxelInterpolatorImplBase<In, Out>& sampler, const Extents& n)
{
    const double limit[3] = {double(n[0]), double(n[1]), double(n[2])};
    for (const Row& row : RowsThrough(n)) {
        const Out marker = [] {
            Out o;
            std::memset(static_cast<void*>(&o), 0x5C, sizeof(Out));
            return o;
        }();
        std::vector<Out> got(row.count + 1, marker);
        sampler.SampleRow(row.start, row.step, row.count, limit, got.data());
        ON_3dPoint q = row.start;
        for (std::size_t i = 0; i < row.count; ++i) {
            const bool inside =
                q.x >= 0.0 && q.x < limit[0] && q.y >= 0.0 && q.y < limit[1] && q.z >= 0.0 && q.z < limit[2];
            const Out want = inside ? sampler.Sample(q) : Out{};
            if (std::memcmp(&got[i], &want, sizeof(Out)) != 0)
                return ::testing::AssertionFailure() << "point " << i << " of the row from " << row.start.x << ", "
                                                     << row.start.y << ", " << row.start.z;
            q += row.step;
        }
        if (std::memcmp(&got[row.count], &marker, sizeof(Out)) != 0)
            return ::testing::AssertionFailure() << "wrote past the row of " << row.count;
    }
    return ::testing::AssertionSuccess();
}

// Extents that give each axis one voxel or several: every mode triple of both factories.
const Extents kShapes[] = {{1, 1, 1}, {6, 1, 1}, {1, 5, 1}, {1, 1, 4}, {6, 5, 1}, {6, 1, 4}, {1, 5, 4}, {6, 5, 4}};

TEST(VoxelInterpolatorRow, EqualsSamplePointByPointForEveryClassTheFactoriesMake)
{
    KyVoxelTest::ForEachVoxelKind([](auto kind) {
        using E = typename decltype(kind)::element_type;
        for (const Extents& n : kShapes) {
            const std::vector<E> cells = Cells<E>(n, unsigned(n[0] * 7 + n[1] * 5 + n[2]));
            const auto volume = MakeVoxelInterpolator<E>(cells.data(), n);
            const auto segment = MakeSegmentVoxelInterpolator<E>(cells.data(), n);
            EXPECT_TRUE(RowsAgree(*volume, n)) << typeid(*volume).name();
            EXPECT_TRUE(RowsAgree(*segment, n)) << typeid(*segment).name();
        }
    });
}

TEST(VoxelInterpolatorRow, EqualsSampleForTheScalarKernels)
{
    const Extents n{7, 6, 5};
    const auto check = [&](auto value) {
        using T = decltype(value);
        const std::vector<T> cells = Cells<T>(n, 3);
        const VoxelInterpolatorImpl<T, double, 1, 1, 1> linear(cells.data(), n);
        const VoxelInterpolatorImpl<T, double, 2, 2, 2> spline(cells.data(), n);
        const VoxelInterpolatorImpl<T, double, 0, 2, 1> mixed(cells.data(), n);
        EXPECT_TRUE(RowsAgree(linear, n));
        EXPECT_TRUE(RowsAgree(spline, n));
        EXPECT_TRUE(RowsAgree(mixed, n));
    };
    check(static_cast<unsigned char>(0));
    check(static_cast<unsigned short>(0));
    check(0.0f);
}

// Cells of fractional values of both signs and some special ones (zeros of both signs, a
// subnormal, the largest float, an infinity), so that every rounding of every stage shows.
template <std::size_t N>
std::vector<array<float, N>> FractionalCells(const Extents& n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    const float special[] = {0.0f, -0.0f, 1e-40f, std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::infinity()};
    std::vector<array<float, N>> cells(n[0] * n[1] * n[2]);
    for (auto& e : cells)
        for (float& c : e.elems) c = random() % 23 == 0 ? special[random() % 5] : value(random);
    return cells;
}

// Cells of integer channels: both ends of the range and their neighbours beside middle values, so
// that extrapolated ends saturate at both ends and halves round; single float channels as
// FractionalCells gives them.
template <class E>
std::vector<E> EdgeCells(const Extents& n, unsigned seed)
{
    using Traits = VoxelElementTraits<E>;
    using T = typename Traits::Channel;
    std::vector<E> cells(n[0] * n[1] * n[2]);
    if constexpr (std::is_same_v<T, float>) {
        static_assert(Traits::N == 1);
        const auto channels = FractionalCells<1>(n, seed);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = channels[i].elems[0];
    } else {
        constexpr T top = std::numeric_limits<T>::max();
        const T values[] = {0, 1, 2, 127, 128, T(top - 1), top};
        std::mt19937 random(seed);
        for (E& e : cells)
            for (std::size_t c = 0; c < Traits::N; ++c)
                Traits::Channels(e)[c] =
                    random() % 3 == 0 ? T(random() % (std::size_t(top) + 1)) : values[random() % 7];
    }
    return cells;
}

template <class E>
void CheckLinearRows(const std::vector<E>& cells, const Extents& n, unsigned seed)
{
    constexpr std::size_t N = VoxelElementTraits<E>::N;
    const auto sampler = MakeVoxelInterpolator<E>(cells.data(), n);
    ASSERT_TRUE((dynamic_cast<const VoxelInterpolatorImpl<E, E, 1, 1, 1>*>(sampler.get()) != nullptr));
    EXPECT_TRUE(RowsAgree(*sampler, n));

    // Random rows through and around the volume, written to outputs of two alignments.
    std::mt19937 random(seed + 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double limit[3] = {double(n[0]), double(n[1]), double(n[2])};
    // Every fifth row is long enough to be written past the caches.
    std::vector<E> buffer(320 + 3);
    // First rows through the centres (the last centre of each axis on the diagonal and edge rows),
    // along cell boundaries (weights of one half on every axis), and through the extrapolated
    // ends (negative weights); then random ones.
    const Row centres[] = {{{0.5, 0.5, 0.5}, {1.0, 1.0, 1.0}, 12},
                           {{0.5, limit[1] - 0.5, limit[2] - 0.5}, {1.0, 0.0, 0.0}, 12},
                           {{limit[0] - 0.5, 0.5, limit[2] - 0.5}, {0.0, 1.0, 0.0}, 12},
                           {{limit[0] - 0.5, limit[1] - 0.5, 0.5}, {0.0, 0.0, 1.0}, 12},
                           {{1.0, 1.0, 1.0}, {1.0, 0.0, 0.0}, 12},
                           {{0.125, limit[1] - 0.125, 0.25}, {0.25, -0.25, 0.125}, 12}};
    constexpr int kFixed = int(sizeof(centres) / sizeof(centres[0]));
    for (int r = 0; r < 200; ++r) {
        ON_3dPoint start(unit(random) * (limit[0] + 2.0) - 1.0, unit(random) * (limit[1] + 2.0) - 1.0,
                         unit(random) * (limit[2] + 2.0) - 1.0);
        ON_3dVector step(unit(random) * 1.4 - 0.7, unit(random) * 1.4 - 0.7, r % 3 == 0 ? 0.0 : unit(random) - 0.5);
        std::size_t count = std::size_t(unit(random) * 64.0);
        if (r % 5 == 4) {
            // Short steps keep most of the long row inside.
            step *= 0.02;
            count = 200 + std::size_t(unit(random) * 120.0);
        }
        if (r < kFixed) {
            start = centres[r].start;
            step = centres[r].step;
            count = centres[r].count;
        }
        // An output one element off every other row (four bytes off a 16-byte boundary for
        // float elements), past a marker.
        const E marker = [] {
            E e;
            std::memset(static_cast<void*>(&e), 0x5C, sizeof(E));
            return e;
        }();
        std::fill(buffer.begin(), buffer.end(), marker);
        E* out = buffer.data() + (r % 2);
        sampler->SampleRow(start, step, count, limit, out);
        ON_3dPoint q = start;
        for (std::size_t i = 0; i < count; ++i) {
            const bool inside =
                q.x >= 0.0 && q.x < limit[0] && q.y >= 0.0 && q.y < limit[1] && q.z >= 0.0 && q.z < limit[2];
            const E want = inside ? sampler->Sample(q) : E{};
            ASSERT_EQ(std::memcmp(&out[i], &want, sizeof(E)), 0)
                << N << " channels, extents " << n[0] << "x" << n[1] << "x" << n[2] << ", row " << r << ", point " << i;
            q += step;
        }
        EXPECT_EQ(std::memcmp(&out[count], &marker, sizeof(E)), 0) << "wrote past the row, " << N << " channels";
    }
}

TEST(VoxelInterpolatorRow, TrilinearFloatRowsEqualSampleBitForBit)
{
    const Extents shapes[] = {{2, 2, 2}, {7, 6, 5}, {9, 3, 4}, {3, 8, 2}};
    // With the wide (AVX2) rows where the processor has them, and with the point-by-point rows forced.
    for (const bool narrow : {false, true})
        for (const Extents& n : shapes) {
            SCOPED_TRACE(narrow ? "narrow loops" : "the processor's loops");
            const Ky::ForceNarrowLoops loops(narrow);
            const unsigned seed = unsigned(n[0] * 100 + n[1] * 10 + n[2]);
            CheckLinearRows(FractionalCells<4>(n, seed), n, seed);
            CheckLinearRows(FractionalCells<5>(n, seed), n, seed);
            CheckLinearRows(FractionalCells<7>(n, seed), n, seed);
            CheckLinearRows(FractionalCells<12>(n, seed), n, seed);
            CheckLinearRows(FractionalCells<16>(n, seed), n, seed);
        }
}

// The rows of single-channel volumes and of integer volumes of four channels and more.
TEST(VoxelInterpolatorRow, TrilinearSingleChannelAndIntegerRowsEqualSampleBitForBit)
{
    const Extents shapes[] = {{2, 2, 2}, {7, 6, 5}, {9, 3, 4}, {3, 8, 2}};
    // With the wide (AVX2) rows where the processor has them, and with the point-by-point rows forced.
    for (const bool narrow : {false, true})
        for (const Extents& n : shapes) {
            SCOPED_TRACE(narrow ? "narrow loops" : "the processor's loops");
            const Ky::ForceNarrowLoops loops(narrow);
            const unsigned seed = unsigned(n[0] * 100 + n[1] * 10 + n[2]);
            CheckLinearRows(EdgeCells<unsigned char>(n, seed), n, seed);
            CheckLinearRows(EdgeCells<unsigned short>(n, seed), n, seed);
            CheckLinearRows(EdgeCells<float>(n, seed), n, seed);
            CheckLinearRows(EdgeCells<array<unsigned char, 4>>(n, seed), n, seed);
            CheckLinearRows(EdgeCells<array<unsigned char, 7>>(n, seed), n, seed);
            CheckLinearRows(EdgeCells<array<unsigned char, 16>>(n, seed), n, seed);
            CheckLinearRows(EdgeCells<array<unsigned short, 5>>(n, seed), n, seed);
            CheckLinearRows(EdgeCells<array<unsigned short, 16>>(n, seed), n, seed);
        }
}

// A class of its own that only samples point by point gets rows through its own Sample.
struct CountingInterpolator final : VoxelInterpolatorImplBase<float, float> {
    using VoxelInterpolatorImplBase::VoxelInterpolatorImplBase;
    float Sample(const ON_3dPoint& p) const override
    {
        ++calls;
        return static_cast<float>(p.x + 10.0 * p.y + 100.0 * p.z);
    }
    mutable int calls = 0;
};

TEST(VoxelInterpolatorRow, AClassWithItsOwnSampleGetsItsRowsPointByPoint)
{
    const float cell = 1.0f;
    const CountingInterpolator sampler(&cell, {4, 4, 4});
    const double limit[3] = {4.0, 4.0, 4.0};
    float out[6];
    sampler.SampleRow(ON_3dPoint(2.5, 0.5, 1.0), ON_3dVector(0.5, 0.0, 0.25), 6, limit, out);
    // x runs 2.5, 3.0, 3.5, 4.0, 4.5, 5.0: the last three lie outside.
    const float expected[6] = {107.5f, 133.0f, 158.5f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(sampler.calls, 3);
}

}  // namespace KyInterpolatorRowTest
