#pragma once
// Any curve as a polyline curve for a tolerance.
#include <memory>

#include "opennurbs.h"

namespace Ky {

// A polyline curve is returned itself (ownership shared); any other curve becomes a new polyline curve
// through the polyline of its KyaNurbsCurve refined to tolerance. A null curve gives an empty pointer.
// Throws std::domain_error when the curve gives no curve tree.
std::shared_ptr<const ON_PolylineCurve> ConvertPolylineCurve(std::shared_ptr<const ON_Curve> curve, double tolerance);
std::shared_ptr<ON_PolylineCurve> ConvertPolylineCurve(std::shared_ptr<ON_Curve> curve, double tolerance);

}  // namespace Ky
