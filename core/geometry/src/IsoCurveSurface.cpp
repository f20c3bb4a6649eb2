/*
 * Builds a surface through a row of curves, control point by control point. Once every curve is
 * known to share the first one's knots, the j-th control points of all curves, keyed by the map's
 * parameters, are interpolated into one cross curve. The cross curves' control points then become
 * the surface's net: u runs across the given curves, v along them.
 */
#include "kygeometry/IsoCurveSurface.h"

#include <vector>

#include "kygeometry/PassPointCurve.h"

namespace Ky {
namespace {

// Compares exactly, with no tolerance, because the surface takes its v knots from the first curve
// alone.
bool SameKnots(const ON_NurbsCurve& a, const ON_NurbsCurve& b)
{
    if (a.Order() != b.Order() || a.CVCount() != b.CVCount() || a.KnotCount() != b.KnotCount()) return false;
    for (int i = 0; i < a.KnotCount(); ++i)
        if (a.Knot(i) != b.Knot(i)) return false;
    return true;
}

// The binormal direction first x second derivative at s, with weight 0; zero when the evaluation fails.
ON_4dPoint EndTangent(const ON_NurbsCurve& curve, double s)
{
    ON_3dPoint p;
    ON_3dVector d1, d2;
    if (!curve.Ev2Der(s, p, d1, d2)) return ON_4dPoint(0, 0, 0, 0);
    ON_3dVector t = ON_CrossProduct(d1, d2);
    t.Unitize();
    return ON_4dPoint(t.x, t.y, t.z, 0.0);
}

}  // namespace

std::shared_ptr<ON_NurbsSurface> CreateNurbsSurfaceFromIsoCurve(
    const std::map<double, std::shared_ptr<ON_NurbsCurve>>& isoCurves, bool useEndTangents)
{
    if (isoCurves.size() < 2) return {};
    const ON_NurbsCurve* first = isoCurves.begin()->second.get();
    if (!first) return {};
    for (auto const& [key, curve] : isoCurves)
        if (!curve || !SameKnots(*first, *curve)) return {};
    const ON_NurbsCurve& last = *isoCurves.rbegin()->second;
    const int m = first->CVCount();
    const bool tangents = useEndTangents && m >= 3;
    const ON_Interval domain = first->Domain();

    std::vector<std::shared_ptr<ON_NurbsCurve>> cross(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        std::map<double, ON_4dPoint> points;
        for (auto const& [key, curve] : isoCurves) {
            ON_4dPoint cv;
            // Homogeneous coordinates, so the weights are interpolated along with the points.
            if (!curve->GetCV(j, cv)) return {};
            points.emplace(key, cv);
        }
        if (tangents) {
            // Control point j gets an evenly spaced parameter: with domain [0, 2] and m = 5, j = 1
            // gives 0.5.
            const double s = domain[0] + (domain[1] - domain[0]) * double(j) / double(m - 1);
            const ON_4dPoint ends[2] = {EndTangent(*first, s), EndTangent(last, s)};
            cross[std::size_t(j)] = CreateNurbsCurveFromPassPointTangent(points, ends);
        } else {
            cross[std::size_t(j)] = CreateNurbsCurveFromPassPoint(points);
        }
        if (!cross[std::size_t(j)]) return {};
    }

    // The first cross curve supplies order, knots and count in u for every row, the others only
    // control points.
    const ON_NurbsCurve& u = *cross.front();
    auto surface = std::make_shared<ON_NurbsSurface>();
    if (!surface->Create(3, true, u.Order(), first->Order(), u.CVCount(), m)) return {};
    for (int i = 0; i < u.KnotCount(); ++i) surface->SetKnot(0, i, u.Knot(i));
    for (int i = 0; i < first->KnotCount(); ++i) surface->SetKnot(1, i, first->Knot(i));
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < u.CVCount(); ++i) {
            ON_4dPoint cv;
            if (!cross[std::size_t(j)]->GetCV(i, cv) || !surface->SetCV(i, j, cv)) return {};
        }
    return surface;
}

}  // namespace Ky
