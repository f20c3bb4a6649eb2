#include "kyhlr/HLRStrokeNetworkRenewer.h"

#include <algorithm>
#include <cmath>

#include "kyhlr/HLRPolyAlgo.h"

#include "HLRTriangleStorage.h"

namespace KyHLR {

namespace {

// The distance from the line of a stroke along d, of the given length, of the point at `offset` from its start: the
// cross product alone is that distance times the length of the stroke, which for a stroke shorter than one unit
// takes ends far beside it for ends on it, and for a longer one misses ends beside it. A stroke without length
// measures from its start.
double distanceFromLine(HLRVector2D const& offset, HLRVector2D const& d, double length)
{
    return length > 0.0 ? std::fabs(offset.x() * d.y() - offset.y() * d.x()) / length : offset.length();
}

}  // namespace

bool HLRStrokeNetworkRenewer::hasLinksOfKinds(HLRShortStrokeEnd const& e, int mask)
{
    using E = HLRStrokeEnd;
    auto const has = [&e](int slot) { return !e.links(slot).empty(); };
    if ((mask & SILHOUETTE_MASK) && has(E::SILHOUETTE_LINKS)) return true;
    if ((mask & CONVEX_SHARP_EDGE_MASK) && has(E::FIRST_SHARP_LINKS)) return true;
    if ((mask & CONCAVE_SHARP_EDGE_MASK) && has(E::SECOND_SHARP_LINKS)) return true;
    if ((mask & FREE_EDGE_MASK) && has(E::FREE_EDGE_LINKS)) return true;
    if ((mask & DIMENSION_LINE_MASK) && has(E::DIMENSION_LINKS)) return true;
    if (mask & VISIBLE_MASK) return false;
    if ((mask & DIMENSION_LINE_MASK) && has(E::HIDDEN_DIMENSION_LINKS)) return true;
    if ((mask & FREE_EDGE_MASK) && has(E::HIDDEN_FREE_EDGE_LINKS)) return true;
    return has(E::HIDDEN_LINKS);
}

void HLRStrokeNetworkRenewer::preProcess()
{
    // The test reads each end alone; gather in set order afterwards.
    auto const& set = m_pGroup->m_ends;
    std::vector<HLRShortStrokeEnd const*> ordered;
    ordered.reserve(set.size());
    for (auto const& e : set) ordered.push_back(&e);
    std::vector<unsigned char> linked(ordered.size());
    Storage::forEachIndex(ordered.size(), [&](std::size_t i) { linked[i] = hasLinksOfKinds(*ordered[i], m_kindMask); });
    std::vector<HLRShortStrokeEnd*> ends;
    ends.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        if (linked[i]) ends.push_back(&m_pGroup->mutableEnd(*ordered[i]));
    m_grid.build(ends);
    m_treeEnds.clear();
    m_treeEnds.reserve(ends.size());
    for (HLRShortStrokeEnd* e : ends) m_treeEnds.push_back({e});
    m_pEndTree.reset();
    m_bTreePending = true;
}

void HLRStrokeNetworkRenewer::ensureEndTree() const
{
    if (!m_bTreePending) return;
    auto tree = std::make_shared<Ky::KyaKdTree<HLRShortStrokeEndHolder, 2>>();
    tree->Build(std::move(m_treeEnds));
    m_pEndTree = tree;
    m_treeEnds = {};
    m_bTreePending = false;
}

bool HLRStrokeNetworkRenewer::mayRenew(int kind, HLRShortStroke const& s) const
{
    HLRStrokeEnd const* A = s.startEnd();
    HLRStrokeEnd const* B = s.endEnd();
    HLRVector2D const& a = A->position();
    HLRVector2D const& b = B->position();
    HLRVector2D const d = b - a;
    double const length = d.length();
    double const t = m_dTolerance, T20 = 20.0 * t;
    double const x0 = std::min(a.x(), b.x()) - t, y0 = std::min(a.y(), b.y()) - t;
    double const x1 = std::max(a.x(), b.x()) + t, y1 = std::max(a.y(), b.y()) + t;
    return m_grid.any(x0, y0, x1, y1, [&](HLRShortStrokeEnd* E) {
        if (E == A || E == B) return false;  // the stroke's own ends, the commonest entries
        double const x = E->position().x(), y = E->position().y();
        if (!(x > x0 && x < x1 && y > y0 && y < y1)) return false;
        if (!E->isValid() || E->linkedStrokes(kind).validCount() == 0) return false;
        // The repair's own first test, so that whether a stroke is repaired does not hang on other ends.
        return distanceFromLine(E->position() - a, d, length) <= T20;
    });
}

void HLRStrokeNetworkRenewer::renewList(HLRShortStrokeGroup::Strokes& list, int kind)
{
    Candidates candidates;
    // A split appends to the list being walked; list iterators stay valid.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!it->isValid() || !mayRenew(kind, *it)) continue;
        candidates.clear();
        strokeEndsNear(*it, candidates);
        renewStroke(kind, *it, candidates, 0);
    }
}

