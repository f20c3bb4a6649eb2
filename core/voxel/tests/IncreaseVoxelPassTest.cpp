// One upsampling pass per interpolation kind: against the formulas written out here, the worked
// lines, channels one by one, one-voxel lines, long lines and the team size.
#include <kyvoxel/IncreaseVoxel.h>
#include <kyvoxel/VoxelSpline.h>

#include "kyfoundation/CpuFeatures.h"

#include <algorithm>
#include <functional>

#include "ResolutionTestSupport.h"

namespace KyResolutionTest {

using Ky::InterpolationType;

namespace {

// Where the passes sample destination cell s * f + k: s + (k + 0.5) / f in single precision.
double PassPosition(std::size_t s, std::size_t k, std::size_t f)
{
    // The quotient is rounded to float first, then the sum, and only then is it widened. Working
    // in double throughout would put long lines at slightly different places: at s = 100,000
    // floats are 1/128 apart, so an offset of 1/6 becomes 21/128.
    return static_cast<double>(static_cast<float>(s) + (static_cast<float>(k) + 0.5f) / static_cast<float>(f));
}

// The two-tap rule: linear through the two nearest centres, continued beyond the outer ones.
double LinearValue(const std::vector<double>& y, double x)
{
    const std::size_t n = y.size();
    // A single voxel has no partner: the branches below would index y[1], or y[n - 2] with n - 2
    // wrapped around.
    if (n == 1) return y[0];
    // Centre of the last voxel; from here on the line through the last two centres is continued.
    const double upper = static_cast<double>(n) - 0.5;
    std::size_t base, partner;
    double w;
    if (x < 0.5) {
        // The weight is negative left of the first centre, which makes this an extrapolation. For
        // 10, 20 at x = 0.25, w = -0.25 and the value is 1.25 * 10 - 0.25 * 20 = 7.5.
        base = 0, partner = 1, w = x - 0.5;
    } else if (x >= upper) {
        // Mirror image of the first branch. For 10, 20, 30, 40 at x = 3.75, w = -0.25 and the
        // value is 1.25 * 40 - 0.25 * 30 = 42.5.
        base = n - 1, partner = n - 2, w = upper - x;
    } else {
        base = static_cast<std::size_t>(std::floor(x));
        // Signed distance to the nearest cell border, which tells on which side of its own centre
        // x lies. For 10, 20, 30 at x = 1.25, d = 0.25, so the partner is voxel 0 with w = 0.25,
        // giving 17.5. At a centre, such as 1.5, std::round goes up, d is -0.5 and w is 0, so the
        // partner does not count.
        const double d = x - std::round(x);
        partner = d < 0 ? base + 1 : base - 1;
        w = 0.5 - std::fabs(d);
    }
    const double low = (1.0 - w) * y[base];
    const double high = w * y[partner];
    return low + high;
}

// The natural cubic spline through (i + 0.5, y[i]) from its textbook system, solved in long double.
class TextbookSpline {
public:
    // The second derivatives start at zero and stay so for lines of one or two voxels, where
    // evaluation then reduces to a constant or a straight line.
    explicit TextbookSpline(const std::vector<double>& y) : m_y(y.begin(), y.end()), m_m(y.size(), 0.0L)
    {
        const std::size_t n = y.size();
        // Without an inner knot there is nothing to solve, and for n = 1 the start index n - 2 of
        // the back substitution would wrap around.
        if (n < 3) return;
        // M[i-1] + 4 M[i] + M[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1]) for the inner knots, M = 0 at the ends.
        std::vector<long double> c(n, 0.0L), d(n, 0.0L);
        // Forward elimination of the tridiagonal system; c and d hold each row after division by
        // its pivot. For 0, 100, 0 the only row has rhs = 6 * (0 - 200 + 0) = -1200 and pivot 4,
        // so the middle second derivative is -300.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const long double rhs = 6.0L * (m_y[i + 1] - 2.0L * m_y[i] + m_y[i - 1]);
            // The first inner row has no row above it to eliminate, because the second derivative
            // at the end knot is zero.
            const long double pivot = 4.0L - (i > 1 ? c[i - 1] : 0.0L);
            c[i] = 1.0L / pivot;
            d[i] = (rhs - (i > 1 ? d[i - 1] : 0.0L)) / pivot;
        }
        // Back substitution from the last inner knot down. The unsigned index stops safely because
        // it reaches 0 and fails the test before it could wrap; entries 0 and n - 1 keep their
        // zeros.
        for (std::size_t i = n - 2; i >= 1; --i) m_m[i] = d[i] - c[i] * (i + 2 < n ? m_m[i + 1] : 0.0L);
    }
    long double operator()(double x) const
    {
        const std::size_t n = m_y.size();
        if (n == 1) return m_y[0];
        // Moves x to knot units, in which voxel i has its centre at t = i.
        const long double t = static_cast<long double>(x) - 0.5L;
        // Positions outside the outer centres take the cubic of the first or last piece, which
        // extends the curve instead of holding it flat. For n = 2 both bounds are 0.
        const auto piece = static_cast<std::size_t>(std::clamp<long double>(std::floor(t), 0.0L, n - 2.0L));
        // Beyond the ends b leaves the range 0 to 1. For 0, 100, 0 at x = 0.25, b = -0.25 and a =
        // 1.25: the linear part is -25, the cubic part 0.234375 * -300 / 6 = -11.71875, together
        // -36.71875.
        const long double b = t - piece, a = 1.0L - b;
        return a * m_y[piece] + b * m_y[piece + 1] +
               ((a * a * a - a) * m_m[piece] + (b * b * b - b) * m_m[piece + 1]) / 6.0L;
    }

private:
    // Samples and second derivatives, one of each per knot.
    std::vector<long double> m_y, m_m;
};

// Runs one pass into a newly made volume, so the source remains available for comparison with the
// result.
template <class T, std::size_t N>
std::shared_ptr<Ky::KyaVoxel<T, N>> Pass(const Ky::KyaVoxel<T, N>& source, InterpolationType type, std::size_t f,
                                         std::size_t axis)
{
    auto result = Ky::MakeVoxel<T, N>();
    Ky::IncreaseVoxelAxis<T, N>(source.GetArray(), *result, type, f, axis);
    return result;
}

// Reads one channel along the axis through the given point. The point is taken by value, so its
// coordinate along the axis may hold anything and the caller's copy stays as it was.
template <class T, std::size_t N>
std::vector<double> LineOf(const Ky::KyaVoxel<T, N>& v, std::array<std::size_t, 3> at, std::size_t axis, std::size_t c)
{
    const auto e = v.Shape();
    std::vector<double> line(e[axis]);
    for (std::size_t i = 0; i < e[axis]; ++i) {
        at[axis] = i;
        line[i] = static_cast<double>(ChannelOf(v.GetArray().data()[Index(e, at[0], at[1], at[2])], c));
    }
    return line;
}

// Every destination channel against the formula of its kind, line by line.
template <class T, std::size_t N>
void CheckPassAgainstFormulas(const Ky::KyaVoxel<T, N>& source, InterpolationType type, std::size_t f, std::size_t axis,
                              const Ky::KyaVoxel<T, N>& result)
{
    const Extents e = source.Shape();
    Extents d = e;
    d[axis] *= f;
    // Comes before any indexing, since the offsets below are computed from the expected extents. A
    // failed ASSERT leaves only this function; the caller goes on with its next check.
    ASSERT_EQ(result.Shape(), d);
    // The two axes across the pass: 1 and 2 for axis 0, 0 and 2 for axis 1, 0 and 1 for axis 2.
    const std::size_t a1 = axis == 0 ? 1 : 0, a2 = axis == 2 ? 1 : 2;
    for (std::size_t p = 0; p < e[a2]; ++p)
        for (std::size_t q = 0; q < e[a1]; ++q)
            for (std::size_t c = 0; c < N; ++c) {
                std::array<std::size_t, 3> at{};
                at[a1] = q, at[a2] = p;
                const std::vector<double> line = LineOf(source, at, axis, c);
                const TextbookSpline spline(line);
                // Largest magnitude on the line, at least 1. It sizes the absolute tolerance of
                // the spline comparison.
                double scale = 1.0;
                for (double v : line) scale = std::max(scale, std::fabs(v));
                for (std::size_t j = 0; j < d[axis]; ++j) {
                    at[axis] = j;
                    const T got = ChannelOf(result.GetArray().data()[Index(d, at[0], at[1], at[2])], c);
                    // Destination cell j is copy j % f of source voxel j / f: for f = 3, cell 7 is
                    // copy 1 of voxel 2, at 2.5.
                    const double x = PassPosition(j / f, j % f, f);
                    if (type == InterpolationType::Nearest) {
                        // Holds as long as the single-precision position stays inside its own
                        // cell, which it does on these short lines.
                        // LongNearestLinesKeepTheShiftedCopies covers lines where it does not.
                        ASSERT_EQ(got, static_cast<T>(line[j / f])) << "j " << j;
                    } else if (type == InterpolationType::Linear) {
                        // Exact equality, even for float: the pass has to round as LinearValue and
                        // StoreChannel do.
                        ASSERT_EQ(got, StoreChannel<T>(LinearValue(line, x))) << "j " << j;
                    } else {
                        const long double want = spline(x);
                        if constexpr (std::is_floating_point_v<T>) {
                            const float w = static_cast<float>(want);
                            // One float step at the expected magnitude. Near zero that step is
                            // tiny while large terms may have cancelled, hence the extra allowance
                            // in proportion to the line's largest value.
                            const double ulp = std::nextafter(std::fabs(w), INFINITY) - std::fabs(w);
                            ASSERT_LE(std::fabs(static_cast<long double>(got) - want), ulp + 1e-12 * scale)
                                << "j " << j << " x " << x;
                        } else {
                            // A value close to a rounding boundary can fall on either side of it
                            // when computed in another precision, so integers may differ by one.
                            const double stored = StoreChannel<T>(static_cast<double>(want));
                            ASSERT_LE(std::fabs(static_cast<double>(got) - stored), 1.0) << "j " << j << " x " << x;
                        }
                    }
                }
            }
}

const InterpolationType kKinds[] = {InterpolationType::Nearest, InterpolationType::Linear,
                                    InterpolationType::CubicSpline};

}  // namespace

