#pragma once
// A nearest-point parameter of a curve by halving its domain towards the nearer end.
#include <opennurbs.h>

#include <memory>

namespace Ky {

// Stops once the interval's end points are closer than tolerance, or once the interval cannot be halved
// any further (a gap in the curve, huge coordinates, tolerance <= 0): the domain's end when the interval
// reached it, else the interval's midpoint. ON_UNSET_VALUE for a null curve.
double CalcNearestCurveParmeterByBisection(double tolerance, const ON_3dPoint& point,
                                           const std::shared_ptr<const ON_Curve>& curve);

}  // namespace Ky
