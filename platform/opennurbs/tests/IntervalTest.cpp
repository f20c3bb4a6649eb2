#include <gtest/gtest.h>

#include "opennurbs.h"

namespace {
TEST(Interval, DefaultIsEmpty)
{
    const ON_Interval e;
    EXPECT_TRUE(e.IsEmptyInterval());
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(e.Length(), 0.0);
}

TEST(Interval, DecreasingIntervalsKeepTheirOrientation)
{
    const ON_Interval d(5, 1);
    EXPECT_TRUE(d.IsDecreasing());
    EXPECT_EQ(d.Min(), 1.0);
    EXPECT_EQ(d.Max(), 5.0);
    EXPECT_EQ(d.Length(), -4.0);
    EXPECT_TRUE(d.Includes(3.0));
    EXPECT_EQ(d.ParameterAt(0.25), 4.0);
}

TEST(Interval, ParametersTable)
{
    struct Case {
        ON_Interval i;
        double x, at, normalized_of_at;
    } cases[] = {
        {{0, 10}, 0.5, 5.0, 0.5},
        {{2, 4}, 1.0, 4.0, 1.0},
        {{-1, 1}, 0.0, -1.0, 0.0},
        {{3, 3}, 0.7, 3.0, 3.0},  // a singleton answers its end, not 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.i.ParameterAt(c.x), c.at);
        EXPECT_EQ(c.i.NormalizedParameterAt(c.at), c.normalized_of_at);
    }
    EXPECT_EQ(ON_Interval(0, 1).ParameterAt(ON_UNSET_VALUE), ON_UNSET_VALUE);
}

TEST(Interval, IntersectionAndUnion)
{
    ON_Interval a(0, 4);
    EXPECT_TRUE(a.Intersection(ON_Interval(6, 2)));
    EXPECT_EQ(a, ON_Interval(2, 4));
    ON_Interval b(0, 1);
    EXPECT_FALSE(b.Intersection(ON_Interval(2, 3)));
    EXPECT_TRUE(b.IsEmptyInterval());
    ON_Interval c(0, 1);
    EXPECT_FALSE(c.Intersection(ON_Interval()));
    ON_Interval touching(0, 1);
    EXPECT_TRUE(touching.Intersection(ON_Interval(1, 2)));
    EXPECT_TRUE(touching.IsSingleton());

    ON_Interval u(3, 1);
    EXPECT_TRUE(u.Union(ON_Interval()));
    EXPECT_EQ(u, ON_Interval(1, 3));
    ON_Interval e;
    EXPECT_TRUE(e.Union(ON_Interval(5, 2)));
    EXPECT_EQ(e, ON_Interval(2, 5));
    EXPECT_TRUE(e.Union(ON_Interval(-1, 0)));
    EXPECT_EQ(e, ON_Interval(-1, 5));
}

TEST(Interval, ReverseAndIncludes)
{
    ON_Interval r(1, 3);
    r.Reverse();
    EXPECT_EQ(r, ON_Interval(-3, -1));
    EXPECT_TRUE(ON_Interval(0, 4).Includes(ON_Interval(0, 4)));
    EXPECT_FALSE(ON_Interval(0, 4).Includes(ON_Interval(0, 4), true));
    EXPECT_TRUE(ON_Interval(0, 4).Includes(ON_Interval(0, 3), true));
    EXPECT_FALSE(ON_Interval(0, 4).Includes(4.0, true));
    EXPECT_LT(ON_Interval(0, 1).Compare(ON_Interval(0, 2)), 0);
}
}  // namespace
