#pragma once
// Hidden-line removal of one triangle model through one projector, leaving a network of short strokes.
#include <list>
#include <vector>

#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRProjectedModel.h"
#include "kyhlr/HLRShortStrokeGroup.h"

namespace KyHLR {

class HLRPolyAlgo : public HLRProgressObservableExec, public HLREdgeKinds {
public:
    using StrokeList = std::vector<HLRShortStroke*>;

    HLRPolyAlgo() = default;
    HLRPolyAlgo(HLRModel const& model, HLRProjector const& projector, double angle, bool freeEdgeSwitch,
                short viewportWidth, HLRProgressCallback callback);
    HLRPolyAlgo(HLRPolyAlgo const&) = delete;
    HLRPolyAlgo& operator=(HLRPolyAlgo const&) = delete;
    ~HLRPolyAlgo() override = default;

    void set(HLRModel const& model, HLRProjector const& projector, double angle, bool freeEdgeSwitch,
             short viewportWidth, HLRProgressCallback callback);
    void setUpProgressObservation(HLRProgressCallback callback) override;
    // Has the model's triangles released (HLRModel::releaseTriangles) as soon as they are projected, so that they
    // do not count against the hiding pass's peak; for a caller that has no further use for them.
    void releaseModelWhenProjected(HLRModel& model) { m_pModelToRelease = &model; }
    // Has the projected model keep only the feature edges (HLRProjectedModel::keepOnlyFeatureEdges); for a caller
    // that reads only the strokes.
    void keepOnlyFeatureEdges() { m_projectedModel.keepOnlyFeatureEdges(); }
    void preProcess() override;
    void mainProcess() override;
    void postProcess() override;

    void renewStrokeNetwork(int kindMask, double const& tolerance);
    void addLinkTo(HLRShortStroke const& stroke);
    void addLinkTo(HLRShortStrokeEnd const& end);

    StrokeList const& hiddenStrokes() const { return m_hiddenStrokes; }
    StrokeList const& silhouetteStrokes() const { return m_silhouetteStrokes; }
    StrokeList const& convexSharpEdgeStrokes() const { return m_bPolygonsReversed ? m_secondSharp : m_firstSharp; }
    StrokeList const& concaveSharpEdgeStrokes() const { return m_bPolygonsReversed ? m_firstSharp : m_secondSharp; }
    StrokeList const& freeEdgeStrokes() const { return m_freeEdgeStrokes; }
    StrokeList const& freeEdgeHiddenStrokes() const { return m_hiddenFreeEdgeStrokes; }
    StrokeList const& dimensionStrokes() const { return m_dimensionStrokes; }
    StrokeList const& dimensionHiddenStrokes() const { return m_hiddenDimensionStrokes; }
    std::vector<HLRShortStrokeEnd*> const& shortStrokeEnds() const { return m_shortStrokeEnds; }
    HLRProjectedModel const& getModel() const { return m_projectedModel; }
    std::list<HLRShortStrokeGroup>& shortStrokeGroups() { return m_groups; }
    bool polygonsReversed() const { return m_bPolygonsReversed; }

    static bool sm_bPolygonsReversed;

private:
    void processHiddenStatusOfEdges();
    void correctConvexityOfStrokes();
    void getBoundingStrokeEnds(HLRShortStrokeEnd* ends[4]);
    bool checkPolygonsReverse(HLRShortStrokeEnd const* const ends[4]) const;
    HLRStroke const* leftMostStrokeFrom_relativeTo(HLRShortStrokeEnd const* end, HLRVector2D const& direction) const;
    void reverseConvexityOfStrokes();

    HLRProjectedModel m_projectedModel;
    std::list<HLRShortStrokeGroup> m_groups;
    bool m_bPolygonsReversed = false;
    bool m_bStrokeNetworkRenewed = false;
    StrokeList m_hiddenStrokes, m_silhouetteStrokes, m_firstSharp, m_secondSharp, m_freeEdgeStrokes, m_dimensionStrokes,
        m_hiddenFreeEdgeStrokes, m_hiddenDimensionStrokes;
    std::vector<HLRShortStrokeEnd*> m_shortStrokeEnds;
    bool m_bHasModel = false;
    HLRModel* m_pModelToRelease = nullptr;
    bool m_bFreeEdgeSwitch = false;
    short m_viewportWidth = 0;
};

}  // namespace KyHLR
