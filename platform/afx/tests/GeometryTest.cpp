#include <gtest/gtest.h>

#include "afx.h"

TEST(CRect, MeasuresAndCorners)
{
    CRect r(10, 20, 40, 60);
    EXPECT_EQ(r.Width(), 30);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(30, 40));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(40, 60));
    EXPECT_EQ(r.CenterPoint(), CPoint(25, 40));
    r.TopLeft() = CPoint(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 40, 60));
}

TEST(CRect, PtInRectExcludesTheRightAndBottomEdges)
{
    const CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(r.PtInRect(CPoint(5, 10)));
    EXPECT_FALSE(r.PtInRect(CPoint(-1, 5)));
}

TEST(CRect, InflateDeflateOffsetNormalize)
{
    CRect r(10, 10, 20, 20);
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(8, 7, 22, 23));
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(9, 9, 19, 19));
    r.OffsetRect(CSize(1, -1));
    EXPECT_EQ(r, CRect(10, 8, 20, 18));
    CRect flipped(5, 6, 1, 2);
    EXPECT_TRUE(flipped.IsRectEmpty());
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(1, 2, 5, 6));
    EXPECT_FALSE(flipped.IsRectEmpty());
    EXPECT_TRUE(CRect(3, 3, 3, 9).IsRectEmpty());
}

TEST(CRect, IntersectAndUnion)
{
    CRect out;
    EXPECT_TRUE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 15, 15)));
    EXPECT_EQ(out, CRect(5, 5, 10, 10));
    // Touching edges do not overlap.
    out.SetRect(1, 1, 2, 2);
    EXPECT_FALSE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(out.UnionRect(CRect(0, 0, 1, 1), CRect(5, 5, 6, 7)));
    EXPECT_EQ(out, CRect(0, 0, 6, 7));
    // An empty rectangle takes no part in a union.
    EXPECT_TRUE(out.UnionRect(CRect(0, 0, 0, 0), CRect(5, 5, 6, 7)));
    EXPECT_EQ(out, CRect(5, 5, 6, 7));
    EXPECT_FALSE(out.UnionRect(CRect(1, 1, 1, 1), CRect(2, 2, 2, 2)));
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(CRect(0, 0, 2, 2).EqualRect(CRect(0, 0, 2, 2)));
}

TEST(CPointSize, ArithmeticAndPackedParameters)
{
    CPoint p(3, 4);
    p += CSize(1, 1);
    EXPECT_EQ(p, CPoint(4, 5));
    EXPECT_EQ(p - CPoint(1, 2), CSize(3, 3));
    EXPECT_EQ(-p, CPoint(-4, -5));
    EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELONG(-2, 7))), CPoint(-2, 7));
    EXPECT_EQ(CSize(2, 3) + CSize(1, 1), CSize(3, 4));
    EXPECT_EQ(CRect(0, 0, 1, 1) + CPoint(2, 3), CRect(2, 3, 3, 4));
}
