/*
 * Finds the parameter on a curve nearest to a point by searching its tree of Bezier pieces and
 * refining on one nearly straight piece at a time. CalcNearestPointOnCurve hands the tree to the
 * shared search, which CurveTreeKind adapts to curves. SolveLeaf starts from the nearest point on
 * a piece's chord and improves it with CalcNearestPointOnLinierBezierCurve. Leaf parameters run
 * from 0 to 1, and ToRoot maps them to the curve's own. The tree has to be refined first, because
 * leaves not marked linear are refused.
 */
#include "kygeometry/CurveNearestPoint.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "HomogeneousPoint.h"
#include "TreeNearestPointSearch.h"
#include "kygeometry/BezierCurveFormulas.h"
#include "kygeometry/CurveTree.h"

namespace Ky {

namespace {

using detail::Euclidean;

struct CurveTreeKind {
    using Node = ON_CurveTreeNode;
    using Param = double;
    using Local = double;
    using Finder = KyaNeighborCurveNodeFinder;

    // The distance handed back is measured to the chord, not to the curve; the iteration
    // afterwards only improves t. With the foot at an end of the chord no iteration is needed,
    // since a Bezier piece passes through its end control points.
    static bool SolveLeaf(double tolerance, ON_3dPoint const& point, Node const* leaf, double& t, double& distance,
                          double bound)
    {
        if (!leaf || leaf->m_linear == 0 || !leaf->m_bez) return false;
        ON_BezierCurve const& piece = *leaf->m_bez;
        boost::container::small_vector<ON_4dPoint, 32> cvs(std::size_t(piece.CVCount()));
        for (int i = 0; i < piece.CVCount(); ++i) piece.GetCV(i, cvs[std::size_t(i)]);
        const ON_Line chord(Euclidean(cvs.front()), Euclidean(cvs.back()));
        t = 0.0;
        chord.ClosestPointTo(point, &t);
        t = std::clamp(t, 0.0, 1.0);
        distance = chord.PointAt(t).DistanceTo(point);
        if (distance > bound) return false;
        if (t == 0.0 || t == 1.0) return true;
        ON_3dPoint nearest;
        // Divides by the chord length to turn a length into a parameter tolerance: 0.01 on a chord
        // of length 2 becomes 0.005.
        return CalcNearestPointOnLinierBezierCurve(tolerance / chord.Length(), point, cvs, t, nearest);
    }

    static double ToRoot(Node const* leaf, double t) { return leaf->m_domain.ParameterAt(t); }

    static Node const* Neighbour(Finder const& finder, Node const* node, double t)
    {
        Node const* pick = node;
        if (std::abs(t - node->m_domain.Min()) <= 1e-12)
            if (Node const* n = finder.FindNeighborNode(node, 0)) pick = n;
        if (std::abs(t - node->m_domain.Max()) <= 1e-12)
            if (Node const* n = finder.FindNeighborNode(pick, 1)) pick = n;
        return pick;
    }
};

}  // namespace

bool CalcNearestPointOnLinierBezierCurve(double tolerance, ON_3dPoint point,
                                         boost::container::small_vector<ON_4dPoint, 32> const& cvs, double& t,
                                         ON_3dPoint& nearest)
{
    if (cvs.size() < 2) return false;
    const ON_3dPoint a = Euclidean(cvs.front()), b = Euclidean(cvs.back());
    const ON_3dVector d = b - a;
    const double dd = d * d;
    if (dd < 1e-12) return false;
    for (int k = 0; k < 50; ++k) {
        const double previous = t;
        const ON_3dPoint q = EvaluateBezierCurve(cvs, t);
        nearest = q;
        // The chord stands in for the derivative, which holds only for a nearly straight piece.
        // With a chord of length 10, q at 4 and the point's foot at 6 along it, the step is 2 * 10
        // / 100 = 0.2.
        double step = ((point - q) * d) / dd;
        // Damped late on, against a step that keeps jumping over the answer.
        if (k >= 26) step *= 0.8;
        t += step;
        if (t < tolerance) {
            t = 0.0;
            nearest = a;
        } else if (t > 1.0 - tolerance) {
            t = 1.0;
            nearest = b;
        }
        if (std::abs(t - previous) < tolerance) return true;
    }
    return false;
}

bool CalcNearestPointOnCurve(double tolerance, ON_3dPoint const& point, ON_CurveTreeNode const* node, double& t,
                             double& distance, KyaNeighborCurveNodeFinder const* finder, double maxDistance)
{
    if (!node) {
        distance = maxDistance;
        return false;
    }
    std::optional<KyaNeighborCurveNodeFinder> own;
    if (!finder) finder = &own.emplace(tolerance, node);
    double found = t;
    detail::TreeNearestPointSearch<CurveTreeKind> search(tolerance, point, maxDistance);
    const bool ok = search.Run(node, *finder, found, distance);
    // The caller's t changes only on success.
    if (ok) t = found;
    return ok;
}

}  // namespace Ky