// The shapes give each axis a one-voxel line at least once, besides ordinary lines.
TEST(IncreaseVoxelPass, EachKindFollowsItsFormulaOverTheTypeTableAndTheThreeAxes)
{
    // The last: rows of one channel long enough for the passes' grouped lanes.
    const Extents shapes[] = {{6, 5, 4}, {1, 1, 1}, {4, 1, 3}, {37, 2, 2}};
    ForEachTableKind([&](auto kind) {
        using T = typename decltype(kind)::value_type;
        constexpr std::size_t N = decltype(kind)::channels;
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        unsigned seed = 7;
        // With the wide (AVX2) rows where the processor has them, and with the narrow ones forced.
        for (const bool narrow : {false, true})
            for (const Extents& shape : shapes) {
                SCOPED_TRACE(narrow ? "narrow loops" : "the processor's loops");
                // Declared inside the shape loop so that it lives through all the passes made for
                // this shape.
                const Ky::ForceNarrowLoops loops(narrow);
                const auto source = RandomVolume<T, N>(shape, ++seed);
                // Kept from before the passes, so that the comparison after each of them shows a
                // write into the source.
                const auto before = source->GetArray();
                for (InterpolationType type : kKinds)
                    for (std::size_t axis = 0; axis < 3; ++axis)
                        for (std::size_t f : {2, 3}) {
                            SCOPED_TRACE(testing::Message() << "type " << int(type) << " axis " << axis << " f " << f);
                            const auto result = Pass(*source, type, f, axis);
                            CheckPassAgainstFormulas(*source, type, f, axis, *result);
                            EXPECT_TRUE(SameBytes(source->GetArray(), before));
                            // Each channel gives what a volume of that channel alone gives.
                            if constexpr (N > 1) {
                                // The first and the last channel stand for the rest; with two
                                // channels that is both.
                                for (std::size_t c : {std::size_t{0}, N - 1}) {
                                    const auto alone = Pass(*ChannelVolume(*source, c), type, f, axis);
                                    EXPECT_TRUE(SameBytes(ChannelVolume(*result, c)->GetArray(), alone->GetArray()));
                                }
                            }
                        }
            }
    });
}

