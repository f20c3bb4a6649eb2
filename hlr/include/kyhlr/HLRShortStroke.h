#pragma once
// One straight, wholly visible or wholly hidden piece of a projected edge, and the points between such pieces.
#include <cstdint>

#include "kyhlr/HLRProjectedTriangleVertex.h"
#include "kyhlr/HLRStroke.h"

namespace KyHLR {

class HLRShortStroke : public HLRStroke {
public:
    explicit HLRShortStroke(int kind) : HLRStroke(kind) {}
    HLRShortStroke(HLRStrokeEnd* start, HLRStrokeEnd* end, int kind);

    HLRVector2D const& pointNextTo(HLRStrokeEnd const& end) const override;
    double length() const override;
    bool isForward() const override;
    void replaceLinkFrom_to(HLRStrokeEnd* from, HLRStrokeEnd* to) override;
    void addStrokeEnd_onAdvice(HLRStrokeEnd const& end, bool atBack) override;
    void appendTo_from_onAdvice(HLRLongStroke& target, HLRStrokeEnd const& from, bool atBack) override;
};

class HLRShortStrokeEnd : public HLRStrokeEnd {
public:
    explicit HLRShortStrokeEnd(HLRVector2D const& p);
    explicit HLRShortStrokeEnd(HLRProjectedTriangleVertex const* v);

    void addLink(HLRStroke& s) override;
    bool isLessThan(HLRStrokeEnd const& other) const override;
    void mergeWith(HLRStrokeEnd& other) override;
    // Grows with every link made at a short end, so that what is gathered from their link sets can tell it is
    // out of date.
    static std::uint64_t linksMade() { return sm_linksMade; }

    HLRProjectedTriangleVertex const* m_pVertex = nullptr;

protected:
    int slotFor(int kind) const override;
    char const* illegalPathMessage() const override { return "HLRShortStrokeEnd::linkedStrokes(): Illegal path."; }

private:
    // The order in the group's end set is fixed when the end is made, even if a merge gives it a vertex later.
    HLRProjectedTriangleVertex const* m_pOrderVertex = nullptr;
    std::uint64_t m_serial = 0;
    static std::uint64_t sm_linksMade;
};

}  // namespace KyHLR
