// The Gaussian blur: kernels, single passes on rows and columns, widths, a reference blur of
// every channel, rounding and range, the entry's counting and refusals, thread counts.
#include <gtest/gtest.h>
#include <kyvoxel/GaussianBlurPass.h>
#include <kyvoxel/GaussianBlurVoxel.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include "kyfoundation/CpuFeatures.h"

#include "VoxelFilterTestSupport.h"
#include "VoxelTestTypes.h"

using namespace Ky;

namespace KyBlurTest {

using namespace KyVoxelFilterTest;

using Extents = std::array<std::size_t, 3>;

// The half kernel by its formula: exp(-t^2 / (2 sigma)) in float, normalised by the full sum.
std::vector<float> KernelByFormula(std::size_t half, float sigma)
{
    // The divisor is `sigma` itself, not its square, so `sigma` acts as a variance. For half 2 and
    // sigma 2 the raw weights are 1 and exp(-0.25) = 0.7788, the sum is 1 + 2 x 0.7788 = 2.5576,
    // and the result is 0.39099 and 0.30450. A half of 0 gives an empty vector.
    // KernelsOfTheFormula compares these floats byte for byte with the library's, so regrouping
    // the arithmetic here can break it.
    std::vector<float> w(half);
    float sum = 0.0f;
    for (std::size_t t = 0; t < half; ++t) {
        const float x = static_cast<float>(t);
        w[t] = std::exp(((x * -0.5f) * x) / sigma);
        // The centre counts once; each other weight stands for a tap on both sides and counts
        // twice.
        sum = t == 0 ? w[0] + sum : (w[t] + w[t]) + sum;
    }
    for (float& v : w) v = v / sum;
    return w;
}

// Turns an accumulated float into an element as the passes are expected to store it. Floats go
// through unchanged, with no rounding or clamping; integers are clamped to their range and then
// rounded with halves away from zero, so 2.5 becomes 3.
template <class T>
T StoreReference(float r)
{
    if constexpr (std::is_same_v<T, float>) {
        return r;
    } else {
        // Written as a negated comparison so that NaN, for which every ordered comparison is
        // false, ends up at 0 together with the negative values.
        if (!(r >= 0.0f)) return 0;
        // The range is tested before the conversion: a result such as 3e9 never reaches the cast,
        // and a value that does rounds to at most the maximum.
        if (r > static_cast<float>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return static_cast<T>(lroundf(r));
    }
}

// One pass along `axis` over one channel, element by element: centre, then +t before -t, taps off
// the line taken off a total of 1, a total other than 1 rescaling by its reciprocal.
template <class T>
std::vector<T> ReferencePass(const std::vector<T>& source, const Extents& n, int axis, const std::vector<float>& w)
{
    // The pass writes to a separate vector, so each tap reads the unfiltered input and not a
    // neighbour already blurred.
    std::vector<T> target(source.size());
    // Elements lie with x fastest, then y, then z, which gives steps of 1, n[0] and n[0] * n[1].
    // Positions and the half length are signed because p - t goes below 0 near the start of a
    // line.
    const std::int64_t stride = axis == 0 ? 1 : axis == 1 ? n[0] : n[0] * n[1];
    const auto length = static_cast<std::int64_t>(n[axis]), half = static_cast<std::int64_t>(w.size());
    for (std::size_t z = 0; z < n[2]; ++z)
        for (std::size_t y = 0; y < n[1]; ++y)
            for (std::size_t x = 0; x < n[0]; ++x) {
                const std::size_t at = x + n[0] * (y + n[1] * z);
                const auto p = static_cast<std::int64_t>(axis == 0 ? x : axis == 1 ? y : z);
                float acc = static_cast<float>(source[at]) * w[0];
                float norm = 1.0f;
                // The order of the additions is part of the expected result: float sums depend on
                // it, and the tests compare bits. Changing the order of the two sides, or starting
                // from a tap other than the centre, can alter the last bit.
                for (std::int64_t t = 1; t < half; ++t) {
                    if (p + t < length)
                        acc += static_cast<float>(source[at + t * stride]) * w[t];
                    else
                        norm -= w[t];
                    if (p - t >= 0)
                        acc += static_cast<float>(source[at - t * stride]) * w[t];
                    else
                        norm -= w[t];
                }
                // Example: the first element of {100, 0, 0} with half 2 and sigma 1 collects
                // 45.1863 and loses one tap, so norm is 1 - 0.274069 = 0.725931 and the result is
                // 62.2459. Multiplying by the reciprocal can round differently from a plain
                // division, so the two are not interchangeable here. Where no tap falls off the
                // line, norm stays exactly 1 and the sum is stored as it is.
                if (norm != 1.0f) acc = (1.0f / norm) * acc;
                target[at] = StoreReference<T>(acc);
            }
    return target;
}

template <class T>
std::vector<T> ReferenceBlur(const std::vector<T>& v, const Extents& n, const std::vector<float>& w)
{
    // A half kernel of 0 or 1 weights means no blur at all, so the input comes back untouched and
    // without being rescaled.
    if (w.size() <= 1) return v;
    // The innermost call runs first: x, then y, then z. Each pass stores into T before the next
    // one reads, so integer volumes are rounded three times; one rounding at the end would give
    // other values.
    return ReferencePass(ReferencePass(ReferencePass(v, n, 0, w), n, 1, w), n, 2, w);
}

// Runs one pass on a one-channel volume holding `values`: along x and z from the volume, along y
// from the work array, the way the driver feeds them.
template <class T, int Axis>
std::vector<T> RunPass(const std::vector<T>& values, const Extents& n, const std::vector<float>& kernel)
{
    auto volume = MakeVoxel<T, 1>(), work = MakeVoxel<T, 1>();
    volume->Resize(n);
    work->Resize(n);
    // The x pass reads the volume and writes the work array, y goes back from work to volume, and
    // z again from volume to work. The argument block names both arrays the same way for each
    // pass, so the test has to fill and read the side that matches the axis.
    auto& source = Axis == 1 ? work->GetArray() : volume->GetArray();
    auto& target = Axis == 1 ? volume->GetArray() : work->GetArray();
    std::copy(values.begin(), values.end(), source.origin());
    const std::size_t steps[2] = {n[0], n[0] * n[1]};
    // The block holds pointers to the arrays, the steps and the kernel, so these locals must
    // outlive the pass call. The extents are given as z, y, x, the reverse of their order in `n`,
    // while the steps are those to the next row and to the next slice.
    const detail::GaussianBlurPassArgs<T> args{&work->GetArray(),  steps, n[2], n[1], n[0], &kernel, kernel.size(),
                                               &volume->GetArray()};
    if constexpr (Axis == 0) detail::GaussianBlurPassX<T, 1>(args);
    if constexpr (Axis == 1) detail::GaussianBlurPassY<T, 1>(args);
    if constexpr (Axis == 2) GaussianBlurThirdPass<T, 1>(args);
    return std::vector<T>(target.origin(), target.origin() + values.size());
}

TEST(GaussianBlurTest, KernelsOfTheFormula)
{
    struct Case {
        std::size_t half;
        float sigma;
        std::vector<float> weights;
    };
    // For half 2 and sigma 1 the raw weights are 1 and exp(-0.5) = 0.60653; divided by 1 + 2 x
    // 0.60653 = 2.21306 they give 0.451863 and 0.274069. These literals check the formula itself,
    // independently of KernelByFormula, which is then held to the same bits as the library.
    const Case cases[] = {
        {2, 1.0f, {0.451863f, 0.274069f}},
        {3, 1.0f, {0.402620f, 0.244201f, 0.0544887f}},
        {5, 2.0f, {0.282423f, 0.219951f, 0.103898f, 0.0297671f, 0.00517276f}},
        {2, 2.0f, {0.39099133f, 0.30450436f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half);
        // One slot more than the kernel needs, preset to -1, which no weight can be, so a write
        // past the end shows up.
        std::vector<float> w(c.half + 1, -1.0f);
        detail::MakeGaussianHalfKernel(c.half, c.sigma, w.data());
        for (std::size_t t = 0; t < c.half; ++t) EXPECT_NEAR(w[t], c.weights[t], 2e-6) << t;
        EXPECT_EQ(w[c.half], -1.0f);  // nothing beyond half
        const auto formula = KernelByFormula(c.half, c.sigma);
        EXPECT_EQ(std::memcmp(w.data(), formula.data(), c.half * sizeof(float)), 0);
    }
    // With a half of 0 the function must not touch its output, not even to write a centre weight.
    float untouched = 5.0f;
    detail::MakeGaussianHalfKernel(0, 1.0f, &untouched);
    EXPECT_EQ(untouched, 5.0f);
}

// One line of samples, the number of half-kernel weights and the line expected after a single
// pass. The numbers are doubles so that one type serves both byte and float volumes.
struct LineCase {
    std::vector<double> values;
    std::size_t half;
    std::vector<double> expected;
};

// Runs each line along the pass's axis and checks it against the expectation and the reference.
template <class T, int Axis>
void CheckLines(const std::vector<LineCase>& cases, double tolerance)
{
    for (const LineCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << Axis << " line of " << c.values.size() << " half " << c.half);
        Extents n{1, 1, 1};
        // The other two extents stay 1, so the samples are contiguous in storage whichever axis
        // the line runs along, and the same cases serve all three passes.
        n[Axis] = c.values.size();
        const std::vector<T> values(c.values.begin(), c.values.end());
        const auto kernel = KernelByFormula(c.half, 1.0f);
        const std::vector<T> result = RunPass<T, Axis>(values, n, kernel);
        // Two separate checks: the literals catch an error shared by the reference and the pass,
        // while the byte comparison below catches differences smaller than the tolerance.
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(result[i], c.expected[i], tolerance) << i;
        const std::vector<T> reference = ReferencePass(values, n, Axis, kernel);
        EXPECT_EQ(std::memcmp(result.data(), reference.data(), values.size() * sizeof(T)), 0);
    }
}

TEST(GaussianBlurTest, RowsAndColumnsOfEachPass)
{
    // With half 2 the 255 in the middle gives 255 x 0.451863 = 115.2, stored as 115, and 255 x
    // 0.274069 = 69.9, stored as 70, on either side. With half 3 the first sample of 10, 20, 30
    // and so on sums to 10.545 over a remaining weight of 0.70131, which is 15.04, stored as 15. A
    // constant line must stay constant up to its ends.
    const std::vector<LineCase> bytes = {
        {{0, 0, 255, 0, 0}, 2, {0, 70, 115, 70, 0}},
        {{100, 0, 0}, 2, {62, 27, 0}},
        {{10, 20, 30, 40, 50, 60}, 3, {15, 21, 30, 40, 49, 55}},
        {{200}, 3, {200}},
        {{255, 255, 255, 255, 255, 255, 255}, 3, {255, 255, 255, 255, 255, 255, 255}},
    };
    // The first sample of {1, 2, 3, 4} is (0.451863 + 2 x 0.274069) / 0.725931 = 1.37754. The
    // inner ones keep their value, since the weights are symmetric and the line is straight.
    const std::vector<LineCase> floats = {
        {{100, 0, 0}, 2, {62.2459, 27.4069, 0}},
        {{1, 2, 3, 4}, 2, {1.37754, 2, 3, 3.62246}},
    };
    CheckLines<unsigned char, 0>(bytes, 0.0);
    CheckLines<unsigned char, 1>(bytes, 0.0);
    CheckLines<unsigned char, 2>(bytes, 0.0);
    CheckLines<float, 0>(floats, 1e-4);
    CheckLines<float, 1>(floats, 1e-4);
    CheckLines<float, 2>(floats, 1e-4);
    // A row of one float sample keeps its value up to float rounding.
    EXPECT_EQ((RunPass<float, 0>({200.0f}, {1, 1, 1}, KernelByFormula(3, 1.0f))[0]), 199.99997f);
}

TEST(GaussianBlurTest, WorkedSliceThroughTheFirstTwoPasses)
{
    const Extents n{3, 3, 1};
    const auto kernel = KernelByFormula(2, 1.0f);
    // In the middle row, 255 x 0.451863 gives 115, and either end loses one tap: 255 x 0.274069 /
    // 0.725931 = 96.3, stored as 96.
    const std::vector<unsigned char> impulse = {0, 0, 0, 0, 255, 0, 0, 0, 0};
    const auto alongX = RunPass<unsigned char, 0>(impulse, n, kernel);
    EXPECT_EQ(alongX, (std::vector<unsigned char>{0, 0, 0, 96, 115, 96, 0, 0, 0}));
    // The second pass starts from the rounded 96 and 115. In the middle row they become 96 x
    // 0.451863 = 43.4 and 115 x 0.451863 = 52.0; in the outer rows 96 x 0.274069 / 0.725931 = 36.2
    // and 43.4 from the 115.
    const auto alongY = RunPass<unsigned char, 1>(alongX, n, kernel);
    EXPECT_EQ(alongY, (std::vector<unsigned char>{36, 43, 36, 43, 52, 43, 36, 43, 36}));
}

TEST(GaussianBlurTest, StoresRoundHalfAwayAndStayInRange)
{
    struct Case {
        float weight;
        double value;
        double expected;
    };
    // A kernel of one weight has no neighbours and is not normalised, so each element becomes
    // exactly weight x value on its way to the store. That lets the cases choose the float that is
    // to be rounded or clamped.
    const auto check = [](auto zero, std::initializer_list<Case> cases) {
        using T = decltype(zero);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.weight << " x " << c.value);
            // One voxel, and rows across x whose lanes the passes store in groups of 32 and 8 and
            // one by one.
            for (const std::size_t width : {std::size_t{1}, std::size_t{37}, std::size_t{45}}) {
                // Width 45 splits into 32 + 8 + 5 and width 37 into 32 + 5, so the same value
                // passes through each group size and the single elements.
                const Extents n{width, 1, 1};
                for (int axis = 0; axis < 3; ++axis) {
                    const std::vector<T> row(width, static_cast<T>(c.value));
                    const std::vector<float> kernel{c.weight};
                    const std::vector<T> r = axis == 0   ? RunPass<T, 0>(row, n, kernel)
                                             : axis == 1 ? RunPass<T, 1>(row, n, kernel)
                                                         : RunPass<T, 2>(row, n, kernel);
                    EXPECT_EQ(r, std::vector<T>(width, static_cast<T>(c.expected)))
                        << "axis " << axis << " width " << width;
                }
            }
        }
    };
    // 0.49999997 must give 0, although adding 0.5 in float yields 1. The products 2.5 and 0.5 must
    // go to 3 and 1, where rounding halves to even would give 2 and 0. 3e9 is beyond a signed
    // 32-bit integer and must still clamp to 255.
    check((unsigned char)0, {{0.49999997f, 1, 0},
                             {0.5f, 5, 3},
                             {0.5f, 7, 4},
                             {0.5f, 1, 1},
                             {0.249f, 10, 2},
                             {1.5f, 200, 255},
                             {3.0e9f, 1, 255},
                             {-1.0f, 7, 0},
                             {std::nanf(""), 7, 0}});
    // 0.5 x 65535 = 32767.5 must become 32768, one more than a signed 16-bit integer holds, and
    // 1.001 x 65500 = 65565.5 must clamp to 65535.
    check((unsigned short)0, {{0.5f, 5, 3},
                              {1.5f, 65535, 65535},
                              {1.001f, 65500, 65535},
                              {-0.5f, 9, 0},
                              {0.5f, 65535, 32768},
                              {1.0f, 32767, 32767},
                              {3.0e9f, 1, 65535},
                              {std::nanf(""), 40000, 0}});
}

