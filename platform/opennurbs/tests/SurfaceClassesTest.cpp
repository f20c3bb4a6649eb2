/*
 * Runs the same checks over several kinds of surface: plane, surface of revolution, sum surface
 * and proxy. A table of cases pairs a factory for each surface with a function that measures how
 * far a point lies from the ideal shape, and the loops compare evaluation, NURBS conversion,
 * derivatives, reversal, transposition, transforms and iso-curves against it. Further tests look
 * at single classes: seams and singular sides, pushing parameter curves up onto a surface, the
 * surface tree, a curve on a surface and the box of a partial revolution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "opennurbs.h"

namespace {

// Distance of P from the exact shape each case describes.
struct SurfaceCase {
    // Labels failures and also steers one test, which skips steps for the case named "proxy", so
    // renaming that case changes what runs.
    std::string name;
    // Each call returns a surface that the caller must delete.
    std::function<ON_Surface*()> make;
    // Zero on the ideal shape. It depends on position alone, so it does not notice a point that
    // sits at the wrong parameter; other checks cover that.
    std::function<double(const ON_3dPoint&)> off_shape;
};

ON_RevSurface* Torus(bool transposed)
{
    // Profile: circle of radius 1 around (3,0,0) in the xz plane, revolved about z.
    ON_Plane xz(ON_3dPoint(3, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    auto* rev = new ON_RevSurface();
    // The axis line only fixes where z lies; its end points at -1 and 4 do not bound the torus.
    rev->Create(new ON_ArcCurve(ON_Circle(xz, 1.0)), ON_Line(ON_3dPoint(0, 0, -1), ON_3dPoint(0, 0, 4)));
    // Transposing swaps the two parameters but leaves the set of points alone, so both variants
    // share TorusDistance.
    if (transposed) rev->Transpose();
    return rev;
}

// The inner hypot minus 3 is the radial offset from the tube's centre circle, the outer one adds
// height, and 1 is the tube radius. For (3,0,1) that is |hypot(0, 1) - 1| = 0.
double TorusDistance(const ON_3dPoint& p)
{
    return std::fabs(std::hypot(std::hypot(p.x, p.y) - 3.0, p.z) - 1.0);
}

std::vector<SurfaceCase> Cases()
{
    // Static because the lambdas use it without capturing it and run after this function has
    // returned.
    static const ON_Plane tilted(ON_3dPoint(1, 2, 3), ON_3dVector(1, 1, 2));
    return {
        {"plane",
         [] {
             auto* p = new ON_PlaneSurface(tilted);
             p->SetExtents(0, ON_Interval(-2, 3));
             p->SetExtents(1, ON_Interval(1, 4), true);
             // The domain now differs from the extents, so evaluation has to map one onto the
             // other: parameter 10 is -2 along the plane's x axis and 20 is 3.
             p->SetDomain(0, 10, 20);
             return p;
         },
         [](const ON_3dPoint& p) { return std::fabs(tilted.DistanceTo(p)); }},
        {"torus", [] { return Torus(false); }, TorusDistance},
        {"torus-transposed", [] { return Torus(true); }, TorusDistance},
        {"cone",
         [] {
             // The profile runs from the apex (0,0,2) to (1,0,0) and turns only from 0.5 to 2.5
             // radians. At height z the radius is 1 - z/2, and dividing the horizontal gap by
             // sqrt(1.25) turns it into a distance perpendicular to the slanted side.
             auto* rev = new ON_RevSurface();
             rev->Create(new ON_LineCurve(ON_3dPoint(0, 0, 2), ON_3dPoint(1, 0, 0)),
                         ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), 0.5, 2.5);
             return rev;
         },
         [](const ON_3dPoint& p) { return std::fabs(std::hypot(p.x, p.y) - (1.0 - 0.5 * p.z)) / std::sqrt(1.25); }},
        {"sum",
         [] {
             // A circle of radius 2 swept along z from 0 to 3 makes a cylinder. Its distance
             // function adds a full 1 when z leaves that range by more than 1e-12, so a point
             // beyond the ends fails clearly.
             auto* s = new ON_SumSurface();
             ON_Plane xy;
             s->Create(ON_ArcCurve(ON_Circle(xy, 2.0)), ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 3)));
             return s;
         },
         [](const ON_3dPoint& p) { return std::fabs(std::hypot(p.x, p.y) - 2.0) + (p.z < -1e-12 || p.z > 3 + 1e-12); }},
        {"proxy",
         [] {
             // A proxy only refers to its surface, so the torus must outlive every proxy made
             // here. Being static, it is built once and shared.
             static ON_RevSurface* real = Torus(false);
             auto* p = new ON_SurfaceProxy(real);
             p->Transpose();
             return p;
         },
         TorusDistance},
    };
}

// A tolerance of 0.0 demands identical points.
void ExpectWithin(const ON_3dPoint& a, const ON_3dPoint& b, double tol, const std::string& what)
{
    EXPECT_NEAR(a.DistanceTo(b), 0.0, tol) << what;
}

}  // namespace

TEST(SurfaceClasses, PointsLieOnTheExactShapeNativeAndInNurbsForm)
{
    for (const SurfaceCase& k : Cases()) {
        std::unique_ptr<ON_Surface> s(k.make());
        ASSERT_TRUE(s->IsValid()) << k.name;
        ON_NurbsSurface ns;
        ASSERT_GT(s->GetNurbForm(ns), 0) << k.name;
        // Equal domains are what allow the same (u, v) to be used on both surfaces below.
        for (int dir = 0; dir < 2; dir++) EXPECT_EQ(ns.Domain(dir), s->Domain(dir)) << k.name;
        const ON_Interval U = s->Domain(0), V = s->Domain(1);
        for (int i = 0; i <= 12; i++)
            for (int j = 0; j <= 9; j++) {
                const double u = U.ParameterAt(i / 12.0), v = V.ParameterAt(j / 9.0);
                // Only the distance to the shape is tested inside a span. A rational arc does not
                // advance evenly with the angle, so both forms lie on the circle but may be at
                // different points of it for the same parameter.
                EXPECT_LT(k.off_shape(s->PointAt(u, v)), 1e-12) << k.name;
                EXPECT_LT(k.off_shape(ns.PointAt(u, v)), 1e-12) << k.name;
            }
        // At span ends the two parameterizations agree.
        std::vector<double> su(s->SpanCount(0) + 1), sv(s->SpanCount(1) + 1);
        ASSERT_TRUE(s->GetSpanVector(0, su.data()) && s->GetSpanVector(1, sv.data())) << k.name;
        for (double u : su)
            for (double v : sv) ExpectWithin(s->PointAt(u, v), ns.PointAt(u, v), 1e-12, k.name);
    }
}

TEST(SurfaceClasses, DerivativesMatchDifferenceQuotients)
{
    for (const SurfaceCase& k : Cases()) {
        std::unique_ptr<ON_Surface> s(k.make());
        const ON_Interval U = s->Domain(0), V = s->Domain(1);
        const double u = U.ParameterAt(0.37), v = V.ParameterAt(0.61);
        // Steps are proportional to the domain, so a domain of length 10 and one of 2 pi are
        // probed equally finely.
        const double hu = 1e-6 * U.Length(), hv = 1e-6 * V.Length();
        ON_3dPoint p;
        ON_3dVector ds, dt, dss, dst, dtt;
        ASSERT_TRUE(s->Ev2Der(u, v, p, ds, dt, dss, dst, dtt)) << k.name;
        const ON_3dVector fs = (s->PointAt(u + hu, v) - s->PointAt(u - hu, v)) * (0.5 / hu);
        const ON_3dVector ft = (s->PointAt(u, v + hv) - s->PointAt(u, v - hv)) * (0.5 / hv);
        // Each difference from p is formed first and then added, which keeps the small numbers
        // apart from the large coordinates.
        const ON_3dVector fss = ((s->PointAt(u + hu, v) - p) + (s->PointAt(u - hu, v) - p)) * (1.0 / (hu * hu));
        // The mixed derivative uses the four diagonal neighbours; the steps are 2hu and 2hv wide,
        // hence the factor 0.25.
        const ON_3dVector fst = ((s->PointAt(u + hu, v + hv) - s->PointAt(u + hu, v - hv)) -
                                 (s->PointAt(u - hu, v + hv) - s->PointAt(u - hu, v - hv))) *
                                (0.25 / (hu * hv));
        EXPECT_NEAR((ds - fs).Length(), 0.0, 1e-6 * (1 + ds.Length())) << k.name;
        EXPECT_NEAR((dt - ft).Length(), 0.0, 1e-6 * (1 + dt.Length())) << k.name;
        // Second derivatives get a much looser bound: for a domain of length 1, rounding near
        // 1e-16 divided by a squared step of 1e-12 already gives errors near 1e-4.
        EXPECT_NEAR((dss - fss).Length(), 0.0, 1e-2 * (1 + dss.Length())) << k.name;
        EXPECT_NEAR((dst - fst).Length(), 0.0, 1e-2 * (1 + dst.Length())) << k.name;
        const ON_3dVector n = s->NormalAt(u, v);
        // The normal must be perpendicular to both first derivatives, which checks it without
        // fixing its sign.
        EXPECT_NEAR(n * ds, 0.0, 1e-12) << k.name;
        EXPECT_NEAR(n * dt, 0.0, 1e-12) << k.name;
    }
}

TEST(SurfaceClasses, ReverseTransposeTransformRoundTrip)
{
    // The right-hand factor acts first: points are translated, then rotated about an axis through
    // (0,0,1).
    const ON_Xform xf = ON_Xform::RotationTransformation(0.8, ON_3dVector(1, 2, 0), ON_3dPoint(0, 0, 1)) *
                        ON_Xform::TranslationTransformation(1, -1, 2);
    for (const SurfaceCase& k : Cases()) {
        std::unique_ptr<ON_Surface> s(k.make());
        const ON_Interval U = s->Domain(0), V = s->Domain(1);
        const double u = U.ParameterAt(0.3), v = V.ParameterAt(0.7);
        std::unique_ptr<ON_Surface> t(s->DuplicateSurface());
        ASSERT_TRUE(t->Transpose()) << k.name;
        ExpectWithin(t->PointAt(v, u), s->PointAt(u, v), 1e-13, k.name);
        if (k.name == "proxy") continue;  // a proxy does not own its surface
        for (int dir = 0; dir < 2; dir++) {
            std::unique_ptr<ON_Surface> r(s->DuplicateSurface());
            ASSERT_TRUE(r->Reverse(dir)) << k.name;
            // Reversing negates the parameter, so the domain [10, 20] becomes [-20, -10] and the
            // old point at u is found at -u.
            EXPECT_EQ(r->Domain(dir), ON_Interval(-s->Domain(dir)[1], -s->Domain(dir)[0])) << k.name;
            ExpectWithin(dir ? r->PointAt(u, -v) : r->PointAt(-u, v), s->PointAt(u, v), 1e-12, k.name);
        }
        std::unique_ptr<ON_Surface> m(s->DuplicateSurface());
        ASSERT_TRUE(m->Transform(xf)) << k.name;
        ExpectWithin(m->PointAt(u, v), xf * s->PointAt(u, v), 1e-12, k.name);
    }
}

TEST(SurfaceClasses, IsoCurvesFollowTheSurface)
{
    for (const SurfaceCase& k : Cases()) {
        std::unique_ptr<ON_Surface> s(k.make());
        const ON_Interval U = s->Domain(0), V = s->Domain(1);
        const double u = U.ParameterAt(0.4), v = V.ParameterAt(0.2);
        // The first argument names the parameter that varies, the second is the fixed value of the
        // other one. Mixing them up would evaluate v on the u domain.
        std::unique_ptr<ON_Curve> along_u(s->IsoCurve(0, v)), along_v(s->IsoCurve(1, u));
        ASSERT_TRUE(along_u && along_v) << k.name;
        for (double f : {0.0, 0.5, 0.9}) {
            ExpectWithin(along_u->PointAt(U.ParameterAt(f)), s->PointAt(U.ParameterAt(f), v), 1e-12, k.name);
            ExpectWithin(along_v->PointAt(V.ParameterAt(f)), s->PointAt(u, V.ParameterAt(f)), 1e-12, k.name);
        }
    }
}

TEST(SurfaceClasses, ClosedSingularAndSize)
{
    std::unique_ptr<ON_Surface> torus(Torus(false));
    EXPECT_TRUE(torus->IsClosed(0));
    EXPECT_TRUE(torus->IsClosed(1));
    // The result is a bit mask: 1 for the seam of the first parameter, 2 for the second, so the
    // corner where both meet gives 3.
    EXPECT_EQ(torus->IsAtSeam(0.0, 0.3), 1);
    EXPECT_EQ(torus->IsAtSeam(0.0, 0.0), 3);
    double w = 0, h = 0;
    ASSERT_TRUE(torus->GetSurfaceSize(&w, &h));
    // The width is the longest turn, at outer radius 3 + 1 = 4, so 8 pi; the height is the profile
    // circle's length, 2 pi.
    EXPECT_NEAR(w, 4.0 * 2.0 * ON_PI, 1e-9);
    EXPECT_NEAR(h, 2.0 * ON_PI, 1e-9);
    // Picks the cone by its position in the table, so inserting or reordering cases before it
    // breaks this test.
    std::unique_ptr<ON_Surface> cone(Cases()[3].make());
    EXPECT_TRUE(cone->IsSingular(0));  // the profile starts on the axis
    EXPECT_FALSE(cone->IsSingular(2));
    // The cone turns through 2 radians only, less than a full circle.
    EXPECT_FALSE(cone->IsClosed(0));
    ON_NurbsSurface ns;
    cone->GetNurbForm(ns);
    EXPECT_TRUE(ns.IsSingular(0));
    ON_PlaneSurface plane;
    ASSERT_TRUE(plane.GetSurfaceSize(&w, &h));
    EXPECT_EQ(w, 1.0);
}

TEST(SurfaceClasses, PushupOfParameterCurves)
{
    ON_PlaneSurface plane(ON_Plane(ON_3dPoint(0, 0, 1), ON_3dVector(0, 0, 1)));
    // The final true sets the domain to the extents as well, so a parameter point (5,5) is the
    // world point (5,5,1).
    plane.SetExtents(0, ON_Interval(0, 10), true);
    plane.SetExtents(1, ON_Interval(0, 10), true);
    // Any 2-D curve maps exactly onto a plane.
    const ON_ArcCurve uv(ON_Circle(ON_3dPoint(5, 5, 0), 2.0));
    // A tolerance of 0.0 asks for an exact curve only; an approximation is not acceptable.
    std::unique_ptr<ON_Curve> c(plane.Pushup(uv, 0.0));
    ASSERT_TRUE(c);
    for (double t : {0.0, 1.0, 3.0}) EXPECT_NEAR(c->PointAt(t).DistanceTo(ON_3dPoint(5, 5, 1)), 2.0, 1e-12);
    // An iso-parametric line on a torus becomes its iso-curve.
    std::unique_ptr<ON_Surface> torus(Torus(false));
    // The first parameter stays at 1.0 while the second covers the full profile circle, which
    // makes the line x-isoparametric.
    const ON_LineCurve iso(ON_2dPoint(1.0, 0.0), ON_2dPoint(1.0, 2.0 * ON_PI));
    EXPECT_EQ(torus->IsIsoparametric(iso), ON_Surface::x_iso);
    std::unique_ptr<ON_Curve> up(torus->Pushup(iso, 0.0));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->Domain(), iso.Domain());
    ExpectWithin(up->PointAtStart(), torus->PointAt(1.0, 0.0), 1e-12, "torus iso");
    const ON_LineCurve diagonal(ON_2dPoint(0.5, 0.5), ON_2dPoint(2.0, 3.0));
    // A slanted parameter line on a torus has no exact result here, so the call returns null.
    EXPECT_EQ(torus->Pushup(diagonal, 0.0), nullptr);
}

TEST(SurfaceClasses, SurfaceTreeOfARevolvedProfile)
{
    std::unique_ptr<ON_Surface> torus(Torus(false));
    ON_SurfaceTree* tree = torus->SurfaceTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->LeafCount(), 16);  // 4 spans of the turn by 4 of the profile circle
    EXPECT_EQ(tree->Root()->m_domain[0], torus->Domain(0));
    EXPECT_EQ(tree->Root()->m_domain[1], torus->Domain(1));
}

TEST(SurfaceClasses, CurveOnSurfaceFollowsItsParameterCurve)
{
    // The arguments are the parameter curve, an optional 3-D curve and the surface. The object
    // takes over the allocations and deletes them with itself.
    ON_CurveOnSurface cos(new ON_LineCurve(ON_2dPoint(0.2, 0.1), ON_2dPoint(3.0, 2.5)), nullptr, Torus(false));
    ASSERT_TRUE(cos.IsValid());
    // The dimension is that of the surface, although the parameter curve is 2-D.
    EXPECT_EQ(cos.Dimension(), 3);
    const ON_Interval d = cos.Domain();
    for (double f : {0.0, 0.3, 0.8, 1.0}) {
        const double t = d.ParameterAt(f);
        // Evaluation is a composition: t gives a (u, v) pair on m_c2, and the surface is evaluated
        // there.
        const ON_3dPoint uv = cos.m_c2->PointAt(t);
        ExpectWithin(cos.PointAt(t), cos.m_s->PointAt(uv.x, uv.y), 1e-14, "point");
    }
    const double t = d.ParameterAt(0.45), h = 1e-6;
    ON_3dPoint p;
    ON_3dVector d1, d2;
    ASSERT_TRUE(cos.Ev2Der(t, p, d1, d2));
    EXPECT_NEAR((d1 - (cos.PointAt(t + h) - cos.PointAt(t - h)) * (0.5 / h)).Length(), 0.0, 1e-6);
    // The second derivative must combine the surface's curvature with the parameter curve's
    // motion; a straight parameter line still bends in space.
    EXPECT_NEAR((d2 - ((cos.PointAt(t + h) - p) + (cos.PointAt(t - h) - p)) * (1.0 / (h * h))).Length(), 0.0, 1e-2);
    const ON_CurveOnSurface copy(cos);
    // The copy must evaluate identically and own separate curves and surface, since both objects
    // are destroyed at the end of the test.
    ExpectWithin(copy.PointAt(t), p, 0.0, "copy");
}

// A revolved surface is boxed by its profile box's corners swept through the angle, not by the control points of
// its NURBS form, whose middle points of a 120-degree turn stand outside the circle.
TEST(SurfaceClasses, RevolvedSurfaceBoxIsTheSweptProfileBox)
{
    ON_RevSurface rev;
    rev.Create(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 0, 2)),
               ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), 0.0, 2.0 * ON_PI / 3.0);
    const ON_BoundingBox box = rev.BoundingBox();
    ASSERT_TRUE(box.IsValid());
    // The sweep ends at 120 degrees, where x = cos(120) = -0.5.
    EXPECT_NEAR(box.m_min.x, -0.5, 1e-12);
    EXPECT_NEAR(box.m_max.x, 1.0, 1e-12);
    EXPECT_NEAR(box.m_min.y, 0.0, 1e-12);
    // The largest y is reached at 90 degrees, inside the sweep. The two end positions alone would
    // give only sin(120), about 0.87.
    EXPECT_NEAR(box.m_max.y, 1.0, 1e-12);
    EXPECT_NEAR(box.m_min.z, 0.0, 1e-12);
    EXPECT_NEAR(box.m_max.z, 2.0, 1e-12);

    ON_Xform move;
    move.Translation(ON_3dVector(0, 0, 5));
    ASSERT_TRUE(rev.Transform(move));
    EXPECT_NEAR(rev.BoundingBox().m_max.y, 1.0, 1e-12);
    // The box has to follow the transform: the old top at 2 moves up by 5 to 7, while y is
    // unchanged.
    EXPECT_NEAR(rev.BoundingBox().m_max.z, 7.0, 1e-12);
}
