#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "../src/DelaunayPredicates.h"

namespace DT = Ky::DelaunayTriangulator;

namespace {

struct InCircleTally {
    std::size_t cases = 0, inside = 0, mismatches = 0;
    void Check(ON_2dPoint const& p, ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& d)
    {
        const bool expected = DT::InsideCircumcircleByCentre(p, a, b, d);
        ++cases;
        inside += expected;
        if (DT::InsideCircumcircle(p, a, b, d) != expected) ++mismatches;
    }
};

// A counter-clockwise triangle around the origin of the given size, skinny by the given height ratio.
void InCircleTriangle(std::mt19937_64& rng, double size, double skinny, ON_2dPoint& p, ON_2dPoint& a, ON_2dPoint& b)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double angle = M_PI * u(rng);
    const ON_2dVector along(std::cos(angle), std::sin(angle)), across(-along.y, along.x);
    p = ON_2dPoint(0, 0) + size * (u(rng) * 0.2) * along;
    a = p + size * (1.0 + 0.5 * u(rng)) * along + size * skinny * 0.3 * u(rng) * across;
    b = p + size * (0.5 + 0.4 * u(rng)) * along + size * skinny * (0.5 + 0.5 * std::fabs(u(rng))) * across;
    if ((a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x) < 0) std::swap(a, b);
}

}  // namespace

// The division-free test must answer as the circumcentre formula does, above all where the answer is close:
// points on or a few units of rounding off the circle, skinny triangles, coordinates far from the origin.
TEST(DelaunayPredicates, InCircleAsTheCircumcentreFormula)
{
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_real_distribution<double> exponent(-17.0, -5.0);
    struct Case {
        double size, offset, skinny;
    };
    const Case cases[] = {{1.0, 0.0, 1.0},   {1e-3, 0.0, 1.0},  {1e-3, 1e5, 1.0},  {1e-3, 1e5, 1e-6},
                          {1.0, 0.0, 1e-9},  {1e-6, 1e8, 1.0},  {1e3, 0.0, 1e-4},  {1e-3, -3e4, 1e-2},
                          {1e-20, 0.0, 1.0}, {1e30, 1e31, 1.0}, {1.0, 0.0, 1e-15}, {1e-2, 1e5, 1e-12}};
    for (Case const& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " offset " + std::to_string(c.offset) + " skinny " +
                     std::to_string(c.skinny));
        InCircleTally tally;
        const ON_2dVector shift(c.offset, -0.7 * c.offset);
        for (int i = 0; i < 20000; ++i) {
            ON_2dPoint p, a, b;
            InCircleTriangle(rng, c.size, c.skinny, p, a, b);
            // The circumcircle in long double, then the fourth point on it, just off it and anywhere.
            const long double ax = a.x - (long double)p.x, ay = a.y - (long double)p.y;
            const long double bx = b.x - (long double)p.x, by = b.y - (long double)p.y;
            const long double dd = 2 * (ax * by - ay * bx);
            const long double cx = ((ax * ax + ay * ay) * by - (bx * bx + by * by) * ay) / dd;
            const long double cy = ((bx * bx + by * by) * ax - (ax * ax + ay * ay) * bx) / dd;
            const long double r = std::sqrt(cx * cx + cy * cy);
            const double theta = M_PI * u(rng);
            for (int k = 0; k < 4; ++k) {
                const long double scale = k == 0 ? 1.0L : 1.0L + (u(rng) < 0 ? -1 : 1) * std::pow(10.0L, exponent(rng));
                const ON_2dPoint d(double(p.x + cx + scale * r * std::cos(theta)),
                                   double(p.y + cy + scale * r * std::sin(theta)));
                tally.Check(p + shift, a + shift, b + shift, d + shift);
            }
            tally.Check(p + shift, a + shift, b + shift,
                        ON_2dPoint(u(rng) * 3 * c.size, u(rng) * 3 * c.size) + shift);
        }
        // Both answers occur, so the comparison means something.
        EXPECT_GT(tally.inside, tally.cases / 10);
        EXPECT_LT(tally.inside, tally.cases - tally.cases / 10);
        EXPECT_EQ(tally.mismatches, 0u) << "of " << tally.cases;
    }
}

