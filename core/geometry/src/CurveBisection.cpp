#include "kygeometry/CurveBisection.h"

namespace Ky {

double CalcNearestCurveParmeterByBisection(double tolerance, const ON_3dPoint& point,
                                           const std::shared_ptr<const ON_Curve>& curve)
{
    if (!curve) return ON_UNSET_VALUE;
    const ON_Interval domain = curve->Domain();
    double a = domain.Min(), b = domain.Max();
    ON_3dPoint Pa = curve->PointAt(a), Pb = curve->PointAt(b);
    // A loop, not a recursion: across a jump of the curve, or where neighbouring parameters map farther
    // apart than the tolerance, the end points never come closer than it; the halving stops at the
    // resolution of the parameters instead.
    for (;;) {
        const double m = 0.5 * (a + b);
        if (Pa.DistanceTo(Pb) < tolerance || !(a < m && m < b)) {
            if (a == domain.Min()) return a;
            if (b == domain.Max()) return b;
            return m;
        }
        const ON_3dPoint Pm = curve->PointAt(m);
        if (point.DistanceTo(Pb) > point.DistanceTo(Pa)) {
            b = m;
            Pb = Pm;
        } else {
            a = m;
            Pa = Pm;
        }
    }
}

}  // namespace Ky