// Every value of the element type times weights a few ulps around 0.25, 0.5, 1 and 1.5: products
// at, just below and just above every half, stored as lroundf stores them (and held to the range).
TEST(GaussianBlurTest, StoresEveryProductNearAHalfAsLroundf)
{
    const auto check = [](auto zero) {
        using T = decltype(zero);
        // One element for each value of T, 256 or 65536 in all, laid out as a single row along x
        // so that neighbouring lanes hold different values.
        const std::size_t count = std::size_t{std::numeric_limits<T>::max()} + 1;
        std::vector<T> row(count);
        for (std::size_t v = 0; v < count; ++v) row[v] = static_cast<T>(v);
        const Extents n{count, 1, 1};
        for (const float base : {0.25f, 0.5f, 1.0f, 1.5f})
            for (int step = -3; step <= 3; ++step) {
                float weight = base;
                // Moves the weight one float at a time, towards 0 for negative steps and towards 2
                // for positive ones; step 0 keeps the base itself. With 0.5 the odd values land
                // exactly on a half, and a weight next to it puts them just off.
                for (int k = 0; k < std::abs(step); ++k) weight = std::nextafter(weight, step < 0 ? 0.0f : 2.0f);
                SCOPED_TRACE(::testing::Message() << sizeof(T) << "-byte values, weight " << weight);
                const std::vector<float> kernel{weight};
                const std::vector<T> expected = ReferencePass(row, n, 0, kernel);
                EXPECT_EQ((RunPass<T, 0>(row, n, kernel)), expected);
                EXPECT_EQ((RunPass<T, 1>(row, n, kernel)), expected);
                EXPECT_EQ((RunPass<T, 2>(row, n, kernel)), expected);
            }
    };
    check((unsigned char)0);
    check((unsigned short)0);
}

