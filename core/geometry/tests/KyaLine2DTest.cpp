/*
 * Checks an infinite 2D line given by an origin and a direction, where parameter t means origin +
 * t * direction. The first test covers construction, validity and the setters. The other two run
 * tables of hand-computed cases through line intersection and perpendicular projection, then
 * repeat calls with null outputs, which are allowed. Outputs start at marker values where a failed
 * call must leave them alone.
 */
#include <gtest/gtest.h>

#include "kygeometry/KyaLine2D.h"

using Ky::KyaLine2D;

TEST(KyaLine2D, PointsValidityAndSetters)
{
    const KyaLine2D line(ON_2dPoint(0, 0), ON_2dPoint(2, 0));
    // Parameters count in lengths of the direction, not in units: half of (2, 0) is one unit.
    EXPECT_EQ(line.ParameterToPoint(0.5), ON_2dPoint(1, 0));
    EXPECT_EQ(line.GetDir(), ON_2dVector(2, 0));
    EXPECT_TRUE(line.IsValid());
    EXPECT_FALSE(KyaLine2D(ON_2dPoint(3, 4), ON_2dPoint(3, 4)).IsValid());
    // A direction this short counts as zero, just like two equal points.
    EXPECT_FALSE(KyaLine2D(ON_2dPoint(3, 4), ON_2dVector(1e-13, 0)).IsValid());

    KyaLine2D other(ON_2dPoint(1, 1), ON_2dVector(0, 3));
    EXPECT_EQ(other.ParameterToPoint(-1), ON_2dPoint(1, -2));
    other.SetOrigin(ON_2dPoint(5, 5));
    other.SetDir(ON_2dVector(-1, 0));
    EXPECT_EQ(other.GetOrigin(), ON_2dPoint(5, 5));
    EXPECT_EQ(other.ParameterToPoint(2), ON_2dPoint(3, 5));
    other = line;
    EXPECT_EQ(other.GetOrigin(), ON_2dPoint(0, 0));
    EXPECT_EQ(other.GetDir(), ON_2dVector(2, 0));
}

TEST(KyaLine2D, CalcIntersection)
{
    // The parameter t belongs to a and s to b, each in lengths of its own direction.
    struct Case {
        KyaLine2D a, b;
        bool meets;
        double t, s;
    };
    // In the second case a reaches x = 3 at 2t = 3, so t = 1.5, and b reaches y = 0 at -2 + 4s =
    // 0, so s = 0.5. The last three do not meet: opposite directions, the same line twice, and a
    // zero direction.
    const Case cases[] = {
        {{ON_2dPoint(0, 0), ON_2dVector(1, 0)}, {ON_2dPoint(3, -2), ON_2dVector(0, 1)}, true, 3, 2},
        {{ON_2dPoint(0, 0), ON_2dVector(2, 0)}, {ON_2dPoint(3, -2), ON_2dVector(0, 4)}, true, 1.5, 0.5},
        {{ON_2dPoint(1, 1), ON_2dVector(1, 1)}, {ON_2dPoint(5, 1), ON_2dVector(-1, 1)}, true, 2, 2},
        // Meeting behind both origins: the lines are infinite.
        {{ON_2dPoint(0, 0), ON_2dVector(1, 0)}, {ON_2dPoint(-4, 3), ON_2dVector(0, 1)}, true, -4, -3},
        {{ON_2dPoint(0, 0), ON_2dVector(1, 2)}, {ON_2dPoint(1, 0), ON_2dVector(-2, -4)}, false, 0, 0},
        {{ON_2dPoint(0, 0), ON_2dVector(1, 0)}, {ON_2dPoint(0, 0), ON_2dVector(3, 0)}, false, 0, 0},
        {{ON_2dPoint(0, 0), ON_2dVector(0, 0)}, {ON_2dPoint(1, 0), ON_2dVector(0, 1)}, false, 0, 0},
    };
    for (const Case& c : cases) {
        double t = 99.0, s = 99.0;
        ASSERT_EQ(c.a.CalcIntersection(c.b, &t, &s), c.meets);
        if (!c.meets) {
            // Nothing is written for parallel lines.
            EXPECT_EQ(t, 99.0);
            EXPECT_EQ(s, 99.0);
            continue;
        }
        EXPECT_NEAR(t, c.t, 1e-12);
        EXPECT_NEAR(s, c.s, 1e-12);
        // Both parameters must lead to one and the same point.
        EXPECT_LT(c.a.ParameterToPoint(t).DistanceTo(c.b.ParameterToPoint(s)), 1e-12);
        // The other way round the parameters swap.
        double t2 = 0.0, s2 = 0.0;
        ASSERT_TRUE(c.b.CalcIntersection(c.a, &t2, &s2));
        EXPECT_NEAR(t2, c.s, 1e-12);
        EXPECT_NEAR(s2, c.t, 1e-12);
        EXPECT_TRUE(c.a.CalcIntersection(c.b, nullptr, nullptr));
    }
}

TEST(KyaLine2D, CalcPrpPoint)
{
    struct Case {
        KyaLine2D line;
        ON_2dPoint p, foot;
        double t, distance;
    };
    // The distance is the cross product of the direction and p - origin, over the direction's
    // length. In the last case the dot product is 3 * -4 + 4 * 3 = 0, so t = 0, and the cross
    // product is 3 * 3 + 4 * 4 = 25, so the distance is 25 / 5 = 5.
    const Case cases[] = {
        {{ON_2dPoint(0, 0), ON_2dVector(2, 0)}, ON_2dPoint(1, 3), ON_2dPoint(1, 0), 0.5, 3},  // left: positive
        {{ON_2dPoint(0, 0), ON_2dVector(2, 0)}, ON_2dPoint(4, -1), ON_2dPoint(4, 0), 2, -1},  // right: negative
        {{ON_2dPoint(1, 1), ON_2dVector(0, -1)}, ON_2dPoint(3, 0), ON_2dPoint(1, 0), 1, 2},   // left of -y is +x
        {{ON_2dPoint(0, 0), ON_2dVector(1, 1)}, ON_2dPoint(1, 1), ON_2dPoint(1, 1), 1, 0},    // on the line
        {{ON_2dPoint(0, 0), ON_2dVector(3, 4)}, ON_2dPoint(-4, 3), ON_2dPoint(0, 0), 0, 5},
    };
    for (const Case& c : cases) {
        ON_2dPoint foot(0, 0);
        double t = 0.0, d = 0.0;
        ASSERT_TRUE(c.line.CalcPrpPoint(c.p, &foot, &t, &d));
        EXPECT_LT(foot.DistanceTo(c.foot), 1e-12);
        EXPECT_NEAR(t, c.t, 1e-12);
        EXPECT_NEAR(d, c.distance, 1e-12);
        EXPECT_TRUE(c.line.CalcPrpPoint(c.p, nullptr, nullptr, nullptr));
    }
    ON_2dPoint foot(7, 7);
    // The sevens show that a zero direction fails without touching any output.
    double t = 7.0, d = 7.0;
    EXPECT_FALSE(KyaLine2D(ON_2dPoint(1, 1), ON_2dVector(0, 0)).CalcPrpPoint(ON_2dPoint(0, 0), &foot, &t, &d));
    EXPECT_EQ(foot, ON_2dPoint(7, 7));
    EXPECT_EQ(t, 7.0);
    EXPECT_EQ(d, 7.0);
}
