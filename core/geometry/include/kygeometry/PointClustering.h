#pragma once
// Clusters of 3D points: by growing boxes, by connected cubes, and by Gaussian mean shift.
#include <cstddef>
#include <vector>

#include "kygeometry/KyaOctree.h"

namespace Ky {

// Both disjoint forms append to `centres`, number their clusters from its incoming size and return its size.
std::size_t KyaClusteringPointsByDisjointBox(std::vector<ON_3dPoint> const& points, std::vector<ON_3dPoint>& centres,
                                             std::vector<std::size_t>& labels, ON_3dVector const& halfSize);
std::size_t KyaClusteringPointsByDisjointSet(std::vector<ON_3dPoint> const& points, std::vector<ON_3dPoint>& centres,
                                             std::vector<std::size_t>& labels, double distance);
// Replaces `centres` by the modes; returns the number of clusters.
std::size_t KyaClusteringPointsByMeanShift(std::vector<ON_3dPoint> const& points, std::vector<ON_3dPoint>& centres,
                                           std::vector<std::size_t>& labels, double bandwidth, double convergence,
                                           double window, std::size_t maxIterations);
// The point the mean-shift iteration from `start` converges to; the current estimate when its window holds no
// point of weight.
ON_3dPoint KyaCalcLocalCentroid(KyaOctree<ON_3dPoint, 1> const& tree, ON_3dPoint const& start, double bandwidth,
                                double convergence, double window, std::size_t maxIterations);

}  // namespace Ky
