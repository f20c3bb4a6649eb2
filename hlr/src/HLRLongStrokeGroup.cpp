#include "kyhlr/HLRLongStrokeGroup.h"

#include "kyhlr/HLRPostProcessor.h"

namespace KyHLR {

bool HLRLongStrokeGroup::sm_bToAvoidStrokeWithDeadEnd = true;

int HLRLongStrokeGroup::postProcMask() const
{
    return m_pPostProcessor->postProcMask();
}

HLRLongStroke& HLRLongStrokeGroup::newLongStroke(int kind)
{
    HLRLongStroke& s = m_longStrokes.emplace_back(kind);
    m_pPostProcessor->addLinkTo(s);
    return s;
}

HLRLongStrokeEnd& HLRLongStrokeGroup::uniqueLongStrokeEndFor(HLRStrokeEnd const& e)
{
    if (auto const* longEnd = dynamic_cast<HLRLongStrokeEnd const*>(&e)) return const_cast<HLRLongStrokeEnd&>(*longEnd);
    HLRLongStrokeEnd** slot = nullptr;
    if (e.m_index >= 0 && static_cast<std::size_t>(e.m_index) < m_pShortGroup->m_ends.size()) {
        if (m_longEndByIndex.empty()) m_longEndByIndex.assign(m_pShortGroup->m_ends.size(), nullptr);
        slot = &m_longEndByIndex[static_cast<std::size_t>(e.m_index)];
    } else {
        slot = &m_otherLongEnds[e.m_index];
    }
    if (*slot) return **slot;
    HLRLongStrokeEnd& end = m_longStrokeEnds.emplace_back(e);
    *slot = &end;
    m_pPostProcessor->addLinkTo(end);
    return end;
}

void HLRLongStrokeGroup::connectFeatureLines()
{
    connectSilhouetteStrokes();
    connectConvexSharpEdgeStrokes();
    connectConcaveSharpEdgeStrokes();
    connectHiddenStrokes();
    connectFreeEdgeStrokes();
    connectDimensionLineStrokes();
    connectFreeEdgeHiddenStrokes();
    connectDimensionLineHiddenStrokes();
}

void HLRLongStrokeGroup::connectSilhouetteStrokes()
{
    if (!(postProcMask() & SILHOUETTE_MASK)) return;
    connectSilhouetteStrokesSub1();
    if (m_pPostProcessor->silhouetteConnectMode() != 0) return;
    connectSilhouetteStrokesSub2();
    connectSilhouetteStrokesSub3();
}

void HLRLongStrokeGroup::connectConvexSharpEdgeStrokes()
{
    if (postProcMask() & SHARP_EDGE_MASK) connectStrokesSimply(m_pShortGroup->m_convexStrokes);
}

void HLRLongStrokeGroup::connectConcaveSharpEdgeStrokes()
{
    if (postProcMask() & SHARP_EDGE_MASK) connectStrokesSimply(m_pShortGroup->m_concaveStrokes);
}

void HLRLongStrokeGroup::connectHiddenStrokes()
{
    if (!(postProcMask() & VISIBLE_MASK)) connectStrokesSimply(m_pShortGroup->m_hiddenStrokes);
}

void HLRLongStrokeGroup::connectFreeEdgeStrokes()
{
    if (postProcMask() & FREE_EDGE_MASK) connectStrokesSimply(m_pShortGroup->m_freeEdgeStrokes);
}

void HLRLongStrokeGroup::connectDimensionLineStrokes()
{
    if (postProcMask() & DIMENSION_LINE_MASK) connectStrokesSimply(m_pShortGroup->m_dimensionStrokes);
}

void HLRLongStrokeGroup::connectFreeEdgeHiddenStrokes()
{
    int const m = postProcMask();
    if (!(m & VISIBLE_MASK) && (m & FREE_EDGE_MASK)) connectStrokesSimply(m_pShortGroup->m_hiddenFreeEdgeStrokes);
}

void HLRLongStrokeGroup::connectDimensionLineHiddenStrokes()
{
    int const m = postProcMask();
    if (!(m & VISIBLE_MASK) && (m & DIMENSION_LINE_MASK)) connectStrokesSimply(m_pShortGroup->m_hiddenDimensionStrokes);
}

void HLRLongStrokeGroup::setStops(int kind)
{
    auto& ends = m_pShortGroup->m_ends;
    if (ends.empty()) return;
    // Short ends share one slot table, so the first end tells the slot (and throws for a kind no set takes).
    HLRShortStrokeEnd const& first = *ends.begin();
    auto const slot = static_cast<int>(&first.linkedStrokes(kind) - &first.links(0));
    gatherJunctions();
    for (HLRShortStrokeEnd* e : m_junctions[slot])
        if (e->links(slot).validCount() > 2) {
            e->m_bStop = true;
            m_raisedStops.push_back(e);
        }
}

void HLRLongStrokeGroup::gatherJunctions()
{
    if (m_bJunctionsGathered && m_junctionsAt == HLRShortStrokeEnd::linksMade()) return;
    for (auto& j : m_junctions) j.clear();
    m_pShortGroup->m_ends.forEachEnd([this](HLRShortStrokeEnd& e) {
        for (int slot = 0; slot < 8; ++slot)
            if (e.links(slot).strokes().size() > 2) m_junctions[slot].push_back(&e);
    });
    m_junctionsAt = HLRShortStrokeEnd::linksMade();
    m_bJunctionsGathered = true;
}

void HLRLongStrokeGroup::clearStops()
{
    for (HLRShortStrokeEnd* e : m_raisedStops) e->m_bStop = false;
    m_raisedStops.clear();
}

void HLRLongStrokeGroup::connectStrokesSimply(HLRShortStrokeGroup::Strokes& list)
{
    // Without strokes the pass would only raise and lower stop flags.
    if (list.empty()) return;
    setStops(0);
    HLRSimpleConnector const connector;
    for (auto& s : list)
        if (s.isValid()) startChain(s, *s.startEnd(), connector);
    clearStops();
}

void HLRLongStrokeGroup::terminate(HLRLongStroke& L, HLRStrokeEnd const& e, bool atBack)
{
    HLRLongStrokeEnd& X = uniqueLongStrokeEndFor(e);
    if (atBack)
        L.setEndEnd(&X);
    else
        L.setStartEnd(&X);
    L.m_bClosed = L.startEnd() == L.endEnd();
    if (!L.m_bClosed) X.addLink(L);
}

void HLRLongStrokeGroup::startChain(HLRStroke& s, HLRStrokeEnd& A, HLRStrokeConnector const& c)
{
    HLRLongStroke& L = newLongStroke(s.kind());
    L.addStrokeEnd_onAdvice(A, false);
    HLRStrokeEnd* B = s.oppositeEndOf(A);
    s.appendTo_from_onAdvice(L, A, true);
    s.setValid(false);
    HLRStroke* n = B->m_bStop ? nullptr : c.nextStroke(*B, s);
    if (n)
        propagateConnectionFromS_toSE_onAdvices_addingPointTo(*n, *B, c, true, L);
    else
        terminate(L, *B, true);
    n = A.m_bStop ? nullptr : c.nextStroke(A, s);
    if (n)
        propagateConnectionFromS_toSE_onAdvices_addingPointTo(*n, A, c, false, L);
    else
        terminate(L, A, false);
}

// The two propagation steps call each other once per stroke absorbed; a chain may hold thousands of strokes, so
// the walk runs as a loop, in the order the mutual calls would take.
bool HLRLongStrokeGroup::propagateConnectionFromS_toSE_onAdvices_addingPointTo(HLRStroke& first, HLRStrokeEnd& from,
                                                                               HLRStrokeConnector const& c, bool atBack,
                                                                               HLRLongStroke& L)
{
    HLRStroke* s = &first;
    HLRStrokeEnd* e = &from;
    for (;;) {
        HLRStrokeEnd* O = s->oppositeEndOf(*e);
        if (s != &L) {
            s->appendTo_from_onAdvice(L, *e, atBack);
            s->setValid(false);
        } else {
            O->removeLink(L);
        }
        e = O;
        if (s == &L) e->removeLink(L);
        if (e->m_bStop) break;
        HLRStroke* n = c.nextStroke(*e, *s);
        if (!n) break;
        s = n;
    }
    terminate(L, *e, atBack);
    return L.m_bClosed;
}

bool HLRLongStrokeGroup::propagateConnectionFromSE_toS_onAdvices_addingPointTo(HLRStrokeEnd& e, HLRStroke& s,
                                                                               HLRStrokeConnector const& c, bool atBack,
                                                                               HLRLongStroke& L)
{
    if (&s == &L) e.removeLink(L);
    HLRStroke* n = e.m_bStop ? nullptr : c.nextStroke(e, s);
    if (n) return propagateConnectionFromS_toSE_onAdvices_addingPointTo(*n, e, c, atBack, L);
    terminate(L, e, atBack);
    return L.m_bClosed;
}

void HLRLongStrokeGroup::setBoundingStrokeEnds()
{
    for (auto& b : m_boundingEnds) b = nullptr;
    double minX = 1e7, minY = 1e7, maxX = -1e7, maxY = -1e7;
    for (auto const& ce : m_pShortGroup->m_ends) {
        if (!ce.isValid() || ce.linkedStrokes(VISIBLE_SILHOUETTE_MASK).validCount() < 2) continue;
        HLRStrokeEnd* E = &m_pShortGroup->mutableEnd(ce);
        double const x = E->position().x(), y = E->position().y();
        auto const pos = [](HLRStrokeEnd* b) { return b->position(); };
        if (x < minX || (x == minX && pos(m_boundingEnds[0]).y() > y)) m_boundingEnds[0] = E, minX = x;
        if (x > maxX || (x == maxX && y > pos(m_boundingEnds[1]).y())) m_boundingEnds[1] = E, maxX = x;
        if (y < minY || (y == minY && x > pos(m_boundingEnds[2]).x())) m_boundingEnds[2] = E, minY = y;
        if (y > maxY || (y == maxY && pos(m_boundingEnds[3]).x() > x)) m_boundingEnds[3] = E, maxY = y;
    }
    for (auto* b : m_boundingEnds)
        if (b) uniqueLongStrokeEndFor(*b);
}

void HLRLongStrokeGroup::setBoundingStops(bool stop)
{
    for (auto* b : m_boundingEnds) {
        if (!b) continue;
        b->m_bStop = stop;
        uniqueLongStrokeEndFor(*b).m_bStop = stop;
    }
}

void HLRLongStrokeGroup::connectSilhouetteStrokesSub1()
{
    setBoundingStrokeEnds();
    setStops(VISIBLE_SILHOUETTE_MASK);
    setBoundingStops(true);
    HLRSimpleConnector const connector;
    for (auto& s : m_pShortGroup->m_silhouetteStrokes)
        if (s.isValid()) startChain(s, s.isForward() ? *s.startEnd() : *s.endEnd(), connector);
    clearStops();
    setBoundingStops(false);
}

void HLRLongStrokeGroup::extend(HLRLongStroke& L, HLRStrokeConnector const& cf, HLRStrokeConnector const& cb)
{
    HLRStrokeEnd* S0 = L.startEnd();
    S0->m_bStop = true;
    HLRStrokeEnd* F = L.oppositeEndOf(*S0);
    F->removeLink(L);
    HLRStroke* n = F->m_bStop ? nullptr : cf.nextStroke(*F, L);
    if (n)
        propagateConnectionFromS_toSE_onAdvices_addingPointTo(*n, *F, cf, true, L);
    else
        terminate(L, *F, true);
    S0->m_bStop = false;
    if (L.m_bClosed) return;
    HLRStrokeEnd* E1 = L.endEnd();
    E1->m_bStop = true;
    S0->removeLink(L);
    n = S0->m_bStop ? nullptr : cb.nextStroke(*S0, L);
    if (n)
        propagateConnectionFromS_toSE_onAdvices_addingPointTo(*n, *S0, cb, false, L);
    else
        terminate(L, *S0, false);
    E1->m_bStop = false;
}

void HLRLongStrokeGroup::connectSilhouetteStrokesSub2()
{
    HLRLeftMostConnector const left(sm_bToAvoidStrokeWithDeadEnd);
    HLRRightMostConnector const right(sm_bToAvoidStrokeWithDeadEnd);
    static HLRVector2D const offsets[4] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    HLRLongStroke* chosen[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!m_boundingEnds[i]) continue;
        HLRLongStrokeEnd& X = uniqueLongStrokeEndFor(*m_boundingEnds[i]);
        HLRLongStrokeEnd probeEnd(X);
        probeEnd.setPosition(X.position() + offsets[i]);
        HLRShortStroke probe(&X, &probeEnd, VISIBLE_SILHOUETTE_MASK);
        chosen[i] = static_cast<HLRLongStroke*>(left.nextStroke(X, probe));
        if (chosen[i]) chosen[i]->setKind(chosen[i]->kind() | OUTER_SILHOUETTE_EDGE_MASK);
    }
    for (int i = 0; i < 4; ++i) {
        HLRLongStroke* L = chosen[i];
        if (L && L->isExtendable() && L->startEnd() == &uniqueLongStrokeEndFor(*m_boundingEnds[i]))
            extend(*L, left, right);
    }
}

void HLRLongStrokeGroup::connectSilhouetteStrokesSub3()
{
    HLRDirectionalLeftMostConnector const cf(sm_bToAvoidStrokeWithDeadEnd);
    HLRDirectionalRightMostConnector const cb(sm_bToAvoidStrokeWithDeadEnd);
    for (auto& L : m_longStrokes)
        if (L.isExtendable()) extend(L, cf, cb);
}

}  // namespace KyHLR
