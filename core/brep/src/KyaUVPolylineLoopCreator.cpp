/*
 * Turns a closed 3D polyline into a uv loop on a NURBS surface that may be periodic or collapse to
 * a point along a side. The surface is analysed once for its base domain, poles, seam curves and
 * uv tolerances, which the later steps read. Points at a pole are marked, the others are projected
 * in sequence, each search continuing from its predecessor's tree leaf where there is one, and the
 * loop has to close in uv. Last, each pole point is split in two.
 */
#include "kybrep/KyaUVPolylineLoopCreator.h"

#include <kygeometry/BezierSurfaceFormulas.h>
#include <kygeometry/CurveNearestPoint.h>
#include <kygeometry/CurveTree.h>
#include <kygeometry/PeriodicSurfaceExtension.h>
#include <kygeometry/SurfaceNearestPoint.h>
#include <kygeometry/SurfaceTree.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Ky {

namespace {

constexpr double kFarUV = 1e12;

ON_SurfaceTreeNode const* RootOf(ON_NurbsSurface const& surface)
{
    ON_SurfaceTree const* tree = surface.SurfaceTree();
    return tree ? tree->Root() : nullptr;
}

// The leaf holding uv, or the root when uv has left the tree's rectangle.
ON_SurfaceTreeNode const* LeafBelowOrRoot(ON_2dPoint const& uv, ON_SurfaceTreeNode const* from,
                                          ON_SurfaceTreeNode const* root)
{
    ON_SurfaceTreeNode const* leaf = FindLeafNodeInUV(uv, from);
    return leaf ? leaf : root;
}

double& Coordinate(ON_2dPoint& uv, int d)
{
    return d == 0 ? uv.x : uv.y;
}
double Coordinate(ON_2dPoint const& uv, int d)
{
    return d == 0 ? uv.x : uv.y;
}

}  // namespace

KyaUVPolylineLoopCreator::KyaUVPolylineLoopCreator(double tolerance, std::shared_ptr<ON_NurbsSurface> surface)
    : m_tolerance(tolerance), m_surface(std::move(surface))
{
    m_baseDomain[0] = m_baseDomain[1] = ON_Interval(ON_UNSET_VALUE, ON_UNSET_VALUE);
}

KyaUVPolylineLoopCreator::~KyaUVPolylineLoopCreator() = default;

// Pole marks must exist before CreateUVLoop, which skips marked points, and poles can be split
// only once their neighbours have uv values. On false the points may already hold changed uv, dist
// and degenState values.
bool KyaUVPolylineLoopCreator::Execute(std::vector<Point>& points)
{
    if (!InitializeSurfaceInfo()) return false;
    if (points.size() < 3) return false;
    for (Point& point : points) SetDistFromDegenPoint(point);
    if (!CreateUVLoop(points)) return false;
    DivideLoopAtDegenPoint(points);
    return true;
}

bool KyaUVPolylineLoopCreator::InitializeSurfaceInfo()
{
    if (m_baseDomain[0].IsValid() && m_baseDomain[1].IsValid()) return true;
    if (!m_surface) return false;
    m_degenInfos.clear();
    m_seamCurves.clear();
    try {
        for (int d = 0; d < 2; ++d) {
            ExtendPeriodicSurface(m_tolerance, d, *m_surface);
            m_baseDomain[d] = GetBaseDomain(m_tolerance, d, *m_surface);
            m_extended[d] = m_baseDomain[d] != m_surface->Domain(d);
        }
    } catch (std::runtime_error const&) {
        // Both intervals go back to unset, even if one direction succeeded, because two valid
        // intervals tell the next call that the analysis is complete.
        m_baseDomain[0] = m_baseDomain[1] = ON_Interval(ON_UNSET_VALUE, ON_UNSET_VALUE);
        return false;
    }
    // The pole records are read off the tree's leaves: without a tree there is nothing to analyse.
    if (!CreateSurfaceTree(m_tolerance, *m_surface, nullptr) || !RootOf(*m_surface)) {
        m_baseDomain[0] = m_baseDomain[1] = ON_Interval(ON_UNSET_VALUE, ON_UNSET_VALUE);
        return false;
    }
    SetSurfaceDegenInfo();
    SetSeemCurve();
    ON_SurfaceTreeNode const* root = RootOf(*m_surface);
    double width = 0.0, height = 0.0;
    if (m_surface->GetSurfaceSize(&width, &height)) {
        // Scales the 3D tolerance to parameters: a parameter range of 2, a width of 50 and a
        // tolerance of 0.01 give at least 2 * 0.01 / 50 = 0.0004 in u. A zero size is passed over,
        // as it would divide by zero.
        if (width > 0.0)
            m_uvTolerance[0] = std::max(m_uvTolerance[0], root->m_domain[0].Length() * m_tolerance / width);
        if (height > 0.0)
            m_uvTolerance[1] = std::max(m_uvTolerance[1], root->m_domain[1].Length() * m_tolerance / height);
    }
    return true;
}