TEST(GaussianBlurTest, WidthsFromSigma)
{
    struct Case {
        double sigma;
        std::size_t size;
    };
    // A size of 0 means that there is nothing to blur. The entry turns a size into (size + 1) / 2
    // half-kernel weights, so 2 still leaves only the centre, and sigma 0.95 with size 3 is the
    // first case here to reach a neighbour.
    const Case cases[] = {{0.3, 0}, {0.5, 0},  {0.8, 2},  {0.9, 2},  {0.95, 3},  {1.0, 3},
                          {1.5, 6}, {2.0, 10}, {3.0, 16}, {5.0, 30}, {1e-300, 0}};
    for (const Case& c : cases) EXPECT_EQ(detail::GaussianBlurWidth(c.sigma), c.size) << c.sigma;
    // A huge sigma must saturate at the largest size instead of overflowing the conversion to an
    // integer.
    EXPECT_EQ(detail::GaussianBlurWidth(1e300), std::numeric_limits<std::size_t>::max());
}

// A float volume with one voxel of 1000 at (3, 2, 1) of 7 x 5 x 3.
std::shared_ptr<KyaVoxel<float, 1>> Impulse()
{
    return FilledVoxel<float, 1>({7, 5, 3},
                                 [](auto i, auto j, auto k, auto) { return i == 3 && j == 2 && k == 1 ? 1000 : 0; });
}

