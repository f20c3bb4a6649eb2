/*
 * Turns one trimming loop of a face into a closed polyline of tessellator vertices in the
 * surface's parameter space. The working tolerance is first cut to the size of the loop and its
 * distance from neighbouring loops; then each edge's UV curve is sampled, snapped to the domain
 * border, thinned and handed to the factory. Sampling happens in parameters scaled to approximate
 * model lengths, because the tolerance is such a length. A loop that encloses almost no area is
 * built again at half the tolerance, and the record's edges are replaced only on success.
 */
#include <kygeometry/KyaNurbsCurve.h>
#include <kygeometry/PolylineApproximation.h>
#include <kymodel/KymFace.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "kygeometry/TessellatorFactory.h"
#include "kytessellation/KyaMeshFace.h"

namespace Ky {

namespace {

// The check is depth > kMaxDepth, so a build started at depth 0 gets at most eleven attempts.
constexpr int kMaxDepth = 10;
constexpr double kMinTolerance = KyaMeshFace::kFinestBoundaryTolerance;
constexpr double kMinDomain = 1e-6;
// Measured in surface parameters, not in model lengths, as are the thinning distance and the area
// limit below.
constexpr double kBorderSnap = 1e-5;
constexpr double kThinning = 1e-8;
constexpr double kMinArea = 1e-12;

// The largest distance between the two ends of an edge of the loop.
double LargestEdgeChord(const KymLoop& loop)
{
    // Stays 0 when each edge is closed on one vertex, as a full circle is; the caller then leaves
    // its tolerance alone.
    double c = 0.0;
    for (const auto& tedge : loop.GetTEdges()) {
        const auto edge = tedge->GetEdge();
        if (!edge) continue;
        const auto a = edge->GetVertex(0), b = edge->GetVertex(1);
        if (a && b && a != b) c = std::max(c, a->GetPoint().DistanceTo(b->GetPoint()));
    }
    return c;
}

void CollectLoopVertices(const KymLoop& loop, std::vector<ON_3dPoint>& points)
{
    // Consecutive edges share a vertex, so the set keeps each one from being added twice.
    std::set<const KymVertex*> seen;
    for (const auto& tedge : loop.GetTEdges()) {
        const auto edge = tedge->GetEdge();
        if (!edge) continue;
        for (std::size_t end = 0; end < 2; ++end) {
            const auto v = edge->GetVertex(end);
            if (v && seen.insert(v.get()).second) points.push_back(v->GetPoint());
        }
    }
}

// The smallest gap between a vertex of this loop and one of its neighbouring loops (infinite without any).
double NeighbourDistance(const KymFace& face, const KymLoop* loop)
{
    std::vector<ON_3dPoint> own, others;
    const auto& loops = face.GetLoops();
    const bool outer = !loops.empty() && loops.front().get() == loop;
    bool first = true;
    for (const auto& l : loops) {
        // The first loop is taken as the outer one and measured against all others. An inner loop
        // is measured only against the first, so two holes close to each other do not tighten each
        // other's tolerance.
        const bool walked = outer || first || l.get() == loop;
        first = false;
        if (!walked) continue;
        CollectLoopVertices(*l, l.get() == loop ? own : others);
    }
    double d = std::numeric_limits<double>::infinity();
    for (const ON_3dPoint& a : own)
        for (const ON_3dPoint& b : others) d = std::min(d, a.DistanceTo(b));
    return d;
}

void KeepIndices(std::vector<ON_3dPoint>& points, const std::vector<std::size_t>& kept)
{
    std::vector<ON_3dPoint> thinned;
    thinned.reserve(kept.size());
    for (std::size_t i : kept) thinned.push_back(points[i]);
    points.swap(thinned);
}

void Scale(std::vector<ON_3dPoint>& points, double su, double sv)
{
    for (ON_3dPoint& p : points) {
        p.x *= su;
        p.y *= sv;
    }
}

// The UV curve's polyline at working tolerance t, in parameter space; empty when it cannot be had.
std::vector<ON_3dPoint> SampleUVCurve(const ON_Curve& geometry, double t, double su, double sv)
{
    std::vector<ON_3dPoint> points;
    const KyaNurbsCurve* cached = KyaNurbsCurve::Cast(&geometry);
    // A curve that already carries a polyline at least as fine as t is not sampled again.
    if (cached && cached->GetDistTole() <= t && cached->GetPolyline().size() >= 2) {
        points = cached->GetPolyline();
        if (cached->GetDistTole() < t) {
            Scale(points, su, sv);
            std::vector<std::size_t> kept;
            // Thinning may only spend what the cached polyline has left of the tolerance: cached
            // at 0.001 with t = 0.004, it gets 0.003, so both deviations together stay within t.
            ApproximatePolyline(t - cached->GetDistTole(), points, kept, 1.0, 1.0);
            KeepIndices(points, kept);
            Scale(points, 1.0 / su, 1.0 / sv);
        }
        return points;
    }
    std::unique_ptr<ON_NurbsCurve> nurbs(geometry.NurbsCurve(nullptr, 0.0));
    if (!nurbs) return points;
    for (int i = 0; i < nurbs->CVCount(); ++i) {
        ON_4dPoint cv;
        if (!nurbs->GetCV(i, cv)) continue;
        // The control point is homogeneous, so scaling x and y scales the curve itself and leaves
        // the weight as it is.
        cv.x *= su;
        cv.y *= sv;
        nurbs->SetCV(i, cv);
    }
    const KyaNurbsCurve scaled(t, *nurbs, 1.0);
    if (scaled.GetPolyline().size() < 2) return points;
    points = scaled.GetPolyline();
    Scale(points, 1.0 / su, 1.0 / sv);
    return points;
}

}  // namespace

bool KyaMeshFace::BuildTrimLoopPolyline(int depth, double tol, boost::intrusive_ptr<KymFace> face,
                                        std::shared_ptr<ON_NurbsSurface> surface, Tessellator::Factory* factory,
                                        TrimLoopPolyline* record, double curveTole)
{
    if (depth > kMaxDepth || !record || !record->loop || !face || !surface || !factory) return false;
    const KymLoop& loop = *record->loop;

    // An edge must not be flattened at a tolerance larger than the loop's own extent, or a small
    // loop could collapse.
    if (const double c = LargestEdgeChord(loop); c > 0.0) tol = std::min(tol, c);
    tol = std::min(tol, NeighbourDistance(*face, record->loop));
    const double t = std::max(tol, kMinTolerance);

    double width = 0.0, height = 0.0;
    if (!surface->GetSurfaceSize(&width, &height)) return false;
    // Keeps su and sv above zero for a surface without extent in one direction, since the samples
    // are later multiplied by 1/su and 1/sv.
    width = std::max(width, t);
    height = std::max(height, t);
    const ON_SurfaceTree* tree = surface->SurfaceTree();
    if (!tree || !tree->Root()) return false;
    const ON_Interval du = tree->Root()->m_domain[0], dv = tree->Root()->m_domain[1];
    if (du.Length() < kMinDomain || dv.Length() < kMinDomain) return false;
    const double su = width / du.Length(), sv = height / dv.Length();

    std::vector<TrimEdgePolyline> edges;
    edges.reserve(loop.GetTEdges().size());
    ON_SurfaceTreeNode const* searchStart = tree->Root();
    for (const auto& tedge : loop.GetTEdges()) {
        const auto uvCurve = tedge->GetUVCurve();
        const auto geometry = uvCurve ? uvCurve->GetPrimitive() : nullptr;
        if (!geometry) continue;
        std::vector<ON_3dPoint> points = SampleUVCurve(*geometry, t, su, sv);
        if (points.size() < 2) continue;
        // Points near or beyond the border land exactly on it: on a domain of 0 to 1, both
        // 0.999995 and 1.2 become 1.
        for (ON_3dPoint& p : points) {
            if (p.x < du.Min() + kBorderSnap)
                p.x = du.Min();
            else if (p.x > du.Max() - kBorderSnap)
                p.x = du.Max();
            if (p.y < dv.Min() + kBorderSnap)
                p.y = dv.Min();
            else if (p.y > dv.Max() - kBorderSnap)
                p.y = dv.Max();
        }
        std::vector<std::size_t> kept;
        ApproximatePolyline(kThinning, points, kept, 1.0, 1.0);
        KeepIndices(points, kept);
        TrimEdgePolyline& polyline = edges.emplace_back();
        polyline.tedge = tedge.get();
        if (points.empty()) continue;
        polyline.vertices.reserve(points.size() - 1);
        // The last point is left out because the next edge starts there; the last edge ends at the
        // first vertex of the loop.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            Tessellator::Vertex* v = factory->CreateFreeVertex(ON_2dPoint(points[i].x, points[i].y), searchStart);
            polyline.vertices.push_back(v);
            // Neighbouring points mostly fall into nearby cells, so the next lookup starts from
            // the node of this one.
            if (Tessellator::Cell* cell = v->GetCell()) searchStart = cell->m_node;
        }
    }

    std::vector<ON_2dPoint> uv;
    for (const TrimEdgePolyline& e : edges)
        for (const Tessellator::Vertex* v : e.vertices) uv.push_back(v->m_uv);
    if (uv.empty()) return false;
    // Twice the signed area of the closed polygon; the sign only tells the loop's direction, so
    // the magnitude is tested.
    double area2 = 0.0;
    for (std::size_t i = 0; i < uv.size(); ++i) {
        const ON_2dPoint& a = uv[i];
        const ON_2dPoint& b = uv[(i + 1) % uv.size()];
        area2 += a.x * b.y - a.y * b.x;
    }
    if (std::abs(area2) >= kMinArea) {
        record->edges = std::move(edges);
        return true;
    }
    // Halves the tolerance actually used, t, and not the one passed in, so a retry is finer until
    // the floor kMinTolerance is reached.
    return BuildTrimLoopPolyline(depth + 1, 0.5 * t, face, surface, factory, record, curveTole);
}

}  // namespace Ky
