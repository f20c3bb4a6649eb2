#include "kyhlr/HLRPostProcessor.h"

#include <algorithm>

#include "kyhlr/HLRBoundingBox.h"
#include "kyhlr/HLRPolyAlgo.h"

namespace KyHLR {

HLRPostProcessor::HLRPostProcessor(HLRPolyAlgo& algo, int silhouetteConnectMode, HLRProgressCallback callback)
{
    set(algo, silhouetteConnectMode, callback);
}

void HLRPostProcessor::set(HLRPolyAlgo& algo, int silhouetteConnectMode, HLRProgressCallback callback)
{
    m_pAlgo = &algo;
    m_silhouetteConnectMode = silhouetteConnectMode;
    HLRProgressObservableExec::set("HLRPostProcessor::execute", callback);
}

void HLRPostProcessor::setUpProgressObservation(HLRProgressCallback callback)
{
    m_callback = callback;
    auto* exec = newSession("HLRPostProcessor::execute", nullptr, 1.0);
    newSession("HLRPostProcessor::preProcess", exec, 0.4);
    newSession("HLRPostProcessor::mainProcess", exec, 0.6);
}

void HLRPostProcessor::execute(int mask)
{
    if (!m_pAlgo) return;
    int eff = mask;
    if (!m_bExecuted) {
        m_accumulatedMask = mask;
    } else {
        eff = mask & ~m_accumulatedMask;
        m_accumulatedMask |= mask;
    }
    if (!m_bHiddenDone && !(mask & VISIBLE_MASK)) {
        m_bHiddenDone = true;
        m_postProcMask = eff & ~VISIBLE_MASK;
    } else {
        m_postProcMask = eff | VISIBLE_MASK;
    }
    HLRProgressObservableExec::execute();
    m_bExecuted = true;
}

void HLRPostProcessor::preProcess()
{
    HLRProgressSession session("HLRPostProcessor::preProcess", 1);
    HLRBox2D const& box = frame2D().box;
    m_dTolerance = 1e-6 * std::min(box.max().x() - box.min().x(), box.max().y() - box.min().y());
    m_pAlgo->renewStrokeNetwork(m_postProcMask, m_dTolerance);
    session.end();
}

void HLRPostProcessor::mainProcess()
{
    HLRProgressSession session("HLRPostProcessor::mainProcess", 1);
    if (!m_bExecuted) {
        HLRLongStrokeGroup::sm_bToAvoidStrokeWithDeadEnd = m_pAlgo->shortStrokeGroups().size() < 2;
        for (auto& shortGroup : m_pAlgo->shortStrokeGroups()) newLongStrokeGroup(*this, shortGroup);
    }
    for (auto& group : m_groups) group.connectFeatureLines();
    session.end();
}

HLRLongStrokeGroup& HLRPostProcessor::newLongStrokeGroup(HLRPostProcessor& owner, HLRShortStrokeGroup& shortGroup)
{
    return m_groups.emplace_back(owner, shortGroup);
}

}  // namespace KyHLR
