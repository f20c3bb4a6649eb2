/*
 * Checks a NURBS curve class that caches a polyline and Bezier pieces built to a distance
 * tolerance, and its UV variant that also carries a parameter per point. Curves come from circles,
 * test files and small hand-made shapes. The tests compare the caches with the source curve, then
 * follow them through copying, reversing, transforming, refining and archiving. Cached answers use
 * a parameter from 0 to 1 over the whole curve, whatever the NURBS domain is. Several tests show
 * that the caches and the NURBS data can differ, for instance after an end point is set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DenseSearch.h"
#include "kygeometry/CurveTree.h"
#include "kygeometry/KyaNurbsCurve.h"
#include "kytest/TestData.h"

using Ky::KyaNurbsCurve;
using Ky::KyaNurbsUVCurve;

namespace {

// Owns its curve; the name goes into the failure messages.
struct NamedCurve {
    std::string name;
    std::unique_ptr<ON_Curve> curve;
};

std::vector<NamedCurve> Circles()
{
    std::vector<NamedCurve> curves;
    curves.push_back({"unit circle", std::make_unique<ON_ArcCurve>(ON_Circle(ON_Plane::World_xy, 1.0))});
    curves.push_back({"tilted circle", std::make_unique<ON_ArcCurve>(
                                           ON_Circle(ON_Plane(ON_3dPoint(4, -2, 7), ON_3dVector(1, 2, 3)), 25.0))});
    return curves;
}

// The curves of the curve file and the first edge curves of the gearbox.
std::vector<NamedCurve> FileCurves()
{
    std::vector<NamedCurve> curves;
    // When a data file is not found its block is skipped, and the tests run on what is left.
    if (auto file = KyTest::FindTestData("3dm/V7/v7_my_curves.3dm")) {
        ONX_Model model;
        EXPECT_TRUE(model.Read(file->c_str()));
        // Objects that are not curves cast to null and are passed over. Curves are duplicated
        // because the model, which owns the originals, ends with this block.
        for (int i = 0; i < model.m_object_table.Count(); ++i)
            if (ON_Curve const* c = ON_Curve::Cast(model.m_object_table[i].m_object))
                curves.push_back({"curve " + std::to_string(i), std::unique_ptr<ON_Curve>(c->DuplicateCurve())});
        EXPECT_EQ(curves.size(), 4u);
    }
    if (auto file = KyTest::FindTestData("3dm/samples/gearbox-v4.3dm")) {
        ONX_Model model;
        EXPECT_TRUE(model.Read(file->c_str()));
        // Counts the edge slots looked at, empty ones included, so at most 60 curves are taken.
        // Stepping by 3 spreads them over more of the model.
        int taken = 0;
        for (int i = 0; i < model.m_object_table.Count() && taken < 60; ++i)
            if (ON_Brep const* brep = ON_Brep::Cast(model.m_object_table[i].m_object))
                for (int c = 0; c < brep->m_C3.Count() && taken < 60; c += 3, ++taken)
                    if (brep->m_C3[c])
                        curves.push_back({"gearbox edge curve " + std::to_string(i) + "/" + std::to_string(c),
                                          std::unique_ptr<ON_Curve>(brep->m_C3[c]->DuplicateCurve())});
    }
    return curves;
}

// Scales with the curve's size: a bounding box with a diagonal of 100 gives 0.1.
double Tolerance(ON_Curve const& curve)
{
    return 1e-3 * curve.BoundingBox().Diagonal().Length();
}

// Distance from p to the polyline.
double DistanceToPolyline(std::vector<ON_3dPoint> const& polyline, ON_3dPoint const& p)
{
    // Fewer than two points leave this huge value, so a comparison with a tolerance then fails.
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
        best = std::min(best, ON_Line(polyline[i], polyline[i + 1]).MinimumDistanceTo(p));
    return best;
}

}  // namespace

TEST(KyaNurbsCurve, CachesOfFileCurvesAndCircles)
{
    auto curves = Circles();
    for (auto& c : FileCurves()) curves.push_back(std::move(c));
    if (KyTest::FindTestData("3dm/samples/gearbox-v4.3dm")) {
        EXPECT_GT(curves.size(), 40u);
    }
    for (auto const& [name, curve] : curves) {
        const double tol = Tolerance(*curve);
        KyaNurbsCurve kya(tol, *curve, 1.0);
        ASSERT_EQ(kya.GetDistTole(), tol) << name;
        auto const& polyline = kya.GetPolyline();
        ASSERT_GE(polyline.size(), 2u) << name;
        // The slack covers rounding only; the ends must not be off by the curve tolerance itself.
        EXPECT_TRUE(polyline.front().DistanceTo(curve->PointAtStart()) < 1e-9 * (1 + tol)) << name;
        EXPECT_TRUE(polyline.back().DistanceTo(curve->PointAtEnd()) < 1e-9 * (1 + tol)) << name;

        // The polyline stays within the tolerance of the curve.
        const ON_Interval domain = curve->Domain();
        // Measured from 1001 points of the source curve to the chords, so a bulge between polyline
        // points shows up.
        double worst = 0.0;
        for (int i = 0; i <= 1000; ++i)
            worst = std::max(worst, DistanceToPolyline(polyline, curve->PointAt(domain.ParameterAt(i / 1000.0))));
        EXPECT_LE(worst, tol * 1.01) << name;

        // Points by the pieces lie on the curve, and a point's nearest polyline parameter comes back.
        std::vector<double> params;
        kya.GetPolylineParam(params);
        // One parameter per polyline point, running from exactly 0 to exactly 1.
        ASSERT_EQ(params.size(), polyline.size()) << name;
        EXPECT_EQ(params.front(), 0.0);
        EXPECT_EQ(params.back(), 1.0);
        for (double t : {0.0, 0.13, 0.5, 0.77, 0.999, 1.0}) {
            const ON_3dPoint p = kya.GetPointByBezier(t);
            // Compared with the source curve, not with the cached one, so an error in the pieces
            // cannot hide itself.
            EXPECT_LT(KyTest::NearestOnCurve(*curve, p, nullptr, 1000), 1e-6 * (1 + tol)) << name << " t " << t;
            double back = -1.0;
            ASSERT_TRUE(kya.CalcLocalClosestPointByBezier(1e-3 * tol, p, t, &back)) << name;
            // Points are compared, not parameters: on a closed curve 0 and 1 are the same point,
            // and either is a right answer.
            EXPECT_LT(kya.GetPointByBezier(back).DistanceTo(p), 1e-3 * tol) << name << " t " << t;
        }

        // A duplicate is the same geometry; a copy moved by twice the tolerance is not.
        std::unique_ptr<KyaNurbsCurve> dup(kya.Duplicate());
        double deviation = -1.0;
        EXPECT_TRUE(kya.IsSameGeometry(*dup, &deviation)) << name;
        EXPECT_LT(deviation, 1e-12 * (1 + tol)) << name;  // rounding of the parameters only
        KyaNurbsCurve moved(kya);
        moved.Transform(ON_Xform::TranslationTransformation(ON_3dVector(0, 0, 2 * tol)));
        EXPECT_FALSE(kya.IsSameGeometry(moved)) << name;
        // The deviation is reported even when the answer is false, and here it is the length of
        // the shift.
        EXPECT_FALSE(kya.IsSameGeometry(moved, &deviation)) << name;
        EXPECT_NEAR(deviation, 2 * tol, 1e-9 * (1 + tol)) << name;
        // Transform rebuilds the caches for the moved NURBS data.
        EXPECT_EQ(moved.GetDistTole(), tol);
        // Moving a curve does not change its shape, so the rebuilt polyline must have as many
        // points as before.
        ASSERT_EQ(moved.GetPolyline().size(), polyline.size()) << name;
        EXPECT_LT(moved.GetPolyline()[1].DistanceTo(polyline[1] + ON_3dVector(0, 0, 2 * tol)), 1e-9 * (1 + tol));

        // Reverse twice restores the caches.
        KyaNurbsCurve reversed(kya);
        ASSERT_TRUE(reversed.Reverse());
        // Exact equality: the end points change places and are not computed anew.
        EXPECT_EQ(reversed.GetPolyline().front(), polyline.back()) << name;
        // Parameter t on the reversed curve is 1 - t on the original.
        EXPECT_LT(reversed.GetPointByBezier(0.3).DistanceTo(kya.GetPointByBezier(0.7)), 1e-9 * (1 + tol)) << name;
        // The reversed curve is the same geometry run the other way: so compared, and not as it runs.
        EXPECT_TRUE(kya.IsSameGeometry(reversed, &deviation, true)) << name;
        EXPECT_LT(deviation, 1e-9 * (1 + tol)) << name;
        EXPECT_TRUE(reversed.IsSameGeometry(kya, nullptr, true)) << name;
        // A closed curve starts and ends at the same point, so a reversed one is not sure to
        // differ at its ends; only clearly open curves are checked.
        if (kya.PointAtStart().DistanceTo(kya.PointAtEnd()) > 2 * tol) {
            EXPECT_FALSE(kya.IsSameGeometry(reversed)) << name;
        }
        EXPECT_FALSE(kya.IsSameGeometry(moved, nullptr, true)) << name;
        ASSERT_TRUE(reversed.Reverse());
        EXPECT_EQ(reversed.GetPolyline(), polyline) << name;
        for (double t : {0.1, 0.45, 0.9})
            EXPECT_LT(reversed.GetPointByBezier(t).DistanceTo(kya.GetPointByBezier(t)), 1e-9 * (1 + tol)) << name;
    }
}

TEST(KyaNurbsCurve, CircleLengthAndClosedness)
{
    for (double tol : {1e-2, 1e-4}) {
        const double r = 3.0;
        ON_ArcCurve circle(ON_Circle(ON_Plane::World_xy, r));
        KyaNurbsCurve kya(tol, circle, 1.0);
        double length = 0.0;
        // Without a domain the length is that of the cached polyline, whose chords cut inside the
        // circle.
        ASSERT_TRUE(kya.GetLength(&length));
        // A polygon inscribed within tol of the circle is shorter by at most 2 pi r tol / r.
        EXPECT_LE(length, 2 * ON_PI * r);
        EXPECT_GE(length, 2 * ON_PI * r * (1 - tol / r));
        EXPECT_TRUE(kya.IsClosed());
        const ON_Interval half(kya.Domain()[0], kya.Domain().Mid());  // four equal quarter spans
        // Asked for a tolerance and a part of the domain, the length must come within 1e-6 of half
        // the circumference, far closer than the cache tolerance of 1e-2 promises.
        ASSERT_TRUE(kya.GetLength(&length, 1e-10, &half));
        EXPECT_NEAR(length, ON_PI * r, 1e-6);
        // Closedness is the polyline's: an end moved by the tolerance opens it.
        EXPECT_TRUE(kya.SetEndPoint(kya.GetPolyline().back() + ON_3dVector(0, 0, tol)));
        EXPECT_FALSE(kya.IsClosed());
        EXPECT_TRUE(kya.ON_NurbsCurve::IsClosed());  // the NURBS data is untouched
        EXPECT_TRUE(kya.SetStartPoint(ON_3dPoint(9, 9, 9)));
        // The cached start answers for parameter 0, while PointAtStart still reads the NURBS data
        // and gives (3, 0, 0).
        EXPECT_EQ(kya.GetPointByBezier(0.0), ON_3dPoint(9, 9, 9));
        EXPECT_EQ(kya.PointAtStart().DistanceTo(ON_3dPoint(r, 0, 0)) < 1e-12, true);
    }
}

TEST(KyaNurbsCurve, RefineOnlyFinerAndCopiesKeepFinerCaches)
{
    ON_ArcCurve arc(ON_Arc(ON_Circle(ON_Plane::World_xy, 5.0), 2.0));
    KyaNurbsCurve kya(1e-2, arc, 1.0);
    const std::size_t points = kya.GetPolyline().size();
    // An equal or coarser tolerance leaves the caches alone, so callers may ask again without
    // losing precision.
    kya.RefinePolyline(1e-2, 1.0);
    kya.RefinePolyline(1e-1, 1.0);
    EXPECT_EQ(kya.GetPolyline().size(), points);
    EXPECT_EQ(kya.GetDistTole(), 1e-2);
    kya.RefinePolyline(1e-4, 1.0);
    EXPECT_GT(kya.GetPolyline().size(), points);
    EXPECT_EQ(kya.GetDistTole(), 1e-4);

    // From a finer curve: its caches stay; from a coarser one: rebuilt.
    KyaNurbsCurve coarse(1e-2, kya, 1.0);
    EXPECT_EQ(coarse.GetDistTole(), 1e-4);
    EXPECT_EQ(coarse.GetPolyline(), kya.GetPolyline());
    KyaNurbsCurve fine(1e-6, kya, 1.0);
    EXPECT_EQ(fine.GetDistTole(), 1e-6);
    EXPECT_GT(fine.GetPolyline().size(), kya.GetPolyline().size());

    // A finer refinement of the tree splits the cached leaves; a split node keeps its piece.
    const ON_3dPoint before = kya.GetPointByBezier(0.3);
    // Builds a tree on the curve itself; the exact comparison below shows that the cached pieces
    // still answer as before.
    ASSERT_TRUE(Ky::CreateCurveTree(1e-6, kya, 1.0));
    EXPECT_EQ(kya.GetPointByBezier(0.3), before);

    // Tolerances of 1 and more still build caches.
    KyaNurbsCurve big(1.0, ON_ArcCurve(ON_Arc(ON_Circle(ON_Plane::World_xy, 5000.0), 2.0)), 1.0);
    EXPECT_GE(big.GetPolyline().size(), 3u);
    KyaNurbsCurve empty;
    EXPECT_TRUE(empty.GetPolyline().empty());
    // There is no NURBS data to refine here, so the call must throw.
    EXPECT_THROW(empty.RefinePolyline(0.5, 1.0), std::domain_error);
}

// The caches hold the leaves' pieces without the tree they came from (a meshed model's edges held gigabytes of
// trees), and a refinement gives what refining the tree in place gave: the same splits.
TEST(KyaNurbsCurve, CachesKeepTheLeafPiecesWithoutTheirTree)
{
    // Derives from the curve class to look at its inherited members and adds no state of its own.
    struct Probe : KyaNurbsCurve {
        using KyaNurbsCurve::KyaNurbsCurve;
        bool HoldsTree() const { return m_ctree != nullptr; }
        std::size_t Pieces() const { return m_bezierSpans.size(); }
    };
    const ON_ArcCurve arc(ON_Arc(ON_Circle(ON_Plane::World_xy, 5.0), 2.0));
    // The leaf ends of a tree refined in place, coarse then fine.
    ON_NurbsCurve plain;
    ASSERT_TRUE(arc.GetNurbForm(plain));
    // Both calls work on the same curve, so the second refines the tree left by the first. The
    // order matters: the splits should be those of a coarse tree made finer.
    ASSERT_TRUE(Ky::CreateCurveTree(1e-2, plain, 1.0));
    ASSERT_TRUE(Ky::CreateCurveTree(1e-4, plain, 1.0));
    std::vector<ON_3dPoint> refinedEnds;
    // Control point 0 of each leaf is where its piece starts. The end of the last leaf is not
    // collected, hence the + 1 in the size check below.
    for (const ON_CurveTreeNode* leaf = plain.CurveTree()->Root()->FirstLeaf(); leaf; leaf = leaf->NextLeaf()) {
        ON_3dPoint p;
        leaf->m_bez->GetCV(0, p);
        refinedEnds.push_back(p);
    }

    Probe curve(1e-2, arc, 1.0);
    EXPECT_FALSE(curve.HoldsTree());
    // Each piece spans one polyline segment, so there is one more point than there are pieces.
    EXPECT_EQ(curve.Pieces() + 1, curve.GetPolyline().size());
    curve.RefinePolyline(1e-4, 1.0);
    EXPECT_FALSE(curve.HoldsTree());
    ASSERT_EQ(curve.Pieces() + 1, curve.GetPolyline().size());
    ASSERT_EQ(curve.GetPolyline().size(), refinedEnds.size() + 1);
    // Compared exactly: the same splits at the same parameters give the same bits, and a different
    // split order would show here.
    for (std::size_t i = 0; i < refinedEnds.size(); ++i) EXPECT_EQ(curve.GetPolyline()[i], refinedEnds[i]) << i;
    // The pieces are the curve's own: a copy answers the same, and so does the curve after its copy is gone.
    const ON_3dPoint before = curve.GetPointByBezier(0.3);
    {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
        const KyaNurbsCurve copy(curve);
        EXPECT_EQ(copy.GetPointByBezier(0.3), before);
    }
    EXPECT_EQ(curve.GetPointByBezier(0.3), before);
    EXPECT_NEAR(before.DistanceTo(ON_3dPoint::Origin), 5.0, 1e-4);
}

TEST(KyaNurbsCurve, PolylineParametersAndWalks)
{
    // Two equal segments along x.
    ON_3dPoint pts[3] = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0)};
    ON_NurbsCurve two;
    // Order 2 means degree 1, so the curve runs straight from point to point.
    ASSERT_TRUE(two.CreateClampedUniformNurbs(3, 2, 3, pts));
    KyaNurbsCurve kya(1e-6, two, 1.0);
    ASSERT_EQ(kya.GetPolyline().size(), 3u);
    ON_3dVector tangent;
    // Parameters follow the polyline's length: 0.5 of a total of 2 is 1 along x.
    EXPECT_EQ(kya.GetPointByPolyline(0.5, &tangent), ON_3dPoint(1, 0, 0));
    EXPECT_EQ(tangent, ON_3dVector(1, 0, 0));
    EXPECT_EQ(kya.GetPointByPolyline(0.25), ON_3dPoint(0.5, 0, 0));
    double t = -1;
    // Beyond the ends, before the start, and in the middle from a far seed.
    kya.CalcLocalClosestPointByPolyline(ON_3dPoint(5, 1, 0), 0.0, &t);
    EXPECT_EQ(t, 1.0);
    kya.CalcLocalClosestPointByPolyline(ON_3dPoint(-5, 1, 0), 1.0, &t);
    EXPECT_EQ(t, 0.0);
    kya.CalcLocalClosestPointByPolyline(ON_3dPoint(0.3, 1, 0), 1.0, &t);
    // The foot is at x = 0.3, and 0.3 / 2 = 0.15.
    EXPECT_NEAR(t, 0.15, 1e-15);
    ASSERT_TRUE(kya.CalcLocalClosestPointByBezier(1e-9, ON_3dPoint(1.7, -1, 0), 0.0, &t));
    EXPECT_NEAR(t, 0.85, 1e-9);
    ASSERT_TRUE(kya.CalcLocalClosestPointByBezier(1e-9, ON_3dPoint(7, -1, 0), 0.0, &t));
    EXPECT_EQ(t, 1.0);

    // Bent at the middle: t = 0.5 starts the second segment.
    ON_3dPoint bent[3] = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)};
    ON_NurbsCurve corner;
    ASSERT_TRUE(corner.CreateClampedUniformNurbs(3, 2, 3, bent));
    KyaNurbsCurve elbow(1e-6, corner, 1.0);
    EXPECT_EQ(elbow.GetPointByPolyline(0.5, &tangent), ON_3dPoint(1, 0, 0));
    EXPECT_EQ(tangent, ON_3dVector(0, 1, 0));
    EXPECT_EQ(elbow.GetPointByPolyline(0.0, &tangent), ON_3dPoint(0, 0, 0));
    EXPECT_EQ(tangent, ON_3dVector(1, 0, 0));
    // No segment starts at the last point, so the tangent there is that of the segment ending at
    // it.
    EXPECT_EQ(elbow.GetPointByPolyline(1.0, &tangent), ON_3dPoint(1, 1, 0));
    EXPECT_EQ(tangent, ON_3dVector(0, 1, 0));
}

TEST(KyaNurbsCurve, ZeroLengthCurve)
{
    ON_3dPoint p(1, 2, 3);
    ON_3dPoint pts[2] = {p, p};
    ON_NurbsCurve point;
    ASSERT_TRUE(point.CreateClampedUniformNurbs(3, 2, 2, pts));
    KyaNurbsCurve kya(1e-3, point, 1.0);
    // A curve without length still gets two points and the parameters 0 and 1, so code that
    // expects a segment keeps working.
    ASSERT_EQ(kya.GetPolyline().size(), 2u);
    EXPECT_EQ(kya.GetPolyline()[0], p);
    EXPECT_EQ(kya.GetPolyline()[1], p);
    // The 7 shows that old contents are replaced and not added to.
    std::vector<double> params{7.0};
    kya.GetPolylineParam(params);
    EXPECT_EQ(params, (std::vector<double>{0.0, 1.0}));
    double length = -1.0, t = -1.0;
    ASSERT_TRUE(kya.GetLength(&length));
    EXPECT_EQ(length, 0.0);
    kya.CalcLocalClosestPointByPolyline(ON_3dPoint(4, 4, 4), 0.9, &t);
    // Every parameter is equally near on such a curve. The answer is the middle one, whatever the
    // seed, with no division by the zero length.
    EXPECT_EQ(t, 0.5);
    ASSERT_TRUE(kya.CalcLocalClosestPointByBezier(1e-6, ON_3dPoint(4, 4, 4), 0.9, &t));
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(kya.GetPointByBezier(0.7), p);
    EXPECT_TRUE(kya.IsSameGeometry(KyaNurbsCurve(kya)));
    EXPECT_TRUE(kya.Reverse());
    EXPECT_EQ(kya.GetPolyline()[1], p);
}

TEST(KyaNurbsCurve, WithoutCachesAnswersFromTheNurbsData)
{
    // Made by the class's create function, as when read from a file.
    std::unique_ptr<ON_Object> object(KyaNurbsCurve::m_KyaNurbsCurve_class_rtti.Create());
    KyaNurbsCurve* kya = KyaNurbsCurve::Cast(object.get());
    ASSERT_NE(kya, nullptr);
    // Without data the tolerance is 1 and the polyline is empty.
    EXPECT_EQ(kya->GetDistTole(), 1.0);
    EXPECT_TRUE(kya->GetPolyline().empty());
    double t = -1.0;
    // Still reports success, with the middle parameter, so callers must not take true as a sign
    // that the curve has data.
    EXPECT_TRUE(kya->CalcLocalClosestPointByBezier(1e-3, ON_3dPoint(1, 1, 1), 0.2, &t));
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(kya->GetPointByBezier(0.3), ON_3dPoint(0, 0, 0));
    EXPECT_FALSE(kya->IsClosed());
    // Without caches there is nothing to compare, so the curve does not even match itself.
    EXPECT_FALSE(kya->IsSameGeometry(*kya));
    EXPECT_TRUE(kya->SetStartPoint(ON_3dPoint(1, 1, 1)));

    // NURBS data read through an archive: caches at the curve's own tolerance.
    ON_ArcCurve circle(ON_Circle(ON_Plane::World_xy, 400.0));
    KyaNurbsCurve source(1e-3, circle, 1.0);
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ASSERT_TRUE(ar.WriteObject(source));
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ON_Object* read = nullptr;
    ASSERT_EQ(ar.ReadObject(&read), 1);
    // ReadObject allocates the object and leaves it to the caller, so it is taken into ownership
    // here.
    std::unique_ptr<ON_Object> keep(read);
    KyaNurbsCurve const* back = KyaNurbsCurve::Cast(read);
    ASSERT_NE(back, nullptr);
    // The source was built at 1e-3, but the curve read back has tolerance 1: the tolerance does
    // not travel with the NURBS data.
    EXPECT_EQ(back->GetDistTole(), 1.0);
    ASSERT_GE(back->GetPolyline().size(), 3u);
    EXPECT_TRUE(back->IsClosed());
    double worst = 0.0;
    for (int i = 0; i < 500; ++i)
        worst = std::max(worst, DistanceToPolyline(back->GetPolyline(), circle.PointAt(2 * ON_PI * i / 500)));
    EXPECT_LE(worst, 1.0);
}

TEST(KyaNurbsCurve, RunTimeClassDuplicateCastAndCopy)
{
    const ON_ClassId* byName = ON_ClassId::ClassId("KyaNurbsCurve");
    ASSERT_EQ(byName, &KyaNurbsCurve::m_KyaNurbsCurve_class_rtti);
    // Archives find an object's class by its UUID, so changing it would stop stored curves from
    // being read as this class.
    EXPECT_EQ(ON_ClassId::ClassId(ON_UuidFromString("435E78A7-8052-4e9a-90FF-07DA7C87E689")), byName);
    EXPECT_STREQ(byName->BaseClassName(), "ON_NurbsCurve");
    const ON_ClassId* uv = ON_ClassId::ClassId("KyaNurbsUVCurve");
    ASSERT_EQ(uv, &KyaNurbsUVCurve::m_KyaNurbsUVCurve_class_rtti);
    EXPECT_EQ(ON_ClassId::ClassId(ON_UuidFromString("0C0080AF-DE07-40bd-BFEC-DBC46267EFB2")), uv);
    EXPECT_TRUE(uv->IsDerivedFrom(byName));

    KyaNurbsCurve kya(1e-3, ON_ArcCurve(ON_Circle(ON_Plane::World_xy, 2.0)), 1.0);
    ON_NurbsCurve plain;
    // A base class object is not a derived one, so the cast gives null; a null pointer also gives
    // null.
    EXPECT_EQ(KyaNurbsCurve::Cast(static_cast<ON_Object*>(&plain)), nullptr);
    EXPECT_EQ(KyaNurbsCurve::Cast(static_cast<ON_Object const*>(nullptr)), nullptr);
    EXPECT_EQ(KyaNurbsCurve::Cast(static_cast<ON_Object*>(&kya)), &kya);

    // Duplicated through the base class, so the virtual call must bring back the full type with
    // its caches.
    std::unique_ptr<ON_Object> dup(static_cast<ON_Object const&>(kya).Duplicate());
    KyaNurbsCurve* typed = KyaNurbsCurve::Cast(dup.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetPolyline(), kya.GetPolyline());
    EXPECT_EQ(typed->GetPointByBezier(0.3), kya.GetPointByBezier(0.3));

    // CopyFrom through the class's copy function; another kind is refused.
    KyaNurbsCurve target;
    EXPECT_TRUE(target.CopyFrom(&kya));
    EXPECT_EQ(target.GetDistTole(), kya.GetDistTole());
    EXPECT_EQ(target.GetPointByBezier(0.6), kya.GetPointByBezier(0.6));
    EXPECT_FALSE(target.CopyFrom(&plain));
    // A refused copy leaves the target as it was.
    EXPECT_EQ(target.GetPolyline(), kya.GetPolyline());

    // The copy owns its pieces: the source's tree may go.
    static_cast<ON_Object&>(kya).DestroyRuntimeCache();
    kya.SetCV(0, ON_3dPoint(50, 50, 50));
    // The source's first control point has moved away, yet the copy still starts at (2, 0, 0).
    EXPECT_EQ(target.GetPointByBezier(0.0), ON_3dPoint(2, 0, 0));
    // The moved control point shapes only the first quarter of the circle, so the middle is
    // unaffected.
    EXPECT_EQ(kya.GetPointByBezier(0.5).DistanceTo(target.GetPointByBezier(0.5)), 0.0);
}

TEST(KyaNurbsCurve, UVCurve)
{
    // Three points with two parameters: the counts must match.
    EXPECT_THROW(KyaNurbsUVCurve(1e-3, {ON_2dPoint(0, 0), ON_2dPoint(1, 0), ON_2dPoint(1, 1)}, {0.0, 1.0}),
                 std::domain_error);
    KyaNurbsUVCurve uv(1e-3, {ON_2dPoint(0, 0), ON_2dPoint(3, 0), ON_2dPoint(3, 4)}, {10.0, 11.0, 12.0});
    // UV points are stored as 3D points with z = 0.
    EXPECT_EQ(uv.GetPolyline(),
              (std::vector<ON_3dPoint>{ON_3dPoint(0, 0, 0), ON_3dPoint(3, 0, 0), ON_3dPoint(3, 4, 0)}));
    double length = 0.0;
    ASSERT_TRUE(uv.GetLength(&length));
    EXPECT_EQ(length, 7.0);
    EXPECT_EQ(uv.Degree(), 1);
    EXPECT_EQ(uv.CVCount(), 3);
    EXPECT_EQ(uv.PointAtEnd(), ON_3dPoint(3, 4, 0));
    // The segments are 3 and 4 long, so 5/7 of the total 7 is 3 along x and then 2 up y.
    EXPECT_EQ(uv.GetPointByBezier(5.0 / 7.0), ON_3dPoint(3, 2, 0));
    EXPECT_FALSE(uv.IsClosed());

    std::unique_ptr<KyaNurbsUVCurve> dup(uv.Duplicate());
    EXPECT_EQ(dup->GetParams(), uv.GetParams());
    EXPECT_EQ(dup->GetPolyline(), uv.GetPolyline());
    KyaNurbsUVCurve copy;
    EXPECT_TRUE(copy.CopyFrom(&uv));
    EXPECT_EQ(copy.GetParams(), uv.GetParams());
    KyaNurbsCurve plainKya;
    // A plain curve has no parameters per point to copy, so it is refused, although the UV class
    // derives from it.
    EXPECT_FALSE(copy.CopyFrom(&plainKya));
    EXPECT_EQ(KyaNurbsUVCurve::Cast(static_cast<ON_Object*>(&plainKya)), nullptr);
    EXPECT_EQ(KyaNurbsCurve::Cast(static_cast<ON_Object*>(&uv)), &uv);

    ASSERT_TRUE(copy.Reverse());
    // The parameters turn round with the points, so each point keeps its own value and the list
    // now falls.
    EXPECT_EQ(copy.GetParams(), (std::vector<double>{12.0, 11.0, 10.0}));
    EXPECT_EQ(copy.GetPolyline().front(), ON_3dPoint(3, 4, 0));
    // The reversed curve starts at (3, 4), and 2/7 of 7 is 2 down the longer segment.
    EXPECT_EQ(copy.GetPointByPolyline(2.0 / 7.0), ON_3dPoint(3, 2, 0));
    EXPECT_EQ(copy.PointAtStart(), ON_3dPoint(3, 4, 0));

    KyaNurbsUVCurve point(1e-3, {ON_2dPoint(2, 2), ON_2dPoint(2, 2), ON_2dPoint(2, 2)}, {0.0, 0.5, 1.0});
    // Coincident points collapse to a start and an end. The first and last parameters stay and the
    // middle 0.5 is dropped.
    EXPECT_EQ(point.GetParams(), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(point.GetPolyline().size(), 2u);
    ASSERT_TRUE(point.GetLength(&length));
    EXPECT_EQ(length, 0.0);
}
