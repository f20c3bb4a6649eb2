#pragma once
// Refinement of openNURBS curve trees to a tolerance, leaf search and neighbouring leaves across seams.
#include <cstdint>

#include "opennurbs.h"

namespace Ky {

// Splits the leaves of the curve's tree until each piece is straight within tolerance. Only ever refines
// towards smaller tolerances. ratio is the control-polygon pre-test of IsBezierCurveLinear (>= 1: off).
// False only when the curve gives no tree.
bool CreateCurveTree(double tolerance, ON_NurbsCurve const& curve, double ratio);

// The deepest node holding t, searched from any node of the tree; a shared bound goes to child 0.
ON_CurveTreeNode const* FindLeafNodeInParam(double t, ON_CurveTreeNode const* node);

// Neighbouring leaves of a curve tree, across the seam of a closed curve. Points into a tree it does not own.
class KyaNeighborCurveNodeFinder {
public:
    KyaNeighborCurveNodeFinder(double tolerance, ON_CurveTreeNode const* node);

    // side 0: the leaf before the node's start, 1: after its end; null at an open end.
    ON_CurveTreeNode const* FindNeighborNode(ON_CurveTreeNode const* node, int side) const;
    bool IsClosed() const;
    void SerchOverBorder(bool searchOverBorder) { m_searchOverBorder = searchOverBorder; }

private:
    double m_tolerance;
    ON_CurveTreeNode const* m_root;
    mutable std::int32_t m_closed = -1;
    bool m_searchOverBorder = true;
};

}  // namespace Ky
