#pragma once
// Repairs one short-stroke group: merges ends lying close together, splits strokes at ends lying on them.
#include <memory>
#include <vector>

#include "kygeometry/KyaKdTree.h"
#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRShortStrokeGroup.h"

namespace KyHLR {

class HLRPolyAlgo;

// An element of the end tree: one end, seen by the tree as its position.
struct HLRShortStrokeEndHolder {
    HLRShortStrokeEnd* m_pEnd = nullptr;
    double operator[](int axis) const { return axis == 0 ? m_pEnd->position().x() : m_pEnd->position().y(); }
    explicit operator ON_3dPoint() const { return {m_pEnd->position().x(), m_pEnd->position().y(), 0.0}; }
};

class HLRStrokeNetworkRenewer : public HLRSequentExecutable, public HLREdgeKinds {
public:
    using Candidates = std::vector<HLRShortStrokeEnd*>;

    HLRStrokeNetworkRenewer(HLRPolyAlgo& algo, HLRShortStrokeGroup& group, int kindMask, double tolerance)
        : m_pAlgo(&algo), m_pGroup(&group), m_kindMask(kindMask), m_dTolerance(tolerance)
    {
    }

    void preProcess() override;
    void mainProcess() override;
    void postProcess() override;

    void strokeEndsNear(HLRShortStroke const& s, Candidates& out) const;
    void renewStroke(int kind, HLRShortStroke& s, Candidates const& candidates, std::size_t position);
    static bool hasLinksOfKinds(HLRShortStrokeEnd const& e, int mask);

private:
    void renewList(HLRShortStrokeGroup::Strokes& list, int kind);

    HLRPolyAlgo* m_pAlgo;
    HLRShortStrokeGroup* m_pGroup;
    int m_kindMask;
    double m_dTolerance;
    std::shared_ptr<Ky::KyaKdTree<HLRShortStrokeEndHolder, 2>> m_pEndTree;
};

}  // namespace KyHLR