std::vector<float> ValuesOf(const KyaVoxel<float, 1>& v)
{
    return std::vector<float>(v.GetArray().origin(), v.GetArray().origin() + v.GetArray().num_elements());
}

TEST(GaussianBlurTest, WidthTableThroughTheEntry)
{
    struct Case {
        double sigma;
        std::size_t size;
        std::size_t half;  // 0 or 1: nothing blurred
    };
    // A size of 0 takes the width from sigma, any other size overrides it, and half is (size + 1)
    // / 2: 3 and 4 both give 2, 5 and 6 both give 3. For sigma 5 the half of 15 is longer than
    // each extent of the 7 x 5 x 3 volume, so every line loses taps at both ends.
    const Case cases[] = {{0.5, 0, 0}, {0.8, 0, 1}, {0.9, 0, 1},  {0.95, 0, 2}, {1.0, 0, 2}, {1.5, 0, 3},
                          {2.0, 0, 5}, {3.0, 0, 8}, {5.0, 0, 15}, {2.0, 1, 1},  {2.0, 2, 1}, {2.0, 3, 2},
                          {2.0, 4, 2}, {1.2, 5, 3}, {1.2, 6, 3},  {0.3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sigma " << c.sigma << " size " << c.size);
        TestImage t;
        const auto volume = Impulse();
        t.image->SetAnyVolumes(volume);
        // Taken after the volume is set, so the differences below belong to the blur call alone.
        const ImageState before(*t.image);
        const long long modelChanged = t.model->GetChangedCount();
        GaussianBlurVoxel(t.image, c.sigma, c.size);
        // Counted and announced once, whether or not anything was blurred.
        EXPECT_EQ(t.image->GetVolumeChangedCount(), before.volumeChanged + 1);
        EXPECT_EQ(t.image->GetChangedCount(), before.changed + 1);
        EXPECT_EQ(t.model->GetChangedCount(), modelChanged + 1);
        // The blur works in place: the image must still hold the very container it was given.
        EXPECT_EQ(t.image->GetAnyVolumes().get(), volume.get());
        // Built anew because `volume` has been overwritten by now.
        const auto original = ValuesOf(*Impulse());
        const auto expected =
            c.half <= 1 ? original
                        : ReferenceBlur(original, {7, 5, 3}, KernelByFormula(c.half, static_cast<float>(c.sigma)));
        EXPECT_EQ(ValuesOf(*volume), expected);
    }
}

TEST(GaussianBlurTest, SigmaTwoSizeThreeSpreadsAnImpulseOverThree)
{
    TestImage t;
    const auto volume = FilledVoxel<float, 1>({5, 1, 1}, [](auto i, auto, auto, auto) { return i == 2 ? 1 : 0; });
    t.image->SetAnyVolumes(volume);
    // Size 3 leaves half 2. The y and z lines hold one voxel each, where the remaining weight is 1
    // - 2 x 0.30450 = 0.39099, the centre weight itself, so those passes return their input up to
    // rounding and only x spreads the impulse.
    GaussianBlurVoxel(t.image, 2.0, 3);
    const float expected[5] = {0, 0.30450436f, 0.39099133f, 0.30450436f, 0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(At(*volume, i, 0, 0), expected[i], 1e-6) << i;
}

template <class T>
T RandomValue(std::mt19937& random)
{
    // Floats include negative values, which the float store must keep. Integers are drawn as int
    // because the standard distribution does not take character types; both ends are included, so
    // the maximum can occur.
    if constexpr (std::is_same_v<T, float>)
        return std::uniform_real_distribution<float>(-100.0f, 100.0f)(random);
    else
        return static_cast<T>(std::uniform_int_distribution<int>(0, std::numeric_limits<T>::max())(random));
}

// Blurs a random volume through the entry and compares each channel, bit for bit, with the
// reference blur of that channel as a volume of its own.
template <class T, std::size_t N>
void CheckAgainstReference(const Extents& n, double sigma, std::size_t size, std::mt19937& random)
{
    SCOPED_TRACE(::testing::Message() << (KyVoxelTest::KindName<T, N>()) << " " << n[0] << "x" << n[1] << "x" << n[2]
                                      << " sigma " << sigma << " size " << size);
    const auto volume = FilledVoxel<T, N>(n, [&](auto, auto, auto, auto) { return RandomValue<T>(random); });
    // The channels are copied out before the call, because the blur overwrites the volume.
    std::vector<std::vector<T>> channels(N);
    for (std::size_t c = 0; c < N; ++c)
        for (std::size_t e = 0; e < volume->GetArray().num_elements(); ++e)
            channels[c].push_back(ChannelOf(volume->GetArray().origin()[e], c));
    TestImage t;
    t.image->SetAnyVolumes(volume);
    GaussianBlurVoxel(t.image, sigma, size);
    // Repeats how the entry settles the width: a given size wins, 0 asks sigma. Sigma 1 gives 3
    // and so half 2; size 7 gives half 4.
    const std::size_t used = size != 0 ? size : detail::GaussianBlurWidth(sigma);
    const auto kernel = KernelByFormula((used + 1) / 2, static_cast<float>(sigma));
    for (std::size_t c = 0; c < N; ++c) {
        const std::vector<T> expected = ReferenceBlur(channels[c], n, kernel);
        for (std::size_t e = 0; e < expected.size(); ++e) {
            const T actual = ChannelOf(volume->GetArray().origin()[e], c);
            // Compares bytes, so a float zero of the other sign also counts as a difference. The
            // assertion stops at the first mismatch to avoid one failure for each element.
            ASSERT_EQ(std::memcmp(&actual, &expected[e], sizeof(T)), 0) << "channel " << c << " element " << e;
        }
    }
}

// With the wide (AVX2) loops where the processor has them, and with the narrow ones forced.
TEST(GaussianBlurTest, EqualsTheReferenceBitForBitPerChannel)
{
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "narrow loops" : "the processor's loops");
        // Lives for one turn of the loop, so each turn runs all its volumes under one choice of
        // loops.
        const Ky::ForceNarrowLoops loops(narrow);
        if (narrow) {
            EXPECT_FALSE(Ky::HasAvx2());
        }
        // Seeded inside the loop, so both turns blur the same random volumes.
        std::mt19937 random(2353);
        // The last: y and z lines longer than the window of rows each pass keeps.
        const Extents extents[] = {{7, 5, 3}, {1, 1, 9}, {40, 3, 4}, {19, 23, 17}};
        const std::pair<double, std::size_t> widths[] = {{1.0, 0}, {2.0, 0}, {1.5, 7}};
        for (const Extents& n : extents)
            for (const auto& [sigma, size] : widths) {
                CheckAgainstReference<unsigned char, 1>(n, sigma, size, random);
                CheckAgainstReference<unsigned char, 3>(n, sigma, size, random);
                CheckAgainstReference<unsigned char, 16>(n, sigma, size, random);
                CheckAgainstReference<unsigned short, 1>(n, sigma, size, random);
                CheckAgainstReference<unsigned short, 3>(n, sigma, size, random);
                CheckAgainstReference<unsigned short, 16>(n, sigma, size, random);
                CheckAgainstReference<float, 1>(n, sigma, size, random);
                CheckAgainstReference<float, 3>(n, sigma, size, random);
                CheckAgainstReference<float, 16>(n, sigma, size, random);
            }
    }
}

