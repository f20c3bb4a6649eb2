/*
 * Builds a binary tree of Bezier patches over a NURBS surface. The constructor lists the non-empty
 * spans, and BuildNode halves that block of spans until each leaf covers one, with boxes computed
 * from the leaves up. Leaves can be split further on demand, taking their patch from the node or
 * rebuilding it through GetBezier. The tree keeps its own copy of the surface and the arena its
 * nodes are made from, and frees both after the nodes.
 */
#include "opennurbs_surfacetree.h"

#include <vector>

#include "opennurbs_knot.h"
#include "opennurbs_nurbssurface.h"
#include "tree_util.h"

using on_tree::NodeAccess;

ON_SurfaceTreeNode::~ON_SurfaceTreeNode()
{
    NodeAccess::DestroyNode(*this);
}

void ON_SurfaceTreeNode::UpdateBoundingBox()
{
    on_tree::UpdateBox(*this);
}

// Turns a leaf into a parent of two, cutting along m_split_dir. On [0, 4], fraction 0.25 gives t =
// 1 and the children [0, 1] and [1, 4].
bool ON_SurfaceTreeNode::Split(const ON_SurfaceTree* tree, double fraction)
{
    const int dir = m_split_dir ? 1 : 0;
    if (!IsLeaf() || !(0.0 < fraction && fraction < 1.0)) return false;
    const double t = m_domain[dir].ParameterAt(fraction);
    // On a very narrow domain t can round onto an end, which would leave a child with an empty
    // interval.
    if (!(m_domain[dir][0] < t && t < m_domain[dir][1])) return false;
    ON_BezierSurface rebuilt;
    const ON_BezierSurface* patch = m_bez;
    // A leaf without a stored patch rebuilds it from the tree, so only then is a tree required.
    if (!patch) {
        if (!tree || !tree->GetBezier(m_domain[0], m_domain[1], rebuilt)) return false;
        patch = &rebuilt;
    }
    if (!NodeAccess::AttachChildren(*this, [&](ON_BezierSurface& left, ON_BezierSurface& right) {
            return patch->Split(dir, fraction, left, right);
        }))
        return false;
    for (int i = 0; i < 2; i++) {
        ON_SurfaceTreeNode* c = m_down[i];
        c->m_domain[0] = m_domain[0];
        c->m_domain[1] = m_domain[1];
        c->m_domain[dir] = i ? ON_Interval(t, m_domain[dir][1]) : ON_Interval(m_domain[dir][0], t);
        // The next split goes the other way, so repeated splitting keeps the patches from getting
        // long and thin in parameters.
        c->m_split_dir = 1 - dir;
        c->UpdateBoundingBox();
    }
    return true;
}

// Finds the leaf across one side of this node, at the middle of that side. In a root [0, 4] halved
// at 2, side 1 of [0, 2] has x = 2, the root is the first ancestor around it, and [2, 4] is
// returned. On the outer border the result is null, even for a closed surface.
const ON_SurfaceTreeNode* ON_SurfaceTreeNode::NeighborNode(int dir, int side) const
{
    dir = dir ? 1 : 0;
    const double x = m_domain[dir][side ? 1 : 0];
    const double y = m_domain[1 - dir].Mid();
    // Climb to the first ancestor that extends beyond this side.
    const ON_SurfaceTreeNode* n = m_parent;
    while (n && !(n->m_domain[dir][0] < x && x < n->m_domain[dir][1])) n = n->m_parent;
    if (!n) return nullptr;
    // Descend on the far side of the boundary.
    while (!n->IsLeaf()) {
        const ON_SurfaceTreeNode* next = nullptr;
        for (const ON_SurfaceTreeNode* c : n->m_down) {
            if (!c) continue;
            const ON_Interval& cx = c->m_domain[dir];
            // Both children touch x at a split, so the half-open test selects the one beginning
            // there for the upper side and the one ending there for the lower.
            const bool holds_x = side ? (cx[0] <= x && x < cx[1]) : (cx[0] < x && x <= cx[1]);
            if (holds_x && c->m_domain[1 - dir].Includes(y)) {
                next = c;
                break;
            }
        }
        if (!next) break;
        n = next;
    }
    return n;
}

