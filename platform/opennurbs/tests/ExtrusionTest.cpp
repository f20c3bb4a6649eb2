/*
 * Checks extrusions: a planar profile swept along a straight path, with optional caps, holes and
 * mitred ends. Box and Cylinder build the common shapes, setting path and up direction first and
 * then handing over a heap-allocated profile. The tests compare evaluation with the NURBS, sum
 * surface and brep forms, and then cover copying, transforming and archiving. ExpectBrep compares
 * a brep's validity and topology counts with values worked out by hand for each shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ExpectNear.h"
#include "opennurbs.h"

namespace {

// The caller gets a new curve and passes it on to an extrusion, which owns it once it accepts it.
ON_PolylineCurve* Polyline(std::initializer_list<ON_3dPoint> points)
{
    ON_3dPointArray a;
    for (const ON_3dPoint& p : points) a.Append(p);
    return new ON_PolylineCurve(a);
}

// A 2 x 1 rectangle swept 3 up the z axis: profile x along world x, profile y along world y.
ON_Extrusion Box(bool capped)
{
    ON_Extrusion e;
    // These helpers return a value, so they use EXPECT; the ASSERT macros compile only in
    // functions returning void.
    EXPECT_TRUE(e.SetPathAndUp(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 3), ON_3dVector(0, 1, 0)));
    EXPECT_TRUE(e.SetOuterProfile(Polyline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}), capped));
    return e;
}

ON_Extrusion Cylinder(double radius, bool capped)
{
    ON_Extrusion e;
    // The profile is a circle about its own origin, and the path start moves it, so the axis runs
    // at x = 1, y = 2 from z = 3 to 8.
    EXPECT_TRUE(e.SetPathAndUp(ON_3dPoint(1, 2, 3), ON_3dPoint(1, 2, 8), ON_3dVector(0, 1, 0)));
    EXPECT_TRUE(e.SetOuterProfile(new ON_ArcCurve(ON_Circle(ON_3dPoint(0, 0, 0), radius)), capped));
    return e;
}

using OpenNurbsTest::ExpectNear;

struct BrepCounts {
    int faces, edges, vertices;
    bool solid;
};

void ExpectBrep(const ON_Brep* brep, BrepCounts want)
{
    // A failed ASSERT leaves only this helper, not the calling test, so a caller that goes on to
    // use the brep has to test for null itself.
    ASSERT_NE(brep, nullptr);
    std::string why;
    ON_TextLog log(why);
    EXPECT_TRUE(brep->IsValid(&log)) << why;
    EXPECT_EQ(brep->FaceCount(), want.faces);
    EXPECT_EQ(brep->EdgeCount(), want.edges);
    EXPECT_EQ(brep->VertexCount(), want.vertices);
    EXPECT_EQ(brep->IsSolid(), want.solid);
}

TEST(Extrusion, BoxIsValidWithTheBoxOfItsSweep)
{
    const ON_Extrusion e = Box(true);
    EXPECT_TRUE(e.IsValid());
    EXPECT_EQ(e.ObjectType(), ON::extrusion_object);
    EXPECT_EQ(e.ProfileCount(), 1);
    // The result is a bit mask: 1 for the start cap, 2 for the end cap, 3 for both. IsMitered
    // counts the ends the same way.
    EXPECT_EQ(e.IsCapped(), 3);
    EXPECT_EQ(e.IsMitered(), 0);
    const ON_BoundingBox box = e.BoundingBox();
    ExpectNear(box.m_min, ON_3dPoint(0, 0, 0), 1e-9);
    ExpectNear(box.m_max, ON_3dPoint(2, 1, 3), 1e-9);
    EXPECT_EQ(e.Domain(1), ON_Interval(0, 1));
    // The polyline has four segments, so a quarter of its domain is the second corner, (2, 0).
    // Half of the path's 0 to 1 domain is z = 1.5.
    ExpectNear(e.PointAt(e.Domain(0).ParameterAt(0.25), 0.5), ON_3dPoint(2, 0, 1.5), 1e-9);
}

TEST(Extrusion, InvalidShapesAreReported)
{
    ON_Extrusion none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.BrepForm(), nullptr);
    ON_Extrusion flat;
    // A path of zero length has no direction, and in the next call the up vector is parallel to
    // the path, so neither can set up a profile plane.
    EXPECT_FALSE(flat.SetPathAndUp(ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1), ON_3dVector(0, 1, 0)));
    EXPECT_FALSE(flat.SetPathAndUp(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), ON_3dVector(0, 0, 2)));
    // An open profile is never capped, and takes no holes.
    ON_Extrusion open;
    ASSERT_TRUE(open.SetPathAndUp(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), ON_3dVector(0, 1, 0)));
    // The call succeeds although caps were requested; the request is dropped because the profile
    // does not close.
    ASSERT_TRUE(open.SetOuterProfile(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), true));
    EXPECT_EQ(open.IsCapped(), 0);
    // The extrusion refuses this hole and so does not take it over; the unique_ptr keeps ownership
    // and frees it.
    std::unique_ptr<ON_Curve> hole(new ON_ArcCurve(ON_Circle(ON_3dPoint(0.5, 0.5, 0), 0.1)));
    EXPECT_FALSE(open.AddInnerProfile(hole.get()));
}

// The evaluator agrees with its NURBS form and with finite differences of itself.
TEST(Extrusion, EvaluationAgreesWithTheNurbsFormAndItsDerivatives)
{
    // A rational profile, so that the NURBS form keeps the parameterization.
    ON_Extrusion e;
    ASSERT_TRUE(e.SetPathAndUp(ON_3dPoint(1, 2, 3), ON_3dPoint(1, 2, 8), ON_3dVector(0, 1, 0)));
    ON_NurbsCurve* circle = new ON_NurbsCurve();
    ASSERT_GT(ON_ArcCurve(ON_Circle(ON_3dPoint(0, 0, 0), 2.0)).GetNurbForm(*circle), 0);
    ASSERT_TRUE(e.SetOuterProfile(circle, false));
    // Only the end is mitred. The normal is in profile coordinates with z along the path, and its
    // x and y parts make the sweep length vary around the circle, so the derivatives in both
    // directions depend on the tilt.
    e.m_bHaveN[1] = true;
    e.m_N[1] = ON_3dVector(0.3, 0.1, 1.0);
    e.m_N[1].Unitize();
    ASSERT_EQ(e.IsMitered(), 2);
    ON_NurbsSurface nurbs;
    ASSERT_GT(e.GetNurbForm(nurbs), 0);
    for (bool transposed : {false, true}) {
        // Both surfaces are transposed in place, so this pass must come second. The domains are
        // read afterwards because the two directions have changed places.
        if (transposed) {
            ASSERT_TRUE(e.Transpose());
            ASSERT_TRUE(nurbs.Transpose());
        }
        const ON_Interval d0 = e.Domain(0), d1 = e.Domain(1);
        for (double a : {0.1, 0.5, 0.9})
            for (double b : {0.0, 0.3, 1.0}) {
                const double s = d0.ParameterAt(a), t = d1.ParameterAt(b);
                ON_3dPoint p;
                ON_3dVector ds, dt;
                ASSERT_TRUE(e.Ev1Der(s, t, p, ds, dt));
                ExpectNear(p, nurbs.PointAt(s, t), 1e-9);
                // Central differences, one-sided at the domain ends.
                auto diff = [&](int dir) {
                    const ON_Interval d = dir ? d1 : d0;
                    const double x = dir ? t : s, h = 1e-6;
                    // At b = 0 the lower point is clamped to the domain start, so the step is h
                    // instead of 2h. Dividing by the real hi - lo keeps the quotient right in both
                    // cases. The one-sided error grows with h, hence the looser 1e-5 below.
                    const double lo = std::max(x - h, d[0]), hi = std::min(x + h, d[1]);
                    const ON_3dPoint a0 = dir ? e.PointAt(s, lo) : e.PointAt(lo, t);
                    const ON_3dPoint a1 = dir ? e.PointAt(s, hi) : e.PointAt(hi, t);
                    return ON_3dPoint((a1 - a0) / (hi - lo));
                };
                ExpectNear(ON_3dPoint(ds), diff(0), 1e-5);
                ExpectNear(ON_3dPoint(dt), diff(1), 1e-5);
            }
    }
}

TEST(Extrusion, AMitreTiltsTheEndAndRulesOutTheSumSurface)
{
    ON_Extrusion e = Box(false);
    e.m_bHaveN[0] = true;
    e.m_N[0] = ON_3dVector(1, 0, 1);
    e.m_N[0].Unitize();
    ASSERT_EQ(e.IsMitered(), 1);
    // A sum surface moves one unchanged profile along the path, so it cannot have a tilted end.
    EXPECT_EQ(e.SumSurfaceForm(), nullptr);
    // The start end lies in the plane through the start point with the mitre normal (world x maps to profile x).
    ON_Xform M;
    // The first argument is the position along the path, 0 being the start. The mitre plane is x +
    // z = 0, so profile point (2, 0) slides along the path to (2, 0, -2), and (0, 1) stays where
    // it is.
    ASSERT_TRUE(e.GetProfileTransformation(0.0, M));
    for (const ON_3dPoint& p : {ON_3dPoint(2, 0, 0), ON_3dPoint(2, 1, 0), ON_3dPoint(0, 1, 0)}) {
        const ON_3dPoint w = M * p;
        EXPECT_NEAR((w - ON_3dPoint(0, 0, 0)) * e.m_N[0], 0.0, 1e-12);
    }
}

TEST(Extrusion, TheSumSurfaceFormSweepsTheProfile)
{
    const ON_Extrusion e = Cylinder(1.5, false);
    std::unique_ptr<ON_SumSurface> sum(e.SumSurfaceForm());
    ASSERT_NE(sum, nullptr);
    for (double a : {0.0, 0.4, 0.8})
        for (double b : {0.0, 0.5, 1.0}) {
            // Both forms are evaluated at the same parameters, so this checks the parameterization
            // as well as the shape.
            const double s = e.Domain(0).ParameterAt(a), t = e.Domain(1).ParameterAt(b);
            ExpectNear(sum->PointAt(s, t), e.PointAt(s, t), 1e-9);
        }
}

TEST(Extrusion, BrepFormsHaveASideFacePerSmoothPieceAndTheirCaps)
{
    struct Case {
        const char* name;
        ON_Extrusion extrusion;
        BrepCounts counts;
    };
    std::vector<Case> cases;
    // Four sides and two caps make 6 faces. The edges are 4 at each end and 4 along the path, and
    // the corners are 4 at each end. Without caps the same 12 edges and 8 vertices remain.
    cases.push_back({"capped box", Box(true), {6, 12, 8, true}});
    cases.push_back({"open box", Box(false), {4, 12, 8, false}});
    // A circle is one smooth piece: one side face and two caps, two circular edges and one seam,
    // with a vertex at each end of the seam.
    cases.push_back({"capped cylinder", Cylinder(1.0, true), {3, 3, 2, true}});
    ON_Extrusion holed = Box(true);
    ON_ArcCurve* hole = new ON_ArcCurve(ON_Circle(ON_3dPoint(1, 0.5, 0), 0.25));
    // Makes the hole run clockwise, against the counterclockwise outline.
    hole->Reverse();
    EXPECT_TRUE(holed.AddInnerProfile(hole));
    // The round hole adds one side face, three edges (two circles and a seam) and two vertices to
    // the capped box.
    cases.push_back({"box with a hole", holed, {7, 15, 10, true}});
    // A slot: two lines and two half circles meeting tangentially stay one smooth piece at each arc,
    // but line-to-arc joins change curvature from flat to curved.
    ON_Extrusion slot;
    ASSERT_TRUE(slot.SetPathAndUp(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), ON_3dVector(0, 1, 0)));
    ON_PolyCurve* outline = new ON_PolyCurve();
    // The outline runs counterclockwise through (0,0), (2,0), (2,2), (0,2) and back. Each segment
    // starts where the last one ended, so the profile closes and can be capped. Four pieces give
    // four side faces plus two caps.
    outline->Append(new ON_LineCurve(ON_2dPoint(0, 0), ON_2dPoint(2, 0)));
    outline->Append(new ON_ArcCurve(ON_Arc(ON_Circle(ON_3dPoint(2, 1, 0), 1.0), ON_Interval(-ON_PI / 2, ON_PI / 2))));
    outline->Append(new ON_LineCurve(ON_2dPoint(2, 2), ON_2dPoint(0, 2)));
    outline->Append(
        new ON_ArcCurve(ON_Arc(ON_Circle(ON_3dPoint(0, 1, 0), 1.0), ON_Interval(ON_PI / 2, 3 * ON_PI / 2))));
    ASSERT_TRUE(slot.SetOuterProfile(outline, true));
    cases.push_back({"slot", slot, {6, 12, 8, true}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_Brep> brep(c.extrusion.BrepForm());
        ExpectBrep(brep.get(), c.counts);
        // ExpectBrep has already reported the null; this goes on to the next case instead of
        // dereferencing it.
        if (!brep) continue;
        // The brep covers the extrusion.
        const ON_BoundingBox a = brep->BoundingBox(), b = c.extrusion.BoundingBox();
        ExpectNear(a.m_min, b.m_min, 1e-9);
        ExpectNear(a.m_max, b.m_max, 1e-9);
    }
}

// Faces point outwards; a transposed extrusion's surfaces face the other way and so does its brep, as its solid
// flag says.
TEST(Extrusion, BrepFacesFollowTheSurfaceOrientation)
{
    for (bool transposed : {false, true}) {
        SCOPED_TRACE(transposed);
        ON_Extrusion e = Box(true);
        if (transposed) e.Transpose();
        std::unique_ptr<ON_Brep> brep(e.BrepForm());
        ASSERT_NE(brep, nullptr);
        // 1 means a solid whose faces point outwards, 2 one whose faces point inwards.
        EXPECT_EQ(brep->m_is_solid, transposed ? 2 : 1);
        const ON_3dPoint centre(1.0, 0.5, 1.5);
        for (const ON_BrepFace& face : brep->m_F) {
            const ON_Surface* srf = brep->SurfaceOf(face);
            ASSERT_NE(srf, nullptr);
            const double s = srf->Domain(0).Mid(), t = srf->Domain(1).Mid();
            ON_3dVector n = srf->NormalAt(s, t);
            if (face.m_bRev) n = -n;
            // The box is convex, so the sign tells in from out. Any point of a face's plane gives
            // the same product, so it does not matter whether the middle of a cap's surface lies
            // inside its trim.
            const double outward = n * (srf->PointAt(s, t) - centre);
            EXPECT_EQ(outward > 0.0, !transposed) << "face " << face.m_face_index;
        }
    }
}

// The cap trims of a smooth NURBS profile are Bezier pieces: clamped ends, every interior knot at full multiplicity.
TEST(Extrusion, CapTrimsArePiecewiseBezier)
{
    ON_3dPoint cvs[5] = {{0, 0, 0}, {3, -1, 0}, {5, 2, 0}, {2, 5, 0}, {-1, 3, 0}};
    ON_NurbsCurve* profile = new ON_NurbsCurve(2, false, 4, 8);
    // Control points 5, 6 and 7 repeat 0, 1 and 2, the overlap of three that closes a periodic
    // cubic. The knots run from -2 to 7, so the domain is [0, 5] with five spans.
    for (int i = 0; i < 8; ++i) profile->SetCV(i, cvs[i % 5]);
    for (int i = 0; i < 10; ++i) profile->SetKnot(i, i - 2.0);
    ASSERT_TRUE(profile->IsPeriodic());
    ON_Extrusion e;
    ASSERT_TRUE(e.SetPathAndUp(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 4), ON_3dVector(0, 1, 0)));
    ASSERT_TRUE(e.SetOuterProfile(profile, true));
    std::unique_ptr<ON_Brep> brep(e.BrepForm());
    ExpectBrep(brep.get(), {3, 3, 2, true});
    int caps = 0;
    for (const ON_BrepFace& face : brep->m_F) {
        // Only the caps lie on plane surfaces; the curved side is skipped.
        if (!ON_PlaneSurface::Cast(brep->SurfaceOf(face))) continue;
        ++caps;
        const ON_BrepTrim& trim = brep->m_T[brep->m_L[face.m_li[0]].m_ti[0]];
        const ON_NurbsCurve* c2 = ON_NurbsCurve::Cast(brep->TrimCurveOf(trim));
        ASSERT_NE(c2, nullptr);
        const int degree = c2->Degree();
        // Stepping by the degree lands on the first knot of each group: 0,0,0, 1,1,1 and so on up
        // to 5,5,5. The trim also keeps the profile's own domain, 0 to 5.
        for (int i = 0; i < c2->KnotCount(); i += degree) EXPECT_EQ(c2->KnotMultiplicity(i), degree) << i;
        EXPECT_EQ(c2->Knot(0), 0.0);
        EXPECT_EQ(c2->Knot(c2->KnotCount() - 1), 5.0);
    }
    EXPECT_EQ(caps, 2);
}

TEST(Extrusion, CopiesOwnTheirProfile)
{
    ON_Extrusion a = Cylinder(1.0, true);
    std::unique_ptr<ON_Extrusion> b(a.Duplicate());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->m_profile, a.m_profile);
    // If the two shared a profile, the copy would now point at a destroyed curve.
    a.Destroy();
    EXPECT_TRUE(b->IsValid());
    EXPECT_EQ(b->IsCapped(), 3);
}

TEST(Extrusion, RigidMotionsMoveItAndOtherTransformsAreRefused)
{
    ON_Extrusion e = Box(true);
    ON_Xform xform;
    xform.Rotation(ON_PI / 2, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
    // The right-hand factor acts first: the quarter turn sends (x, y) to (-y, x), so the box
    // covers x from -1 to 0 and y from 0 to 2, and then moves by 10 in x.
    ASSERT_TRUE(e.Transform(ON_Xform::TranslationTransformation(ON_3dVector(10, 0, 0)) * xform));
    EXPECT_TRUE(e.IsValid());
    const ON_BoundingBox box = e.BoundingBox();
    ExpectNear(box.m_min, ON_3dPoint(9, 0, 0), 1e-9);
    ExpectNear(box.m_max, ON_3dPoint(10, 2, 3), 1e-9);
    // Uniform scaling is accepted too; only the stretch along y below is refused.
    ASSERT_TRUE(e.Transform(ON_Xform::DiagonalTransformation(2.0)));
    ExpectNear(e.BoundingBox().m_max, ON_3dPoint(20, 4, 6), 1e-9);
    EXPECT_FALSE(e.Transform(ON_Xform::DiagonalTransformation(1.0, 3.0, 1.0)));
}

TEST(Extrusion, ArchiveRoundTripInVersion50)
{
    ON_Extrusion e = Box(true);
    ON_ArcCurve* hole = new ON_ArcCurve(ON_Circle(ON_3dPoint(1, 0.5, 0), 0.25));
    hole->Reverse();
    ASSERT_TRUE(e.AddInnerProfile(hole));
    // Leaves just the start cap, so the expected mask after reading is 1, and a swap of the two
    // flags would show up.
    e.m_bCap[1] = false;
    for (int version : {50, 60}) {
        SCOPED_TRACE(version);
        ON_Buffer buffer;
        {
            ON_BinaryArchiveBuffer out(ON::write, &buffer);
            out.SetArchive3dmVersion(version);
            ASSERT_TRUE(out.WriteObject(e));
        }
        ON_BinaryArchiveBuffer in(ON::read, &buffer);
        in.SetArchive3dmVersion(version);
        ON_Object* object = nullptr;
        ASSERT_EQ(in.ReadObject(&object), 1);
        // ReadObject hands over a new object; owned frees it, while back is only a typed view of
        // it.
        std::unique_ptr<ON_Object> owned(object);
        const ON_Extrusion* back = ON_Extrusion::Cast(object);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsValid());
        EXPECT_EQ(back->ProfileCount(), 2);
        EXPECT_EQ(back->IsCapped(), 1);
        EXPECT_EQ(back->m_path, e.m_path);
        EXPECT_EQ(back->m_up, e.m_up);
        // The zero tolerance demands that the coordinates come back unchanged.
        ExpectNear(back->BoundingBox().m_max, e.BoundingBox().m_max, 0.0);
    }
}

TEST(Extrusion, Version4ArchivesGetTheBrepSumOrNurbsForm)
{
    ON_Extrusion mitred = Cylinder(1.0, false);
    mitred.m_bHaveN[0] = true;
    mitred.m_N[0] = ON_3dVector(0.2, 0, 1);
    mitred.m_N[0].Unitize();
    struct Case {
        const char* name;
        ON_Extrusion extrusion;
        const char* written;
    } cases[] = {{"capped", Box(true), "ON_Brep"},
                 {"open", Cylinder(1.0, false), "ON_SumSurface"},
                 {"mitred", mitred, "ON_NurbsSurface"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_Object> form(ON_V4ArchiveForm(c.extrusion));
        ASSERT_NE(form, nullptr);
        EXPECT_STREQ(form->ClassId()->ClassName(), c.written);
        // Written into a version-4 archive, the converted form is what comes back.
        ON_Buffer buffer;
        {
            ON_BinaryArchiveBuffer out(ON::write, &buffer);
            ASSERT_TRUE(out.WriteObject(c.extrusion));
        }
        ON_BinaryArchiveBuffer in(ON::read, &buffer);
        ON_Object* object = nullptr;
        ASSERT_EQ(in.ReadObject(&object), 1);
        std::unique_ptr<ON_Object> owned(object);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->ClassId()->ClassName(), c.written);
    }
    const ON_NurbsCurve curve;
    // Null means that the object needs no replacement and can be written as it is.
    EXPECT_EQ(ON_V4ArchiveForm(curve), nullptr);
}

}  // namespace