// Volumes past the last-level cache, whose passes store past it, on 8 threads: rows of 4100 put
// the stores at every alignment.
TEST(GaussianBlurTest, LargeVolumesEqualTheReferenceOnEightThreads)
{
    std::mt19937 random(16);
    const auto check = [&](auto zero, const Extents& n) {
        using T = decltype(zero);
        SCOPED_TRACE(::testing::Message() << sizeof(T) << "-byte values");
        // The input is kept apart from the volume, which the blur overwrites. Each of the three
        // shapes below comes to 16,793,600 bytes: the extents shrink as the element grows.
        std::vector<T> values(n[0] * n[1] * n[2]);
        for (T& v : values) v = RandomValue<T>(random);
        const auto volume = MakeVoxel<T, 1>();
        volume->Resize(n);
        std::copy(values.begin(), values.end(), volume->GetArray().origin());
        TestImage t;
        t.image->SetAnyVolumes(volume);
        WithThreads(8, [&] { GaussianBlurVoxel(t.image, 1.0, 0); });
        // Sigma 1 with size 0 has width 3, hence the half of 2.
        const std::vector<T> expected = ReferenceBlur(values, n, KernelByFormula(2, 1.0f));
        EXPECT_EQ(std::memcmp(volume->GetArray().origin(), expected.data(), expected.size() * sizeof(T)), 0);
    };
    check((unsigned char)0, {4100, 64, 64});
    check((unsigned short)0, {4100, 32, 64});
    check(0.0f, {4100, 32, 32});
}

