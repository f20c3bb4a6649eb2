/*
 * Checks the Bezier, Bernstein, B-spline and polynomial formulas against values worked out by hand
 * and against openNURBS evaluation. Tables of cases hold the inputs beside the expected results,
 * and failure messages name the case or parameter. Output variables often start at values no
 * correct result has, such as -7 for a split parameter, which shows whether a call wrote to them.
 * Many cases sit on limits: the last row of the binomial table, patch corners, sphere poles and
 * the ends of knot vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "kygeometry/BernsteinBasis.h"
#include "kygeometry/BezierCurveFormulas.h"
#include "kygeometry/BezierSurfaceFormulas.h"
#include "kygeometry/KyaBSplineBaseCalculator.h"
#include "kygeometry/KyaBinomialCoefficientCalculator.h"
#include "kygeometry/KyaFormula.h"

using Ky::KyaFormula;
using Ky::KyaPolynomialFormula;
using Ky::KyaRationalFormula;
using Values = KyaFormula::Values;
using Points = boost::container::small_vector<ON_3dPoint, 32>;
using Points4 = boost::container::small_vector<ON_4dPoint, 32>;

namespace {

// Compares each component by itself; a tolerance of 0 demands equal values.
void ExpectNear(ON_3dVector const& a, ON_3dVector const& b, double tol, std::string const& what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

void ExpectNear(ON_3dPoint const& a, ON_3dPoint const& b, double tol, std::string const& what)
{
    ExpectNear(ON_3dVector(a.x, a.y, a.z), ON_3dVector(b.x, b.y, b.z), tol, what);
}

// One Bezier piece of the sphere with centre (1, 2, 3) and radius 2. EXPECT is used because ASSERT
// cannot return from a function with a result.
ON_BezierSurface SpherePiece(int uSpan, int vSpan)
{
    ON_NurbsSurface sphere;
    EXPECT_TRUE(ON_Sphere(ON_3dPoint(1, 2, 3), 2.0).GetNurbForm(sphere));
    ON_BezierSurface piece;
    EXPECT_TRUE(sphere.ConvertSpanToBezier(uSpan, vSpan, piece));
    return piece;
}

}  // namespace

TEST(BinomialTable, EntriesAndLimits)
{
    auto& table = Ky::KyaBinomialCoefficientCalculator::GetInstance();
    EXPECT_EQ(table.Evaluate(5, 2), 10u);
    // Choosing more items than there are gives 0, not an error.
    EXPECT_EQ(table.Evaluate(5, 6), 0u);
    EXPECT_EQ(table.Evaluate(0, 0), 1u);
    // The largest entry of row 67, still below 2^64 = 18446744073709551616. The middle of row 68
    // is twice as large and would not fit.
    EXPECT_EQ(table.Evaluate(67, 33), 14226520737620288370ull);
    EXPECT_EQ(&table, &Ky::KyaBinomialCoefficientCalculator::GetInstance());
    EXPECT_EQ(table.Row(67)[33], 14226520737620288370ull);
    // Row 68 would wrap in 64 bits: refused like any row beyond the table.
    for (std::size_t n : {68, 99, 100}) {
        // The try block lets the message be compared; EXPECT_THROW below checks just the
        // exception's type.
        try {
            table.Evaluate(n, 3);
            FAIL() << "n = " << n << " accepted";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "too big n/r in KyaBinomialCoefficientCalculator::Evaluate");
        }
        EXPECT_THROW(table.Row(n), std::out_of_range) << n;
    }
}

// Bernstein values sum to one at every degree; past the table the recurrence agrees with the table's rows.
TEST(BernsteinBasis, AnyDegree)
{
    // The degrees lie on both sides of the table's end, 67 being its last row, and go on to 2000,
    // where many values underflow to 0. That is why 0 is accepted below.
    for (std::size_t n : {0, 1, 5, 67, 68, 99, 120, 2000})
        for (double t : {0.0, 0.3, 0.5, 0.999, 1.0}) {
            Ky::BernsteinRow values, lower;
            // The optional last argument receives the row of degree n - 1, which has n values. At
            // degree 0 it is empty, so its sum is not checked.
            Ky::BernsteinValues(n, t, values, &lower);
            ASSERT_EQ(values.size(), n + 1);
            ASSERT_EQ(lower.size(), n);
            double sum = 0.0, lowerSum = 0.0;
            for (double v : values) {
                EXPECT_TRUE(std::isfinite(v) && v >= 0.0) << n;
                sum += v;
            }
            for (double v : lower) lowerSum += v;
            EXPECT_NEAR(sum, 1.0, 1e-12) << n << " at " << t;
            if (n > 0) {
                EXPECT_NEAR(lowerSum, 1.0, 1e-12) << n << " at " << t;
            }
        }
    Ky::BernsteinRow exact, recurred, below;
    Ky::BernsteinValues(67, 0.3, exact);
    // The lower row of degree 68 is degree 67, reached here by recurrence and compared with the
    // table's own. The tolerance has an absolute part for the tiny values and a relative part for
    // the rest.
    Ky::BernsteinValues(68, 0.3, recurred, &below);
    for (std::size_t i = 0; i <= 67; ++i) EXPECT_NEAR(below[i], exact[i], 1e-14 + 1e-12 * exact[i]) << i;
}

// Orders at and beyond the table's 68 rows: straight lines and flat patches with evenly spaced control points
// are their own linear parametrisations, whatever the order, rational or not.
TEST(BezierFormulas, HighOrders)
{
    // Moving by the same step from one control point to the next makes the curve P0 + t * degree *
    // step: at order 64 and t = 0.5 that is 31.5 steps from the start.
    const ON_3dVector step(0.3, 0.1, -0.2);
    for (int order : {64, 65, 100, 120}) {
        SCOPED_TRACE(order);
        const double d = order - 1;
        for (double weight : {1.0, 2.0}) {
            // Homogeneous control points, with the coordinates already multiplied by the weight. A
            // weight of 2 on all of them must cancel out.
            Points4 cvs;
            for (int i = 0; i < order; ++i)
                cvs.push_back(ON_4dPoint(weight * (1 + i * step.x), weight * (2 + i * step.y),
                                         weight * (3 + i * step.z), weight));
            for (double t : {0.1, 0.25, 0.5, 0.7, 0.999})
                ExpectNear(Ky::EvaluateBezierCurve(cvs, t), ON_3dPoint(1, 2, 3) + t * d * step, 1e-9,
                           "curve at " + std::to_string(t));
        }
        Points line, bent;
        for (int i = 0; i < order; ++i) {
            line.push_back(ON_3dPoint(1, 2, 3) + i * step);
            // One middle control point is lifted by 1 in z. At order 64 its basis value peaks near
            // 0.1, so the curve still leaves the line by several times the 0.01 tolerance.
            bent.push_back(line.back() + (i == order / 2 ? ON_3dVector(0, 0, 1) : ON_3dVector(0, 0, 0)));
        }
        double split = -7;
        EXPECT_TRUE(Ky::IsBezierCurveLinear(0.01, line, {}, split, 1.0));
        EXPECT_FALSE(Ky::IsBezierCurveLinear(0.01, bent, {}, split, 1.0));
        EXPECT_GT(split, 0.0);
        EXPECT_LT(split, 1.0);

        // CV (i, j) at (0.3 i, 0.2 j, 0.1 i): point (0.3 n u, 0.2 m v, 0.1 n u) for degrees n and m.
        const int other = order / 2;
        ON_BezierSurface patch(3, false, order, other);
        for (int i = 0; i < order; ++i)
            for (int j = 0; j < other; ++j) ASSERT_TRUE(patch.SetCV(i, j, ON_3dPoint(0.3 * i, 0.2 * j, 0.1 * i)));
        const double n = order - 1, m = other - 1;
        // The derivative is the degree times the control point difference, which is constant here,
        // so one pair of vectors serves every uv below.
        const ON_3dVector du(0.3 * n, 0, 0.1 * n), dv(0, 0.2 * m, 0);
        ON_3dVector unit = ON_CrossProduct(du, dv);
        unit.Unitize();
        for (ON_2dPoint uv : {ON_2dPoint(0.3, 0.6), ON_2dPoint(0.5, 0.5), ON_2dPoint(0.9, 0.05)}) {
            ON_3dPoint p;
            ON_3dVector pu, pv, normal;
            Ky::CalcPointNormal(&patch, uv, &p, &pu, &pv, &normal);
            const std::string at = std::to_string(uv.x) + ", " + std::to_string(uv.y);
            ExpectNear(p, ON_3dPoint(0.3 * n * uv.x, 0.2 * m * uv.y, 0.1 * n * uv.x), 1e-9, "point " + at);
            ExpectNear(pu, du, 1e-7, "du " + at);
            ExpectNear(pv, dv, 1e-7, "dv " + at);
            ExpectNear(normal, unit, 1e-9, "normal " + at);
        }
    }
}

TEST(PolynomialFormula, TrimsAndCombines)
{
    // Trailing zeros are trimmed, but one coefficient is kept, so the zero polynomial and an empty
    // list both become {0}. NaN does not equal zero and therefore survives.
    EXPECT_EQ(KyaPolynomialFormula(Values{1, 2, 0, 0}).Coefficients(), (Values{1, 2}));
    EXPECT_EQ(KyaPolynomialFormula(Values{0, 0}).Coefficients(), (Values{0}));
    EXPECT_EQ(KyaPolynomialFormula(Values{}).Coefficients(), (Values{0}));
    EXPECT_TRUE(std::isnan(KyaPolynomialFormula(Values{1, NAN}).Coefficients().back()));

    KyaPolynomialFormula p(Values{1, 2, 3});  // 1 + 2t + 3t^2
    // 1 + 2 * 2 + 3 * 4 = 17, with coefficients stored from the constant term up.
    EXPECT_DOUBLE_EQ(p.Evaluate(2.0), 17.0);
    EXPECT_EQ(p.Derivative().Coefficients(), (Values{2, 6}));
    EXPECT_EQ(KyaPolynomialFormula(Values{4}).Derivative().Coefficients(), (Values{0}));
    KyaPolynomialFormula q = p;
    q *= KyaPolynomialFormula(Values{-1, 1});  // (1 + 2t + 3t^2)(t - 1)
    EXPECT_EQ(q.Coefficients(), (Values{-1, -1, -1, 3}));
    // The longer operand extends the result to degree 4. The cubic term cancels to 0 but stays, as
    // it is not at the end.
    q -= KyaPolynomialFormula(Values{0, 0, 0, 3, 5});
    EXPECT_EQ(q.Coefficients(), (Values{-1, -1, -1, 0, -5}));
    KyaPolynomialFormula r(Values{1, 1});
    // Here the cancelled term is the highest one, so it is trimmed and the constant 1 remains.
    r -= KyaPolynomialFormula(Values{0, 1});
    EXPECT_EQ(r.Coefficients(), (Values{1}));
}

TEST(PolynomialFormula, RootsOnAnInterval)
{
    struct Case {
        Values coefficients;
        Values roots;
    } const cases[] = {
        {{1, -2}, {0.5}},             // 1 - 2t
        {{-0.25, 0, 1}, {0.5}},       // t^2 - 0.25: -0.5 lies outside
        {{0.25, -1, 1}, {0.5, 0.5}},  // (t - 0.5)^2: a double root twice
        {{1, 0, 1}, {}},              // no real root
        {{-0.1, 1, -3, 2}, {}},       // cubics are not solved
        {{0}, {0.5}},                 // the zero constant answers the middle
        {{2}, {}},
        {{-3, 1}, {}},  // root 3 outside [0, 1]
    };
    for (auto const& c : cases) {
        Values roots;
        KyaPolynomialFormula(c.coefficients).FindRoots(0.0, 1.0, roots);
        // Compares exactly and in order; the expected roots are 0.5, which a double holds without
        // rounding.
        EXPECT_EQ(roots, c.roots) << "coefficients " << c.coefficients.size();
    }
}

TEST(PolynomialFormula, Maximum)
{
    // Coefficients run from the constant term up, so {0, 2, -2} is 2t - 2t^2, which at 0.5 gives 1
    // - 0.5 = 0.5. For the quartic, 0.5 is the sixth of the 11 sample points, so its peak is met
    // exactly.
    struct Case {
        Values coefficients;
        double t, maximum, tTol;
    } const cases[] = {
        {{0, 2, -2}, 0.5, 0.5, 0.0},           // 2t(1 - t)
        {{3}, 0.5, 3.0, 0.0},                  // constant: the middle comes first
        {{0, 1}, 1.0, 1.0, 0.0},               // rising line: the end
        {{1, -1}, 0.0, 1.0, 0.0},              // falling line: the start
        {{0, 0, 0, 1}, 1.0, 1.0, 0.0},         // t^3
        {{0, 0, 16, -32, 16}, 0.5, 1.0, 0.0},  // 16 t^2 (1 - t)^2, sampled at 11 points
    };
    for (auto const& c : cases) {
        // No case expects -1, so an output left unwritten fails the comparison.
        double t = -1, maximum = -1;
        EXPECT_TRUE(KyaPolynomialFormula(c.coefficients).FindMaximum(0.0, 1.0, &t, &maximum));
        EXPECT_NEAR(t, c.t, 1e-15) << c.coefficients.size();
        EXPECT_NEAR(maximum, c.maximum, 1e-15) << c.coefficients.size();
    }
}

TEST(RationalFormula, EvaluatesAndFindsItsMaximum)
{
    // At a zero of the denominator the numerator's sign chooses the infinity: 1 gives plus, -1
    // gives minus, and 0 over 0 gives minus as well.
    KyaRationalFormula pole(Values{1}, Values{-0.5, 1});  // 1 / (t - 0.5)
    EXPECT_EQ(pole.Evaluate(0.5), std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(pole.Evaluate(1.0), 2.0);
    KyaRationalFormula zero(Values{0}, Values{0});
    EXPECT_EQ(zero.Evaluate(0.3), -std::numeric_limits<double>::infinity());
    KyaRationalFormula falling(Values{-1}, Values{0, 1});
    EXPECT_EQ(falling.Evaluate(0.0), -std::numeric_limits<double>::infinity());

    // t / (1 + t^2) on [0, 2]: stationary point t = 1, value 0.5 (found as a root, k = 5).
    double t = 0, maximum = 0;
    // Division of two polynomials builds the rational formula. The numerator of its derivative is
    // 1 - t^2, which is zero at t = 1, where the value is 1 / 2.
    KyaRationalFormula f = KyaPolynomialFormula(Values{0, 1}) / KyaPolynomialFormula(Values{1, 0, 1});
    EXPECT_TRUE(f.FindMaximum(0.0, 2.0, &t, &maximum));
    EXPECT_DOUBLE_EQ(t, 1.0);
    EXPECT_DOUBLE_EQ(maximum, 0.5);
    Values roots;
    // A quotient is zero where its numerator is, here at t = 0.
    f.FindRoots(-1.0, 1.0, roots);
    EXPECT_EQ(roots, (Values{0.0}));

    // Six coefficients or more are sampled at 2k + 1 points: 4t(1 - t) / (1 + t^2) peaks between samples.
    KyaRationalFormula g(Values{0, 4, -4}, Values{1, 0, 1});
    EXPECT_TRUE(g.FindMaximum(0.0, 1.0, &t, &maximum));
    // Six coefficients give 13 points, 1/12 apart. The true peak is at sqrt(2) - 1, about 0.4142,
    // and the nearest sample is 5/12, about 0.4167. The test expects the sample itself, without
    // refinement.
    EXPECT_NEAR(t, 5.0 / 12.0, 1e-12);
    EXPECT_DOUBLE_EQ(maximum, g.Evaluate(5.0 / 12.0));
}

TEST(BezierCurveLinear, Cases)
{
    const double tol = 0.01;
    // Weight of the middle control point of a quarter circle. The point is stored multiplied by
    // it, so (w, w, 0) stands for (1, 1, 0).
    const double w = std::sqrt(0.5);
    // A quadratic's middle moves half as far as its middle control point: 3 tol gives 1.5 tol, not
    // linear, while 1.5 tol gives 0.75 tol, linear. The long polygon measures 30 over a chord of
    // 10, a third, which fails a ratio of 0.5. The last cubic peaks at 6 * 4/27 = 0.89 tol. A
    // split parameter can be reported for a linear result too.
    struct Case {
        const char* name;
        double tolerance;
        Points cvs;
        Values weights;
        double ratio;
        bool linear;
        double split;  // expected splitParameter (-7: untouched)
    } const cases[] = {
        {"two points", tol, {{0, 0, 0}, {1, 5, 0}}, {}, 1.0, true, -7},
        {"middle 3 tol off", tol, {{0, 0, 0}, {1, 3 * tol, 0}, {2, 0, 0}}, {}, 1.0, false, 0.5},
        {"middle 1.5 tol off", tol, {{0, 0, 0}, {1, 1.5 * tol, 0}, {2, 0, 0}}, {}, 1.0, true, 0.5},
        {"inside the hull", tol, {{0, 0, 0}, {1, tol, 0}, {2, -tol, 0}, {3, 0, 0}}, {}, 1.0, true, -7},
        {"long polygon, ratio 0.5", tol, {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}}, {}, 0.5, false, -7},
        {"long polygon, no ratio", tol, {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}}, {}, 1.0, true, -7},
        // A closed piece lying along x: distances are taken from its start point, not from the x axis.
        {"closed along x", tol, {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, {}, 1.0, false, 0.5},
        {"closed, tiny", tol, {{0, 0, 0}, {tol / 4, 0, 0}, {0, 0, 0}}, {}, 1.0, true, -7},
        // Quarter circle of radius 1 (homogeneous middle point): sagitta 1 - 1/sqrt(2) ~ 0.293.
        {"quarter circle", tol, {{1, 0, 0}, {w, w, 0}, {0, 1, 0}}, {1, w, 1}, 1.0, false, 0.5},
        {"quarter circle, coarse", 0.3, {{1, 0, 0}, {w, w, 0}, {0, 1, 0}}, {1, w, 1}, 1.0, true, 0.5},
        {"unit weights", tol, {{0, 0, 0}, {1, 3 * tol, 0}, {2, 0, 0}}, {1, 1, 1}, 1.0, false, 0.5},
        // Cubic 7.2 tol t^2 (1 - t): 0.9 tol at the middle, 1.07 tol at t = 2/3 (exact maximum).
        {"cubic, maximum off the middle",
         tol,
         {{0, 0, 0}, {1, 0, 0}, {2, 2.4 * tol, 0}, {3, 0, 0}},
         {},
         1.0,
         false,
         2.0 / 3.0},
        {"cubic, below", tol, {{0, 0, 0}, {1, 0, 0}, {2, 2.0 * tol, 0}, {3, 0, 0}}, {}, 1.0, true, 2.0 / 3.0},
    };
    for (auto const& c : cases) {
        double split = -7;
        EXPECT_EQ(Ky::IsBezierCurveLinear(c.tolerance, c.cvs, c.weights, split, c.ratio), c.linear) << c.name;
        EXPECT_NEAR(split, c.split, 1e-12) << c.name;
    }
}

TEST(BezierCurveEvaluate, MatchesOpenNurbs)
{
    ON_NurbsCurve circle;
    ASSERT_TRUE(ON_Circle(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, 1, 1)), 3.0).GetNurbForm(circle));
    // The circle's inner knots are double, so odd spans have zero length. Nine control points of
    // order 3 give spans 0, 2, 4 and 6, one per quarter.
    for (int span = 0; span <= circle.m_cv_count - circle.m_order; span += 2) {
        ON_BezierCurve piece;
        ASSERT_TRUE(circle.ConvertSpanToBezier(span, piece));
        ASSERT_TRUE(piece.IsRational());
        Points4 cvs;
        for (int i = 0; i < piece.CVCount(); ++i) {
            ON_4dPoint p;
            // Reading into a 4D point yields the homogeneous form that EvaluateBezierCurve is
            // given here.
            piece.GetCV(i, p);
            cvs.push_back(p);
        }
        for (double t : {0.0, 0.1, 0.25, 0.5, 0.7, 1.0})
            ExpectNear(Ky::EvaluateBezierCurve(cvs, t), piece.PointAt(t), 1e-12, "t " + std::to_string(t));
    }
}

TEST(BezierSurfacePointNormal, MatchesOpenNurbsInsideRationalPieces)
{
    ON_NurbsSurface sphere;
    ASSERT_TRUE(ON_Sphere(ON_3dPoint(1, 2, 3), 2.0).GetNurbForm(sphere));
    // Orders 3 and 4 with as many control points make a single span. openNURBS stores order +
    // count - 2 knots, so 4 and 6; the first half is 0 and the second 1, which clamps the patch to
    // [0, 1].
    ON_NurbsSurface saddle(3, false, 3, 4, 3, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) saddle.SetCV(i, j, ON_3dPoint(i, j, (i - 1) * (j - 1.5) + 0.3 * i * i));
    for (int k = 0; k < 4; ++k) saddle.SetKnot(0, k, k < 2 ? 0.0 : 1.0);
    for (int k = 0; k < 6; ++k) saddle.SetKnot(1, k, k < 3 ? 0.0 : 1.0);
    // Two rational pieces from different parts of the sphere and one polynomial patch. The v
    // values below stay away from 0 and 1, where a sphere piece can collapse into a pole.
    ON_BezierSurface pieces[3];
    ASSERT_TRUE(sphere.ConvertSpanToBezier(0, 2, pieces[0]));
    ASSERT_TRUE(sphere.ConvertSpanToBezier(4, 0, pieces[1]));
    ASSERT_TRUE(saddle.ConvertSpanToBezier(0, 0, pieces[2]));
    for (auto const& piece : pieces)
        for (double u : {0.0, 0.2, 0.5, 0.9})
            for (double v : {0.3, 0.5, 0.8}) {
                ON_3dPoint p;
                ON_3dVector du, dv, n;
                Ky::CalcPointNormal(&piece, ON_2dPoint(u, v), &p, &du, &dv, &n);
                double d[9];
                // One derivative order with a stride of 3 fills nine doubles: the point, then du,
                // then dv.
                ASSERT_TRUE(piece.Evaluate(u, v, 1, 3, d));
                const std::string at = std::to_string(u) + ", " + std::to_string(v);
                ExpectNear(p, ON_3dPoint(d[0], d[1], d[2]), 1e-12, "point " + at);
                ExpectNear(du, ON_3dVector(d[3], d[4], d[5]), 1e-10, "du " + at);
                ExpectNear(dv, ON_3dVector(d[6], d[7], d[8]), 1e-10, "dv " + at);
                ExpectNear(n, piece.NormalAt(u, v), 1e-10, "normal " + at);
                EXPECT_NEAR(n.Length(), 1.0, 1e-12);
                ON_3dVector onlyNormal;
                Ky::CalcPointNormal(&piece, ON_2dPoint(u, v), nullptr, nullptr, nullptr, &onlyNormal);
                // Asking for the normal alone must give exactly the same vector as asking for
                // everything.
                ExpectNear(onlyNormal, n, 0.0, "normal alone " + at);
            }
}

TEST(BezierSurfacePointNormal, CornersAndPoles)
{
    // Flat patch in z = 1: the corner rule gives the corner, differences to the neighbours, the same normal.
    ON_BezierSurface flat(3, false, 3, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) flat.SetCV(i, j, ON_3dPoint(2.0 * i + j, 3.0 * j, 1.0));
    ON_3dVector inner;
    Ky::CalcPointNormal(&flat, ON_2dPoint(0.4, 0.6), nullptr, nullptr, nullptr, &inner);
    // (i, j) is the control point at the corner, i2 its neighbour along u and j2 its neighbour
    // along v. The last row lies 1e-9 off the corner and must still give the corner exactly.
    struct Corner {
        double u, v;
        int i, j, i2, j2;
    } const corners[] = {{0, 0, 0, 0, 1, 1}, {1, 0, 2, 0, 1, 1}, {0, 1, 0, 1, 1, 0}, {1 - 1e-9, 1 + 1e-9, 2, 1, 1, 0}};
    for (auto const& c : corners) {
        ON_3dPoint p, cv, cu, cvv;
        ON_3dVector du, dv, n;
        Ky::CalcPointNormal(&flat, ON_2dPoint(c.u, c.v), &p, &du, &dv, &n);
        flat.GetCV(c.i, c.j, cv);
        flat.GetCV(c.i2, c.j, cu);
        flat.GetCV(c.i, c.j2, cvv);
        const std::string at = std::to_string(c.u) + ", " + std::to_string(c.v);
        ExpectNear(p, cv, 0.0, "corner " + at);
        // The plain difference, not multiplied by the degree, and pointing inwards: at (1, 0) du
        // is (2, 0, 1) - (4, 0, 1) = (-2, 0, 0). The normal must still match the one from inside
        // the patch.
        ExpectNear(du, cu - cv, 0.0, "du " + at);
        ExpectNear(dv, cvv - cv, 0.0, "dv " + at);
        ExpectNear(n, inner, 1e-14, "normal " + at);
    }

    // The south row of a sphere piece collapses into the pole: the normal stays a unit vector pointing out.
    const ON_BezierSurface south = SpherePiece(0, 0);
    // The whole edge v = 0 is the point (1, 2, 1), so du vanishes there and du x dv has no
    // direction. The expected normal is (pole - centre) / 2 = (0, 0, -1).
    ON_3dPoint pole;
    south.GetCV(0, 0, pole);
    for (double u : {0.0, 0.3, 0.5, 1.0}) {
        ON_3dPoint p;
        ON_3dVector n;
        Ky::CalcPointNormal(&south, ON_2dPoint(u, 0.0), &p, nullptr, nullptr, &n);
        EXPECT_NEAR(n.Length(), 1.0, 1e-12) << u;
        ExpectNear(p, pole, 1e-12, "pole point");
        ExpectNear(n, (pole - ON_3dPoint(1, 2, 3)) / 2.0, 1e-6, "pole normal at u " + std::to_string(u));
    }
}

TEST(BSplineBasis, MatchesNurbsEvaluation)
{
    ON_NurbsCurve curve(3, false, 4, 7);
    // Nine knots, as openNURBS wants for order 4 and 7 control points. The double knot at 2 makes
    // an empty span that the search has to pass over.
    const std::vector<double> knots = {0, 0, 0, 1, 2, 2, 4, 4, 4};
    for (int k = 0; k < int(knots.size()); ++k) curve.SetKnot(k, knots[std::size_t(k)]);
    for (int i = 0; i < 7; ++i) curve.SetCV(i, ON_3dPoint(i, std::sin(i), i * i * 0.1));
    Ky::KyaBSplineBaseCalculator basis(4, &knots);
    for (double t : {0.0, 0.5, 1.0, 1.7, 2.0, 2.5, 3.0, 3.999, 4.0}) {
        // The result s is the index of the knot that ends the span, and control points s - 3 to s
        // carry the four basis values. For t = 0.5 the span is [0, 1] and s is 3.
        const int s = basis.EvaluateBasis(t);
        ASSERT_GE(s, 3) << t;
        ON_3dPoint sum(0, 0, 0);
        for (int k = 0; k < 4; ++k) {
            ON_3dPoint cv;
            curve.GetCV(s - 3 + k, cv);
            sum = sum + basis.GetBasis()[std::size_t(k)] * cv;
        }
        ExpectNear(sum, curve.PointAt(t), 1e-12, "t " + std::to_string(t));
    }
    EXPECT_EQ(basis.EvaluateBasis(4.0), 6);  // the last non-degenerate span [2, 4]
    // -1 reports a parameter outside the knots; -2 below reports that no usable span exists.
    EXPECT_EQ(basis.EvaluateBasis(4.5), -1);
    EXPECT_EQ(basis.EvaluateBasis(-0.1), -1);

    const std::vector<double> same = {1, 1, 1, 1};
    EXPECT_EQ(Ky::KyaBSplineBaseCalculator(3, &same).EvaluateBasis(1.0), -2);
    // Unclamped ends: a span without its 2 (order - 1) knots is refused instead of read past the vector.
    const std::vector<double> open = {0, 1, 2, 3};
    Ky::KyaBSplineBaseCalculator cubic(4, &open);
    EXPECT_EQ(cubic.EvaluateBasis(0.5), -2);
    EXPECT_EQ(cubic.EvaluateBasis(2.5), -2);
    EXPECT_EQ(cubic.EvaluateBasis(3.0), -2);
    // Order 3 needs two knots on either side of the span. With {0, 1, 2, 3} just [1, 2] has them,
    // so 1.5 is answered while 0.5 and 2.5 are refused.
    Ky::KyaBSplineBaseCalculator quadratic(3, &open);
    EXPECT_EQ(quadratic.EvaluateBasis(1.5), 2);
    EXPECT_EQ(quadratic.EvaluateBasis(0.5), -2);
    EXPECT_EQ(quadratic.EvaluateBasis(2.5), -2);

    // Order 1 is too low, and order 5 would need 2 * 5 - 4 = 6 knots where four are given.
    for (std::size_t order : {1u, 5u}) {
        try {
            Ky::KyaBSplineBaseCalculator bad(order, &open);
            FAIL() << order;
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "invalid order");
        }
    }
    EXPECT_NO_THROW(Ky::KyaBSplineBaseCalculator(4, &open));  // 2 * 4 - 4 knots are accepted
}