TEST(IncreaseVoxelPass, ByteLinearPassesFollowTheFormulaWithEveryFactor)
{
    // Lines of a window (16) and longer ones with tails, rows of 32 bytes and more along x; factors
    // whose weights have up to six fractional bits (2 to 32) take the 16-bit lanes, the others not.
    struct Case {
        Extents shape;
        std::size_t factor;
    };
    // The offsets are (k + 0.5) / f: quarters for factor 2, odd 64ths for 32 (six bits) and odd
    // 128ths for 64 (seven bits), while 3 and 5 give no finite binary fraction.
    const Case cases[] = {{{16, 3, 2}, 2},   {{45, 33, 2}, 2}, {{45, 3, 34}, 4}, {{37, 34, 3}, 8}, {{33, 2, 33}, 16},
                          {{20, 33, 2}, 32}, {{40, 33, 2}, 3}, {{17, 2, 33}, 5}, {{18, 2, 2}, 64}};
    unsigned seed = 50;
    // With the wide (AVX2) rows where the processor has them, and with the narrow ones forced.
    for (const bool narrow : {false, true})
        for (const Case& c : cases)
            for (std::size_t axis = 0; axis < 3; ++axis) {
                SCOPED_TRACE(testing::Message() << "factor " << c.factor << " axis " << axis << " x " << c.shape[0]
                                                << (narrow ? " narrow loops" : ""));
                const Ky::ForceNarrowLoops loops(narrow);
                const auto source = RandomVolume<unsigned char, 1>(c.shape, ++seed);
                std::shared_ptr<Ky::KyaVoxel<unsigned char, 1>> one, eight;
                {
                    // The braces end the life of the one-thread setting before the eight-thread
                    // one is made.
                    Threads threads(1);
                    one = Pass(*source, InterpolationType::Linear, c.factor, axis);
                }
                {
                    Threads threads(8);
                    eight = Pass(*source, InterpolationType::Linear, c.factor, axis);
                }
                // Only the one-thread result is held against the formula; the byte comparison that
                // follows carries the finding over to eight threads.
                CheckPassAgainstFormulas(*source, InterpolationType::Linear, c.factor, axis, *one);
                EXPECT_TRUE(SameBytes(one->GetArray(), eight->GetArray()));
            }
}