void KyaUVPolylineLoopCreator::SetSurfaceDegenInfo()
{
    ON_SurfaceTreeNode const* root = RootOf(*m_surface);
    ON_Interval const& u = m_baseDomain[0];
    ON_Interval const& v = m_baseDomain[1];
    // u minimum, u maximum, v minimum, v maximum are openNURBS sides 3, 1, 0, 2.
    const int sides[4] = {3, 1, 0, 2};
    const ON_2dPoint poles[4] = {{u.Min(), v.Mid()}, {u.Max(), v.Mid()}, {u.Mid(), v.Min()}, {u.Mid(), v.Max()}};
    for (int k = 0; k < 4; ++k) {
        if (!m_surface->IsSingular(sides[k])) continue;
        ON_SurfaceTreeNode const* leaf = FindLeafNodeInUV(poles[k], root);
        if (!leaf || !leaf->m_bez) continue;
        DegenInfo info;
        // The middle of the side is provisional: the whole collapsed side is one 3D point, and
        // DivideLoopAtDegenPoint later replaces the free coordinate.
        info.uv = poles[k];
        info.degenState = k + 1;
        const ON_2dPoint local(leaf->m_domain[0].NormalizedParameterAt(poles[k].x),
                               leaf->m_domain[1].NormalizedParameterAt(poles[k].y));
        CalcPointNormal(leaf->m_bez, local, &info.point, nullptr, nullptr, &info.normal);
        m_degenInfos.push_back(info);
    }
}

void KyaUVPolylineLoopCreator::SetSeemCurve()
{
    for (int d = 0; d < 2; ++d) {
        if (!m_surface->IsClosed(d)) continue;
        // The seam lies at the minimum of the closed direction and is followed by the other
        // parameter: for d = 0 the curve runs along v.
        std::unique_ptr<ON_Curve> iso(m_surface->IsoCurve((d + 1) % 2, m_surface->Domain(d).Min()));
        if (!iso) continue;
        std::shared_ptr<ON_NurbsCurve> curve;
        if (ON_NurbsCurve::Cast(iso.get())) {
            curve.reset(static_cast<ON_NurbsCurve*>(iso.release()));
        } else {
            curve.reset(iso->NurbsCurve());
        }
        if (curve && CreateCurveTree(m_tolerance, *curve, 1.0) && curve->CurveTree() && curve->CurveTree()->Root())
            m_seamCurves.push_back(curve);
    }
}

// Splits the vector from the nearest pole into a height along the pole's normal and a rest across
// it. With the normal along z, an offset of (0.002, 0, 0.3) and a tolerance of 0.01, dist becomes
// 0.3 and the point is marked as the pole, since the rest is only 0.002. degenState is not cleared
// here, so points should come in with 0.
void KyaUVPolylineLoopCreator::SetDistFromDegenPoint(Point& point) const
{
    if (m_degenInfos.empty()) return;
    DegenInfo const* nearest = &m_degenInfos.front();
    for (DegenInfo const& info : m_degenInfos)
        if (info.point.DistanceTo(point.point) < nearest->point.DistanceTo(point.point)) nearest = &info;
    ON_3dVector d = point.point - nearest->point;
    const double h = d * nearest->normal;
    point.dist = std::abs(h);
    d = d - h * nearest->normal;
    if (d.Length() < m_tolerance) {
        point.degenState = nearest->degenState;
        point.uv = nearest->uv;
    }
}

// Looks for a start well away from places where uv is ambiguous. The first pass rates a point by
// the smaller of its dist and its distance to the seams, the second by dist alone, and the best
// rating must exceed five tolerances. seamStart warns the caller that the start may lie on a seam.
std::size_t KyaUVPolylineLoopCreator::FindStartPoint(std::vector<Point> const& points, bool& seamStart) const
{
    seamStart = false;
    if (m_seamCurves.empty() && m_degenInfos.empty()) return 0;
    for (int pass = 0; pass < 2; ++pass) {
        double largest = -1.0;
        std::size_t index = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            double c = points[i].dist;
            if (pass == 0)
                for (auto const& seam : m_seamCurves) {
                    double t = 0.0, distance = c;
                    if (CalcNearestPointOnCurve(m_tolerance, points[i].point, seam->CurveTree()->Root(), t, distance,
                                                nullptr, c))
                        c = std::min(c, distance);
                }
            if (c > largest) {
                largest = c;
                index = i;
            }
        }
        if (largest > 5.0 * m_tolerance) {
            seamStart = pass == 1;
            return index;
        }
    }
    seamStart = true;
    return 0;
}

