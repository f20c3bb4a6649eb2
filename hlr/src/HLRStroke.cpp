#include "kyhlr/HLRStroke.h"

#include <algorithm>

#include "kyhlr/HLRError.h"

namespace KyHLR {

static_assert(sizeof(HLRLinkedStrokes) == 24, "the count shares the entries' last word");

HLRLinkedStrokes::~HLRLinkedStrokes()
{
    for (HLRStroke* s : entries())
        if (s) s->m_holders.eraseAll(this);
}

void HLRLinkedStrokes::add(HLRStroke& s)
{
    s.m_holders.push_back(this);
    if (s.isValid()) ++m_validCount;
    entries().push_back(&s);
}

void HLRLinkedStrokes::remove(HLRStroke& s)
{
    if (!contains(&s)) return;
    auto* const it = std::find(s.m_holders.begin(), s.m_holders.end(), this);
    if (it != s.m_holders.end()) s.m_holders.erase(it);
    if (s.isValid()) --m_validCount;
    std::replace(entries().begin(), entries().end(), &s, static_cast<HLRStroke*>(nullptr));
}

bool HLRLinkedStrokes::contains(HLRStroke const* s) const
{
    return std::find(entries().begin(), entries().end(), s) != entries().end();
}

bool HLRLinkedStrokes::empty() const
{
    return std::all_of(entries().begin(), entries().end(), [](HLRStroke* s) { return s == nullptr; });
}

HLRStroke::HLRStroke(HLRStroke const& o)
    : HLRValidityObservable(o), HLREdgeKinds(o), m_kind(o.m_kind), m_pStart(o.m_pStart), m_pEnd(o.m_pEnd)
{
}

HLRStroke::~HLRStroke()
{
    while (!m_holders.empty()) m_holders.back()->remove(*this);
}

void HLRStroke::setValid(bool valid)
{
    if (valid == m_bValid) return;
    m_bValid = valid;
    for (HLRLinkedStrokes* h : m_holders) h->m_validCount += valid ? 1 : -1;
}

double HLRStroke::length() const
{
    throw HLRError("HLRStroke::length(): Child class'es responsibility.", __FILE__, __LINE__);
}

HLRStrokeEnd* HLRStroke::oppositeEndOf(HLRStrokeEnd const& e) const
{
    if (&e == m_pStart) return m_pEnd;
    if (&e == m_pEnd) return m_pStart;
    HLRVector2D const ds = m_pStart->position() - e.position(), de = m_pEnd->position() - e.position();
    return (ds % ds) < (de % de) ? m_pStart : m_pEnd;
}

bool HLRStroke::endsAt(HLRStrokeEnd const& e) const
{
    if (&e == m_pStart) return false;
    if (&e == m_pEnd) return true;
    HLRVector2D const ds = m_pStart->position() - e.position(), de = m_pEnd->position() - e.position();
    return (de % de) <= (ds % ds);
}

bool HLRStroke::hasDeadEndFrom(HLRStrokeEnd const& e) const
{
    if (m_pStart == m_pEnd) return true;
    HLRStrokeEnd const* f = oppositeEndOf(e);
    auto const& set = f->linkedStrokes(m_kind);
    auto const valid =
        std::count_if(set.strokes().begin(), set.strokes().end(), [](HLRStroke* s) { return s && s->isValid(); });
    return valid < 2;
}

int HLRStrokeEnd::slotOf(int kind, bool swapSharp)
{
    if (!(kind & VISIBLE_MASK)) {
        if (kind & FREE_EDGE_MASK) return HIDDEN_FREE_EDGE_LINKS;
        if (kind & DIMENSION_LINE_MASK) return HIDDEN_DIMENSION_LINKS;
        return HIDDEN_LINKS;
    }
    if (kind & SILHOUETTE_MASK) return SILHOUETTE_LINKS;
    if (kind & CONVEX_SHARP_EDGE_MASK) return swapSharp ? SECOND_SHARP_LINKS : FIRST_SHARP_LINKS;
    if (kind & CONCAVE_SHARP_EDGE_MASK) return swapSharp ? FIRST_SHARP_LINKS : SECOND_SHARP_LINKS;
    if (kind & FREE_EDGE_MASK) return FREE_EDGE_LINKS;
    if (kind & DIMENSION_LINE_MASK) return DIMENSION_LINKS;
    return NO_LINKS;
}

void HLRStrokeEnd::addLink(HLRStroke& s)
{
    int const slot = slotFor(s.kind());
    if (slot != NO_LINKS) m_links[slot].add(s);
}

void HLRStrokeEnd::removeLink(HLRStroke& s)
{
    int const slot = slotFor(s.kind());
    if (slot != NO_LINKS) m_links[slot].remove(s);
}

HLRLinkedStrokes& HLRStrokeEnd::linkedStrokes(int kind)
{
    int const slot = slotFor(kind);
    if (slot == NO_LINKS) throw HLRError(illegalPathMessage(), __FILE__, __LINE__);
    return m_links[slot];
}

HLRLinkedStrokes const& HLRStrokeEnd::linkedStrokes(int kind) const
{
    return const_cast<HLRStrokeEnd*>(this)->linkedStrokes(kind);
}

void HLRStrokeEnd::mergeWith(HLRStrokeEnd&)
{
    throw HLRError("HLRStrokeEnd::mergeWith(): Child class'es responsibility.", __FILE__, __LINE__);
}

}  // namespace KyHLR
