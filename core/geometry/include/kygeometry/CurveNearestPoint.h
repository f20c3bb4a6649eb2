#pragma once
// Nearest points on curves: the search over a refined curve tree and the solver on one nearly straight
// Bezier piece.
#include <boost/container/small_vector.hpp>

#include "opennurbs.h"

namespace Ky {

class KyaNeighborCurveNodeFinder;

// Refines t in [0, 1] towards the point of a nearly straight Bezier curve (homogeneous control points)
// nearest to point; tolerance is a parameter tolerance. A step leaving [0, 1] snaps to that end. False
// for a chord shorter than 1e-6 or when 50 steps do not settle.
bool CalcNearestPointOnLinierBezierCurve(double tolerance, ON_3dPoint point,
                                         boost::container::small_vector<ON_4dPoint, 32> const& cvs, double& t,
                                         ON_3dPoint& nearest);

// The nearest point of the subtree of node (in a tree refined by CreateCurveTree) and, through finder, of
// the neighbouring leaves, also across the seam of a closed curve (a finder of its own when null). True
// when a leaf gave a point closer than maxDistance; t is then a parameter of the root's interval. With
// false, t is unchanged and distance holds the last bound.
bool CalcNearestPointOnCurve(double tolerance, ON_3dPoint const& point, ON_CurveTreeNode const* node, double& t,
                             double& distance, KyaNeighborCurveNodeFinder const* finder, double maxDistance);

}  // namespace Ky
