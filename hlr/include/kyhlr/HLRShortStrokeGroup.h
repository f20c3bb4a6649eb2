#pragma once
// The short strokes made from the edges of one source of the projected model, with their shared ends.
#include <span>
#include <vector>

#include "kyhlr/HLRBox.h"
#include "kyhlr/HLRProjectedModel.h"
#include "kyhlr/HLRShortStroke.h"
#include "kyhlr/HLRShortStrokeEndSet.h"
#include "kyhlr/HLRStrokeList.h"

namespace KyHLR {

class HLRPolyAlgo;

struct HLRShortStrokeEndLess {
    bool operator()(HLRShortStrokeEnd const& a, HLRShortStrokeEnd const& b) const { return a.isLessThan(b); }
};

class HLRShortStrokeGroup : public HLREdgeKinds {
public:
    using Strokes = HLRStrokeList<HLRShortStroke>;
    using Ends = HLRShortStrokeEndSet;

    explicit HLRShortStrokeGroup(HLRProjectedTriangleData const& source);
    explicit HLRShortStrokeGroup(HLRProjectedFreeEdgeData const& source);
    HLRShortStrokeGroup(HLRShortStrokeGroup const&) = delete;
    HLRShortStrokeGroup& operator=(HLRShortStrokeGroup const&) = delete;

    HLRShortStroke* newShortStroke(HLRShortStroke const& stroke, HLRPolyAlgo& algo);
    HLRShortStroke* newShortStroke(int kind, HLRPolyAlgo& algo) { return newShortStroke(HLRShortStroke(kind), algo); }
    HLRShortStroke* newShortStroke(HLRShortStrokeEnd* start, HLRShortStrokeEnd* end, int kind, HLRPolyAlgo& algo)
    {
        return newShortStroke(HLRShortStroke(start, end, kind), algo);
    }
    HLRShortStrokeEnd* uniqueShortStrokeEndFor(HLRProjectedTriangleVertex const* vertex, HLRPolyAlgo& algo);
    HLRShortStrokeEnd* newShortStrokeEnd(HLRVector2D const& point, HLRPolyAlgo& algo);
    void processHiddenStatusOfEdges(HLRPolyAlgo& algo);
    void processHiddenStatusOfEdge(HLRProjectedTriangleEdge const& edge, HLRPolyAlgo& algo);
    void clearStopFlags();

    // Ends are ordered by a key fixed when made; their links and positions may change.
    HLRShortStrokeEnd& mutableEnd(HLRShortStrokeEnd const& e) { return const_cast<HLRShortStrokeEnd&>(e); }

    HLRProjectedTriangleData const* m_pTriangleData = nullptr;
    HLRProjectedFreeEdgeData const* m_pFreeEdgeData = nullptr;
    Strokes m_hiddenStrokes, m_silhouetteStrokes, m_convexStrokes, m_concaveStrokes, m_freeEdgeStrokes,
        m_dimensionStrokes, m_hiddenFreeEdgeStrokes, m_hiddenDimensionStrokes;
    Ends m_ends;
    HLRBox2D m_box;

private:
    Strokes& listFor(int kind);
    // The position of the list for a kind among the eight, or −1 when no list takes it.
    static int listIndexOf(int kind);
    Strokes* list(int index);
    // Marks the edges that make strokes and makes room for their strokes and ends.
    std::vector<unsigned char> findFeatureEdges(std::span<HLRProjectedTriangleEdge const> edges);
    void addPiece(HLRShortStrokeEnd* from, HLRShortStrokeEnd* to, int kind, HLRPolyAlgo& algo);
};

}  // namespace KyHLR
