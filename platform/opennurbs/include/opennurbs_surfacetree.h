#pragma once
// Surface trees: a binary hierarchy of parameter rectangles of a surface, each leaf holding the Bezier
// patch of its rectangle, for tessellation and nearest-point searches.
//
// Initial structure (made by ON_Surface::SurfaceTree from the surface's NURBS form): one leaf per
// non-empty bispan, holding that bispan's patch. Inner nodes divide their block of bispans in the
// direction with more spans (u on a tie) between the two middle spans, record that direction in
// m_split_dir and hold no patch. Split() divides a leaf in direction m_split_dir at a fraction of that
// interval; children get the de Casteljau parts of the patch (rebuilt from the tree's NURBS form when the
// node has none). Boxes are the patch CV boxes of leaves and the union of the children's boxes for inner
// nodes. The tessellator's slots (corner points, centre normal, flat flag, cell) start empty.
#include "opennurbs_bezier.h"

class ON_NurbsSurface;
class ON_SurfaceTree;

class ON_SurfaceTreeNode {
public:
    ON_SurfaceTreeNode() = default;
    ON_SurfaceTreeNode(const ON_SurfaceTreeNode&) = delete;
    ON_SurfaceTreeNode& operator=(const ON_SurfaceTreeNode&) = delete;
    ~ON_SurfaceTreeNode();

    bool IsLeaf() const { return !m_down[0] && !m_down[1]; }
    // Divides a leaf in direction m_split_dir at m_domain[m_split_dir].ParameterAt(fraction), 0 < fraction < 1.
    bool Split(const ON_SurfaceTree* tree, double fraction);
    // The deepest node across this node's side (dir 0 = u, 1 = v; side 0 low, 1 high), found at the middle
    // of this node's other interval; null at the border of the tree.
    const ON_SurfaceTreeNode* NeighborNode(int dir, int side) const;
    void UpdateBoundingBox();

    ON_Interval m_domain[2];
    ON_BoundingBox m_bbox;
    // The patch over m_domain (its unit square is m_domain[0] x m_domain[1]); owned.
    ON_BezierSurface* m_bez = nullptr;
    // 0: a split halves u, 1: v.
    int m_split_dir = 0;
    // Written by the tessellator's flatness test: corners projected into the tangent plane at the centre,
    // the unit normal at the centre, and 1 when the patch is flat within the tolerance.
    ON_3dPoint m_corners[4];
    ON_3dVector m_normal = ON_3dVector(0.0, 0.0, 0.0);
    int m_flat = 0;
    // The tessellation cell attached to the node (not owned; null when none).
    void* m_cell = nullptr;
    ON_SurfaceTreeNode* m_parent = nullptr;
    // Child 0 covers the lower part of the split interval; owned.
    ON_SurfaceTreeNode* m_down[2] = {nullptr, nullptr};

private:
    friend struct on_tree::NodeAccess;
    // The tree's node store this node lives in (null: allocated alone on the heap).
    on_tree::Arena* m_arena = nullptr;
};

class ON_SurfaceTree {
public:
    explicit ON_SurfaceTree(const ON_NurbsSurface& nurbs_surface);
    ON_SurfaceTree(const ON_SurfaceTree&) = delete;
    ON_SurfaceTree& operator=(const ON_SurfaceTree&) = delete;
    ~ON_SurfaceTree();

    ON_SurfaceTreeNode* Root() const { return m_root; }
    int LeafCount() const;
    // The patch of the surface over a rectangle inside one bispan.
    bool GetBezier(const ON_Interval& u, const ON_Interval& v, ON_BezierSurface& patch) const;

    // The tolerance the tree was last refined with; ON_UNSET_VALUE until then.
    double m_tolerance = ON_UNSET_VALUE;

private:
    ON_NurbsSurface* m_nurbs = nullptr;
    ON_SurfaceTreeNode* m_root = nullptr;
    // Every node of the tree; released with it.
    on_tree::Arena* m_arena = nullptr;
};
