/*
 * Checks nearest-point searches on curves and surfaces, which descend a tree of boxes and solve in
 * its leaves. Results are held against dense sampling and, for circles, spheres and cylinders,
 * against exact formulas. Some searches start at a leaf and have to step to a neighbour, also
 * across the seam of a closed shape. The last part runs the search template alone on two
 * artificial trees, whose leaves have trivially known answers. Throughout, a bound passed to a
 * search limits what counts as found, and a failed search must leave the parameter untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../src/TreeNearestPointSearch.h"
#include "DenseSearch.h"
#include "kygeometry/CurveNearestPoint.h"
#include "kygeometry/CurveTree.h"
#include "kygeometry/SurfaceNearestPoint.h"
#include "kygeometry/SurfaceTree.h"
#include "kytest/TestData.h"

namespace {

struct NamedCurve {
    std::string name;
    std::unique_ptr<ON_NurbsCurve> curve;
    // Set for the analytic circles only; curves read from a file have no exact distance to compare
    // with.
    std::optional<ON_Circle> circle;
};

// The circles are present in any case. Curves from the sample model join them when it is found, so
// the number of curves tested can vary.
std::vector<NamedCurve> TestCurves()
{
    std::vector<NamedCurve> curves;
    // One circle lies in the xy plane at the origin, the other is tilted, shifted and 25 times as
    // large, so that neither axis alignment nor size can hide an error.
    for (ON_Circle const& c :
         {ON_Circle(ON_Plane::World_xy, 1.0), ON_Circle(ON_Plane(ON_3dPoint(4, -2, 7), ON_3dVector(1, 2, 3)), 25.0)}) {
        auto nc = std::make_unique<ON_NurbsCurve>();
        EXPECT_TRUE(c.GetNurbForm(*nc));
        curves.push_back({"circle r " + std::to_string(c.Radius()), std::move(nc), c});
    }
    if (auto file = KyTest::FindTestData("3dm/V7/v7_my_curves.3dm")) {
        ONX_Model model;
        EXPECT_TRUE(model.Read(file->c_str()));
        for (int i = 0; i < model.m_object_table.Count(); ++i)
            if (ON_Curve const* c = ON_Curve::Cast(model.m_object_table[i].m_object)) {
                auto nc = std::make_unique<ON_NurbsCurve>();
                EXPECT_TRUE(c->GetNurbForm(*nc));
                curves.push_back({"file curve " + std::to_string(i), std::move(nc), std::nullopt});
            }
    }
    return curves;
}

// Splits the offset into a height z along the unit normal and a radius rho within the plane; the
// distance is the hypotenuse of rho minus the circle's radius and z. For the unit circle and the
// point (4, 0, 4) this is hypot(3, 4) = 5. At the centre it gives the radius.
double ExactCircleDistance(ON_Circle const& c, ON_3dPoint const& p)
{
    const ON_3dVector r = p - c.Center();
    const double z = r * c.Normal();
    const double rho = (r - z * c.Normal()).Length();
    return std::hypot(rho - c.Radius(), z);
}

ON_3dPoint RandomPointIn(ON_BoundingBox box, std::mt19937& rng)
{
    // The box, passed by value, grows by a tenth of its diagonal on both sides, so some queries
    // fall outside it. An axis of no extent stays flat: queries for a circle in the xy plane lie
    // in that plane.
    const ON_3dVector grow = 0.1 * box.Diagonal();
    box.m_min -= grow, box.m_max += grow;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    return ON_3dPoint(box.m_min.x + u(rng) * (box.m_max.x - box.m_min.x),
                      box.m_min.y + u(rng) * (box.m_max.y - box.m_min.y),
                      box.m_min.z + u(rng) * (box.m_max.z - box.m_min.z));
}

}  // namespace

TEST(CurveNearestPoint, AgreesWithDenseSamplingAndExactCircles)
{
    std::mt19937 rng(7);
    for (auto& [name, curve, circle] : TestCurves()) {
        // Relative to the curve's size; the same value refines the tree and serves the search and
        // the comparisons.
        const double tol = 1e-4 * curve->BoundingBox().Diagonal().Length();
        ASSERT_TRUE(Ky::CreateCurveTree(tol, *curve, 1.0)) << name;
        ON_CurveTreeNode const* root = curve->CurveTree()->Root();
        for (int q = 0; q < 30; ++q) {
            const ON_3dPoint p = RandomPointIn(curve->BoundingBox(), rng);
            double t = -1.0, distance = -1.0;
            ASSERT_TRUE(Ky::CalcNearestPointOnCurve(tol, p, root, t, distance, nullptr, 1e12)) << name;
            const double actual = curve->PointAt(t).DistanceTo(p);
            // The reported distance and the distance measured at the returned parameter must
            // agree, as either could be wrong alone.
            EXPECT_NEAR(distance, actual, tol) << name;
            // One-sided on purpose: the samples can miss the true nearest point, so a search
            // result that beats them is no error.
            EXPECT_LE(actual, KyTest::NearestOnCurve(*curve, p) + tol) << name << " query " << q;
            if (circle) {
                EXPECT_NEAR(actual, ExactCircleDistance(*circle, p), tol) << name << " query " << q;
            }
            // A bound below the true distance finds nothing and leaves t alone.
            double kept = 42.0, bound = -1.0;
            // The result may exceed the true distance by up to tol, so subtracting 2 * tol puts
            // the bound at least one tol below the truth.
            EXPECT_FALSE(Ky::CalcNearestPointOnCurve(tol, p, root, kept, bound, nullptr, actual - 2 * tol)) << name;
            EXPECT_EQ(kept, 42.0);
        }
        // A point on the curve ends at once below the tolerance.
        double t = 0.0, distance = 0.0;
        const ON_3dPoint on = curve->PointAt(curve->Domain().ParameterAt(0.37));
        ASSERT_TRUE(Ky::CalcNearestPointOnCurve(tol, on, root, t, distance, nullptr, 1e12));
        EXPECT_LT(distance, tol) << name;
    }
}

TEST(CurveNearestPoint, CrossesTheSeamOfAClosedCurve)
{
    ON_NurbsCurve circle;
    ASSERT_TRUE(ON_Circle(ON_Plane::World_xy, 10.0).GetNurbForm(circle));
    const double tol = 1e-4;
    ASSERT_TRUE(Ky::CreateCurveTree(tol, circle, 1.0));
    ON_CurveTreeNode const* root = circle.CurveTree()->Root();
    // Starting at a leaf instead of the root makes the search depend on its steps to neighbours.
    ON_CurveTreeNode const* first = root->FirstLeaf();
    // Just before the seam at (10, 0, 0): nearest in the last leaf, reached from the first.
    const ON_3dPoint p(11.0, -0.01, 0.0);
    const double exact = ExactCircleDistance(ON_Circle(ON_Plane::World_xy, 10.0), p);
    double t = 0.0, distance = 0.0;
    ASSERT_TRUE(Ky::CalcNearestPointOnCurve(tol, p, first, t, distance, nullptr, 1e12));
    EXPECT_NEAR(distance, exact, tol);
    // Being beyond the start of the last leaf's domain proves that the seam was crossed; the
    // distance alone would hardly show it.
    EXPECT_GT(t, root->LastLeaf()->m_domain.Min());
    // Without the seam the search stays at the start of the first leaf.
    Ky::KyaNeighborCurveNodeFinder finder(tol, root);
    // With the step over the border disabled the nearest reachable point is the seam itself, (10,
    // 0, 0), at a distance of about 1.00005 instead of 1.0000045. The check below therefore needs
    // a margin as small as 1e-6.
    finder.SerchOverBorder(false);
    ASSERT_TRUE(Ky::CalcNearestPointOnCurve(tol, p, first, t, distance, &finder, 1e12));
    EXPECT_EQ(t, root->m_domain.Min());
    EXPECT_GT(distance, exact + 1e-6);
    // Inside the curve the search walks from leaf to leaf.
    const ON_3dPoint far(-11.0, 0.5, 0.0);
    // The target is on the far side of the circle from the first leaf, so a single step to a
    // neighbour cannot reach it.
    ASSERT_TRUE(Ky::CalcNearestPointOnCurve(tol, far, first, t, distance, nullptr, 1e12));
    EXPECT_NEAR(circle.PointAt(t).DistanceTo(far), std::hypot(11.0, 0.5) - 10.0, tol);
}

TEST(CurveNearestPoint, LinierBezierSnapsToItsEnds)
{
    // A nearly straight quadratic from x = 0 to x = 2 for which x(t) = 2t. Expected parameters can
    // thus be read off the query's x.
    boost::container::small_vector<ON_4dPoint, 32> cvs{ON_4dPoint(0, 0, 0, 1), ON_4dPoint(1, 0.01, 0, 1),
                                                       ON_4dPoint(2, 0, 0, 1)};
    double t = 0.5;
    ON_3dPoint nearest;
    ASSERT_TRUE(Ky::CalcNearestPointOnLinierBezierCurve(1e-9, ON_3dPoint(5, 1, 0), cvs, t, nearest));
    // The query at x = 5 lies beyond the end, so the parameter must be exactly 1 and the point
    // exactly the last control point. The start value 0.5 differs from the result, so an untouched
    // t would be noticed.
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(nearest, ON_3dPoint(2, 0, 0));
    t = 0.5;
    ASSERT_TRUE(Ky::CalcNearestPointOnLinierBezierCurve(1e-9, ON_3dPoint(-1, 1, 0), cvs, t, nearest));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(nearest, ON_3dPoint(0, 0, 0));
    t = 0.1;
    ASSERT_TRUE(Ky::CalcNearestPointOnLinierBezierCurve(1e-12, ON_3dPoint(1.5, 1, 0), cvs, t, nearest));
    // x = 1.5 is reached at t = 0.75. This is the place measured along the chord between the ends;
    // the slight bend of the curve is not accounted for.
    EXPECT_NEAR(t, 0.75, 1e-4);
    // The same curve with all weights 2 gives the same parameter.
    boost::container::small_vector<ON_4dPoint, 32> weighted;
    // Homogeneous points: coordinates and weight are doubled together, so the position after
    // dividing by the weight is unchanged.
    for (ON_4dPoint const& p : cvs) weighted.emplace_back(2 * p.x, 2 * p.y, 2 * p.z, 2.0);
    double tw = 0.1;
    ASSERT_TRUE(Ky::CalcNearestPointOnLinierBezierCurve(1e-12, ON_3dPoint(1.5, 1, 0), weighted, tw, nearest));
    EXPECT_NEAR(tw, t, 1e-12);
    // No chord: nothing to do.
    boost::container::small_vector<ON_4dPoint, 32> loop{ON_4dPoint(0, 0, 0, 1), ON_4dPoint(1, 0, 0, 1),
                                                        ON_4dPoint(0, 0, 0, 1)};
    // The first and last points coincide, so there is no direction to project onto, and the call
    // must return false.
    EXPECT_FALSE(Ky::CalcNearestPointOnLinierBezierCurve(1e-9, ON_3dPoint(1, 1, 0), loop, t, nearest));
}

namespace {

struct NamedSurface {
    std::string name;
    std::unique_ptr<ON_NurbsSurface> surface;
    // The exact distance for the analytic ones.
    std::function<double(ON_3dPoint const&)> exact;
};

// Sphere and cylinder come with an exact distance. From the sample model at most two surfaces
// closed in both directions and two closed in just one are added; they have none and are compared
// with the dense search alone.
std::vector<NamedSurface> TestSurfaces()
{
    std::vector<NamedSurface> surfaces;
    const ON_Sphere sphere(ON_3dPoint(1, 2, 3), 4.0);
    auto s = std::make_unique<ON_NurbsSurface>();
    EXPECT_TRUE(sphere.GetNurbForm(*s));
    // The absolute value makes the formula hold for points inside the sphere as well.
    surfaces.push_back({"sphere", std::move(s), [sphere](ON_3dPoint const& p) {
                            return std::abs(p.DistanceTo(sphere.Center()) - sphere.Radius());
                        }});
    const ON_Cylinder cylinder(ON_Circle(ON_Plane::World_xy, 2.0), 5.0);
    auto c = std::make_unique<ON_NurbsSurface>();
    EXPECT_TRUE(cylinder.GetNurbForm(*c));
    surfaces.push_back({"cylinder", std::move(c), [](ON_3dPoint const& p) {
                            // The cylinder is an open wall from z = 0 to z = 5 without caps.
                            // `below` is the distance past the nearer rim, or 0 between the rims.
                            // For (5, 0, 9) the parts are 3 and 4, so the distance is 5; on the
                            // axis at mid-height it is 2.
                            const double radial = std::hypot(p.x, p.y) - 2.0;
                            const double below = std::max({-p.z, p.z - 5.0, 0.0});
                            return std::hypot(radial, below);
                        }});
    if (auto file = KyTest::FindTestData("3dm/samples/gearbox-v4.3dm")) {
        ONX_Model model;
        EXPECT_TRUE(model.Read(file->c_str()));
        int tori = 0, shafts = 0;
        for (int i = 0; i < model.m_object_table.Count(); ++i)
            if (ON_Brep const* brep = ON_Brep::Cast(model.m_object_table[i].m_object))
                for (int f = 0; f < brep->m_S.Count(); ++f) {
                    auto nurbs = std::make_unique<ON_NurbsSurface>();
                    if (!brep->m_S[f] || !brep->m_S[f]->GetNurbForm(*nurbs)) continue;
                    const bool cu = nurbs->IsClosed(0), cv = nurbs->IsClosed(1);
                    // The limits keep the test short, as each surface is also searched densely for
                    // each query.
                    if (cu && cv && tori < 2)
                        surfaces.push_back({"gearbox torus " + std::to_string(i) + "/" + std::to_string(f),
                                            std::move(nurbs), nullptr}),
                            ++tori;
                    else if (cu != cv && shafts < 2)
                        surfaces.push_back({"gearbox shaft " + std::to_string(i) + "/" + std::to_string(f),
                                            std::move(nurbs), nullptr}),
                            ++shafts;
                }
        EXPECT_EQ(tori, 2);
        EXPECT_EQ(shafts, 2);
    }
    return surfaces;
}

// Parameters and coordinates coincide on this patch: (u, v) maps to (u, v, 0), so expected
// parameters can be written down directly.
ON_NurbsSurface UnitSquare()
{
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    s.SetCV(0, 0, ON_3dPoint(0, 0, 0)), s.SetCV(1, 0, ON_3dPoint(1, 0, 0));
    s.SetCV(0, 1, ON_3dPoint(0, 1, 0)), s.SetCV(1, 1, ON_3dPoint(1, 1, 0));
    for (int dir = 0; dir < 2; ++dir) s.SetKnot(dir, 0, 0.0), s.SetKnot(dir, 1, 1.0);
    return s;
}

}  // namespace

TEST(SurfaceNearestPoint, AgreesWithDenseSearchAndExactShapes)
{
    std::mt19937 rng(11);
    for (auto& [name, surface, exact] : TestSurfaces()) {
        const double tol = 3e-4 * surface->BoundingBox().Diagonal().Length();
        // No factory is needed for searching: the tree is built with a null one.
        ASSERT_TRUE(Ky::CreateSurfaceTree(tol, *surface, nullptr)) << name;
        ON_SurfaceTreeNode const* root = surface->SurfaceTree()->Root();
        for (int q = 0; q < 12; ++q) {
            const ON_3dPoint p = RandomPointIn(surface->BoundingBox(), rng);
            ON_2dPoint uv;
            double distance = -1.0;
            ASSERT_TRUE(Ky::CalcNearestPointOnSurface(tol, p, root, uv, distance, nullptr, 1e12)) << name;
            const double actual = surface->PointAt(uv.x, uv.y).DistanceTo(p);
            EXPECT_NEAR(distance, actual, tol) << name;
            // As with the curves, the comparison is one-sided, since the dense search yields an
            // upper limit for the true distance.
            EXPECT_LE(actual, KyTest::NearestOnSurface(*surface, p, nullptr, 60) + tol) << name << " query " << q;
            if (exact) {
                EXPECT_NEAR(actual, exact(p), tol) << name << " query " << q;
            }
            ON_2dPoint kept(7, 7);
            double bound = 0.0;
            // Two tolerances below the distance found, the search must fail and leave both
            // parameters at 7.
            EXPECT_FALSE(Ky::CalcNearestPointOnSurface(tol, p, root, kept, bound, nullptr, actual - 2 * tol)) << name;
            EXPECT_EQ(kept, ON_2dPoint(7, 7));
        }
    }
}

TEST(SurfaceNearestPoint, SeamsAndPolesOfASphere)
{
    ON_NurbsSurface sphere;
    const double r = 3.0;
    ASSERT_TRUE(ON_Sphere(ON_3dPoint(0, 0, 0), r).GetNurbForm(sphere));
    const double tol = 1e-3;
    ASSERT_TRUE(Ky::CreateSurfaceTree(tol, sphere, nullptr));
    ON_SurfaceTreeNode const* root = sphere.SurfaceTree()->Root();
    const ON_Interval du = sphere.Domain(0), dv = sphere.Domain(1);
    // Above the poles, and just either side of the seam (at u = 0, the +x side).
    for (ON_3dPoint p : {ON_3dPoint(0, 0, 5), ON_3dPoint(0, 0, -4), ON_3dPoint(4, 1e-5, 0.5), ON_3dPoint(4, -1e-5, 0.5),
                         ON_3dPoint(0.01, 0.02, 3.5)}) {
        ON_2dPoint uv;
        double distance = 0.0;
        ASSERT_TRUE(Ky::CalcNearestPointOnSurface(tol, p, root, uv, distance, nullptr, 1e12));
        // Only distances are compared. Above a pole any u gives the same point, and at the seam
        // both ends of the u range do, so the parameters are not unique.
        EXPECT_NEAR(sphere.PointAt(uv.x, uv.y).DistanceTo(p), std::abs(p.DistanceTo(ON_3dPoint(0, 0, 0)) - r), tol)
            << p.x << " " << p.y << " " << p.z;
    }
    // From the leaf at the seam's start, a point just before the seam is found across it.
    ON_SurfaceTreeNode const* start = Ky::FindLeafNodeInUV(ON_2dPoint(du.Min(), dv.Mid() + 0.01 * dv.Length()), root);
    ASSERT_TRUE(start);
    // A point outside the sphere at an angle of -0.05 around the axis, just before the seam. The
    // search starts on the other side of it, so the neighbour has to be looked for at the far end
    // of the u range.
    const ON_3dPoint across = ON_3dPoint(4 * std::cos(-0.05), 4 * std::sin(-0.05), 0.3);
    const double exact = std::abs(across.DistanceTo(ON_3dPoint(0, 0, 0)) - r);
    ON_2dPoint uv;
    double distance = 0.0;
    ASSERT_TRUE(Ky::CalcNearestPointOnSurface(tol, across, start, uv, distance, nullptr, 1e12));
    EXPECT_NEAR(sphere.PointAt(uv.x, uv.y).DistanceTo(across), exact, tol);
    // Beyond the middle of the u range means that the point was reached across the seam and not by
    // stopping at u's start.
    EXPECT_GT(uv.x, du.Mid());
    Ky::KyaNeighborSurfaceNodeFinder finder(tol, root);
    finder.SerchOverBorder(false);
    ASSERT_TRUE(Ky::CalcNearestPointOnSurface(tol, across, start, uv, distance, &finder, 1e12));
    // Without the step over the border the best that can be reached is the start of the u range,
    // hence the exact comparison and the larger distance.
    EXPECT_EQ(uv.x, du.Min());
    EXPECT_GT(distance, exact + 1e-6);
}

TEST(SurfaceNearestPoint, LeafCornersSidesAndInside)
{
    ON_NurbsSurface square = UnitSquare();
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-6, square, nullptr));
    ON_SurfaceTreeNode const* root = square.SurfaceTree()->Root();
    // The square must stay one flat leaf, so that the cases below exercise the solution within a
    // leaf and not the walk through the tree.
    ASSERT_TRUE(root->IsLeaf());
    ASSERT_EQ(root->m_flat, 1);
    struct Case {
        ON_3dPoint p;
        ON_2dPoint uv;
    };
    // Four points beyond the corners, four beyond the sides and one above the inside. Outside
    // coordinates are clamped to the nearer limit: (4, 0.75) gives (1, 0.75). Heights on both
    // sides of the plane must not affect the parameters.
    const Case cases[] = {
        {ON_3dPoint(-1, -1, 1), ON_2dPoint(0, 0)},       {ON_3dPoint(2, -1, 1), ON_2dPoint(1, 0)},
        {ON_3dPoint(2, 3, -1), ON_2dPoint(1, 1)},        {ON_3dPoint(-2, 3, 1), ON_2dPoint(0, 1)},
        {ON_3dPoint(-1, 0.5, 1), ON_2dPoint(0, 0.5)},    {ON_3dPoint(0.25, -3, 1), ON_2dPoint(0.25, 0)},
        {ON_3dPoint(4, 0.75, 1), ON_2dPoint(1, 0.75)},   {ON_3dPoint(0.6, 9, 1), ON_2dPoint(0.6, 1)},
        {ON_3dPoint(0.3, 0.6, 2), ON_2dPoint(0.3, 0.6)},
    };
    for (Case const& c : cases) {
        ON_2dPoint uv;
        double distance = 0.0;
        ASSERT_TRUE(Ky::CalcNearestPointOnSurface(1e-6, c.p, root, uv, distance, nullptr, 1e12));
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-6) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(distance, square.PointAt(c.uv.x, c.uv.y).DistanceTo(c.p), 1e-9);
    }
    // A point far off the leaf's plane beyond the bound is rejected before any search.
    ON_2dPoint uv(5, 5);
    double distance = 0.0;
    // The point is 3 above the plane and the bound is 2.5, so nothing on the square can qualify.
    EXPECT_FALSE(Ky::CalcNearestPointOnSurface(1e-6, ON_3dPoint(0.5, 0.5, 3), root, uv, distance, nullptr, 2.5));
    EXPECT_EQ(uv, ON_2dPoint(5, 5));
}

TEST(CurveNearestPoint, WideSearchOutgrowsTheRing)
{
    // From the centre every leaf of a finely refined circle stays a candidate: more than the level-by-level
    // walk's ring holds, and every one of them kept by the depth-first walk.
    ON_NurbsCurve circle;
    ASSERT_TRUE(ON_Circle(ON_Plane::World_xy, 1.0).GetNurbForm(circle));
    ASSERT_TRUE(Ky::CreateCurveTree(1e-8, circle, 1.0));
    // Makes sure that the tree is large enough for the purpose of the test; with fewer leaves it
    // could pass without filling the ring.
    ASSERT_GT(circle.CurveTree()->LeafCount(), 15000);
    double t = 0.0, distance = 0.0;
    ASSERT_TRUE(
        Ky::CalcNearestPointOnCurve(1e-8, ON_3dPoint(0, 0, 0), circle.CurveTree()->Root(), t, distance, nullptr, 1e12));
    // All points of the circle are equally near, so only the distance is checked; the parameter
    // may be any.
    EXPECT_NEAR(distance, 1.0, 1e-8);
    EXPECT_NEAR(circle.PointAt(t).DistanceTo(ON_3dPoint(0, 0, 0)), 1.0, 1e-8);
}

namespace {

// A tree of boxes on the x axis for the search itself: each chain node [0, w] halves into the chain node
// [0, w/2] and the leaf [w/2, w]; a leaf's nearest point is the nearest point of its box.
struct AxisNode {
    // These three members are what the node types here have in common: a box, the way up and two
    // ways down. Both children are null in a leaf.
    ON_BoundingBox m_bbox;
    AxisNode* m_parent = nullptr;
    AxisNode* m_down[2] = {nullptr, nullptr};
};

// Tells the search how to treat AxisNode: which types to use, how to solve a leaf, how to turn a
// leaf's parameter into the root's and where to go when a solution points outside.
struct AxisTreeKind {
    using Node = AxisNode;
    using Param = double;
    using Local = double;
    struct Finder {};

    static bool SolveLeaf(double, ON_3dPoint const& point, Node const* leaf, double& x, double& distance, double bound)
    {
        // Clamping gives the nearest point of an interval: for the box [0.5, 1] a query at 3 gives
        // 1 and one at 0.7 stays 0.7.
        x = std::clamp(point.x, leaf->m_bbox.m_min.x, leaf->m_bbox.m_max.x);
        distance = point.DistanceTo(ON_3dPoint(x, 0, 0));
        // A distance equal to the bound still counts here. The outputs are written before this
        // test, so they change even when it returns false.
        return distance <= bound;
    }
    // Leaves already work in the root's coordinate, so nothing has to be converted.
    static double ToRoot(Node const*, double x) { return x; }
    // No neighbours: leaves can be reached only by descending from the root.
    static Node const* Neighbour(Finder const&, Node const*, double) { return nullptr; }
};

// Returns the owning list with the root in front; the nodes point at each other with raw pointers,
// so the list must outlive their use. A depth of 40 gives 81 nodes, as each level adds two.
std::vector<std::unique_ptr<AxisNode>> AxisChain(int depth)
{
    std::vector<std::unique_ptr<AxisNode>> nodes;
    nodes.push_back(std::make_unique<AxisNode>());
    nodes.back()->m_bbox = ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    AxisNode* chain = nodes.back().get();
    for (int k = 1; k <= depth; ++k) {
        // Powers of two are exact in a double even at depth 80, so the boxes of two children meet
        // without gap or overlap.
        const double w = std::ldexp(1.0, -k);
        for (int i = 0; i < 2; ++i) {
            nodes.push_back(std::make_unique<AxisNode>());
            nodes.back()->m_bbox = ON_BoundingBox(ON_3dPoint(i * w, 0, 0), ON_3dPoint((i + 1) * w, 0, 0));
            nodes.back()->m_parent = chain;
            chain->m_down[i] = nodes.back().get();
        }
        // Only the lower half is divided further. The upper half remains a leaf, as does the lower
        // half of the last level.
        chain = chain->m_down[0];
    }
    return nodes;
}

}  // namespace

TEST(TreeNearestPointSearch, TreesTooDeepToNumberWalkLevelByLevel)
{
    // Below a depth the depth-first walk cannot number its paths and walks level by level instead: the
    // same nearest leaves either way.
    for (int depth : {40, 80}) {
        const auto nodes = AxisChain(depth);
        struct Query {
            double x, nearest;
        };
        // The queries lie just below the axis range, in the first leaf, above the range and near
        // the bottom of the chain. For the last one, x = 3 * 2^-depth falls in the middle of the
        // leaf [2, 4] * 2^-depth on the level before the last.
        for (Query const& q : {Query{-1e-30, 0.0}, Query{0.7, 0.7}, Query{3.0, 1.0},
                               Query{std::ldexp(3.0, -depth), std::ldexp(3.0, -depth)}}) {
            Ky::detail::TreeNearestPointSearch<AxisTreeKind> search(0.0, ON_3dPoint(q.x, 0, 0), 1e12);
            double x = -1.0, distance = -1.0;
            ASSERT_TRUE(search.Run(nodes.front().get(), AxisTreeKind::Finder{}, x, distance)) << depth << " " << q.x;
            EXPECT_EQ(x, q.nearest) << depth << " " << q.x;
            // Exact equality is intended, since the points lie on the axis and no rounding is
            // expected on the way.
            EXPECT_EQ(distance, std::abs(q.x - q.nearest)) << depth << " " << q.x;
        }
    }
}

namespace {

// Leaves that each stand for one point inside a loose box; the box of a parent is the union of its children's.
// Boxes overlap widely, so the walk's first leaf is often not the nearest.
struct PointNode {
    // Must contain `point`. The distance to the box is then never larger than that to the point,
    // and dropping a box beyond the best distance cannot lose the nearest leaf.
    ON_BoundingBox m_bbox;
    ON_3dPoint point;
    PointNode* m_parent = nullptr;
    PointNode* m_down[2] = {nullptr, nullptr};
};

struct PointTreeKind {
    using Node = PointNode;
    using Param = ON_3dPoint;
    using Local = ON_3dPoint;
    struct Finder {};

    // Takes the leaf's point as it is. Unlike in AxisTreeKind a distance equal to the bound is
    // refused.
    static bool SolveLeaf(double, ON_3dPoint const& p, Node const* leaf, ON_3dPoint& at, double& distance, double bound)
    {
        at = leaf->point;
        distance = p.DistanceTo(at);
        return distance < bound;
    }
    static ON_3dPoint ToRoot(Node const*, ON_3dPoint const& at) { return at; }
    static Node const* Neighbour(Finder const&, Node const*, ON_3dPoint const&) { return nullptr; }
};

// Divides the leaves at the median along the longest side of their common box until one is left,
// and returns the root. The list must not be empty. It is taken by value because the partition
// reorders it. New inner nodes go into `store`, which owns them.
PointNode* BuildPointTree(std::vector<PointNode*> leaves, std::vector<std::unique_ptr<PointNode>>& store)
{
    if (leaves.size() == 1) return leaves.front();
    ON_BoundingBox all;
    for (PointNode const* leaf : leaves) all.Union(leaf->m_bbox);
    const int axis = all.Diagonal().MaximumCoordinateIndex();
    // With two or more leaves neither half is empty, so the recursion ends: 300 leaves split into
    // 150 and 150, later 75 into 37 and 38.
    const auto middle = leaves.begin() + std::ptrdiff_t(leaves.size() / 2);
    // Orders by the points and not by the boxes, so boxes that reach past the median make the two
    // halves overlap.
    std::nth_element(leaves.begin(), middle, leaves.end(),
                     [axis](PointNode const* a, PointNode const* b) { return a->point[axis] < b->point[axis]; });
    store.push_back(std::make_unique<PointNode>());
    // The raw pointer stays valid while the recursion enlarges `store`, as only the owning
    // pointers move and not the nodes.
    PointNode* node = store.back().get();
    node->m_bbox = all;
    node->m_down[0] = BuildPointTree({leaves.begin(), middle}, store);
    node->m_down[1] = BuildPointTree({middle, leaves.end()}, store);
    // The parent is set after both halves are built. The root keeps its null parent.
    for (PointNode* child : node->m_down) child->m_parent = node;
    return node;
}

}  // namespace

TEST(TreeNearestPointSearch, LooseBoxesGiveTheNearestLeafAndItsOwnDistance)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(0.0, 10.0), grow(0.0, 3.0);
    for (int trial = 0; trial < 4; ++trial) {
        std::vector<std::unique_ptr<PointNode>> store;
        std::vector<PointNode*> leaves;
        for (int i = 0; i < 300; ++i) {
            store.push_back(std::make_unique<PointNode>());
            PointNode* leaf = store.back().get();
            // Odd trials put all points into the plane z = 0, even ones spread them in space.
            leaf->point = ON_3dPoint(u(rng), u(rng), trial % 2 ? 0.0 : u(rng));
            // The six margins are drawn independently, up to 3 each, so the point is inside its
            // box but rarely at its centre.
            leaf->m_bbox = ON_BoundingBox(leaf->point - ON_3dVector(grow(rng), grow(rng), grow(rng)),
                                          leaf->point + ON_3dVector(grow(rng), grow(rng), grow(rng)));
            leaves.push_back(leaf);
        }
        PointNode const* root = BuildPointTree(leaves, store);
        for (int q = 0; q < 200; ++q) {
            // Coordinates run from -2 to 12 while the points stay between 0 and 10, so queries
            // also come from outside.
            const ON_3dPoint p(u(rng) * 1.4 - 2.0, u(rng) * 1.4 - 2.0, u(rng) * 1.4 - 2.0);
            PointNode const* nearest = leaves.front();
            // A plain scan over the leaves gives the reference that the tree search must match.
            for (PointNode const* leaf : leaves)
                if (p.DistanceTo(leaf->point) < p.DistanceTo(nearest->point)) nearest = leaf;
            const double exact = p.DistanceTo(nearest->point);
            Ky::detail::TreeNearestPointSearch<PointTreeKind> search(0.0, p, 1e12);
            ON_3dPoint at;
            double distance = -1.0;
            ASSERT_TRUE(search.Run(root, PointTreeKind::Finder{}, at, distance)) << trial << " " << q;
            EXPECT_EQ(at, nearest->point) << trial << " " << q;
            // The distance must belong to the returned leaf. It is computed by the same call on
            // the same points, so it can be compared exactly.
            EXPECT_EQ(distance, exact) << trial << " " << q;
            // Just short of the nearest: nothing, and the bound comes back.
            Ky::detail::TreeNearestPointSearch<PointTreeKind> bounded(0.0, p, exact * (1.0 - 1e-9));
            ON_3dPoint kept(-7, -7, -7);
            EXPECT_FALSE(bounded.Run(root, PointTreeKind::Finder{}, kept, distance)) << trial << " " << q;
            EXPECT_EQ(kept, ON_3dPoint(-7, -7, -7));
            EXPECT_LE(distance, exact * (1.0 - 1e-9));
        }
    }
}
