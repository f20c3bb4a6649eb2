#pragma once
// Surfaces skinned through a family of compatible NURBS curves.
#include <opennurbs.h>

#include <map>
#include <memory>

namespace Ky {

// key = the u parameter at which the curve lies; every curve runs in v and all share order, control-point
// count and knots exactly. Control point (i, j) is control point i of the cross curve through the curves'
// control points j. With useEndTangents (and at least 3 control points per curve) the cross curves are
// cubic and leave the first and last curve along first x second derivative of those curves. An empty
// pointer for fewer than two curves, a null or differing curve, or a failed cross curve.
std::shared_ptr<ON_NurbsSurface> CreateNurbsSurfaceFromIsoCurve(
    const std::map<double, std::shared_ptr<ON_NurbsCurve>>& isoCurves, bool useEndTangents);

}  // namespace Ky
