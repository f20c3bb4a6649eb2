#include <gtest/gtest.h>

#include <cmath>

#include "opennurbs.h"

namespace {
ON_Xform Rows(std::initializer_list<double> v)
{
    ON_Xform x;
    int i = 0;
    for (double d : v) x.m_xform[i / 4][i % 4] = d, ++i;
    return x;
}

TEST(Xform, DefaultIsTheZeroTransformation)
{
    const ON_Xform x;
    EXPECT_EQ(x, Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(x.IsZero());
    EXPECT_FALSE(x.IsZero4x4());
    EXPECT_TRUE(ON_Xform::IdentityTransformation.IsIdentity());
    EXPECT_EQ(ON_Xform(3.0), Rows({3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}));
}

TEST(Xform, PointsVectorsAndProducts)
{
    struct Case {
        ON_Xform x;
        ON_3dPoint p, xp;
        ON_3dVector v, xv;
    } cases[] = {
        {ON_Xform::TranslationTransformation(1, 2, 3), {1, 1, 1}, {2, 3, 4}, {1, 1, 1}, {1, 1, 1}},
        {ON_Xform::ScaleTransformation(ON_3dPoint(1, 1, 1), 2.0), {2, 3, 1}, {3, 5, 1}, {1, 2, 3}, {2, 4, 6}},
        {ON_Xform::RotationTransformation(ON_HALFPI, ON_zaxis, ON_origin), {1, 0, 7}, {0, 1, 7}, {0, 1, 0}, {-1, 0, 0}},
        {ON_Xform::RotationTransformation(ON_PI, ON_xaxis, ON_3dPoint(0, 1, 0)),
         {0, 2, 0},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x * c.p, c.xp);
        EXPECT_EQ(c.x * c.v, c.xv);
    }
    // A*B applies B first.
    const ON_Xform T = ON_Xform::TranslationTransformation(1, 0, 0);
    const ON_Xform S = ON_Xform::DiagonalTransformation(2, 2, 2);
    EXPECT_EQ((T * S) * ON_3dPoint(1, 1, 1), ON_3dPoint(3, 2, 2));
    EXPECT_EQ((S * T) * ON_3dPoint(1, 1, 1), ON_3dPoint(4, 2, 2));
    EXPECT_EQ((2.0 * T).m_xform[3][3], 2.0);
}

TEST(Xform, RotationBetweenDirections)
{
    ON_Xform r;
    r.Rotation(ON_3dVector(2, 0, 0), ON_3dVector(0, 3, 0), ON_origin);
    EXPECT_EQ(r * ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0));
    // Opposite directions turn half-way about PerpendicularTo(start) = (0,1,0) for start (1,0,0).
    r.Rotation(ON_3dVector(1, 0, 0), ON_3dVector(-1, 0, 0), ON_origin);
    EXPECT_EQ(r * ON_3dPoint(1, 0, 0), ON_3dPoint(-1, 0, 0));
    EXPECT_EQ(r * ON_3dPoint(0, 1, 0), ON_3dPoint(0, 1, 0));
    EXPECT_EQ(r * ON_3dPoint(0, 0, 1), ON_3dPoint(0, 0, -1));
    // Zero sine and cosine fall back to the identity.
    r.Rotation(0.0, 0.0, ON_zaxis, ON_origin);
    EXPECT_TRUE(r.IsIdentity());
}

TEST(Xform, ChangeBasisMapsFrame0CoordinatesToFrame1Coordinates)
{
    const ON_3dPoint O(1, 2, 3);
    const ON_3dVector X(0, 1, 0), Y(-1, 0, 0), Z(0, 0, 1);
    ON_Xform to_local, to_world;
    ASSERT_TRUE(to_local.ChangeBasis(ON_origin, ON_xaxis, ON_yaxis, ON_zaxis, O, X, Y, Z));
    ASSERT_TRUE(to_world.ChangeBasis(O, X, Y, Z, ON_origin, ON_xaxis, ON_yaxis, ON_zaxis));
    const ON_3dPoint world(1, 3, 4);  // = O + 1*X + 1*Z
    EXPECT_EQ(to_local * world, ON_3dPoint(1, 0, 1));
    EXPECT_EQ(to_world * ON_3dPoint(1, 0, 1), world);

    // Non-orthogonal target basis: X1 = (1,1,0), Y1 = (0,1,0); world (1,0,0) = 1*X1 - 1*Y1.
    ON_Xform skew;
    ASSERT_TRUE(skew.ChangeBasis(ON_xaxis, ON_yaxis, ON_zaxis, ON_3dVector(1, 1, 0), ON_yaxis, ON_zaxis));
    EXPECT_EQ(skew * ON_3dVector(1, 0, 0), ON_3dVector(1, -1, 0));

    ON_Xform degenerate;
    EXPECT_FALSE(degenerate.ChangeBasis(ON_xaxis, ON_yaxis, ON_zaxis, ON_xaxis, ON_xaxis, ON_zaxis));
    EXPECT_EQ(degenerate, ON_Xform::ZeroTransformation);
}

TEST(Xform, InvertDeterminantAndRank)
{
    ON_Xform m = Rows({2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3, 0, 0, 0, 1});
    const ON_Xform inv = m.Inverse();
    EXPECT_EQ(inv * m, ON_Xform::IdentityTransformation);
    EXPECT_EQ(inv * ON_3dPoint(3, 6, 11), ON_3dPoint(1, 1, 1));
    EXPECT_EQ(m.Determinant(), 64.0);
    EXPECT_EQ(Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Determinant(), -1.0);

    // Singular: the elimination stops at rank 3 and leaves its partial result.
    ON_Xform singular = ON_Xform::DiagonalTransformation(2, 0, 1);
    double pivot = -1.0;
    EXPECT_FALSE(singular.Invert(&pivot));
    EXPECT_EQ(pivot, 0.0);
    EXPECT_EQ(singular, ON_Xform::DiagonalTransformation(0.5, 1, 1));
    EXPECT_EQ(ON_Xform::DiagonalTransformation(2, 0, 1).Rank(), 3);
    EXPECT_EQ(ON_Xform::DiagonalTransformation(2, 0, 1).Determinant(), 0.0);
    EXPECT_EQ(ON_Xform::Zero4x4.Rank(), 0);
}

TEST(Xform, MirrorTransposeAndIntervalChange)
{
    ON_Xform mirror;
    mirror.Mirror(ON_3dPoint(0, 0, 1), ON_3dVector(0, 0, 2));
    EXPECT_EQ(mirror * ON_3dPoint(1, 2, 3), ON_3dPoint(1, 2, -1));

    ON_Xform t = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    t.Transpose();
    EXPECT_EQ(t, Rows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));

