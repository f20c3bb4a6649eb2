#include "kyhlr/HLRShortStroke.h"

#include <atomic>
#include <span>
#include <vector>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRLongStroke.h"
#include "kyhlr/HLRPolyAlgo.h"

namespace KyHLR {

HLRShortStroke::HLRShortStroke(HLRStrokeEnd* start, HLRStrokeEnd* end, int kind) : HLRStroke(kind)
{
    setStartEnd(start);
    setEndEnd(end);
}

HLRVector2D const& HLRShortStroke::pointNextTo(HLRStrokeEnd const& end) const
{
    return &end == startEnd() ? endEnd()->position() : startEnd()->position();
}

double HLRShortStroke::length() const
{
    return (endEnd()->position() - startEnd()->position()).length();
}

bool HLRShortStroke::isForward() const
{
    int const k = kind();
    bool const left = k & LEFT_FACE_FRONT, right = k & RIGHT_FACE_FRONT, convex = k & CONVEX_TEND_EDGE;
    if (k & BOUNDARY_EDGE) {
        if (left) return false;
        if (right) return true;
    }
    bool const reversed = HLRPolyAlgo::sm_bPolygonsReversed;
    if (left) return reversed ? convex : !convex;
    if (right) return reversed ? !convex : convex;
    return false;
}

void HLRShortStroke::replaceLinkFrom_to(HLRStrokeEnd* from, HLRStrokeEnd* to)
{
    if (startEnd() == from)
        setStartEnd(to);
    else if (endEnd() == from)
        setEndEnd(to);
    else
        throw HLRError("HLRShortStroke::replaceLinkFrom_to(): Illegal path.", __FILE__, __LINE__);
}

void HLRShortStroke::addStrokeEnd_onAdvice(HLRStrokeEnd const&, bool)
{
    throw HLRError("HLRShortStroke::addStrokeEnd_onAdvice(): Should not be called.", __FILE__, __LINE__);
}

void HLRShortStroke::appendTo_from_onAdvice(HLRLongStroke& target, HLRStrokeEnd const& from, bool atBack)
{
    target.addStrokeEnd_onAdvice(*oppositeEndOf(from), atBack);
}

namespace {
std::atomic<std::uint64_t> g_endSerial{0};
}

HLRShortStrokeEnd::HLRShortStrokeEnd(HLRVector2D const& p) : HLRStrokeEnd(p), m_serial(++g_endSerial) {}

HLRShortStrokeEnd::HLRShortStrokeEnd(HLRProjectedTriangleVertex const* v)
    : HLRStrokeEnd(v->m_screen), m_pVertex(v), m_pOrderVertex(v), m_serial(++g_endSerial)
{
}

bool HLRShortStrokeEnd::isLessThan(HLRStrokeEnd const& other) const
{
    if (&other == this) return false;
    auto const& o = static_cast<HLRShortStrokeEnd const&>(other);
    if (m_pOrderVertex && o.m_pOrderVertex) return std::less<>()(m_pOrderVertex, o.m_pOrderVertex);
    if (m_pOrderVertex || o.m_pOrderVertex) return m_pOrderVertex != nullptr;
    return m_serial < o.m_serial;
}

std::uint64_t HLRShortStrokeEnd::sm_linksMade = 0;

void HLRShortStrokeEnd::addLink(HLRStroke& s)
{
    ++sm_linksMade;
    HLRStrokeEnd::addLink(s);
}

int HLRShortStrokeEnd::slotFor(int kind) const
{
    return slotOf(kind, HLRPolyAlgo::sm_bPolygonsReversed);
}

void HLRShortStrokeEnd::mergeWith(HLRStrokeEnd& other)
{
    auto& o = static_cast<HLRShortStrokeEnd&>(other);
    m_position = (m_position + o.m_position) * 0.5;
    if (!m_pVertex && o.m_pVertex) m_pVertex = o.m_pVertex;
    for (int slot = 0; slot < 8; ++slot) {
        auto const links = o.m_links[slot].strokes();
        if (links.empty()) continue;
        // Relinking below appends to our own set, so o's set stays as it is unless o is this end: then walk a copy.
        std::vector<HLRStroke*> copy;
        if (&o == this) copy.assign(links.begin(), links.end());
        std::span<HLRStroke* const> const incoming = &o == this ? std::span<HLRStroke* const>(copy) : links;
        for (HLRStroke* s : incoming) {
            if (!s) continue;
            HLRStrokeEnd const* far = s->oppositeEndOf(o);
            for (HLRStroke* t : m_links[slot].strokes()) {
                if (!t) continue;
                if (t == s || t->oppositeEndOf(*this) == far) {
                    s->setValid(false);
                    break;
                }
            }
            if (s->isValid()) {
                ++sm_linksMade;
                m_links[slot].add(*s);
                s->replaceLinkFrom_to(&o, this);
            }
        }
    }
}

}  // namespace KyHLR
