/*
 * Checks circles, arcs, spheres and cylinders against values that can be worked out by hand. Each
 * test builds its own shapes from a few simple points, then compares planes, angles, points, boxes
 * and return values. Results that come out exact are mostly compared with equality, while points
 * that pass through sine and cosine get a small tolerance. Failed constructions are checked too,
 * both for the false result and for the state they leave behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ExpectNear.h"
#include "opennurbs.h"

namespace {
using OpenNurbsTest::ExpectNear;

// Parameter 0 lies at the first point, so the x axis runs from the centre to it, and the order of
// the three points picks the side of the normal.
TEST(Circle, ThroughThreePointsStartsAtTheFirst)
{
    ON_Circle c;
    ASSERT_TRUE(c.Create(ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(-1, 0, 0)));
    ExpectNear(c.Center(), ON_origin, 1e-14);
    EXPECT_DOUBLE_EQ(c.radius, 1.0);
    EXPECT_EQ(c.plane.xaxis, ON_xaxis);
    EXPECT_EQ(c.plane.zaxis, ON_zaxis);
    ExpectNear(c.PointAt(ON_HALFPI), ON_3dPoint(0, 1, 0), 1e-14);

    // Going from (1,0,0) through (0,-1,0) runs clockwise seen from +z, so the normal turns to -z
    // and a quarter turn reaches (0,-1,0).
    ON_Circle cw(ON_3dPoint(1, 0, 0), ON_3dPoint(0, -1, 0), ON_3dPoint(-1, 0, 0));
    EXPECT_EQ(cw.plane.zaxis, -ON_zaxis);
    ExpectNear(cw.PointAt(ON_HALFPI), ON_3dPoint(0, -1, 0), 1e-14);

    // Points on one line have no circle. The call returns false and leaves radius 0 on the world
    // plane, so a caller has to look at the result.
    ON_Circle collinear;
    EXPECT_FALSE(collinear.Create(ON_origin, ON_3dPoint(1, 1, 1), ON_3dPoint(2, 2, 2)));
    EXPECT_EQ(collinear.radius, 0.0);
    EXPECT_EQ(collinear.plane, ON_Plane::World_xy);
}

TEST(Circle, FromStartTangentAndEnd)
{
    ON_Circle c;
    ASSERT_TRUE(c.Create(ON_3dPoint(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dPoint(-1, 0, 0)));
    ExpectNear(c.Center(), ON_origin, 1e-14);
    EXPECT_EQ(c.plane.zaxis, ON_zaxis);
    EXPECT_EQ(c.plane.yaxis, ON_yaxis);
    // The same two points with the opposite tangent give the same circle run the other way: the
    // normal flips, and the start point stays at parameter 0.
    ASSERT_TRUE(c.Create(ON_3dPoint(1, 0, 0), ON_3dVector(0, -1, 0), ON_3dPoint(-1, 0, 0)));
    EXPECT_EQ(c.plane.zaxis, -ON_zaxis);
    EXPECT_EQ(c.TangentAt(0.0), ON_3dVector(0, -1, 0));
}

TEST(Circle, DerivativesClosestPointsAndBox)
{
    const ON_Circle c(ON_3dPoint(1, 1, 1), 2.0);
    // Order 0 is the vector from the centre, (2,0,0), and not the point (3,1,1). Further orders
    // repeat every four, so order 5 equals order 1.
    const ON_3dVector expected[4] = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
    for (int d = 0; d < 4; ++d) EXPECT_EQ(c.DerivativeAt(d, 0.0), expected[d]);
    EXPECT_EQ(c.DerivativeAt(5, 0.0), expected[1]);
    double t = 0.0;
    // The height of 7 drops out on projection to the circle's plane. What remains points along -y
    // from the centre, which is reported as 3π/2 and not -π/2.
    ASSERT_TRUE(c.ClosestPointTo(ON_3dPoint(1, -5, 7), &t));
    EXPECT_DOUBLE_EQ(t, 1.5 * ON_PI);
    ExpectNear(c.ClosestPointTo(ON_3dPoint(1, -5, 7)), ON_3dPoint(1, -1, 1), 1e-14);
    // The centre is equally far from the whole circle, yet the call succeeds and settles on
    // parameter 0.
    ASSERT_TRUE(c.ClosestPointTo(c.Center(), &t));
    EXPECT_EQ(t, 0.0);
    const ON_BoundingBox b = c.BoundingBox();
    EXPECT_EQ(b.m_min, ON_3dPoint(-1, -1, 1));
    EXPECT_EQ(b.m_max, ON_3dPoint(3, 3, 1));
    EXPECT_TRUE(c.IsValid());
    EXPECT_FALSE(ON_Circle(ON_origin, 0.0).IsValid());
    EXPECT_DOUBLE_EQ(c.Circumference(), 4 * ON_PI);
}

TEST(Circle, TransformScalesTheRadius)
{
    ON_Circle c(ON_3dPoint(1, 0, 0), 1.0);
    // Scaling by 3 about the origin moves the centre from x = 1 to x = 3 as well as tripling the
    // radius.
    ASSERT_TRUE(c.Transform(ON_Xform::DiagonalTransformation(3.0)));
    EXPECT_DOUBLE_EQ(c.radius, 3.0);
    EXPECT_EQ(c.Center(), ON_3dPoint(3, 0, 0));
    ASSERT_TRUE(c.Transform(ON_Xform::RotationTransformation(ON_HALFPI, ON_xaxis, ON_origin)));
    EXPECT_DOUBLE_EQ(c.radius, 3.0);
    EXPECT_EQ(c.plane.zaxis, -ON_yaxis);
    c.Reverse();
    EXPECT_EQ(c.plane.zaxis, ON_yaxis);
}

TEST(Arc, CreateFromThreePointsAndFromATangent)
{
    ON_Arc a;
    ASSERT_TRUE(a.Create(ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(-1, 0, 0)));
    EXPECT_DOUBLE_EQ(a.AngleRadians(), ON_PI);
    EXPECT_EQ(a.m_angle[0], 0.0);
    ExpectNear(a.MidPoint(), ON_3dPoint(0, 1, 0), 1e-14);
    EXPECT_DOUBLE_EQ(a.Length(), ON_PI);
    EXPECT_DOUBLE_EQ(a.AngleDegrees(), 180.0);

    ON_Arc cw(ON_3dPoint(1, 0, 0), ON_3dPoint(0, -1, 0), ON_3dPoint(-1, 0, 0));
    ExpectNear(cw.MidPoint(), ON_3dPoint(0, -1, 0), 1e-14);

    ON_Arc q;
    ASSERT_TRUE(q.Create(ON_3dPoint(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dPoint(0, 1, 0)));
    EXPECT_DOUBLE_EQ(q.AngleRadians(), ON_HALFPI);
    EXPECT_EQ(q.plane.zaxis, ON_zaxis);
    ExpectNear(q.EndPoint(), ON_3dPoint(0, 1, 0), 1e-14);
    // An end equal to the start leaves no arc to determine, so creation fails.
    EXPECT_FALSE(q.Create(ON_3dPoint(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dPoint(1, 0, 0)));

    ON_Arc bad;
    EXPECT_FALSE(bad.Create(ON_origin, ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0)));
    EXPECT_EQ(bad.m_angle, ON_Interval(0, 0));
    EXPECT_EQ(bad.radius, 0.0);
}

TEST(Arc, AnglesReverseAndClosestPoints)
{
    ON_Arc a;
    EXPECT_TRUE(a.IsValid());
    EXPECT_TRUE(a.IsCircle());
    EXPECT_EQ(a.m_angle, ON_Interval(0, 2 * ON_PI));

    ON_Arc half(ON_Circle(), ON_PI);
    // Reversing flips the normal and turns [0, π] into [-π, 0], so the old end becomes the start
    // without any point moving.
    half.Reverse();
    EXPECT_EQ(half.m_angle, ON_Interval(-ON_PI, 0));
    EXPECT_EQ(half.plane.zaxis, -ON_zaxis);
    ExpectNear(half.StartPoint(), ON_3dPoint(-1, 0, 0), 1e-14);
    ExpectNear(half.EndPoint(), ON_3dPoint(1, 0, 0), 1e-14);

    const ON_Arc quarter(ON_Circle(), ON_HALFPI);
    double t = -1.0;
    ASSERT_TRUE(quarter.ClosestPointTo(ON_3dPoint(0.5, 0.5, 3), &t));
    EXPECT_DOUBLE_EQ(t, 0.25 * ON_PI);
    ASSERT_TRUE(quarter.ClosestPointTo(ON_3dPoint(0, -1, 0), &t));  // beyond: nearer the start
    EXPECT_EQ(t, 0.0);
    // The distance to the end (0,1,0) is about 1.49 and to the start (1,0,0) about 2.0, so the
    // parameter clamps to the end.
    ASSERT_TRUE(quarter.ClosestPointTo(ON_3dPoint(-1, -0.1, 0), &t));  // beyond: nearer the end
    EXPECT_DOUBLE_EQ(t, ON_HALFPI);
    const ON_BoundingBox b = quarter.BoundingBox();
    ExpectNear(b.m_min, ON_3dPoint(0, 0, 0), 1e-14);
    ExpectNear(b.m_max, ON_3dPoint(1, 1, 0), 1e-14);
    double bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    ASSERT_TRUE(quarter.GetBBox(bmin, bmax));
    EXPECT_NEAR(bmin[0], 0.0, 1e-15);
    EXPECT_NEAR(bmax[1], 1.0, 1e-15);

    ON_Arc s;
    EXPECT_TRUE(s.SetAngleRadians(ON_HALFPI));
    EXPECT_EQ(s.m_angle, ON_Interval(0, ON_HALFPI));
    // A decreasing interval is refused, and so is one of length 7, which is more than a full turn
    // of about 6.28.
    EXPECT_FALSE(s.SetAngleIntervalRadians(ON_Interval(1, 0)));
    EXPECT_FALSE(s.Trim(ON_Interval(0, 7)));
    EXPECT_TRUE(s.Trim(ON_Interval(0.5, 1)));
    EXPECT_EQ(s.Domain(), ON_Interval(0.5, 1));
    ON_Arc too_long;
    // Creation reports false, and the end angle is then 2π, so the arc spans no more than one
    // turn.
    EXPECT_FALSE(too_long.Create(ON_Circle(), ON_Interval(0, 7)));
    EXPECT_DOUBLE_EQ(too_long.m_angle[1], 2 * ON_PI);
}

TEST(SphereAndCylinder, ParameterisationAndNormals)
{
    const ON_Sphere s(ON_3dPoint(1, 2, 3), 2.0);
    EXPECT_TRUE(s.IsValid());
    EXPECT_FALSE(ON_Sphere().IsValid());
    EXPECT_EQ(s.PointAt(0, 0), ON_3dPoint(3, 2, 3));
    ExpectNear(s.PointAt(ON_HALFPI, 0), ON_3dPoint(1, 4, 3), 1e-14);
    ExpectNear(s.NorthPole(), ON_3dPoint(1, 2, 5), 1e-14);
    // Longitude comes first and latitude second: longitude π points to -x, and latitude π/4 lifts
    // the normal halfway to the pole.
    ExpectNear(s.NormalAt(ON_PI, 0.25 * ON_PI), ON_3dVector(-std::sqrt(0.5), 0, std::sqrt(0.5)), 1e-14);
    EXPECT_EQ(s.ClosestPointTo(ON_3dPoint(1, 2, 10)), ON_3dPoint(1, 2, 5));
    double lon = 0, lat = 0;
    ASSERT_TRUE(s.ClosestPointTo(ON_3dPoint(1, 0, 3), &lon, &lat));
    EXPECT_DOUBLE_EQ(lon, 1.5 * ON_PI);
    EXPECT_EQ(lat, 0.0);

    ON_Cylinder c(ON_Circle(ON_origin, 1.0), 5.0);
    EXPECT_TRUE(c.IsValid());
    EXPECT_TRUE(c.IsFinite());
    EXPECT_EQ(c.height[0], 0.0);
    EXPECT_EQ(c.height[1], 5.0);
    ExpectNear(c.PointAt(ON_HALFPI, 3), ON_3dPoint(0, 1, 3), 1e-14);
    EXPECT_EQ(c.NormalAt(0, 2), ON_xaxis);
    ExpectNear(c.NormalAt(ON_PI, 2), ON_3dVector(-1, 0, 0), 1e-14);
    EXPECT_EQ(c.LineAt(0).to, ON_3dPoint(1, 0, 5));
    EXPECT_EQ(c.CircleAt(2).Center(), ON_3dPoint(0, 0, 2));
    // A negative height is stored as the increasing pair -2, 0, so height[0] is the lower end here
    // too.
    ON_Cylinder down(ON_Circle(), -2.0);
    EXPECT_EQ(down.height[0], -2.0);
    EXPECT_EQ(down.height[1], 0.0);
    EXPECT_FALSE(ON_Cylinder().IsFinite());
}
}  // namespace