    ON_Xform ic;
    ASSERT_TRUE(ic.IntervalChange(0, ON_Interval(0, 1), ON_Interval(2, 4)));
    EXPECT_EQ(ic * ON_3dPoint(0, 5, 5), ON_3dPoint(2, 5, 5));
    EXPECT_EQ(ic * ON_3dPoint(1, 5, 5), ON_3dPoint(4, 5, 5));
    EXPECT_FALSE(ic.IntervalChange(4, ON_Interval(0, 1), ON_Interval(2, 4)));
    EXPECT_TRUE(ic.IsIdentity());
}

TEST(Xform, IdentityTestsAndCompare)
{
    ON_Xform near = ON_Xform::IdentityTransformation;
    near.m_xform[0][3] = 1e-10;
    EXPECT_FALSE(near.IsIdentity());
    EXPECT_TRUE(near.IsIdentity(1e-9));
    EXPECT_FALSE(near.IsIdentity(-1.0));
    EXPECT_TRUE(near.IsTranslation(0.0));
    EXPECT_GT(near.Compare(ON_Xform::IdentityTransformation), 0);
    EXPECT_LT(ON_Xform::IdentityTransformation.Compare(near), 0);
    ON_Xform nan = ON_Xform::IdentityTransformation;
    nan.m_xform[2][2] = std::nan("");
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan != nan);
    EXPECT_FALSE(nan.IsIdentity(1.0));
    EXPECT_GT(nan.Compare(ON_Xform::IdentityTransformation), 0);
}

TEST(Matrix, MultiplyTransposeInvert)
{
    ON_Matrix a(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = i * 3 + j + 1;  // [[1,2,3],[4,5,6]]
    ON_Matrix at(a);
    ASSERT_TRUE(at.Transpose());
    ON_Matrix p;
    ASSERT_TRUE(p.Multiply(a, at));
    EXPECT_EQ(p[0][0], 14.0);
    EXPECT_EQ(p[0][1], 32.0);
    EXPECT_EQ(p[1][1], 77.0);
    ON_Matrix s(2, 2);
    s[0][0] = 4, s[0][1] = 7, s[1][0] = 2, s[1][1] = 6;
    ASSERT_TRUE(s.Invert(0.0));
    EXPECT_DOUBLE_EQ(s[0][0], 0.6);
    EXPECT_DOUBLE_EQ(s[0][1], -0.7);
    EXPECT_DOUBLE_EQ(s[1][0], -0.2);
    EXPECT_DOUBLE_EQ(s[1][1], 0.4);
    const ON_Xform x(p);
    EXPECT_EQ(x.m_xform[1][1], 77.0);
    EXPECT_EQ(x.m_xform[3][3], 1.0);
}
}  // namespace