// Kernels that reach further than the rows' padding: each element of a row on its own.
TEST(GaussianBlurTest, WideKernelsOfManyChannelsEqualTheReference)
{
    std::mt19937 random(35);
    CheckAgainstReference<unsigned char, 16>({9, 4, 3}, 10.0, 0, random);
    CheckAgainstReference<float, 16>({9, 4, 3}, 10.0, 0, random);
}

TEST(GaussianBlurTest, EveryVoxelTypeReachesItsDriver)
{
    KyVoxelTest::ForEachVoxelKind([](auto kind) {
        using K = decltype(kind);
        using T = typename K::value_type;
        constexpr std::size_t N = K::channels;
        SCOPED_TRACE((KyVoxelTest::KindName<T, N>()));
        const Extents n{4, 3, 2};
        // Only the last channel carries the impulse. A driver that mixes channels, or uses the
        // wrong channel count, shows up as a value other than 0 in one of the others or as a wrong
        // last channel.
        const auto volume = FilledVoxel<T, N>(
            n, [](auto i, auto j, auto k, auto c) { return c == N - 1 && i == 1 && j == 1 && k == 1 ? 200 : 0; });
        TestImage t;
        t.image->SetAnyVolumes(volume);
        GaussianBlurVoxel(t.image, 1.0, 0);
        std::vector<T> last(n[0] * n[1] * n[2], T(0));
        // The flat index of (1, 1, 1) in 4 x 3 x 2 with x fastest: 1 + 4 x (1 + 3 x 1) = 17.
        last[1 + 4 * (1 + 3 * 1)] = 200;
        const std::vector<T> expected = ReferenceBlur(last, n, KernelByFormula(2, 1.0f));
        for (std::size_t e = 0; e < expected.size(); ++e) {
            // For one-channel types this loop has no turns, and the last channel is the only one
            // checked.
            for (std::size_t c = 0; c + 1 < N; ++c) ASSERT_EQ(ChannelOf(volume->GetArray().origin()[e], c), T(0));
            ASSERT_EQ(ChannelOf(volume->GetArray().origin()[e], N - 1), expected[e]) << e;
        }
    });
}

