/*
 * Turns the open borders of a triangle mesh into closed loops of point indices, by linking the
 * triangles as half-edges and following those without a twin. Each loop starts at the first border
 * edge not yet traced. A mesh without borders succeeds with no loops added.
 */
#include "kygeometry/TraceLoop.h"

#include <unordered_map>
#include <vector>

#include "kygeometry/PolygonConversion.h"

namespace Ky {

bool TraceLoopFromTriangleArray(std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles,
                                std::vector<std::vector<std::size_t>>& loops)
{
    using HalfEdge = Polygon::IndexFactory::HalfEdge;
    const auto structure = Polygon::ConvertTriPolygonIndex(triangles);
    if (!structure) return false;
    // The border half-edges in the structure's order, not by address: the loops, and where each starts, stay the
    // same from run to run.
    std::vector<HalfEdge*> border;
    std::unordered_map<HalfEdge const*, std::size_t> position;
    for (HalfEdge* h : structure->halfEdges)
        if (!h->twin && position.emplace(h, border.size()).second) border.push_back(h);
    std::vector<char> traced(border.size(), 0);
    std::size_t remaining = border.size(), first = 0;
    std::vector<HalfEdge*> loop;
    while (remaining > 0) {
        while (traced[first]) ++first;
        loop.assign(1, border[first]);
        for (;;) {
            // A simple loop cannot hold more edges than are still untraced, so this also ends a
            // walk that never returns to its start.
            if (loop.size() > remaining) return false;
            HalfEdge* h = loop.back()->next;
            // Turns around the vertex where the last edge ends, crossing from triangle to triangle
            // through the twins, until an edge without a twin continues the border.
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
        for (HalfEdge* h : loop)
            if (const auto it = position.find(h); it != position.end() && !traced[it->second]) {
                traced[it->second] = 1;
                --remaining;
            }
    }
    return true;
}

}  // namespace Ky
