#include "kyhlr/HLRShortStrokeGroup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kyfoundation/ParallelPolicy.h"
#include "kyhlr/HLRError.h"
#include "kyhlr/HLRPolyAlgo.h"

namespace KyHLR {

namespace {

// A hidden stretch that starts (or ends) within an interval's half-width of the edge's end point starts (ends)
// there: merged intervals and crossings reach 0 and 1 only up to rounding, and the sliver left beside them would
// be a visible stroke of no length.
bool atEdgeStart(double t)
{
    return t < HLRIntervals::kHalfWidth;
}
bool atEdgeEnd(double t)
{
    return t > 1.0 - HLRIntervals::kHalfWidth;
}

}  // namespace

HLRShortStrokeGroup::HLRShortStrokeGroup(HLRProjectedTriangleData const& source)
    : m_pTriangleData(&source), m_box(source.m_box2D)
{
    m_ends.setVertexArray(source.m_vertices.data(), source.m_vertices.size());
}

HLRShortStrokeGroup::HLRShortStrokeGroup(HLRProjectedFreeEdgeData const& source)
    : m_pFreeEdgeData(&source), m_box(source.m_box2D)
{
    m_ends.setVertexArray(source.m_vertices.data(), source.m_vertices.size());
}

int HLRShortStrokeGroup::listIndexOf(int k)
{
    if (k & VISIBLE_EDGE) {
        if (k & SILHOUETTE_MASK) return 1;
        if (k & CONVEX_SHARP_EDGE) return 2;
        if (k & CONCAVE_SHARP_EDGE) return 3;
        if (k & FREE_EDGE) return 4;
        if (k & DIMENSION_LINE) return 5;
        return -1;
    }
    if (k & FREE_EDGE) return 6;
    if (k & DIMENSION_LINE) return 7;
    return 0;
}

HLRShortStrokeGroup::Strokes* HLRShortStrokeGroup::list(int index)
{
    Strokes* const lists[8] = {&m_hiddenStrokes,         &m_silhouetteStrokes,     &m_convexStrokes,
                               &m_concaveStrokes,        &m_freeEdgeStrokes,       &m_dimensionStrokes,
                               &m_hiddenFreeEdgeStrokes, &m_hiddenDimensionStrokes};
    return lists[index];
}

HLRShortStrokeGroup::Strokes& HLRShortStrokeGroup::listFor(int k)
{
    int const index = listIndexOf(k);
    if (index < 0) throw HLRError("HLRPolyAlgo::newShortStroke(): Illegal path.", __FILE__, __LINE__);
    return *list(index);
}

std::vector<unsigned char> HLRShortStrokeGroup::findFeatureEdges(std::span<HLRProjectedTriangleEdge const> edges)
{
    auto const n = static_cast<long>(edges.size());
    std::vector<unsigned char> feature(edges.size());
    long counts[9] = {};  // strokes per list, then new ends
    long featureEdges = 0;
    // Most edges are smooth and make nothing; telling them apart and counting what the others make is
    // independent per edge.
#pragma omp parallel for schedule(static) reduction(+ : counts[:9], featureEdges) if (Ky::Parallel::Worth(static_cast<std::size_t>(n), 50001))
    for (long i = 0; i < n; ++i) {
        HLRProjectedTriangleEdge const& edge = edges[i];
        feature[i] = edge.isValid() && (edge.type() & ALL_MASK);
        if (!feature[i]) continue;
        int const k = edge.type(), hidden = listIndexOf(k), visible = listIndexOf(k | VISIBLE_EDGE);
        auto const& intervals = edge.hiddenIntervals().intervals();
        ++featureEdges;
        if (edge.isAllHidden() || intervals.empty()) {
            int const only = edge.isAllHidden() ? hidden : visible;
            if (only >= 0) ++counts[only];
            continue;
        }
        long shown = static_cast<long>(intervals.size()) - 1;
        if (!atEdgeStart(intervals.front().start)) ++shown;
        if (!atEdgeEnd(intervals.back().end)) ++shown;
        if (hidden >= 0) counts[hidden] += static_cast<long>(intervals.size());
        if (visible >= 0) counts[visible] += shown;
        for (auto const& iv : intervals) counts[8] += !atEdgeStart(iv.start) + !atEdgeEnd(iv.end);
    }
    for (int i = 0; i < 8; ++i)
        if (counts[i]) list(i)->reserve(list(i)->size() + static_cast<std::size_t>(counts[i]));
    std::size_t const vertices =
        m_pTriangleData ? m_pTriangleData->m_vertices.size() : m_pFreeEdgeData->m_vertices.size();
    std::size_t const vertexEnds = std::min(vertices, 2 * static_cast<std::size_t>(featureEdges));
    m_ends.reserve(m_ends.size() + vertexEnds + static_cast<std::size_t>(counts[8]));
    return feature;
}

HLRShortStroke* HLRShortStrokeGroup::newShortStroke(HLRShortStroke const& stroke, HLRPolyAlgo& algo)
{
    Strokes& list = listFor(stroke.kind());
    list.push_back(stroke);
    algo.addLinkTo(list.back());
    return &list.back();
}

HLRShortStrokeEnd* HLRShortStrokeGroup::uniqueShortStrokeEndFor(HLRProjectedTriangleVertex const* vertex,
                                                                HLRPolyAlgo& algo)
{
    auto const [end, made] = m_ends.emplace(vertex);
    if (made) algo.addLinkTo(*end);
    return end;
}

HLRShortStrokeEnd* HLRShortStrokeGroup::newShortStrokeEnd(HLRVector2D const& point, HLRPolyAlgo& algo)
{
    HLRShortStrokeEnd* end = m_ends.emplace(point).first;
    algo.addLinkTo(*end);
    return end;
}

void HLRShortStrokeGroup::processHiddenStatusOfEdges(HLRPolyAlgo& algo)
{
    auto const& edges = m_pTriangleData ? m_pTriangleData->m_edges : m_pFreeEdgeData->m_edges;
    auto const n = static_cast<long>(edges.size());
    std::vector<unsigned char> const feature = findFeatureEdges(edges);
    static std::string const session = "HLRPolyAlgo::processHiddenStatusOfEdges";
    // Making strokes opens or closes no session, so one that is not there now stays away.
    bool const reporting = currentProgressSession() != nullptr;
    for (long i = 0; i < n; ++i) {
        if (feature[i]) processHiddenStatusOfEdge(edges[i], algo);
        if (reporting) stepProgressSession(session);
    }
    // Edges not kept past their classification make nothing, but the session counts them as it counts the rest.
    if (reporting && m_pTriangleData)
        for (std::size_t i = 0; i < m_pTriangleData->m_droppedEdges; ++i) stepProgressSession(session);
}

void HLRShortStrokeGroup::addPiece(HLRShortStrokeEnd* from, HLRShortStrokeEnd* to, int kind, HLRPolyAlgo& algo)
{
    HLRShortStroke* s = newShortStroke(from, to, kind, algo);
    from->addLink(*s);
    to->addLink(*s);
}

void HLRShortStrokeGroup::processHiddenStatusOfEdge(HLRProjectedTriangleEdge const& edge, HLRPolyAlgo& algo)
{
    int const k = edge.type();
    if (!edge.isValid() || !(k & ALL_MASK)) return;
    auto const& intervals = edge.hiddenIntervals().intervals();
    HLRShortStrokeEnd* const S = uniqueShortStrokeEndFor(edge.startVertex(), algo);
    HLRShortStrokeEnd* const E = uniqueShortStrokeEndFor(edge.endVertex(), algo);
    int const visible = k | VISIBLE_EDGE;
    if (edge.isAllHidden()) return addPiece(S, E, k, algo);
    if (intervals.empty()) return addPiece(S, E, visible, algo);
    HLRShortStrokeEnd* P = atEdgeStart(intervals.front().start) ? nullptr : S;
    HLRShortStrokeEnd* B = E;
    for (auto const& iv : intervals) {
        HLRShortStrokeEnd* A = atEdgeStart(iv.start) ? S : newShortStrokeEnd(edge.coordinate2DAt(iv.start), algo);
        B = atEdgeEnd(iv.end) ? E : newShortStrokeEnd(edge.coordinate2DAt(iv.end), algo);
        if (P) addPiece(P, A, visible, algo);
        addPiece(A, B, k, algo);
        P = B;
    }
    if (!atEdgeEnd(intervals.back().end)) addPiece(B, E, visible, algo);
}

void HLRShortStrokeGroup::clearStopFlags()
{
    m_ends.forEachEnd([](HLRShortStrokeEnd& e) {
        if (e.m_bStop) e.m_bStop = false;
    });
}

}  // namespace KyHLR