// A volume with an extent of 0 has nothing to write: every pass returns, and so does the driver
// on one thread and on a team of eight.
TEST(GaussianBlurTest, EmptyExtentsWriteNothing)
{
    for (const Extents& n : {Extents{0, 3, 40}, Extents{40, 0, 3}, Extents{40, 3, 0}})
        for (const int threads : {1, 8}) {
            SCOPED_TRACE(::testing::Message() << n[0] << " x " << n[1] << " x " << n[2] << ", " << threads);
            const std::vector<float> kernel = KernelByFormula(3, 2.0f);
            // The result is as long as `values`, which is empty, so these three lines exercise
            // that each pass returns when one of its extents is 0.
            EXPECT_TRUE((RunPass<unsigned char, 0>({}, n, kernel)).empty());
            EXPECT_TRUE((RunPass<unsigned char, 1>({}, n, kernel)).empty());
            EXPECT_TRUE((RunPass<unsigned char, 2>({}, n, kernel)).empty());
            TestImage t;
            const auto volume = FilledVoxel<unsigned char, 1>(n, [](auto, auto, auto, auto) { return 7; });
            t.image->SetAnyVolumes(volume);
            WithThreads(threads, [&] { GaussianBlurVoxel(t.image, 2.0, 0); });
            EXPECT_EQ(volume->GetArray().num_elements(), 0u);
        }
}

TEST(GaussianBlurTest, EntryLeavesSegmentsAloneAndCountsWithoutAVolume)
{
    TestImage t;
    const long long modelChanged = t.model->GetChangedCount();
    const ImageState empty(*t.image);
    // Without a volume there is nothing to blur, yet the call still counts a change of the volume
    // and of the image and notifies the model, and it must not create a container.
    GaussianBlurVoxel(t.image, 2.0, 0);
    EXPECT_EQ(t.image->GetVolumeChangedCount(), empty.volumeChanged + 1);
    EXPECT_EQ(t.image->GetChangedCount(), empty.changed + 1);
    EXPECT_EQ(t.model->GetChangedCount(), modelChanged + 1);
    EXPECT_EQ(t.image->GetAnyVolumes().get(), nullptr);

    const auto volume = Impulse();
    const auto segments =
        FilledVoxel<unsigned short, 1>({7, 5, 3}, [](auto i, auto, auto, auto) { return i == 3 ? 9 : 0; });
    t.image->SetAnyVolumes(volume);
    t.image->SetAnySegments(segments);
    const ImageState before(*t.image);
    GaussianBlurVoxel(t.image, 1.0, 0);
    EXPECT_EQ(t.image->GetSegmentChangedCount(), before.segmentChanged);
    EXPECT_EQ(t.image->GetAnySegments().get(), segments.get());
    // Compared with freshly built segments, since comparing the container with itself would not
    // reveal a write into it.
    EXPECT_TRUE(SameBytes(*segments, *FilledVoxel<unsigned short, 1>(
                                         {7, 5, 3}, [](auto i, auto, auto, auto) { return i == 3 ? 9 : 0; })));
    EXPECT_EQ(t.image->GetAnyVolumes().get(), volume.get());
    EXPECT_EQ(volume->Shape(), (Extents{7, 5, 3}));
}

