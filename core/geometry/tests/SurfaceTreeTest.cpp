/*
 * Builds surface trees with Ky::CreateSurfaceTree and checks how they are divided. A Factory
 * serves as the workspace that holds the vertices, and CellOf leads from a leaf to its cell with
 * four boundaries. ExpectRefinedWithCells carries most of the checks: the leaves tile the domain,
 * their sides match those of their neighbours, and they are flat enough. The tests apply it to
 * small patches, closed shapes and surfaces from a sample model. They also cover poles, repeated
 * refinement with one Factory and the case without a tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"
#include "kytest/TestData.h"

using Ky::Tessellator::Boundary;
using Ky::Tessellator::Cell;
using Ky::Tessellator::CellOf;
using Ky::Tessellator::Factory;

namespace {

// Walks depth first and appends the leaves in that order, each with its distance from the root.
// Null children are passed over.
void CollectLeaves(ON_SurfaceTreeNode const* node, int depth,
                   std::vector<std::pair<ON_SurfaceTreeNode const*, int>>& out)
{
    if (!node) return;
    if (node->IsLeaf()) out.emplace_back(node, depth);
    for (ON_SurfaceTreeNode const* child : node->m_down) CollectLeaves(child, depth + 1, out);
}

// The corners come in the order (u, v) = (0, 0), (1, 0), (0, 1), (1, 1), so c and d are the side
// at v = 1 and not a continuation around the patch.
ON_NurbsSurface Bilinear(ON_3dPoint a, ON_3dPoint b, ON_3dPoint c, ON_3dPoint d)
{
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    s.SetCV(0, 0, a), s.SetCV(1, 0, b), s.SetCV(0, 1, c), s.SetCV(1, 1, d);
    for (int dir = 0; dir < 2; ++dir) s.SetKnot(dir, 0, 0.0), s.SetKnot(dir, 1, 1.0);
    return s;
}

// True when `inner` is `outer` or one of the pieces it was split into, at whatever depth. A null
// child ends the recursion.
bool Descends(Boundary const* inner, Boundary const* outer)
{
    if (inner == outer) return true;
    return outer && (Descends(inner, outer->m_children[0]) || Descends(inner, outer->m_children[1]));
}

// The invariants of a refined tree with cells.
void ExpectRefinedWithCells(ON_NurbsSurface const& surface, Factory const& factory, double tolerance,
                            std::string const& name)
{
    ON_SurfaceTree const* tree = surface.SurfaceTree();
    // ASSERT macros return from this helper only; a caller carries on with its own checks after a
    // failure here.
    ASSERT_TRUE(tree) << name;
    EXPECT_EQ(tree->m_tolerance, tolerance) << name;
    ON_SurfaceTreeNode const* root = tree->Root();
    std::vector<std::pair<ON_SurfaceTreeNode const*, int>> leaves;
    CollectLeaves(root, 0, leaves);
    double area = 0.0;
    // The finder's tolerance is scaled with the surface, so that small and large shapes are
    // treated alike.
    Ky::KyaNeighborSurfaceNodeFinder finder(1e-9 * surface.BoundingBox().Diagonal().Length(), root);
    for (auto const& [leaf, depth] : leaves) {
        Cell* cell = CellOf(leaf);
        ASSERT_TRUE(cell) << name;
        ASSERT_TRUE(leaf->m_bez) << name;
        ASSERT_EQ(cell->m_node, leaf) << name;
        // Summed so that gaps or overlaps between leaves show up against the area of the whole
        // domain below.
        area += leaf->m_domain[0].Length() * leaf->m_domain[1].Length();
        EXPECT_TRUE(root->m_domain[0].Includes(leaf->m_domain[0]) && root->m_domain[1].Includes(leaf->m_domain[1]));
        // The middle of a leaf lies on no shared edge, so the lookup has just one right answer.
        EXPECT_EQ(Ky::FindLeafNodeInUV(ON_2dPoint(leaf->m_domain[0].Mid(), leaf->m_domain[1].Mid()), root), leaf);
        // Sides run upwards along the node's sides.
        ON_Interval const& u = leaf->m_domain[0];
        ON_Interval const& v = leaf->m_domain[1];
        // Gives the order of m_boundaries: 0 and 1 are the sides at low and high u, 2 and 3 those
        // at low and high v. Each pair lists start and end with the running parameter increasing.
        const ON_2dPoint ends[4][2] = {{{u[0], v[0]}, {u[0], v[1]}},
                                       {{u[1], v[0]}, {u[1], v[1]}},
                                       {{u[0], v[0]}, {u[1], v[0]}},
                                       {{u[0], v[1]}, {u[1], v[1]}}};
        for (int k = 0; k < 4; ++k) {
            Boundary const* side = cell->m_boundaries[k];
            ASSERT_TRUE(side) << name;
            EXPECT_EQ(side->m_start->m_uv, ends[k][0]) << name << " side " << k;
            EXPECT_EQ(side->m_end->m_uv, ends[k][1]) << name << " side " << k;
            // Inside the domain the neighbour across this side shares the boundary (or a part of it).
            const int dir = k / 2, s = k % 2;
            ON_SurfaceTreeNode const* other = finder.FindNeighborNode(leaf, dir, s);
            // An exact comparison: leaves on the edge of the domain are expected to carry the
            // root's own limits, not values rounded on the way down.
            const bool border = leaf->m_domain[dir][s] == root->m_domain[dir][s];
            if (border) {
                if (finder.IsClosed(dir)) {
                    ASSERT_TRUE(other) << name << " across the seam";
                    // Across the seam the neighbour sits at the other end of the domain: from the
                    // high side in u one arrives at the leaf that starts at the lowest u.
                    EXPECT_EQ(other->m_domain[dir][1 - s], root->m_domain[dir][1 - s]) << name;
                    EXPECT_TRUE(other->m_domain[1 - dir].Includes(leaf->m_domain[1 - dir].Mid())) << name;
                } else {
                    EXPECT_EQ(other, nullptr) << name;
                }
                continue;
            }
            ASSERT_TRUE(other) << name;
            // The same edge seen from the other leaf is its opposite side: for side 1, at high u,
            // this is index 0, at low u.
            Boundary const* across = CellOf(other)->m_boundaries[dir * 2 + 1 - s];
            // Neighbours may be divided to different depths. Either leaf's side may therefore be
            // the whole edge while the other one's is a piece of it, which is why both directions
            // are tried.
            EXPECT_TRUE(Descends(side, across) || Descends(across, side)) << name << " side " << k;
        }
        // Leaves deeper than 30 levels are exempt from the flatness check.
        if (depth <= 30) {
            bool fineU, fineV;
            EXPECT_TRUE(cell->IsFlat(tolerance, &fineU, &fineV)) << name << " depth " << depth;
        }
    }
    EXPECT_NEAR(area, root->m_domain[0].Length() * root->m_domain[1].Length(), 1e-9 * area) << name;
    // Each grid point is one vertex.
    std::set<std::pair<double, double>> seen;
    // emplace fails on a pair it already holds. The comparison is exact, so the vertices of cells
    // that meet must be shared objects and not equal copies.
    for (auto const* vertex : factory.m_vertices)
        EXPECT_TRUE(seen.emplace(vertex->m_uv.x, vertex->m_uv.y).second) << name << " duplicate vertex";
}

struct Shape {
    std::string name;
    std::unique_ptr<ON_NurbsSurface> surface;
    // Whether the surface closes on itself in u and in v, to be compared with what the finder
    // reports.
    bool closed[2];
};

std::vector<Shape> AnalyticShapes()
{
    std::vector<Shape> shapes;
    auto sphere = std::make_unique<ON_NurbsSurface>();
    EXPECT_TRUE(ON_Sphere(ON_3dPoint(1, -2, 3), 4.0).GetNurbForm(*sphere));
    // The sphere comes first; SplitsOnlyTowardsSmallerTolerances picks it by index 0. It closes in
    // u only, as its v direction runs from pole to pole.
    shapes.push_back({"sphere", std::move(sphere), {true, false}});
    auto cylinder = std::make_unique<ON_NurbsSurface>();
    EXPECT_TRUE(ON_Cylinder(ON_Circle(ON_Plane::World_xy, 2.0), 5.0).GetNurbForm(*cylinder));
    shapes.push_back({"cylinder", std::move(cylinder), {true, false}});
    return shapes;
}

}  // namespace

TEST(SurfaceTree, PatchCases)
{
    const double tol = 0.01;
    struct Case {
        const char* name;
        ON_NurbsSurface surface;
        // Zero means that the number of leaves is not checked.
        int leaves;
        int firstSplitDir;  // -1: no split
    };
    // A bulging u-low side: a biquadratic whose u = 0 column is curved.
    ON_NurbsSurface bulge(3, false, 3, 3, 3, 3);
    // Only the middle control point of the u = 0 column is moved, to x = -0.5. The side itself
    // bulges by half of that, 0.25, which is 25 times the tolerance.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) bulge.SetCV(i, j, ON_3dPoint(i - (i == 0 && j == 1 ? 0.5 : 0.0), j, 0.0));
    for (int dir = 0; dir < 2; ++dir)
        for (int k = 0; k < 4; ++k) bulge.SetKnot(dir, k, k < 2 ? 0.0 : 1.0);
    // Exchanging u and v must exchange the direction of the first split as well: 1 for the bulge,
    // 0 for its transpose.
    ON_NurbsSurface bulgeV(bulge);
    EXPECT_TRUE(bulgeV.Transpose());
    // Straight sides, corners in one plane, a raised middle: only sides and corners are tested, so flat.
    ON_NurbsSurface dome(3, false, 3, 3, 3, 3);
    // The middle control point has weight 1/4 at the centre, so the surface rises 0.25 there, well
    // above the tolerance of 0.01, and still one leaf is expected.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dome.SetCV(i, j, ON_3dPoint(i, j, i == 1 && j == 1 ? 1.0 : 0.0));
    for (int dir = 0; dir < 2; ++dir)
        for (int k = 0; k < 4; ++k) dome.SetKnot(dir, k, k < 2 ? 0.0 : 1.0);
    // In the twisted patch one corner is lifted by 0.03, three times the tolerance, while the
    // sides stay straight. It is expected to split in u first and to end with four leaves. The
    // planar patch has an irregular outline, which must not cause a split.
    Case cases[] = {
        {"raised middle", dome, 1, -1},
        {"planar", Bilinear({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2.5, 1.5, 0}), 1, -1},
        {"twisted", Bilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 3 * tol}), 4, 0},
        {"bulging u-low side", bulge, 0, 1},
        {"bulging v-low side", bulgeV, 0, 0},
    };
    for (auto& c : cases) {
        // A fresh factory for each patch, since its vertices and cells belong to one surface.
        Factory factory(0.0, c.surface, nullptr, nullptr);
        ASSERT_TRUE(Ky::CreateSurfaceTree(tol, c.surface, &factory)) << c.name;
        ON_SurfaceTreeNode const* root = c.surface.SurfaceTree()->Root();
        ExpectRefinedWithCells(c.surface, factory, tol, c.name);
        if (c.leaves) {
            EXPECT_EQ(c.surface.SurfaceTree()->LeafCount(), c.leaves) << c.name;
        }
        if (c.firstSplitDir < 0) {
            EXPECT_TRUE(root->IsLeaf()) << c.name;
            EXPECT_EQ(root->m_flat, 1) << c.name;
        } else {
            ASSERT_FALSE(root->IsLeaf()) << c.name;
            EXPECT_EQ(root->m_split_dir, c.firstSplitDir) << c.name;
            // A node that has been split gives up its Bezier patch; the helper above requires one
            // on each leaf.
            EXPECT_EQ(root->m_bez, nullptr) << c.name;
        }
    }
}

TEST(SurfaceTree, ClosedShapesAndGearboxTori)
{
    auto shapes = AnalyticShapes();
    std::unique_ptr<ONX_Model> model;
    if (auto file = KyTest::FindTestData("3dm/samples/gearbox-v4.3dm")) {
        model = std::make_unique<ONX_Model>();
        ASSERT_TRUE(model->Read(file->c_str()));
        for (int i = 0; i < model->m_object_table.Count(); ++i)
            if (ON_Brep const* brep = ON_Brep::Cast(model->m_object_table[i].m_object))
                for (int s = 0; s < brep->m_S.Count() && shapes.size() < 8; ++s) {
                    auto nurbs = std::make_unique<ON_NurbsSurface>();
                    // Keeps surfaces closed in both directions. The loop stops at eight shapes, so
                    // at most six join the two analytic ones.
                    if (brep->m_S[s] && brep->m_S[s]->GetNurbForm(*nurbs) && nurbs->IsClosed(0) && nurbs->IsClosed(1))
                        shapes.push_back({"gearbox torus " + std::to_string(i) + "/" + std::to_string(s),
                                          std::move(nurbs),
                                          {true, true}});
                }
        // With the sample present at least one such surface must be found, otherwise the test
        // would quietly cover less than its name says.
        EXPECT_GT(shapes.size(), 2u) << "no torus faces in the gearbox";
    }
    for (auto& shape : shapes) {
        ON_NurbsSurface const& surface = *shape.surface;
        const double size = surface.BoundingBox().Diagonal().Length();
        // A thousandth of the diagonal, so the depth of the trees does not depend on a model's
        // units.
        const double tol = 1e-3 * size;
        Factory factory(0.2, surface, nullptr, nullptr);
        ASSERT_TRUE(Ky::CreateSurfaceTree(tol, surface, &factory)) << shape.name;
        ExpectRefinedWithCells(surface, factory, tol, shape.name);
        Ky::KyaNeighborSurfaceNodeFinder finder(1e-9 * size, surface.SurfaceTree()->Root());
        for (int dir = 0; dir < 2; ++dir)
            EXPECT_EQ(finder.IsClosed(dir), shape.closed[dir]) << shape.name << " dir " << dir;
        // These shapes all close in u, so with the border search switched off the missing
        // neighbour at the lowest u is due to the switch and not to the shape.
        finder.SerchOverBorder(false);
        ON_SurfaceTreeNode const* corner =
            Ky::FindLeafNodeInUV(ON_2dPoint(surface.Domain(0)[0], surface.Domain(1)[0]), surface.SurfaceTree()->Root());
        EXPECT_EQ(finder.FindNeighborNode(corner, 0, 0), nullptr) << shape.name;
    }
}

// At a pole a whole side of the domain shrinks to one point in space. The factory must record both
// poles separately, and the leaf sides lying on them must be marked as degenerate.
TEST(SurfaceTree, SphereHasPoleCoresAndDegenerateSides)
{
    ON_NurbsSurface sphere;
    ASSERT_TRUE(ON_Sphere(ON_3dPoint(0, 0, 0), 1.0).GetNurbForm(sphere));
    Factory factory(0.2, sphere, nullptr, nullptr);
    ASSERT_EQ(factory.m_degenV.size(), 2u);
    EXPECT_NE(factory.m_degenV.begin()->second, std::next(factory.m_degenV.begin())->second);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, sphere, &factory));
    std::vector<std::pair<ON_SurfaceTreeNode const*, int>> leaves;
    CollectLeaves(sphere.SurfaceTree()->Root(), 0, leaves);
    int poleSides = 0;
    for (auto const& [leaf, depth] : leaves)
        for (int s = 0; s < 2; ++s)
            if (leaf->m_domain[1][s] == sphere.Domain(1)[s]) {
                // Index 2 + s is the side at low or high v, matching the end of the domain that
                // the leaf touches.
                Boundary* side = CellOf(leaf)->m_boundaries[2 + s];
                EXPECT_EQ(side->m_type, Boundary::Degenerate);
                // Testing the side again must keep its type, even with a much smaller tolerance.
                EXPECT_EQ(side->TestStraight(1e-12), Boundary::Degenerate);
                EXPECT_EQ(side->m_start->GetType(), 2);
                ++poleSides;
            }
    // Both poles count together, for example four leaves around each of them. It also shows that
    // the checks inside the loop were reached.
    EXPECT_GE(poleSides, 8);
}

// One tree is asked for three tolerances in turn: 0.01, then the coarser 0.05, then the finer
// 0.002. The second call must succeed without changing leaves, vertices or the stored tolerance;
// the third must add leaves.
TEST(SurfaceTree, SplitsOnlyTowardsSmallerTolerances)
{
    auto shapes = AnalyticShapes();
    ON_NurbsSurface const& sphere = *shapes[0].surface;
    Factory factory(0.0, sphere, nullptr, nullptr);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-2, sphere, &factory));
    const int coarse = sphere.SurfaceTree()->LeafCount();
    const std::size_t vertices = factory.m_vertices.size();
    ASSERT_TRUE(Ky::CreateSurfaceTree(5e-2, sphere, &factory));
    EXPECT_EQ(sphere.SurfaceTree()->LeafCount(), coarse);
    EXPECT_EQ(factory.m_vertices.size(), vertices);
    EXPECT_EQ(sphere.SurfaceTree()->m_tolerance, 1e-2);
    // Finer with the same workspace: the existing cells are kept and divided further.
    ASSERT_TRUE(Ky::CreateSurfaceTree(2e-3, sphere, &factory));
    EXPECT_GT(sphere.SurfaceTree()->LeafCount(), coarse);
    ExpectRefinedWithCells(sphere, factory, 2e-3, "finer sphere");
}

TEST(SurfaceTree, NoTreeGivesFalse)
{
    ON_NurbsSurface empty;
    // A default-constructed surface yields no tree, so the call reports false; the null factory is
    // not the cause, as other tests build trees without one.
    EXPECT_FALSE(Ky::CreateSurfaceTree(1e-3, empty, nullptr));
    EXPECT_EQ(Ky::FindLeafNodeInUV(ON_2dPoint(0, 0), nullptr), nullptr);
}
