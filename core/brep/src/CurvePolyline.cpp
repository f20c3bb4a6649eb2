#include "kybrep/CurvePolyline.h"

#include <kygeometry/KyaNurbsCurve.h>
#include <kygeometry/PolylineApproximation.h>
#include <kymodel/KymCurve.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace Ky {

namespace {
// Every refinement and thinning uses this second parameter, whatever the caller passes.
constexpr double kSecondParameter = 1.0;
}  // namespace

bool GetPolylineAndUpdatePrimitive(double tolerance, double /*secondTolerance*/, boost::intrusive_ptr<KymCurve> curve,
                                   std::vector<ON_3dPoint>* points, std::vector<double>* params)
{
    std::shared_ptr<const ON_Curve> primitive = curve->GetPrimitive();
    if (!primitive) return false;

    std::shared_ptr<const KyaNurbsCurve> nurbs = std::dynamic_pointer_cast<const KyaNurbsCurve>(primitive);
    if (nurbs) {
        // A curve made empty or filled through ON_NurbsCurve's own calls has no cache whatever its
        // stored tolerance says; callers read the cache, so build it then as well.
        if (nurbs->GetDistTole() > tolerance || nurbs->GetPolyline().size() < 2) {
            auto modifiable = std::static_pointer_cast<KyaNurbsCurve>(curve->GetModifiablePrimitive());
            modifiable->RefinePolyline(tolerance, kSecondParameter);
            nurbs = modifiable;
        }
    } else {
        try {
            auto created = std::make_shared<KyaNurbsCurve>(tolerance, *primitive, kSecondParameter);
            curve->SetPrimitive(created);
            nurbs = std::move(created);
        } catch (std::domain_error const&) {
            return false;
        }
    }

    std::vector<ON_3dPoint> const& cached = nurbs->GetPolyline();
    if (params) nurbs->GetPolylineParam(*params);
    if (points && points != &cached) *points = cached;

    if (tolerance > nurbs->GetDistTole()) {
        std::vector<size_t> kept;
        ApproximatePolyline(tolerance, cached, kept, 1.0, 1.0);
        if (points) {
            std::vector<ON_3dPoint> thinned;
            thinned.reserve(kept.size());
            for (size_t i : kept) thinned.push_back(cached[i]);
            *points = std::move(thinned);
        }
        if (params && params->size() == cached.size()) {
            std::vector<double> thinned;
            thinned.reserve(kept.size());
            for (size_t i : kept) thinned.push_back((*params)[i]);
            *params = std::move(thinned);
        }
    }
    return true;
}

}  // namespace Ky