namespace {

struct Block {
    int i0, i1, j0, j1;  // half-open ranges of non-empty span numbers in u and v
};

// Blocks must hold at least one span each way. ends has one entry more than spans, so block range
// [i0, i1) covers the parameters ends[i0] to ends[i1].
ON_SurfaceTreeNode* BuildNode(on_tree::Arena* arena, const ON_NurbsSurface& srf, const std::vector<int> spans[2],
                              const std::vector<double> ends[2], const Block& b, ON_SurfaceTreeNode* parent)
{
    ON_SurfaceTreeNode* node = NodeAccess::NewNode(arena, parent);
    node->m_domain[0] = ON_Interval(ends[0][b.i0], ends[0][b.i1]);
    node->m_domain[1] = ON_Interval(ends[1][b.j0], ends[1][b.j1]);
    const int nu = b.i1 - b.i0, nv = b.j1 - b.j0;
    if (nu == 1 && nv == 1) {
        auto* patch = new ON_BezierSurface();
        if (srf.ConvertSpanToBezier(spans[0][b.i0], spans[1][b.j0], *patch))
            node->m_bez = patch;
        else
            delete patch;
    } else {
        // Halves the direction with more spans, u on a tie, which keeps the depth logarithmic.
        // Three spans split into one and two.
        const int dir = nu >= nv ? 0 : 1;
        node->m_split_dir = dir;
        Block lo = b, hi = b;
        if (dir == 0)
            lo.i1 = hi.i0 = (b.i0 + b.i1) / 2;
        else
            lo.j1 = hi.j0 = (b.j0 + b.j1) / 2;
        node->m_down[0] = BuildNode(arena, srf, spans, ends, lo, node);
        node->m_down[1] = BuildNode(arena, srf, spans, ends, hi, node);
    }
    // Runs after the children exist, since the box of an inner node depends on theirs.
    node->UpdateBoundingBox();
    return node;
}

}  // namespace

ON_SurfaceTree::ON_SurfaceTree(const ON_NurbsSurface& srf)
    : m_nurbs(new ON_NurbsSurface(srf)), m_arena(new on_tree::Arena)
{
    // Non-empty spans per direction: their CV (span) index and their parameter ends.
    std::vector<int> spans[2];
    std::vector<double> ends[2];
    for (int dir = 0; dir < 2; dir++) {
        const int order = srf.m_order[dir];
        const double* k = srf.m_knot[dir];
        // Repeated knots make empty spans, which are skipped. Order 3 with knots 0, 0, 1, 1, 2, 2
        // gives spans 0 and 2 and ends 0, 1, 2.
        for (int i = 0; i <= srf.m_cv_count[dir] - order; i++)
            if (k[i + order - 2] < k[i + order - 1]) {
                if (ends[dir].empty()) ends[dir].push_back(k[i + order - 2]);
                spans[dir].push_back(i);
                ends[dir].push_back(k[i + order - 1]);
            }
    }
    // BuildNode cannot divide an empty block, so the tree stays without a root.
    if (spans[0].empty() || spans[1].empty()) return;
    m_root =
        BuildNode(m_arena, *m_nurbs, spans, ends, Block{0, int(spans[0].size()), 0, int(spans[1].size())}, nullptr);
}

ON_SurfaceTree::~ON_SurfaceTree()
{
    NodeAccess::DeleteNode(m_root);
    delete m_arena;
    delete m_nurbs;
}

int ON_SurfaceTree::LeafCount() const
{
    return on_tree::CountLeaves(m_root);
}

// Cuts the patch for one parameter rectangle, which should lie within a single span each way, as
// the domain of a node below a leaf does. The midpoint picks the span because an end on a knot
// belongs to two.
bool ON_SurfaceTree::GetBezier(const ON_Interval& u, const ON_Interval& v, ON_BezierSurface& patch) const
{
    if (!m_nurbs || !u.IsIncreasing() || !v.IsIncreasing()) return false;
    const ON_Interval uv[2] = {u, v};
    int span[2];
    ON_Interval span_domain[2];
    for (int dir = 0; dir < 2; dir++) {
        const int order = m_nurbs->m_order[dir];
        const double* k = m_nurbs->m_knot[dir];
        span[dir] = ON_NurbsSpanIndex(order, m_nurbs->m_cv_count[dir], k, uv[dir].Mid(), 0);
        span_domain[dir] = ON_Interval(k[span[dir] + order - 2], k[span[dir] + order - 1]);
    }
    if (!m_nurbs->ConvertSpanToBezier(span[0], span[1], patch)) return false;
    for (int dir = 0; dir < 2; dir++) {
        const ON_Interval local(span_domain[dir].NormalizedParameterAt(uv[dir][0]),
                                span_domain[dir].NormalizedParameterAt(uv[dir][1]));
        // In span [1, 3], the interval [1, 2] becomes [0, 0.5] and is trimmed; a full span gives
        // [0, 1] and is left as converted.
        if ((local[0] != 0.0 || local[1] != 1.0) && !patch.Trim(dir, local)) return false;
    }
    return true;
}
