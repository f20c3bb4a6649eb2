#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../src/DelaunayPredicates.h"
#include "../src/ExactPredicates.h"

namespace DT = Ky::DelaunayTriangulator;
namespace EP = Ky::ExactPredicates;

namespace {

using Int = __int128;

// The exact determinants of integer points (|coordinate| below 2^25, so that every term fits).
int ExactOrientation(Int ax, Int ay, Int bx, Int by, Int cx, Int cy)
{
    const Int d = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}
int ExactInCircle(Int const p[4][2])
{
    Int m[3][3];
    for (int i = 0; i < 3; ++i) {
        const Int x = p[i][0] - p[3][0], y = p[i][1] - p[3][1];
        m[i][0] = x;
        m[i][1] = y;
        m[i][2] = x * x + y * y;
    }
    const Int d = m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]) +
                  m[1][2] * (m[2][0] * m[0][1] - m[2][1] * m[0][0]) + m[2][2] * (m[0][0] * m[1][1] - m[0][1] * m[1][0]);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

}  // namespace

// The signs of orientation and in-circle as exact integer arithmetic gives them, at every scale (points that are
// integers times a power of two, so that the scaled copies are exact): points on a circle, on a line, a unit off
// them, and anywhere, with terms far wider than a double's significand.
TEST(DelaunayPredicates, OrientationAndInCircleAreExact)
{
    std::mt19937_64 rng(20261228);
    std::uniform_int_distribution<std::int64_t> coordinate(-(1 << 20), 1 << 20);
    std::uniform_int_distribution<std::int64_t> step(-(1 << 24), 1 << 24);
    // Integer points on the circle of radius 5 * 13 * 17 * 29 * 37 round the origin.
    const std::int64_t r = 5 * 13 * 17 * 29 * 37;
    std::vector<std::array<std::int64_t, 2>> circle;
    for (std::int64_t x = -r; x <= r; ++x) {
        const auto y = static_cast<std::int64_t>(std::llround(std::sqrt(double(r * r - x * x))));
        if (x * x + y * y == r * r) {
            circle.push_back({x, y});
            circle.push_back({x, -y});
        }
    }
    ASSERT_GT(circle.size(), 100u);
    std::uniform_int_distribution<std::size_t> onCircle(0, circle.size() - 1);
    std::size_t counts[3] = {}, cocircular = 0, collinear = 0;
    for (int scale : {-60, -30, 0, 30, 60})
        for (int i = 0; i < 20000; ++i) {
            Int p[4][2];
            const int kind = i % 3;
            const std::int64_t ox = coordinate(rng), oy = coordinate(rng);
            const std::int64_t dx = step(rng), dy = step(rng);
            for (int k = 0; k < 4; ++k) {
                if (kind == 0) {
                    // Cocircular, the fourth a unit off now and then.
                    const auto& c = circle[onCircle(rng)];
                    p[k][0] = c[0] + ox + (k == 3 ? i / 3 % 3 - 1 : 0);
                    p[k][1] = c[1] + oy;
                } else if (kind == 1) {
                    // Collinear far out (products up to 2^100), the third a unit off now and then.
                    const std::int64_t t = step(rng);
                    p[k][0] = ox + t * dx;
                    p[k][1] = oy + t * dy + (k == 2 ? i / 3 % 3 - 1 : 0);
                } else {
                    p[k][0] = coordinate(rng);
                    p[k][1] = coordinate(rng);
                }
            }
            ON_2dPoint q[4];
            for (int k = 0; k < 4; ++k)
                q[k] = ON_2dPoint(std::ldexp(double(p[k][0]), scale), std::ldexp(double(p[k][1]), scale));
            const int orientation = ExactOrientation(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]);
            ASSERT_EQ(EP::Orientation(q[0], q[1], q[2]), orientation) << "case " << i << " scale " << scale;
            collinear += orientation == 0;
            if (orientation == 0 || kind == 1) continue;
            const int inCircle = ExactInCircle(p) * orientation;
            ASSERT_EQ(EP::InCircle(q[0], q[1], q[2], q[3]) * orientation, inCircle)
                << "case " << i << " scale " << scale;
            ++counts[inCircle + 1];
            cocircular += inCircle == 0;
        }
    // Every answer occurs.
    for (std::size_t c : counts) EXPECT_GT(c, 1000u);
    EXPECT_GT(cocircular, 1000u);
    EXPECT_GT(collinear, 1000u);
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
    const Case cases[] = {{1.0, 0.0, 1e-16},  {1e-3, 1e5, 1e-16}, {1e-3, 1e5, 1e-48},  {1e-6, 0.0, 1e-16},
                          {1e-4, 1e8, 1e-16}, {1.0, 0.0, 0.0},    {1e-3, -2e4, 1e-10}, {1e3, 0.0, 1e-16}};
    for (Case const& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " offset " + std::to_string(c.offset) + " tolerance " +
                     std::to_string(c.tolerance));
        std::size_t insideCount = 0, mismatches = 0, total = 0;
        const ON_2dVector shift(c.offset, 0.3 * c.offset);
        for (int i = 0; i < 20000; ++i) {
            ON_2dPoint t[3];
            for (auto& q : t) q = ON_2dPoint(c.size * u(rng), c.size * u(rng)) + shift;
            if ((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x) < 0)
                std::swap(t[1], t[2]);
            // Barycentric points inside and out, and points pushed off an edge or corner by a tolerance-sized step.
            const double w0 = u(rng) * 1.4 - 0.2, w1 = u(rng) * (1.2 - w0) - 0.1;
            const ON_2dPoint inner = t[0] + w1 * (t[1] - t[0]) + (1 - w0 - w1) * (t[2] - t[0]);
            const int k = i % 3;
            const double f = u(rng);
            const double step =
                std::sqrt(c.tolerance) * (u(rng) * 4 - 2) + c.size * std::pow(10.0, exponent(rng)) * (u(rng) - 0.5);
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
