/*
 * Cuts a triangle mesh with a plane and yields open or closed polylines with normals. The
 * constructor does all the work through Execute: vertices are classed by side, triangles by how
 * the plane meets them, and lines are then traced from triangle to triangle. A first pass follows
 * triangles that the plane crosses or touches along an edge, a second one the outlines of regions
 * lying in the plane. The traced steps finally become points, and superfluous points on straight
 * runs are dropped. Later stages read the tables of earlier ones, so the order in Execute is
 * binding.
 */
#include "kytessellation/KyaPolygonSlicer.h"

#include <cmath>
#include <stdexcept>

#include "PolygonSlicerSplit.h"

namespace Ky {

namespace {

using detail::slicer::Corner;
using detail::slicer::CornerOf;
using detail::slicer::EdgeAt;
using detail::slicer::EdgeOf;
using detail::slicer::IsCorner;
using detail::slicer::IsEdge;
using detail::slicer::kNone;

}  // namespace

// Throws std::out_of_range on inconsistent arrays. With no triangles or no vertices the checks are
// skipped, as Execute then returns before it touches an index.
KyaPolygonSlicer::KyaPolygonSlicer(double tolerance, std::vector<ON_3dPoint> const& vertices,
                                   std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles,
                                   std::vector<KyaMeshPrimitive::TriangleIndex> const& normalIndices,
                                   std::vector<ON_3dVector> const& normals, ON_Plane const& plane, bool projectNormals)
    : m_vertices(vertices),
      m_triangles(triangles),
      m_normalIndices(normalIndices),
      m_normals(normals),
      m_plane(plane),
      m_projectNormals(projectNormals),
      m_tolerance(tolerance)
{
    // Checked up front: the tables and the tracing index these arrays without further tests.
    if (!m_triangles.empty() && !m_vertices.empty()) {
        if (m_normalIndices.size() < m_triangles.size())
            throw std::out_of_range("fewer normal index triples than triangles");
        for (std::size_t t = 0; t < m_triangles.size(); ++t)
            for (int c = 0; c < 3; ++c) {
                // VertexAt hands out indices as signed 32-bit values, with -1 used for no vertex,
                // so larger indices have to be refused here.
                if (m_triangles[t].index[c] >= m_vertices.size() || m_triangles[t].index[c] >= 0x7fffffffu)
                    throw std::out_of_range("triangle corner outside the vertex array");
                if (m_normalIndices[t].index[c] >= m_normals.size())
                    throw std::out_of_range("normal index outside the normal array");
            }
    }
    Execute();
}

// For meshes without normals. All corners refer to normal index 0, so HaveSameNormal sees no
// crease between triangles that meet at the same corner or edge, and points on straight runs
// remain removable.
KyaPolygonSlicer::KyaPolygonSlicer(double tolerance, std::vector<ON_3dPoint> const& vertices,
                                   std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles, ON_Plane const& plane)
    : KyaPolygonSlicer(tolerance, vertices, triangles,
                       std::vector<KyaMeshPrimitive::TriangleIndex>(triangles.size(), {{0, 0, 0}}),
                       std::vector<ON_3dVector>(1, ON_3dVector(0.0, 0.0, 0.0)), plane, true)
{
}

KyaPolygonSlicer::~KyaPolygonSlicer() = default;

void KyaPolygonSlicer::Execute()
{
    // A plane with a zero normal has no sides; the result stays empty.
    if (m_vertices.empty() || m_triangles.empty() || m_plane.Normal().IsZero()) return;
    CreatePointSideArray();
    CreateTrianglePlainCrossTypeMapAndOnPlainTriangleSet();
    CreateVertexTriMap();
    Traced traced;
    {
        UsedSet used;
        for (auto const& [t, type] : m_crossTypes) {
            Traced part = GetSlicePolyline(t, used);
            for (auto& p : part) traced.push_back(std::move(p));
        }
    }
    // Has to follow the first pass, because edges found in m_onPlainEdges by now are left out of
    // the outlines.
    CreateSplitLineEdgeSet();
    {
        // The second pass starts with its own set; what the first one marked as used does not
        // count here.
        UsedSet used;
        for (std::size_t t : m_onPlainTriangles) {
            Traced part = GetSlicePolylineOnPlain(t, used);
            for (auto& p : part) traced.push_back(std::move(p));
        }
    }
    m_result = SplitInfoArrayToSplitPolylineArray(traced);
    for (auto& [points, closed] : m_result) RemoveMidPoint(closed, points);
}

// The corner is taken modulo 3, so callers can pass k + 1 or k + 2 without wrapping.
std::int32_t KyaPolygonSlicer::VertexAt(std::size_t triangle, int corner) const
{
    return std::int32_t(m_triangles[triangle].index[corner % 3]);
}

// The tolerance itself is excluded: with 0.01, a distance of 0.005 is on the plane and 0.01 is on
// the plus side. With tolerance 0 a point exactly on the plane counts as minus side.
KyaPolygonSlicer::PlainSideType KyaPolygonSlicer::PtOnPlane(ON_3dPoint const& point) const
{
    const double d = m_plane.DistanceTo(point);
    if (m_tolerance > std::fabs(d)) return OnPlain;
    return d > 0.0 ? PlusSide : MinusSide;
}

// The side is settled once per vertex, so triangles that share a vertex cannot disagree about it.
void KyaPolygonSlicer::CreatePointSideArray()
{
    m_sides.resize(m_vertices.size());
    for (std::size_t i = 0; i < m_vertices.size(); ++i) m_sides[i] = PtOnPlane(m_vertices[i]);
}

// Decides by the number of corners on the plane, then by how the rest are spread. With one corner
// on it, one plus corner leaves one minus corner, so the cut runs through the opposite edge; with
// zero or two plus corners the triangle merely touches the plane.
KyaPolygonSlicer::TrianglePlainCrossType KyaPolygonSlicer::GetTrianglePlainCrossType(std::size_t triangle) const
{
    int on = 0, plus = 0;
    for (int c = 0; c < 3; ++c) {
        const PlainSideType s = m_sides[m_triangles[triangle].index[c]];
        on += s == OnPlain;
        plus += s == PlusSide;
    }
    switch (on) {
        case 0:
            return plus == 0 || plus == 3 ? NotCross : CrossTwoEdge;
        case 1:
            return plus == 1 ? CrossVertexEdge : TouchVertex;
        case 2:
            return EdgeOnPlain;
        default:
            return TriangleOnPlain;
    }
}

// Triangles that lie in the plane or touch it at one corner are not in the map, so they are
// reported as NotCross too.
KyaPolygonSlicer::TrianglePlainCrossType KyaPolygonSlicer::CrossTypeOf(std::size_t triangle) const
{
    const auto it = m_crossTypes.find(triangle);
    return it == m_crossTypes.end() ? NotCross : it->second;
}

// Triangles are visited in ascending order, which makes the end of each container the right
// insertion hint.
void KyaPolygonSlicer::CreateTrianglePlainCrossTypeMapAndOnPlainTriangleSet()
{
    for (std::size_t t = 0; t < m_triangles.size(); ++t) {
        const TrianglePlainCrossType type = GetTrianglePlainCrossType(t);
        if (type == CrossTwoEdge || type == EdgeOnPlain || type == CrossVertexEdge)
            m_crossTypes.emplace_hint(m_crossTypes.end(), t, type);
        else if (type == TriangleOnPlain)
            m_onPlainTriangles.insert(m_onPlainTriangles.end(), t);
    }
}

// Triangles that give no line are left out, so a neighbour search through this map meets just the
// crossed ones and those in the plane.
void KyaPolygonSlicer::CreateVertexTriMap()
{
    const auto add = [this](std::size_t t) {
        for (int c = 0; c < 3; ++c) m_vertexTriangles[m_triangles[t].index[c]].push_back(t);
    };
    for (auto const& [t, type] : m_crossTypes) add(t);
    for (std::size_t t : m_onPlainTriangles) add(t);
}

// Returns the two places where the cut line meets the triangle's border. Edge k runs from corner k
// to corner k + 1. With sides plus, plus, minus, corners 0 and 1 agree, so edges 1 and 2 are cut.
std::pair<KyaPolygonSlicer::SplitTriangleType, KyaPolygonSlicer::SplitTriangleType>
KyaPolygonSlicer::GetSplitTriangleTypePair(std::size_t triangle) const
{
    const auto side = [&](int k) { return m_sides[m_triangles[triangle].index[k % 3]]; };
    switch (CrossTypeOf(triangle)) {
        case CrossTwoEdge:
            for (int k = 0; k < 3; ++k)
                if (side(k) == side(k + 1)) return {EdgeAt(k + 1), EdgeAt(k + 2)};
            break;
        case EdgeOnPlain:
            for (int k = 0; k < 3; ++k)
                if (side(k) != OnPlain) return {Corner(k + 1), Corner(k + 2)};
            break;
        case CrossVertexEdge:
            // The corner on the plane is one end; the other lies on the opposite edge, k + 1.
            for (int k = 0; k < 3; ++k)
                if (side(k) == OnPlain) return {Corner(k), EdgeAt(k + 1)};
            break;
        default:
            break;
    }
    return {SplitNone, SplitNone};
}

// Leads from the place where a line enters a triangle to the place where it leaves. The given type
// must be one of the pair from GetSplitTriangleTypePair; this is not checked.
KyaPolygonSlicer::SplitTriangleType KyaPolygonSlicer::GetOtherCrossType(std::size_t triangle,
                                                                        SplitTriangleType type) const
{
    const auto side = [&](int k) { return m_sides[m_triangles[triangle].index[k % 3]]; };
    const TrianglePlainCrossType cross = CrossTypeOf(triangle);
    if (IsCorner(type)) {
        const int j = CornerOf(type);
        if (cross == CrossVertexEdge) return EdgeAt(j + 1);
        if (cross == EdgeOnPlain) return side(j + 1) == OnPlain ? Corner(j + 1) : Corner(j + 2);
    } else if (IsEdge(type)) {
        const int e = EdgeOf(type);
        if (cross == CrossVertexEdge) return Corner(e + 2);
        // Edge e is cut, so its ends differ. If corner e + 2 is on the side of corner e, the other
        // cut must be on edge e + 1: plus, minus, plus with e = 0 gives edge 1.
        if (cross == CrossTwoEdge) return side(e) == side(e + 2) ? EdgeAt(e + 1) : EdgeAt(e + 2);
    }
    return SplitNone;
}

KyaPolygonSlicer::IndexPair KyaPolygonSlicer::GetUsePointIndexPair(std::size_t triangle, SplitTriangleType type) const
{
    if (IsCorner(type)) return {VertexAt(triangle, CornerOf(type)), -1};
    if (IsEdge(type)) return {VertexAt(triangle, EdgeOf(type)), VertexAt(triangle, EdgeOf(type) + 1)};
    return {-1, -1};
}

// Valid for EdgeOnPlain triangles alone, where both types are corners; HasSameOnPlainEdge tests
// this first.
KyaPolygonSlicer::Edge KyaPolygonSlicer::OnPlainEdgeOf(std::size_t triangle) const
{
    const auto [a, b] = GetSplitTriangleTypePair(triangle);
    return Edge(VertexAt(triangle, CornerOf(a)), VertexAt(triangle, CornerOf(b)));
}

void KyaPolygonSlicer::AddOnPlainEdge(std::size_t triangle)
{
    m_onPlainEdges.insert(OnPlainEdgeOf(triangle));
}

// Two triangles on the same in-plane edge build the same key, so adding the edge through one of
// them makes both count as used.
bool KyaPolygonSlicer::IsUsedEdgeTriangle(std::size_t triangle) const
{
    return m_onPlainEdges.count(OnPlainEdgeOf(triangle)) != 0;
}

bool KyaPolygonSlicer::HasSameOnPlainEdge(std::size_t t1, std::size_t t2) const
{
    return CrossTypeOf(t1) == EdgeOnPlain && CrossTypeOf(t2) == EdgeOnPlain && OnPlainEdgeOf(t1) == OnPlainEdgeOf(t2);
}

// Compares vertex indices, not coordinates, so coincident vertices with different indices are
// different points. A corner and an edge do not match either.
bool KyaPolygonSlicer::IsSameSplitPoint(std::size_t t1, SplitTriangleType type1, std::size_t t2,
                                        SplitTriangleType type2) const
{
    if (t1 == kNone || t2 == kNone) return false;
    if (IsCorner(type1) && IsCorner(type2)) return VertexAt(t1, CornerOf(type1)) == VertexAt(t2, CornerOf(type2));
    if (IsEdge(type1) && IsEdge(type2)) {
        const auto a = GetUsePointIndexPair(t1, type1), b = GetUsePointIndexPair(t2, type2);
        // Neighbouring triangles can name the ends of a shared edge in opposite order, hence the
        // comparison through Edge instead of the raw pairs.
        return Edge(a.first, a.second) == Edge(b.first, b.second);
    }
    return false;
}

// Tells whether two triangles at a common edge are folded to the same side of it.
bool KyaPolygonSlicer::OtherVertexHasSameSideOnPlane(std::size_t t1, SplitTriangleType type1, std::size_t t2,
                                                     SplitTriangleType type2) const
{
    if (!IsEdge(type1) || !IsEdge(type2) || !IsSameSplitPoint(t1, type1, t2, type2)) return false;
    const int e1 = EdgeOf(type1), e2 = EdgeOf(type2);
    const ON_3dPoint a = m_vertices[VertexAt(t1, e1)], b = m_vertices[VertexAt(t1, e1 + 1)];
    const ON_3dPoint o1 = m_vertices[VertexAt(t1, e1 + 2)], o2 = m_vertices[VertexAt(t2, e2 + 2)];
    // o1 - c is perpendicular to the edge, so the part of o2 - c along the edge adds nothing to
    // the product. For an edge on the x axis with o1 at (0, 1, 0), o2 at (5, 2, 0) gives 2 and o2
    // at (5, -1, 0) gives -1.
    const ON_3dPoint c = ON_Line(a, b).ClosestPointTo(o1);
    return ON_DotProduct(o1 - c, o2 - c) > 0.0;
}

// Finds the outline of the regions lying in the plane. For each edge the opposite corners of its
// in-plane triangles are gathered; an odd number means that at least one triangle has no partner
// across the edge.
void KyaPolygonSlicer::CreateSplitLineEdgeSet()
{
    std::map<Edge, std::vector<std::int32_t>, CompEdge> opposite;
    for (std::size_t t : m_onPlainTriangles)
        for (int k = 0; k < 3; ++k) opposite[Edge(VertexAt(t, k), VertexAt(t, k + 1))].push_back(VertexAt(t, k + 2));
    for (auto const& [edge, others] : opposite) {
        if (m_onPlainEdges.count(edge)) continue;
        if (others.size() % 2 == 1) {
            m_splitLineEdges.insert(edge);
            continue;
        }
        const ON_3dPoint A = m_vertices[edge.v0], B = m_vertices[edge.v1];
        // This plane stands upright on the cutting plane along the edge, so its signed distance
        // tells on which side of the edge a corner lies.
        const ON_Plane side(A, B, A + m_plane.Normal());
        int sum = 0;
        for (std::int32_t v : others) {
            const double d = side.DistanceTo(m_vertices[v]);
            if (std::fabs(d) < m_tolerance) continue;
            // Two triangles on opposite sides give 1 - 1 = 0, an inner edge. Two on the same side
            // give 2 or -2, and the edge is an outline although it has two triangles.
            sum += d > 0.0 ? 1 : -1;
        }
        if (sum != 0) m_splitLineEdges.insert(edge);
    }
}

bool KyaPolygonSlicer::IsSplitLineEdge(std::size_t triangle, int corner) const
{
    return m_splitLineEdges.count(Edge(VertexAt(triangle, corner), VertexAt(triangle, corner + 1))) != 0;
}

// Bit k is set for an edge that is not part of the outline, so it counts as used from the start.
// If just edge 1 is an outline edge, the mask is 1 + 4 = 5.
int KyaPolygonSlicer::GetUsedEdge(std::size_t triangle) const
{
    int mask = 0;
    for (int k = 0; k < 3; ++k)
        if (!IsSplitLineEdge(triangle, k)) mask |= 1 << k;
    return mask;
}

bool KyaPolygonSlicer::GetEdgeCrossPoint(ON_3dPoint const& P, ON_3dVector const& D, ON_Plane const& plane,
                                         ON_3dPoint& point)
{
    const ON_3dVector n = plane.Normal();
    const double den = ON_DotProduct(D, n);
    // The edge runs parallel to the plane and has no single crossing; the midpoint is given as a
    // substitute and the return value says so.
    if (den == 0.0) {
        point = P + 0.5 * D;
        return false;
    }
    double t = ON_DotProduct(plane.Origin() - P, n) / den;
    // Clamping keeps the point on the edge despite rounding. An edge starting at height 1 and
    // dropping by 4 gives t = -1 / -4 = 0.25.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    point = P + t * D;
    return true;
}

// For a corner the vertex is returned unchanged, so the point can be off the plane by up to the
// tolerance. A type that is not a corner is taken as an edge, so SplitNone must not be passed.
ON_3dPoint KyaPolygonSlicer::GetCrossPoint(std::size_t triangle, SplitTriangleType type) const
{
    if (IsCorner(type)) return m_vertices[VertexAt(triangle, CornerOf(type))];
    const ON_3dPoint a = m_vertices[VertexAt(triangle, EdgeOf(type))];
    const ON_3dPoint b = m_vertices[VertexAt(triangle, EdgeOf(type) + 1)];
    ON_3dPoint p;
    GetEdgeCrossPoint(a, b - a, m_plane, p);
    return p;
}

ON_3dVector KyaPolygonSlicer::GetNormalVector(std::size_t triangle, SplitTriangleType type,
                                              ON_3dPoint const& point) const
{
    ON_3dVector v(0.0, 0.0, 0.0);
    const auto normalAt = [&](int c) { return m_normals[m_normalIndices[triangle].index[c % 3]]; };
    if (IsCorner(type)) {
        v = normalAt(CornerOf(type));
    } else if (IsEdge(type)) {
        const int a = EdgeOf(type);
        const ON_3dPoint pa = m_vertices[VertexAt(triangle, a)], pb = m_vertices[VertexAt(triangle, a + 1)];
        const double length = pa.DistanceTo(pb);
        // The weight is the point's share of the edge length: a quarter of the way along gives
        // 0.75 of the first normal and 0.25 of the second. An edge of length 0 takes the first
        // normal.
        const double w = length > 0.0 ? point.DistanceTo(pa) / length : 0.0;
        v = (1.0 - w) * normalAt(a) + w * normalAt(a + 1);
    }
    if (m_projectNormals) {
        // Moving to the plane's origin, projecting and moving back removes the component along the
        // plane normal. A normal perpendicular to the plane leaves length 0 and must not be
        // divided.
        v = m_plane.ClosestPointTo(m_plane.Origin() + v) - m_plane.Origin();
        const double length = v.Length();
        if (length != 0.0) v = v / length;
    } else {
        v.Unitize();
    }
    return v;
}

// Compares normal indices rather than vectors, so equal normals stored twice count as different. A
// missing triangle also counts as different, unless both are the same.
bool KyaPolygonSlicer::HaveSameNormal(SplitInfo const& info) const
{
    if (info.triangle0 == info.triangle1) return true;
    if (info.triangle0 == kNone || info.triangle1 == kNone) return false;
    const auto ni = [&](std::size_t t, int c) { return m_normalIndices[t].index[c % 3]; };
    if (IsCorner(info.type0) && IsCorner(info.type1))
        return ni(info.triangle0, CornerOf(info.type0)) == ni(info.triangle1, CornerOf(info.type1));
    if (IsEdge(info.type0) && IsEdge(info.type1)) {
        const int e0 = EdgeOf(info.type0), e1 = EdgeOf(info.type1);
        const std::int32_t a0 = VertexAt(info.triangle0, e0), b0 = VertexAt(info.triangle0, e0 + 1);
        const std::int32_t a1 = VertexAt(info.triangle1, e1), b1 = VertexAt(info.triangle1, e1 + 1);
        if (a0 == a1 && b0 == b1)
            return ni(info.triangle0, e0) == ni(info.triangle1, e1) &&
                   ni(info.triangle0, e0 + 1) == ni(info.triangle1, e1 + 1);
        // The triangles run along the edge in opposite directions, so the first end of one is
        // matched with the second end of the other.
        if (a0 == b1 && b0 == a1)
            return ni(info.triangle0, e0) == ni(info.triangle1, e1 + 1) &&
                   ni(info.triangle0, e0 + 1) == ni(info.triangle1, e1);
    }
    return false;
}

std::vector<KyaPolygonSlicer::Polyline> KyaPolygonSlicer::SplitInfoArrayToSplitPolylineArray(Traced const& traced) const
{
    std::vector<Polyline> result;
    for (auto const& [list, closed] : traced) {
        // A single traced step makes no line and leaves no entry in the result.
        if (list.size() < 2) continue;
        Polyline& out = result.emplace_back();
        out.second = closed;
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            // A step describes a point as seen from up to two triangles. With no first triangle
            // the second supplies point and normal.
            SplitInfo const& s = list[i];
            PointInfo p;
            if (s.type0 == SplitNone) {
                p.point = GetCrossPoint(s.triangle1, s.type1);
                p.normal = GetNormalVector(s.triangle1, s.type1, p.point);
            } else {
                if (s.type1 == SplitNone) {
                    // Seen from one triangle, a point can go unless it is the first or last of an
                    // open line.
                    p.removable = closed || (i != 0 && i != n - 1);
                } else {
                    // Where the two triangles have different normals the point marks a crease: it
                    // must stay, and it carries both normals.
                    p.removable = HaveSameNormal(s);
                    p.twoNormals = !p.removable;
                }
                p.point = GetCrossPoint(s.triangle0, s.type0);
                p.normal = GetNormalVector(s.triangle0, s.type0, p.point);
                if (p.twoNormals) p.normal2 = GetNormalVector(s.triangle1, s.type1, p.point);
            }
            out.first.push_back(p);
        }
    }
    return result;
}