TEST(IncreaseVoxelPass, OneVoxelLinesGiveFactorCopiesOfTheirVoxel)
{
    ForEachTableKind([&](auto kind) {
        using T = typename decltype(kind)::value_type;
        constexpr std::size_t N = decltype(kind)::channels;
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        for (std::size_t axis = 0; axis < 3; ++axis) {
            Extents shape = {3, 2, 2};
            // Only the axis of the pass is one voxel long, so the copies still have to come from
            // the right neighbouring line.
            shape[axis] = 1;
            const auto source = RandomVolume<T, N>(shape, 40 + unsigned(axis));
            for (InterpolationType type : kKinds) {
                const auto result = Pass(*source, type, 4, axis);
                const auto& a = result->GetArray();
                const Extents d = result->Shape();
                for (std::size_t z = 0; z < d[2]; ++z)
                    for (std::size_t y = 0; y < d[1]; ++y)
                        for (std::size_t x = 0; x < d[0]; ++x) {
                            std::array<std::size_t, 3> at = {x, y, z};
                            // Every copy along the axis comes from the one source voxel at
                            // coordinate 0.
                            at[axis] = 0;
                            const auto& want = source->GetArray().data()[Index(shape, at[0], at[1], at[2])];
                            // sizeof of the reference is the size of the whole voxel, so one
                            // comparison covers all N channels bit for bit.
                            ASSERT_EQ(std::memcmp(&a.data()[Index(d, x, y, z)], &want, sizeof want), 0);
                        }
            }
        }
    });
}

namespace {

// The expected line has factor times as many entries as the input. Values are kept as double
// whatever the voxel type, and converted when the volume is filled.
struct WorkedLine {
    InterpolationType type;
    std::size_t factor;
    std::vector<double> line;
    std::vector<double> want;
};

// The line along `axis` of a volume one voxel thick across it.
template <class T>
std::vector<double> PassLine(const std::vector<double>& line, InterpolationType type, std::size_t f, std::size_t axis)
{
    Extents shape = {1, 1, 1};
    shape[axis] = line.size();
    auto v = Ky::MakeVoxel<T, 1>();
    v->Resize(shape);
    // With the other two extents at 1, the offset in the array equals the index on the line for
    // any axis, so plain data order serves both here and when reading the result.
    for (std::size_t i = 0; i < line.size(); ++i) v->GetArray().data()[i] = static_cast<T>(line[i]);
    const auto result = Pass(*v, type, f, axis);
    std::vector<double> out;
    for (std::size_t i = 0; i < result->GetArray().num_elements(); ++i) out.push_back(result->GetArray().data()[i]);
    return out;
}

// Expects the same line along x, y and z, compared exactly, so the wanted values must be what the
// channel type stores after rounding and saturation.
template <class T>
void CheckWorkedLines(const std::vector<WorkedLine>& cases)
{
    for (const WorkedLine& c : cases)
        for (std::size_t axis = 0; axis < 3; ++axis)
            EXPECT_EQ(PassLine<T>(c.line, c.type, c.factor, axis), c.want)
                << KyVoxelTest::ValueName<T>() << " type " << int(c.type) << " axis " << axis << " first " << c.line[0];
}

constexpr auto kLinear = InterpolationType::Linear;
constexpr auto kSpline = InterpolationType::CubicSpline;

}  // namespace

