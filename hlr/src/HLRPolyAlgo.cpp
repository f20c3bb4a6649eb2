#include "kyhlr/HLRPolyAlgo.h"

#include <cmath>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRStrokeNetworkRenewer.h"

namespace KyHLR {

bool HLRPolyAlgo::sm_bPolygonsReversed = false;

HLRPolyAlgo::HLRPolyAlgo(HLRModel const& model, HLRProjector const& projector, double angle, bool freeEdgeSwitch,
                         short viewportWidth, HLRProgressCallback callback)
    : m_projectedModel(model, projector, angle, freeEdgeSwitch, viewportWidth),
      m_bHasModel(true),
      m_bFreeEdgeSwitch(freeEdgeSwitch),
      m_viewportWidth(viewportWidth)
{
    HLRProgressObservableExec::set("HLRPolyAlgo::execute", callback);
}

void HLRPolyAlgo::set(HLRModel const& model, HLRProjector const& projector, double angle, bool freeEdgeSwitch,
                      short viewportWidth, HLRProgressCallback callback)
{
    HLRProgressObservableExec::set("HLRPolyAlgo::execute", callback);
    m_projectedModel.set(model, projector, angle, freeEdgeSwitch, viewportWidth);
    m_bHasModel = true;
    m_bFreeEdgeSwitch = freeEdgeSwitch;
    m_viewportWidth = viewportWidth;
}

void HLRPolyAlgo::setUpProgressObservation(HLRProgressCallback callback)
{
    m_callback = callback;
    auto* exec = newSession("HLRPolyAlgo::execute", nullptr, 1.0);
    auto* pre = newSession("HLRPolyAlgo::preProcess", exec, 0.2);
    auto* main = newSession("HLRPolyAlgo::mainProcess", exec, 0.7);
    auto* post = newSession("HLRPolyAlgo::postProcess", exec, 0.1);
    auto* build = newSession("HLRProjectedModel::build", pre, 1.0);
    auto* run = newSession("HLRProjectedModel::execute", main, 1.0);
    newSession("HLRPolyAlgo::processHiddenStatusOfEdges", post, 0.8);
    newSession("HLRPolyAlgo::correctConvexityOfStrokes", post, 0.2);
    newSession("HLRProjectedModel::preBuild", build, 0.3);
    newSession("HLRProjectedModel::mainBuild", build, 0.4);
    newSession("HLRProjectedModel::postBuild", build, 0.3);
    newSession("HLRProjectedModel::mainProcess", run, 1.0);
}

void HLRPolyAlgo::preProcess()
{
    HLRProgressSession session("HLRPolyAlgo::preProcess", 1);
    if (m_bHasModel) {
        m_projectedModel.build();
        if (m_pModelToRelease) m_pModelToRelease->releaseTriangles();
        sm_bPolygonsReversed = false;
    }
    session.end();
}

void HLRPolyAlgo::mainProcess()
{
    HLRProgressSession session("HLRPolyAlgo::mainProcess", 1);
    if (m_bHasModel) m_projectedModel.execute();
    session.end();
}

void HLRPolyAlgo::postProcess()
{
    HLRProgressSession session("HLRPolyAlgo::postProcess", 1);
    processHiddenStatusOfEdges();
    correctConvexityOfStrokes();
    session.end();
}

void HLRPolyAlgo::processHiddenStatusOfEdges()
{
    HLRProgressSession session("HLRPolyAlgo::processHiddenStatusOfEdges",
                               static_cast<int>(m_projectedModel.edgeCount()));
    for (auto const& data : m_projectedModel.triangleData()) {
        m_groups.emplace_back(*data);
        m_groups.back().processHiddenStatusOfEdges(*this);
    }
    for (auto const& shell : m_projectedModel.shells()) {
        m_groups.emplace_back(shell->m_freeEdgeData);
        m_groups.back().processHiddenStatusOfEdges(*this);
    }
    session.end();
}

void HLRPolyAlgo::addLinkTo(HLRShortStroke const& stroke)
{
    auto* s = const_cast<HLRShortStroke*>(&stroke);
    int const k = stroke.kind();
    if (!(k & VISIBLE_EDGE)) {
        if (k & DIMENSION_LINE)
            m_hiddenDimensionStrokes.push_back(s);
        else if (k & FREE_EDGE)
            m_hiddenFreeEdgeStrokes.push_back(s);
        else
            m_hiddenStrokes.push_back(s);
    } else if (k & SILHOUETTE_MASK) {
        m_silhouetteStrokes.push_back(s);
    } else if (k & (CONVEX_SHARP_EDGE | CONCAVE_SHARP_EDGE)) {
        (((k & CONVEX_SHARP_EDGE) != 0) != m_bPolygonsReversed ? m_firstSharp : m_secondSharp).push_back(s);
    } else if (k & FREE_EDGE) {
        m_freeEdgeStrokes.push_back(s);
    } else if (k & DIMENSION_LINE) {
        m_dimensionStrokes.push_back(s);
    } else {
        throw HLRError("HLRPolyAlgo::newShortStroke(): Illegal path.", __FILE__, __LINE__);
    }
}

void HLRPolyAlgo::addLinkTo(HLRShortStrokeEnd const& end)
{
    m_shortStrokeEnds.push_back(const_cast<HLRShortStrokeEnd*>(&end));
}

void HLRPolyAlgo::correctConvexityOfStrokes()
{
    HLRProgressSession session("HLRPolyAlgo::correctConvexityOfStrokes", 1);
    HLRShortStrokeEnd* ends[4] = {};
    getBoundingStrokeEnds(ends);
    bool const reversed = checkPolygonsReverse(ends);
    m_bPolygonsReversed = reversed;
    if (reversed) reverseConvexityOfStrokes();
    sm_bPolygonsReversed = reversed;
    session.end();
}

void HLRPolyAlgo::getBoundingStrokeEnds(HLRShortStrokeEnd* ends[4])
{
    double minX = 1e7, minY = 1e7, maxX = -1e7, maxY = -1e7;
    for (HLRShortStrokeEnd* e : m_shortStrokeEnds) {
        int count = 0;
        for (HLRStroke* s : e->linkedStrokes(VISIBLE_SILHOUETTE_MASK).strokes())
            if (s && (s->kind() & VISIBLE_MASK)) ++count;
        if (count < 2) continue;
        double const x = e->position().x(), y = e->position().y();
        if (x < minX) ends[0] = e, minX = x;
        if (x > maxX) ends[1] = e, maxX = x;
        if (y < minY) ends[2] = e, minY = y;
        if (y > maxY) ends[3] = e, maxY = y;
    }
}

HLRStroke const* HLRPolyAlgo::leftMostStrokeFrom_relativeTo(HLRShortStrokeEnd const* end,
                                                            HLRVector2D const& direction) const
{
    double const theta = -std::atan2(direction.y(), direction.x());
    double const c = std::cos(theta), s = std::sin(theta);
    double best = -3.1447342462433827;
    HLRStroke const* result = nullptr;
    for (HLRStroke* st : end->linkedStrokes(VISIBLE_SILHOUETTE_MASK).strokes()) {
        if (!st) continue;
        HLRVector2D const v = st->pointNextTo(*end) - end->position();
        double const a = std::atan2(s * v.x() + c * v.y(), c * v.x() - s * v.y());
        if (a > best) best = a, result = st;
    }
    return result;
}

bool HLRPolyAlgo::checkPolygonsReverse(HLRShortStrokeEnd const* const ends[4]) const
{
    static HLRVector2D const directions[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    int votes = 0;
    for (int i = 0; i < 4; ++i) {
        if (!ends[i]) continue;
        HLRStroke const* s = leftMostStrokeFrom_relativeTo(ends[i], directions[i]);
        if (!s) continue;
        if (s->kind() & CONCAVE_TEND_EDGE_MASK)
            ++votes;
        else if (s->kind() & CONVEX_TEND_EDGE_MASK)
            --votes;
    }
    return votes > 0;
}

void HLRPolyAlgo::reverseConvexityOfStrokes()
{
    for (HLRShortStroke* s : m_secondSharp) s->setKind((s->kind() & ~CONCAVE_TEND_EDGE_MASK) | CONVEX_TEND_EDGE_MASK);
    for (HLRShortStroke* s : m_firstSharp) s->setKind((s->kind() & ~CONVEX_TEND_EDGE_MASK) | CONCAVE_TEND_EDGE_MASK);
}

void HLRPolyAlgo::renewStrokeNetwork(int kindMask, double const& tolerance)
{
    if (m_silhouetteStrokes.empty() || m_bStrokeNetworkRenewed) return;
    for (auto& group : m_groups) HLRStrokeNetworkRenewer(*this, group, kindMask, tolerance).execute();
    m_bStrokeNetworkRenewed = true;
}

}  // namespace KyHLR
