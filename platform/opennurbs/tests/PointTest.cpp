/*
 * Checks the arithmetic of openNURBS points and vectors in double and single precision and in two
 * to four dimensions. Much of the weight is on the edges: denormal, infinite, NaN, unset and zero
 * coordinates, and matrices whose homogeneous weight is 2 or 0. Points and vectors behave
 * differently in several places, notably under translation and in IsNotZero, and the tests hold
 * those differences in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "opennurbs.h"

namespace {
// When rc is false, expected is the zero vector, because a failed call still writes its output.
struct PerpCase {
    ON_3dVector v, expected;
    bool rc;
};

// The two components of largest magnitude are swapped, one of them is negated, and the remaining
// one becomes zero. For (1,2,3) that gives (0,3,-2), whose dot product with the input is 6 - 6 =
// 0.
TEST(Point, PerpendicularToPicksTheTwoLargestComponents)
{
    const PerpCase cases[] = {
        {{0, 0, 1}, {1, 0, 0}, true},  {{0, 0, -1}, {-1, 0, 0}, true}, {{1, 0, 0}, {0, 1, 0}, true},
        {{1, 2, 3}, {0, 3, -2}, true}, {{1, 3, 2}, {0, -2, 3}, true},  {{2, 3, 1}, {3, -2, 0}, true},
        {{2, 1, 3}, {3, 0, -2}, true}, {{3, 1, 2}, {-2, 0, 3}, true},  {{3, 2, 1}, {-2, 3, 0}, true},
        {{0, 0, 0}, {0, 0, 0}, false},
    };
    for (const PerpCase& c : cases) {
        ON_3dVector p;
        EXPECT_EQ(p.PerpendicularTo(c.v), c.rc) << c.v.x << c.v.y << c.v.z;
        EXPECT_EQ(p, c.expected) << c.v.x << c.v.y << c.v.z;
        // The two products are equal and opposite, so the dot product is exactly zero and needs no
        // tolerance.
        EXPECT_EQ(p * c.v, 0.0);
    }
}

TEST(Point, LengthFactorsOutTheLargestCoordinate)
{
    struct Case {
        ON_3dVector v;
        double length;
    } cases[] = {
        {{3, 4, 0}, 5.0},
        {{0, -3, 4}, 5.0},
        {{1e300, 1e300, 0}, 1e300 * std::sqrt(2.0)},  // x*x would overflow
        {{std::numeric_limits<double>::denorm_min(), 0, 0}, std::numeric_limits<double>::denorm_min()},
        {{std::numeric_limits<double>::infinity(), 0, 0}, 0.0},
        {{std::nan(""), 1, 0}, 0.0},  // a leading NaN is never swapped out: length 0
    };
    // The denormal case needs the same scaling as the huge one, since its square would underflow
    // to zero. An infinite coordinate gives length 0, not infinity, so callers can treat 0 as
    // failure.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.v.Length(), c.length);
    EXPECT_EQ(ON_3dPoint(1, 2, 3).DistanceTo(ON_3dPoint(4, 6, 3)), 5.0);
    EXPECT_EQ(ON_2dVector(-6, 8).Length(), 10.0);
}

TEST(Point, UnitizeRescuesDenormalsAndZeroesFailures)
{
    // These are 3 and 4 times the smallest denormal, so the length is 5 of them. Its reciprocal
    // overflows a double, which means the vector has to be scaled up before dividing; the result
    // is (0.6, 0.8, 0).
    ON_3dVector tiny(4.9e-324 * 3, 4.9e-324 * 4, 0.0);
    EXPECT_TRUE(tiny.Unitize());
    EXPECT_NEAR(tiny.x, 0.6, 1e-15);
    EXPECT_NEAR(tiny.y, 0.8, 1e-15);

    ON_3dVector zero(0, 0, 0);
    EXPECT_FALSE(zero.Unitize());
    ON_3dVector inf(std::numeric_limits<double>::infinity(), 1, 0);
    EXPECT_FALSE(inf.Unitize());
    // A failed Unitize overwrites the vector with zero, so the infinite coordinate does not
    // survive.
    EXPECT_TRUE(inf.IsZero());

    ON_3dVector v(0, 3, 4);
    // The return value is the length before scaling, sqrt(9 + 16) = 5.
    EXPECT_EQ(v.LengthAndUnitize(), 5.0);
    EXPECT_TRUE(v.IsUnitVector());
    EXPECT_FALSE(ON_3dVector(0, 0, 1.0001).IsUnitVector());

    ON_3fVector f(0, 0, 0);
    f.x = 0.0f;
    EXPECT_FALSE(f.Unitize());
}

TEST(Point, UnitVectorByIndexIsAWorldAxis)
{
    EXPECT_EQ(ON_3dVector::UnitVector(0), ON_3dVector(1, 0, 0));
    EXPECT_EQ(ON_3dVector::UnitVector(1), ON_3dVector(0, 1, 0));
    EXPECT_EQ(ON_3dVector::UnitVector(2), ON_3dVector(0, 0, 1));
    // An index outside 0 to 2 gives the zero vector instead of an error.
    EXPECT_EQ(ON_3dVector::UnitVector(3), ON_3dVector(0, 0, 0));
    EXPECT_EQ(ON_3dVector::UnitVector(-1), ON_3dVector(0, 0, 0));
    EXPECT_NEAR(ON_3dVector(0, 3, 4).UnitVector().y, 0.6, 1e-15);
}

TEST(Point, ComparisonIsDictionaryOrder)
{
    const ON_3dPoint a(1, 2, 3);
    EXPECT_TRUE(a < ON_3dPoint(1, 2, 4));
    // The first differing coordinate decides: 2 < 3 in y settles it, although z is larger in a.
    EXPECT_TRUE(a < ON_3dPoint(1, 3, 0));
    EXPECT_TRUE(a < ON_3dPoint(2, 0, 0));
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(ON_3dPoint(2, 0, 0) > a);
    const ON_3dPoint nan(std::nan(""), 0, 0);
    EXPECT_FALSE(nan == nan);
    // Compare ranks NaN after a number and equal to another NaN, giving sorting a consistent order
    // that the operators cannot provide, since NaN == NaN is false.
    EXPECT_EQ(ON_3dPoint::Compare(nan, a), 1);
    EXPECT_EQ(ON_3dPoint::Compare(nan, nan), 0);
}

TEST(Point, TestsOnCoordinates)
{
    EXPECT_TRUE(ON_3dVector(0, 0, 0).IsZero());
    // Negative zero counts as zero, but IsZero has no tolerance, so 1e-300 does not.
    EXPECT_FALSE(ON_3dVector(0, -0.0, 1e-300).IsZero());
    EXPECT_TRUE(ON_3dVector(1e-11, 0, 0).IsTiny());
    EXPECT_FALSE(ON_3dVector(1e-9, 0, 0).IsTiny());
    EXPECT_TRUE(ON_3dVector(1e-9, 0, 0).IsTiny(1e-8));
    EXPECT_FALSE(ON_UNSET_POINT.IsValid());
    // A vector needs all its coordinates to be valid before it can count as nonzero.
    EXPECT_FALSE(ON_3dVector(ON_UNSET_VALUE, 1, 1).IsNotZero());
    EXPECT_FALSE(ON_3dVector(std::nan(""), 1, 1).IsNotZero());
    EXPECT_TRUE(ON_3dPoint(std::nan(""), 1, 1).IsNotZero());  // the point form has no range test
    EXPECT_TRUE(ON_3dVector(0, 0, -1).IsNotZero());
    // Magnitudes are compared, and on a tie the lower index wins: -5 at index 1 is kept over 5 at
    // index 2.
    EXPECT_EQ(ON_3dPoint(1, -5, 5).MaximumCoordinateIndex(), 1);
    EXPECT_EQ(ON_3dPoint(1, -5, 3).MaximumCoordinate(), 5.0);
}

TEST(Point, ArithmeticKeepsPointAndVectorTypes)
{
    const ON_3dPoint p(1, 2, 3), q(4, 6, 8);
    const ON_3dVector d = q - p;
    EXPECT_EQ(d, ON_3dVector(3, 4, 5));
    EXPECT_EQ(p + d, q);
    EXPECT_EQ(q - d, p);
    EXPECT_EQ(2.0 * p, ON_3dPoint(2, 4, 6));
    EXPECT_EQ(p / 2.0, ON_3dPoint(0.5, 1, 1.5));
    EXPECT_EQ(-d, ON_3dVector(-3, -4, -5));
    EXPECT_EQ(d * ON_3dVector(1, 1, 1), 12.0);
    EXPECT_EQ(ON_CrossProduct(ON_xaxis, ON_yaxis), ON_zaxis);
    EXPECT_EQ(ON_CrossProduct(ON_3dVector(1, 2, 3), ON_3dVector(4, 5, 6)), ON_3dVector(-3, 6, -3));
    EXPECT_EQ(ON_DotProduct(ON_3dVector(1, 2, 3), ON_3dVector(4, 5, 6)), 32.0);
    EXPECT_EQ(ON_3dPoint(ON_2dPoint(1, 2)), ON_3dPoint(1, 2, 0));
    // Converting from homogeneous form divides by the weight: (2,4,6,2) becomes (1,2,3). A weight
    // of zero cannot be divided by, so the coordinates are taken as they are.
    EXPECT_EQ(ON_3dPoint(ON_4dPoint(2, 4, 6, 2)), ON_3dPoint(1, 2, 3));
    EXPECT_EQ(ON_3dPoint(ON_4dPoint(2, 4, 6, 0)), ON_3dPoint(2, 4, 6));
    EXPECT_EQ(ON_3fPoint(1, 2, 3) - ON_3fPoint(1, 1, 1), ON_3fVector(0, 1, 2));
    // With equal weights the coordinates are added and the weight is kept, not summed.
    EXPECT_EQ(ON_4dPoint(1, 1, 1, 1) + ON_4dPoint(2, 2, 2, 1), ON_4dPoint(3, 3, 3, 1));
    // Different weights: both scaled to the common weight sqrt(w1*w2).
    const ON_4dPoint s = ON_4dPoint(1, 0, 0, 1) + ON_4dPoint(4, 0, 0, 4);
    // The common weight is sqrt(1 * 4) = 2. The first point scales by 2 to x = 2, the second by
    // 1/2 to x = 2, and the sum is 4.
    EXPECT_DOUBLE_EQ(s.w, 2.0);
    EXPECT_DOUBLE_EQ(s.x, 4.0);
    // Equal sizes rule out padding and a virtual table pointer.
    EXPECT_EQ(sizeof(ON_3dPoint), 3 * sizeof(double));
    EXPECT_EQ(sizeof(ON_3fPoint), 3 * sizeof(float));
}

TEST(Point, TransformDividesByWOrCollapses)
{
    ON_Xform m(1.0);
    // Every transformed point gets weight 2, so (2,4,6) is halved.
    m.m_xform[3][3] = 2.0;
    ON_3dPoint p(2, 4, 6);
    p.Transform(m);
    EXPECT_EQ(p, ON_3dPoint(1, 2, 3));
    EXPECT_EQ(m * ON_3dPoint(2, 4, 6), ON_3dPoint(1, 2, 3));

    ON_Xform w0 = ON_Xform::IdentityTransformation;
    // With a zero weight the routes differ: the double point's Transform collapses to the origin,
    // the matrix product returns the undivided coordinates, and the float point turns into NaN.
    // Replacing one route with another changes results here.
    w0.m_xform[3][3] = 0.0;
    ON_3dPoint q(2, 4, 6);
    q.Transform(w0);
    EXPECT_EQ(q, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(w0 * ON_3dPoint(2, 4, 6), ON_3dPoint(2, 4, 6));
    ON_3fPoint f(1, 2, 3);
    f.Transform(w0);
    EXPECT_TRUE(std::isnan(f.x));

    const ON_Xform t = ON_Xform::TranslationTransformation(10, 0, 0);
    ON_3dVector v(1, 2, 3);
    // Vectors are directions, so the translation does not touch them; the 2-D point below does
    // move.
    v.Transform(t);
    EXPECT_EQ(v, ON_3dVector(1, 2, 3));
    ON_2dPoint p2(1, 1);
    p2.Transform(t);
    EXPECT_EQ(p2, ON_2dPoint(11, 1));
}

TEST(Point, RotateAboutACentre)
{
    ON_3dPoint p(2, 1, 5);
    // The offset from the centre is (1,0), which turns to (0,1) and gives (1,2). The centre's z
    // does not matter for a turn about z, so z stays 5.
    p.Rotate(ON_HALFPI, ON_zaxis, ON_3dPoint(1, 1, 0));
    EXPECT_EQ(p, ON_3dPoint(1, 2, 5));
    ON_3dVector v(1, 0, 0);
    // The sine of ON_PI evaluates to about 1.2e-16, so an exact match requires the rotation to
    // treat it as zero.
    v.Rotate(ON_PI, ON_zaxis);
    EXPECT_EQ(v, ON_3dVector(-1, 0, 0));
}

TEST(Point, TriangleNormalFollowsTheWinding)
{
    ON_3dVector n;
    // The normal follows the right-hand rule: counterclockwise points seen from +z give +z, and
    // swapping the last two reverses it. Collinear points have no normal and fail.
    ASSERT_TRUE(n.PerpendicularTo(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0)));
    EXPECT_EQ(n, ON_zaxis);
    ASSERT_TRUE(n.PerpendicularTo(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(1, 0, 0)));
    EXPECT_EQ(n, -ON_zaxis);
    EXPECT_FALSE(n.PerpendicularTo(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1), ON_3dPoint(2, 2, 2)));
}

TEST(Point, ParallelAndPerpendicularTests)
{
    // The result is a sign: 1 for the same direction, -1 for opposite, 0 for not parallel. The
    // slope 0.01/5 is about 0.11 degrees, within the default angle tolerance.
    EXPECT_EQ(ON_3dVector(1, 0, 0).IsParallelTo(ON_3dVector(5, 0.01, 0)), 1);
    EXPECT_EQ(ON_3dVector(1, 0, 0).IsParallelTo(ON_3dVector(-5, 0.01, 0)), -1);
    EXPECT_EQ(ON_3dVector(1, 0, 0).IsParallelTo(ON_3dVector(1, 1, 0)), 0);
    EXPECT_EQ(ON_3dVector(0, 0, 0).IsParallelTo(ON_3dVector(1, 0, 0)), 0);
    EXPECT_TRUE(ON_3dVector(1, 0, 0).IsPerpendicularTo(ON_3dVector(0.01, 1, 0)));
    // A slope of 0.1 is about 5.7 degrees off perpendicular, beyond the tolerance that accepts
    // 0.01, about 0.57 degrees.
    EXPECT_FALSE(ON_3dVector(1, 0, 0).IsPerpendicularTo(ON_3dVector(0.1, 1, 0)));
}
}  // namespace
