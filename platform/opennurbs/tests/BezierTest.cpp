#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ExpectNear.h"
#include "opennurbs.h"

namespace {

// Quadratic rational quarter of the unit circle in the xy plane.
ON_BezierCurve QuarterCircle()
{
    ON_BezierCurve b(3, true, 3);
    const double w = std::sqrt(0.5);
    b.SetCV(0, ON_4dPoint(1, 0, 0, 1));
    b.SetCV(1, ON_4dPoint(w, w, 0, w));
    b.SetCV(2, ON_4dPoint(0, 1, 0, 1));
    return b;
}

ON_BezierCurve Cubic()
{
    ON_BezierCurve b(3, false, 4);
    b.SetCV(0, ON_3dPoint(0, 0, 0));
    b.SetCV(1, ON_3dPoint(1, 2, 0));
    b.SetCV(2, ON_3dPoint(3, 2, 1));
    b.SetCV(3, ON_3dPoint(4, 0, -1));
    return b;
}

using OpenNurbsTest::ExpectNear;

}  // namespace

TEST(NurbsBasis, CubicUniformValuesAndPartitionOfUnity)
{
    // Uniform cubic span [2,3] of knots 0..5: the classic 1/6, 2/3, 1/6 at the span start.
    const double knot[6] = {0, 1, 2, 3, 4, 5};
    double N[16];
    ASSERT_TRUE(ON_EvaluateNurbsBasis(4, knot, 2.0, N));
    EXPECT_NEAR(N[0], 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(N[1], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(N[2], 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(N[3], 0.0, 1e-15);
    for (double t : {2.0, 2.25, 2.5, 2.9, 3.0}) {
        ASSERT_TRUE(ON_EvaluateNurbsBasis(4, knot, t, N));
        EXPECT_NEAR(N[0] + N[1] + N[2] + N[3], 1.0, 1e-14) << t;
    }
}

TEST(NurbsBasis, DerivativesMatchDifferenceQuotients)
{
    const double knot[6] = {0, 0.5, 2, 3, 3.5, 6};
    const double t = 2.4, h = 1e-6;
    double N[16], N0[16], Np[16], Nm[16];
    ASSERT_TRUE(ON_EvaluateNurbsBasis(4, knot, t, N));
    ASSERT_TRUE(ON_EvaluateNurbsBasisDerivatives(4, knot, 2, N));
    ON_EvaluateNurbsBasis(4, knot, t, N0);
    ON_EvaluateNurbsBasis(4, knot, t + h, Np);
    ON_EvaluateNurbsBasis(4, knot, t - h, Nm);
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(N[j], N0[j]);
        EXPECT_NEAR(N[4 + j], (Np[j] - Nm[j]) / (2 * h), 1e-6);
        EXPECT_NEAR(N[8 + j], (Np[j] - 2 * N0[j] + Nm[j]) / (h * h), 1e-3);
    }
}

TEST(NurbsBasis, EmptySpanGivesZeros)
{
    const double knot[4] = {0, 1, 1, 2};
    double N[9];
    // Span [knot[1], knot[2]] = [1,1] is empty.
    ASSERT_TRUE(ON_EvaluateNurbsBasis(3, knot, 1.0, N));
    for (double v : N) EXPECT_EQ(v, 0.0);
}

TEST(KnotVector, SpanIndexSides)
{
    // Quadratic, 5 CVs: knots 0,0,1,2,3,3, domain [0,3], spans [0,1],[1,2],[2,3].
    const double knot[6] = {0, 0, 1, 2, 3, 3};
    EXPECT_EQ(ON_NurbsSpanIndex(3, 5, knot, -1.0, 0), 0);
    EXPECT_EQ(ON_NurbsSpanIndex(3, 5, knot, 0.5, 0), 0);
    EXPECT_EQ(ON_NurbsSpanIndex(3, 5, knot, 1.0, 0), 1);
    EXPECT_EQ(ON_NurbsSpanIndex(3, 5, knot, 1.0, -1), 0);
    EXPECT_EQ(ON_NurbsSpanIndex(3, 5, knot, 3.0, 0), 2);
    EXPECT_EQ(ON_NurbsSpanIndex(3, 5, knot, 9.0, 0), 2);
    EXPECT_EQ(ON_KnotVectorSpanCount(3, 5, knot), 3);
    EXPECT_TRUE(ON_IsKnotVectorClamped(3, 5, knot));
    EXPECT_EQ(ON_KnotMultiplicity(3, 5, knot, 5), 2);
}

TEST(KnotVector, SetDomainMapsEndsExactlyAndReverseNegates)
{
    double knot[6] = {0, 0, 1, 2, 3, 3};
    ASSERT_TRUE(ON_SetKnotVectorDomain(3, 5, knot, 0.1, 0.7));
    EXPECT_EQ(knot[0], 0.1);
    EXPECT_EQ(knot[5], 0.7);
    EXPECT_NEAR(knot[2], 0.3, 1e-15);
    ASSERT_TRUE(ON_ReverseKnotVector(3, 5, knot));
    EXPECT_EQ(knot[0], -0.7);
    EXPECT_EQ(knot[5], -0.1);
}

TEST(BezierCurve, RationalQuarterCircleLiesOnTheCircle)
{
    const ON_BezierCurve b = QuarterCircle();
    for (int i = 0; i <= 10; i++) {
        const ON_3dPoint p = b.PointAt(i / 10.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14) << i;
    }
    // The tangent at the start is +y and the derivative of a rational curve follows the quotient rule.
    const ON_3dVector d = b.DerivativeAt(0.0);
    EXPECT_NEAR(d.x, 0.0, 1e-14);
    EXPECT_NEAR(d.y, 2.0 * std::sqrt(0.5), 1e-14);
}

TEST(BezierCurve, DerivativesMatchDifferenceQuotients)
{
    const ON_BezierCurve b = QuarterCircle();
    double v[9];
    const double t = 0.3, h = 1e-6;
    ASSERT_TRUE(b.Evaluate(t, 2, 3, v));
    const ON_3dPoint a = b.PointAt(t - h), c = b.PointAt(t + h), m = b.PointAt(t);
    EXPECT_NEAR(v[3], (c.x - a.x) / (2 * h), 1e-7);
    EXPECT_NEAR(v[4], (c.y - a.y) / (2 * h), 1e-7);
    EXPECT_NEAR(v[6], (c.x - 2 * m.x + a.x) / (h * h), 1e-3);
}

TEST(BezierCurve, SplitHalvesReproduceTheCurve)
{
    for (const ON_BezierCurve& b : {QuarterCircle(), Cubic()}) {
        ON_BezierCurve left, right;
        ASSERT_TRUE(b.Split(0.3, left, right));
        for (int i = 0; i <= 8; i++) {
            const double s = i / 8.0;
            ExpectNear(left.PointAt(s), b.PointAt(0.3 * s), 1e-14);
            ExpectNear(right.PointAt(s), b.PointAt(0.3 + 0.7 * s), 1e-14);
        }
        ON_4dPoint a, c;
        left.GetCV(left.Order() - 1, a);
        right.GetCV(0, c);
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.w, c.w);
    }
}

TEST(BezierCurve, SplitIntoItselfAndTrim)
{
    ON_BezierCurve b = Cubic();
    const ON_BezierCurve original = b;
    ON_BezierCurve right;
    ASSERT_TRUE(b.Split(0.5, b, right));
    ExpectNear(b.PointAt(1.0), original.PointAt(0.5), 1e-15);
    ON_BezierCurve t = original;
    ASSERT_TRUE(t.Trim(ON_Interval(0.2, 0.6)));
    ExpectNear(t.PointAt(0.0), original.PointAt(0.2), 1e-14);
    ExpectNear(t.PointAt(0.5), original.PointAt(0.4), 1e-14);
    ExpectNear(t.PointAt(1.0), original.PointAt(0.6), 1e-14);
    ON_BezierCurve left;
    EXPECT_FALSE(original.Split(0.0, left, right));
    EXPECT_FALSE(original.Split(1.0, left, right));
}

TEST(BezierCurve, ReverseTransformAndDegreeRaiseRoundTrip)
{
    const ON_BezierCurve original = QuarterCircle();
    ON_BezierCurve b = original;
    ASSERT_TRUE(b.Reverse());
    ExpectNear(b.PointAt(0.25), original.PointAt(0.75), 1e-15);
    ASSERT_TRUE(b.Reverse());
    ON_Xform move = ON_Xform::TranslationTransformation(1, 2, 3);
    ASSERT_TRUE(b.Transform(move));
    ExpectNear(b.PointAt(0.4), original.PointAt(0.4) + ON_3dVector(1, 2, 3), 1e-14);
    ON_BezierCurve raised = original;
    ASSERT_TRUE(raised.IncreaseDegree(4));
    EXPECT_EQ(raised.Order(), 5);
    for (double t : {0.0, 0.2, 0.7, 1.0}) ExpectNear(raised.PointAt(t), original.PointAt(t), 1e-14);
}

namespace {

// Biquadratic patch with a bump in the middle.
ON_BezierSurface Patch()
{
    ON_BezierSurface s(3, false, 3, 3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) s.SetCV(i, j, ON_3dPoint(i, j, (i == 1 && j == 1) ? 2.0 : 0.1 * i * j));
    return s;
}

}  // namespace

TEST(BezierSurface, EvaluationMatchesIsoCurvesAndDifferences)
{
    const ON_BezierSurface s = Patch();
    const double u = 0.3, v = 0.8, h = 1e-6;
    double d[18];
    ASSERT_TRUE(s.Evaluate(u, v, 2, 3, d));
    ON_BezierCurve iso;
    ASSERT_TRUE(s.IsoCurve(0, v, iso));
    ExpectNear(iso.PointAt(u), ON_3dPoint(d[0], d[1], d[2]), 1e-14);
    ASSERT_TRUE(s.IsoCurve(1, u, iso));
    ExpectNear(iso.PointAt(v), ON_3dPoint(d[0], d[1], d[2]), 1e-14);
    const ON_3dPoint su = s.PointAt(u + h, v), sm = s.PointAt(u - h, v);
    const ON_3dPoint tv = s.PointAt(u, v + h), tm = s.PointAt(u, v - h);
    EXPECT_NEAR(d[5], (su.z - sm.z) / (2 * h), 1e-7);  // Ds.z
    EXPECT_NEAR(d[8], (tv.z - tm.z) / (2 * h), 1e-7);  // Dt.z
    const ON_3dPoint pp = s.PointAt(u + h, v + h), pm = s.PointAt(u + h, v - h);
    const ON_3dPoint mp = s.PointAt(u - h, v + h), mm = s.PointAt(u - h, v - h);
    EXPECT_NEAR(d[14], (pp.z - pm.z - mp.z + mm.z) / (4 * h * h), 1e-3);  // Dst.z
}

TEST(BezierSurface, SplitAndTransposeAndReverse)
{
    const ON_BezierSurface s = Patch();
    for (int dir = 0; dir < 2; dir++) {
        ON_BezierSurface a, b;
        ASSERT_TRUE(s.Split(dir, 0.4, a, b));
        for (double x : {0.0, 0.5, 1.0})
            for (double y : {0.0, 0.3, 1.0}) {
                const ON_3dPoint pa = dir ? s.PointAt(y, 0.4 * x) : s.PointAt(0.4 * x, y);
                const ON_3dPoint pb = dir ? s.PointAt(y, 0.4 + 0.6 * x) : s.PointAt(0.4 + 0.6 * x, y);
                ExpectNear(dir ? a.PointAt(y, x) : a.PointAt(x, y), pa, 1e-14);
                ExpectNear(dir ? b.PointAt(y, x) : b.PointAt(x, y), pb, 1e-14);
            }
    }
    ON_BezierSurface t = s;
    ASSERT_TRUE(t.Transpose());
    ExpectNear(t.PointAt(0.8, 0.3), s.PointAt(0.3, 0.8), 1e-15);
    ON_BezierSurface r = s;
    ASSERT_TRUE(r.Reverse(1));
    ExpectNear(r.PointAt(0.3, 0.2), s.PointAt(0.3, 0.8), 1e-14);
}

// Pieces hold small CV arrays in themselves and larger ones on the heap: splits, copies and growth across
// that limit keep the curve.
TEST(BezierCurve, LargeAndSmallPiecesSplitCopyAndGrow)
{
    ON_BezierCurve wide(3, true, 12);  // 48 doubles: past the in-object room
    for (int i = 0; i < 12; i++) wide.SetCV(i, ON_4dPoint(i, std::sin(i), 0.1 * i * i, 1.0 + 0.05 * i));
    ON_BezierCurve left, right;
    ASSERT_TRUE(wide.Split(0.4, left, right));
    for (int i = 0; i <= 4; i++) {
        const double s = i / 4.0;
        ExpectNear(left.PointAt(s), wide.PointAt(0.4 * s), 1e-12);
        ExpectNear(right.PointAt(s), wide.PointAt(0.4 + 0.6 * s), 1e-12);
    }
    ON_BezierCurve grown = Cubic();
    grown = wide;  // small to large
    ExpectNear(grown.PointAt(0.7), wide.PointAt(0.7), 0.0);
    grown = Cubic();  // large back to small
    ExpectNear(grown.PointAt(0.7), Cubic().PointAt(0.7), 0.0);
    ASSERT_TRUE(grown.IncreaseDegree(9));
    ExpectNear(grown.PointAt(0.3), Cubic().PointAt(0.3), 1e-13);
    const ON_BezierCurve copy(grown);
    ExpectNear(copy.PointAt(0.3), Cubic().PointAt(0.3), 1e-13);
}

TEST(BezierSurface, LargePatchesSplitAndCopy)
{
    ON_BezierSurface wide(3, true, 6, 5);  // 120 doubles
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 5; j++) wide.SetCV(i, j, ON_4dPoint(i, j, std::sin(i + 0.5 * j), 1.0 + 0.1 * j));
    for (int dir = 0; dir < 2; dir++) {
        ON_BezierSurface left, right;
        ASSERT_TRUE(wide.Split(dir, 0.25, left, right));
        const ON_3dPoint a = dir ? left.PointAt(0.6, 0.5) : left.PointAt(0.5, 0.6);
        const ON_3dPoint b = dir ? wide.PointAt(0.6, 0.125) : wide.PointAt(0.125, 0.6);
        ExpectNear(a, b, 1e-12);
        ON_BezierSurface copy(3, false, 4, 4);
        copy = right;
        ExpectNear(copy.PointAt(0.3, 0.3), right.PointAt(0.3, 0.3), 0.0);
    }
}
