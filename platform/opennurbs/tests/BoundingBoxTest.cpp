#include <gtest/gtest.h>

#include "opennurbs.h"

namespace {
const ON_BoundingBox kBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3));

TEST(BoundingBox, DefaultIsEmpty)
{
    const ON_BoundingBox b;
    EXPECT_EQ(b.m_min, ON_3dPoint(1, 0, 0));
    EXPECT_EQ(b.m_max, ON_3dPoint(-1, 0, 0));
    EXPECT_FALSE(b.IsValid());
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(ON_BoundingBox::UnsetBoundingBox.IsValid());
    EXPECT_TRUE(ON_BoundingBox(ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1)).IsPoint());
}

TEST(BoundingBox, SetGrowsAndUnionIgnoresInvalid)
{
    ON_BoundingBox b;
    b.Set(ON_3dPoint(1, 5, 2), true);  // invalid box: grow becomes set
    b.Set(ON_3dPoint(-1, 6, 2), true);
    EXPECT_EQ(b.m_min, ON_3dPoint(-1, 5, 2));
    EXPECT_EQ(b.m_max, ON_3dPoint(1, 6, 2));
    ON_BoundingBox u = kBox;
    EXPECT_TRUE(u.Union(ON_BoundingBox()));
    EXPECT_EQ(u.m_max, kBox.m_max);
    EXPECT_TRUE(u.Union(b));
    EXPECT_EQ(u.m_min, ON_3dPoint(-1, 0, 0));
    EXPECT_EQ(u.m_max, ON_3dPoint(1, 6, 3));

    const double rat[] = {2, 2, 2, 2, 1, 1, 1, 0, 6, 0, 0, 2};
    ON_BoundingBox r;
    EXPECT_TRUE(r.Set(3, true, 3, 4, rat, false));
    EXPECT_EQ(r.m_min, ON_3dPoint(1, 0, 0));
    EXPECT_EQ(r.m_max, ON_3dPoint(3, 1, 1));
}

TEST(BoundingBox, IntersectionIncludesDisjoint)
{
    ON_BoundingBox i = kBox;
    EXPECT_TRUE(i.Intersection(ON_BoundingBox(ON_3dPoint(0.5, 1, -1), ON_3dPoint(4, 4, 1))));
    EXPECT_EQ(i.m_min, ON_3dPoint(0.5, 1, 0));
    EXPECT_EQ(i.m_max, ON_3dPoint(1, 2, 1));
    ON_BoundingBox miss = kBox;
    EXPECT_FALSE(miss.Intersection(ON_BoundingBox(ON_3dPoint(5, 5, 5), ON_3dPoint(6, 6, 6))));

    const ON_BoundingBox touching(ON_3dPoint(1, 0, 0), ON_3dPoint(2, 1, 1));
    EXPECT_FALSE(kBox.IsDisjoint(touching));
    EXPECT_TRUE(kBox.IsDisjoint(ON_BoundingBox(ON_3dPoint(1.1, 0, 0), ON_3dPoint(2, 1, 1))));
    EXPECT_TRUE(kBox.IsDisjoint(ON_BoundingBox()));
    EXPECT_TRUE(kBox.Includes(kBox));
    EXPECT_FALSE(kBox.Includes(kBox, true));
    EXPECT_TRUE(kBox.Includes(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 2)), true));
    EXPECT_TRUE(kBox.IsPointIn(ON_3dPoint(1, 2, 3)));
    EXPECT_FALSE(kBox.IsPointIn(ON_3dPoint(1, 2, 3), true));
}

TEST(BoundingBox, CornersAndMeasures)
{
    ON_3dPoint c[8];
    ASSERT_TRUE(kBox.GetCorners(c));
    EXPECT_EQ(c[0], ON_3dPoint(0, 0, 0));
    EXPECT_EQ(c[1], ON_3dPoint(0, 0, 3));
    EXPECT_EQ(c[2], ON_3dPoint(0, 2, 0));
    EXPECT_EQ(c[4], ON_3dPoint(1, 0, 0));
    EXPECT_EQ(c[7], ON_3dPoint(1, 2, 3));
    EXPECT_FALSE(ON_BoundingBox().GetCorners(c));
    EXPECT_EQ(kBox.Center(), ON_3dPoint(0.5, 1, 1.5));
    EXPECT_EQ(kBox.Diagonal(), ON_3dVector(1, 2, 3));
    EXPECT_EQ(kBox.Corner(1, 0, 1), ON_3dPoint(1, 0, 3));
    EXPECT_EQ(kBox.Volume(), 6.0);
    EXPECT_EQ(kBox.Area(), 22.0);
    EXPECT_EQ(kBox.IsDegenerate(), 0);
    EXPECT_EQ(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)).IsDegenerate(0.0), 2);
}