void HLRStrokeNetworkRenewer::mainProcess()
{
    int const m = m_kindMask;
    auto& g = *m_pGroup;
    if (m & SILHOUETTE_MASK) renewList(g.m_silhouetteStrokes, VISIBLE_SILHOUETTE_MASK);
    if (m & CONVEX_SHARP_EDGE_MASK) renewList(g.m_convexStrokes, VISIBLE_CONVEX_SHARP_EDGE_MASK);
    if (m & CONCAVE_SHARP_EDGE_MASK) renewList(g.m_concaveStrokes, VISIBLE_CONCAVE_SHARP_EDGE_MASK);
    if (m & FREE_EDGE_MASK) renewList(g.m_freeEdgeStrokes, VISIBLE_FREE_EDGE_MASK);
    if (m & DIMENSION_LINE_MASK) renewList(g.m_dimensionStrokes, VISIBLE_DIMENSION_LINE_MASK);
    if (m & VISIBLE_MASK) return;
    if (m & DIMENSION_LINE_MASK) renewList(g.m_hiddenDimensionStrokes, DIMENSION_LINE_MASK);
    if (m & FREE_EDGE_MASK) renewList(g.m_hiddenFreeEdgeStrokes, FREE_EDGE_MASK);
    renewList(g.m_hiddenStrokes, 0);
}

void HLRStrokeNetworkRenewer::postProcess()
{
    int index = 0;
    for (auto const& e : m_pGroup->m_ends) m_pGroup->mutableEnd(e).m_index = index++;
}

void HLRStrokeNetworkRenewer::strokeEndsNear(HLRShortStroke const& s, Candidates& out) const
{
    ensureEndTree();
    if (!m_pEndTree) return;
    HLRVector2D const& a = s.startEnd()->position();
    HLRVector2D const& b = s.endEnd()->position();
    double const t = m_dTolerance;
    double const x0 = std::min(a.x(), b.x()) - t, y0 = std::min(a.y(), b.y()) - t;
    double const x1 = std::max(a.x(), b.x()) + t, y1 = std::max(a.y(), b.y()) + t;
    // The query box is closed; candidates lie strictly inside it.
    m_pEndTree->Visit(ON_BoundingBox(ON_3dPoint(x0, y0, 0.0), ON_3dPoint(x1, y1, 0.0)),
                      [&](HLRShortStrokeEndHolder const& h) {
                          double const x = h.m_pEnd->position().x(), y = h.m_pEnd->position().y();
                          if (x > x0 && x < x1 && y > y0 && y < y1) out.push_back(h.m_pEnd);
                          return true;
                      });
}

void HLRStrokeNetworkRenewer::renewStroke(int kind, HLRShortStroke& stroke, Candidates const& candidates, std::size_t i)
{
    double const T20 = 20.0 * m_dTolerance, T10 = 10.0 * m_dTolerance;
    HLRShortStroke* s = &stroke;
    // The parts left of each split are repaired first; the parts right of them wait here, each with its index.
    std::vector<std::pair<HLRShortStroke*, std::size_t>> pending;
    for (;;) {
        while (s->isValid()) {
            HLRStrokeEnd* A = s->startEnd();
            HLRStrokeEnd* B = s->endEnd();
            HLRVector2D const a = A->position(), d = B->position() - a;
            bool restart = false;
            for (; i < candidates.size(); ++i) {
                HLRShortStrokeEnd* E = candidates[i];
                if (!E->isValid() || E->linkedStrokes(kind).validCount() == 0 || E == A || E == B) continue;
                HLRVector2D const ea = E->position() - a;
                double const c = distanceFromLine(ea, d, d.length());
                if (c > T20) continue;
                double const dA = ea.length(), dB = (E->position() - B->position()).length();
                ensureEndTree();
                if (dA < T20 && dA < dB) {
                    HLRVector2D const from = A->position();
                    A->mergeWith(*E);
                    m_grid.moved(static_cast<HLRShortStrokeEnd*>(A), from);
                    E->setValid(false);
                    ++i;
                    restart = true;
                    break;
                }
                if (dB < T20) {
                    HLRVector2D const from = B->position();
                    B->mergeWith(*E);
                    m_grid.moved(static_cast<HLRShortStrokeEnd*>(B), from);
                    E->setValid(false);
                    ++i;
                    restart = true;
                    break;
                }
                if (c > T10 || std::fabs(s->length() - (dA + dB)) > T20) continue;
                for (HLRStroke* t : E->linkedStrokes(kind).strokes()) {
                    if (!t || !t->isValid()) continue;
                    HLRStrokeEnd* far = t->oppositeEndOf(*E);
                    if (far == A || far == B) t->setValid(false);
                }
                auto* Bs = static_cast<HLRShortStrokeEnd*>(B);
                HLRShortStroke* N = m_pGroup->newShortStroke(E, Bs, s->kind(), *m_pAlgo);
                E->addLink(*N);
                E->addLink(*s);
                B->removeLink(*s);
                B->addLink(*N);
                s->replaceLinkFrom_to(B, E);
                ++i;
                pending.emplace_back(N, i);
                restart = true;
                break;
            }
            if (!restart) break;
        }
        if (pending.empty()) return;
        std::tie(s, i) = pending.back();
        pending.pop_back();
    }
}

}  // namespace KyHLR
