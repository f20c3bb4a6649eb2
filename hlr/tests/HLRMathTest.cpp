#include <gtest/gtest.h>

#include <cmath>

#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRError.h"
#include "kyhlr/HLRMatrix.h"

using namespace KyHLR;

TEST(HLRMatrix4x4, DefaultIsZeroAndNotInvertible)
{
    HLRMatrix4x4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.element(i, j), 0.0);
    EXPECT_FALSE(m.invert(1e-12));
    EXPECT_EQ(m, HLRMatrix4x4());
}

TEST(HLRMatrix4x4, InvertAcceptsDeterminantEqualToTolerance)
{
    double const e[4][4] = {{0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 0.5}};
    HLRMatrix4x4 m(e);
    EXPECT_FALSE(HLRMatrix4x4(m).invert(0.0625 * 1.0000001));
    ASSERT_TRUE(m.invert(0.0625));
    EXPECT_EQ(m.element(2, 2), 2.0);
}

TEST(HLRMatrix4x4, InverseTimesMatrixIsIdentity)
{
    double const e[4][4] = {{2, 1, 0, 3}, {0, 1, 4, -1}, {1, 0, 1, 2}, {0, 0, 0, 1}};
    HLRMatrix4x4 m(e), inv(e);
    ASSERT_TRUE(inv.invert(1e-12));
    HLRMatrix4x4 const p = m * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p.element(i, j), i == j ? 1.0 : 0.0, 1e-12);
}

TEST(HLRMatrix4x4, DivisionGuard)
{
    double const e[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    HLRMatrix4x4 m(e);
    try {
        m /= 1e-13;
        FAIL();
    } catch (HLRError const& x) {
        EXPECT_STREQ(x.what(), "HLRMatrix4x4::operator/=(): Devided by zero.");
    }
    EXPECT_EQ(m, HLRMatrix4x4(e));
    m /= 1e-12;
    EXPECT_DOUBLE_EQ(m.element(0, 0), 1e12);
    HLRMatrix4x4 n;
    n.element(0, 0, std::nan(""));
    EXPECT_NE(n, n);
}

TEST(HLRVector4D, MatrixProductAsColumn)
{
    double const id[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double const tr[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}};
    HLRVector4D v(1, 2, 3, 2);
    v *= HLRMatrix4x4(id);
    EXPECT_EQ(v, HLRVector4D(1, 2, 3, 2));
    v *= HLRMatrix4x4(tr);
    EXPECT_EQ(v, HLRVector4D(11, 14, 17, 2));
    EXPECT_EQ(HLRMatrix4x4(tr) * HLRVector4D(0, 0, 0, 1), HLRVector4D(5, 6, 7, 1));
    EXPECT_EQ(v % HLRVector4D(0, 0, 0, 1), 2.0);
    EXPECT_DOUBLE_EQ(HLRVector2D(3, 4).length(), 5.0);
    EXPECT_EQ(HLRVector2D(3, 4).normalize(), HLRVector2D(0.6, 0.8));
    double const rot[2][2] = {{0, -1}, {1, 0}};
    EXPECT_EQ(HLRVector2D(1, 2) * HLRMatrix2x2(rot), HLRVector2D(-2, 1));
}

TEST(HLRBox, GrowsPointByPoint)
{
    HLRBox2D b;
    EXPECT_FALSE(b.isValid());
    b.add(HLRVector2D(1, 5));
    EXPECT_TRUE(b.isValid());
    EXPECT_EQ(b.min(), HLRVector2D(1, 5));
    b.add(HLRVector2D(-1, 7));
    EXPECT_EQ(b.min(), HLRVector2D(-1, 5));
    EXPECT_EQ(b.max(), HLRVector2D(1, 7));
    HLRBox2D c;
    c.add(HLRBox2D());
    EXPECT_FALSE(c.isValid());
    c.assign(HLRBox2D());
    EXPECT_TRUE(c.isValid());
}

TEST(HLRBoundingBox, CodesAndOverlaps)
{
    setFrame3D(HLRBox3D(HLRVector3D(0, 0, 0), HLRVector3D(10, 10, 10)));
    HLRBoundingBox3D const low(HLRVector3D(0, 0, 0), HLRVector3D(0, 0, 0));
    EXPECT_EQ(HLRBoundingBox::xField(low.m_minCode), 0u);
    EXPECT_EQ(low.m_minCode, 0u);
    HLRBoundingBox3D const high(HLRVector3D(10, 10, 10), HLRVector3D(10, 10, 10));
    EXPECT_LT(HLRBoundingBox::xField(high.m_maxCode), 1020u);
    EXPECT_LT(HLRBoundingBox::yField(high.m_maxCode), 1020u);
    EXPECT_LT(HLRBoundingBox::zField(high.m_maxCode), 508u);
    EXPECT_EQ(high.m_maxCode & HLRBoundingBox::GUARD_MASK, 0u);

    // Sharing a face is overlapping; a gap is not.
    HLRBoundingBox3D const a(HLRVector3D(0, 0, 0), HLRVector3D(5, 5, 5));
    HLRBoundingBox3D const b(HLRVector3D(5, 0, 0), HLRVector3D(10, 5, 5));
    HLRBoundingBox3D const c(HLRVector3D(6, 6, 6), HLRVector3D(10, 10, 10));
    EXPECT_TRUE(a.overlaps(b));
    EXPECT_TRUE(b.overlaps(a));
    EXPECT_FALSE(a.overlaps(c));
    EXPECT_FALSE(HLRBoundingBox().overlaps(a));
    EXPECT_FALSE(a.overlaps(HLRBoundingBox()));

    // A flat frame codes everything to 0: every pair overlaps.
    setFrame3D(HLRBox3D(HLRVector3D(0, 0, 0), HLRVector3D(10, 10, 0)));
    HLRBoundingBox3D const f1(HLRVector3D(0, 0, 0), HLRVector3D(1, 1, 0));
    HLRBoundingBox3D const f2(HLRVector3D(9, 9, 0), HLRVector3D(10, 10, 0));
    EXPECT_EQ(f1.m_minCode | f1.m_maxCode | f2.m_minCode | f2.m_maxCode, 0u);
    EXPECT_TRUE(f1.overlaps(f2));

    setFrame2D(HLRBox2D(HLRVector2D(0, 0), HLRVector2D(4, 0)));
    HLRBoundingBox2D const g1(HLRVector2D(0, 0), HLRVector2D(1, 0)), g2(HLRVector2D(3, 0), HLRVector2D(4, 0));
    EXPECT_TRUE(g1.overlaps(g2));
}
