// The linear quantizer: float values to 16-bit codes over a range and back, in single precision.
#include <gtest/gtest.h>

#include <kyrender/VoxelPrimitiveQuantizer.h>
#include <opennurbs_interval.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using Ky::VoxelPrimitiveQuantizerLinear;

namespace {

// Drives quantizers through tables of ranges and checks the code for a value, the value a code
// stands for, the stored range and the change count. A Range row becomes an ON_Interval plus the
// half-step flag of SetRange. Without the flag the range is cut into 65536 equal cells and a code
// reads back as the middle of its cell. With it the range is first widened by half a step at both
// ends, so that the ends themselves read back. Table rows build a fresh quantizer, so counts start
// from zero.
struct Range {
    double lo, hi;
    bool halfStep;
};

}  // namespace

TEST(VoxelPrimitiveQuantizerLinear, CodesAndValuesOverTheRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        bool setRange;
        Range range;
        float value;
        unsigned short code;
    } cases[] = {
        {"default 0", false, {}, 0.0f, 0},
        {"default 0.25", false, {}, 0.25f, 16384},
        {"default 0.5", false, {}, 0.5f, 32768},
        {"default 1", false, {}, 1.0f, 65535},
        {"default -1", false, {}, -1.0f, 0},
        {"default NaN", false, {}, nan, 0},
        {"default just below 1", false, {}, std::nextafter(1.0f, 0.0f), 65535},
        {"[0,1] 0.25", true, {0, 1, false}, 0.25f, 16384},
        {"[0,1] half 0", true, {0, 1, true}, 0.0f, 0},
        {"[0,1] half 0.5", true, {0, 1, true}, 0.5f, 32768},
        {"[0,1] half 1", true, {0, 1, true}, 1.0f, 65535},
        {"[-100,100] 0", true, {-100, 100, false}, 0.0f, 32768},
        {"[-100,100] -100", true, {-100, 100, false}, -100.0f, 0},
        {"[-100,100] 99.99", true, {-100, 100, false}, 99.99f, 65532},
        {"[-100,100] NaN", true, {-100, 100, false}, nan, 0},
        {"[5,5] 5", true, {5, 5, false}, 5.0f, 0},
        {"[5,5] 4", true, {5, 5, false}, 4.0f, 0},
        {"[5,5] 6", true, {5, 5, false}, 6.0f, 65535},
        {"[5,5] NaN", true, {5, 5, false}, nan, 0},
    };
    for (const Case& c : cases) {
        VoxelPrimitiveQuantizerLinear q;
        if (c.setRange) q.SetRange(ON_Interval(c.range.lo, c.range.hi), c.range.halfStep);
        // The code is the whole part of (value - lo) / (hi - lo) * 65536, held to 0..65535. 99.99
        // over [-100, 100] gives 65532.7 and so 65532; 1 over [0, 1] gives 65536 and is held at
        // 65535. NaN ends at 0, and in the zero-width [5, 5] a value above 5 takes the top code.
        EXPECT_EQ(q.Quantize(c.value), c.code) << c.name;
        EXPECT_FALSE(q.IsByteQuantizer());
        EXPECT_EQ(q.GetChangedCount(), c.setRange ? 1u : 0u) << c.name;
    }
}

