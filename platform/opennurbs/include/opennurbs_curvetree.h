#pragma once
// Curve trees: a binary hierarchy of parameter intervals of a curve, each leaf holding the Bezier piece
// of its interval, for nearest-point searches and refinement to a tolerance.
//
// Initial structure (made by ON_Curve::CurveTree from the curve's NURBS form): one leaf per non-empty
// span, each holding that span's Bezier piece; inner nodes halve the list of spans (the lower half in
// child 0) and hold no piece. Split() then halves a leaf's interval at a fraction; a split node keeps its
// own piece and both children get the de Casteljau halves. Every box is the box of the piece's CVs (leaves)
// or the union of the children's boxes, so it always holds the curve over the node's interval.
#include "opennurbs_bezier.h"

class ON_NurbsCurve;

class ON_CurveTreeNode {
public:
    ON_CurveTreeNode() = default;
    ON_CurveTreeNode(const ON_CurveTreeNode&) = delete;
    ON_CurveTreeNode& operator=(const ON_CurveTreeNode&) = delete;
    ~ON_CurveTreeNode();

    bool IsLeaf() const { return !m_down[0] && !m_down[1]; }
    // Splits a leaf with a Bezier piece at m_domain.ParameterAt(fraction), 0 < fraction < 1.
    bool Split(double fraction);
    // The leaves just before and after this node in parameter order (null at the curve's ends).
    const ON_CurveTreeNode* PrevLeaf() const;
    const ON_CurveTreeNode* NextLeaf() const;
    const ON_CurveTreeNode* FirstLeaf() const;
    const ON_CurveTreeNode* LastLeaf() const;
    void UpdateBoundingBox();

    ON_Interval m_domain;
    ON_BoundingBox m_bbox;
    // The piece over m_domain (its [0,1] is m_domain); owned; homogeneous CVs when rational.
    ON_BezierCurve* m_bez = nullptr;
    // 1 when the piece was found straight within the tree's tolerance, 0 otherwise.
    int m_linear = 0;
    ON_CurveTreeNode* m_parent = nullptr;
    // Child 0 covers the lower part of m_domain; owned.
    ON_CurveTreeNode* m_down[2] = {nullptr, nullptr};

private:
    friend struct on_tree::NodeAccess;
    // The tree's node store this node lives in (null: allocated alone on the heap).
    on_tree::Arena* m_arena = nullptr;
};

class ON_CurveTree {
public:
    explicit ON_CurveTree(const ON_NurbsCurve& nurbs_curve);
    ON_CurveTree(const ON_CurveTree&) = delete;
    ON_CurveTree& operator=(const ON_CurveTree&) = delete;
    ~ON_CurveTree();

    ON_CurveTreeNode* Root() const { return m_root; }
    int LeafCount() const;

    // Curve and surface trees keep the node blocks of trees gone for the next trees; this frees them, for a caller
    // done building trees for a while.
    static void ReleaseCachedBlocks();

    // The tolerance the tree was last refined with; ON_UNSET_VALUE until then.
    double m_tolerance = ON_UNSET_VALUE;

private:
    ON_CurveTreeNode* m_root = nullptr;
    // Every node of the tree; released with it.
    on_tree::Arena* m_arena = nullptr;
};
