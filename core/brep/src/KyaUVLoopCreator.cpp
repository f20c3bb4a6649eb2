/*
 * Rebuilds a loop's trimming edges and UV curves from the 3D edges it already uses. The edges are
 * joined into one closed list of points, each tagged with the vertex or edge it came from; the
 * polyline creator supplies UV positions, and the list is cut at its vertices into trims. A
 * directional loop keeps the reverse flags of its present trims, while a non-directional one
 * derives them from shared vertices and tests the sign of the UV area. The loop's trims are
 * replaced only once a full new set exists, so a failure leaves them in place.
 */
#include "kybrep/KyaUVLoopCreator.h"

#include <kygeometry/KyaNurbsCurve.h>
#include <kymodel/KymLoop.h>
#include <kymodel/KymModel.h>

#include <algorithm>
#include <utility>

#include "kybrep/CurvePolyline.h"

namespace Ky {

namespace {

using Point = KyaUVPolylineLoopCreator::Point;
using EdgePtr = boost::intrusive_ptr<KymEdge>;
using TEdgePtr = boost::intrusive_ptr<KymTEdge>;

bool IsVertex(KymModelObject const* owner)
{
    return dynamic_cast<KymVertex const*>(owner) != nullptr;
}

// The owner tag later tells a corner (a vertex) from an interior point (an edge). It is a raw
// pointer, so the owner has to outlive the point list.
Point MakePoint(ON_3dPoint const& position, KymModelObject* owner)
{
    Point point;
    point.point = position;
    point.owner = owner;
    return point;
}

// The edges of the loop's trims that have one, with the trims' reverse flags.
void CollectEdges(KymLoop const& loop, std::vector<EdgePtr>& edges, std::vector<bool>& reversed)
{
    for (auto const& tedge : loop.GetTEdges()) {
        if (tedge->IsDegenerate() || !tedge->GetEdge()) continue;
        edges.push_back(tedge->GetEdge());
        reversed.push_back(tedge->IsReverse3D());
    }
}

// Sets each edge's direction along the loop from the vertices it shares with its neighbours; false when
// neighbours share none or the chain does not close.
bool OrientByChaining(std::vector<EdgePtr> const& edges, std::vector<bool>& reversed)
{
    // A single edge has no neighbour to compare with, so its flag stays as it is; if it is closed,
    // the caller tries it both ways.
    if (edges.size() < 2) return true;
    auto const& first = *edges[0];
    auto const& second = *edges[1];
    auto shared = [&](boost::intrusive_ptr<KymVertex> const& v) {
        return v == second.GetVertex(0) || v == second.GetVertex(1);
    };
    boost::intrusive_ptr<KymVertex> current;
    // The first edge must end at the vertex it shares with the second. For edges A-B, C-B and C-A
    // the first runs forward to B, the second is reversed and leads to C, the third runs forward
    // to A, and A is where the first began, so the chain closes.
    if (shared(first.GetVertex(0))) {
        reversed[0] = true;
        current = first.GetVertex(0);
    } else if (shared(first.GetVertex(1))) {
        reversed[0] = false;
        current = first.GetVertex(1);
    } else {
        return false;
    }
    for (std::size_t i = 1; i < edges.size(); ++i) {
        auto const& edge = *edges[i];
        if (edge.GetVertex(0) == current) {
            reversed[i] = false;
            current = edge.GetVertex(1);
        } else if (edge.GetVertex(1) == current) {
            reversed[i] = true;
            current = edge.GetVertex(0);
        } else {
            return false;
        }
    }
    const auto start = first.GetVertex(reversed[0] ? 1 : 0);
    return start == current;
}

}  // namespace

KyaUVLoopCreator::KyaUVLoopCreator(double tolerance, std::shared_ptr<ON_NurbsSurface> surface, double secondTolerance)
    : m_tolerance(tolerance),
      m_secondTolerance(secondTolerance),
      m_surface(surface),
      m_polylineCreator(std::make_unique<KyaUVPolylineLoopCreator>(tolerance, std::move(surface)))
{
}

KyaUVLoopCreator::~KyaUVLoopCreator() = default;

bool KyaUVLoopCreator::ExecuteForDirectionalLoop(boost::intrusive_ptr<KymLoop> loop) const
{
    std::vector<EdgePtr> edges;
    std::vector<bool> reversed;
    CollectEdges(*loop, edges, reversed);
    std::vector<TEdgePtr> tedges;
    if (!CreateTEdgeLoop(edges, reversed, tedges)) return false;
    ResetTEdge(loop, tedges);
    return true;
}

bool KyaUVLoopCreator::ExecuteForNonDirectionalLoop(boost::intrusive_ptr<KymLoop> loop, bool counterClockwise) const
{
    std::vector<EdgePtr> edges;
    std::vector<bool> reversed;
    CollectEdges(*loop, edges, reversed);
    std::fill(reversed.begin(), reversed.end(), false);
    if (!OrientByChaining(edges, reversed)) return false;

    // The first pass walks the edges in stored order. The second walks the same loop backwards,
    // which takes both a reversed edge order and flipped flags; the closed edges are listed again
    // because their indices move.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::size_t> closed;
        for (std::size_t i = 0; i < edges.size(); ++i)
            if (edges[i]->GetVertex(0) == edges[i]->GetVertex(1)) closed.push_back(i);
        // Chaining cannot tell the direction of an edge whose two ends are one vertex, so each
        // combination is tried. With two closed edges there are four masks: mask 0 reverses both,
        // mask 1 reverses only the second, mask 3 runs both forward.
        const std::size_t masks = std::size_t{1} << closed.size();
        for (std::size_t mask = 0; mask < masks; ++mask) {
            for (std::size_t j = 0; j < closed.size(); ++j) reversed[closed[j]] = ((mask >> j) & 1) == 0;
            std::vector<TEdgePtr> candidates;
            if (!CreateTEdgeLoop(edges, reversed, candidates)) continue;
            const double area = CalcUVLoopArea(candidates);
            if (counterClockwise ? area >= 0.0 : area <= 0.0) {
                ResetTEdge(loop, candidates);
                return true;
            }
        }
        if (edges.size() < 2 || pass == 1) break;
        std::reverse(edges.begin(), edges.end());
        std::reverse(reversed.begin(), reversed.end());
        reversed.flip();
    }
    return false;
}