TEST(IncreaseVoxelPass, WorkedLines)
{
    // Halves round up: 10, 20 by 2 starts at 7.5, stored as 8. Results outside the byte range are
    // held to it: 200, 250 ends at 262.5, stored as 255, and 0, 100 starts at -25, stored as 0.
    CheckWorkedLines<unsigned char>({
        {kLinear, 2, {10, 20, 30, 40}, {8, 13, 18, 23, 28, 33, 38, 43}},
        {kLinear, 4, {5, 9}, {4, 5, 6, 7, 8, 9, 10, 11}},
        {kLinear, 3, {30, 60}, {20, 30, 40, 50, 60, 70}},
        {kLinear, 2, {10, 20, 30}, {8, 13, 18, 23, 28, 33}},
        {kLinear, 3, {7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7, 7}},
        // Extrapolated ends saturate before they round.
        {kLinear, 2, {0, 100}, {0, 25, 75, 125}},
        {kLinear, 2, {200, 250}, {188, 213, 238, 255}},
        {kSpline, 2, {0, 100}, {0, 25, 75, 125}},
        {kSpline, 2, {200, 250}, {188, 213, 238, 255}},
        {kSpline, 2, {0, 2}, {0, 1, 2, 3}},
        {kSpline, 2, {10, 20, 30, 40}, {8, 13, 18, 23, 28, 33, 38, 43}},
        {kSpline, 2, {0, 100, 0}, {0, 37, 91, 91, 37, 0}},
        {kSpline, 3, {0, 100, 0}, {0, 0, 48, 85, 100, 85, 48, 0, 0}},
        {kSpline, 5, {9, 9, 9, 9}, std::vector<double>(20, 9)},
    });
    // For 0, 1000, 0, 1000 the inner second derivatives are -4000 and 4000. The second cell, at
    // 0.75, gets 250 + 156.25 = 406.25, stored as 406.
    CheckWorkedLines<unsigned short>({
        {kSpline, 2, {0, 1000, 0, 1000}, {0, 406, 969, 813, 188, 31, 594, 1406}},
        {kLinear, 2, {65000, 65535}, {64866, 65134, 65401, 65535}},
    });
    // Floats are neither rounded to integers nor saturated, so the extrapolated ends keep their
    // fractions and signs.
    CheckWorkedLines<float>({
        {kLinear, 2, {10, 20, 30, 40}, {7.5, 12.5, 17.5, 22.5, 27.5, 32.5, 37.5, 42.5}},
        {kLinear, 2, {0, 200}, {-50, 50, 150, 250}},
        {kSpline, 2, {0, 100}, {-25, 25, 75, 125}},
        {kSpline, 2, {0, 100, 0}, {-36.71875, 36.71875, 91.40625, 91.40625, 36.71875, -36.71875}},
    });
}

TEST(IncreaseVoxelPass, LongLinearLineShowsTheSinglePrecisionPosition)
{
    // Voxels 0 up to 99,999 and 255 from 100,000 on, f = 3: copy 0 of voxel 100,000 lies at
    // 100,000.1640625 (not 100,000 + 1/6) and copy 2 of voxel 99,999 at 99,999.8359375.
    std::vector<double> line(100002, 0.0);
    std::fill(line.begin() + 100000, line.end(), 255.0);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto out = PassLine<unsigned char>(line, kLinear, 3, axis);
        // The distance to the border is 0.1640625, so voxel 100,000 weighs 0.6640625 and the value
        // is 169.34. An offset of exactly 1/6 would give 170.
        EXPECT_EQ(out[3 * 100000 + 0], 169);
        // Here voxel 100,000 is the partner with weight 0.3359375, giving 85.66; the exact
        // position would give 85.
        EXPECT_EQ(out[3 * 99999 + 2], 86);
        // The middle copies lie on the voxel centres, where the partner's weight is 0.
        EXPECT_EQ(out[3 * 99999 + 1], 0);
        EXPECT_EQ(out[3 * 100000 + 1], 255);
    }
}

