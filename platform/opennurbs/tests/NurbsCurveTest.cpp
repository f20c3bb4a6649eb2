/*
 * Tests ON_NurbsCurve mainly by evaluation: an operation is applied to a curve from one of three
 * builders, and the result is compared with a fresh or kept copy at sampled parameters. Cubic is
 * clamped with uneven spans, Circle is rational with double knots, and PeriodicCubic is closed and
 * unclamped, so together they reach the different branches of the curve code. Knot vectors follow
 * the openNURBS convention of order + CV count - 2 values, and the index arithmetic in the tests
 * depends on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ExpectNear.h"
#include "opennurbs.h"

namespace {

// Non-uniform clamped cubic with 6 CVs: spans [0,1], [1,1.5], [1.5,3].
ON_NurbsCurve Cubic()
{
    // The arguments are dimension, rational flag, order and CV count, so 4 + 6 - 2 = 8 knots must
    // be filled in.
    ON_NurbsCurve c(3, false, 4, 6);
    // The domain runs from knot[order - 2] = knot[2] = 0 to knot[CV count - 1] = knot[5] = 3.
    // Three equal knots, as many as the degree, clamp each end.
    const double knot[8] = {0, 0, 0, 1, 1.5, 3, 3, 3};
    for (int i = 0; i < 8; i++) c.m_knot[i] = knot[i];
    const ON_3dPoint P[6] = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 1, 2}, {5, -1, 0}, {7, 0, 1}};
    for (int i = 0; i < 6; i++) c.SetCV(i, P[i]);
    return c;
}

// Full unit circle as 9 rational quadratic CVs (the classic square construction).
ON_NurbsCurve Circle()
{
    ON_NurbsCurve c(3, true, 3, 9);
    const double w = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; i++) {
        // Odd CVs are the corners of the square and carry cos 45° as weight. With any other weight
        // the arcs would not be circular.
        const double wi = (i % 2) ? w : 1.0;
        // Rational CVs are stored multiplied by their weight: corner 1 becomes about (0.707,
        // 0.707, 0, 0.707), which stands for the point (1, 1, 0).
        c.SetCV(i, ON_4dPoint(xy[i][0] * wi, xy[i][1] * wi, 0.0, wi));
    }
    // Each double knot joins two quarter arcs, so one unit of parameter is one quadrant and the
    // domain is [0, 4].
    const double knot[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; i++) c.m_knot[i] = knot[i];
    return c;
}

// Uniform (unclamped) periodic cubic through a closed control polygon.
ON_NurbsCurve PeriodicCubic()
{
    const ON_3dPoint P[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    ON_NurbsCurve c(3, false, 4, 7);
    // The last three CVs repeat the first three (0, 1, 2, 3, 0, 1, 2). That overlap of as many CVs
    // as the degree closes the curve smoothly.
    for (int i = 0; i < 7; i++) c.SetCV(i, P[i % 4]);
    // Nine knots from -2 to 6 give the domain knot[2] = 0 to knot[6] = 4.
    for (int i = 0; i < c.KnotCount(); i++) c.m_knot[i] = i - 2.0;
    return c;
}

using OpenNurbsTest::ExpectNear;

// Samples both curves at the same parameters over a's domain.
void ExpectSameCurve(const ON_Curve& a, const ON_Curve& b, double tol, int samples = 23)
{
    // Only a's domain is used, so b must cover it with the same parametrisation: a curve of equal
    // shape but other speed fails. With 23 steps over [0, 3] or [0, 4] no sample falls on an
    // interior knot of the builders' curves.
    const ON_Interval d = a.Domain();
    for (int i = 0; i <= samples; i++) {
        const double t = d.ParameterAt(double(i) / samples);
        ExpectNear(a.PointAt(t), b.PointAt(t), tol);
    }
}

}  // namespace

TEST(NurbsCurve, StorageFollowsOpenNurbsConventions)
{
    const ON_NurbsCurve c = Cubic();
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.KnotCount(), 8);
    EXPECT_EQ(c.Domain(), ON_Interval(0, 3));
    EXPECT_EQ(c.SpanCount(), 3);
    EXPECT_TRUE(c.IsClamped());
    EXPECT_EQ(c.KnotMultiplicity(0), 3);
    // The tolerance is zero because a clamped curve has to return its end CV unchanged.
    ExpectNear(c.PointAtStart(), ON_3dPoint(0, 0, 0), 0.0);
    ExpectNear(c.PointAtEnd(), ON_3dPoint(7, 0, 1), 0.0);
    const ON_NurbsCurve r = Circle();
    EXPECT_TRUE(r.IsRational());
    EXPECT_EQ(r.CVSize(), 4);
    EXPECT_NEAR(r.Weight(1), std::sqrt(0.5), 1e-16);
}

TEST(NurbsCurve, RationalCircleEvaluatesOnTheCircleWithMatchingDerivatives)
{
    const ON_NurbsCurve c = Circle();
    for (int i = 0; i <= 40; i++) {
        const double t = 4.0 * i / 40.0;
        const ON_3dPoint p = c.PointAt(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14) << t;
        ON_3dPoint q;
        ON_3dVector d1, d2;
        ASSERT_TRUE(c.Ev2Der(t, q, d1, d2));
        // The tangent is perpendicular to the radius.
        EXPECT_NEAR(d1 * ON_3dVector(p.x, p.y, 0), 0.0, 1e-12);
        // Keeps t - h and t + h inside the domain for the difference quotients.
        if (t > 0.01 && t < 3.99) {
            const double h = 1e-6;
            const ON_3dPoint a = c.PointAt(t - h), b = c.PointAt(t + h);
            // Close to a whole number the two neighbouring samples would lie on different arcs,
            // and their difference would not approximate the second derivative of either.
            if (std::fmod(t, 1.0) > 0.01 && std::fmod(t, 1.0) < 0.99) {
                EXPECT_NEAR(d1.x, (b.x - a.x) / (2 * h), 1e-6);
                // Dividing by h * h = 1e-12 magnifies rounding errors of about 1e-16 to about
                // 1e-4, hence the looser tolerance.
                EXPECT_NEAR(d2.y, (b.y - 2 * p.y + a.y) / (h * h), 1e-3);
            }
        }
    }
}

TEST(NurbsCurve, EvaluationSideAtAnInteriorKnot)
{
    // A C0 joint: the two sides of the knot have different tangents.
    ON_NurbsCurve c(3, false, 2, 3);
    c.SetCV(0, ON_3dPoint(0, 0, 0));
    c.SetCV(1, ON_3dPoint(1, 0, 0));
    c.SetCV(2, ON_3dPoint(1, 2, 0));
    // Order 2 with 3 CVs needs three knots. The first segment then has the derivative (1, 0, 0)
    // and the second (0, 2, 0), meeting at t = 1.
    c.m_knot[0] = 0;
    c.m_knot[1] = 1;
    c.m_knot[2] = 2;
    ON_3dPoint p;
    ON_3dVector left, right, deflt;
    ASSERT_TRUE(c.Ev1Der(1.0, p, left, -1));
    ASSERT_TRUE(c.Ev1Der(1.0, p, right, 1));
    // Side 0 is the default and must behave like evaluation from above.
    ASSERT_TRUE(c.Ev1Der(1.0, p, deflt, 0));
    EXPECT_EQ(left.x, 1.0);
    EXPECT_EQ(right.y, 2.0);
    EXPECT_EQ(deflt.y, 2.0);
}

TEST(NurbsCurve, BezierSpansMatchTheCurve)
{
    for (const ON_NurbsCurve& c : {Cubic(), Circle(), PeriodicCubic()}) {
        // The count includes empty spans. Circle gives 9 - 3 = 6, so spans 0 to 6 are tried: 0, 2,
        // 4 and 6 are the arcs, while 1, 3 and 5 lie between equal knots.
        for (int span = 0; span <= c.CVCount() - c.Order(); span++) {
            const double t0 = c.Knot(span + c.Order() - 2), t1 = c.Knot(span + c.Order() - 1);
            ON_BezierCurve bez;
            if (!(t0 < t1)) {
                // A span of zero length has no Bezier form and must be refused, not turned into a
                // degenerate patch.
                EXPECT_FALSE(c.ConvertSpanToBezier(span, bez));
                continue;
            }
            ASSERT_TRUE(c.ConvertSpanToBezier(span, bez));
            // The Bezier form lives on [0, 1], so s is mapped linearly onto the span before
            // comparing.
            for (double s : {0.0, 0.3, 0.5, 1.0}) ExpectNear(bez.PointAt(s), c.PointAt(t0 + s * (t1 - t0)), 1e-13);
        }
    }
}

TEST(NurbsCurve, KnotInsertionDegreeRaiseAndClampingKeepTheShape)
{
    ON_NurbsCurve c = Cubic();
    // Two new knots bring two new CVs, 6 + 2 = 8, and the value 0.5 takes knot indices 3 and 4.
    ASSERT_TRUE(c.InsertKnot(0.5, 2));
    EXPECT_EQ(c.CVCount(), 8);
    EXPECT_EQ(c.KnotMultiplicity(3), 2);
    ExpectSameCurve(c, Cubic(), 1e-13);
    ON_NurbsCurve raised = Circle();
    ASSERT_TRUE(raised.IncreaseDegree(4));
    EXPECT_EQ(raised.Order(), 5);
    ExpectSameCurve(raised, Circle(), 1e-13);
    ON_NurbsCurve p = PeriodicCubic();
    ASSERT_FALSE(p.IsClamped(2));
    // The argument 2 means both ends. Clamping replaces the outer knots and CVs but must leave the
    // domain and the shape alone.
    ASSERT_TRUE(p.ClampEnd(2));
    EXPECT_TRUE(p.IsClamped(2));
    EXPECT_EQ(p.Domain(), PeriodicCubic().Domain());
    ExpectSameCurve(p, PeriodicCubic(), 1e-13);
}

TEST(NurbsCurve, SplitReverseSetDomainAndTrim)
{
    const ON_NurbsCurve c = Cubic();
    ON_Curve* left = nullptr;
    ON_Curve* right = nullptr;
    ASSERT_TRUE(c.Split(1.2, left, right));
    // Split allocated both halves because the pointers were null, and the caller owns them.
    std::unique_ptr<ON_Curve> l(left), r(right);
    EXPECT_EQ(left->Domain(), ON_Interval(0, 1.2));
    EXPECT_EQ(right->Domain(), ON_Interval(1.2, 3));
    ExpectNear(left->PointAtEnd(), right->PointAtStart(), 1e-15);
    for (double t : {0.0, 0.7, 1.2}) ExpectNear(left->PointAt(t), c.PointAt(t), 1e-13);
    for (double t : {1.2, 2.0, 3.0}) ExpectNear(right->PointAt(t), c.PointAt(t), 1e-13);
    ON_Curve* a = nullptr;
    ON_Curve* b = nullptr;
    // A cut at either end of the domain would leave an empty piece, so it is refused.
    EXPECT_FALSE(c.Split(0.0, a, b));
    EXPECT_FALSE(c.Split(3.0, a, b));

    ON_NurbsCurve rev = c;
    ASSERT_TRUE(rev.Reverse());
    // Reversing maps t to -t, so [0, 3] becomes [-3, 0] and the old point at 2.5 is found at -2.5.
    // Doing it twice must restore the curve exactly, hence the zero tolerance below.
    EXPECT_EQ(rev.Domain(), ON_Interval(-3, 0));
    ExpectNear(rev.PointAt(-2.5), c.PointAt(2.5), 1e-14);
    ASSERT_TRUE(rev.Reverse());
    ExpectSameCurve(rev, c, 0.0);

    ON_NurbsCurve d = c;
    ASSERT_TRUE(d.SetDomain(10, 16));
    EXPECT_EQ(d.Domain(), ON_Interval(10, 16));
    // Halfway through [10, 16] is 13, which corresponds to 1.5 in the old domain [0, 3].
    ExpectNear(d.PointAt(13), c.PointAt(1.5), 1e-13);

    ON_NurbsCurve t = c;
    ASSERT_TRUE(t.Trim(ON_Interval(0.25, 2.5)));
    // Trimming keeps the old parameters, so the same x can be evaluated on both curves.
    EXPECT_EQ(t.Domain(), ON_Interval(0.25, 2.5));
    for (double x : {0.25, 1.0, 2.5}) ExpectNear(t.PointAt(x), c.PointAt(x), 1e-13);
}

TEST(NurbsCurve, TransformMatchesPointwiseTransform)
{
    ON_Xform xf = ON_Xform::RotationTransformation(0.7, ON_3dVector(1, 1, 0), ON_3dPoint(1, 2, 3));
    ON_NurbsCurve c = Circle();
    ASSERT_TRUE(c.Transform(xf));
    const ON_NurbsCurve o = Circle();
    for (double t : {0.0, 0.4, 1.7, 3.9}) ExpectNear(c.PointAt(t), xf * o.PointAt(t), 1e-13);
    // A projective transformation makes a polynomial curve rational.
    ON_Xform persp = ON_Xform::IdentityTransformation;
    // An entry in the bottom row makes the new weight 1 + 0.1 x: the CV at x = 4 gets 1.4.
    // Differing weights can only be stored in a rational curve.
    persp.m_xform[3][0] = 0.1;
    ON_NurbsCurve p = Cubic();
    ASSERT_TRUE(p.Transform(persp));
    EXPECT_TRUE(p.IsRational());
    ExpectNear(p.PointAt(2.0), persp * Cubic().PointAt(2.0), 1e-13);
}

TEST(NurbsCurve, ClosedPeriodicAndLinearTests)
{
    EXPECT_TRUE(Circle().IsClosed());
    // Closed needs only coincident ends. The circle's knots are clamped, so it does not count as
    // periodic.
    EXPECT_FALSE(Circle().IsPeriodic());
    EXPECT_TRUE(PeriodicCubic().IsPeriodic());
    EXPECT_TRUE(PeriodicCubic().IsClosed());
    EXPECT_FALSE(Cubic().IsClosed());
    ON_NurbsCurve line(3, false, 3, 4);
    for (int i = 0; i < 4; i++) line.SetCV(i, ON_3dPoint(i, 2.0 * i, 0));
    const double k[5] = {0, 0, 1, 2, 2};
    for (int i = 0; i < 5; i++) line.m_knot[i] = k[i];
    EXPECT_TRUE(line.IsLinear());
    // Moving this CV by 0.01 in y takes it 0.01 / √5 ≈ 0.0045 off the line of slope 2, which lies
    // between the two tolerances tried.
    line.SetCV(2, ON_3dPoint(2, 4.01, 0));
    EXPECT_FALSE(line.IsLinear(1e-3));
    EXPECT_TRUE(line.IsLinear(0.1));
}

TEST(NurbsCurve, LengthOfCircleAndSubDomain)
{
    double length = 0.0;
    ASSERT_TRUE(Circle().GetLength(&length));
    EXPECT_NEAR(length, 2.0 * ON_PI, 1e-9);
    const ON_Interval quarter(0.0, 1.0);
    ASSERT_TRUE(Circle().GetLength(&length, 1e-10, &quarter));
    EXPECT_NEAR(length, 0.5 * ON_PI, 1e-9);
    EXPECT_FALSE(Circle().IsShort(1.0));
    EXPECT_TRUE(Circle().IsShort(10.0));
}

TEST(NurbsCurve, AppendJoinsAtTheEnd)
{
    ON_NurbsCurve a = Cubic();
    ON_NurbsCurve b = Circle();
    // Move the circle so that it starts at the cubic's end.
    b.Transform(ON_Xform::TranslationTransformation(ON_3dPoint(7, 0, 1) - ON_3dPoint(1, 0, 0)));
    // Keeps the moved circle for the comparison below, since b itself is handed to Append.
    const ON_NurbsCurve b0 = b;
    ASSERT_TRUE(a.Append(b));
    EXPECT_TRUE(a.IsValid());
    EXPECT_TRUE(a.IsRational());
    // The appended part is shifted to start where the first ends: 3 + 4 = 7, and circle parameter
    // t is found at 3 + t.
    EXPECT_EQ(a.Domain(), ON_Interval(0, 7));
    for (double t : {0.0, 1.0, 2.9}) ExpectNear(a.PointAt(t), Cubic().PointAt(t), 1e-12);
    for (double t : {0.0, 0.5, 2.5, 4.0}) ExpectNear(a.PointAt(3.0 + t), b0.PointAt(t), 1e-12);
}

TEST(NurbsCurve, EndPointsAndKnotInsertionLimits)
{
    ON_NurbsCurve p = PeriodicCubic();
    ASSERT_TRUE(p.SetStartPoint(ON_3dPoint(5, 5, 5)));
    // No CV of an unclamped curve lies on its start point, so setting the start has to clamp that
    // end first.
    EXPECT_TRUE(p.IsClamped(0));
    ExpectNear(p.PointAtStart(), ON_3dPoint(5, 5, 5), 1e-15);
    ON_NurbsCurve r = Circle();
    ASSERT_TRUE(r.SetEndPoint(ON_3dPoint(2, 0, 0)));
    ExpectNear(r.PointAtEnd(), ON_3dPoint(2, 0, 0), 1e-15);
    // The new end is set as a plain point, and the weight must remain exactly 1.
    EXPECT_NEAR(r.Weight(r.CVCount() - 1), 1.0, 0.0);

    ON_NurbsCurve c = Cubic();
    EXPECT_FALSE(c.InsertKnot(1.0, 4));   // above the degree
    EXPECT_FALSE(c.InsertKnot(-1.0, 1));  // outside the domain
    EXPECT_TRUE(c.InsertKnot(0.0, 1));    // a no-op at a clamped end
    EXPECT_EQ(c.CVCount(), 6);
    // The count is the multiplicity to reach, not the number to add: 1.0 is already there once, so
    // two knots and two CVs are added, 6 + 2 = 8.
    ASSERT_TRUE(c.InsertKnot(1.0, 3));  // raises the existing knot to full multiplicity
    EXPECT_EQ(c.KnotMultiplicity(2), 3);
    EXPECT_EQ(c.CVCount(), 8);
    ExpectSameCurve(c, Cubic(), 1e-13);
    ON_Curve* a = nullptr;
    ON_Curve* b = nullptr;
    // Splitting exactly at a fully multiple knot gives clean halves.
    ASSERT_TRUE(c.Split(1.0, a, b));
    std::unique_ptr<ON_Curve> pa(a), pb(b);
    // The CV at the cut belongs to both halves, so the sum is one more than before: 4 + 5 = 9.
    EXPECT_EQ(ON_NurbsCurve::Cast(a)->CVCount() + ON_NurbsCurve::Cast(b)->CVCount(), c.CVCount() + 1);
    // A piece of another class cannot receive a NURBS half.
    ON_LineCurve line;
    // A non-null pointer offers an existing curve to receive the half. This one is on the stack,
    // so it must be neither replaced nor deleted.
    ON_Curve* wrong = &line;
    ON_Curve* right = nullptr;
    EXPECT_FALSE(Cubic().Split(1.0, wrong, right));
}
