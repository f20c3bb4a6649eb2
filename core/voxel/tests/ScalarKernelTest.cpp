// The single-channel mixed-mode kernels: worked values, and every (source, result, modes) kernel
// against a reference built here from the one-axis rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ScalarKernelTestSupport.h"

using namespace KyVoxelTest;

namespace {

enum class Source { Byte, Short, Float };

// Modes are listed x, y, z: 0 takes the nearest voxel, 1 is linear, 2 is a natural spline. Voxel i
// has its centre at i + 0.5, so x = 2.0 lies midway between voxels 1 and 2.
struct Worked {
    const char* what;
    Source source;
    std::array<std::size_t, 3> extents;
    std::vector<double> voxels;
    std::array<int, 3> modes;
    ON_3dPoint point;
    double value;      // double result
    double tolerance;  // 0: exact
    int label;         // 16-bit result, -1 when not checked
};

template <class T>
void CheckWorked(const Worked& w)
{
    // The kernel is given a raw pointer, so the cast voxels have to stay alive until both samples
    // have been taken.
    const auto voxels = CastVoxels<T>(w.voxels);
    const double value = MakeScalarKernel<T, double>(w.modes, voxels.data(), w.extents)->Sample(w.point);
    if (w.tolerance == 0.0) {
        EXPECT_EQ(value, w.value) << w.what;
    } else {
        EXPECT_NEAR(value, w.value, w.tolerance) << w.what;
    }
    if (w.label >= 0) {
        EXPECT_EQ((MakeScalarKernel<T, unsigned short>(w.modes, voxels.data(), w.extents)->Sample(w.point)), w.label)
            << w.what;
    }
}

}  // namespace

