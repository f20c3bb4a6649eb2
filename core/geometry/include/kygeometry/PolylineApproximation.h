#pragma once
// Thinning a polyline to the points that bound its nearly straight runs.
#include <opennurbs.h>

#include <cstddef>
#include <vector>

namespace Ky {

// keptIndices: increasing point indices from 0 to the last one. The tolerance is halved (at most 30
// passes) while the kept polyline's length falls below (1 - maxLengthLoss) of the full length, or, for a
// polyline that closes on itself, its area measure below (1 - maxAreaLoss) of the full one. Nothing is
// kept for fewer than two points or a ratio outside [0, 1].
void ApproximatePolyline(double tolerance, const std::vector<ON_3dPoint>& points, std::vector<size_t>& keptIndices,
                         double maxLengthLoss, double maxAreaLoss);

}  // namespace Ky
