/*
 * Refines a surface's tree of Bezier patches and finds leaves and neighbours in it.
 * CreateSurfaceTree gives the root a cell, then RefineNode splits nodes and cells together until
 * the patches pass the flatness test, a split fails or the depth limit is reached. A split hands
 * the patch down to the children, so patches are read from leaves. Cells belong to the factory and
 * may go away before the tree does, while splits and flatness data stay in the nodes. The
 * neighbour finder works on the finished tree and can cross the seam of a closed surface.
 */
#include "kygeometry/SurfaceTree.h"

#include <cmath>
#include <optional>

#include "kygeometry/BezierSurfaceFormulas.h"
#include "kygeometry/TessellatorFactory.h"

namespace Ky {

namespace {

using Tessellator::CellOf;

constexpr int MaxDepth = 30;

// Both ends of a range are included, so a point on a shared edge lies in both children.
bool Holds(ON_SurfaceTreeNode const* node, ON_2dPoint const& uv)
{
    return node->m_domain[0].Includes(uv.x) && node->m_domain[1].Includes(uv.y);
}

ON_SurfaceTreeNode const* Root(ON_SurfaceTreeNode const* node)
{
    while (node && node->m_parent) node = node->m_parent;
    return node;
}

// Halves a leaf in dir; the cell follows and the patch, now held by the children, goes.
bool SplitNode(ON_SurfaceTree const* tree, ON_SurfaceTreeNode* node, int dir, Tessellator::Factory& factory)
{
    // Split is given no direction, so it has to be set on the node beforehand.
    node->m_split_dir = dir;
    if (!node->Split(tree, 0.5)) return false;
    // Divide passes over children that already have a cell, so their links must be empty before it
    // runs.
    for (ON_SurfaceTreeNode* child : node->m_down)
        if (child) child->m_cell = nullptr;
    if (Tessellator::Cell* cell = CellOf(node)) cell->Divide(factory);
    ON_Delete(node->m_bez);
    node->m_bez = nullptr;
    return true;
}

void RefineNode(double tolerance, int depth, ON_SurfaceTree const* tree, ON_SurfaceTreeNode* node,
                Tessellator::Factory& factory)
{
    if (depth > MaxDepth || !node) return;
    Tessellator::Cell* cell = CellOf(node);
    if (!cell) return;
    // An earlier refinement split this node and its patch is gone, so there is nothing to test for
    // flatness. The children get cells where they lack them, and the descent goes on to the
    // leaves.
    if (node->m_down[0]) {
        cell->Divide(factory);
        RefineNode(tolerance, depth + 1, tree, node->m_down[0], factory);
        RefineNode(tolerance, depth + 1, tree, node->m_down[1], factory);
        return;
    }
    bool fineU = true, fineV = true;
    if (cell->IsFlat(tolerance, &fineU, &fineV)) return;
    // The sides are straight but the corners are not in one plane, so the node is quartered: first
    // in u, then each half in v. That is two halvings, so from depth 4 the four parts continue at
    // depth 6.
    if (!fineU && !fineV) {
        if (!SplitNode(tree, node, 0, factory)) return;
        for (ON_SurfaceTreeNode* child : node->m_down)
            if (child && SplitNode(tree, child, 1, factory)) {
                RefineNode(tolerance, depth + 2, tree, child->m_down[0], factory);
                RefineNode(tolerance, depth + 2, tree, child->m_down[1], factory);
            }
        return;
    }
    // A curved u-side (fineU still true) halves v, a curved v-side halves u.
    if (SplitNode(tree, node, fineU ? 1 : 0, factory)) {
        RefineNode(tolerance, depth + 1, tree, node->m_down[0], factory);
        RefineNode(tolerance, depth + 1, tree, node->m_down[1], factory);
    }
}

// The root cell: corners (ua, va), (ua, vb), (ub, va), (ub, vb) and the four sides running upwards.
void CreateRootCell(ON_SurfaceTreeNode* root, Tessellator::Factory& factory)
{
    ON_Interval const& u = root->m_domain[0];
    ON_Interval const& v = root->m_domain[1];
    Tessellator::Cell* cell = factory.CreateCell(root);
    Tessellator::Vertex* a = factory.CreateGridVertex(ON_2dPoint(u[0], v[0]));
    Tessellator::Vertex* b = factory.CreateGridVertex(ON_2dPoint(u[0], v[1]));
    Tessellator::Vertex* c = factory.CreateGridVertex(ON_2dPoint(u[1], v[0]));
    Tessellator::Vertex* d = factory.CreateGridVertex(ON_2dPoint(u[1], v[1]));
    cell->SetBoundary(0, 0, factory.CreateBoundary(a, b));
    cell->SetBoundary(0, 1, factory.CreateBoundary(c, d));
    cell->SetBoundary(1, 0, factory.CreateBoundary(a, c));
    cell->SetBoundary(1, 1, factory.CreateBoundary(b, d));
}

}  // namespace

bool CreateSurfaceTree(double tolerance, ON_NurbsSurface const& surface, Tessellator::Factory* factory)
{
    ON_SurfaceTree* tree = surface.SurfaceTree();
    if (!tree) return false;
    ON_SurfaceTreeNode* root = tree->Root();
    const bool refined = tree->m_tolerance != ON_UNSET_VALUE;
    // The tolerance stays unset until the first refinement. After one at 0.01, a request for 0.1
    // needs no further splits, while 0.001 continues from the existing leaves.
    if (refined && !(tolerance < tree->m_tolerance)) {
        // Already fine enough; a workspace given to a tree refined without one still gets its cells, made
        // along the existing splits at the tree's own tolerance.
        if (!factory || !root || CellOf(root)) return true;
        tolerance = tree->m_tolerance;
    }
    // Without a caller's factory the cells live until this function returns. Their destructor
    // clears the links in the nodes, so a later call starts with a new root cell.
    std::optional<Tessellator::Factory> temporary;
    if (!factory) factory = &temporary.emplace(0.0, surface, nullptr, nullptr);
    tree->m_tolerance = tolerance;
    if (!root) return true;
    if (!CellOf(root)) CreateRootCell(root, *factory);
    RefineNode(tolerance, 0, tree, root, *factory);
    // True means that the tree exists and was processed; a leaf at the depth limit may still be
    // less flat than asked.
    return true;
}

// The start can be any node: the search climbs until a range holds uv, then descends. On a shared
// edge the first child wins. A point outside the whole tree gives null.
ON_SurfaceTreeNode const* FindLeafNodeInUV(ON_2dPoint const& uv, ON_SurfaceTreeNode const* node)
{
    while (node && !Holds(node, uv)) node = node->m_parent;
    if (!node) return nullptr;
    for (;;) {
        ON_SurfaceTreeNode const* next = nullptr;
        for (ON_SurfaceTreeNode const* child : node->m_down)
            if (child && Holds(child, uv)) {
                next = child;
                break;
            }
        if (!next) return node;
        node = next;
    }
}

// Any node of the tree will do, since the root is found by climbing. A null node leaves no root,
// and neighbour queries then return null.
KyaNeighborSurfaceNodeFinder::KyaNeighborSurfaceNodeFinder(double tolerance, ON_SurfaceTreeNode const* node)
    : m_tolerance(tolerance), m_root(Root(node))
{
}

ON_SurfaceTreeNode const* KyaNeighborSurfaceNodeFinder::FindNeighborNode(ON_SurfaceTreeNode const* node, int direction,
                                                                         int side) const
{
    if (!node || !m_root) return nullptr;
    const int dir = direction ? 1 : 0, end = side ? 1 : 0;
    // Away from the outer border the tree itself knows the neighbour. At the border one exists
    // only across the seam of a closed direction, and only if the search over the border is
    // enabled.
    if (std::fabs(node->m_domain[dir][end] - m_root->m_domain[dir][end]) > 1e-16) return node->NeighborNode(dir, end);
    if (!m_searchOverBorder || !IsClosed(dir)) return nullptr;
    ON_2dPoint uv;
    uv[dir] = end ? m_root->m_domain[dir][0] + 1e-16 : m_root->m_domain[dir][1] - 1e-16;
    // The leaf across the seam is looked up at the middle of this node's other range, so where
    // several smaller leaves lie opposite, one of them is returned.
    uv[1 - dir] = node->m_domain[1 - dir].Mid();
    return FindLeafNodeInUV(uv, m_root);
}

bool KyaNeighborSurfaceNodeFinder::IsClosed(int direction) const
{
    const int dir = direction ? 1 : 0;
    // Values 0 and 1 are a remembered answer; anything else means not decided yet. A missing leaf
    // or patch below returns false without storing it, so the next call tries again.
    if (m_closed[dir] == 0 || m_closed[dir] == 1) return m_closed[dir] == 1;
    if (!m_root) return false;
    ON_3dPoint ends[2];
    for (int end = 0; end < 2; ++end) {
        ON_2dPoint uv;
        uv[dir] = m_root->m_domain[dir][end];
        uv[1 - dir] = m_root->m_domain[1 - dir].Mid();
        ON_SurfaceTreeNode const* leaf = FindLeafNodeInUV(uv, m_root);
        if (!leaf || !leaf->m_bez) return false;
        const ON_2dPoint local(leaf->m_domain[0].NormalizedParameterAt(uv.x),
                               leaf->m_domain[1].NormalizedParameterAt(uv.y));
        CalcPointNormal(leaf->m_bez, local, &ends[end], nullptr, nullptr, nullptr);
    }
    // Closed means that the two border points at the middle of the other direction lie closer
    // together than the tolerance.
    m_closed[dir] = ends[0].DistanceTo(ends[1]) < m_tolerance ? 1 : 0;
    return m_closed[dir] == 1;
}

}  // namespace Ky
