// The natural cubic spline along one line: solver, evaluator and the one-axis spline object.
#include <gtest/gtest.h>
#include <kyvoxel/VoxelSpline.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Ky::detail;

namespace {

// Builds a spline over the samples as an x line of extents (n, 1, 1) and returns a copy of its
// second derivatives, so the result outlives the local spline.
template <class T>
std::vector<double> SecondDerivatives(const std::vector<T>& line)
{
    const OneAxisVoxelInterpolator<T, double, 2> spline(line.data(), 0, {line.size(), 1, 1});
    return spline.second_derivatives;
}

// Compares representations, not values: 0.0 and -0.0 differ here although == holds them equal, and
// a NaN matches a NaN of the same bits.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Sample i has its centre at i + 0.5, so 0.5 and 2.5 are centres and 1.0 lies midway between two.
// The list also reaches before the first centre and past the end of a nine-sample line.
const double kCoordinates[] = {-3.0, -0.25, 0.0, 0.25, 0.5, 0.75, 1.0,  1.5, 2.0,
                               2.49, 2.5,   3.1, 4.0,  4.5, 5.0,  7.25, 9.5, 12.0};

}  // namespace

TEST(Spline, ShortLinesHaveNoCurvature)
{
    EXPECT_EQ(SecondDerivatives<double>({4.0}), std::vector<double>{0.0});
    EXPECT_EQ(SecondDerivatives<double>({4.0, 9.0}), std::vector<double>({0.0, 0.0}));
    // 1.5 times the second difference -2 in the middle of three samples.
    EXPECT_EQ(SecondDerivatives<unsigned char>({0, 1, 0}), std::vector<double>({0.0, -3.0, 0.0}));

    // Two samples: the linear rule; one sample: that sample everywhere.
    const std::vector<unsigned short> two = {10, 20};
    const OneAxisVoxelInterpolator<unsigned short, double, 2> spline2(two.data(), 0, {2, 1, 1});
    // The centres are 0.5 and 1.5, so 0.25 gives 10 - 0.25 * 10 = 7.5 and 2.5 gives 10 + 2 * 10 =
    // 30: the line continues beyond its ends and is not clamped.
    EXPECT_DOUBLE_EQ(spline2.Sample(0.25), 7.5);
    EXPECT_DOUBLE_EQ(spline2.Sample(2.5), 30.0);
    const float one = 42.5f;
    const OneAxisVoxelInterpolator<float, double, 2> spline1(&one, 2, {1, 1, 1});
    // NaN must give 42.5 as well, so x may not enter the arithmetic when there is a single sample.
    for (double x : {-7.0, 0.0, 0.5, 0.9, 3.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(spline1.Sample(x), 42.5) << x;
    const OneAxisVoxelInterpolator<float, unsigned short, 2> spline1u(&one, 1, {1, 1, 1});
    EXPECT_EQ(spline1u.Sample(8.0), 43);
}

TEST(Spline, ValuesAtCentresAndBeyond)
{
    const std::vector<double> line = {10, 20, 30};
    const OneAxisVoxelInterpolator<double, double, 2> spline(line.data(), 0, {3, 1, 1});
    EXPECT_DOUBLE_EQ(spline.Sample(0.25), 7.5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(spline.Sample(i + 0.5), line[i]);

    // Along z of a 2 x 1 x 4 block: every second element.
    const std::vector<float> block = {0, 9, 1, 9, 0, 9, 5, 9};
    // The samples are elements 0, 2, 4 and 6, that is 0, 1, 0, 5. The nines belong to the
    // neighbouring column, so a stride of 1 would show at once.
    const OneAxisVoxelInterpolator<float, double, 2> alongZ(block.data(), 2, {2, 1, 4});
    EXPECT_EQ(alongZ.stride_z, 2u);
    const std::vector<float> line4 = {0, 1, 0, 5};
    const OneAxisVoxelInterpolator<float, double, 2> direct(line4.data(), 0, {4, 1, 1});
    for (double x : kCoordinates) EXPECT_EQ(alongZ.Sample(x), direct.Sample(x)) << x;
    EXPECT_EQ(alongZ.second_derivatives, direct.second_derivatives);
}

TEST(Spline, SixteenBitResultsSaturateAndRoundHalfAway)
{
    // The comments give the linear value before conversion, such as 0 + (0.42 - 0.5) * 5 = -0.4.
    // The 2.5 case tells half away from zero (3) from half to even (2).
    struct Case {
        unsigned short a, b;
        double x;
        unsigned short expected;
    } cases[] = {
        {0, 5, 0.42, 0},             // -0.4
        {65535, 65534, 0.3, 65535},  // 65535.2
        {2, 3, 1.0, 3},              // 2.5
        {3, 4, 1.0, 4},              // 3.5
        {0, 60000, 4.0, 65535},      // far beyond the last centre
    };
    for (const Case& c : cases) {
        const unsigned short line[2] = {c.a, c.b};
        const OneAxisVoxelInterpolator<unsigned short, unsigned short, 2> spline(line, 0, {2, 1, 1});
        EXPECT_EQ(spline.Sample(c.x), c.expected) << c.a << " " << c.b << " at " << c.x;
    }
}

// An integer ramp has no curvature: every kind of sample gives the linear rule bit for bit.
template <class T>
void ExpectRampIsLinear()
{
    for (std::size_t n = 2; n <= 9; ++n) {
        std::vector<T> ramp;
        std::vector<double> wide;
        for (std::size_t i = 0; i < n; ++i) {
            // The largest value is 3 + 7 * 8 = 59, so the ramp is exact in every sample type,
            // unsigned char included.
            ramp.push_back(static_cast<T>(3 + 7 * i));
            wide.push_back(3.0 + 7.0 * double(i));
        }
        const OneAxisVoxelInterpolator<T, double, 2> spline(ramp.data(), 0, {n, 1, 1});
        // The reference: last template argument 1 instead of 2, over doubles that hold the same
        // values as the ramp.
        const OneAxisVoxelInterpolator<double, double, 1> linear(wide.data(), 0, {n, 1, 1});
        for (double s : spline.second_derivatives) EXPECT_EQ(s, 0.0);
        for (double x : kCoordinates) {
            EXPECT_TRUE(SameBits(spline.Sample(x), linear.Sample(x))) << n << " at " << x;
            if constexpr (!std::is_same_v<T, double>) {  // no 16-bit results from double lines
                const OneAxisVoxelInterpolator<T, unsigned short, 2> spline16(ramp.data(), 0, {n, 1, 1});
                // The 16-bit result must equal the converted double. At x = -3 the linear value is
                // 3 - 3.5 * 7 = -21.5, so values below zero are compared too.
                EXPECT_EQ(spline16.Sample(x), Ky::detail::ConvertChannel<unsigned short>(linear.Sample(x)));
            }
        }
    }
}

TEST(Spline, IntegerRampEqualsLinearRule)
{
    ExpectRampIsLinear<unsigned char>();
    ExpectRampIsLinear<unsigned short>();
    ExpectRampIsLinear<float>();
    ExpectRampIsLinear<double>();
}

// The solver against an independent solve of M[i-1] + 4 M[i] + M[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1]).
TEST(Spline, SolverMatchesTridiagonalSystem)
{
    const std::vector<double> y = {3, -1, 4, 1, -5, 9, 2, 6, 5};
    const std::size_t n = y.size();
    std::vector<double> c(n, 0.0), d(n, 0.0), m(n, 0.0);
    // Forward elimination over the inner samples; both end derivatives stay 0. For i = 1 the right
    // side is 6 * (4 + 2 + 3) = 54, which gives c = 0.25 and d = 13.5.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double rhs = 6.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]);
        const double denominator = 4.0 - (i > 1 ? c[i - 1] : 0.0);
        c[i] = 1.0 / denominator;
        d[i] = (rhs - (i > 1 ? d[i - 1] : 0.0)) / denominator;
    }
    // Back substitution starts from m[n - 1] = 0 and must run downwards, as each step needs m[i +
    // 1]. Stopping at 1 keeps m[0] at 0 and the unsigned index from wrapping.
    for (std::size_t i = n - 2; i >= 1; --i) m[i] = d[i] - c[i] * m[i + 1];
    const auto s = SecondDerivatives(y);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(s[i], m[i], 1e-12) << i;
}
