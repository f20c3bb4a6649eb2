/*
 * Decides whether a loop of UV curves can trim a NURBS surface: the curves must sample, join end
 * to end, wind the right way and, lifted onto the surface, follow the 3D curves of their edges.
 * The first failed check returns false. UV polylines built in the first pass serve the later ones,
 * in the order of the loop's trimming edges. The last pass can convert or refine the edges' 3D
 * curves through GetPolylineAndUpdatePrimitive, so the model may change even though the loop is
 * const.
 */
#include "kybrep/UVLoopValidation.h"

#include <kygeometry/BezierSurfaceFormulas.h>
#include <kygeometry/KyaNurbsCurve.h>
#include <kygeometry/SurfaceTree.h>
#include <kymodel/KymLoop.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "kybrep/CurvePolyline.h"

namespace Ky {

namespace {

// The largest UV tolerance: a surface whose parameter extent is large for its size gets no more.
constexpr double kMaxUVTolerance = 100.0;

// Turns a 3D tolerance into parameter units along one direction: a domain 2 long on a surface 50
// wide turns 0.01 into 2 * 0.01 / 50 = 0.0004. A zero length or size gives the maximum, which also
// avoids the division by zero.
double UVTolerance(double tolerance, ON_Interval const& domain, double size)
{
    const double length = domain.Length();
    if (length > 0.0 && size > 0.0 && length * tolerance / size <= kMaxUVTolerance) return length * tolerance / size;
    return kMaxUVTolerance;
}

struct Bounds {
    ON_Interval u, v;
    double uTol, vTol;
};

// The distance of every UV sample's surface point from the edge's polyline in the tangent plane.
bool SamplesLieOnEdge(double tolerance, Bounds const& bounds, KyaNurbsCurve const& edgeCurve, bool reverse,
                      std::vector<ON_3dPoint> points, std::vector<double> params, ON_SurfaceTreeNode const*& node)
{
    // A straight UV segment can map to a curved path on the surface, so testing its ends is not
    // enough. It is resampled at 0, 0.25, 0.5, 0.75 and 1, which is why points and params are
    // taken by value.
    if (points.size() == 2) {
        const ON_3dPoint a = points[0], b = points[1];
        points.clear();
        params.clear();
        for (int k = 0; k <= 4; ++k) {
            const double s = k * 0.25;
            points.push_back(a * (1.0 - s) + b * s);
            params.push_back(s);
        }
    }
    if (params.size() != points.size()) return false;
    for (size_t j = 0; j < points.size(); ++j) {
        ON_2dPoint uv(points[j].x, points[j].y);
        if (uv.x < bounds.u[0] - bounds.uTol || uv.x > bounds.u[1] + bounds.uTol || uv.y < bounds.v[0] - bounds.vTol ||
            uv.y > bounds.v[1] + bounds.vTol)
            return false;
        // A sample may overshoot the domain by the tolerance but is evaluated on the border: with
        // u in [0, 1] and uTol 0.01, 1.005 becomes 1. The leaf search and the local parameters
        // then stay in range.
        uv.x = std::clamp(uv.x, bounds.u[0], bounds.u[1]);
        uv.y = std::clamp(uv.y, bounds.v[0], bounds.v[1]);
        // The leaf of the previous sample is passed as the starting node. node is a reference, so
        // it carries over to the next trimming edge too.
        node = FindLeafNodeInUV(uv, node);
        if (!node || !node->m_bez) return false;
        const ON_2dPoint local(node->m_domain[0].NormalizedParameterAt(uv.x),
                               node->m_domain[1].NormalizedParameterAt(uv.y));
        ON_3dPoint surfacePoint;
        ON_3dVector normal;
        CalcPointNormal(node->m_bez, local, &surfacePoint, nullptr, nullptr, &normal);
        // First estimate on the edge curve, replaced by the closest parameter found. On a reversed
        // trimming edge the sample at 0.25 starts from 0.75.
        double t = reverse ? 1.0 - params[j] : params[j];
        if (!edgeCurve.CalcLocalClosestPointByPolyline(surfacePoint, t, &t)) return false;
        ON_3dVector w = edgeCurve.GetPointByPolyline(t) - surfacePoint;
        // Drops the part along the unit normal: (0.001, 0, 5) with normal (0, 0, 1) leaves (0.001,
        // 0, 0). A gap straight above the surface does not count.
        w = w - (w * normal) * normal;
        if (w.Length() > tolerance) return false;
    }
    return true;
}

}  // namespace

bool IsFineUVLoop(double tolerance, ON_NurbsSurface const& surface, bool isOuter,
                  boost::intrusive_ptr<const KymLoop> loop, double secondTolerance)
{
    ON_SurfaceTree const* tree = surface.SurfaceTree();
    double width = 0.0, height = 0.0;
    if (!tree || !tree->Root() || !surface.GetSurfaceSize(&width, &height)) return false;
    ON_SurfaceTreeNode const* root = tree->Root();
    Bounds bounds{root->m_domain[0], root->m_domain[1], 0.0, 0.0};
    bounds.uTol = UVTolerance(tolerance, bounds.u, width);
    bounds.vTol = UVTolerance(tolerance, bounds.v, height);

    auto const& tedges = loop->GetTEdges();
    std::vector<std::shared_ptr<KyaNurbsCurve>> uvCurves;
    uvCurves.reserve(tedges.size());
    for (auto const& tedge : tedges) {
        auto uvCurve = tedge->GetUVCurve();
        std::shared_ptr<ON_Curve const> geometry = uvCurve ? uvCurve->GetPrimitive() : nullptr;
        if (!geometry) return false;
        try {
            // Sampling with the smaller tolerance keeps the polyline fine enough for both
            // directions.
            uvCurves.push_back(std::make_shared<KyaNurbsCurve>(std::min(bounds.uTol, bounds.vTol), *geometry, 1.0));
        } catch (std::domain_error const&) {
            return false;  // a UV curve that cannot be sampled is no trimming loop
        }
        // The later passes call front() and back() without asking again.
        if (uvCurves.back()->GetPolyline().empty()) return false;
    }

    const size_t n = uvCurves.size();
    // The modulo closes the loop: with three curves the end of curve 2 is compared with the start
    // of curve 0, and a single curve must meet itself.
    for (size_t i = 0; i < n; ++i) {
        ON_3dPoint const& a = uvCurves[i]->GetPolyline().back();
        ON_3dPoint const& b = uvCurves[(i + 1) % n]->GetPolyline().front();
        if (std::abs(a.x - b.x) > bounds.uTol || std::abs(a.y - b.y) > bounds.vTol) return false;
    }

    // Twice the signed area by the shoelace sum; a counterclockwise unit square gives 2.
    double area = 0.0;
    for (auto const& curve : uvCurves) {
        auto const& points = curve->GetPolyline();
        for (size_t k = 0; k + 1 < points.size(); ++k)
            area += points[k].x * points[k + 1].y - points[k].y * points[k + 1].x;
    }
    // Outer loops must run counterclockwise, inner ones clockwise. The negated comparisons also
    // reject a zero area, which is what an empty loop has, and NaN.
    if (isOuter ? !(area > 0.0) : !(area < 0.0)) return false;

    ON_SurfaceTreeNode const* node = root;
    size_t index = 0;
    for (auto const& tedge : tedges) {
        KyaNurbsCurve const& uvCurve = *uvCurves[index++];
        std::vector<ON_3dPoint> const& points = uvCurve.GetPolyline();
        auto edge = tedge->GetEdge();
        // Without an edge there is no 3D curve to follow, so the ends must meet in one surface
        // point, as at the pole of a sphere.
        if (!edge) {
            const ON_3dPoint first = surface.PointAt(points.front().x, points.front().y);
            const ON_3dPoint last = surface.PointAt(points.back().x, points.back().y);
            if (first.DistanceTo(last) > tolerance) return false;
            continue;
        }
        auto curve = edge->GetCurve();
        // Sampled at a tenth of the tolerance, so the polyline's own error uses up little of it.
        // The call leaves a KyaNurbsCurve as primitive, which the cast below relies on.
        if (!curve || !GetPolylineAndUpdatePrimitive(0.1 * tolerance, secondTolerance, curve, nullptr, nullptr))
            return false;
        auto edgeCurve = std::dynamic_pointer_cast<KyaNurbsCurve const>(curve->GetPrimitive());
        if (!edgeCurve) return false;
        std::vector<double> params;
        uvCurve.GetPolylineParam(params);
        if (!SamplesLieOnEdge(tolerance, bounds, *edgeCurve, tedge->IsReverse3D(), points, std::move(params), node))
            return false;
    }
    return true;
}

}  // namespace Ky
