/*
 * Measures how far a curve, edge, face or surface strays from what its neighbours require and
 * answers pass or fail against a tolerance. The measuring checks first set their optional output
 * to -1, leave with that value when there is nothing to measure, and otherwise store the measured
 * length before comparing it. The comparisons are strict, so a length equal to the tolerance
 * fails. The loop crossing check measures nothing itself and passes its arguments on through a
 * hook.
 */
#include "kybrep/GeometricChecks.h"

#include <kygeometry/KyaNurbsCurve.h>
#include <kygeometry/SurfaceNearestPoint.h>
#include <kygeometry/SurfaceTree.h>
#include <kymodel/KymFace.h>

#include <algorithm>
#include <set>

#include "kybrep/BrepHooks.h"

namespace Ky {

namespace {

// Serves as the search bound for nearest points and as the deviation of a seam direction that was
// not compared, so that such a direction loses the minimum to one that was.
constexpr double kFar = 1e12;

void Reset(double* value)
{
    if (value) *value = -1.0;
}

}  // namespace

bool CheckCurveSurface(double tolerance, ON_NurbsSurface& surface, KyaNurbsCurve& curve, double* maxDistance)
{
    Reset(maxDistance);
    // The tree has to be built first, because the finder and the searches below start from its
    // root.
    if (!CreateSurfaceTree(tolerance, surface, nullptr)) return false;
    ON_SurfaceTreeNode const* root = surface.SurfaceTree()->Root();
    KyaNeighborSurfaceNodeFinder finder(tolerance, root);
    finder.SerchOverBorder(true);
    curve.RefinePolyline(tolerance, 1.0);
    double largest = 0.0;
    for (ON_3dPoint const& point : curve.GetPolyline()) {
        ON_2dPoint uv;
        double distance = 0.0;
        if (CalcNearestPointOnSurface(tolerance, point, root, uv, distance, &finder, kFar))
            largest = std::max(largest, distance);
    }
    if (maxDistance) *maxDistance = largest;
    return tolerance > largest;
}

bool CheckEdgeVertex(double tolerance, boost::intrusive_ptr<const KymEdge> edge, double* maxDistance)
{
    Reset(maxDistance);
    if (!edge) return false;
    auto curve = edge->GetCurve();
    std::shared_ptr<ON_Curve const> primitive = curve ? curve->GetPrimitive() : nullptr;
    auto v0 = edge->GetVertex(0), v1 = edge->GetVertex(1);
    if (!primitive || !v0 || !v1) return false;
    // Vertex 0 is paired with the curve's start and vertex 1 with its end. Gaps of 0.002 and 0.004
    // report 0.004, which passes a tolerance of 0.01.
    const double largest = std::max(v0->GetPoint().DistanceTo(primitive->PointAtStart()),
                                    v1->GetPoint().DistanceTo(primitive->PointAtEnd()));
    if (maxDistance) *maxDistance = largest;
    return tolerance > largest;
}

bool CheckIntersectLoop(double tolerance, boost::intrusive_ptr<KymFace> face,
                        std::shared_ptr<ON_NurbsSurface>* surfaceOut)
{
    if (!face) return false;
    return LoopCrossingCheckHook()(tolerance, face, surfaceOut);
}

KyuHook<KyaLoopCrossingCheck>& LoopCrossingCheckHook()
{
    // Constant initialisation makes the hook usable before any dynamic initialiser runs, so a
    // static object elsewhere can reach it during start-up.
    static constinit KyuHook<KyaLoopCrossingCheck> hook("the trimming-loop crossing check");
    return hook;
}

bool CheckSeem(double tolerance, boost::intrusive_ptr<const KymFace> face, double* deviation)
{
    Reset(deviation);
    if (!face) return false;
    auto kymSurface = face->GetSurface();
    std::shared_ptr<ON_Surface const> surface = kymSurface ? kymSurface->GetPrimitive() : nullptr;
    if (!surface) return false;

    bool seam = false;
    std::set<boost::intrusive_ptr<KymEdge>> met;
    for (auto const& loop : face->GetLoops())
        for (auto const& tedge : loop->GetTEdges()) {
            auto edge = tedge->GetEdge();
            if (!edge) continue;
            // An edge met a second time within the face is a seam. A face without one passes, and
            // its deviation stays -1.
            if (!met.insert(edge).second) {
                seam = true;
                break;
            }
        }
    if (!seam) return true;

    double deviations[2] = {kFar, kFar};
    const bool singular[4] = {surface->IsSingular(0), surface->IsSingular(1), surface->IsSingular(2),
                              surface->IsSingular(3)};
    for (int i = 0; i < 2; ++i) {
        // Direction 0 compares the south and north sides, direction 1 the west and east sides.
        if (i == 0 ? (singular[0] || singular[2]) : (singular[3] || singular[1])) continue;
        // The boundaries hold the other direction's parameter at its two ends; its domain comes from the
        // surface itself, since an iso-curve at a fixed value need not exist.
        const ON_Interval across = surface->Domain(1 - i);
        std::unique_ptr<ON_Curve> low(surface->IsoCurve(i, across[0]));
        std::unique_ptr<ON_Curve> high(surface->IsoCurve(i, across[1]));
        if (!low || !high) continue;
        const KyaNurbsCurve first(tolerance, *low, 1.0);
        const KyaNurbsCurve second(tolerance, *high, 1.0);
        first.IsSameGeometry(second, &deviations[i]);
    }
    // Closing in one direction is enough for a seam, so the smaller deviation decides: 0.001 in
    // one direction and 5 in the other pass a tolerance of 0.01.
    const double smallest = std::min(deviations[0], deviations[1]);
    if (deviation) *deviation = smallest;
    return tolerance > smallest;
}

bool CheckSurfaceWidth(double tolerance, ON_NurbsSurface& surface, double* width)
{
    Reset(width);
    double w = 0.0, h = 0.0;
    if (!surface.GetSurfaceSize(&w, &h)) return false;
    // Here the measured size must exceed the tolerance: sides of 8 and 0.005 fail at 0.01 because
    // the narrower one counts.
    const double smallest = std::min(w, h);
    if (width) *width = smallest;
    return smallest > tolerance;
}

}  // namespace Ky
