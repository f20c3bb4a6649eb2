#pragma once
// NURBS curves through homogeneous points at given parameters (interpolation over the B-spline basis).
#include <opennurbs.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Ky {

// Points are (x w, y w, z w, w) at increasing parameters. Order min(n, 4); an empty pointer for fewer
// than two points, unusable parameters or a singular system.
std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPoint(const std::vector<std::pair<double, ON_4dPoint>>& points);
std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPoint(const std::map<double, ON_4dPoint>& points);

// Always cubic; tangents points to the start and the end tangent, each unitized and scaled by the
// distance between the two points at its end.
std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPointTangent(
    const std::vector<std::pair<double, ON_4dPoint>>& points, const ON_4dPoint* tangents);
std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPointTangent(const std::map<double, ON_4dPoint>& points,
                                                                    const ON_4dPoint* tangents);

}  // namespace Ky