TEST(ScalarKernel, WorkedValues)
{
    // At x = 2.0 the second derivatives at voxels 1 and 2 are -6/11 and 24/11 times 255, so the
    // spline dips to -9/88 * 255 = -2295/88 and the 16-bit result saturates to 0. At x = 4.0 it
    // overshoots by the same amount above 255, giving 281.08 and the label 281.
    const std::vector<double> step = {0, 0, 0, 255, 255, 255};
    // On x the spline runs through the whole row and gives 6.0096. On y or z it sees four voxels:
    // at 3.0 these are 1 to 4, with values 0, 0, 10, 0 and inner second derivatives 24 and -36, so
    // the result is 5 + 0.75 = 5.75.
    const std::vector<double> spike = {0, 0, 0, 10, 0, 0, 0};
    const std::vector<double> cliff = {0, 0, 0, 65535, 65535, 65535, 65535};
    std::vector<double> ten(10, 0.0);
    ten[7] = 100;
    // The only nonzero voxel is the last. At 1.0 a y window covers voxels 0 to 3 and gives exactly
    // 0, while the row spline on x still picks up a trace of voxel 7.
    const std::vector<double> late = {0, 0, 0, 0, 0, 0, 0, 255};
    const std::vector<double> twoSevens(5, 2.7);
    // The last row shows that 16-bit kernels round after each axis: x turns 0.5 into 1, then y
    // turns the mean of 1 and 0 into 1 again, whereas rounding 0.25 once would give 0. The 2.7
    // rows show nearest truncating to 2 where linear and spline round to 3.
    const Worked table[] = {
        {"overshoot below", Source::Byte, {6, 1, 1}, step, {2, 0, 0}, {2.0, 0.5, 0.5}, -2295.0 / 88.0, 1e-12, 0},
        {"overshoot above", Source::Byte, {6, 1, 1}, step, {2, 0, 0}, {4.0, 0.5, 0.5}, 24735.0 / 88.0, 1e-12, 281},
        {"whole-row spline", Source::Short, {7, 1, 1}, spike, {2, 0, 0}, {3.0, 0.5, 0.5}, 6.0096, 5e-5, 6},
        {"windowed spline", Source::Short, {1, 7, 1}, spike, {0, 2, 0}, {0.5, 3.0, 0.5}, 5.75, 0.0, 6},
        {"windowed spline on z", Source::Float, {1, 1, 7}, spike, {0, 0, 2}, {0.5, 0.5, 3.0}, 5.75, 0.0, 6},
        {"cliff below", Source::Short, {7, 1, 1}, cliff, {2, 0, 0}, {2.25, 0.5, 0.5}, -6431.4, 0.05, 0},
        {"cliff above", Source::Short, {7, 1, 1}, cliff, {2, 0, 0}, {4.25, 0.5, 0.5}, 69052.0, 0.5, 65535},
        {"far voxel on the row", Source::Float, {10, 1, 1}, ten, {2, 0, 0}, {2.75, 0.5, 0.5}, 0.1304, 5e-5, 0},
        {"row spline sees voxel 7", Source::Byte, {8, 1, 1}, late, {2, 0, 0}, {1.0, 0.5, 0.5}, 0.03285, 1e-5, 0},
        {"window does not", Source::Byte, {1, 8, 1}, late, {0, 2, 0}, {0.5, 1.0, 0.5}, 0.0, 0.0, 0},
        {"2.7 nearest", Source::Float, {5, 1, 1}, twoSevens, {0, 0, 0}, {2.5, 0.5, 0.5}, 2.7f, 0.0, 2},
        {"2.7 linear", Source::Float, {5, 1, 1}, twoSevens, {1, 0, 0}, {2.5, 0.5, 0.5}, 2.7f, 0.0, 3},
        {"2.7 spline", Source::Float, {5, 1, 1}, twoSevens, {2, 0, 0}, {2.5, 0.5, 0.5}, 2.7f, 0.0, 3},
        {"linear beyond both ends", Source::Byte, {2, 1, 1}, {0, 255}, {1, 0, 0}, {0.0, 0.5, 0.5}, -127.5, 0.0, 0},
        {"linear extended line", Source::Byte, {2, 1, 1}, {0, 255}, {1, 0, 0}, {2.0, 0.5, 0.5}, 382.5, 0.0, 383},
        {"16-bit linear beyond the end saturates",
         Source::Short,
         {2, 1, 1},
         {0, 60000},
         {1, 0, 0},
         {2.5, 0.5, 0.5},
         120000.0,
         0.0,
         65535},
        {"float nearest below 0", Source::Float, {2, 1, 1}, {-1.0, 5}, {0, 0, 0}, {0.5, 0.5, 0.5}, -1.0, 0.0, 0},
        {"float nearest above the top",
         Source::Float,
         {2, 1, 1},
         {70000.5, 5},
         {0, 0, 0},
         {0.5, 0.5, 0.5},
         70000.5,
         0.0,
         65535},
        {"rounding per stage", Source::Byte, {2, 2, 1}, {0, 1, 0, 0}, {1, 1, 0}, {1.0, 1.0, 0.5}, 0.25, 0.0, 1},
    };
    for (const Worked& w : table) {
        switch (w.source) {
            case Source::Byte:
                CheckWorked<unsigned char>(w);
                break;
            case Source::Short:
                CheckWorked<unsigned short>(w);
                break;
            case Source::Float:
                CheckWorked<float>(w);
                break;
        }
    }
}

TEST(ScalarKernel, FloatNaNNearestIsZero)
{
    // A NaN has no 16-bit value and must be stored as 0, whether it is taken directly or spreads
    // through a linear blend with the 7. A double result keeps the NaN.
    const float voxels[2] = {std::nanf(""), 7.0f};
    EXPECT_EQ((MakeScalarKernel<float, unsigned short>({0, 0, 0}, voxels, {2, 1, 1})->Sample({0.2, 0.5, 0.5})), 0);
    EXPECT_EQ((MakeScalarKernel<float, unsigned short>({1, 0, 0}, voxels, {2, 1, 1})->Sample({0.2, 0.5, 0.5})), 0);
    EXPECT_TRUE(std::isnan(MakeScalarKernel<float, double>({0, 0, 0}, voxels, {2, 1, 1})->Sample({0.2, 0.5, 0.5})));
}

