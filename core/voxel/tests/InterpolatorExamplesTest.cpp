// Worked examples of the one-axis interpolator and the three-axis kernels, as a table.
#include <gtest/gtest.h>

#include <kyvoxel/VoxelInterpolator.h>
#include <kyvoxel/VoxelInterpolatorFactory.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "InterpolatorTestSupport.h"
#include "VoxelTestTypes.h"

using namespace Ky;
using Extents = std::array<std::size_t, 3>;

namespace {

// A NaN in an expected list matches a NaN of whatever bits, because SameBits tests for NaN before
// it compares bytes.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One row of the table. valueSize and channels pick the instantiation that runs it, and every
// number is held as double until RunExample casts it to the channel type. Coordinates are in voxel
// units with the centre of voxel i at i + 0.5, so 1.0 lies halfway between voxels 0 and 1.
struct Example {
    const char* name;
    // Compared with sizeof of each listed kind's value type, so a size stands for one type only as
    // long as the list holds no second type of that size.
    int valueSize;  // 1 unsigned char, 2 unsigned short, 4 float
    std::size_t channels;
    Extents extents;
    // One entry per axis x, y, z: 1 interpolates linearly between two voxels, 0 takes the voxel
    // the coordinate falls in.
    std::array<int, 3> modes;
    // Voxels run with x fastest, then y, then z. The length must be the product of the extents
    // times channels, or RunExample stops before it reads them.
    std::vector<double> cells;  // channel k of voxel m at m * channels + k
    ON_3dPoint point;
    // One value per channel, compared exactly, so integer kinds need the rounded and saturated
    // result here.
    std::vector<double> expected;
};

// Voxels of a row given channel by channel: {{c0 of voxel 0, c0 of voxel 1, ...}, {c1 ...}}.
std::vector<double> ByChannel(const std::vector<std::vector<double>>& channels)
{
    // Turns per-channel lists into the interleaved order of Example::cells: {{0, 10, 20}, {100,
    // 200, 50}} becomes 0, 100, 10, 200, 20, 50. The first list sets the voxel count, so there
    // must be at least one list and none may be shorter than the first.
    std::vector<double> cells;
    for (std::size_t m = 0; m < channels[0].size(); ++m)
        for (const auto& c : channels) cells.push_back(c[m]);
    return cells;
}

// Sequence(16, 105, 1) gives 105 to 120. Each term is computed from its index rather than by
// repeated addition, so rounding does not build up.
std::vector<double> Sequence(std::size_t count, double first, double step)
{
    std::vector<double> v;
    for (std::size_t i = 0; i < count; ++i) v.push_back(first + step * double(i));
    return v;
}

std::vector<Example> Examples()
{
    std::vector<Example> x;
    const Extents row3 = {3, 1, 1}, row2 = {2, 1, 1}, row4 = {4, 1, 1}, cube2 = {2, 2, 2};
    const std::array<int, 3> linearX = {1, 0, 0}, nearest = {0, 0, 0}, all = {1, 1, 1};
    // Scalar kernels.
    for (auto [c, v] : std::vector<std::pair<double, double>>{
             {0.5, 10}, {1.0, 16}, {1.25, 18}, {1.75, 26}, {2.5, 40}, {0.0, 5}, {3.0, 50}})
        x.push_back({"byte row 10 21 40", 1, 1, row3, linearX, {10, 21, 40}, {c, 0.5, 0.5}, {v}});
    // The point is the common corner of all eight voxels, so each weighs 1/8: (0 + 10 + ... + 70)
    // / 8 = 35.
    x.push_back({"byte cube 0..70", 1, 1, cube2, all, Sequence(8, 0, 10), {1, 1, 1}, {35}});
    // The mean 10.5 is a half and rounds up to 11 for bytes; the float row after it keeps 10.5.
    x.push_back({"byte row 10 11", 1, 1, row2, linearX, {10, 11}, {1, 0.5, 0.5}, {11}});
    x.push_back({"float row 10 11", 4, 1, row2, linearX, {10, 11}, {1, 0.5, 0.5}, {10.5}});
    // Tells rounding after each axis from rounding once at the end. The x stage gives 0.5, stored
    // as 1, and 0; the y stage then gives 0.5, again 1. The unrounded mean of the four voxels is
    // 0.25, which would end as 0.
    x.push_back({"byte rounding per stage", 1, 1, {2, 2, 1}, {1, 1, 0}, {0, 1, 0, 0}, {1, 1, 0.5}, {1}});
    // Past the last centre the last pair is extended in a straight line: 40 + 0.25 * (40 - 20) =
    // 45.
    x.push_back({"byte extrapolated 10 20 40", 1, 1, row3, linearX, {10, 20, 40}, {2.75, 0.5, 0.5}, {45}});
    // Below the first centre the first pair is extended: 10 - 0.25 * (50 - 10) = 0, reached
    // exactly and not by saturation.
    x.push_back({"byte extrapolated 10 50", 1, 1, row2, linearX, {10, 50}, {0.25, 0.5, 0.5}, {0}});
    // At 0 the weights are 1.5 and -0.5, so the sum is -127.5 here and 382.5 with the samples
    // swapped. Both must stop at the ends of the byte range instead of wrapping.
    x.push_back({"byte saturated low", 1, 1, row2, linearX, {0, 255}, {0, 0.5, 0.5}, {0}});
    x.push_back({"byte saturated high", 1, 1, row2, linearX, {255, 0}, {0, 0.5, 0.5}, {255}});
    x.push_back({"byte saturated far", 1, 1, row2, linearX, {10, 20}, {-1, 0.5, 0.5}, {0}});
    x.push_back({"short saturated low", 2, 1, row2, linearX, {0, 65535}, {0, 0.5, 0.5}, {0}});
    x.push_back({"short saturated high", 2, 1, row2, linearX, {65535, 0}, {0, 0.5, 0.5}, {65535}});
    x.push_back({"byte saturated edge", 1, 1, row2, linearX, {0, 200}, {0.25, 0.5, 0.5}, {0}});
    // Nearest takes the voxel whose cell holds the coordinate, so 2.0 already belongs to voxel 2,
    // and coordinates outside go to the end voxels. The y and z values of -7 and 12 lie far
    // outside an axis of one voxel and must not matter.
    for (auto [c, v] : std::vector<std::pair<double, double>>{{0.49, 1}, {2.0, 3}, {3.9, 4}, {-1.0, 1}})
        x.push_back({"byte nearest 1 2 3 4", 1, 1, row4, nearest, {1, 2, 3, 4}, {c, -7, 12}, {v}});
    x.push_back({"byte two samples first", 1, 1, row2, linearX, {7, 9}, {0.5, 0, 0}, {7}});
    x.push_back({"byte two samples second", 1, 1, row2, linearX, {7, 9}, {1.5, 0, 0}, {9}});
    x.push_back({"single voxel", 2, 1, {1, 1, 1}, nearest, {1234}, {0.99, 0, 0.5}, {1234}});

    // Byte arrays.
    {
        std::vector<double> cells;
        for (int m = 0; m < 8; ++m)
            for (int k = 0; k < 16; ++k) cells.push_back(30 * m + k);
        // Channel k is 30 * m + k in voxel m, and the mean of m over 0 to 7 is 3.5, so channel k
        // comes out as 105 + k.
        x.push_back({"16 bytes cube", 1, 16, cube2, all, cells, {1, 1, 1}, Sequence(16, 105, 1)});
        std::vector<double> staged(8 * 16, 0.0), want(16, 0.0);
        for (int m = 0; m < 8; ++m) staged[m * 16 + 15] = 200;
        // A single 1 among eight voxels survives all three stages, as each halves it to 0.5 and
        // rounds back up to 1; a single final rounding of 0.125 would give 0. Channel 15 is 200
        // throughout and must stay so.
        staged[1 * 16 + 0] = 1;
        want[0] = 1, want[15] = 200;
        x.push_back({"16 bytes rounding per stage", 1, 16, cube2, all, staged, {1, 1, 1}, want});
    }
    // Only the first and the last checked channel, 0 and 10, carry data; the nine between must
    // stay zero. At 1.25 the weights are 0.25 and 0.75: channel 0 gives 7.5, rounded to 8, and
    // channel 10 gives 25 + 150 = 175.
    for (auto [c, v0, v10] : std::vector<std::tuple<double, double, double>>{
             {1.25, 8, 175}, {1.5, 10, 200}, {2.0, 15, 125}, {2.5, 20, 50}}) {
        std::vector<std::vector<double>> ch(11, std::vector<double>(3, 0.0));
        ch[0] = {0, 10, 20}, ch[10] = {100, 200, 50};
        std::vector<double> want(11, 0.0);
        want[0] = v0, want[10] = v10;
        x.push_back({"11 bytes row", 1, 11, row3, linearX, ByChannel(ch), {c, 0.5, 0.5}, want});
    }
    // The channels move in opposite directions past the end: 40 + 0.25 * 20 = 45, while 0 - 0.25 *
    // 100 = -25 saturates to 0.
    x.push_back(
        {"2 bytes extrapolated high", 1, 2, row3, linearX, {10, 200, 20, 100, 40, 0}, {2.75, 0.5, 0.5}, {45, 0}});
    x.push_back({"2 bytes extrapolated low", 1, 2, row2, linearX, {10, 200, 50, 100}, {0.25, 0.5, 0.5}, {0, 225}});
    // One element saturates at both ends at once: 382.5 becomes 255, -127.5 becomes 0, and the
    // constant third channel keeps its 7.
    x.push_back({"3 bytes saturated 0", 1, 3, row2, linearX, {255, 0, 7, 0, 255, 7}, {0, 0.5, 0.5}, {255, 0, 7}});
    x.push_back({"3 bytes saturated 2", 1, 3, row2, linearX, {255, 0, 7, 0, 255, 7}, {2, 0.5, 0.5}, {0, 255, 7}});
    for (auto [c, a, b] : std::vector<std::tuple<double, double, double>>{
             {0.49, 1, 9}, {2.0, 3, 7}, {3.9, 4, 6}, {7.0, 4, 6}, {-1.0, 1, 9}})
        x.push_back({"2 bytes nearest", 1, 2, row4, nearest, {1, 9, 2, 8, 3, 7, 4, 6}, {c, 0.5, 0.5}, {a, b}});
    // The point falls in voxel (1, 0, 1), number 1 + 2 * (0 + 2 * 1) = 5, whose 13 channels start
    // at 5 * 13 = 65.
    x.push_back({"13 bytes nearest", 1, 13, cube2, nearest, Sequence(104, 0, 1), {1.7, 0.2, 1.1}, Sequence(13, 65, 1)});

    // 16-bit arrays.
    for (auto [c, v] : std::vector<std::pair<double, double>>{{0, 50}, {2, 250}, {4, 450}, {-1, 0}})
        x.push_back({"2 shorts row", 2, 2, row4, linearX, {100, 1, 200, 1, 300, 1, 400, 1}, {c, 0.5, 0.5}, {v, 1}});
    // 65500 + 0.5 * 500 = 65750 is above the 16-bit range and stops at 65535.
    x.push_back({"2 shorts saturated", 2, 2, row2, linearX, {65000, 3, 65500, 3}, {2, 0.5, 0.5}, {65535, 3}});
    x.push_back({"2 shorts boundary mean", 2, 2, row2, linearX, {1, 5, 2, 5}, {1, 0.5, 0.5}, {2, 5}});
    for (auto [c, v] : std::vector<std::pair<double, double>>{{-3, 10}, {11, 40}, {2.0, 30}, {1.75, 20}})
        x.push_back(
            {"2 shorts nearest", 2, 2, row4, nearest, {10, 1, 20, 2, 30, 3, 40, 4}, {c, 0.5, 0.5}, {v, v / 10}});
    {
        std::vector<double> cells;
        for (int m = 0; m < 24; ++m) cells.insert(cells.end(), {double(m), double(100 + m)});
        // Voxel (2, 0, 1) is number 2 + 4 * (0 + 3 * 1) = 14.
        x.push_back({"2 shorts nearest 4x3x2", 2, 2, {4, 3, 2}, nearest, cells, {2.0, -3, 9.9}, {14, 114}});
        x.push_back({"2 floats nearest 4x3x2", 4, 2, {4, 3, 2}, nearest, cells, {2.0, -3, 9.9}, {14, 114}});
    }
    x.push_back(
        {"2 shorts rounding per stage", 2, 2, {2, 2, 1}, {1, 1, 0}, {0, 9, 1, 9, 0, 9, 0, 9}, {1, 1, 0.5}, {1, 9}});

    // Float arrays.
    const std::vector<double> floats = {10, 1, 20, 2, 40, 4, 80, 8};
    // The ends are extrapolated without a limit: at 5 the result is 80 + 1.5 * (80 - 40) = 140,
    // and at -1 it is 10 - 1.5 * 10 = -5.
    for (auto [c, a, b] : std::vector<std::tuple<double, double, double>>{{0.5, 10, 1},
                                                                          {1, 15, 1.5},
                                                                          {2, 30, 3},
                                                                          {2.25, 35, 3.5},
                                                                          {2.5, 40, 4},
                                                                          {2.75, 50, 5},
                                                                          {3.5, 80, 8},
                                                                          {0.25, 7.5, 0.75},
                                                                          {0, 5, 0.5},
                                                                          {-1, -5, -0.5},
                                                                          {3.75, 90, 9},
                                                                          {5, 140, 14}})
        x.push_back({"2 floats row", 4, 2, row4, linearX, floats, {c, 0.5, 0.5}, {a, b}});
    x.push_back({"2 floats row off axis", 4, 2, row4, linearX, floats, {1.25, -3, 7}, {17.5, 1.75}});
    for (auto [c, v] : std::vector<std::pair<double, double>>{{0, 50}, {1, 150}, {2, 250}, {4, 450}, {-1, -50}})
        x.push_back(
            {"2 floats 100..400", 4, 2, row4, linearX, {100, 0, 200, 0, 300, 0, 400, 0}, {c, 0.5, 0.5}, {v, 0}});
    x.push_back({"2 floats boundary mean", 4, 2, row2, linearX, {1, 0, 2, 0}, {1, 0.5, 0.5}, {1.5, 0}});
    for (auto [c, a, b] : std::vector<std::tuple<double, double, double>>{{-2, 10, 1},
                                                                          {0, 10, 1},
                                                                          {0.49, 10, 1},
                                                                          {0.99, 10, 1},
                                                                          {1, 20, 2},
                                                                          {1.7, 20, 2},
                                                                          {3.49, 80, 8},
                                                                          {3.5, 80, 8},
                                                                          {3.9, 80, 8},
                                                                          {10, 80, 8}})
        x.push_back({"2 floats nearest", 4, 2, row4, nearest, floats, {c, 0.5, 0.5}, {a, b}});
    {
        std::vector<double> cells;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    cells.insert(cells.end(), {double(i + 2 * j + 4 * k), 10.0 * (i + 2 * j + 4 * k)});
        // The cells are linear in the voxel indices, so the result is (x - 0.5) + 2 * (y - 0.5) +
        // 4 * (z - 0.5), also outside the centres. For (1.25, 0.75, 1.5) that is 0.75 + 0.5 + 4 =
        // 5.25.
        for (auto [p, a] : std::vector<std::pair<ON_3dPoint, double>>{{{0.5, 0.5, 0.5}, 0},
                                                                      {{1.5, 1.5, 1.5}, 7},
                                                                      {{1, 1, 1}, 3.5},
                                                                      {{1.25, 0.75, 1.5}, 5.25},
                                                                      {{0, 0, 0}, -3.5},
                                                                      {{2, 2, 2}, 10.5}})
            x.push_back({"2 floats cube", 4, 2, cube2, all, cells, p, {a, 10 * a}});
    }
    // The x stage is rounded to float before the y stage uses it. Its 0.1 becomes the float just
    // above 0.1, and 0.3 times that rounds to the float after 0.03f, whereas 0.1 * 0.3 in double
    // would round to 0.03f itself.
    x.push_back({"2 floats rounding per stage",
                 4,
                 2,
                 {2, 2, 1},
                 {1, 1, 0},
                 {0, 0, 0, 0, 0, 0, 1, 0},
                 {0.6, 0.8, 0.5},
                 {std::nextafter(0.03f, 1.0f), 0}});
    const std::vector<double> special = {10, 1, kNaN, kInf, 40, 4, 80, 8};
    // At the centre of voxel 0 the second voxel has weight 0 but still enters the sum, and 0 * NaN
    // and 0 * infinity are both NaN. Skipping a zero weight would change this result.
    x.push_back({"2 floats NaN at a centre", 4, 2, row4, linearX, special, {0.5, 0.5, 0.5}, {kNaN, kNaN}});
    // The centre of voxel 2 pairs it with voxel 3, not with voxel 1, so the NaN stays out of the
    // sum.
    x.push_back({"2 floats past the NaN", 4, 2, row4, linearX, special, {2.5, 0.5, 0.5}, {40, 4}});
    x.push_back({"2 floats between 3 and 4", 4, 2, row4, linearX, special, {3, 0.5, 0.5}, {60, 6}});
    x.push_back({"2 floats last centre", 4, 2, row4, linearX, special, {3.5, 0.5, 0.5}, {80, 8}});
    x.push_back({"float infinity weighted", 4, 1, row2, linearX, {kInf, 1}, {0.75, 0.5, 0.5}, {kInf}});
    // The infinity has weight -0.5 here, so its sign flips.
    x.push_back({"float infinity extrapolated", 4, 1, row2, linearX, {kInf, 1}, {2, 0.5, 0.5}, {-kInf}});
    // Nearest must hand over -0.0 as it is; SameBits would reject +0.0.
    x.push_back({"2 floats nearest copies bits", 4, 2, row2, nearest, {-0.0, 1, 2, 3}, {0.2, 0.5, 0.5}, {-0.0, 1}});
    return x;
}

// Stricter than ==, since zeros of different sign differ, and looser in that two NaNs match
// whatever their bits.
template <class T>
bool SameBits(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Copies the table's doubles into a typed volume, samples one point and compares channel by
// channel. The volume is a local that outlives the kernel, which is given only a pointer to it. A
// failed ASSERT leaves this function alone, so the remaining examples still run.
template <class T, std::size_t N>
void RunExample(const Example& ex)
{
    using E = VoxelElement<T, N>;
    using Traits = detail::VoxelElementTraits<E>;
    std::vector<E> volume(ex.extents[0] * ex.extents[1] * ex.extents[2]);
    ASSERT_EQ(ex.cells.size(), volume.size() * N) << ex.name;
    for (std::size_t m = 0; m < volume.size(); ++m)
        for (std::size_t k = 0; k < N; ++k) Traits::Channels(volume[m])[k] = static_cast<T>(ex.cells[m * N + k]);
    const E got = KyVoxelTest::MakeKernel<E>(ex.modes, volume.data(), ex.extents)->Sample(ex.point);
    ASSERT_EQ(ex.expected.size(), N) << ex.name;
    for (std::size_t k = 0; k < N; ++k)
        EXPECT_TRUE(SameBits(Traits::Channels(got)[k], static_cast<T>(ex.expected[k])))
            << ex.name << " at (" << ex.point.x << ", " << ex.point.y << ", " << ex.point.z << ") channel " << k << ": "
            << double(Traits::Channels(got)[k]) << ", expected " << ex.expected[k];
}

// Only the kinds the table uses, to keep this file light.
template <class... Kinds>
bool RunForKind(const Example& ex)
{
    // The fold stops at the first kind that matches, and the comma yields true even if the
    // example's checks failed. False therefore means just that no listed kind fits.
    return ((sizeof(typename Kinds::value_type) == std::size_t(ex.valueSize) && Kinds::channels == ex.channels &&
             (RunExample<typename Kinds::value_type, Kinds::channels>(ex), true)) ||
            ...);
}

}  // namespace

TEST(VoxelInterpolator, WorkedExamples)
{
    using namespace KyVoxelTest;
    for (const Example& ex : Examples()) {
        // An example with a new type or channel count needs its kind added to this list; otherwise
        // the check below reports it by name instead of passing over it.
        const bool ran =
            RunForKind<VoxelKind<unsigned char, 1>, VoxelKind<unsigned short, 1>, VoxelKind<float, 1>,
                       VoxelKind<unsigned char, 2>, VoxelKind<unsigned char, 3>, VoxelKind<unsigned char, 11>,
                       VoxelKind<unsigned char, 13>, VoxelKind<unsigned char, 16>, VoxelKind<unsigned short, 2>,
                       VoxelKind<float, 2>>(ex);
        EXPECT_TRUE(ran) << ex.name;
    }
}

TEST(OneAxisVoxelInterpolator, LinesOfVolumesAndBuffers)
{
    using detail::OneAxisVoxelInterpolator;
    const unsigned char bytes[] = {10, 21, 40};
    const OneAxisVoxelInterpolator<unsigned char, unsigned char, 1> line(bytes, 0, {3, 1, 1});
    // The limit is the last centre, 3 - 0.5.
    EXPECT_EQ(line.limit, 2.5);
    for (auto [c, v] : std::vector<std::pair<double, int>>{
             {0.5, 10}, {1.0, 16}, {1.25, 18}, {1.75, 26}, {2.5, 40}, {0.0, 5}, {3.0, 50}, {kNaN, 0}})
        EXPECT_EQ(line.Sample(c), v) << c;

    // A z line of a 4 x 3 x 2 volume through x = 1, y = 2: elements 9 and 21.
    std::vector<unsigned short> volume(24, 0);
    // Element 10 is the x neighbour of element 9 and not on the z line, so a wrong stride would
    // pull its large value into the result.
    volume[9] = 100, volume[21] = 300, volume[10] = 60000;
    // The pointer names the line's first voxel, 1 + 4 * 2 = 9, and the next one along z lies 4 * 3
    // = 12 elements on.
    const OneAxisVoxelInterpolator<unsigned short, unsigned short, 1> zline(&volume[9], 2, {4, 3, 2});
    EXPECT_EQ(zline.stride_y, 4u);
    EXPECT_EQ(zline.stride_z, 12u);
    EXPECT_EQ(zline.limit, 1.5);
    EXPECT_EQ(zline.Sample(1.0), 200);
    EXPECT_EQ(zline.Sample(-3.0), 0);  // 4.5 * 100 - 3.5 * 300 saturates
    const OneAxisVoxelInterpolator<unsigned short, unsigned short, 1> yline(&volume[1], 1, {4, 3, 2});
    // Written after yline was built: the line reads the volume when it samples, giving (0 + 1000)
    // / 2 = 500.
    volume[5] = 1000;
    EXPECT_EQ(yline.Sample(1.0), 500);

    // At a centre the partner still enters with weight 0.
    const float floats[] = {1.0f, std::nanf(""), 3.0f};
    const OneAxisVoxelInterpolator<float, float, 1> fline(floats, 0, {3, 1, 1});
    EXPECT_TRUE(std::isnan(fline.Sample(0.5)));
    EXPECT_TRUE(std::isnan(fline.Sample(kNaN)));

    const double doubles[] = {0.1, 0.7};
    const OneAxisVoxelInterpolator<double, double, 1> dline(doubles, 2, {1, 1, 2});
    // The weights are spelled out in the expected value because the comparison is exact, and
    // another arrangement of the same sum could differ in its last bit.
    EXPECT_EQ(dline.Sample(0.75), (1.0 - 0.25) * 0.1 + 0.25 * 0.7);

    // Lines the callers never build: one sample gives it, none or an axis above 2 a zero element.
    array<unsigned char, 3> cells[2];
    cells[0][0] = 5, cells[0][1] = 6, cells[0][2] = 7;
    const OneAxisVoxelInterpolator<array<unsigned char, 3>, array<unsigned char, 3>, 1> one(cells, 0, {1, 4, 4});
    for (double c : {-5.0, 0.5, 9.0, kNaN}) EXPECT_EQ(one.Sample(c)[2], 7);
    const OneAxisVoxelInterpolator<array<unsigned char, 3>, array<unsigned char, 3>, 1> none(cells, 1, {2, 0, 4});
    const OneAxisVoxelInterpolator<array<unsigned char, 3>, array<unsigned char, 3>, 1> badAxis(cells, 3, {2, 2, 2});
    for (double c : {0.5, 1.0}) {
        EXPECT_EQ(none.Sample(c)[0], 0);
        EXPECT_EQ(badAxis.Sample(c)[1], 0);
    }
}
