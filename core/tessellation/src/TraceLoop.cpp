/*
 * Finds the boundary of a triangle mesh as closed loops of point indices, by linking the
 * half-edges that have no twin.
 */
#include "kytessellation/TraceLoop.h"

#include <set>

#include "kygeometry/PolygonConversion.h"

namespace Ky {

bool TraceLoopFromTriangleArray(std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles,
                                std::vector<std::vector<std::size_t>>& loops)
{
    using HalfEdge = Polygon::IndexFactory::HalfEdge;
    const auto structure = Polygon::ConvertTriPolygonIndex(triangles);
    if (!structure) return false;
    std::set<HalfEdge*> remaining;
    for (HalfEdge* h : structure->halfEdges)
        if (!h->twin) remaining.insert(h);
    std::vector<HalfEdge*> loop;
    while (!remaining.empty()) {
        loop.assign(1, *remaining.begin());
        for (;;) {
            // A walk longer than the edges still left cannot be a simple loop; this also ends a
            // walk that never returns to its first edge.
            if (loop.size() > remaining.size()) return false;
            HalfEdge* h = loop.back()->next;
            // Turns around the vertex where the last edge ends, from triangle to triangle across
            // twins, until an edge without a twin continues the boundary.
            while (h && h->twin) {
                if (h->twin == loop.back()) return false;
                h = h->twin->next;
            }
            if (!h) return false;
            if (h == loop.front()) break;
            loop.push_back(h);
        }
        std::vector<std::size_t>& vertices = loops.emplace_back();
        vertices.reserve(loop.size());
        for (HalfEdge* h : loop) vertices.push_back(h->origin->point);
        for (HalfEdge* h : loop) remaining.erase(h);
    }
    return true;
}

}  // namespace Ky
