#include <gtest/gtest.h>

#include <cmath>

#include "opennurbs.h"

namespace {
TEST(Line, EvaluationFromTheNearerEnd)
{
    const ON_Line L(ON_3dPoint(0.1, 0.2, 0.3), ON_3dPoint(1.7, 2.9, 3.1));
    EXPECT_EQ(L.PointAt(0.0), L.from);
    EXPECT_EQ(L.PointAt(1.0), L.to);
    EXPECT_EQ(L.PointAt(0.25), L.from + 0.25 * (L.to - L.from));
    EXPECT_EQ(L.PointAt(0.75), L.to + 0.25 * (L.from - L.to));
    EXPECT_TRUE(L.IsValid());
    EXPECT_FALSE(ON_Line().IsValid());
    EXPECT_EQ(ON_Line(ON_UNSET_POINT, ON_origin).Direction(), ON_3dVector::UnsetVector);
    EXPECT_EQ(ON_Line(ON_origin, ON_3dPoint(0, 3, 4)).Length(), 5.0);
    EXPECT_EQ(ON_Line(ON_origin, ON_3dPoint(0, 3, 4)).Tangent(), ON_3dVector(0, 0.6, 0.8));
}

TEST(Line, ClosestPointsAndDistances)
{
    struct Case {
        ON_3dPoint p;
        double t, distance, segment_distance;
    } cases[] = {
        {{5, 1, 0}, 2.5, 1.0, std::sqrt(10.0)},
        {{1, -2, 0}, 0.5, 2.0, 2.0},
        {{-1, 0, 3}, -0.5, 3.0, std::sqrt(10.0)},
    };
    const ON_Line L(ON_origin, ON_3dPoint(2, 0, 0));
    for (const Case& c : cases) {
        double t = 0.0;
        ASSERT_TRUE(L.ClosestPointTo(c.p, &t));
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_DOUBLE_EQ(L.DistanceTo(c.p), c.distance);
        EXPECT_DOUBLE_EQ(L.MinimumDistanceTo(c.p), c.segment_distance);
    }
    double t = 7.0;
    EXPECT_TRUE(ON_Line(ON_origin, ON_origin).ClosestPointTo(ON_3dPoint(1, 1, 1), &t));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(L.MaximumDistanceTo(ON_3dPoint(0, 1, 0)), std::sqrt(5.0));

    EXPECT_DOUBLE_EQ(L.MinimumDistanceTo(ON_Line(ON_3dPoint(0.5, -1, 1), ON_3dPoint(0.5, 1, 1))), 1.0);
    EXPECT_DOUBLE_EQ(L.MinimumDistanceTo(ON_Line(ON_3dPoint(3, 1, 0), ON_3dPoint(4, 1, 0))), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(L.MinimumDistanceTo(ON_Line(ON_3dPoint(4, 1, 0), ON_3dPoint(5, 3, 0))), std::sqrt(5.0));
}

TEST(Line, TransformAndRotateKeepCentreExact)
{
    ON_Line L(ON_3dPoint(1, 1, 0), ON_3dPoint(3, 1, 0));
    L.Rotate(ON_HALFPI, ON_zaxis, ON_3dPoint(1, 1, 0));
    EXPECT_EQ(L.from, ON_3dPoint(1, 1, 0));
    EXPECT_EQ(L.to, ON_3dPoint(1, 3, 0));
    EXPECT_TRUE(L.Transform(ON_Xform::TranslationTransformation(0, 0, 1)));
    EXPECT_EQ(L.to, ON_3dPoint(1, 3, 1));
    L.Reverse();
    EXPECT_EQ(L.from, ON_3dPoint(1, 3, 1));
    const ON_BoundingBox b = L.BoundingBox();
    EXPECT_EQ(b.m_min, ON_3dPoint(1, 1, 1));
    EXPECT_EQ(b.m_max, ON_3dPoint(1, 3, 1));
}

TEST(Intersect, LineLine)
{
    double a = -1, b = -1;
    ASSERT_TRUE(ON_Intersect(ON_Line(ON_origin, ON_3dPoint(2, 0, 0)),
                             ON_Line(ON_3dPoint(1, -1, 1), ON_3dPoint(1, 1, 1)), &a, &b));
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_DOUBLE_EQ(b, 0.5);
    // Unequal lengths take the swapped path.
    ASSERT_TRUE(ON_Intersect(ON_Line(ON_3dPoint(1, -1, 0), ON_3dPoint(1, 3, 0)),
                             ON_Line(ON_origin, ON_3dPoint(4, 0, 0)), &a, &b));
    EXPECT_DOUBLE_EQ(a, 0.25);
    EXPECT_DOUBLE_EQ(b, 0.25);
    ASSERT_TRUE(ON_Intersect(ON_Line(ON_origin, ON_3dPoint(1, 0, 0)), ON_Line(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)),
                             &a, &b));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_FALSE(ON_Intersect(ON_Line(ON_origin, ON_3dPoint(1, 0, 0)),
                              ON_Line(ON_3dPoint(0, 1, 0), ON_3dPoint(3, 1, 0)), &a, &b));
    EXPECT_FALSE(ON_IntersectLineLine(ON_Line(ON_origin, ON_3dPoint(2, 0, 0)),
                                      ON_Line(ON_3dPoint(1, -1, 1), ON_3dPoint(1, 1, 1)), &a, &b, 0.5, true));
}

TEST(Intersect, LinePlane)
{
    struct Case {
        ON_Line line;
        bool rc;
        double t;
    } cases[] = {
        {{{0, 0, -1}, {0, 0, 3}}, true, 0.25},
        {{{0, 0, 1}, {1, 0, 2}}, true, -1.0},  // not clamped
        {{{0, 0, 1}, {1, 0, 1}}, false, 0.5},  // parallel
        {{{0, 0, 1}, {0, 0, 1}}, false, 0.5},  // degenerate
    };
    for (const Case& c : cases) {
        double t = 99.0;
        EXPECT_EQ(ON_Intersect(c.line, ON_Plane::World_xy, &t), c.rc);
        EXPECT_EQ(t, c.t);
    }
}

TEST(Intersect, PlanePlaneAndThreePlanes)
{
    ON_Line L;
    ASSERT_TRUE(ON_Intersect(ON_Plane::World_xy, ON_Plane::World_yz, L));
    EXPECT_EQ(L.from, ON_origin);
    EXPECT_EQ(L.to, ON_3dPoint(0, -1, 0));  // direction S.zaxis x R.zaxis
    EXPECT_FALSE(ON_Intersect(ON_Plane::World_xy, ON_Plane(ON_3dPoint(0, 0, 1), ON_zaxis), L));
    const ON_Plane offset(ON_3dPoint(0, 0, 2), ON_3dVector(0, 0, 2));
    ASSERT_TRUE(ON_Intersect(offset, ON_Plane(ON_3dPoint(3, 0, 0), ON_xaxis), L));
    EXPECT_EQ(L.from, ON_3dPoint(3, 0, 2));

    ON_3dPoint P;
    ASSERT_TRUE(ON_Intersect(ON_Plane(ON_3dPoint(1, 0, 0), ON_xaxis), ON_Plane(ON_3dPoint(0, 2, 0), ON_yaxis),
                             ON_Plane(ON_3dPoint(0, 0, 3), ON_zaxis), P));
    EXPECT_EQ(P, ON_3dPoint(1, 2, 3));
    EXPECT_FALSE(ON_Intersect(ON_Plane::World_xy, ON_Plane::World_xy, ON_Plane::World_yz, P));
}

TEST(Polyline, SegmentsParametersAndClosestPoints)
{
    ON_Polyline pl;
    pl.Append(ON_3dPoint(0, 0, 0));
    pl.Append(ON_3dPoint(1, 0, 0));
    pl.Append(ON_3dPoint(1, 1, 0));
    EXPECT_TRUE(pl.IsValid());
    EXPECT_EQ(pl.SegmentCount(), 2);
    EXPECT_EQ(pl.Length(), 2.0);
    EXPECT_EQ(pl.PointAt(1.5), ON_3dPoint(1, 0.5, 0));
    EXPECT_EQ(pl.PointAt(2.0), ON_3dPoint(1, 1, 0));
    EXPECT_EQ(pl.TangentAt(0.5), ON_xaxis);
    double t = 0.0;
    ASSERT_TRUE(pl.ClosestPointTo(ON_3dPoint(2, 0.5, 0), &t));
    EXPECT_EQ(t, 1.5);
    EXPECT_FALSE(pl.IsClosed());
    pl.Append(ON_3dPoint(0, 1, 0));
    pl.Append(ON_3dPoint(0, 0, 0));
    EXPECT_TRUE(pl.IsClosed());
    pl.Insert(1, ON_3dPoint(0, 0, 0));
    EXPECT_FALSE(pl.IsValid());
    EXPECT_EQ(pl.Clean(), 1);
    EXPECT_TRUE(pl.IsValid());
    EXPECT_EQ(pl[0], ON_origin);
}
}  // namespace
