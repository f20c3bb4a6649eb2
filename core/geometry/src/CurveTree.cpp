/*
 * Refines the tree of Bezier pieces that hangs on a NURBS curve until its leaves count as
 * straight, and finds leaves by parameter or by neighbourhood. CreateCurveTree does the refining,
 * and the linear marks it leaves are what the nearest point solver asks for. FindLeafNodeInParam
 * and KyaNeighborCurveNodeFinder only read the tree, the latter stepping over the seam of a closed
 * curve where that is enabled.
 */
#include "kygeometry/CurveTree.h"

#include <boost/container/small_vector.hpp>
#include <cmath>

#include "kygeometry/BezierCurveFormulas.h"

namespace Ky {

namespace {

constexpr int MaxDepth = 30;

// Halves a piece until it passes the linearity test or the depth limit is reached. Nodes split
// earlier are kept and merely descended into, so a finer tolerance adds to the existing tree.
void RefineNode(int depth, double tolerance, ON_CurveTreeNode* node, double ratio)
{
    if (depth > MaxDepth || !node) return;
    if (node->m_down[0]) {
        node->m_linear = 0;
        RefineNode(depth + 1, tolerance, node->m_down[0], ratio);
        RefineNode(depth + 1, tolerance, node->m_down[1], ratio);
        return;
    }
    ON_BezierCurve const* piece = node->m_bez;
    if (!piece) return;
    boost::container::small_vector<ON_3dPoint, 32> points;
    boost::container::small_vector<double, 32> weights;
    const int count = piece->CVCount();
    points.reserve(std::size_t(count));
    if (piece->IsRational()) {
        bool unitWeights = true;
        for (int i = 0; i < count; ++i) {
            ON_4dPoint p;
            piece->GetCV(i, p);
            points.emplace_back(p.x, p.y, p.z);
            weights.push_back(p.w);
            unitWeights = unitWeights && p.w == 1.0;
        }
        // With unit weights the piece is tested like a non-rational one, for which the weights
        // stay empty too.
        if (unitWeights) weights.clear();
    } else {
        for (int i = 0; i < count; ++i) {
            ON_3dPoint p;
            piece->GetCV(i, p);
            points.push_back(p);
        }
    }
    double split = 0.5;
    if (IsBezierCurveLinear(tolerance, points, weights, split, ratio)) {
        node->m_linear = 1;
        return;
    }
    node->m_linear = 0;
    if (!node->Split(0.5)) return;
    RefineNode(depth + 1, tolerance, node->m_down[0], ratio);
    RefineNode(depth + 1, tolerance, node->m_down[1], ratio);
}

ON_CurveTreeNode const* Root(ON_CurveTreeNode const* node)
{
    while (node && node->m_parent) node = node->m_parent;
    return node;
}

}  // namespace

bool CreateCurveTree(double tolerance, ON_NurbsCurve const& curve, double ratio)
{
    ON_CurveTree* tree = curve.CurveTree();
    if (!tree) return false;
    // A tree refined at 0.01 serves a request for 0.1 as it is; one for 0.001 refines it further,
    // in place, although the curve is const.
    if (tree->m_tolerance != ON_UNSET_VALUE && !(tolerance < tree->m_tolerance)) return true;
    tree->m_tolerance = tolerance;
    RefineNode(0, tolerance, tree->Root(), ratio);
    return true;
}

// Climbs from the given node until the domain holds t, then descends, so a start close to t saves
// work. On a border shared by two children the first one is taken. A t outside the root's domain
// gives null.
ON_CurveTreeNode const* FindLeafNodeInParam(double t, ON_CurveTreeNode const* node)
{
    while (node && !node->m_domain.Includes(t)) node = node->m_parent;
    if (!node) return nullptr;
    for (;;) {
        ON_CurveTreeNode const* next = nullptr;
        for (ON_CurveTreeNode const* child : node->m_down)
            if (child && child->m_domain.Includes(t)) {
                next = child;
                break;
            }
        if (!next) return node;
        node = next;
    }
}

KyaNeighborCurveNodeFinder::KyaNeighborCurveNodeFinder(double tolerance, ON_CurveTreeNode const* node)
    : m_tolerance(tolerance), m_root(Root(node))
{
}

ON_CurveTreeNode const* KyaNeighborCurveNodeFinder::FindNeighborNode(ON_CurveTreeNode const* node, int side) const
{
    if (!node || !m_root) return nullptr;
    const int end = side ? 1 : 0;
    // Away from the curve's own end the neighbour is simply the adjoining leaf.
    if (std::fabs(node->m_domain[end] - m_root->m_domain[end]) > 1e-16)
        return end ? node->NextLeaf() : node->PrevLeaf();
    if (!m_searchOverBorder || !IsClosed()) return nullptr;
    // Over the seam: leaving by the end (side 1) looks up the leaf at the curve's start, and
    // leaving by the start the one at its end.
    const double t = end ? m_root->m_domain[0] + 1e-16 : m_root->m_domain[1] - 1e-16;
    return FindLeafNodeInParam(t, m_root);
}

bool KyaNeighborCurveNodeFinder::IsClosed() const
{
    // The answer is kept in m_closed; any value but 0 and 1 means not yet worked out.
    if (m_closed == 0 || m_closed == 1) return m_closed == 1;
    if (!m_root) return false;
    ON_CurveTreeNode const* first = FindLeafNodeInParam(m_root->m_domain[0], m_root);
    ON_CurveTreeNode const* last = FindLeafNodeInParam(m_root->m_domain[1], m_root);
    if (!first || !last || !first->m_bez || !last->m_bez) return false;
    ON_3dPoint start, end;
    first->m_bez->GetCV(0, start);
    last->m_bez->GetCV(last->m_bez->CVCount() - 1, end);
    // A Bezier piece starts and ends on its outer control points, so comparing those two is
    // enough.
    m_closed = start.DistanceTo(end) < m_tolerance ? 1 : 0;
    return m_closed == 1;
}

}  // namespace Ky