// A sigma beyond the float range with a size: the float sigma is infinite, every weight equal (a box filter).
TEST(GaussianBlurTest, ASigmaBeyondTheFloatRangeWithASizeGivesEqualWeights)
{
    for (const double sigma : {1e39, 1e300}) {
        SCOPED_TRACE(sigma);
        TestImage t;
        const auto volume =
            FilledVoxel<float, 1>({5, 1, 1}, [](auto i, auto, auto, auto) { return i == 2 ? 1.0 : 0.0; });
        t.image->SetAnyVolumes(volume);
        // Dividing by infinity makes every exponent 0, so both raw weights are 1 and the sum is 1
        // + 2 = 3: each of the three taps weighs a third. Both values of sigma are finite as
        // doubles, unlike the infinite one that RefusalsLeaveTheVolumeAsItWas expects to be
        // refused.
        GaussianBlurVoxel(t.image, sigma, 3);
        const std::vector<float> values = ValuesOf(*volume);
        const float third = 1.0f / 3.0f;
        ASSERT_EQ(values.size(), 5u);
        EXPECT_FLOAT_EQ(values[0], 0.0f);
        EXPECT_NEAR(values[1], third, 1e-6);
        EXPECT_NEAR(values[2], third, 1e-6);
        EXPECT_NEAR(values[3], third, 1e-6);
        EXPECT_FLOAT_EQ(values[4], 0.0f);
    }
}

TEST(GaussianBlurTest, RefusalsLeaveTheVolumeAsItWas)
{
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        double sigma;
        std::size_t size;
        const char* message;  // null: nothing blurred, no error
    };
    // Sigma matters only if a neighbour has a weight: sizes 1 and 2 leave the centre alone, so
    // even NaN and -3 pass without an error. With size 5, 1e-50 is refused although it is
    // positive, because it becomes 0 as a float. With size 0, 1e-300 leads to a width of 0 and so
    // to no blur.
    const Case cases[] = {
        {0.0, 0, "invalid sigma"}, {-1.0, 0, "invalid sigma"}, {nan, 0, "invalid sigma"}, {inf, 0, "invalid sigma"},
        {0.0, 5, "invalid sigma"}, {-2.0, 5, "invalid sigma"}, {nan, 5, "invalid sigma"}, {1e-50, 5, "invalid sigma"},
        {inf, 5, "invalid sigma"}, {nan, 1, nullptr},          {-3.0, 2, nullptr},        {0.3, 0, nullptr},
        {1e-300, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sigma " << c.sigma << " size " << c.size);
        TestImage t;
        const auto volume = Impulse();
        t.image->SetAnyVolumes(volume);
        try {
            GaussianBlurVoxel(t.image, c.sigma, c.size);
            EXPECT_EQ(c.message, nullptr);
        } catch (const std::runtime_error& e) {
            // An error where none is expected ends the test here, with its message in the output.
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.message);
        }
        // Runs after a refusal and after a call without work alike: in both cases the voxels must
        // be unchanged.
        EXPECT_EQ(ValuesOf(*volume), ValuesOf(*Impulse()));
    }
    // Returns the text of the error, or an empty string if the call went through, so a missing
    // refusal fails the comparison.
    const auto message = [](boost::intrusive_ptr<KymRasterImage3D> image) {
        try {
            GaussianBlurVoxel(image, 1.0, 0);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(nullptr), "null image");
    TestImage odd;
    odd.image->SetAnyVolumes(std::make_shared<OddVoxel>(17, 4));
    EXPECT_EQ(message(odd.image), "unsupported voxel channel");
    odd.image->SetAnyVolumes(std::make_shared<OddVoxel>(4, 8));
    // Read after the second container is set, so the check below sees only the count made by the
    // refused call.
    const ImageState before(*odd.image);
    EXPECT_EQ(message(odd.image), "unsupported voxel type");
    EXPECT_EQ(odd.image->GetVolumeChangedCount(), before.volumeChanged + 1);  // counted before the dispatch
}

TEST(GaussianBlurTest, OneAndEightThreadsAgreeBitForBit)
{
    std::mt19937 random(8);
    const auto compare = [&](auto volume, double sigma) {
        using V = typename decltype(volume)::element_type;
        std::shared_ptr<KyaAnyVoxel> results[2];
        for (int run = 0; run < 2; ++run) {
            TestImage t;
            // Each run blurs its own clone, which leaves `volume` as the unblurred original for
            // the last check.
            results[run] = volume->Clone();
            t.image->SetAnyVolumes(results[run]);
            WithThreads(run == 0 ? 1 : 8, [&] { GaussianBlurVoxel(t.image, sigma, 0); });
        }
        EXPECT_TRUE(SameBytes(dynamic_cast<const V&>(*results[0]), dynamic_cast<const V&>(*results[1])));
        // Guards the check above: if neither run blurred anything, the two clones would agree as
        // well.
        EXPECT_FALSE(SameBytes(dynamic_cast<const V&>(*results[0]), *volume));
    };
    compare(FilledVoxel<float, 1>({40, 33, 29}, [&](auto, auto, auto, auto) { return RandomValue<float>(random); }),
            2.0);
    compare(FilledVoxel<unsigned char, 3>({37, 31, 23},
                                          [&](auto, auto, auto, auto) { return RandomValue<unsigned char>(random); }),
            5.0);
    compare(FilledVoxel<unsigned short, 16>(
                {35, 9, 11}, [&](auto, auto, auto, auto) { return RandomValue<unsigned short>(random); }),
            1.0);
}

}  // namespace KyBlurTest
