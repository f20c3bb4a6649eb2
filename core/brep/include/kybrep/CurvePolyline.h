#pragma once
// The one way B-rep code samples an edge curve: the curve's geometry becomes a KyaNurbsCurve whose
// polyline cache is at least as fine as the tolerance asked.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace Ky {

class KymCurve;

// points and params (either may be null) are overwritten with the polyline, thinned to `tolerance`
// when the cache is finer, and its normalised cumulative lengths (0 to 1, not curve parameters).
// secondTolerance is accepted for the callers' sake and has no effect. False when the curve has no
// geometry or no KyaNurbsCurve can be made of it; a failing refinement of an existing one throws
// std::domain_error.
bool GetPolylineAndUpdatePrimitive(double tolerance, double secondTolerance, boost::intrusive_ptr<KymCurve> curve,
                                   std::vector<ON_3dPoint>* points, std::vector<double>* params);

}  // namespace Ky