// Drops removable points that lie on the straight line between their neighbours, and stops at two
// points. The test asks whether the next point lies on the line through the previous and the
// current one.
void KyaPolygonSlicer::RemoveMidPoint(bool closed, std::vector<PointInfo>& points)
{
    constexpr double kTolerance = 1e-9;
    const auto near = [](ON_3dPoint const& p, ON_3dPoint const& a, ON_3dPoint const& b) {
        return ON_Line(a, b).DistanceTo(p) <= kTolerance;
    };
    if (points.size() < 3) return;
    // In a closed line the last point precedes the first. Once the front is erased its successor
    // moves up and is tested in turn.
    if (closed)
        while (points.size() >= 3 && points.front().removable &&
               near(points[1].point, points.back().point, points.front().point))
            points.erase(points.begin());
    // The index stays after a removal, so the next point is tested against the same predecessor:
    // of x = 0, 1, 2, 5 on one line, 1 goes, then 2, and 0 and 5 remain.
    for (std::size_t i = 1; points.size() >= 3 && i + 1 < points.size();) {
        if (points[i].removable && near(points[i + 1].point, points[i - 1].point, points[i].point))
            points.erase(points.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // The last point of a closed line has the first as its successor, which the loop above does
    // not cover; it is tested at the end, when its predecessor is settled.
    if (closed && points.size() >= 3 && points.back().removable &&
        near(points.front().point, points[points.size() - 2].point, points.back().point))
        points.pop_back();
}

}  // namespace Ky
