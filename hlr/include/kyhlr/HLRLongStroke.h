#pragma once
// A chain of short strokes of one kind, kept as a polyline of screen points.
#include "kyhlr/HLRLongStrokePoints.h"
#include "kyhlr/HLRStroke.h"

namespace KyHLR {

class HLRPolyline2D {
public:
    virtual ~HLRPolyline2D() = default;
    void addPoint(HLRVector2D const& p, bool atBack)
    {
        if (atBack)
            points.push_back(p);
        else
            points.push_front(p);
    }
    HLRLongStrokePoints points;
};

class HLRLongStroke : public HLRStroke, public HLRPolyline2D {
public:
    explicit HLRLongStroke(int kind) : HLRStroke(kind) {}

    HLRVector2D const& pointNextTo(HLRStrokeEnd const& end) const override;
    double length() const override;
    bool isForward() const override { return true; }
    void replaceLinkFrom_to(HLRStrokeEnd* from, HLRStrokeEnd* to) override;
    void addStrokeEnd_onAdvice(HLRStrokeEnd const& end, bool atBack) override { addPoint(end.position(), atBack); }
    void appendTo_from_onAdvice(HLRLongStroke& target, HLRStrokeEnd const& from, bool atBack) override;
    bool isExtendable() const;

    bool m_bClosed = false;
};

class HLRLongStrokeEnd : public HLRStrokeEnd {
public:
    explicit HLRLongStrokeEnd(HLRStrokeEnd const& e) : HLRStrokeEnd(e.position()) { m_index = e.m_index; }
    bool isLessThan(HLRStrokeEnd const& other) const override { return &other != this && m_index < other.m_index; }

protected:
    int slotFor(int kind) const override { return slotOf(kind, false); }
    char const* illegalPathMessage() const override { return "HLRLongStrokeEnd::linkedStrokes(): Illegal path."; }
};

}  // namespace KyHLR