TEST(IncreaseVoxelPass, LongNearestLinesKeepTheShiftedCopies)
{
    struct Case {
        // Line length, factor, a voxel whose last copy moves on to the next voxel, and the voxel
        // before it, whose last copy does not.
        std::size_t n, f, shifted, kept;
    };
    // f = 16: the last copy of voxel 524,288 takes 524,289; f = 128: of every voxel from 65,536 on.
    for (const Case& c : {Case{524291, 16, 524288, 524287}, Case{65540, 128, 65536, 65535}}) {
        auto v = Ky::MakeVoxel<unsigned char, 1>();
        v->Resize({c.n, 1, 1});
        // Neighbours differ by 7 modulo 256, so a copy taken from the next voxel cannot pass for
        // the right one.
        for (std::size_t i = 0; i < c.n; ++i) v->GetArray().data()[i] = static_cast<unsigned char>(i * 7 + 1);
        const auto result = Pass(*v, InterpolationType::Nearest, c.f, 0);
        const unsigned char* src = v->GetArray().data();
        const unsigned char* out = result->GetArray().data();
        // At 524,288 floats are 1/16 apart, so the offset 15.5/16 is a tie that rounds to the even
        // neighbour, 524,289. One voxel earlier the spacing is 1/32 and 31/32 is exact. The same
        // happens at 65,536 with factor 128.
        EXPECT_EQ(out[c.shifted * c.f + c.f - 1], src[c.shifted + 1]);
        EXPECT_EQ(out[c.kept * c.f + c.f - 1], src[c.kept]);
        // The last position rounds up to n itself, one past the line, and has to be held to the
        // last voxel.
        EXPECT_EQ(out[c.n * c.f - 1], src[c.n - 1]);
        // Everywhere: the voxel whose cell holds the single-precision position, held to the line.
        for (std::size_t j = 0; j < c.n * c.f; ++j) {
            const double x = PassPosition(j / c.f, j % c.f, c.f);
            // Capping at n - 0.5 turns a position rounded up to n into index n - 1 after
            // truncation.
            const std::size_t r = x < 0.5 ? 0 : std::size_t(std::min(x, double(c.n) - 0.5));
            ASSERT_EQ(out[j], src[r]) << "j " << j;
        }
    }
}

TEST(IncreaseVoxelPass, NearestCopiesBytesWhateverTheirType)
{
    // The same bytes as u8[4], u16[2] and float, NaN and -0.0 among them.
    std::vector<unsigned char> bytes(5 * 3 * 2 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    const float specials[] = {NAN, -0.0f};
    // Goes over the first eight bytes, so the float volume begins with these two values and the
    // other two volumes hold the same bits.
    std::memcpy(bytes.data(), specials, sizeof specials);
    auto u8 = Ky::MakeVoxel<unsigned char, 4>();
    auto u16 = Ky::MakeVoxel<unsigned short, 2>();
    auto f32 = Ky::MakeVoxel<float, 1>();
    u8->Resize({5, 3, 2}), u16->Resize({5, 3, 2}), f32->Resize({5, 3, 2});
    std::memcpy(u8->GetArray().data(), bytes.data(), bytes.size());
    std::memcpy(u16->GetArray().data(), bytes.data(), bytes.size());
    std::memcpy(f32->GetArray().data(), bytes.data(), bytes.size());
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto a = Pass(*u8, InterpolationType::Nearest, 3, axis);
        const auto b = Pass(*u16, InterpolationType::Nearest, 3, axis);
        const auto c = Pass(*f32, InterpolationType::Nearest, 3, axis);
        const std::size_t size = bytes.size() * 3;
        // Bytes are compared because NaN is unequal to itself and -0.0 equals 0.0, so a comparison
        // of values would mislead in both directions.
        EXPECT_EQ(std::memcmp(a->GetArray().data(), b->GetArray().data(), size), 0);
        EXPECT_EQ(std::memcmp(a->GetArray().data(), c->GetArray().data(), size), 0);
    }
}

