/*
 * Checks the nearest point on a triangle in three ways: fixed points with hand-worked answers,
 * random triangles compared with sampled points, and lines that are first reduced to a point on
 * the triangle's plane. The returned coordinates are weights on the two edges leaving the first
 * corner, so a + s * (b - a) + t * (c - a) must give back the result. The tests share no state.
 */
#include <gtest/gtest.h>

#include <random>

#include "kygeometry/TriangleClosestPoint.h"

using Ky::PointRelation;

TEST(TriangleClosestPoint, OneCasePerRegion)
{
    // With both legs 4 long on the axes, a result at (x, y, 0) has s = x / 4 and t = y / 4, so (3,
    // 1, 0) gives 0.75 and 0.25.
    const ON_3dPoint a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case {
        ON_3dPoint p, q;
        PointRelation where;
        double s, t;
    };
    const Case cases[] = {
        {{-1, -1, 3}, {0, 0, 0}, PointRelation::OnVertex0, 0, 0},
        {{5, -1, 3}, {4, 0, 0}, PointRelation::OnVertex1, 1, 0},
        {{-1, 5, -3}, {0, 4, 0}, PointRelation::OnVertex2, 0, 1},
        {{1, -2, 3}, {1, 0, 0}, PointRelation::OnEdge01, 0.25, 0},
        {{-2, 3, 3}, {0, 3, 0}, PointRelation::OnEdge20, 0, 0.75},
        {{4, 2, 1}, {3, 1, 0}, PointRelation::OnEdge12, 0.75, 0.25},
        {{1, 2, 5}, {1, 2, 0}, PointRelation::Inside, 0.25, 0.5},
        {{1, 2, 0}, {1, 2, 0}, PointRelation::Inside, 0.25, 0.5},
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(testing::Message() << c0.p.x << "," << c0.p.y << "," << c0.p.z);
        // No case expects Outside or -1, so an output left unwritten fails the checks below.
        PointRelation where = PointRelation::Outside;
        std::pair<double, double> coords(-1, -1);
        const ON_3dPoint q = Ky::KyaClosestPointOnTriangle(c0.p, a, b, c, &where, &coords);
        EXPECT_LT(q.DistanceTo(c0.q), 1e-12);
        EXPECT_EQ(where, c0.where);
        EXPECT_NEAR(coords.first, c0.s, 1e-12);
        EXPECT_NEAR(coords.second, c0.t, 1e-12);
        EXPECT_EQ(Ky::KyaClosestPointOnTriangle(c0.p, a, b, c, nullptr, nullptr), q);
    }
}

// Against samples of the triangle: nothing is nearer, and the coordinates place the result.
TEST(TriangleClosestPoint, NothingNearerOnRandomTriangles)
{
    std::mt19937 rng(4102);
    std::uniform_real_distribution<double> coord(-3.0, 3.0), unit(0.0, 1.0);
    auto point = [&] { return ON_3dPoint(coord(rng), coord(rng), coord(rng)); };
    int inside = 0;
    for (int n = 0; n < 500; ++n) {
        const ON_3dPoint a = point(), b = point(), c = point(), p = point();
        PointRelation where;
        std::pair<double, double> st;
        const ON_3dPoint q = Ky::KyaClosestPointOnTriangle(p, a, b, c, &where, &st);
        EXPECT_LT(q.DistanceTo(a + st.first * (b - a) + st.second * (c - a)), 1e-9);
        EXPECT_GE(st.first, -1e-12);
        EXPECT_GE(st.second, -1e-12);
        EXPECT_LE(st.first + st.second, 1 + 1e-12);
        if (where == PointRelation::Inside) ++inside;
        const double d = q.DistanceTo(p);
        for (int k = 0; k < 200; ++k) {
            double u = unit(rng), v = unit(rng);
            // Folds the unit square onto the triangle: 0.8 and 0.7 become 0.2 and 0.3, which keeps
            // the samples uniform.
            if (u + v > 1) u = 1 - u, v = 1 - v;
            ASSERT_LE(d, (a + u * (b - a) + v * (c - a)).DistanceTo(p) + 1e-12) << n;
        }
    }
    // Keeps the loop from passing on border results alone.
    EXPECT_GT(inside, 10);
}

TEST(TriangleClosestPoint, FromALine)
{
    const ON_3dPoint triangle[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    double s = -1;
    // Crossing inside, crossing outside, and parallel to the plane (taken at the line's start).
    EXPECT_EQ(Ky::CalcNearestPointOnTriangle(ON_Line(ON_3dPoint(1, 2, 4), ON_3dPoint(1, 2, 2)), triangle, &s),
              ON_3dPoint(1, 2, 0));
    // Height along the line is 4 - 2s, which reaches 0 at s = 2, past the second point, so the
    // line is not cut at its ends.
    EXPECT_DOUBLE_EQ(s, 2.0);
    EXPECT_LT(Ky::CalcNearestPointOnTriangle(ON_Line(ON_3dPoint(5, -1, -1), ON_3dPoint(5, -1, 1)), triangle, &s)
                  .DistanceTo(ON_3dPoint(4, 0, 0)),
              1e-12);
    // The plane is met at (5, -1, 0), halfway along; the corner (4, 0, 0) is nearest to that.
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_LT(Ky::CalcNearestPointOnTriangle(ON_Line(ON_3dPoint(5, 5, 1), ON_3dPoint(9, 5, 1)), triangle, &s)
                  .DistanceTo(ON_3dPoint(2, 2, 0)),
              1e-12);
    // The previous call left 0.5 here, so 0 must have been written for the parallel line.
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(Ky::CalcNearestPointOnTriangle(ON_Line(ON_3dPoint(1, 2, 4), ON_3dPoint(1, 2, 2)), triangle, nullptr),
              ON_3dPoint(1, 2, 0));
}
