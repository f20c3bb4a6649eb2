/*
 * Refines the same surface several times and checks what each pass leaves on the tree nodes and in
 * the workspace. The tree stays with its surface, so a later CreateSurfaceTree call goes on from
 * the splits already there. Cells, in contrast, depend on the Factory passed in: without one the
 * nodes must end up with no cell, and with one each leaf must have its own. The tests therefore
 * vary the tolerance and the workspace between calls and compare leaf counts, cells and vertices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"

using Ky::Tessellator::Cell;
using Ky::Tessellator::CellOf;
using Ky::Tessellator::Factory;
using Ky::Tessellator::Vertex;

namespace {

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function returning void.
ON_NurbsSurface Sphere()
{
    ON_NurbsSurface sphere;
    EXPECT_TRUE(ON_Sphere(ON_3dPoint(0, 0, 0), 3.0).GetNurbForm(sphere));
    return sphere;
}

template <class F>
void ForEachNode(ON_SurfaceTreeNode const* node, F const& f)
{
    // Leaves have null children, so this check is what ends the recursion.
    if (!node) return;
    f(node);
    for (ON_SurfaceTreeNode const* child : node->m_down) ForEachNode(child, f);
}

void ExpectEveryLeafHasACell(ON_SurfaceTreeNode const* root)
{
    ForEachNode(root, [](ON_SurfaceTreeNode const* n) {
        if (n->IsLeaf()) {
            EXPECT_TRUE(CellOf(n));
        }
    });
}

}  // namespace

TEST(TessellationFaults, TemporaryWorkspaceLeavesNoDeadCells)
{
    ON_NurbsSurface sphere = Sphere();
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-2, sphere, nullptr));
    ON_SurfaceTreeNode const* root = sphere.SurfaceTree()->Root();
    const int coarse = sphere.SurfaceTree()->LeafCount();
    // The cells of a pass without a workspace do not outlive it, so a pointer left on a node would
    // dangle.
    ForEachNode(root, [](ON_SurfaceTreeNode const* n) { EXPECT_EQ(n->m_cell, nullptr); });
    // Finer, again without a workspace: fresh cells along the existing splits (freed ones under ASan).
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, sphere, nullptr));
    EXPECT_GT(sphere.SurfaceTree()->LeafCount(), coarse);
    ForEachNode(root, [](ON_SurfaceTreeNode const* n) { EXPECT_EQ(n->m_cell, nullptr); });

    // A workspace given later, at the tolerance the tree already has, still gets its cells.
    const int leaves = sphere.SurfaceTree()->LeafCount();
    std::vector<ON_3dPoint> points;
    // Takes points but no normals, since this test asks its vertices for point indices alone.
    Factory factory(0.0, sphere, &points, nullptr);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, sphere, &factory));
    EXPECT_EQ(sphere.SurfaceTree()->LeafCount(), leaves);
    EXPECT_EQ(sphere.SurfaceTree()->m_tolerance, 1e-3);
    ExpectEveryLeafHasACell(root);
    // GetPointIndex writes the vertex's point into points on first use, so the index must be
    // fetched before the array is read.
    for (Vertex* v : factory.m_vertices) {
        ASSERT_TRUE(v->GetCell());
        EXPECT_LT(points[std::size_t(v->GetPointIndex(factory))].DistanceTo(sphere.PointAt(v->m_uv.x, v->m_uv.y)),
                  1e-9);
    }
}

TEST(TessellationFaults, SecondDivideMakesNothingNew)
{
    ON_NurbsSurface sphere = Sphere();
    std::vector<ON_3dPoint> points;
    Factory factory(0.0, sphere, &points, nullptr);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-2, sphere, &factory));
    ON_SurfaceTreeNode* root = sphere.SurfaceTree()->Root();
    Cell* cell = CellOf(root);
    ASSERT_TRUE(cell && root->m_down[0]);
    // Kept so that the second Divide can be shown to leave the same child cells in place, not
    // equal replacements.
    Cell* children[2] = {CellOf(root->m_down[0]), CellOf(root->m_down[1])};
    const std::size_t vertices = factory.m_vertices.size();
    // The vertex where the split line meets a side of the root cell: side 2 for split direction 0,
    // side 0 for direction 1. That side was halved, and its first half ends at the new vertex.
    Vertex* mid = cell->m_boundaries[(1 - root->m_split_dir) * 2]->m_children[0]->m_end;
    cell->Divide(factory);
    EXPECT_EQ(factory.m_vertices.size(), vertices);
    EXPECT_EQ(CellOf(root->m_down[0]), children[0]);
    EXPECT_EQ(CellOf(root->m_down[1]), children[1]);
    ASSERT_TRUE(mid->GetCell());

    // A finer refinement with the same workspace: every grid vertex still finds its cell and point.
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, sphere, &factory));
    ExpectEveryLeafHasACell(root);
    for (Vertex* v : factory.m_vertices) {
        ASSERT_TRUE(v->GetCell()) << v->m_uv.x << ", " << v->m_uv.y;
        const int p = v->GetPointIndex(factory);
        EXPECT_LT(points[std::size_t(p)].DistanceTo(sphere.PointAt(v->m_uv.x, v->m_uv.y)), 1e-9);
    }
}

TEST(TessellationFaults, FinerToleranceRetestsStraightSides)
{
    // A quarter cylinder: at a coarse tolerance its curved sides pass as straight; a finer refinement with
    // the same workspace tests them again and splits.
    ON_NurbsSurface cylinder;
    ASSERT_TRUE(ON_Cylinder(ON_Circle(ON_Plane::World_xy, 1.0), 1.0).GetNurbForm(cylinder));
    ON_NurbsSurface quarter;
    ON_Surface* west = nullptr;
    ON_Surface* east = nullptr;
    // The closed direction is the one around the axis; cutting along the other would shorten the
    // cylinder and leave it a full turn.
    const int dir = cylinder.IsClosed(0) ? 0 : 1;
    ASSERT_TRUE(cylinder.Split(dir, cylinder.Domain(dir).ParameterAt(0.25), west, east));
    ASSERT_TRUE(west->GetNurbForm(quarter));
    // Split allocated both pieces for the caller; quarter holds its own NURBS copy, so they can
    // go.
    delete west;
    delete east;
    Factory factory(0.0, quarter, nullptr, nullptr);
    // A quarter arc of radius 1 bulges 1 - cos 45° = 0.29 from its chord, which is within 1.0 but
    // far beyond the 1e-3 of the next pass.
    ASSERT_TRUE(Ky::CreateSurfaceTree(1.0, quarter, &factory));
    EXPECT_EQ(quarter.SurfaceTree()->LeafCount(), 1);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-3, quarter, &factory));
    EXPECT_GT(quarter.SurfaceTree()->LeafCount(), 4);
}
