/*
 * Builds a binary tree over the non-empty spans of a NURBS curve, with a Bezier piece in each leaf
 * it creates and a bounding box and parameter interval on the nodes. The constructor gathers the
 * spans in order and BuildNode() halves that list recursively, so walking leaves left to right
 * follows the curve. Leaves can be refined later with Split(). A curve that yields no spans leaves
 * the root null.
 */
#include "opennurbs_curvetree.h"

#include <algorithm>
#include <vector>

#include "opennurbs_nurbscurve.h"
#include "tree_util.h"

using on_tree::NodeAccess;

ON_CurveTreeNode::~ON_CurveTreeNode()
{
    NodeAccess::DestroyNode(*this);
}

void ON_CurveTreeNode::UpdateBoundingBox()
{
    on_tree::UpdateBox(*this);
}

bool ON_CurveTreeNode::Split(double fraction)
{
    if (!IsLeaf() || !m_bez || !(0.0 < fraction && fraction < 1.0)) return false;
    const double t = m_domain.ParameterAt(fraction);
    // A tiny fraction can round away: 1e-20 of [1,2] gives t = 1. Without this test a child would
    // get an empty interval.
    if (!(m_domain[0] < t && t < m_domain[1])) return false;
    const ON_BezierCurve* piece = m_bez;
    if (!NodeAccess::AttachChildren(
            *this, [&](ON_BezierCurve& left, ON_BezierCurve& right) { return piece->Split(fraction, left, right); }))
        return false;
    m_down[0]->m_domain = ON_Interval(m_domain[0], t);
    m_down[1]->m_domain = ON_Interval(t, m_domain[1]);
    for (ON_CurveTreeNode* c : m_down) c->UpdateBoundingBox();
    return true;
}

const ON_CurveTreeNode* ON_CurveTreeNode::FirstLeaf() const
{
    // Goes left where it can and falls back to the right child when there is no left one.
    const ON_CurveTreeNode* n = this;
    while (!n->IsLeaf()) n = n->m_down[0] ? n->m_down[0] : n->m_down[1];
    return n;
}

const ON_CurveTreeNode* ON_CurveTreeNode::LastLeaf() const
{
    const ON_CurveTreeNode* n = this;
    while (!n->IsLeaf()) n = n->m_down[1] ? n->m_down[1] : n->m_down[0];
    return n;
}

const ON_CurveTreeNode* ON_CurveTreeNode::PrevLeaf() const
{
    // Climbs until the node is a right child with a left sibling, then takes the last leaf under
    // that sibling. Reaching the root first means this was the first leaf, and the result is null.
    // NextLeaf() mirrors this.
    const ON_CurveTreeNode* n = this;
    while (n->m_parent && (n->m_parent->m_down[0] == n || !n->m_parent->m_down[0])) n = n->m_parent;
    return n->m_parent ? n->m_parent->m_down[0]->LastLeaf() : nullptr;
}

const ON_CurveTreeNode* ON_CurveTreeNode::NextLeaf() const
{
    const ON_CurveTreeNode* n = this;
    while (n->m_parent && (n->m_parent->m_down[1] == n || !n->m_parent->m_down[1])) n = n->m_parent;
    return n->m_parent ? n->m_parent->m_down[1]->FirstLeaf() : nullptr;
}

namespace {

struct Span {
    ON_Interval domain;
    ON_BezierCurve bez;
};

// Covers the half-open range i0 to i1, which must not be empty. Five spans split into two and
// three.
ON_CurveTreeNode* BuildNode(on_tree::Arena* arena, std::vector<Span>& spans, size_t i0, size_t i1,
                            ON_CurveTreeNode* parent)
{
    ON_CurveTreeNode* node = NodeAccess::NewNode(arena, parent);
    node->m_domain = ON_Interval(spans[i0].domain[0], spans[i1 - 1].domain[1]);
    if (i1 - i0 == 1) {
        node->m_bez = new ON_BezierCurve(spans[i0].bez);
    } else {
        const size_t mid = (i0 + i1) / 2;
        node->m_down[0] = BuildNode(arena, spans, i0, mid, node);
        node->m_down[1] = BuildNode(arena, spans, mid, i1, node);
    }
    // The children are complete by now, so boxes are built from the leaves upwards.
    node->UpdateBoundingBox();
    return node;
}

}  // namespace

ON_CurveTree::ON_CurveTree(const ON_NurbsCurve& nc) : m_arena(new on_tree::Arena)
{
    std::vector<Span> spans;
    // Clamping at 0 matters because a negative count cast to size_t would request a huge
    // reservation.
    spans.reserve(size_t(std::max(0, nc.m_cv_count - nc.m_order + 1)));
    for (int i = 0; i <= nc.m_cv_count - nc.m_order; i++) {
        // Span i runs between these two knots. With order 4 and 7 control points, i goes from 0 to
        // 3 and span 0 lies between knots 2 and 3. Repeated knots give zero-length spans, which
        // are skipped.
        const double t0 = nc.m_knot[i + nc.m_order - 2], t1 = nc.m_knot[i + nc.m_order - 1];
        if (!(t0 < t1)) continue;
        Span s;
        s.domain = ON_Interval(t0, t1);
        if (nc.ConvertSpanToBezier(i, s.bez)) spans.push_back(std::move(s));
    }
    if (!spans.empty()) m_root = BuildNode(m_arena, spans, 0, spans.size(), nullptr);
}

ON_CurveTree::~ON_CurveTree()
{
    // The nodes were obtained through the arena, so they go before it does.
    NodeAccess::DeleteNode(m_root);
    delete m_arena;
}

int ON_CurveTree::LeafCount() const
{
    return on_tree::CountLeaves(m_root);
}

void ON_CurveTree::ReleaseCachedBlocks()
{
    on_tree::BlockCache::Release();
}
