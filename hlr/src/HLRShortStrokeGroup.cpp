#include "kyhlr/HLRShortStrokeGroup.h"

#include <string>
#include <vector>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRPolyAlgo.h"

namespace KyHLR {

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

HLRShortStrokeGroup::Strokes& HLRShortStrokeGroup::listFor(int k)
{
    if (k & VISIBLE_EDGE) {
        if (k & SILHOUETTE_MASK) return m_silhouetteStrokes;
        if (k & CONVEX_SHARP_EDGE) return m_convexStrokes;
        if (k & CONCAVE_SHARP_EDGE) return m_concaveStrokes;
        if (k & FREE_EDGE) return m_freeEdgeStrokes;
        if (k & DIMENSION_LINE) return m_dimensionStrokes;
        throw HLRError("HLRPolyAlgo::newShortStroke(): Illegal path.", __FILE__, __LINE__);
    }
    if (k & FREE_EDGE) return m_hiddenFreeEdgeStrokes;
    if (k & DIMENSION_LINE) return m_hiddenDimensionStrokes;
    return m_hiddenStrokes;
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
    // Most edges are smooth and make nothing; telling them apart is independent per edge.
    std::vector<unsigned char> feature(edges.size());
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) feature[i] = edges[i].isValid() && (edges[i].type() & ALL_MASK);
    static std::string const session = "HLRPolyAlgo::processHiddenStatusOfEdges";
    // Making strokes opens or closes no session, so one that is not there now stays away.
    bool const reporting = currentProgressSession() != nullptr;
    for (long i = 0; i < n; ++i) {
        if (feature[i]) processHiddenStatusOfEdge(edges[i], algo);
        if (reporting) stepProgressSession(session);
    }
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
    HLRShortStrokeEnd* P = intervals.front().start > 0.0 ? S : nullptr;
    HLRShortStrokeEnd* B = E;
    for (auto const& iv : intervals) {
        HLRShortStrokeEnd* A = iv.start != 0.0 ? newShortStrokeEnd(edge.coordinate2DAt(iv.start), algo) : S;
        B = iv.end != 1.0 ? newShortStrokeEnd(edge.coordinate2DAt(iv.end), algo) : E;
        if (P) addPiece(P, A, visible, algo);
        addPiece(A, B, k, algo);
        P = B;
    }
    if (intervals.back().end < 1.0) addPiece(B, E, visible, algo);
}

void HLRShortStrokeGroup::clearStopFlags()
{
    m_ends.forEachEnd([](HLRShortStrokeEnd& e) {
        if (e.m_bStop) e.m_bStop = false;
    });
}

}  // namespace KyHLR
