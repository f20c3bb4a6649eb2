/*
 * Tests ON_NurbsSurface and the surface tree built from it. Cylinder and Cone come from
 * CreateRuledSurface over rational circles and have known exact geometry, while Wavy is a
 * polynomial surface with interior knots in both directions and is checked against its own
 * evaluation. Operations that should keep the shape are compared through ExpectSameSurface. The
 * tree tests read the nodes' domains and Bezier patches directly and also split leaves by hand,
 * which changes the tree they go on to search.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ExpectNear.h"
#include "opennurbs.h"

namespace {

// Full circle of radius r at height z (9 rational CVs, knots 0..4).
ON_NurbsCurve CircleCurve(double r, double z)
{
    ON_NurbsCurve c(3, true, 3, 9);
    const double w = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; i++) {
        const double wi = (i % 2) ? w : 1.0;
        // The height is multiplied by the weight too, since evaluation divides by it: at r = 1 and
        // z = 2 corner CV 1 is about (0.707, 0.707, 1.414, 0.707). With r = 0 the CVs fall
        // together at (0, 0, z) but keep their weights.
        c.SetCV(i, ON_4dPoint(r * xy[i][0] * wi, r * xy[i][1] * wi, z * wi, wi));
    }
    const double knot[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; i++) c.m_knot[i] = knot[i];
    return c;
}

ON_NurbsSurface Cylinder()
{
    ON_NurbsSurface s;
    // Direction 0 runs around the circles and direction 1 from the first curve to the second. A
    // failed EXPECT here is reported, but the surface is still returned to the test.
    EXPECT_EQ(s.CreateRuledSurface(CircleCurve(1, 0), CircleCurve(1, 2)), 1);
    return s;
}

// A cone: the top circle collapsed to its apex.
ON_NurbsSurface Cone()
{
    ON_NurbsSurface s;
    EXPECT_EQ(s.CreateRuledSurface(CircleCurve(1, 0), CircleCurve(0, 1)), 1);
    return s;
}

// Non-rational bicubic with interior knots in both directions.
ON_NurbsSurface Wavy()
{
    // Orders 4 and 3 with 6 and 4 CVs need 8 and 5 knots. The domain is [0, 3] by [0, 1], cut into
    // three u spans and two v spans.
    ON_NurbsSurface s(3, false, 4, 3, 6, 4);
    const double ku[8] = {0, 0, 0, 1, 2, 3, 3, 3}, kv[5] = {0, 0, 0.5, 1, 1};
    for (int i = 0; i < 8; i++) s.m_knot[0][i] = ku[i];
    for (int i = 0; i < 5; i++) s.m_knot[1][i] = kv[i];
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 4; j++) s.SetCV(i, j, ON_3dPoint(i, j, std::sin(1.3 * i) * std::cos(0.7 * j)));
    return s;
}

using OpenNurbsTest::ExpectNear;

void ExpectSameSurface(const ON_Surface& a, const ON_Surface& b, double tol)
{
    // Samples cover a's domain only, so b may be larger. That lets one half of a split be compared
    // with the whole surface.
    const ON_Interval u = a.Domain(0), v = a.Domain(1);
    for (int i = 0; i <= 7; i++)
        for (int j = 0; j <= 5; j++) {
            const double s = u.ParameterAt(i / 7.0), t = v.ParameterAt(j / 5.0);
            ExpectNear(a.PointAt(s, t), b.PointAt(s, t), tol);
        }
}

}  // namespace

TEST(NurbsSurface, RuledCylinderIsExact)
{
    const ON_NurbsSurface s = Cylinder();
    ASSERT_TRUE(s.IsValid());
    EXPECT_EQ(s.Domain(0), ON_Interval(0, 4));
    EXPECT_EQ(s.Domain(1), ON_Interval(0, 1));
    for (int i = 0; i <= 16; i++)
        for (double t : {0.0, 0.3, 1.0}) {
            const double u = 4.0 * i / 16.0;
            ON_3dPoint p;
            ON_3dVector n;
            ASSERT_TRUE(s.EvNormal(u, t, p, n));
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14);
            // The v domain is [0, 1] and the second circle lies at height 2, so z is 2t.
            EXPECT_NEAR(p.z, 2.0 * t, 1e-14);
            // The normal is radial (the ruled direction runs up, u counter-clockwise: outward).
            EXPECT_NEAR(n.x, p.x, 1e-12);
            EXPECT_NEAR(n.y, p.y, 1e-12);
            EXPECT_NEAR(n.z, 0.0, 1e-12);
        }
    EXPECT_TRUE(s.IsClosed(0));
    EXPECT_FALSE(s.IsClosed(1));
    // The surface closes in u, so u = 0 is on the seam and u = 2, on the opposite side, is not.
    EXPECT_EQ(s.IsAtSeam(0.0, 0.5), 1);
    EXPECT_EQ(s.IsAtSeam(2.0, 0.5), 0);
    for (int side = 0; side < 4; side++) EXPECT_FALSE(s.IsSingular(side));
    double w = 0, h = 0;
    ASSERT_TRUE(s.GetSurfaceSize(&w, &h));
    // Eight control polygon sides of length 1 give 8, an upper estimate of the true circumference
    // 2π.
    EXPECT_NEAR(w, 8.0, 1e-12);  // the square control polygon
    EXPECT_NEAR(h, 2.0, 1e-12);
}

TEST(NurbsSurface, ConeIsSingularAtTheApex)
{
    const ON_NurbsSurface s = Cone();
    // Side 2 is the edge at the highest v, where the circle has radius 0. Side 0 is the full
    // circle at the lowest v.
    EXPECT_TRUE(s.IsSingular(2));
    EXPECT_FALSE(s.IsSingular(0));
    // The normal at the apex is the limit from inside, not zero.
    const ON_3dVector n = s.NormalAt(0.5, 1.0);
    // At the apex the u derivative vanishes, so the plain cross product of the first derivatives
    // would be zero. Base radius and height are both 1, so the outward normal rises at 45° with z
    // about 0.707.
    EXPECT_NEAR(n.Length(), 1.0, 1e-12);
    EXPECT_GT(n.z, 0.0);
}

TEST(NurbsSurface, DerivativesMatchDifferenceQuotients)
{
    for (const ON_NurbsSurface& s : {Cylinder(), Wavy()}) {
        // This point is away from the knots of both surfaces, so the samples at distance h stay in
        // one polynomial or rational piece.
        const double u = 1.3, v = 0.37, h = 1e-6;
        ON_3dPoint p;
        ON_3dVector ds, dt, dss, dst, dtt;
        ASSERT_TRUE(s.Ev2Der(u, v, p, ds, dt, dss, dst, dtt));
        const ON_3dVector fs = (s.PointAt(u + h, v) - s.PointAt(u - h, v)) * (0.5 / h);
        const ON_3dVector ft = (s.PointAt(u, v + h) - s.PointAt(u, v - h)) * (0.5 / h);
        // The mixed derivative takes the four corners of a square with side 2h, hence the factor 1
        // / (4h²). Dividing by so small a number magnifies rounding, so its tolerance is 1e-3 and
        // not 1e-7.
        const ON_3dVector fst = ((s.PointAt(u + h, v + h) - s.PointAt(u + h, v - h)) -
                                 (s.PointAt(u - h, v + h) - s.PointAt(u - h, v - h))) *
                                (0.25 / (h * h));
        EXPECT_NEAR((ds - fs).Length(), 0.0, 1e-7);
        EXPECT_NEAR((dt - ft).Length(), 0.0, 1e-7);
        EXPECT_NEAR((dst - fst).Length(), 0.0, 1e-3);
    }
}

TEST(NurbsSurface, BezierBispansAndIsoCurvesMatchTheSurface)
{
    const ON_NurbsSurface s = Wavy();
    // Wavy's interior knots are simple, so each i from 0 to 2 and j from 0 to 1 names a span of
    // positive length and the conversion must succeed.
    for (int i = 0; i <= s.CVCount(0) - s.Order(0); i++)
        for (int j = 0; j <= s.CVCount(1) - s.Order(1); j++) {
            ON_BezierSurface b;
            ASSERT_TRUE(s.ConvertSpanToBezier(i, j, b));
            // Span i lies between knots i + order - 2 and i + order - 1: for i = 1 these are knots
            // 3 and 4, the interval [1, 2].
            const ON_Interval U(s.Knot(0, i + s.Order(0) - 2), s.Knot(0, i + s.Order(0) - 1));
            const ON_Interval V(s.Knot(1, j + s.Order(1) - 2), s.Knot(1, j + s.Order(1) - 1));
            for (double x : {0.0, 0.4, 1.0})
                for (double y : {0.0, 0.7, 1.0})
                    ExpectNear(b.PointAt(x, y), s.PointAt(U.ParameterAt(x), V.ParameterAt(y)), 1e-13);
        }
    // The first argument is the direction that varies and the second the fixed value of the other
    // parameter. The returned curves belong to the caller.
    std::unique_ptr<ON_Curve> iso0(s.IsoCurve(0, 0.6)), iso1(s.IsoCurve(1, 2.2));
    ASSERT_TRUE(iso0 && iso1);
    EXPECT_EQ(iso0->Domain(), s.Domain(0));
    EXPECT_EQ(iso1->Domain(), s.Domain(1));
    for (double x : {0.0, 1.5, 3.0}) ExpectNear(iso0->PointAt(x), s.PointAt(x, 0.6), 1e-13);
    for (double y : {0.0, 0.5, 1.0}) ExpectNear(iso1->PointAt(y), s.PointAt(2.2, y), 1e-13);
}

TEST(NurbsSurface, SplitReverseTransposeTransformRoundTrip)
{
    const ON_NurbsSurface s = Wavy();
    for (int dir = 0; dir < 2; dir++) {
        ON_Surface* a = nullptr;
        ON_Surface* b = nullptr;
        // Both cuts fall inside a span, 1.4 in [1, 2] and 0.7 in [0.5, 1], so Split has to insert
        // knots of its own.
        const double c = dir ? 0.7 : 1.4;
        ASSERT_TRUE(s.Split(dir, c, a, b));
        std::unique_ptr<ON_Surface> pa(a), pb(b);
        EXPECT_EQ(a->Domain(dir)[1], c);
        EXPECT_EQ(b->Domain(dir)[0], c);
        // Both halves keep the parameters of the whole, so no remapping is needed.
        ExpectSameSurface(*a, s, 1e-13);
        ExpectSameSurface(*b, s, 1e-13);
    }
    ON_NurbsSurface r = s;
    ASSERT_TRUE(r.Reverse(0));
    EXPECT_EQ(r.Domain(0), ON_Interval(-3, 0));
    ExpectNear(r.PointAt(-2.5, 0.3), s.PointAt(2.5, 0.3), 1e-14);
    ON_NurbsSurface t = s;
    ASSERT_TRUE(t.Transpose());
    // Transposing swaps the two parameters, so the arguments change places as well.
    ExpectNear(t.PointAt(0.3, 2.5), s.PointAt(2.5, 0.3), 1e-14);
    const ON_Xform xf = ON_Xform::RotationTransformation(1.1, ON_3dVector(0, 1, 1), ON_3dPoint(2, 0, 1));
    ON_NurbsSurface x = s;
    ASSERT_TRUE(x.Transform(xf));
    ExpectNear(x.PointAt(1.7, 0.2), xf * s.PointAt(1.7, 0.2), 1e-13);
    ON_NurbsSurface k = Cylinder();
    // Changes one direction at a time: a double knot in the quadratic u direction, then v raised
    // from degree 1 to 3, which gives order 4.
    ASSERT_TRUE(k.InsertKnot(0, 0.5, 2));
    ASSERT_TRUE(k.IncreaseDegree(1, 3));
    EXPECT_EQ(k.Order(1), 4);
    ExpectSameSurface(k, Cylinder(), 1e-13);
}

TEST(SurfaceTree, LeavesTileTheDomainAndHoldTheirPatches)
{
    const ON_NurbsSurface s = Wavy();
    ON_SurfaceTree* tree = s.SurfaceTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->m_tolerance, ON_UNSET_VALUE);
    const ON_SurfaceTreeNode* root = tree->Root();
    EXPECT_EQ(root->m_domain[0], s.Domain(0));
    EXPECT_EQ(root->m_domain[1], s.Domain(1));
    // There is one leaf for each pair of spans, here 3 * 2 = 6.
    EXPECT_EQ(tree->LeafCount(), s.SpanCount(0) * s.SpanCount(1));
    // Walks the tree with an explicit stack, gathering the leaves and checking each child's link
    // to its parent on the way.
    std::vector<const ON_SurfaceTreeNode*> leaves, stack{root};
    while (!stack.empty()) {
        const ON_SurfaceTreeNode* n = stack.back();
        stack.pop_back();
        if (n->IsLeaf()) leaves.push_back(n);
        for (const ON_SurfaceTreeNode* c : n->m_down)
            if (c) {
                EXPECT_EQ(c->m_parent, n);
                stack.push_back(c);
            }
    }
    double area = 0.0;
    for (const ON_SurfaceTreeNode* leaf : leaves) {
        // The areas must add up to that of the whole domain, 3 * 1 = 3. Together with the sampling
        // below this rules out gaps and overlaps.
        area += leaf->m_domain[0].Length() * leaf->m_domain[1].Length();
        ASSERT_NE(leaf->m_bez, nullptr);
        const double u = leaf->m_domain[0].ParameterAt(0.3), v = leaf->m_domain[1].ParameterAt(0.8);
        // A patch is parametrised over [0, 1] in both directions whatever the leaf's domain, so
        // (0.3, 0.8) is mapped to surface parameters first.
        ExpectNear(leaf->m_bez->PointAt(0.3, 0.8), s.PointAt(u, v), 1e-13);
    }
    EXPECT_NEAR(area, s.Domain(0).Length() * s.Domain(1).Length(), 1e-14);
    // Every interior sample lies in exactly one leaf.
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++) {
            // The offsets 0.37 and 0.61 keep samples off the lines between leaves. Includes
            // accepts both ends of an interval, so a sample on such a line would be counted twice.
            const double u = s.Domain(0).ParameterAt((i + 0.37) / 10), v = s.Domain(1).ParameterAt((j + 0.61) / 10);
            int holders = 0;
            for (const ON_SurfaceTreeNode* leaf : leaves)
                holders += (leaf->m_domain[0].Includes(u) && leaf->m_domain[1].Includes(v)) ? 1 : 0;
            EXPECT_EQ(holders, 1);
        }
}

TEST(SurfaceTree, SplitAndNeighbours)
{
    const ON_NurbsSurface s = Cylinder();
    ON_SurfaceTree* tree = s.SurfaceTree();
    ON_SurfaceTreeNode* root = tree->Root();
    ASSERT_EQ(tree->LeafCount(), 4);  // four u spans, one v span
    // Leftmost leaf.
    ON_SurfaceTreeNode* leaf = root;
    while (!leaf->IsLeaf()) leaf = leaf->m_down[0];
    EXPECT_EQ(leaf->m_domain[0], ON_Interval(0, 1));
    // Split cuts in the direction stored in the node, so this has to be set before the call.
    leaf->m_split_dir = 1;
    ASSERT_TRUE(leaf->Split(tree, 0.5));
    EXPECT_EQ(leaf->m_down[0]->m_domain[1], ON_Interval(0, 0.5));
    EXPECT_EQ(leaf->m_down[1]->m_domain[1], ON_Interval(0.5, 1));
    // The upper child covers v from 0.5 to 1, so its local middle is v = 0.75 on the surface.
    ExpectNear(leaf->m_down[1]->m_bez->PointAt(0.5, 0.5), s.PointAt(0.5, 0.75), 1e-13);
    // A leaf without a patch is rebuilt from the tree's NURBS form.
    ON_SurfaceTreeNode* upper = leaf->m_down[1];
    ON_Delete(upper->m_bez);
    // Clearing the pointer marks the patch as absent and keeps the deleted one from being used
    // again.
    upper->m_bez = nullptr;
    upper->m_split_dir = 0;
    ASSERT_TRUE(upper->Split(tree, 0.25));
    // The cut value is a surface parameter. The second child starts at u = 0.25, which is its
    // local 0, and its local v = 1 is the top edge.
    ExpectNear(upper->m_down[1]->m_bez->PointAt(0.0, 1.0), s.PointAt(0.25, 1.0), 1e-13);
    // Neighbours: the u-high neighbour of the split-off upper-left piece is the second span's leaf.
    const ON_SurfaceTreeNode* right = upper->m_down[1]->NeighborNode(0, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->m_domain[0], ON_Interval(1, 2));
    // The search ends at the tree's border and does not wrap round the seam, although the cylinder
    // is closed in u.
    EXPECT_EQ(upper->m_down[0]->NeighborNode(0, 0), nullptr);  // the border of the tree
    // The upper piece was cut in u, so either of its two children touches the lower one. Comparing
    // the parent accepts both.
    EXPECT_EQ(leaf->m_down[0]->NeighborNode(1, 1)->m_parent, upper);
    // Looking back from the second span at its v middle (0.5, a split line) finds the lower piece first.
    EXPECT_EQ(right->NeighborNode(0, 0)->m_domain[1], ON_Interval(0.0, 0.5));
}

TEST(NurbsSurface, MeshGridMeetsTheChordTolerance)
{
    const ON_NurbsSurface s = Cylinder();
    std::vector<double> u, v;
    ASSERT_TRUE(s.GetMeshGrid(1e-3, u, v));
    double w = 0, h = 0;
    s.GetSurfaceSize(&w, &h);
    // The tolerance is relative to the larger side of the surface: 1e-3 * 8 = 0.008.
    const double tol = 1e-3 * std::max(w, h);
    // The sagitta of every u cell (a circular arc) is within the tolerance; v needs no refinement.
    EXPECT_EQ(v.size(), 2u);
    for (size_t i = 0; i + 1 < u.size(); i++) {
        // The middle of the parameter interval stands for the middle of the arc, where the
        // distance to the chord is greatest or nearly so.
        const ON_3dPoint a = s.PointAt(u[i], 0), b = s.PointAt(u[i + 1], 0), m = s.PointAt(0.5 * (u[i] + u[i + 1]), 0);
        EXPECT_LE(m.DistanceTo(0.5 * (a + b)), tol);
    }
    // Lines at the knots alone would give five u values and a sagitta of 1 - 0.707 = 0.293 per
    // quarter arc, far above 0.008, so the arcs must have been subdivided.
    EXPECT_GT(u.size(), 16u);
}

TEST(NurbsSurface, RuledSurfaceMergesDegreesAndKnots)
{
    // A straight line and a cubic with an interior knot and another domain.
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 0, 0));
    std::unique_ptr<ON_Curve> iso(Wavy().IsoCurve(0, 1.0));
    ASSERT_TRUE(iso);
    // This refers to the curve that iso owns, so iso has to stay alive to the end of the test.
    const ON_NurbsCurve& cubic = *ON_NurbsCurve::Cast(iso.get());
    ON_NurbsSurface s;
    ASSERT_EQ(s.CreateRuledSurface(line, cubic), 1);
    // The line is raised to the cubic's degree, giving order 4 along the curves. Across them the
    // surface is linear, which is order 2.
    EXPECT_EQ(s.Order(0), 4);
    EXPECT_EQ(s.Order(1), 2);
    EXPECT_EQ(s.Domain(1), ON_Interval(0, 1));
    // srf(s,t) = (1-t)A(s) + tB(s) with both curves on the common domain.
    for (double u : {0.0, 0.8, 1.5, 3.0})
        for (double t : {0.0, 0.25, 1.0}) {
            const ON_3dPoint a = line.PointAt(u), b = cubic.PointAt(u);
            // At t = 0.25 the expected point is 0.75 a + 0.25 b, and at t = 0 and t = 1 the input
            // curves themselves must come back.
            ExpectNear(s.PointAt(u, t), (1 - t) * a + t * b, 1e-12);
        }
}
