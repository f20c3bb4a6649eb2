/*
 * Builds NURBS curves through pairs of parameter and point, with and without end tangents, and
 * checks order, knots, end derivatives, refused input and running time; the last test covers the
 * banded solver by itself. Points are homogeneous, with x, y and z already multiplied by the
 * weight, so they are divided by it before distances in space are measured. Wave supplies points
 * with rising parameters, and ExpectPassesThrough evaluates the finished curve at each of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <utility>

#include "kygeometry/BandedSystem.h"
#include "kygeometry/PassPointCurve.h"

namespace {

using PassPoints = std::vector<std::pair<double, ON_4dPoint>>;

ON_3dPoint Euclidean(const ON_4dPoint& p)
{
    return ON_3dPoint(p.x / p.w, p.y / p.w, p.z / p.w);
}

// Coordinate by coordinate (ON_4dPoint's own difference is the homogeneous one).
double Distance4(const ON_4dPoint& a, const ON_4dPoint& b)
{
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) sum += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(sum);
}

void ExpectPassesThrough(const ON_NurbsCurve& curve, const PassPoints& points, const std::string& name)
{
    for (auto const& [t, p] : points) {
        const ON_3dPoint q = Euclidean(p);
        // The tolerance grows with the distance from the origin but is never below 1e-10: a point
        // 300 away may be off by 3e-8.
        EXPECT_LE(curve.PointAt(t).DistanceTo(q), 1e-10 * std::max(1.0, ON_3dVector(q).Length()))
            << name << " at " << t;
    }
}

// Uneven parameters and a wavy space curve, optionally with weights that vary.
PassPoints Wave(int n, bool weighted)
{
    PassPoints points;
    double t = -1.0;
    for (int i = 0; i < n; ++i) {
        // Each step is between 0.5 and 0.8, so the parameters strictly increase, as the curve
        // functions require.
        t += 0.5 + 0.3 * std::sin(1.7 * i) * std::sin(1.7 * i);
        // The weights cycle through 0.5, 0.75, 1 and 1.25. Point 0 at (3, 0, 0) is stored as (1.5,
        // 0, 0, 0.5) when weighted.
        const double w = weighted ? 0.5 + 0.25 * (i % 4) : 1.0;
        const ON_3dPoint p(std::cos(0.9 * i) * 3.0, std::sin(1.3 * i) + i, 0.2 * i * i);
        points.push_back({t, ON_4dPoint(p.x * w, p.y * w, p.z * w, w)});
    }
    return points;
}

}  // namespace

TEST(PassPointCurve, DegreeFollowsPointCountAndEveryPointIsReproduced)
{
    struct Case {
        int n;
        bool weighted;
        int order;
    };
    // The order equals the number of points up to a limit of 4, with one control point per pass
    // point. The curve is rational even when every weight is 1.
    for (Case c : {Case{2, false, 2}, Case{3, false, 3}, Case{3, true, 3}, Case{4, false, 4}, Case{5, true, 4},
                   Case{12, false, 4}, Case{40, true, 4}}) {
        const std::string name = std::to_string(c.n) + (c.weighted ? " weighted" : "");
        const PassPoints points = Wave(c.n, c.weighted);
        auto curve = Ky::CreateNurbsCurveFromPassPoint(points);
        ASSERT_TRUE(curve) << name;
        EXPECT_EQ(curve->Order(), c.order) << name;
        EXPECT_EQ(curve->CVCount(), c.n) << name;
        EXPECT_TRUE(curve->IsRational()) << name;
        EXPECT_EQ(curve->Dimension(), 3) << name;
        EXPECT_TRUE(curve->IsValid()) << name;
        EXPECT_EQ(curve->Domain(), ON_Interval(points.front().first, points.back().first)) << name;
        ExpectPassesThrough(*curve, points, name);
        // The map overload sorts by parameter and gives the same curve.
        const std::map<double, ON_4dPoint> map(points.rbegin(), points.rend());
        auto fromMap = Ky::CreateNurbsCurveFromPassPoint(map);
        ASSERT_TRUE(fromMap) << name;
        // The map was filled from the last point to the first, so equal control points show that
        // the order of insertion has no effect.
        for (int i = 0; i < c.n; ++i) {
            ON_4dPoint a, b;
            curve->GetCV(i, a);
            fromMap->GetCV(i, b);
            EXPECT_EQ(a, b) << name << " cv " << i;
        }
    }
}

TEST(PassPointCurve, TwoPointsAreTheLineThroughThem)
{
    // The control points are the homogeneous inputs themselves, weight included: the second, (4,
    // -2, 6, 2), is the place (2, -1, 3).
    const PassPoints points = {{2.0, ON_4dPoint(1, 2, 3, 1)}, {5.0, ON_4dPoint(4, -2, 6, 2)}};
    auto curve = Ky::CreateNurbsCurveFromPassPoint(points);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->Order(), 2);
    EXPECT_EQ(curve->Knot(0), 2.0);
    EXPECT_EQ(curve->Knot(1), 5.0);
    for (int i = 0; i < 2; ++i) {
        ON_4dPoint cv;
        curve->GetCV(i, cv);
        EXPECT_LE(Distance4(cv, points[std::size_t(i)].second), 1e-14) << i;
    }
}

TEST(PassPointCurve, InnerKnotsAverageThreeParameters)
{
    const PassPoints points = Wave(7, false);
    auto curve = Ky::CreateNurbsCurveFromPassPoint(points);
    ASSERT_TRUE(curve);
    // openNURBS keeps order + control points - 2 knots, here 4 + 7 - 2 = 9: three at each end and
    // three inside. Inner knot 3 is the mean of parameters 1, 2 and 3.
    ASSERT_EQ(curve->KnotCount(), 9);
    const double t0 = points.front().first, t6 = points.back().first;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(curve->Knot(k), t0) << k;
        EXPECT_EQ(curve->Knot(6 + k), t6) << k;
    }
    for (int j = 1; j <= 3; ++j) {
        const double average =
            (points[std::size_t(j)].first + points[std::size_t(j) + 1].first + points[std::size_t(j) + 2].first) / 3.0;
        EXPECT_NEAR(curve->Knot(2 + j), average, 1e-14) << j;
    }
}

TEST(PassPointCurve, EndTangentsSetTheEndDerivatives)
{
    // These have lengths 2 and sqrt(2), yet only their directions count: the derivatives expected
    // below are unit vectors times the chord.
    const ON_4dPoint tangents[2] = {ON_4dPoint(0, 2, 0, 0), ON_4dPoint(1, 1, 0, 0)};
    for (int n : {2, 3, 6}) {
        const PassPoints points = Wave(n, false);
        auto curve = Ky::CreateNurbsCurveFromPassPointTangent(points, tangents);
        ASSERT_TRUE(curve) << n;
        EXPECT_EQ(curve->Order(), 4) << n;
        // Each tangent adds a condition and so a control point; even two points then give the four
        // that a cubic needs.
        EXPECT_EQ(curve->CVCount(), n + 2) << n;
        ExpectPassesThrough(*curve, points, "tangent " + std::to_string(n));
        // The end derivative times the end span is the unit tangent scaled by the end chord.
        const double t0 = points[0].first, t1 = points[1].first;
        const double s0 = points[std::size_t(n) - 2].first, s1 = points[std::size_t(n) - 1].first;
        const double chord0 = Euclidean(points[0].second).DistanceTo(Euclidean(points[1].second));
        const double chord1 =
            Euclidean(points[std::size_t(n) - 2].second).DistanceTo(Euclidean(points[std::size_t(n) - 1].second));
        const ON_3dVector start = curve->DerivativeAt(t0) * (t1 - t0);
        const ON_3dVector end = curve->DerivativeAt(s1) * (s1 - s0);
        EXPECT_LE((start - ON_3dVector(0, chord0, 0)).Length(), 1e-9 * chord0) << n;
        EXPECT_LE((end - ON_3dVector(chord1, chord1, 0) / std::sqrt(2.0)).Length(), 1e-9 * chord1) << n;
        if (n == 2) {
            // One cubic Bezier.
            const double knots[] = {t0, t0, t0, t1, t1, t1};
            ASSERT_EQ(curve->KnotCount(), 6);
            for (int k = 0; k < 6; ++k) EXPECT_EQ(curve->Knot(k), knots[k]) << k;
        }
    }
}

TEST(PassPointCurve, ZeroStartTangentRepeatsTheFirstControlPoint)
{
    const ON_4dPoint tangents[2] = {ON_4dPoint(0, 0, 0, 0), ON_4dPoint(0, 0, 1, 0)};
    auto curve = Ky::CreateNurbsCurveFromPassPointTangent(Wave(5, true), tangents);
    ASSERT_TRUE(curve);
    ON_4dPoint q0, q1;
    curve->GetCV(0, q0);
    curve->GetCV(1, q1);
    // A zero start derivative puts the first two control points together. All four coordinates are
    // compared, so their weights have to agree as well.
    EXPECT_LE(Distance4(q1, q0), 1e-12);
}

TEST(PassPointCurve, UnusableInputGivesNoCurve)
{
    const ON_4dPoint tangents[2] = {ON_4dPoint(1, 0, 0, 0), ON_4dPoint(1, 0, 0, 0)};
    // The points themselves all differ, at (i, i * i, 0), so a refusal comes from the parameters
    // or the count. Parameters out of order are refused here, not sorted as in the map overload.
    auto at = [](std::vector<double> ts) {
        PassPoints points;
        for (std::size_t i = 0; i < ts.size(); ++i)
            points.push_back({ts[i], ON_4dPoint(double(i), double(i * i), 0, 1)});
        return points;
    };
    struct Case {
        const char* name;
        PassPoints points;
    };
    const Case cases[] = {
        {"one point", at({0})},
        {"two equal parameters", at({1, 1})},
        {"equal ends", at({1, 0, 1})},
        {"equal ends of four", at({2, 3, 1, 2})},
        {"repeated inner parameter", at({0, 1, 1, 3})},
        {"repeated inner parameter of six", at({0, 1, 2, 2, 3, 4})},
        {"parameters out of order", at({0, 2, 1, 3, 4})},
    };
    for (Case const& c : cases) {
        EXPECT_FALSE(Ky::CreateNurbsCurveFromPassPoint(c.points)) << c.name;
        EXPECT_FALSE(Ky::CreateNurbsCurveFromPassPointTangent(c.points, tangents)) << c.name;
    }
    // The points are usable, but without the tangent array there is still no curve.
    EXPECT_FALSE(Ky::CreateNurbsCurveFromPassPointTangent(at({0, 1, 2}), nullptr));
}

TEST(PassPointCurve, HundredThousandPointsSolveInLinearTime)
{
    // CPU time of this thread, so that a loaded machine does not count.
    auto cpuSeconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
    };
    auto build = [&](int n, double& seconds) {
        PassPoints points;
        points.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            // The sine moves a parameter by at most 0.25, so neighbours stay at least 0.5 apart
            // and in order.
            const double t = i + 0.25 * std::sin(double(i));
            points.push_back({t, ON_4dPoint(std::cos(0.01 * t), std::sin(0.013 * t), 0.001 * t, 1.0)});
        }
        const double start = cpuSeconds();
        auto curve = Ky::CreateNurbsCurveFromPassPoint(points);
        seconds = cpuSeconds() - start;
        return std::make_pair(curve, points);
    };
    double small = 0.0, large = 0.0;
    build(10000, small);
    auto [curve, points] = build(100000, large);
    ASSERT_TRUE(curve);
    EXPECT_LT(large, 0.5);
    // Ten times the points may take 30 times as long, plus 0.02 s because the small run is short
    // and hard to measure. If it takes 0.005 s, the limit is 0.17 s, while quadratic growth would
    // come to about 0.5 s.
    EXPECT_LT(large, 30.0 * small + 0.02) << "not linear: " << small << " s for 10,000, " << large << " s for 100,000";
    for (std::size_t i = 0; i < points.size(); i += 997)
        EXPECT_LE(curve->PointAt(points[i].first).DistanceTo(Euclidean(points[i].second)), 1e-10) << i;
}

TEST(BandedSystem, SolvesSeveralRightHandSidesAndRefusesSingularSystems)
{
    // A pentadiagonal system whose solution is known.
    const std::size_t n = 7;
    // The last two arguments are the numbers of diagonals below and above the main one. In every
    // row the main entry outweighs the others, as in row 2 with 6 against 0.5 + 2 + 1, so a unique
    // solution exists.
    Ky::BandedMatrix A(n, n, 2, 1);
    for (std::size_t i = 0; i < n; ++i) {
        A(i, i) = 4.0 + double(i);
        if (i + 1 < n) A(i, i + 1) = -1.0;
        if (i >= 1) A(i, i - 1) = 2.0;
        if (i >= 2) A(i, i - 2) = 0.5;
    }
    Ky::RightHandSides X(n, 2), B(n, 2);
    for (std::size_t i = 0; i < n; ++i) {
        X(i, 0) = double(i) - 3.0;
        X(i, 1) = std::sqrt(double(i + 1));
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 2; ++c) {
            double sum = 0.0;
            // The sum covers every column, so reads outside the band through the const access have
            // to give zero.
            for (std::size_t j = 0; j < n; ++j) sum += std::as_const(A)(i, j) * X(j, c);
            B(i, c) = sum;
        }
    // The solution replaces the contents of B, so X is kept apart for the comparison.
    ASSERT_TRUE(Ky::SolveBandedSystem(A, B));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 2; ++c) EXPECT_NEAR(B(i, c), X(i, c), 1e-12) << i << "," << c;

    // Rows 0 and 1 get the same entries, so elimination leaves no pivot for the second column and
    // the solver has to return false.
    Ky::BandedMatrix singular(3, 3, 1, 1);
    singular(0, 0) = singular(0, 1) = 1.0;
    singular(1, 0) = singular(1, 1) = 1.0;
    singular(2, 2) = 1.0;
    Ky::RightHandSides b(3, 1);
    EXPECT_FALSE(Ky::SolveBandedSystem(singular, b));
}
