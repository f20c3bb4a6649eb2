#include "kyhlr/HLRStrokeConnector.h"

#include <cmath>

namespace KyHLR {

HLRStroke* HLRSimpleConnector::nextStroke(HLRStrokeEnd& end, HLRStroke& stroke) const
{
    if (end.m_bStop) return nullptr;
    for (HLRStroke* s : end.linkedStrokes(stroke.kind()).strokes())
        if (s && s != &stroke && s->isValid()) return s;
    return nullptr;
}

HLRStroke* HLRTurningConnector::nextStroke(HLRStrokeEnd& end, HLRStroke& stroke) const
{
    if (end.m_bStop) return nullptr;
    HLRVector2D const in = end.position() - stroke.pointNextTo(end);
    double const theta = -std::atan2(in.y(), in.x());
    double const c = std::cos(theta), s = std::sin(theta);
    // Below every angle atan2 returns, on the side being maximised.
    double best = -3.1447342462433827;
    HLRStroke* choice = nullptr;
    for (HLRStroke* cand : end.linkedStrokes(stroke.kind()).strokes()) {
        if (!cand || cand == &stroke || !cand->isValid()) continue;
        if (m_bToAvoidStrokeWithDeadEnd && cand->hasDeadEndFrom(end)) continue;
        HLRVector2D const out = cand->pointNextTo(end) - end.position();
        double const a = m_dSign * std::atan2(s * out.x() + c * out.y(), c * out.x() - s * out.y());
        if (a > best) {
            best = a;
            choice = cand;
        }
    }
    return choice;
}

}  // namespace KyHLR