// node carries the state of the walk: a leaf continues from the previous point's place, while the
// root means there is no such place and the period must be settled afresh.
bool KyaUVPolylineLoopCreator::CreateUVLoop(std::vector<Point>& points) const
{
    ON_SurfaceTreeNode const* root = RootOf(*m_surface);
    if (!root) return false;
    KyaNeighborSurfaceNodeFinder finder(m_tolerance, root);
    finder.SerchOverBorder(true);
    const std::size_t n = points.size();
    bool seamStart = false;
    const std::size_t s = FindStartPoint(points, seamStart);
    const double length[2] = {m_baseDomain[0].Length(), m_baseDomain[1].Length()};
    auto at = [&](std::size_t step) -> Point& { return points[(s + step) % n]; };

    ON_SurfaceTreeNode const* node = root;
    for (std::size_t i = 0; i < n; ++i) {
        Point& p = at(i);
        if (p.degenState != 0) {
            node = root;
            continue;
        }
        if (!CalcNearestPointOnSurface(m_tolerance, p.point, node, p.uv, p.dist, &finder, kFarUV)) return false;
        if (node == root)
            for (int d = 0; d < 2; ++d) {
                if (!m_extended[d] || !(length[d] > 0.0)) continue;
                double& c = Coordinate(p.uv, d);
                if (c < m_baseDomain[d].Min())
                    c += length[d];
                else if (c > m_baseDomain[d].Max())
                    c -= length[d];
                if (i < 2) continue;
                // After a pole the period is chosen so that the loop follows the collapsed side
                // with the domain on its left, judged from the point before the pole. With a
                // period of 10 and a value of 3 before the pole, a 7 after it becomes -3 in state
                // 1, and a 1 becomes 11 in state 2.
                Point const& prev1 = at(i - 1);
                const double before = Coordinate(at(i - 2).uv, d);
                if (prev1.degenState == 1 || prev1.degenState == 4)
                    while (c > before - m_uvTolerance[d]) c -= length[d];
                else if (prev1.degenState == 2 || prev1.degenState == 3)
                    while (before + m_uvTolerance[d] > c) c += length[d];
            }
        // On a seam two opposite sides of the domain fit the start, so a trial projection towards
        // the next point finds the loop's direction, and the side that keeps the domain on the
        // left is taken. A step of du = 0.2, dv = 0.01 runs along u, so v goes to its minimum.
        if (seamStart && i == 0) {
            Point const& next = at(1);
            const ON_3dPoint toward = next.degenState != 0 ? (p.point + next.point) * 0.5 : next.point;
            node = LeafBelowOrRoot(p.uv, root, root);
            ON_2dPoint uv(0.0, 0.0);
            double distance = kFarUV;
            if (!CalcNearestPointOnSurface(m_tolerance, toward, node, uv, distance, &finder, kFarUV)) return false;
            const double du = uv.x - p.uv.x, dv = uv.y - p.uv.y;
            if (std::abs(du) > std::abs(dv))
                p.uv.y = du > 0.0 ? m_baseDomain[1].Min() : m_baseDomain[1].Max();
            else
                p.uv.x = dv > 0.0 ? m_baseDomain[0].Max() : m_baseDomain[0].Min();
        }
        // The start's predecessor is not projected yet in this walk: nothing to compare it with.
        if (node != root && i > 0) {
            Point const& prev = at(i - 1);
            // Between points joined by a leaf, a step of more than half a period is taken as a
            // jump to another period, and the loop is refused.
            for (int d = 0; d < 2; ++d)
                if (m_extended[d] && std::abs(Coordinate(prev.uv, d) - Coordinate(p.uv, d)) > 0.5 * length[d])
                    return false;
        }
        node = LeafBelowOrRoot(p.uv, node, root);
    }

    Point const& start = points[s];
    if (start.degenState != 0) return true;
    ON_2dPoint uv(0.0, 0.0);
    double distance = kFarUV;
    // Projecting the start again from the last node tests closure: a polyline that winds round a
    // periodic direction can arrive one period away from start.uv and then fails.
    if (!CalcNearestPointOnSurface(m_tolerance, start.point, node, uv, distance, &finder, kFarUV)) return false;
    return std::abs(distance - start.dist) <= 2.0 * m_tolerance &&
           std::abs(uv.x - start.uv.x) <= 2.0 * m_uvTolerance[0] &&
           std::abs(uv.y - start.uv.y) <= 2.0 * m_uvTolerance[1];
}

// A pole point becomes two points on the collapsed side, one level with each neighbour. In state 4
// with neighbours at u = 8 and u = 2 they are (8, v maximum) and (2, v maximum). Neighbours wrap
// round the ends of the vector and are read from the undivided points.
void KyaUVPolylineLoopCreator::DivideLoopAtDegenPoint(std::vector<Point>& points) const
{
    if (m_degenInfos.empty()) return;
    const std::size_t n = points.size();
    std::vector<Point> divided;
    divided.reserve(n + 4);
    for (std::size_t i = 0; i < n; ++i) {
        Point const& p = points[i];
        if (p.degenState == 0) {
            divided.push_back(p);
            continue;
        }
        // Along the collapsed side v varies for the u sides, u for the v sides.
        const int d = (p.degenState == 1 || p.degenState == 2) ? 1 : 0;
        Point arrive = p, leave = p;
        Coordinate(arrive.uv, d) = Coordinate(points[(i + n - 1) % n].uv, d);
        Coordinate(leave.uv, d) = Coordinate(points[(i + 1) % n].uv, d);
        divided.push_back(arrive);
        divided.push_back(leave);
    }
    points = std::move(divided);
}

}  // namespace Ky
