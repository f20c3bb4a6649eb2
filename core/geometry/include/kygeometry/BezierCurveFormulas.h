#pragma once
// Evaluation and the straightness test of Bezier curves given as small vectors of control points.
#include <boost/container/small_vector.hpp>

#include "opennurbs.h"

namespace Ky {

// The point at t in [0, 1] of the curve with homogeneous control points.
ON_3dPoint EvaluateBezierCurve(boost::container::small_vector<ON_4dPoint, 32> const& cvs, double t);

// True when the curve lies within tolerance of its chord. cvs are homogeneous when weights is not empty.
// A ratio below 1 first rejects control polygons longer than chord / (1 - ratio). splitParameter gets
// where the curve is farthest from its chord when the distance tests fail.
bool IsBezierCurveLinear(double tolerance, boost::container::small_vector<ON_3dPoint, 32> const& cvs,
                         boost::container::small_vector<double, 32> const& weights, double& splitParameter,
                         double ratio);

}  // namespace Ky
