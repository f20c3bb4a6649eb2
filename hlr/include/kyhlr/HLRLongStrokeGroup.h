#pragma once
// Joins the short strokes of one short-stroke group into long strokes.
#include <map>
#include <vector>

#include "kyhlr/HLRLongStroke.h"
#include "kyhlr/HLRShortStrokeGroup.h"
#include "kyhlr/HLRStrokeConnector.h"
#include "kyhlr/HLRStrokeList.h"

namespace KyHLR {

class HLRPostProcessor;

struct HLRLongStrokeEndLess {
    bool operator()(HLRLongStrokeEnd const& a, HLRLongStrokeEnd const& b) const { return a.isLessThan(b); }
};

class HLRLongStrokeGroup : public HLREdgeKinds {
public:
    HLRLongStrokeGroup(HLRPostProcessor& postProcessor, HLRShortStrokeGroup& shortGroup)
        : m_pPostProcessor(&postProcessor), m_pShortGroup(&shortGroup)
    {
    }
    HLRLongStrokeGroup(HLRLongStrokeGroup const&) = delete;
    HLRLongStrokeGroup& operator=(HLRLongStrokeGroup const&) = delete;

    void connectFeatureLines();
    HLRStrokeList<HLRLongStroke> const& featureLines() const { return m_longStrokes; }
    int postProcMask() const;
    HLRLongStroke& newLongStroke(int kind);
    HLRLongStrokeEnd& uniqueLongStrokeEndFor(HLRStrokeEnd const& e);

    static bool sm_bToAvoidStrokeWithDeadEnd;

private:
    void connectSilhouetteStrokes();
    void connectSilhouetteStrokesSub1();
    void connectSilhouetteStrokesSub2();
    void connectSilhouetteStrokesSub3();
    void connectConvexSharpEdgeStrokes();
    void connectConcaveSharpEdgeStrokes();
    void connectHiddenStrokes();
    void connectFreeEdgeStrokes();
    void connectDimensionLineStrokes();
    void connectFreeEdgeHiddenStrokes();
    void connectDimensionLineHiddenStrokes();
    void connectStrokesSimply(HLRShortStrokeGroup::Strokes& list);
    void startChain(HLRStroke& s, HLRStrokeEnd& A, HLRStrokeConnector const& c);
    void extend(HLRLongStroke& L, HLRStrokeConnector const& cf, HLRStrokeConnector const& cb);
    bool propagateConnectionFromS_toSE_onAdvices_addingPointTo(HLRStroke& s, HLRStrokeEnd& e,
                                                               HLRStrokeConnector const& c, bool atBack,
                                                               HLRLongStroke& target);
    bool propagateConnectionFromSE_toS_onAdvices_addingPointTo(HLRStrokeEnd& e, HLRStroke& s,
                                                               HLRStrokeConnector const& c, bool atBack,
                                                               HLRLongStroke& target);
    void terminate(HLRLongStroke& L, HLRStrokeEnd const& e, bool atBack);
    void setBoundingStrokeEnds();
    void setStops(int kind);
    // Lowers the stops setStops raised; every other stop is lowered by whoever raised it.
    void clearStops();
    void setBoundingStops(bool stop);
    // The short ends with more than two strokes in a link set, per set: only they can become stops.
    void gatherJunctions();

    HLRPostProcessor* m_pPostProcessor;
    HLRShortStrokeGroup* m_pShortGroup;
    HLRStrokeList<HLRLongStroke> m_longStrokes;
    // One long end per index of a short end: found through an array over the group's numbering, through a map for
    // indices outside it.
    HLRStrokeList<HLRLongStrokeEnd> m_longStrokeEnds;
    std::vector<HLRLongStrokeEnd*> m_longEndByIndex;
    std::map<int, HLRLongStrokeEnd*> m_otherLongEnds;
    HLRStrokeEnd* m_boundingEnds[4] = {};
    std::vector<HLRShortStrokeEnd*> m_junctions[8];
    std::uint64_t m_junctionsAt = 0;
    bool m_bJunctionsGathered = false;
    std::vector<HLRShortStrokeEnd*> m_raisedStops;
};

}  // namespace KyHLR
