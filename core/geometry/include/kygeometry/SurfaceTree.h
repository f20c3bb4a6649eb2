#pragma once
// Refinement of openNURBS surface trees to a tolerance with tessellation cells on their nodes, leaf
// search and neighbouring leaves across the seams of closed surfaces.
#include <cstdint>

#include "opennurbs.h"

namespace Ky {

namespace Tessellator {
class Factory;
}

// Splits the leaves of the surface's tree until each leaf's cell is flat within tolerance, making the
// cells, boundaries and vertices in factory (a temporary workspace when null). Only ever refines towards
// smaller tolerances. False only when the surface gives no tree.
bool CreateSurfaceTree(double tolerance, ON_NurbsSurface const& surface, Tessellator::Factory* factory);

// The deepest node whose closed rectangle holds uv, searched from any node; a shared bound goes to child 0.
ON_SurfaceTreeNode const* FindLeafNodeInUV(ON_2dPoint const& uv, ON_SurfaceTreeNode const* node);

// Neighbouring leaves of a surface tree, across the seams of a closed surface. Points into a tree it does
// not own.
class KyaNeighborSurfaceNodeFinder {
public:
    KyaNeighborSurfaceNodeFinder(double tolerance, ON_SurfaceTreeNode const* node);

    // direction 0 = u, 1 = v; side 0 low, 1 high; null at an open border.
    ON_SurfaceTreeNode const* FindNeighborNode(ON_SurfaceTreeNode const* node, int direction, int side) const;
    bool IsClosed(int direction) const;
    void SerchOverBorder(bool searchOverBorder) { m_searchOverBorder = searchOverBorder; }

private:
    double m_tolerance;
    ON_SurfaceTreeNode const* m_root;
    mutable std::int32_t m_closed[2] = {-1, -1};
    bool m_searchOverBorder = true;
};

}  // namespace Ky
