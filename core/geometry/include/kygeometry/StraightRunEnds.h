#pragma once
// The points that bound the nearly straight runs of a polyline.
#include <opennurbs.h>

#include <cstddef>
#include <vector>

namespace Ky {

// ends: point 0, each run end in order and the last point. A point stays in a run while its distance
// from the line through the run's start towards the candidate end is at most tolerance. At least one point.
void FindStraightRunEnds(double tolerance, const std::vector<ON_3dPoint>& points, std::vector<size_t>& ends);

}  // namespace Ky
