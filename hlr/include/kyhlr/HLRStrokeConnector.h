#pragma once
// Strategies that pick, at an end, the stroke that continues a chain.
#include "kyhlr/HLRStroke.h"

namespace KyHLR {

class HLRStrokeConnector {
public:
    virtual ~HLRStrokeConnector() = default;
    virtual HLRStroke* nextStroke(HLRStrokeEnd& end, HLRStroke& stroke) const = 0;
};

class HLRSimpleConnector : public HLRStrokeConnector {
public:
    HLRStroke* nextStroke(HLRStrokeEnd& end, HLRStroke& stroke) const override;
};

// Picks the stroke turning most to one side; leftward when the sign is +1, rightward when −1.
class HLRTurningConnector : public HLRStrokeConnector {
public:
    HLRTurningConnector(double sign, bool toAvoidStrokeWithDeadEnd)
        : m_bToAvoidStrokeWithDeadEnd(toAvoidStrokeWithDeadEnd), m_dSign(sign)
    {
    }
    HLRStroke* nextStroke(HLRStrokeEnd& end, HLRStroke& stroke) const override;
    bool m_bToAvoidStrokeWithDeadEnd;

private:
    double m_dSign;
};

class HLRLeftMostConnector : public HLRTurningConnector {
public:
    explicit HLRLeftMostConnector(bool toAvoidStrokeWithDeadEnd) : HLRTurningConnector(1.0, toAvoidStrokeWithDeadEnd) {}
};

class HLRRightMostConnector : public HLRTurningConnector {
public:
    explicit HLRRightMostConnector(bool toAvoidStrokeWithDeadEnd) : HLRTurningConnector(-1.0, toAvoidStrokeWithDeadEnd)
    {
    }
};

// Accepts the turning choice only when the direction of travel continues through the end.
template <class Base>
class HLRDirectionalConnector : public Base {
public:
    using Base::Base;
    HLRStroke* nextStroke(HLRStrokeEnd& end, HLRStroke& stroke) const override
    {
        HLRStroke* r = Base::nextStroke(end, stroke);
        int const outer = HLREdgeKinds::OUTER_SILHOUETTE_EDGE_MASK;
        if ((stroke.kind() & outer) || !r || (r->kind() & outer)) return r;
        return r->endsAt(end) == stroke.endsAt(end) ? nullptr : r;
    }
};

using HLRDirectionalLeftMostConnector = HLRDirectionalConnector<HLRLeftMostConnector>;
using HLRDirectionalRightMostConnector = HLRDirectionalConnector<HLRRightMostConnector>;

}  // namespace KyHLR