TEST(VoxelPrimitiveQuantizerLinear, DeQuantizeAndRanges)
{
    VoxelPrimitiveQuantizerLinear q;
    // Half a cell is 2^-17, which a float holds exactly, so plain equality is right here.
    EXPECT_EQ(q.DeQuantize(0), 0.5f / 65536);
    EXPECT_EQ(q.DeQuantize(32768), 0.5f + 0.5f / 65536);
    EXPECT_EQ(q.DeQuantize(65535), 1.0f - 0.5f / 65536);
    EXPECT_EQ(q.GetRange().Min(), 0.0);
    EXPECT_EQ(q.GetRange().Max(), 1.0);

    q.SetRange(ON_Interval(0, 1), true);
    // The pad is formed in single precision so that the bounds below match bit for bit; the double
    // -0.5 / 65535 agrees with it just to within a tolerance.
    const float pad = (1.0f / 65535.0f) * 0.5f;
    EXPECT_EQ(q.GetRange().Min(), double(-pad));
    EXPECT_EQ(q.GetRange().Max(), double(1.0f + pad));
    EXPECT_NEAR(q.GetRange().Min(), -0.5 / 65535, 1e-12);
    EXPECT_NEAR(q.DeQuantize(0), 0.0, 1e-14);
    EXPECT_EQ(q.DeQuantize(65535), 1.0f);
    // The scale is exactly 65535: code c stands for (c + 0.5) / 65535 - pad.
    EXPECT_EQ(q.DeQuantize(1), (1.5f / 65535.0f) + -pad);

    q.SetRange(ON_Interval(5, 5), false);
    // A range without width has one value to give back, whatever the code.
    for (unsigned short code : {0, 1, 40000, 65535}) EXPECT_EQ(q.DeQuantize(code), 5.0f);
    EXPECT_EQ(q.GetChangedCount(), 2u);

    // The same range again still counts; a copy carries the count.
    q.SetRange(ON_Interval(5, 5), false);
    VoxelPrimitiveQuantizerLinear copy(q);
    EXPECT_EQ(copy.GetChangedCount(), 3u);
    VoxelPrimitiveQuantizerLinear assigned;
    assigned = q;
    EXPECT_EQ(assigned.GetChangedCount(), 3u);
    EXPECT_EQ(assigned.Quantize(6.0f), 65535);

    // The interval is read through Min() and Max(): given backwards it is the same range.
    VoxelPrimitiveQuantizerLinear backwards;
    backwards.SetRange(ON_Interval(100, -100), false);
    EXPECT_EQ(backwards.GetRange().Min(), -100.0);
    EXPECT_EQ(backwards.Quantize(0.0f), 32768);
}

TEST(VoxelPrimitiveQuantizerLinear, RefusesRangesThatAreNotFiniteFloats)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double top = std::numeric_limits<float>::max();
    const Range refused[] = {
        {nan, 1, false},
        {0, nan, true},
        {nan, nan, false},
        {0, inf, false},
        {-inf, 0, true},
        {-inf, inf, false},
        {0, 1e39, false},
        {-1e39, 0, true},
        {ON_UNSET_VALUE, 1, false},
        // Finite ends whose width overflows, or that the half step widens beyond the floats.
        {-3e38, 3e38, false},
        {-3e38, 3e38, true},
        {0, top, true},
        {-top, 0, true},
    };
    for (const Range& r : refused) {
        VoxelPrimitiveQuantizerLinear q;
        // An earlier range gives the refused call something to disturb. 0.5 lies midway in [-2,
        // 3], so its code must still be 32768 afterwards.
        q.SetRange(ON_Interval(-2, 3), false);
        try {
            q.SetRange(ON_Interval(r.lo, r.hi), r.halfStep);
            ADD_FAILURE() << "accepted [" << r.lo << ", " << r.hi << "]";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid range");
        }
        EXPECT_EQ(q.GetChangedCount(), 1u);
        EXPECT_EQ(q.GetRange().Min(), -2.0);
        EXPECT_EQ(q.GetRange().Max(), 3.0);
        EXPECT_EQ(q.Quantize(0.5f), 32768);
    }
}

TEST(VoxelPrimitiveQuantizerLinear, TheWidestFiniteRangeStillWorks)
{
    const float top = std::numeric_limits<float>::max();
    VoxelPrimitiveQuantizerLinear q;
    // The same ends with the half step are refused in the test above, because the pad carries the
    // top past the largest float.
    q.SetRange(ON_Interval(0, top), false);
    EXPECT_EQ(q.GetChangedCount(), 1u);
    EXPECT_EQ(q.Quantize(0.0f), 0);
    EXPECT_EQ(q.Quantize(top), 65535);
    EXPECT_NEAR(q.Quantize(top / 2), 32768, 1);
    EXPECT_EQ(q.Quantize(std::nextafter(top, 0.0f)), 65535);
    // The middle of cell 32768 lies top / 131072 above top / 2, which the tolerance of top / 60000
    // covers.
    EXPECT_NEAR(q.DeQuantize(32768), top / 2, top / 60000);
}
