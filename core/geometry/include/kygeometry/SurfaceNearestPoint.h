#pragma once
// The nearest point of a surface through its refined surface tree.
#include "opennurbs.h"

namespace Ky {

class KyaNeighborSurfaceNodeFinder;

// The nearest point of the subtree of node (in a tree refined by CreateSurfaceTree, whose leaves are
// flat) and, through finder, of the neighbouring leaves, also across the seams of a closed surface (a
// finder of its own when null). True when a leaf gave a point closer than maxDistance; uv is then a point
// of the root's rectangle. With false, uv is unchanged and distance holds the last bound.
bool CalcNearestPointOnSurface(double tolerance, ON_3dPoint const& point, ON_SurfaceTreeNode const* node,
                               ON_2dPoint& uv, double& distance, KyaNeighborSurfaceNodeFinder const* finder,
                               double maxDistance);

}  // namespace Ky