namespace {

// ---- The reference: the one-axis rules of the kernels, written out again. ----

struct LinearRule {
    // The value is (1 - t) * y[i] + t * y[other], where i is the voxel holding the coordinate and
    // other its neighbour on the nearer side. Between the outer centres t runs from 0 to 0.5;
    // beyond them it is negative, which extends the end line.
    int i, other;
    double t;
};

// Needs n of at least 2, since both end cases name a second voxel. For {0, 255} at c = 2.0 the
// limit is 1.5, so t = -0.5 and the value is 1.5 * 255 = 382.5.
LinearRule ReferenceLinear(double c, int n)
{
    const double limit = n - 0.5;
    if (c < 0.5) return {0, 1, c - 0.5};
    if (c >= limit) return {n - 1, n - 2, limit - c};
    const int i = int(std::floor(c));
    // std::round takes halves away from zero, so c = 0.5 gives d = -0.5 and neighbour 1. Rounding
    // to even would give neighbour -1, read outside the row even though its weight is 0.
    const double d = c - std::round(c);
    return {i, d < 0 ? i + 1 : i - 1, 0.5 - std::fabs(d)};
}

// Natural spline second derivatives by a Thomas solve of M[i-1] + 4 M[i] + M[i+1] = 6 D2[i].
std::vector<double> ReferenceCurvature(const std::vector<double>& y)
{
    // Both end entries of m stay 0, which is the natural end condition. For 0, 0, 10, 0 the
    // forward pass gives d[1] = 15 and d[2] = -36, and the backward pass gives m[2] = -36 and m[1]
    // = 15 + 36/4 = 24.
    const std::size_t n = y.size();
    std::vector<double> c(n, 0.0), d(n, 0.0), m(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double denominator = 4.0 - (i > 1 ? c[i - 1] : 0.0);
        c[i] = 1.0 / denominator;
        d[i] = (6.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]) - (i > 1 ? d[i - 1] : 0.0)) / denominator;
    }
    // The index is unsigned: with one value n - 2 wraps to a huge number, and the n >= 3 test is
    // what keeps the loop from running.
    for (std::size_t i = n - 2; i >= 1 && n >= 3; --i) m[i] = d[i] - c[i] * m[i + 1];
    return m;
}

// nearTie is set but never cleared, so each sample needs a Reference of its own.
struct Reference {
    bool sixteenBit;
    bool nearTie = false;  // a 16-bit stage lay close to a rounding tie

    double Store(double v)
    {
        if (!sixteenBit) return v;
        // Written as a negated comparison so that NaN also ends up as 0.
        if (!(v >= 0.0)) return 0.0;
        if (v > 65535.0) return 65535.0;
        // The kernel may reach the same value by a different order of operations, and near a half
        // the last bits decide which way it rounds. Such samples are flagged here and left out of
        // the 16-bit comparison.
        if (std::fabs(v - std::floor(v) - 0.5) < 1e-6) nearTie = true;
        return std::floor(v + 0.5);
    }
    double Line(const std::vector<double>& y, int mode, double c)
    {
        const int n = int(y.size());
        if (mode == 0) return y[std::size_t(std::clamp(int(std::floor(c)), 0, n - 1))];
        const LinearRule r = ReferenceLinear(c, n);
        double v = (1 - r.t) * y[r.i] + r.t * y[r.other];
        if (mode == 2) {
            // The cubic term vanishes at a voxel centre, where t = 0 and s = 1, so the spline
            // passes through the voxels. The formula is symmetric in the two voxels, so it does
            // not matter on which side the neighbour lies.
            const auto m = ReferenceCurvature(y);
            const double s = 1 - r.t;
            v += ((r.t * r.t * r.t - r.t) * m[r.other] + (s * s * s - s) * m[r.i]) / 6.0;
        }
        return Store(v);
    }
};

// Window of a y or z axis: first tap and count.
std::pair<int, int> ReferenceWindow(int mode, double c, int n)
{
    // A window is shifted inwards at the borders rather than shortened, so n must be at least the
    // tap count or the clamp has an inverted range. For a spline at c = 3.7 with n = 8, first is
    // floor(3.2) - 1 = 2 and the taps are 2 to 5.
    const int taps = mode == 0 ? 1 : mode == 1 ? 2 : 4;
    const int first = mode == 0 ? int(std::floor(c)) : int(std::floor(c - 0.5)) - (mode == 2 ? 1 : 0);
    return {std::clamp(first, 0, n - taps), taps};
}

