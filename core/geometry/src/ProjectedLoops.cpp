// boost.geometry's overlay trips GCC's flow analysis on its envelope state.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "kygeometry/ProjectedLoops.h"

#include <kygeometry/TraceLoop.h>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/union.hpp>

#include <cmath>
#include <numeric>
#include <unordered_map>

namespace Ky {

namespace GeometryImple {

namespace {

// 0.01 degree: flatter triangles are seen edge-on.
constexpr double kFacingThreshold = 0.00017453292519943296;

// Union-find over vertex indices. Vertices are joined by index, not by position, so coinciding
// points with different indices stay in separate sets unless triangles connect them.
struct DisjointSet {
    std::vector<std::size_t> parent;
    explicit DisjointSet(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), std::size_t{0}); }
    std::size_t Find(std::size_t i)
    {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    // Links root to root; for two members of one set this just points the root at itself.
    void Unite(std::size_t a, std::size_t b) { parent[Find(a)] = Find(b); }
};

// Twice the signed area, counter-clockwise positive.
double SignedArea2(const std::vector<ON_2dPoint>& ring)
{
    double s = 0.0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const ON_2dPoint& a = ring[i];
        const ON_2dPoint& b = ring[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

// Loops turning like the group's triangles are outer rings; the others are holes of the smallest outer ring of
// their own connected triangle set that covers them. A hole that finds none stays a filled polygon, as it would
// be for a set of inconsistently oriented triangles.
void AppendGroupPolygons(const std::vector<KyaMeshPrimitive::TriangleIndex>& triangles,
                         const std::vector<std::vector<std::size_t>>& loops, const std::vector<ON_2dPoint>& points,
                         double orientation, std::vector<ProjectedPolygon>& polygons)
{
    DisjointSet sets(points.size());
    for (const auto& t : triangles) {
        sets.Unite(t.index[0], t.index[1]);
        sets.Unite(t.index[0], t.index[2]);
    }
    struct Ring {
        std::vector<ON_2dPoint> points;
        double area;
        std::size_t set;
    };
    std::vector<Ring> outers, holes;
    for (const auto& loop : loops) {
        if (loop.size() < 3) continue;
        // One vertex identifies the set, because a loop follows edges of connected triangles.
        Ring ring{{}, 0.0, sets.Find(loop.front())};
        ring.points.reserve(loop.size() + 1);
        for (std::size_t v : loop) ring.points.push_back(points[v]);
        // Makes outer rings positive in both groups. A back-facing unit square runs clockwise and
        // has -2; times the orientation -1 that is 2, so it is an outer ring.
        ring.area = SignedArea2(ring.points) * orientation;
        if (ring.area == 0.0) continue;  // covers nothing
        (ring.area > 0.0 ? outers : holes).push_back(std::move(ring));
    }
    // Outer rings are appended in order, so polygons[first + i] belongs to outers[i]. Unmatched
    // holes are added behind them and do not disturb this.
    const std::size_t first = polygons.size();
    for (auto& outer : outers) {
        ProjectedPolygon polygon;
        polygon.outer().assign(outer.points.begin(), outer.points.end());
        polygons.push_back(std::move(polygon));
    }
    for (auto& hole : holes) {
        // The value outers.size() stands for "none found yet".
        std::size_t best = outers.size();
        for (std::size_t i = 0; i < outers.size(); ++i) {
            if (outers[i].set != hole.set) continue;
            // Keeps the smallest candidate and skips the costlier containment test for larger
            // ones. With nested outers of areas 100 and 20 around a hole, the hole goes to the one
            // of 20.
            if (best < outers.size() && outers[i].area >= outers[best].area) continue;
            // One point of the hole decides. covered_by also accepts points on the border, so a
            // hole that touches its outer ring at that point still matches.
            if (boost::geometry::covered_by(hole.points.front(), polygons[first + i].outer())) best = i;
        }
        if (best < outers.size()) {
            polygons[first + best].inners().emplace_back(hole.points.begin(), hole.points.end());
        } else {
            ProjectedPolygon polygon;
            polygon.outer().assign(hole.points.begin(), hole.points.end());
            polygons.push_back(std::move(polygon));
        }
    }
    // Closes each ring and gives it the direction its polygon type expects. This also turns a hole
    // that was stored as an outer ring, so that it counts as filled.
    for (std::size_t i = first; i < polygons.size(); ++i) boost::geometry::correct(polygons[i]);
}

// Drops back-and-forth spikes (a, b, a); a ring left with fewer than 4 points is emptied.
template <typename Ring>
void RemoveSpikes(Ring& ring)
{
    for (std::size_t i = 2; i < ring.size(); ++i) {
        // Uses exact equality and removes the first a and b, keeping the last a: a, b, a, c, d, a
        // becomes a, c, d, a. A spike at the start leaves the ring closed, since the new first
        // point equals the old one.
        if (ring[i - 2] == ring[i])
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i - 2),
                       ring.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (ring.size() < 4) ring.clear();
}

void Clean(ProjectedMultiPolygon& polygons)
{
    for (auto& polygon : polygons) {
        RemoveSpikes(polygon.outer());
        auto& inners = polygon.inners();
        // Without an outer ring the holes have nothing to cut from. The polygon itself is erased
        // after the loop, as erasing during it would invalidate the iteration.
        if (polygon.outer().empty()) {
            inners.clear();
            continue;
        }
        for (auto& inner : inners) RemoveSpikes(inner);
        std::erase_if(inners, [](const auto& r) { return r.empty(); });
    }
    std::erase_if(polygons, [](const ProjectedPolygon& p) { return p.outer().empty(); });
}

void Merge(const ProjectedPolygon& polygon, ProjectedMultiPolygon& result)
{
    // The first polygon is taken as it is, with no union or spike removal.
    if (result.empty()) {
        result.push_back(polygon);
        return;
    }
    // The union needs a separate target because result is one of its inputs.
    ProjectedMultiPolygon merged;
    merged.reserve(result.size() + 1);
    boost::geometry::union_(polygon, result, merged);
    for (auto& p : merged) boost::geometry::correct(p);
    Clean(merged);
    result = std::move(merged);
}

}  // namespace

// Merges into whatever out already holds instead of clearing it. Null meshes and meshes without
// arrays are skipped. When loop tracing fails it returns false, and out may already contain the
// polygons of earlier meshes.
bool KyaGetProjectedLoops(const ON_Plane& plane,
                          const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes,
                          ProjectedMultiPolygon& out)
{
    const ON_3dVector X = plane.xaxis, Y = plane.yaxis, Z = plane.zaxis;
    for (const auto& held : meshes) {
        const boost::intrusive_ptr<const KyaMeshPrimitive>& mesh = held;
        if (!mesh) continue;
        const auto vertices = mesh->GetVertexArray();
        const auto triangles = mesh->GetVertexIndexArray();
        if (!vertices || !triangles) continue;
        std::vector<ON_2dPoint> points;
        points.reserve(vertices->size());
        // Dot products with the axes alone, so the plane's origin does not shift the result.
        for (const ON_3dPoint& p : *vertices) points.emplace_back(ON_3dVector(p) * X, ON_3dVector(p) * Y);

        // Front and back faces are traced separately, so that the triangles of one group turn the
        // same way in the plane and the sign of a loop's area tells outer rings from holes.
        std::vector<KyaMeshPrimitive::TriangleIndex> groups[2];
        for (const auto& t : *triangles) {
            // Dropped before any use, since the vertex reads below and the disjoint set later both
            // index by these values.
            if (t.index[0] >= vertices->size() || t.index[1] >= vertices->size() || t.index[2] >= vertices->size())
                continue;
            const ON_3dPoint& p0 = (*vertices)[t.index[0]];
            ON_3dVector n = ON_CrossProduct((*vertices)[t.index[1]] - p0, (*vertices)[t.index[2]] - p0);
            // A degenerate triangle gets d = 0 and so joins neither group.
            if (!n.Unitize()) n = ON_3dVector::ZeroVector;
            const double d = n * Z;
            if (d > kFacingThreshold)
                groups[0].push_back(t);
            else if (d < -kFacingThreshold)
                groups[1].push_back(t);
        }

        std::vector<ProjectedPolygon> polygons;
        for (int g = 0; g < 2; ++g) {
            if (groups[g].empty()) continue;
            std::vector<std::vector<std::size_t>> loops;
            if (!TraceLoopFromTriangleArray(groups[g], loops)) return false;
            AppendGroupPolygons(groups[g], loops, points, g == 0 ? 1.0 : -1.0, polygons);
        }
        // The union makes overlapping parts count once, such as the front and back of a closed
        // body or two meshes behind each other.
        for (const auto& polygon : polygons) Merge(polygon, out);
    }
    return true;
}

}  // namespace GeometryImple

bool KyaGetProjectedLoops(const ON_Plane& plane,
                          const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes,
                          std::vector<TrimmedFace2D>& faces)
{
    GeometryImple::ProjectedMultiPolygon polygons;
    // Returning here leaves faces untouched on failure.
    if (!GeometryImple::KyaGetProjectedLoops(plane, meshes, polygons)) return false;
    faces.resize(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        faces[i].m_outerLoop.assign(polygons[i].outer().begin(), polygons[i].outer().end());
        // resize keeps existing elements, so holes from an earlier use have to be removed before
        // new ones are appended.
        faces[i].m_innerLoops.clear();
        for (const auto& inner : polygons[i].inners()) faces[i].m_innerLoops.emplace_back(inner.begin(), inner.end());
    }
    return true;
}

std::size_t KyaGetLargestClusterLabel(const std::vector<std::size_t>& labels)
{
    // Counted by value, so any label may appear.
    std::unordered_map<std::size_t, std::size_t> counts;
    for (std::size_t label : labels) ++counts[label];
    std::size_t best = 0, bestCount = 0;
    for (const auto& [label, count] : counts) {
        // On a tie the smaller label wins, which makes the result independent of the map's
        // iteration order: labels 7, 3, 7, 3, 5 give 3. An empty list returns 0, the same as a
        // winning label 0.
        if (count > bestCount || (count == bestCount && label < best)) {
            best = label;
            bestCount = count;
        }
    }
    return best;
}

}  // namespace Ky
