/*
 * Runs one list of sample curves through the operations that the curve classes share, then checks
 * particular classes and the NURBS forms of circles, arcs, spheres and cylinders. Cases supplies
 * factories, so each test gets fresh curves it may split, reverse or move. The main cross-check
 * compares a curve's own evaluation with its NURBS form, going through NurbsPoint because the two
 * may run at different speeds. Other checks rest on difference quotients, known lengths and
 * distances from a centre.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExpectNear.h"
#include "opennurbs.h"

namespace {

using OpenNurbsTest::ExpectNear;

// The plane is tilted and off the origin, and the angles start at 0.3 rather than 0, so code that
// assumes world axes or a zero start shows up. The length is 2.5 times the angle, which may be at
// most 2π.
ON_Arc TestArc(double angle)
{
    ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 1));
    ON_Circle circle(plane, 2.5);
    ON_Arc arc;
    arc.Create(circle, ON_Interval(0.3, 0.3 + angle));
    return arc;
}

// A single cubic span over [0, 2]. Six knots are needed, as order 4 plus 4 control points minus 2.
// The triple end knots make the curve start at (4,0,0), exactly where the line of the polycurve
// case ends.
ON_NurbsCurve SmallCubic()
{
    ON_NurbsCurve c(3, false, 4, 4);
    const ON_3dPoint P[4] = {{4, 0, 0}, {5, 1, 0}, {6, -1, 1}, {7, 0, 0}};
    for (int i = 0; i < 4; i++) c.SetCV(i, P[i]);
    const double k[6] = {0, 0, 0, 2, 2, 2};
    for (int i = 0; i < 6; i++) c.m_knot[i] = k[i];
    return c;
}

// The factory returns a new curve that the caller owns and has to delete.
struct CurveCase {
    std::string name;
    std::function<ON_Curve*()> make;
};

// The order matters: other tests take the polycurve as Cases()[7], so new entries belong after it.
std::vector<CurveCase> Cases()
{
    return {
        {"line3d", [] { return new ON_LineCurve(ON_3dPoint(1, 2, 3), ON_3dPoint(4, -2, 5)); }},
        {"line2d", [] { return new ON_LineCurve(ON_2dPoint(1, 2), ON_2dPoint(-3, 0.5)); }},
        {"polyline",
         [] {
             ON_3dPointArray p;
             p.Append(ON_3dPoint(0, 0, 0));
             p.Append(ON_3dPoint(1, 0, 0));
             p.Append(ON_3dPoint(1, 2, 0));
             p.Append(ON_3dPoint(3, 2, 1));
             return new ON_PolylineCurve(p);
         }},
        {"arc60", [] { return new ON_ArcCurve(TestArc(ON_PI / 3)); }},
        {"arc170", [] { return new ON_ArcCurve(TestArc(170.0 * ON_PI / 180.0)); }},
        {"arc300", [] { return new ON_ArcCurve(TestArc(300.0 * ON_PI / 180.0), 5.0, 9.0); }},
        {"circle", [] { return new ON_ArcCurve(ON_Circle(ON_3dPoint(0, 0, 1), 3.0)); }},
        {"polycurve",
         [] {
             auto* pc = new ON_PolyCurve();
             // The polycurve takes ownership of the segments appended to it, so they are allocated
             // here and not deleted.
             pc->Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(4, 0, 0)));
             auto* c = new ON_NurbsCurve(SmallCubic());
             c->SetDomain(10, 13);  // its own domain differs from its place in the chain
             pc->Append(c);
             return pc;
         }},
        {"proxy",
         [] {
             // Leaks nothing: the proxied curve lives as long as the program (a static).
             static const ON_NurbsCurve real = SmallCubic();
             // The proxy shows only [0.5, 1.5] of the cubic, renamed to [0, 1]. Reversing it then
             // makes the domain [-1, 0].
             auto* p = new ON_CurveProxy(&real, ON_Interval(0.5, 1.5));
             p->SetDomain(0, 1);
             p->Reverse();
             return p;
         }},
    };
}

// The NURBS form's point for curve parameter t.
ON_3dPoint NurbsPoint(const ON_Curve& c, const ON_NurbsCurve& nc, double t)
{
    // The rational form of an arc covers the same points, but not at the same parameter as the
    // angle, so t has to be converted before evaluating.
    double s = t;
    EXPECT_TRUE(c.GetNurbFormParameterFromCurveParameter(t, &s));
    return nc.PointAt(s);
}

}  // namespace

TEST(CurveClasses, NativeEvaluationMatchesTheNurbsForm)
{
    for (const CurveCase& k : Cases()) {
        std::unique_ptr<ON_Curve> c(k.make());
        ASSERT_TRUE(c->IsValid()) << k.name;
        ON_NurbsCurve nc;
        ASSERT_GT(c->GetNurbForm(nc), 0) << k.name;
        // The two domains have to match even where the parameters inside them differ.
        EXPECT_EQ(nc.Domain(), c->Domain()) << k.name;
        EXPECT_EQ(nc.Dimension(), c->Dimension()) << k.name;
        const ON_Interval d = c->Domain();
        for (int i = 0; i <= 20; i++) {
            const double t = d.ParameterAt(i / 20.0);
            ExpectNear(c->PointAt(t), NurbsPoint(*c, nc, t), 1e-12, k.name);
        }
    }
}

TEST(CurveClasses, DerivativesMatchDifferenceQuotients)
{
    for (const CurveCase& k : Cases()) {
        std::unique_ptr<ON_Curve> c(k.make());
        const ON_Interval d = c->Domain();
        // For the polycurve these fractions fall at 0.91, 4.27 and 6.09, clear of the joint at 4.
        // A central difference across a joint would mix two tangents.
        for (double f : {0.13, 0.61, 0.87}) {
            const double t = d.ParameterAt(f), h = 1e-6 * d.Length();
            ON_3dPoint p;
            ON_3dVector d1;
            ASSERT_TRUE(c->Ev1Der(t, p, d1)) << k.name;
            const ON_3dVector fd = (c->PointAt(t + h) - c->PointAt(t - h)) * (0.5 / h);
            // The tolerance grows with the derivative, since the error of the quotient does too.
            EXPECT_NEAR((d1 - fd).Length(), 0.0, 1e-6 * (1.0 + d1.Length())) << k.name;
        }
    }
}

TEST(CurveClasses, SplitReverseAndTransformRoundTrip)
{
    const ON_Xform xf = ON_Xform::RotationTransformation(0.9, ON_3dVector(1, 0, 1), ON_3dPoint(0, 1, 0));
    for (const CurveCase& k : Cases()) {
        std::unique_ptr<ON_Curve> c(k.make());
        const ON_Interval d = c->Domain();
        const double t = d.ParameterAt(0.4);
        ON_Curve* left = nullptr;
        ON_Curve* right = nullptr;
        ASSERT_TRUE(c->Split(t, left, right)) << k.name;
        // Split hands over two new curves, which are owned from here on so that a later failed
        // assertion does not leak them.
        std::unique_ptr<ON_Curve> l(left), r(right);
        // Both pieces keep the parameters of the whole, which is why the loop below can evaluate
        // the original at the same parameter.
        EXPECT_EQ(left->Domain(), ON_Interval(d[0], t)) << k.name;
        EXPECT_EQ(right->Domain(), ON_Interval(t, d[1])) << k.name;
        for (double f : {0.0, 0.5, 1.0}) {
            ExpectNear(left->PointAt(left->Domain().ParameterAt(f)), c->PointAt(left->Domain().ParameterAt(f)), 1e-12,
                       k.name);
            ExpectNear(right->PointAt(right->Domain().ParameterAt(f)), c->PointAt(right->Domain().ParameterAt(f)),
                       1e-12, k.name);
        }
        std::unique_ptr<ON_Curve> rev(c->DuplicateCurve());
        ASSERT_TRUE(rev->Reverse()) << k.name;
        // Reversal negates and swaps the ends of the domain, so the point at t is found at -t. A
        // second reversal restores t.
        EXPECT_EQ(rev->Domain(), ON_Interval(-d[1], -d[0])) << k.name;
        ExpectNear(rev->PointAt(-t), c->PointAt(t), 1e-12, k.name);
        ASSERT_TRUE(rev->Reverse());
        ExpectNear(rev->PointAt(t), c->PointAt(t), 1e-12, k.name);
        if (k.name == "proxy") continue;  // a proxy does not own its curve
        std::unique_ptr<ON_Curve> moved(c->DuplicateCurve());
        // The rotation turns points out of the xy plane, which a two-dimensional curve cannot
        // hold.
        if (moved->Dimension() == 2) continue;
        ASSERT_TRUE(moved->Transform(xf)) << k.name;
        ExpectNear(moved->PointAt(t), xf * c->PointAt(t), 1e-12, k.name);
    }
}

TEST(CurveClasses, LengthsAreExact)
{
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0));
    double len = 0;
    ASSERT_TRUE(line.GetLength(&len));
    EXPECT_DOUBLE_EQ(len, 5.0);
    // A line made from two points is parameterised by its length, here 5 from the 3-4-5 triangle.
    EXPECT_EQ(line.Domain(), ON_Interval(0, 5));
    const ON_ArcCurve arc(TestArc(ON_PI / 3));
    ASSERT_TRUE(arc.GetLength(&len));
    EXPECT_NEAR(len, 2.5 * ON_PI / 3, 1e-15);
    // The NURBS form integrates to the same length.
    ON_NurbsCurve nc;
    arc.GetNurbForm(nc);
    double nlen = 0;
    ASSERT_TRUE(nc.GetLength(&nlen, 1e-12));
    EXPECT_NEAR(nlen, len, 1e-10);
    const ON_Interval half(arc.Domain()[0], arc.Domain().Mid());
    // The optional interval limits the length to part of the domain: half of the 60 degree arc
    // gives 2.5π/6.
    ASSERT_TRUE(arc.GetLength(&len, 1e-8, &half));
    EXPECT_NEAR(len, 2.5 * ON_PI / 6, 1e-14);
    std::unique_ptr<ON_Curve> pc(Cases()[7].make());
    ASSERT_TRUE(pc->GetLength(&len));
    double cubic = 0;
    SmallCubic().GetLength(&cubic);
    // The line adds exactly 4 and the cubic is integrated numerically, hence the looser tolerance.
    // Its changed domain has no effect on length.
    EXPECT_NEAR(len, 4.0 + cubic, 1e-9);
}

TEST(CurveClasses, ClosedPeriodicLinearShort)
{
    const ON_ArcCurve circle(ON_Circle(ON_3dPoint(0, 0, 0), 1.0));
    EXPECT_TRUE(circle.IsClosed());
    EXPECT_FALSE(ON_ArcCurve(TestArc(1.0)).IsClosed());
    EXPECT_TRUE(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)).IsLinear());
    EXPECT_FALSE(circle.IsLinear());
    EXPECT_TRUE(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1e-13, 0, 0)).IsShort(1e-12));
    // Three corners and a repeat of the first: the polyline counts as closed because its last
    // point equals its first.
    ON_3dPointArray square;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0), ON_3dPoint(0, 0, 0)})
        square.Append(p);
    EXPECT_TRUE(ON_PolylineCurve(square).IsClosed());
}

TEST(CurveClasses, PolyCurveSegmentsAndReparameterisation)
{
    std::unique_ptr<ON_Curve> c(Cases()[7].make());
    const ON_PolyCurve& pc = *ON_PolyCurve::Cast(c.get());
    EXPECT_EQ(pc.Count(), 2);
    // The line takes [0, 4], and the cubic, with its own domain [10, 13], adds its length of 3.
    EXPECT_EQ(pc.Domain(), ON_Interval(0, 7));
    EXPECT_EQ(pc.SegmentIndex(0.0), 0);
    EXPECT_EQ(pc.SegmentIndex(4.0), 1);  // a joint belongs to the segment that starts there
    EXPECT_EQ(pc.SegmentIndex(7.0), 1);
    // 5.5 lies 1.5 past the joint, so it maps to 10 + 1.5 in the cubic's own domain. Going back,
    // 12 is 2 past the start and gives 4 + 2.
    EXPECT_DOUBLE_EQ(pc.SegmentCurveParameter(5.5), 11.5);
    EXPECT_DOUBLE_EQ(pc.PolyCurveParameter(1, 12.0), 6.0);
    ExpectNear(pc.PointAt(5.5), pc.SegmentCurve(1)->PointAt(11.5), 1e-15);
    // Split at the joint gives the two whole segments.
    ON_Curve* a = nullptr;
    ON_Curve* b = nullptr;
    ASSERT_TRUE(pc.Split(4.0, a, b));
    std::unique_ptr<ON_Curve> pa(a), pb(b);
    // A cut exactly at a joint must not leave an extra segment of zero length on either side.
    EXPECT_EQ(ON_PolyCurve::Cast(a)->Count(), 1);
    EXPECT_EQ(ON_PolyCurve::Cast(b)->Count(), 1);
    EXPECT_EQ(b->Domain(), ON_Interval(4, 7));
}

TEST(CurveClasses, CurveProxyMapsParameters)
{
    // The proxy only points at this curve, so the curve has to outlive it.
    const ON_NurbsCurve real = SmallCubic();
    ON_CurveProxy p(&real, ON_Interval(0.5, 1.5));
    EXPECT_EQ(p.ProxyCurve(), &real);
    EXPECT_EQ(p.ProxyCurveDomain(), ON_Interval(0.5, 1.5));
    ASSERT_TRUE(p.SetDomain(10, 20));
    // 15 is the middle of [10, 20] and maps to 1.0, the middle of [0.5, 1.5].
    EXPECT_DOUBLE_EQ(p.RealCurveParameter(15), 1.0);
    ASSERT_TRUE(p.Reverse());
    EXPECT_TRUE(p.ProxyCurveIsReversed());
    EXPECT_EQ(p.Domain(), ON_Interval(-20, -10));
    ExpectNear(p.PointAtStart(), real.PointAt(1.5), 1e-15);
    ExpectNear(p.PointAtEnd(), real.PointAt(0.5), 1e-15);
    double len = 0, real_len = 0;
    const ON_Interval sub(0.5, 1.5);
    ASSERT_TRUE(p.GetLength(&len));
    ASSERT_TRUE(real.GetLength(&real_len, 1e-8, &sub));
    EXPECT_NEAR(len, real_len, 1e-12);
}

TEST(ConicNurbsForms, CircleUsesTheSquareControlPolygon)
{
    ON_Circle c(ON_Plane(ON_3dPoint(1, 1, 1), ON_3dVector(0, 0, 1)), 2.0);
    ON_NurbsCurve nc;
    // The result 2 means the points agree with the circle but the parameters do not, except at
    // certain values.
    ASSERT_EQ(c.GetNurbForm(nc), 2);
    // Four quarter spans of degree 2 share their end points, which gives 2 * 4 + 1 control points.
    EXPECT_EQ(nc.CVCount(), 9);
    EXPECT_EQ(nc.Knot(2), 0.5 * ON_PI);
    EXPECT_EQ(nc.Knot(9), 2.0 * ON_PI);
    ON_4dPoint cv;
    nc.GetCV(1, cv);
    // The coordinates are stored multiplied by the weight, so they are divided by w to get the
    // square's corner (3,3).
    EXPECT_EQ(cv.w, 1.0 / std::sqrt(2.0));
    EXPECT_NEAR(cv.x / cv.w, 3.0, 1e-15);
    EXPECT_NEAR(cv.y / cv.w, 3.0, 1e-15);
    for (int i = 0; i <= 12; i++) {
        const ON_3dPoint p = nc.PointAt(2.0 * ON_PI * i / 12.0);
        EXPECT_NEAR(p.DistanceTo(c.Center()), 2.0, 1e-14);
    }
}

TEST(ConicNurbsForms, ArcSpanCounts)
{
    // The count is twice the number of spans plus one, with 1 span up to 90 degrees, 2 up to 180
    // and 4 beyond. There is no three-span form, so 181 degrees already takes 9.
    const struct {
        double degrees;
        int cvs;
    } table[] = {{45, 3}, {90, 3}, {120, 5}, {180, 5}, {181, 9}, {270, 9}, {360, 9}};
    for (const auto& row : table) {
        const ON_Arc arc = TestArc(row.degrees * ON_PI / 180.0);
        ON_NurbsCurve nc;
        ASSERT_EQ(arc.GetNurbForm(nc), 2) << row.degrees;
        EXPECT_EQ(nc.CVCount(), row.cvs) << row.degrees;
        EXPECT_EQ(nc.Domain(), arc.m_angle) << row.degrees;
        ExpectNear(nc.PointAtStart(), arc.StartPoint(), 1e-15);
        for (int i = 0; i <= 10; i++)
            EXPECT_NEAR(nc.PointAt(nc.Domain().ParameterAt(i / 10.0)).DistanceTo(arc.Center()), 2.5, 1e-14);
    }
}

TEST(ConicNurbsForms, SphereAndCylinderSurfaces)
{
    ON_Sphere sphere(ON_3dPoint(1, -1, 2), 3.0);
    ON_NurbsSurface ns;
    ASSERT_EQ(sphere.GetNurbForm(ns), 2);
    // The full circle of longitude takes 9 control points and the half circle of latitude 5.
    EXPECT_EQ(ns.CVCount(0), 9);
    EXPECT_EQ(ns.CVCount(1), 5);
    EXPECT_EQ(ns.Domain(1), ON_Interval(-0.5 * ON_PI, 0.5 * ON_PI));
    for (int i = 0; i <= 8; i++)
        for (int j = 0; j <= 6; j++) {
            const ON_3dPoint p = ns.PointAt(2.0 * ON_PI * i / 8, ON_PI * (j / 6.0 - 0.5));
            EXPECT_NEAR(p.DistanceTo(sphere.Center()), 3.0, 1e-13);
        }
    // Knot values are exact on the equator and meridians at quarter turns.
    ExpectNear(ns.PointAt(0.5 * ON_PI, 0.0), sphere.PointAt(0.5 * ON_PI, 0.0), 1e-14);
    // Sides 0 and 2 are the lowest and highest latitude, where a whole edge shrinks to a pole.
    EXPECT_TRUE(ns.IsSingular(0));
    EXPECT_TRUE(ns.IsSingular(2));
    EXPECT_TRUE(ns.IsClosed(0));
    ON_Cylinder cyl(ON_Circle(ON_3dPoint(0, 0, 0), 1.5), 4.0);
    ON_NurbsSurface cs;
    ASSERT_EQ(cyl.GetNurbForm(cs), 2);
    EXPECT_EQ(cs.Domain(1), ON_Interval(0, 4));
    for (double s : {0.0, 1.0, 2.5, 5.0})
        for (double t : {0.0, 1.0, 4.0}) {
            const ON_3dPoint p = cs.PointAt(s, t);
            // Around the axis only the distance is checked, since s is not the true angle. Along
            // the axis the form is linear, so z has to equal t.
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.5, 1e-14);
            EXPECT_NEAR(p.z, t, 1e-14);
        }
}