// Degenerate input goes to the formula as it is: collinear corners, repeated points, a point on a corner.
TEST(DelaunayPredicates, InCircleOfDegenerateInputAsTheFormula)
{
    const ON_2dPoint o(0, 0), x(1, 0), y(0, 1), far(1e5, 1e5);
    const ON_2dPoint quads[][4] = {{o, x, ON_2dPoint(2, 0), y}, {o, x, y, o},     {o, x, y, x},    {o, o, y, x},
                                   {o, x, y, ON_2dPoint(1, 1)}, {far, far, far, far}, {o, y, x, ON_2dPoint(0.2, 0.2)}};
    InCircleTally tally;
    for (auto const& q : quads) tally.Check(q[0], q[1], q[2], q[3]);
    EXPECT_EQ(tally.mismatches, 0u);
}

// The quick classification must answer as the full one: points well inside, near and on the edges and corners,
// outside, for large and small tolerances and coordinates far from the origin.
TEST(DelaunayPredicates, ClassificationAsTheFullTest)
{
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_real_distribution<double> exponent(-12.0, 0.0);
    struct Case {
        double size, offset, tolerance;
    };
    const Case cases[] = {{1.0, 0.0, 1e-16},  {1e-3, 1e5, 1e-16}, {1e-3, 1e5, 1e-48}, {1e-6, 0.0, 1e-16},
                          {1e-4, 1e8, 1e-16}, {1.0, 0.0, 0.0},    {1e-3, -2e4, 1e-10}, {1e3, 0.0, 1e-16}};
    for (Case const& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " offset " + std::to_string(c.offset) + " tolerance " +
                     std::to_string(c.tolerance));
        std::size_t insideCount = 0, mismatches = 0, total = 0;
        const ON_2dVector shift(c.offset, 0.3 * c.offset);
        for (int i = 0; i < 20000; ++i) {
            ON_2dPoint t[3];
            for (auto& q : t) q = ON_2dPoint(c.size * u(rng), c.size * u(rng)) + shift;
            if ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x) < 0) std::swap(t[1], t[2]);
            // Barycentric points inside and out, and points pushed off an edge or corner by a tolerance-sized step.
            const double w0 = u(rng) * 1.4 - 0.2, w1 = u(rng) * (1.2 - w0) - 0.1;
            const ON_2dPoint inner = t[0] + w1 * (t[1] - t[0]) + (1 - w0 - w1) * (t[2] - t[0]);
            const int k = i % 3;
            const double f = u(rng);
            const double step = std::sqrt(c.tolerance) * (u(rng) * 4 - 2) + c.size * std::pow(10.0, exponent(rng)) * (u(rng) - 0.5);
            const ON_2dVector edge = t[(k + 1) % 3] - t[k];
            const ON_2dVector normal = ON_2dVector(-edge.y, edge.x) / std::max(edge.Length(), 1e-300);
            const ON_2dPoint nearEdge = t[k] + f * edge + step * normal;
            const ON_2dPoint nearCorner = t[k] + ON_2dVector(step, -0.5 * step);
            for (ON_2dPoint const& p : {inner, nearEdge, nearCorner}) {
                const Ky::PointRelation expected = Ky::GetRelationOfPointToTriangle(c.tolerance, p, t);
                ++total;
                insideCount += expected == Ky::PointRelation::Inside;
                if (DT::RelationOfPointToTriangle(c.tolerance, p, t) != expected) ++mismatches;
            }
        }
        EXPECT_GT(insideCount, total / 10);
        EXPECT_LT(insideCount, total - total / 10);
        EXPECT_EQ(mismatches, 0u) << "of " << total;
    }
}
