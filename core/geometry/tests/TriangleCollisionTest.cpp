#include <gtest/gtest.h>
#include <kygeometry/TriangleCollision.h>

#include <cmath>
#include <random>

namespace {

using Triangle = std::array<ON_3dPoint, 3>;
using Ky::KyaCollisionDetectionTriangleToTriangle;
using Ky::KyaCollisionDetectionTriangleToTriangleWithTolerance;

bool Collide(const Triangle& a, const Triangle& b)
{
    const bool ab = KyaCollisionDetectionTriangleToTriangle(a, b);
    EXPECT_EQ(ab, KyaCollisionDetectionTriangleToTriangle(b, a));
    return ab;
}

TEST(TriangleCollisionTest, CrossingTouchingAndCoplanarCases)
{
    const Triangle flat = {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}};
    const Triangle crossing = {{{1, 1, -1}, {1, 1, 1}, {2, 0.5, 1}}};
    EXPECT_TRUE(Collide(flat, crossing));
    EXPECT_TRUE(KyaCollisionDetectionTriangleToTriangleWithTolerance(flat, crossing, 0.05));
    EXPECT_FALSE(KyaCollisionDetectionTriangleToTriangleWithTolerance(flat, crossing, 2.0));

    // Sharing only a corner in another plane: the final orientation is 0. A shared edge gives two equal
    // intervals on the planes' common line, which overlap, so it counts as a contact in either turn.
    EXPECT_FALSE(Collide(flat, {{{0, 0, 0}, {-1, 0, 1}, {0, -1, 1}}}));
    EXPECT_FALSE(Collide(flat, {{{4, 0, 0}, {5, 1, 1}, {5, -1, -1}}}));
    for (double z : {3.0, -3.0}) {
        EXPECT_TRUE(Collide(flat, {{{0, 0, 0}, {4, 0, 0}, {0, 0, z}}}));
        EXPECT_TRUE(Collide(flat, {{{4, 0, 0}, {0, 0, 0}, {0, 0, z}}}));
    }
    EXPECT_TRUE(Collide(flat, {{{1, 1, 0}, {5, 1, 0}, {1, 5, 0}}}));   // coplanar overlap
    EXPECT_TRUE(Collide(flat, {{{4, 0, 0}, {0, 4, 0}, {4, 4, 0}}}));   // coplanar, sharing an edge
    EXPECT_FALSE(Collide(flat, {{{5, 5, 0}, {9, 5, 0}, {5, 9, 0}}}));  // coplanar, apart

    // A needle and a triangle with a repeated first corner take part in nothing, also five units above.
    EXPECT_FALSE(Collide(flat, {{{1, 1, 0}, {2, 1, 0}, {3, 1 + 1e-12, 0}}}));
    EXPECT_FALSE(Collide(flat, {{{1, 1, 5}, {1, 1, 5}, {2, 2, 5}}}));
    EXPECT_FALSE(Collide(flat, {{{1, 1, 0}, {1, 1, 0}, {2, 2, 0}}}));
    EXPECT_FALSE(Collide(flat, {{{1, 1, 5}, {2, 2, 5}, {2, 2, 5}}}));

    // Corners 1e102 apart: orientations are undecided, and undecided contacts do not collide.
    EXPECT_FALSE(Collide(flat, {{{1, 1, -1e102}, {1, 1, 1e102}, {2, 0.5, 1}}}));

    // A negative tolerance grows the triangles: a coplanar pair just apart then overlaps after the first test.
    const Triangle touching = {{{4, 0, 0}, {0, 4, 0}, {4, 4, 0}}};
    EXPECT_FALSE(KyaCollisionDetectionTriangleToTriangleWithTolerance(flat, touching, 0.01));
    EXPECT_TRUE(KyaCollisionDetectionTriangleToTriangleWithTolerance(flat, touching, -0.01));
}

