#pragma once
// Turns the short-stroke network of a polygon algorithm into long strokes of the kinds asked for.
#include <list>
#include <vector>

#include "kyhlr/HLRLongStrokeGroup.h"
#include "kyhlr/HLRObservables.h"

namespace KyHLR {

class HLRPolyAlgo;

class HLRPostProcessor : public HLRProgressObservableExec, public HLREdgeKinds {
public:
    HLRPostProcessor() = default;
    HLRPostProcessor(HLRPolyAlgo& algo, int silhouetteConnectMode, HLRProgressCallback callback);
    HLRPostProcessor(HLRPostProcessor const&) = delete;
    HLRPostProcessor& operator=(HLRPostProcessor const&) = delete;
    ~HLRPostProcessor() override = default;

    void set(HLRPolyAlgo& algo, int silhouetteConnectMode, HLRProgressCallback callback);
    void setUpProgressObservation(HLRProgressCallback callback) override;
    using HLRProgressObservableExec::execute;
    void execute(int mask);
    void preProcess() override;
    void mainProcess() override;
    void postProcess() override {}

    std::vector<HLRLongStroke*> const& featureLines() const { return m_featureLines; }
    std::list<HLRLongStrokeGroup>& longStrokeGroups() { return m_groups; }
    int const& postProcMask() const { return m_postProcMask; }
    int const& silhouetteConnectMode() const { return m_silhouetteConnectMode; }
    HLRPolyAlgo const* getPolyAlgo() const { return m_pAlgo; }
    double tolerance() const { return m_dTolerance; }

    void addLinkTo(HLRLongStroke& s) { m_featureLines.push_back(&s); }
    void addLinkTo(HLRLongStrokeEnd& e) { m_longStrokeEnds.push_back(&e); }
    HLRLongStrokeGroup& newLongStrokeGroup(HLRPostProcessor& owner, HLRShortStrokeGroup& shortGroup);

private:
    HLRPolyAlgo* m_pAlgo = nullptr;
    int m_postProcMask = 0;
    int m_accumulatedMask = 0;
    bool m_bExecuted = false;
    bool m_bHiddenDone = false;
    double m_dTolerance = 0.0;
    int m_silhouetteConnectMode = 1;
    std::vector<HLRLongStroke*> m_featureLines;
    std::vector<HLRLongStrokeEnd*> m_longStrokeEnds;
    std::list<HLRLongStrokeGroup> m_groups;
};

}  // namespace KyHLR