// Reduces x first, then y, then z, and stores after each interpolated stage. The order matters for
// 16-bit results, because each stage works on the rounded values of the one before.
template <class T>
double ReferenceSample(const std::vector<T>& v, const std::array<std::size_t, 3>& e, const std::array<int, 3>& modes,
                       const ON_3dPoint& p, Reference& ref)
{
    const int nx = int(e[0]), ny = int(e[1]), nz = int(e[2]);
    const auto [by, wy] = ReferenceWindow(modes[1], p.y, ny);
    const auto [bz, wz] = ReferenceWindow(modes[2], p.z, nz);
    std::vector<double> stageY;
    for (int k = 0; k < wz; ++k) {
        std::vector<double> stageX;
        for (int j = 0; j < wy; ++j) {
            std::vector<double> row;
            for (int i = 0; i < nx; ++i) row.push_back(double(v[std::size_t(i + nx * ((by + j) + ny * (bz + k)))]));
            if (modes[0] == 0) {
                const double voxel = row[std::size_t(std::clamp(int(std::floor(p.x)), 0, nx - 1))];
                // A float voxel becomes a 16-bit value by truncation.
                stageX.push_back(
                    ref.sixteenBit ? (std::is_floating_point_v<T> ? std::floor(std::clamp(voxel, 0.0, 65535.0)) : voxel)
                                   : voxel);
            } else {
                stageX.push_back(ref.Line(row, modes[0], p.x));
            }
        }
        // Subtracting the first tap makes the coordinate relative to the window, so 3.7 with first
        // tap 2 becomes 1.7. A single tap is passed on as it is, having been converted in the x
        // stage.
        stageY.push_back(wy == 1 ? stageX[0] : ref.Line(stageX, modes[1], p.y - by));
    }
    return wz == 1 ? stageY[0] : ref.Line(stageY, modes[2], p.z - bz);
}

template <class T>
std::vector<T> RandomVoxels(std::mt19937& random, std::size_t count)
{
    std::vector<T> v(count);
    if constexpr (std::is_floating_point_v<T>) {
        // The range goes past both ends of 16 bits, so random float volumes also exercise
        // saturation.
        std::uniform_real_distribution<float> d(-2000.0f, 68000.0f);
        for (auto& x : v) x = d(random);
    } else {
        // Drawn as int because the standard distribution is not defined for character types.
        std::uniform_int_distribution<int> d(0, std::numeric_limits<T>::max());
        for (auto& x : v) x = static_cast<T>(d(random));
    }
    return v;
}

std::vector<double> Coordinates(std::mt19937& random, std::size_t n)
{
    // Besides random positions this lists the outer voxel centres, both volume faces, an inner
    // voxel centre and points well outside, where linear and spline extrapolate. Braced lists
    // evaluate left to right, which keeps the random draws in a fixed order.
    std::uniform_real_distribution<double> inside(0.0, double(n));
    return {inside(random), inside(random),  0.5, double(n) - 0.5, 0.0, double(n), 1.5 + std::floor(inside(random) / 2),
            -2.25,          double(n) + 1.75};
}

