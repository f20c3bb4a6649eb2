#include <gtest/gtest.h>

#include <vector>

#include "kygeometry/PolylineApproximation.h"

namespace {

std::vector<size_t> Approximate(double tolerance, const std::vector<ON_3dPoint>& points, double rL, double rA)
{
    std::vector<size_t> kept = {42};  // filled in place, not appended to
    Ky::ApproximatePolyline(tolerance, points, kept, rL, rA);
    return kept;
}

std::vector<size_t> Range(size_t n)
{
    std::vector<size_t> r(n);
    for (size_t i = 0; i < n; ++i) r[i] = i;
    return r;
}

}  // namespace

TEST(PolylineApproximation, Cases)
{
    std::vector<ON_3dPoint> collinear;
    for (int i = 0; i < 6; ++i) collinear.emplace_back(i, 2.0 * i, 1);
    // Teeth of height 2 on unit steps: the chord keeps 6 of the length 6 * sqrt(5) = 13.4.
    std::vector<ON_3dPoint> zigzag;
    for (int i = 0; i <= 6; ++i) zigzag.emplace_back(i, (i % 2) * 2.0, 0);
    const std::vector<ON_3dPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const std::vector<ON_3dPoint> rectangle = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const std::vector<ON_3dPoint> openRectangle = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}};
    struct Case {
        const char* what;
        double tolerance;
        std::vector<ON_3dPoint> points;
        double rL, rA;
        std::vector<size_t> kept;
    };
    const Case cases[] = {
        {"no point", 1, {}, 0, 0, {}},
        {"one point", 1, {{1, 2, 3}}, 0, 0, {}},
        {"two points", 1e-9, {{0, 0, 0}, {5, 5, 5}}, 0, 0, {0, 1}},
        {"length ratio above 1", 1, collinear, 1.5, 0, {}},
        {"length ratio below 0", 1, collinear, -0.1, 0, {}},
        {"area ratio above 1", 1, collinear, 0, 1.5, {}},
        {"area ratio below 0", 1, collinear, 0, -0.1, {}},
        {"collinear, open, rL = 1", 0.01, collinear, 1, 0, {0, 5}},
        {"collinear, open, rL = 0", 0.01, collinear, 0, 0, {0, 5}},
        // The chord keeps less than half the length: one halving below the tooth height keeps every point.
        {"zig-zag, half the length kept", 10, zigzag, 0.5, 0, Range(7)},
        {"zig-zag, 40 % of the length kept", 10, zigzag, 0.6, 0, {0, 6}},
        // Closed: the tolerance is capped at the third longest side (1, not 4), which cuts one corner.
        {"closed rectangle, area never checked", 10, rectangle, 1, 1, {0, 2, 4}},
        // Open (its ends lie 1 apart, more than the tolerance): no cap, no area test.
        {"open rectangle", 0.5, openRectangle, 1, 0, Range(4)},
        // The chord keeps no area: halving until every corner stays.
        {"closed square, half the area kept", 5, square, 1, 0.5, Range(5)},
        {"closed square, area loss allowed", 5, square, 1, 1, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Approximate(c.tolerance, c.points, c.rL, c.rA), c.kept);
    }
}

// Each pass halves the tolerance until the share is kept: teeth of 1e-2 on steps of 1000 (the tolerance
// is first capped at the longest step) are reached after 17 halvings.
TEST(PolylineApproximation, HalvesUntilTheLengthIsKept)
{
    std::vector<ON_3dPoint> teeth;
    for (int i = 0; i <= 4; ++i) teeth.emplace_back(1000.0 * i, (i % 2) * 1e-2, 0);
    EXPECT_EQ(Approximate(1e6, teeth, 0.0, 0.0), Range(5));
    EXPECT_EQ(Approximate(1e6, teeth, 1e-9, 0.0), (std::vector<size_t>{0, 4}));
}