TEST(IncreaseVoxelPass, SplineCoefficientsAndSamplesOfTheWorkedLines)
{
    using Ky::detail::OneAxisVoxelInterpolator;
    // Second derivatives.
    const std::vector<float> bump = {0, 1, 0, 0};
    const OneAxisVoxelInterpolator<float, float, 2> bumpLine(bump.data(), 0, {4, 1, 1});
    // The inner rows are 4a + b = -12 and a + 4b = 6, hence a = -3.6 and b = 2.4.
    EXPECT_EQ(bumpLine.second_derivatives, std::vector<double>({0.0, -3.6, 2.4, 0.0}));
    Ky::array<unsigned char, 2> three[3];
    three[0][0] = 0, three[1][0] = 1, three[2][0] = 0;     // channel 0: 0, 1, 0
    three[0][1] = 10, three[1][1] = 20, three[2][1] = 30;  // channel 1: a straight line
    std::vector<Ky::array<double, 2>> m(3);
    const OneAxisVoxelInterpolator<Ky::array<unsigned char, 2>, Ky::array<unsigned char, 2>, 2> arrayLine(three, 0,
                                                                                                          {3, 1, 1});
    // Fills a caller's buffer with one entry per knot, each channel solved apart: channel 0 has
    // -12 / 4 = -3 in the middle, and the straight line of channel 1 has zeros.
    Ky::BuildSplineCoefficients(arrayLine, three, m.data(), {3, 1, 1}, 0);
    EXPECT_EQ(m[1][0], -3.0);
    for (const auto& entry : m) EXPECT_EQ(entry[1], 0.0);
    EXPECT_EQ(m[0][0], 0.0);
    EXPECT_EQ(m[2][0], 0.0);
    // The same samples along y and z.
    std::vector<float> column(4 * 3 * 2, 99.0f);
    // The line along y at x = 1 has offsets 1, 5 and 9. The other cells hold 99, so a wrong stride
    // would change the coefficients.
    for (std::size_t i = 0; i < 3; ++i) column[1 + i * 4] = bump[i];
    const OneAxisVoxelInterpolator<float, float, 2> alongY(&column[1], 1, {4, 3, 2});
    EXPECT_EQ(alongY.second_derivatives, std::vector<double>({0.0, -3.0, 0.0}));

    // Samples of 0, 0, 255, 255 (second derivatives 0, 510, -510, 0).
    const unsigned char steps[] = {0, 0, 255, 255};
    const float stepsF[] = {0, 0, 255, 255};
    const OneAxisVoxelInterpolator<unsigned char, unsigned char, 2> u8Line(steps, 0, {4, 1, 1});
    const OneAxisVoxelInterpolator<float, float, 2> f32Line(stepsF, 0, {4, 1, 1});
    EXPECT_EQ(u8Line.second_derivatives, std::vector<double>({0.0, 510.0, -510.0, 0.0}));
    // The exact spline value and the byte stored for it. At 1.75, a = 0.75 and b = 0.25: 63.75
    // from the line less 7.96875 from the curvature is 55.78125, stored as 56. At 1.0 and 3.0 the
    // spline overshoots and the byte saturates.
    const struct {
        double x, value;
        int stored;
    } samples[] = {
        {1.5, 0, 0},           {2.5, 255, 255},   {2.0, 127.5, 128}, {1.75, 55.78125, 56}, {2.25, 199.21875, 199},
        {0.25, 19.921875, 20}, {0.0, 31.875, 32}, {1.0, -31.875, 0}, {3.0, 286.875, 255},  {3.75, 235.078125, 235}};
    for (const auto& s : samples) {
        EXPECT_EQ(u8Line.Sample(s.x), s.stored) << s.x;
        // The kernel called directly with the same coefficients must agree with Sample.
        const auto direct =
            Ky::SplineSampleKernel<unsigned char, unsigned char, 2>(u8Line, u8Line.second_derivatives.data(), s.x, 0);
        EXPECT_EQ(direct, s.stored);
        EXPECT_EQ(f32Line.Sample(s.x), static_cast<float>(s.value)) << s.x;
    }
    // A straight ramp has no curvature, so its ends continue linearly: -2.5 and 22.5 as floats, 0
    // and 23 as bytes.
    const unsigned char ramp[] = {0, 10, 20};
    const float rampF[] = {0, 10, 20};
    const OneAxisVoxelInterpolator<unsigned char, unsigned char, 2> rampLine(ramp, 0, {3, 1, 1});
    const OneAxisVoxelInterpolator<float, float, 2> rampLineF(rampF, 0, {3, 1, 1});
    EXPECT_EQ(rampLine.Sample(0.25), 0);
    EXPECT_EQ(rampLineF.Sample(0.25), -2.5f);
    EXPECT_EQ(rampLine.Sample(2.75), 23);
    EXPECT_EQ(rampLineF.Sample(2.75), 22.5f);
    // Two knots leave only the straight line through them, extended at both ends: 100 - 25 = 75
    // and 200 + 25 = 225.
    const unsigned short two[] = {100, 200};
    const OneAxisVoxelInterpolator<unsigned short, unsigned short, 2> twoLine(two, 0, {2, 1, 1});
    EXPECT_EQ(twoLine.Sample(0.25), 75);
    EXPECT_EQ(twoLine.Sample(1.0), 150);
    EXPECT_EQ(twoLine.Sample(1.75), 225);
    const auto scalar = Ky::detail::SplineInterpolateAxis<unsigned short, unsigned short>(
        twoLine, twoLine.second_derivatives.data(), 1.75, 0);
    EXPECT_EQ(scalar, 225);
    // Channels apart: (0, 255), (0, 255), (255, 0), (255, 0) at 2.0.
    Ky::array<unsigned char, 2> cross[4];
    // The channels mirror each other, so at the middle of the step both reach 127.5, stored as
    // 128.
    for (std::size_t i = 0; i < 4; ++i) cross[i][0] = i < 2 ? 0 : 255, cross[i][1] = i < 2 ? 255 : 0;
    const OneAxisVoxelInterpolator<Ky::array<unsigned char, 2>, Ky::array<unsigned char, 2>, 2> crossLine(cross, 0,
                                                                                                          {4, 1, 1});
    const auto mid = crossLine.Sample(2.0);
    EXPECT_EQ(mid[0], 128);
    EXPECT_EQ(mid[1], 128);
}

