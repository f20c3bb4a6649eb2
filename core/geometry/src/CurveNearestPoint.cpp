#include "kygeometry/CurveNearestPoint.h"

#include "kygeometry/BezierCurveFormulas.h"

namespace Ky {

bool CalcNearestPointOnLinierBezierCurve(double tolerance, ON_3dPoint point,
                                         boost::container::small_vector<ON_4dPoint, 32> const& cvs, double& t,
                                         ON_3dPoint& nearest)
{
    if (cvs.size() < 2)
        return false;
    auto euclidean = [](ON_4dPoint const& p) { return ON_3dPoint(p.x / p.w, p.y / p.w, p.z / p.w); };
    const ON_3dPoint a = euclidean(cvs.front()), b = euclidean(cvs.back());
    const ON_3dVector d = b - a;
    const double dd = d * d;
    if (dd < 1e-12)
        return false;
    for (int k = 0; k < 50; ++k) {
        const double previous = t;
        const ON_3dPoint q = EvaluateBezierCurve(cvs, t);
        nearest = q;
        double step = ((point - q) * d) / dd;
        // Damped late on, against a step that keeps jumping over the answer.
        if (k >= 26)
            step *= 0.8;
        t += step;
        if (t < tolerance) {
            t = 0.0;
            nearest = a;
        } else if (t > 1.0 - tolerance) {
            t = 1.0;
            nearest = b;
        }
        if (std::abs(t - previous) < tolerance)
            return true;
    }
    return false;
}

}  // namespace Ky
