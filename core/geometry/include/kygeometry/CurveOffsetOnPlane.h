#pragma once
// Offsetting a curve within a plane, with mitred or rounded corners.
#include <opennurbs.h>

#include <memory>

namespace Ky {

enum class CurveOffsetCornerStyle { Sharp = 1, Round = 2 };

// The curve's polyline at tolerance, projected onto the plane, is offset by distance within the plane
// (positive: to the right of the curve's direction in plane coordinates). Segments that vanish under the
// offset are removed, their neighbours joined. Sharp gives an ON_PolylineCurve; Round an ON_PolyCurve of
// lines with arcs at the outer corners (none for distance 0). Empty when nothing remains. Throws
// std::runtime_error for another style ("not implemented offset style") and for a chain that cannot be
// joined.
std::shared_ptr<ON_Curve> OffsetCurveOnPlane(std::shared_ptr<const ON_Curve> curve, const ON_Plane& plane,
                                             double distance, double tolerance, CurveOffsetCornerStyle style);

}  // namespace Ky