TEST(BoundingBox, DistancesAndClosestPoints)
{
    struct Case {
        ON_3dPoint p, closest, far;
        double min_distance;
    } cases[] = {
        {{4, 6, 1}, {1, 2, 1}, {0, 0, 3}, 5.0},
        {{0.5, 1, 1.5}, {0.5, 1, 1.5}, {0, 0, 0}, 0.0},  // ties take the min end
        {{-3, 1, -4}, {0, 1, 0}, {1, 0, 3}, 5.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kBox.ClosestPoint(c.p), c.closest);
        EXPECT_EQ(kBox.FarPoint(c.p), c.far);
        EXPECT_EQ(kBox.MinimumDistanceTo(c.p), c.min_distance);
    }
    EXPECT_EQ(kBox.MaximumDistanceTo(ON_3dPoint(0, 0, 0)), ON_3dPoint(1, 2, 3).DistanceTo(ON_origin));
    EXPECT_EQ(kBox.MinimumDistanceTo(ON_BoundingBox(ON_3dPoint(4, 6, 0), ON_3dPoint(5, 7, 1))), 5.0);
}

TEST(BoundingBox, TransformUsesTheCorners)
{
    ON_BoundingBox b = kBox;
    ASSERT_TRUE(b.Transform(ON_Xform::RotationTransformation(ON_HALFPI, ON_zaxis, ON_origin)));
    EXPECT_EQ(b.m_min, ON_3dPoint(-2, 0, 0));
    EXPECT_EQ(b.m_max, ON_3dPoint(0, 1, 3));
    ON_3dPointArray pts;
    pts.Append(ON_3dPoint(1, 2, 3));
    pts.Append(ON_3dPoint(-1, 5, 0));
    const ON_BoundingBox pb = pts.BoundingBox();
    EXPECT_EQ(pb.m_min, ON_3dPoint(-1, 2, 0));
    EXPECT_EQ(pb.m_max, ON_3dPoint(1, 5, 3));
}
}  // namespace

namespace {
const ON_BoundingBox kUnit(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));

TEST(BoundingBox, ClosestPointToASegmentReturnCodes)
{
    ON_3dPoint P;
    double t0 = -1, t1 = -1;
    EXPECT_EQ(kUnit.GetClosestPoint(ON_Line(ON_3dPoint(-1, 0.5, 0.5), ON_3dPoint(2, 0.5, 0.5)), P, &t0, &t1), 3);
    EXPECT_DOUBLE_EQ(t0, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(t1, 2.0 / 3.0);
    EXPECT_NEAR(P.x, 0.0, 1e-15);

    EXPECT_EQ(kUnit.GetClosestPoint(ON_Line(ON_3dPoint(-1, 0.5, 0), ON_3dPoint(1, 0.5, 2)), P, &t0, &t1), 2);
    EXPECT_EQ(t0, 0.5);
    EXPECT_EQ(t1, 0.5);

    EXPECT_EQ(kUnit.GetClosestPoint(ON_Line(ON_3dPoint(2, 0.5, 0.5), ON_3dPoint(3, 0.5, 0.5)), P, &t0, &t1), 1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 0.0);

    EXPECT_EQ(kUnit.GetClosestPoint(ON_Line(ON_3dPoint(2, -1, 0.5), ON_3dPoint(2, 2, 0.5)), P, &t0, &t1), 1);
    EXPECT_EQ(t0, t1);
    EXPECT_DOUBLE_EQ(P.DistanceTo(ON_Line(ON_3dPoint(2, -1, 0.5), ON_3dPoint(2, 2, 0.5)).PointAt(t0)), 1.0);
    EXPECT_DOUBLE_EQ(kUnit.MinimumDistanceTo(ON_Line(ON_3dPoint(2, -1, 0.5), ON_3dPoint(2, 2, 0.5))), 1.0);
    EXPECT_DOUBLE_EQ(kUnit.MinimumDistanceTo(ON_Line(ON_3dPoint(3, 0.5, 0.5), ON_3dPoint(4, 0.5, 0.5))), 2.0);
    EXPECT_EQ(kUnit.MinimumDistanceTo(ON_Line(ON_3dPoint(0.5, 0.5, -1), ON_3dPoint(0.5, 0.5, 2))), 0.0);

    EXPECT_EQ(ON_BoundingBox().GetClosestPoint(ON_Line(ON_origin, ON_3dPoint(1, 0, 0)), P, &t0, &t1), 0);
    EXPECT_EQ(kUnit.GetClosestPoint(ON_Line(ON_3dPoint(0.5, 0.5, 0.5), ON_3dPoint(0.5, 0.5, 0.5)), P, &t0, &t1), 3);
}
}  // namespace