TEST(IncreaseVoxelPass, OneAndEightThreadsGiveTheSameBytes)
{
    ForEachTableKind([&](auto kind) {
        using T = typename decltype(kind)::value_type;
        constexpr std::size_t N = decltype(kind)::channels;
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        // None of the extents is a multiple of 8, so eight threads cannot share the lines evenly
        // along any axis.
        const auto source = RandomVolume<T, N>({7, 9, 17}, 99);
        for (InterpolationType type : kKinds)
            for (std::size_t axis = 0; axis < 3; ++axis) {
                std::shared_ptr<Ky::KyaVoxel<T, N>> one, eight;
                {
                    Threads threads(1);
                    one = Pass(*source, type, 3, axis);
                }
                {
                    Threads threads(8);
                    eight = Pass(*source, type, 3, axis);
                }
                EXPECT_TRUE(SameBytes(one->GetArray(), eight->GetArray())) << int(type) << " axis " << axis;
            }
    });
}

TEST(IncreaseVoxelPass, RefusesAnUnknownTypeBeforeTouchingTheDestination)
{
    const auto source = RandomVolume<float, 2>({4, 5, 6}, 3);
    // Starts with voxels and extents of its own, so that a resize or a write before the refusal
    // would show.
    auto destination = RandomVolume<float, 2>({2, 2, 2}, 4);
    const auto before = destination->GetArray();
    EXPECT_EQ(MessageOf([&] {
                  // The value 3 lies just past the kinds used in these tests; the factor and axis
                  // are valid, so the type alone causes the refusal.
                  Ky::IncreaseVoxelAxis<float, 2>(source->GetArray(), *destination, static_cast<InterpolationType>(3),
                                                  2, 1);
              }),
              "invalid interporation type");
    EXPECT_TRUE(SameBytes(destination->GetArray(), before));
    // 4 x 5 x 6 along y by 3 gives 4 x 15 x 6; a zero extent gives a zero extent.
    Ky::IncreaseVoxelAxis<float, 2>(source->GetArray(), *destination, InterpolationType::Linear, 3, 1);
    EXPECT_EQ(destination->Shape(), (Extents{4, 15, 6}));
    const auto empty = Ky::MakeVoxel<float, 2>();
    empty->Resize({0, 3, 2});
    Ky::IncreaseVoxelAxis<float, 2>(empty->GetArray(), *destination, InterpolationType::CubicSpline, 2, 2);
    EXPECT_EQ(destination->Shape(), (Extents{0, 3, 4}));
    // Factor 1 copies.
    Ky::IncreaseVoxelAxis<float, 2>(source->GetArray(), *destination, InterpolationType::CubicSpline, 1, 0);
    EXPECT_TRUE(SameBytes(destination->GetArray(), source->GetArray()));
}

}  // namespace KyResolutionTest