template <class T, class C>
void CheckAgainstReference(bool allTriples)
{
    std::mt19937 random(20261217u + sizeof(T) * 7 + sizeof(C));
    for (int modesIndex = 0; modesIndex < 27; ++modesIndex) {
        const std::array<int, 3> modes = {modesIndex / 9, modesIndex / 3 % 3, modesIndex % 3};
        if (!allTriples && modes[0] != 2 && modes[1] != 2 && modes[2] != 2) continue;
        for (int volume = 0; volume < 3; ++volume) {
            // At least 5 voxels per axis leave room for the four taps of a spline window.
            std::uniform_int_distribution<std::size_t> extent(5, 9);
            const std::array<std::size_t, 3> e = {extent(random), extent(random), extent(random)};
            const auto v = RandomVoxels<T>(random, e[0] * e[1] * e[2]);
            double lo = double(v[0]), hi = lo;
            // The value range scales the tolerance for double results, since rounding errors grow
            // with the size of the voxels.
            for (T x : v) lo = std::min(lo, double(x)), hi = std::max(hi, double(x));
            const auto kernel = MakeScalarKernel<T, C>(modes, v.data(), e);
            const auto xs = Coordinates(random, e[0]), ys = Coordinates(random, e[1]), zs = Coordinates(random, e[2]);
            for (std::size_t a = 0; a < xs.size(); ++a)
                for (std::size_t b = 0; b < ys.size(); b += 2) {
                    // The indices are mixed so that the three axes meet in varied combinations: 9
                    // x positions times 5 steps of b make 45 points per volume, not all 729.
                    const ON_3dPoint p(xs[a], ys[(a + b) % ys.size()], zs[(a * 3 + b) % zs.size()]);
                    Reference ref{std::is_same_v<C, unsigned short>};
                    const double expected = ReferenceSample(v, e, modes, p, ref);
                    const double got = double(kernel->Sample(p));
                    const std::string where = "modes " + std::to_string(modesIndex) + " at (" + std::to_string(p.x) +
                                              ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
                    if constexpr (std::is_same_v<C, double>) {
                        ASSERT_NEAR(got, expected, 1e-12 * (hi - lo)) << where;
                    } else if (!ref.nearTie) {
                        ASSERT_EQ(got, expected) << where;
                    }
                }
        }
    }
}

}  // namespace

TEST(ScalarKernel, MatchesOneAxisRulesByteSource)
{
    CheckAgainstReference<unsigned char, double>(true);
    CheckAgainstReference<unsigned char, unsigned short>(true);
}

TEST(ScalarKernel, MatchesOneAxisRulesShortSource)
{
    CheckAgainstReference<unsigned short, double>(true);
    // The triples without a spline axis are the multi-channel family's and follow the same rules.
    CheckAgainstReference<unsigned short, unsigned short>(true);
}

TEST(ScalarKernel, MatchesOneAxisRulesFloatSource)
{
    CheckAgainstReference<float, double>(true);
    CheckAgainstReference<float, unsigned short>(true);
}

// A voxel outside the y and z windows never matters; any voxel of a row matters to an x spline.
TEST(ScalarKernel, WindowsAndWholeRows)
{
    const std::array<std::size_t, 3> e = {9, 8, 7};
    std::mt19937 random(7);
    auto v = RandomVoxels<unsigned short>(random, e[0] * e[1] * e[2]);
    const ON_3dPoint p(4.3, 3.7, 2.2);  // y window 2..5, z window 0..3
    for (int mx : {0, 1, 2}) {
        // Built once, before any voxel is changed: the test relies on the kernel reading the array
        // through its pointer at each Sample.
        const auto kernel = MakeScalarKernel<unsigned short, double>({mx, 2, 2}, v.data(), e);
        const double before = kernel->Sample(p);
        for (std::size_t y = 0; y < e[1]; ++y)
            for (std::size_t z = 0; z < e[2]; ++z) {
                const bool inWindow = y >= 2 && y <= 5 && z <= 3;
                unsigned short& cell = v[0 + e[0] * (y + e[1] * z)];
                const unsigned short kept = cell;
                // XOR with a nonzero constant always yields a different value that still fits 16
                // bits.
                cell = static_cast<unsigned short>(kept ^ 0x5a5a);
                const double after = kernel->Sample(p);
                // Voxel x = 0 lies far from x = 4.3: only the whole-row spline reads it.
                if (inWindow && mx == 2) {
                    EXPECT_NE(after, before) << y << " " << z;
                } else {
                    // Exact equality is meant: a voxel that is not read cannot alter even the last
                    // bit.
                    EXPECT_EQ(after, before) << y << " " << z;
                }
                // Restored so that each pass differs from the state behind before in a single
                // voxel.
                cell = kept;
            }
    }
}