bool KyaUVLoopCreator::CreateTEdgeLoop(std::vector<EdgePtr> const& edges, std::vector<bool> const& reversed,
                                       std::vector<TEdgePtr>& tedges) const
{
    std::vector<std::vector<double>> parameters(edges.size());
    std::vector<Point> points;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        auto const& edge = edges[i];
        auto curve = edge->GetCurve();
        auto start = edge->GetVertex(0), end = edge->GetVertex(1);
        if (!curve || !start || !end) return false;
        std::vector<ON_3dPoint> polyline;
        if (!GetPolylineAndUpdatePrimitive(m_tolerance, m_secondTolerance, curve, &polyline, &parameters[i]))
            return false;
        // Points, parameters and end vertices must turn round together, or the parameters would no
        // longer belong to their points.
        if (reversed[i]) {
            std::reverse(polyline.begin(), polyline.end());
            std::reverse(parameters[i].begin(), parameters[i].end());
            std::swap(start, end);
        }
        if (points.empty())
            points.push_back(MakePoint(start->GetPoint(), start.get()));
        else if (points.back().owner != start.get())
            return false;
        // The curve's own end points are left out: the corners take the positions of the vertices,
        // so neighbouring edges share one identical point.
        for (std::size_t k = 1; k + 1 < polyline.size(); ++k) points.push_back(MakePoint(polyline[k], edge.get()));
        points.push_back(MakePoint(end->GetPoint(), end.get()));
    }
    // Three points plus the repeated first are the fewest accepted, and the chain must end at the
    // vertex where it began.
    if (points.size() < 4 || points.front().owner != points.back().owner) return false;

    // The creator receives the polygon without its closing repeat. The first point is added again
    // afterwards, now with its UV position, so the last trim ends exactly where the first starts.
    points.pop_back();
    if (!m_polylineCreator->Execute(points)) return false;
    points.push_back(points.front());

    std::vector<std::size_t> corners;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (IsVertex(points[i].owner)) corners.push_back(i);
    if (corners.size() < 2) return false;

    // The edge list cannot be empty here, since it would have left no points and failed the size
    // test above.
    KymModel* model = edges.front()->GetModel();
    std::vector<TEdgePtr> made(corners.size() - 1);
    std::size_t edgeIndex = 0;
    for (std::size_t j = 0; j + 1 < corners.size(); ++j) {
        const std::size_t a = corners[j], b = corners[j + 1];
        // Two successive points of one vertex have no edge between them. They become a degenerate
        // trim, which takes no entry from the edge list, so edgeIndex advances only for real
        // edges.
        const bool degenerate = b == a + 1 && points[a].owner == points[b].owner;
        if (!degenerate && edgeIndex >= edges.size()) return false;
        std::vector<ON_2dPoint> uvs;
        for (std::size_t k = a; k <= b; ++k) uvs.push_back(points[k].uv);
        const std::vector<double> params = degenerate ? std::vector<double>{0.0, 0.0} : parameters[edgeIndex];
        auto geometry = std::make_shared<KyaNurbsUVCurve>(m_tolerance, uvs, params);
        auto tedge = model->Create<KymTEdge>();
        auto uvCurve = model->Create<KymUVCurve>();
        tedge->SetUVCurve(uvCurve);
        uvCurve->SetPrimitive(geometry);
        if (degenerate) {
            tedge->SetDegenerate(true);
        } else {
            if (reversed[edgeIndex]) tedge->SetReverse3D(true);
            tedge->SetEdge(edges[edgeIndex]);
            ++edgeIndex;
        }
        made[j] = tedge;
    }
    // The caller's vector is filled only on success.
    tedges = std::move(made);
    return true;
}

void KyaUVLoopCreator::ResetTEdge(boost::intrusive_ptr<KymLoop> loop, std::vector<TEdgePtr> const& tedges) const
{
    loop->ClearTEdges();
    for (auto const& tedge : tedges) loop->AddTEdge(tedge);
}

double KyaUVLoopCreator::CalcUVLoopArea(std::vector<TEdgePtr> const& tedges) const
{
    std::vector<ON_2dPoint> polygon;
    for (auto const& tedge : tedges) {
        auto uvCurve = tedge->GetUVCurve();
        auto geometry = uvCurve ? std::dynamic_pointer_cast<KyaNurbsCurve const>(uvCurve->GetPrimitive()) : nullptr;
        if (!geometry) continue;
        auto const& points = geometry->GetPolyline();
        // Each trim leaves out its last point because the next trim starts there; the modulo below
        // closes the polygon.
        for (std::size_t k = 0; k + 1 < points.size(); ++k) polygon.emplace_back(points[k].x, points[k].y);
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        ON_2dPoint const& p = polygon[k];
        ON_2dPoint const& q = polygon[(k + 1) % polygon.size()];
        // Shoelace sum, positive for a counter-clockwise loop. The unit square gives the terms 0,
        // 1, 1 and 0, so the area is 0.5 * 2 = 1.
        sum += p.x * q.y - p.y * q.x;
    }
    return 0.5 * sum;
}

}  // namespace Ky
