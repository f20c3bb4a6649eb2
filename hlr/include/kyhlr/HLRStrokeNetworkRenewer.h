#pragma once
// Repairs one short-stroke group: merges ends lying close together, splits strokes at ends lying on them.
#include <memory>
#include <vector>

#include "kygeometry/KyaKdTree.h"
#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRShortStrokeGroup.h"
#include "kyhlr/HLRStrokeEndGrid.h"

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
    // False when no end could change s: none near it is valid, linked by the kind and close to its line.
    bool mayRenew(int kind, HLRShortStroke const& s) const;
    // The end tree is made when first asked, before any end has moved, so it is the tree of the collected ends.
    void ensureEndTree() const;

    HLRPolyAlgo* m_pAlgo;
    HLRShortStrokeGroup* m_pGroup;
    int m_kindMask;
    double m_dTolerance;
    mutable std::shared_ptr<Ky::KyaKdTree<HLRShortStrokeEndHolder, 2>> m_pEndTree;
    mutable std::vector<HLRShortStrokeEndHolder> m_treeEnds;
    mutable bool m_bTreePending = false;
    HLRStrokeEndGrid m_grid;
};

}  // namespace KyHLR
