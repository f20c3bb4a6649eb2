/*
 * Turns a curve into a polyline curve, with one template serving const and mutable pointers. A
 * curve that already is a polyline comes back as the same object, so changes to the result reach
 * the input; another curve is sampled through KyaNurbsCurve into a new object. Null gives null.
 */
#include "kygeometry/PolylineCurveConversion.h"

#include <type_traits>

#include "kygeometry/KyaNurbsCurve.h"

namespace Ky {

namespace {

template <class Curve>
auto Convert(std::shared_ptr<Curve> curve, double tolerance)
{
    using Polyline = std::conditional_t<std::is_const_v<Curve>, const ON_PolylineCurve, ON_PolylineCurve>;
    if (!curve) return std::shared_ptr<Polyline>();
    if (auto polyline = std::dynamic_pointer_cast<Polyline>(curve)) return polyline;
    const KyaNurbsCurve refined(tolerance, *curve, 1.0);
    ON_3dPointArray points;
    points.Reserve(int(refined.GetPolyline().size()));
    for (ON_3dPoint const& p : refined.GetPolyline()) points.Append(p);
    // The explicit type keeps all returns identical, which the deduced return type requires.
    return std::shared_ptr<Polyline>(std::make_shared<ON_PolylineCurve>(points));
}

}  // namespace

std::shared_ptr<const ON_PolylineCurve> ConvertPolylineCurve(std::shared_ptr<const ON_Curve> curve, double tolerance)
{
    return Convert(std::move(curve), tolerance);
}

std::shared_ptr<ON_PolylineCurve> ConvertPolylineCurve(std::shared_ptr<ON_Curve> curve, double tolerance)
{
    return Convert(std::move(curve), tolerance);
}

}  // namespace Ky
