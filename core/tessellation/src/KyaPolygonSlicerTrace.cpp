// The slicer's walk from triangle to triangle along the section.
#include "kytessellation/KyaPolygonSlicer.h"

#include <algorithm>

#include "PolygonSlicerSplit.h"

namespace Ky {

namespace {

using detail::slicer::Corner;
using detail::slicer::IsCorner;
using detail::slicer::IsEdge;
using detail::slicer::kNone;
using detail::slicer::Type;

}  // namespace

Type KyaPolygonSlicer::IsContiguousTriangleByVertex(Type type, std::size_t triangle, std::size_t other) const
{
    // Corner types count from 1, so type 2 reads vertex slot 1; the answer is the corner of other
    // that holds the same vertex index.
    const std::int32_t v = VertexAt(triangle, int(type) - 1);
    for (int j = 0; j < 3; ++j)
        if (VertexAt(other, j) == v) return Corner(j);
    return SplitNone;
}

Type KyaPolygonSlicer::IsContiguousTriangleByEdge(Type type, std::size_t triangle, std::size_t other) const
{
    // Edge types count from 4: type 5 gives e = 1, the edge between vertex slots 1 and 2. Type 6
    // reads slots 2 and 3, so VertexAt has to accept 3 as the slot after the last.
    const int e = int(type) - 4;
    const Edge edge(VertexAt(triangle, e), VertexAt(triangle, e + 1));
    for (int j = 0; j < 3; ++j)
        if (Edge(VertexAt(other, j), VertexAt(other, j + 1)) == edge) return Type(4 + j);
    return SplitNone;
}

Type KyaPolygonSlicer::IsContiguousTriangle(Type type, std::size_t triangle, std::size_t other) const
{
    if (triangle == other || !(IsCorner(type) || IsEdge(type))) return SplitNone;
    return IsCorner(type) ? IsContiguousTriangleByVertex(type, triangle, other)
                          : IsContiguousTriangleByEdge(type, triangle, other);
}

// Goes through the triangles listed at one vertex of the crossing and returns the first unused one
// outside the on-plain set that shares it, with the type by which that triangle names the same
// corner or edge. entry is the point through which the walk came into triangle.
std::pair<std::size_t, Type> KyaPolygonSlicer::GetContiguousTriangle(std::size_t triangle, Type type,
                                                                     UsedSet const& used, IndexPair entry) const
{
    if (!(IsCorner(type) || IsEdge(type))) return {kNone, SplitNone};
    // An edge is looked up by its first vertex: a triangle that shares the edge also has that
    // vertex, so one vertex table serves both kinds of crossing.
    const std::int32_t pivot = VertexAt(triangle, IsCorner(type) ? int(type) - 1 : int(type) - 4);
    const auto listed = m_vertexTriangles.find(std::size_t(pivot));
    if (listed == m_vertexTriangles.end()) return {kNone, SplitNone};
    for (std::size_t candidate : listed->second) {
        if (candidate == triangle || used.count(candidate) || m_onPlainTriangles.count(candidate)) continue;
        const Type ct = IsCorner(type) ? IsContiguousTriangleByVertex(type, triangle, candidate)
                                       : IsContiguousTriangleByEdge(type, triangle, candidate);
        if (ct == SplitNone) continue;
        const Type o = GetOtherCrossType(candidate, ct);
        if (!(IsCorner(o) || IsEdge(o))) return {candidate, ct};
        const IndexPair other = GetUsePointIndexPair(candidate, o);
        // A candidate whose far end is the entry point again would lead straight back. A second
        // index of -1 marks a corner: with entry (7, -1), a candidate that leaves at vertex 7 is
        // passed over.
        if (IsCorner(o) && entry.second == -1 && other.first == entry.first) continue;
        if (IsEdge(o) && entry.second != -1 && Edge(other.first, other.second) == Edge(entry.first, entry.second))
            continue;
        return {candidate, ct};
    }
    return {kNone, SplitNone};
}

// Appends info and returns -1, or leaves the list alone and returns the position where the same
// split point already stands. Side 0 names the point, or side 1 when type0 is SplitNone. The maps
// hold list positions, so list and maps must change together.
int KyaPolygonSlicer::PushInfo(SplitList& list, SplitInfo const& info, VertexMap& vertices, EdgeMap& edges) const
{
    const int p = int(list.size());
    std::size_t t = info.triangle0;
    Type type = info.type0;
    if (type == SplitNone) t = info.triangle1, type = info.type1;
    if (IsCorner(type)) {
        const auto [it, added] = vertices.emplace(std::size_t(VertexAt(t, int(type) - 1)), p);
        if (!added) return it->second;
    } else if (IsEdge(type)) {
        const auto pair = GetUsePointIndexPair(t, type);
        const auto [it, added] = edges.emplace(Edge(pair.first, pair.second), p);
        if (!added) return it->second;
    }
    list.push_back(info);
    return -1;
}

// Splits off the closed part of a chain that has met its own point at position k. With entries 0
// to 5 and k = 2, the loop gets a joint entry plus entries 3 to 5, the list keeps 0 and 1, and
// info, rejoined to the triangle before the loop, goes back in at position 2.
void KyaPolygonSlicer::CutRoop(int k, SplitInfo& info, VertexMap& vertices, EdgeMap& edges, SplitList& list,
                               Traced& output) const
{
    const SplitInfo atK = list[k];
    SplitList loop;
    loop.push_back({info.triangle0, atK.triangle1, info.type0, atK.type1});
    loop.insert(loop.end(), list.begin() + k + 1, list.end());
    list.resize(std::size_t(k));
    output.emplace_back(std::move(loop), true);
    // Positions from k on have left the list. Erasing them first also lets PushInfo accept the
    // shared point again instead of reporting a duplicate.
    std::erase_if(vertices, [k](auto const& e) { return e.second >= k; });
    std::erase_if(edges, [k](auto const& e) { return e.second >= k; });
    info.triangle0 = atK.triangle0;
    info.type0 = atK.type0;
    if (info.type0 != SplitNone || info.type1 != SplitNone) PushInfo(list, info, vertices, edges);
}

// Turns the chain round so that the walk can go on from its other end. Position p becomes n - 1 -
// p, so with five entries 1 becomes 3 and the maps still match the list.
void KyaPolygonSlicer::ReverseSplitInfoArray(SplitList& list, VertexMap& vertices, EdgeMap& edges)
{
    std::reverse(list.begin(), list.end());
    for (SplitInfo& s : list) {
        std::swap(s.triangle0, s.triangle1);
        std::swap(s.type0, s.type1);
    }
    const int n = int(list.size());
    for (auto& e : vertices) e.second = n - 1 - e.second;
    for (auto& e : edges) e.second = n - 1 - e.second;
}

// Finds the neighbour behind start, across a, then walks forward through b. Where the forward walk
// runs out, the chain is reversed and continued from its first entry, until both ends are open or
// the chain closes. Loops cut off on the way precede the remaining chain in the output.
KyaPolygonSlicer::Traced KyaPolygonSlicer::GetSlicePolyline(std::size_t start, UsedSet& used)
{
    Traced output;
    if (used.count(start)) return output;
    if (CrossTypeOf(start) == EdgeOnPlain && IsUsedEdgeTriangle(start)) {
        used.insert(start);
        return output;
    }
    const auto [a, b] = GetSplitTriangleTypePair(start);
    const IndexPair startEntry = GetUsePointIndexPair(start, b);
    auto [n, nType] = GetContiguousTriangle(start, a, used, startEntry);
    while (nType != SplitNone && CrossTypeOf(start) == EdgeOnPlain && CrossTypeOf(n) == EdgeOnPlain &&
           HasSameOnPlainEdge(start, n)) {
        used.insert(n);
        std::tie(n, nType) = GetContiguousTriangle(start, a, used, startEntry);
    }
    SplitList list;
    VertexMap vertices;
    EdgeMap edges;
    PushInfo(list, {n, start, nType, a}, vertices, edges);
    SplitInfo C = list.front();
    bool closed = false;
    // Every pass uses up a triangle; the bound only guards against tables that do not hold together.
    for (std::size_t guard = 4 * (m_crossTypes.size() + 4); guard-- > 0 && !list.empty();) {
        SplitInfo& F = list.front();
        // While C is the first entry, the triangle behind it must stay unused: the walk may still
        // arrive there to close the loop, or go on from it after a reversal.
        if (!(C == F)) {
            used.insert(C.triangle0);
            if (CrossTypeOf(C.triangle1) == EdgeOnPlain) AddOnPlainEdge(C.triangle1);
            const Type out = GetOtherCrossType(C.triangle1, C.type1);
            // The chain can also close through a triangle other than the one found behind start:
            // when the exit is the first split point itself, the front entry is tied to the
            // triangle just walked.
            if (IsSameSplitPoint(C.triangle1, out, F.triangle0, F.type0)) {
                used.insert(F.triangle0);
                if (CrossTypeOf(F.triangle1) == EdgeOnPlain) AddOnPlainEdge(F.triangle1);
                F.triangle0 = C.triangle1;
                F.type0 = out;
                closed = true;
                break;
            }
        }
        // The second test excludes a mere step back across the two triangles of the first entry.
        if (C.triangle1 == F.triangle0 && C.triangle0 != F.triangle1) {
            used.insert(F.triangle0);
            if (CrossTypeOf(F.triangle1) == EdgeOnPlain) AddOnPlainEdge(F.triangle1);
            closed = true;
            break;
        }
        const Type exit = GetOtherCrossType(C.triangle1, C.type1);
        const auto [m, mType] =
            GetContiguousTriangle(C.triangle1, exit, used, GetUsePointIndexPair(C.triangle1, C.type1));
        // m would repeat an on-plain edge that is already recorded or belongs to the current
        // triangle, so it is used up and C stays for another search.
        if (mType != SplitNone && CrossTypeOf(m) == EdgeOnPlain &&
            (IsUsedEdgeTriangle(m) ||
             (CrossTypeOf(C.triangle1) == EdgeOnPlain && HasSameOnPlainEdge(C.triangle1, m)))) {
            used.insert(m);
            continue;
        }
        SplitInfo N{C.triangle1, m, exit, mType};
        if (const int k = PushInfo(list, N, vertices, edges); k >= 0) CutRoop(k, N, vertices, edges, list, output);
        // N has recorded the end point. A front without type0 means that the other end is open
        // too, which completes the chain; otherwise the reversed chain goes on from its former
        // front.
        if (mType == SplitNone) {
            if (list.empty()) break;
            used.insert(N.triangle0);
            if (list.front().type0 == SplitNone) break;
            ReverseSplitInfoArray(list, vertices, edges);
            C = list.back();
            if (CrossTypeOf(C.triangle0) == EdgeOnPlain) AddOnPlainEdge(C.triangle0);
            continue;
        }
        C = N;
    }
    if (!list.empty()) output.emplace_back(std::move(list), closed);
    return output;
}

// Finds how the outline runs through a triangle from a given corner. A clear bit k in usedEdges
// puts edge k, from corner k to k + 1, on the outline. From the first corner, mask 4 gives the
// second as middle and the third as end; mask 1 runs the other way, by the third to the second.
// The corner must touch an outline edge, as the last branch does not test for one.
void KyaPolygonSlicer::GetOtherVertexIndex(Type corner, int usedEdges, Type& middle, Type& end)
{
    const int j = int(corner) - 1;
    const auto split = [usedEdges](int k) { return (usedEdges & (1 << (k % 3))) == 0; };
    middle = SplitNone;
    if (split(j)) {
        end = Corner(j + 1);
        if (split(j + 1)) middle = Corner(j + 1), end = Corner(j + 2);
    } else {
        end = Corner(j + 2);
        if (split(j + 1)) middle = Corner(j + 2), end = Corner(j + 1);
    }
}

std::pair<std::size_t, Type> KyaPolygonSlicer::GetContiguousTriangleOnPlain(std::size_t triangle, Type corner,
                                                                            UsedSet const& used,
                                                                            std::int32_t previous) const
{
    if (!IsCorner(corner)) return {kNone, SplitNone};
    const std::int32_t v = VertexAt(triangle, int(corner) - 1);
    const auto listed = m_vertexTriangles.find(std::size_t(v));
    if (listed == m_vertexTriangles.end()) return {kNone, SplitNone};
    for (std::size_t candidate : listed->second) {
        if (candidate == triangle || used.count(candidate) || !m_onPlainTriangles.count(candidate)) continue;
        const int mask = GetUsedEdge(candidate);
        if (mask == UsedAll) continue;
        int j = 0;
        while (j < 3 && VertexAt(candidate, j) != v) ++j;
        if (j == 3) continue;
        // Edges j and j + 2 are the two that meet at v; with neither on the split line, the
        // candidate cannot carry the outline on from here.
        if (!IsSplitLineEdge(candidate, j) && !IsSplitLineEdge(candidate, j + 2)) continue;
        Type middle, end;
        GetOtherVertexIndex(Corner(j), mask, middle, end);
        if (VertexAt(candidate, int(end) - 1) == previous) continue;
        return {candidate, Corner(j)};
    }
    return {kNone, SplitNone};
}

KyaPolygonSlicer::Traced KyaPolygonSlicer::GetSlicePolylineOnPlain(std::size_t start, UsedSet& used)
{
    Traced output;
    if (used.count(start)) return output;
    const int mask = GetUsedEdge(start);
    if (mask == UsedAll) return output;
    if (mask == UsedNone) {
        SplitList list;
        for (int k = 0; k < 3; ++k) list.push_back({start, kNone, Corner(k), SplitNone});
        output.emplace_back(std::move(list), true);
        return output;
    }
    // Start corner and the vertex the outline comes from, by the mask of edges off the outline.
    static constexpr int kStart[7][2] = {{0, 0}, {0, 1}, {1, 2}, {0, 2}, {2, 0}, {2, 1}, {1, 0}};
    // Mask 3 takes edges 0 and 1 off, which leaves the edge between the third corner and the
    // first: the walk starts at the first, and previous is the third, the far end of the
    // triangle's own stretch.
    const Type startCorner = Corner(kStart[mask][0]);
    const std::int32_t previous = VertexAt(start, kStart[mask][1]);
    const auto [n, nType] = GetContiguousTriangleOnPlain(start, startCorner, used, previous);
    SplitList list;
    VertexMap vertices;
    EdgeMap edges;
    PushInfo(list, {n, start, nType, startCorner}, vertices, edges);
    SplitInfo C = list.front();
    bool closed = false;
    for (std::size_t guard = 4 * (m_onPlainTriangles.size() + 4); guard-- > 0 && !list.empty();) {
        SplitInfo const F = list.front();
        if (!(C == F)) used.insert(C.triangle0);
        const std::size_t cur = C.triangle1;
        Type middle, end;
        GetOtherVertexIndex(C.type1, GetUsedEdge(cur), middle, end);
        // The middle corner has to go in before the closing test, or the last triangle of a loop
        // would lose it.
        if (middle != SplitNone) PushInfo(list, {cur, kNone, middle, SplitNone}, vertices, edges);
        if (cur == F.triangle0 && C.triangle0 != F.triangle1) {
            used.insert(F.triangle0);
            closed = true;
            break;
        }
        const auto [m, mType] = GetContiguousTriangleOnPlain(cur, end, used, VertexAt(cur, int(C.type1) - 1));
        SplitInfo N{cur, m, end, mType};
        if (const int k = PushInfo(list, N, vertices, edges); k >= 0) CutRoop(k, N, vertices, edges, list, output);
        if (mType != SplitNone) {
            C = N;
        } else if (!list.empty() && list.front().type0 != SplitNone) {
            ReverseSplitInfoArray(list, vertices, edges);
            C = list.back();
        } else {
            break;
        }
    }
    if (!list.empty()) output.emplace_back(std::move(list), closed);
    return output;
}

}  // namespace Ky