// An independent decision in long double: a segment crossing a triangle, and the plane overlap of coplanar ones.
using LPoint = std::array<long double, 3>;
LPoint L(const ON_3dPoint& p)
{
    return {p.x, p.y, p.z};
}
long double Det(const LPoint& p, const LPoint& q, const LPoint& r, const LPoint& s)
{
    const long double ux = q[0] - p[0], uy = q[1] - p[1], uz = q[2] - p[2];
    const long double vx = r[0] - p[0], vy = r[1] - p[1], vz = r[2] - p[2];
    const long double wx = s[0] - p[0], wy = s[1] - p[1], wz = s[2] - p[2];
    return ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx);
}

bool SegmentCrosses(const LPoint& u, const LPoint& v, const std::array<LPoint, 3>& t)
{
    const long double su = Det(t[0], t[1], t[2], u), sv = Det(t[0], t[1], t[2], v);
    if ((su > 0) == (sv > 0)) return false;
    const long double a = Det(u, v, t[0], t[1]), b = Det(u, v, t[1], t[2]), c = Det(u, v, t[2], t[0]);
    return (a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0);
}

bool ReferenceCollide(const Triangle& x, const Triangle& y, bool& nearDegenerate)
{
    const std::array<LPoint, 3> a = {L(x[0]), L(x[1]), L(x[2])}, b = {L(y[0]), L(y[1]), L(y[2])};
    nearDegenerate = false;
    for (int pass = 0; pass < 2; ++pass) {
        const auto& s = pass ? b : a;
        const auto& o = pass ? a : b;
        for (int k = 0; k < 3; ++k) {
            for (int m = 0; m < 3; ++m)
                if (std::abs(Det(s[0], s[1], s[2], o[m])) < 1e-9L) nearDegenerate = true;
            for (int m = 0; m < 3; ++m)
                if (std::abs(Det(s[k], s[(k + 1) % 3], o[m], o[(m + 1) % 3])) < 1e-9L) nearDegenerate = true;
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        const auto& s = pass ? b : a;
        const auto& o = pass ? a : b;
        for (int k = 0; k < 3; ++k)
            if (SegmentCrosses(s[k], s[(k + 1) % 3], o)) return true;
    }
    return false;
}

// Coplanar in z = 0: overlap when an edge pair crosses or a corner lies inside the other.
bool ReferenceCoplanar(const Triangle& x, const Triangle& y)
{
    auto cross = [](const ON_3dPoint& o, const ON_3dPoint& p, const ON_3dPoint& q) {
        return (long double)(p.x - o.x) * (q.y - o.y) - (long double)(p.y - o.y) * (q.x - o.x);
    };
    auto inside = [&](const ON_3dPoint& p, const Triangle& t) {
        const long double a = cross(t[0], t[1], p), b = cross(t[1], t[2], p), c = cross(t[2], t[0], p);
        return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
    };
    for (int k = 0; k < 3; ++k) {
        if (inside(x[k], y) || inside(y[k], x)) return true;
        for (int m = 0; m < 3; ++m) {
            const ON_3dPoint &p = x[k], &q = x[(k + 1) % 3], &r = y[m], &s = y[(m + 1) % 3];
            if (cross(p, q, r) * cross(p, q, s) < 0 && cross(r, s, p) * cross(r, s, q) < 0) return true;
        }
    }
    return false;
}

TEST(TriangleCollisionTest, RandomPairsAgreeWithAnIndependentTest)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto random = [&](double z) {
        Triangle t;
        for (auto& p : t) p = ON_3dPoint(u(rng), u(rng), z < 0 ? u(rng) : z);
        return t;
    };
    int hits = 0, checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const Triangle a = random(-1), b = random(-1);
        bool skip = false;
        const bool expected = ReferenceCollide(a, b, skip);
        if (skip) continue;
        ++checked;
        hits += expected;
        ASSERT_EQ(Collide(a, b), expected) << i;
    }
    EXPECT_GT(checked, 15000);
    EXPECT_GT(hits, 1000);
    for (int i = 0; i < 5000; ++i) {
        const Triangle a = random(0.0), b = random(0.0);
        ASSERT_EQ(Collide(a, b), ReferenceCoplanar(a, b)) << i;
    }
}

}  // namespace
