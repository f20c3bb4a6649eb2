/*
 * Gives a loop's trims new UV curves on a surface whose search tree supplies nearest points, and
 * puts the trims back in an order and direction that suit an outer or inner loop. Execute finds or
 * reuses the UV ends of the edges, chains them into at most two candidate loops, fills in a UV
 * curve per entry and picks a candidate by the sign of its area. These steps share the UV
 * tolerances and the node finder set up by the constructor. Errors are returned before the loop's
 * trims or their UV curves are changed.
 */
#include "kybrep/KyaUVLoopReCreator.h"

#include <kygeometry/BezierSurfaceFormulas.h>
#include <kygeometry/KyaNurbsCurve.h>
#include <kygeometry/SurfaceNearestPoint.h>
#include <kymodel/KymLoop.h>
#include <kymodel/KymModel.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kybrep/CurvePolyline.h"

namespace Ky {

namespace {

constexpr double kUnboundedSearch = 1e12;
// Floor for the UV tolerances, which also stands when the surface size cannot be measured.
constexpr double kMinUVTolerance = 1e-6;

ON_SurfaceTreeNode const* TreeRoot(ON_NurbsSurface const* surface)
{
    ON_SurfaceTree const* tree = surface ? surface->SurfaceTree() : nullptr;
    return tree ? tree->Root() : nullptr;
}

// Narrows a search to the leaf holding uv, looking from a nearby node when one is given. Falling
// back to the root means the result is null only if the root is.
ON_SurfaceTreeNode const* LeafOrRoot(ON_2dPoint const& uv, ON_SurfaceTreeNode const* from,
                                     ON_SurfaceTreeNode const* root)
{
    ON_SurfaceTreeNode const* leaf = FindLeafNodeInUV(uv, from ? from : root);
    return leaf ? leaf : root;
}

// An existing UV geometry that can give end points and hints: a cached curve whose cache is built. A curve
// read from a document without a curve tree keeps an empty cache.
std::shared_ptr<KyaNurbsCurve const> CachedUVCurve(KymTEdge const& tedge)
{
    auto uvCurve = tedge.GetUVCurve();
    auto geometry = uvCurve ? std::dynamic_pointer_cast<KyaNurbsCurve const>(uvCurve->GetPrimitive()) : nullptr;
    return geometry && geometry->GetPolyline().size() >= 2 ? geometry : nullptr;
}

ON_2dPoint Mid(ON_2dPoint const& a, ON_2dPoint const& b)
{
    return ON_2dPoint((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

}  // namespace

KyaUVLoopReCreator::BothTEdge::BothTEdge(boost::intrusive_ptr<KymTEdge> t) : tedge(std::move(t)) {}

// The surface must not be null, since the singular flags are read from it straight away.
// Initialisers run in the order in which the members are declared, so m_surface has to be declared
// ahead of the members that read it.
KyaUVLoopReCreator::KyaUVLoopReCreator(bool forceReCreate, bool useExistUVTerminal, double tolerance,
                                       std::shared_ptr<const ON_NurbsSurface> surface, double secondTolerance)
    : m_forceReCreate(forceReCreate),
      m_useExistUVTerminal(useExistUVTerminal),
      m_tolerance(tolerance),
      m_secondTolerance(secondTolerance),
      m_surface(std::move(surface)),
      m_singularWest(m_surface->IsSingular(3)),
      m_singularEast(m_surface->IsSingular(1)),
      m_singularSouth(m_surface->IsSingular(0)),
      m_singularNorth(m_surface->IsSingular(2)),
      m_nodeFinder(5.0 * tolerance, TreeRoot(m_surface.get())),
      m_uTolerance(kMinUVTolerance),
      m_vTolerance(kMinUVTolerance)
{
    // Without a tree there is no domain rectangle: Execute answers SurfaceTreeFailed.
    ON_SurfaceTreeNode const* root = TreeRoot(m_surface.get());
    // Converts the 3D tolerance into each parameter direction. A u domain of length 2 on a surface
    // 100 wide with tolerance 0.01 gives 2 * 0.01 / 100 = 0.0002.
    double width = 0.0, height = 0.0;
    if (root && m_surface->GetSurfaceSize(&width, &height)) {
        if (width > 0.0) m_uTolerance = std::max(kMinUVTolerance, root->m_domain[0].Length() * m_tolerance / width);
        if (height > 0.0) m_vTolerance = std::max(kMinUVTolerance, root->m_domain[1].Length() * m_tolerance / height);
    }
}

KyaUVLoopReCreator::~KyaUVLoopReCreator() = default;

// On a closed surface a point on the seam has two equal UV positions, and a search may return
// either. A jump of more than half the domain from the previous sample moves a point lying at one
// bound to the other: with u from 0 to 1, a previous u of 0.95 and a new u of 0 give 1. Points
// away from the bounds are left alone.
void KyaUVLoopReCreator::KeepSideOfSeam(ON_2dPoint const& previous, ON_2dPoint& uv) const
{
    ON_SurfaceTreeNode const* root = Root();
    const double tolerance[2] = {m_uTolerance, m_vTolerance};
    for (int d = 0; d < 2; ++d) {
        if (!m_nodeFinder.IsClosed(d)) continue;
        ON_Interval const& bounds = root->m_domain[d];
        double& c = d == 0 ? uv.x : uv.y;
        const double before = d == 0 ? previous.x : previous.y;
        if (!(std::abs(c - before) > 0.5 * bounds.Length())) continue;
        if (std::abs(c - bounds[0]) <= 5.0 * tolerance[d])
            c = bounds[1];
        else if (std::abs(c - bounds[1]) <= 5.0 * tolerance[d])
            c = bounds[0];
    }
}

ON_SurfaceTreeNode const* KyaUVLoopReCreator::Root() const
{
    return TreeRoot(m_surface.get());
}

// Tells which collapsed side uv lies on: 1 west, 2 east, 3 south, 4 north, 0 none. Callers rely on
// the grouping, as 1 and 2 fix u while 3 and 4 fix v. Where two such sides meet, the first one
// tested wins.
int KyaUVLoopReCreator::IsDegenerate(ON_2dPoint const& uv) const
{
    ON_SurfaceTreeNode const* root = Root();
    if (!root) return 0;
    ON_Interval const& u = root->m_domain[0];
    ON_Interval const& v = root->m_domain[1];
    if (m_singularWest && std::abs(uv.x - u.Min()) < m_uTolerance) return 1;
    if (m_singularEast && std::abs(uv.x - u.Max()) < m_uTolerance) return 2;
    if (m_singularSouth && std::abs(uv.y - v.Min()) < m_vTolerance) return 3;
    if (m_singularNorth && std::abs(uv.y - v.Max()) < m_vTolerance) return 4;
    return 0;
}

// A missing UV geometry calls for new curves, and so does a cached one that was built with a
// coarser tolerance or has fewer than two polyline points. Geometry of another type does not.
bool KyaUVLoopReCreator::IsNeedReCreate(boost::intrusive_ptr<const KymLoop> loop) const
{
    if (m_forceReCreate) return true;
    for (auto const& tedge : loop->GetTEdges()) {
        auto uvCurve = tedge->GetUVCurve();
        auto geometry = uvCurve ? uvCurve->GetPrimitive() : nullptr;
        if (!geometry) return true;
        if (auto cached = std::dynamic_pointer_cast<KyaNurbsCurve const>(geometry))
            if (cached->GetDistTole() > m_tolerance || cached->GetPolyline().size() < 2) return true;
    }
    return false;
}

// All or nothing: one trim without a built cache sends the whole loop through the terminal search.
bool KyaUVLoopReCreator::CanUseExistUVTerminal(boost::intrusive_ptr<const KymLoop> loop) const
{
    if (!m_useExistUVTerminal) return false;
    for (auto const& tedge : loop->GetTEdges())
        if (!CachedUVCurve(*tedge)) return false;
    return true;
}

// Returns twice the signed area, which is enough because the caller looks only at the sign. An
// entry without a UV curve counts as the straight segment between its ends. Neighbouring entries
// are expected to share their end points, so no closing term is added between them.
double KyaUVLoopReCreator::CalcLoopArea(std::list<BothTEdge> const& candidate) const
{
    double sum = 0.0;
    for (BothTEdge const& b : candidate) {
        DirectedTEdge const& p = b.Selected();
        if (p.uvCurve) {
            auto const& q = p.uvCurve->GetPolyline();
            for (std::size_t i = 0; i + 1 < q.size(); ++i) sum += Cross(q[i].x, q[i].y, q[i + 1].x, q[i + 1].y);
        } else {
            sum += Cross(p.startUV.x, p.startUV.y, p.endUV.x, p.endUV.y);
        }
    }
    return sum;
}

// Chooses one direction per entry so that the ends meet all the way round. candidates points to
// two lists: list k is the loop in which the last entry uses placement k, and it stays empty when
// that walk fails.
bool KyaUVLoopReCreator::ValidateLoop(bool isOuter, std::list<BothTEdge> const& tedges,
                                      std::list<BothTEdge>* candidates) const
{
    (void)isOuter;
    if (tedges.empty()) return false;
    // A lone edge closes the loop only when it starts and ends at one vertex. Its two UV ends are
    // averaged into a single point, and each usable direction becomes a candidate of its own.
    if (tedges.size() == 1) {
        for (int k = 0; k < 2; ++k) {
            BothTEdge c = tedges.front();
            c.directed[1 - k].isUsable = false;
            DirectedTEdge& d = c.directed[k];
            if (d.isUsable && d.startVertex == d.endVertex) {
                d.startUV = d.endUV = Mid(d.startUV, d.endUV);
                candidates[k].push_back(c);
            }
        }
        return true;
    }

    KymModel* model = tedges.front().tedge->GetModel();
    for (int k = 0; k < 2; ++k) {
        if (!tedges.back().directed[k].isUsable) continue;
        // The walk works on a copy, because it switches placements off, moves end points and
        // inserts entries, and the other value of k needs the untouched chain.
        std::list<BothTEdge> w = tedges;
        w.back().directed[1 - k].isUsable = false;
        bool failed = false;
        for (auto it = w.begin(); it != w.end() && !failed;) {
            // The first entry's predecessor is the last one, whose direction is already fixed by
            // k. The walk therefore starts from a known end and finally checks that the last entry
            // really joins up.
            BothTEdge& prev = it == w.begin() ? w.back() : *std::prev(it);
            DirectedTEdge& p = prev.Selected();
            BothTEdge& current = *it;
            // The degenerate flags follow the edge's own direction, so a reversed placement ends
            // at the edge's start.
            const bool poleAtEnd = p.isReverse ? prev.isStartDegenerate : prev.isEndDegenerate;
            if (!prev.tedge->IsDegenerate() && poleAtEnd) {
                const int side = IsDegenerate(p.endUV);
                if (side == 0 || !model) {
                    failed = true;
                    break;
                }
                // Along a west or east pole u is fixed, along a south or north pole v.
                const bool fixedU = side == 1 || side == 2;
                const double tolerance = fixedU ? m_uTolerance : m_vTolerance;
                int found = -1;
                // The next entry must start on the same pole, so only the fixed coordinate is
                // compared. On a north pole at v = 1, an end at (0.3, 1) and a start at (0.8, 1)
                // match, and the new degenerate trim spans the 0.5 between them.
                for (int i = 0; i < 2 && found < 0; ++i) {
                    DirectedTEdge const& d = current.directed[i];
                    const double gap = fixedU ? p.endUV.x - d.startUV.x : p.endUV.y - d.startUV.y;
                    if (d.isUsable && std::abs(gap) < tolerance) found = i;
                }
                if (found < 0) {
                    failed = true;
                    break;
                }
                auto degenerate = model->Create<KymTEdge>();
                degenerate->SetDegenerate(true);
                BothTEdge n(degenerate);
                DirectedTEdge& d = n.directed[0];
                d.isUsable = true;
                d.startUV = p.endUV;
                d.endUV = current.directed[found].startUV;
                d.startVertex = p.endVertex;
                d.endVertex = current.directed[found].startVertex;
                n.isStartDegenerate = n.isEndDegenerate = true;
                // The new entry goes in front of the current one, even at the head of the list, so
                // std::prev finds it on the next turn. Being degenerate, it does not trigger
                // another insertion.
                w.insert(it, n);
                continue;  // the current entry again, now after the pole
            }

            auto sharedWith = [&](boost::intrusive_ptr<KymVertex> const& v) {
                return v && (v == current.directed[0].startVertex || v == current.directed[1].startVertex);
            };
            // When the two edges have a vertex in common, the next placement must start at the
            // vertex where the previous one ends. Without a common vertex, the UV distances alone
            // decide.
            const bool shared = sharedWith(p.startVertex) || sharedWith(p.endVertex);
            int accepted = -1;
            for (int i = 0; i < 2 && accepted < 0; ++i) {
                DirectedTEdge const& d = current.directed[i];
                if (!d.isUsable || (shared && d.startVertex != p.endVertex)) continue;
                const ON_2dPoint& s = d.startUV;
                // The start of the next placement must be nearer the previous end than the
                // previous start is, and nearer it than the next end is. After (0,0) to (1,0), the
                // placement (1,0) to (1,1) passes with distances 1 > 0 twice; its reverse fails
                // because its end, not its start, touches (1,0).
                if (p.startUV.DistanceTo(s) > p.endUV.DistanceTo(s) &&
                    p.endUV.DistanceTo(d.endUV) > p.endUV.DistanceTo(s))
                    accepted = i;
            }
            if (accepted < 0) {
                failed = true;
                break;
            }
            current.directed[1 - accepted].isUsable = false;
            // Both sides of the joint move to their midpoint, so the UV curves built later meet
            // exactly.
            const ON_2dPoint m = Mid(p.endUV, current.directed[accepted].startUV);
            p.endUV = m;
            current.directed[accepted].startUV = m;
            ++it;
        }
        if (!failed) candidates[k] = std::move(w);
    }
    return !candidates[0].empty() || !candidates[1].empty();
}

// Finds where the edge's ends lie in UV and fills in its two possible placements. The edge curve
// must already be a KyaNurbsCurve with a polyline, which Execute arranges beforehand. The seam
// copies are paired before the vertices are searched, so that entry j of one end belongs with
// entry j of the other. One copy per end is an ordinary edge, two mean an edge along a seam, and a
// higher number is refused.
bool KyaUVLoopReCreator::CalcTerminalUVForNonDegenTEdge(bool isOuter, BothTEdge& b) const
{
    auto edge = b.tedge->GetEdge();
    auto curve = edge ? edge->GetCurve() : nullptr;
    auto c = curve ? std::dynamic_pointer_cast<KyaNurbsCurve const>(curve->GetPrimitive()) : nullptr;
    if (!c || c->GetPolyline().size() < 2) return false;
    const Terminals vertices = {edge->GetVertex(0), edge->GetVertex(1)};
    if (!vertices[0] || !vertices[1]) return false;

    ON_2dPoint seeds[2];
    const bool hasSeeds = !m_useExistUVTerminal && UVCurveEndSeeds(*b.tedge, seeds);
    TerminalCandidates near;
    if (!NearCurveEnds(*c, hasSeeds ? seeds : nullptr, near)) return false;
    bool seamAlongU = false;
    if (!PairSeamCopies(near, seamAlongU)) return false;
    TerminalCandidates at;
    if (!VertexUVs(vertices, near, b, at)) return false;
    if (near[0].size() == 1) {
        PlaceOnBorder(isOuter, near, at, vertices, b);
        return true;
    }
    if (near[0].size() == 2) {
        PlaceAcrossSeam(isOuter, seamAlongU, at, vertices, b);
        return true;
    }
    return false;
}

// The ends of the trimming edge's own UV curve, clamped to the surface's domain, as the searches' seeds, in the
// edge's direction. False: the trimming edge has no UV curve.
bool KyaUVLoopReCreator::UVCurveEndSeeds(const KymTEdge& tedge, ON_2dPoint (&seeds)[2]) const
{
    auto uvCurve = tedge.GetUVCurve();
    auto g = uvCurve ? uvCurve->GetPrimitive() : nullptr;
    if (!g) return false;
    ON_Interval const& u = Root()->m_domain[0];
    ON_Interval const& v = Root()->m_domain[1];
    double t0 = 0.0, t1 = 1.0;
    g->GetDomain(&t0, &t1);
    const double at[2] = {t0, t1};
    for (int e = 0; e < 2; ++e) {
        const ON_3dPoint q = g->PointAt(at[e]);
        seeds[e] = ON_2dPoint(std::clamp(q.x, u.Min(), u.Max()), std::clamp(q.y, v.Min(), v.Max()));
    }
    // The UV curve follows the trim, whereas the seeds are indexed by the edge's ends.
    if (tedge.IsReverse3D()) std::swap(seeds[0], seeds[1]);
    return true;
}

// Per end of the edge curve, the UV point nearest a curve point a little inside that end, and on a closed
// surface its copy across the seam when it lies on one. False: a search failed.
bool KyaUVLoopReCreator::NearCurveEnds(const KyaNurbsCurve& c, const ON_2dPoint* seeds, TerminalCandidates& near) const
{
    ON_SurfaceTreeNode const* root = Root();
    const double uvTolerance[2] = {m_uTolerance, m_vTolerance};
    const ON_Interval bounds[2] = {root->m_domain[0], root->m_domain[1]};
    for (int e = 0; e < 2; ++e) {
        ON_SurfaceTreeNode const* start = seeds ? LeafOrRoot(seeds[e], root, root) : root;
        // The sample lies ten tolerances in from the end, but at most a tenth of the length. With
        // tolerance 0.01, a length of 50 gives 0.002 and 0.998; a length of 0.5 would give 0.2 and
        // is held to 0.1. On a pole itself one coordinate is undetermined, and a point inside the
        // edge supplies it.
        double f = 0.1, length = 0.0;
        if (c.GetLength(&length, 1e-8, nullptr) && length > 0.0) f = std::min(0.1, 10.0 * m_tolerance / length);
        if (e == 1) f = 1.0 - f;
        const ON_3dPoint point = c.GetPointByPolyline(f);
        near[e].assign(1, ON_2dPoint(0.0, 0.0));
        double distance = kUnboundedSearch;
        if (!CalcNearestPointOnSurface(m_tolerance, point, start, near[e][0], distance, &m_nodeFinder,
                                       kUnboundedSearch))
            return false;
        for (int d = 0; d < 2; ++d) {
            if (!m_nodeFinder.IsClosed(d)) continue;
            for (int k = 0; k < 2; ++k) {
                const double first = d == 0 ? near[e][0].x : near[e][0].y;
                // A point within five UV tolerances of a bound counts as lying on the seam. With u
                // from 0 to 1, a point at u = 0 gets a second entry at u = 1 with the same v.
                if (std::abs(first - bounds[d][k]) > 5.0 * uvTolerance[d]) continue;
                ON_2dPoint twin = near[e][0];
                (d == 0 ? twin.x : twin.y) = bounds[d][1 - k];
                near[e].push_back(twin);
            }
        }
    }
    return true;
}

// An end with a seam copy the other end lacks keeps the copy nearer the other end; two pairs are ordered along
// the seam, whose direction seamAlongU tells. False: the ends still differ.
bool KyaUVLoopReCreator::PairSeamCopies(TerminalCandidates& near, bool& seamAlongU) const
{
    ON_Interval const& u = Root()->m_domain[0];
    auto& n0 = near[0];
    auto& n1 = near[1];
    // Only one end lies on the seam, so the edge leaves it on one side. With copies at u = 0 and u
    // = 1 and the other end at u = 0.9, the distances are 0.9 and 0.1, and the copy at 1 stays.
    if (n0.size() > n1.size()) {
        if (n0[1].DistanceTo(n1[0]) > n0[0].DistanceTo(n1[0]))
            n0.pop_back();
        else
            n0.erase(n0.begin());
    } else if (n1.size() > n0.size()) {
        if (n1[1].DistanceTo(n0[0]) > n1[0].DistanceTo(n0[0]))
            n1.pop_back();
        else
            n1.erase(n1.begin());
    }
    if (n0.size() != n1.size()) return false;
    seamAlongU = false;
    if (n0.size() == 2) {
        seamAlongU = std::abs(n0[0].x - u.Min()) < m_uTolerance || std::abs(n0[0].x - u.Max()) < m_uTolerance;
        // Puts the copy at the low bound first for both ends, which PlaceAcrossSeam relies on when
        // it treats index 0 as low and index 1 as high.
        for (auto* list : {&n0, &n1}) {
            auto& l = *list;
            if (seamAlongU ? l[0].x > l[1].x : l[0].y > l[1].y) std::swap(l[0], l[1]);
        }
    }
    return true;
}

// The UV points of the edge's vertices, searched from each candidate; a vertex on a pole takes the free
// coordinate from its own edge's point nearby. False: a search failed.
bool KyaUVLoopReCreator::VertexUVs(const Terminals& vertices, const TerminalCandidates& near, BothTEdge& b,
                                   TerminalCandidates& at) const
{
    ON_SurfaceTreeNode const* root = Root();
    for (int e = 0; e < 2; ++e) {
        const ON_3dPoint& position = vertices[e]->GetPoint();
        for (ON_2dPoint const& candidate : near[e]) {
            ON_SurfaceTreeNode const* node = LeafOrRoot(candidate, root, root);
            ON_2dPoint uv(0.0, 0.0);
            double distance = kUnboundedSearch;
            if (!CalcNearestPointOnSurface(m_tolerance, position, node, uv, distance, &m_nodeFinder, kUnboundedSearch))
                return false;
            const int side = IsDegenerate(uv);
            // These flags make ValidateLoop insert a degenerate trim at the pole.
            if (side != 0) (e == 0 ? b.isStartDegenerate : b.isEndDegenerate) = true;
            // On a pole each value of the free coordinate gives the same 3D point, so the searched
            // value means nothing. Near a north pole, a candidate at u = 0.3 turns a result of (0,
            // 1) into (0.3, 1).
            if (side == 1 || side == 2) uv.y = candidate.y;
            if (side == 3 || side == 4) uv.x = candidate.x;
            at[e].push_back(uv);
        }
    }
    return true;
}

// Fills a placement from copy j of the two ends. isReverse has to be set beforehand, since it
// selects which end of the edge becomes the start.
void KyaUVLoopReCreator::Place(DirectedTEdge& d, const TerminalCandidates& at, const Terminals& vertices, std::size_t j)
{
    d.isUsable = true;
    const int from = d.isReverse ? 1 : 0;
    d.startUV = at[from][j];
    d.endUV = at[1 - from][j];
    d.startVertex = vertices[from];
    d.endVertex = vertices[1 - from];
}

// One placement each way. On a border only the placement running counter-clockwise round the rectangle
// (clockwise for an inner loop) stays.
void KyaUVLoopReCreator::PlaceOnBorder(bool isOuter, const TerminalCandidates& near, const TerminalCandidates& at,
                                       const Terminals& vertices, BothTEdge& b) const
{
    ON_Interval const& u = Root()->m_domain[0];
    ON_Interval const& v = Root()->m_domain[1];
    b.directed[0].isReverse = false;
    b.directed[1].isReverse = true;
    for (auto& d : b.directed) Place(d, at, vertices, 0);
    ON_2dPoint const& a0 = near[0][0];
    ON_2dPoint const& a1 = near[1][0];
    ON_2dPoint const& w0 = at[0][0];
    ON_2dPoint const& w1 = at[1][0];
    // The ends must differ along the border; otherwise the direction tests below would compare two
    // nearly equal numbers.
    const bool spreadV = std::abs(w0.y - w1.y) > m_vTolerance;
    const bool spreadU = std::abs(w0.x - w1.x) > m_uTolerance;
    auto onU = [&](double bound) {
        return std::abs(a0.x - bound) < m_uTolerance && std::abs(a1.x - bound) < m_uTolerance && spreadV;
    };
    auto onV = [&](double bound) {
        return std::abs(a0.y - bound) < m_vTolerance && std::abs(a1.y - bound) < m_vTolerance && spreadU;
    };
    // An outer loop runs down the west side, up the east, towards larger u on the south and
    // smaller u on the north. An edge on the south side from (0,0) to (1,0) therefore keeps its
    // forward placement and loses the reversed one. Away from the borders both stay usable, and
    // ValidateLoop decides.
    for (auto& d : b.directed) {
        ON_2dPoint const& s = d.startUV;
        ON_2dPoint const& e = d.endUV;
        if (onU(u.Min()))
            d.isUsable = isOuter ? s.y > e.y : e.y > s.y;
        else if (onU(u.Max()))
            d.isUsable = isOuter ? e.y > s.y : s.y > e.y;
        else if (onV(v.Min()))
            d.isUsable = isOuter ? e.x > s.x : s.x > e.x;
        else if (onV(v.Max()))
            d.isUsable = isOuter ? s.x > e.x : e.x > s.x;
    }
}

// An edge along a seam: one placement on each copy, each running the loop's way.
void KyaUVLoopReCreator::PlaceAcrossSeam(bool isOuter, bool seamAlongU, const TerminalCandidates& at,
                                         const Terminals& vertices, BothTEdge& b)
{
    auto& low = b.directed[0];
    auto& high = b.directed[1];
    // Take an outer loop and an edge whose v runs from 0 to 1 on the seam. On the low copy it has
    // to run downwards, so it is reversed; on the high copy it runs upwards as it stands. Both
    // placements remain usable, and chaining picks one for each trim on the seam.
    if (seamAlongU) {
        low.isReverse = isOuter ? at[1][0].y > at[0][0].y : at[0][0].y > at[1][0].y;
        high.isReverse = isOuter ? at[0][1].y > at[1][1].y : at[1][1].y > at[0][1].y;
    } else {
        low.isReverse = isOuter ? at[0][0].x > at[1][0].x : at[1][0].x > at[0][0].x;
        high.isReverse = isOuter ? at[1][1].x > at[0][1].x : at[0][1].x > at[1][1].x;
    }
    Place(low, at, vertices, 0);
    Place(high, at, vertices, 1);
}

// Samples the edge in the selected direction, finds a UV point for each sample and builds the UV
// curve from the ones kept. The first and last samples are the joined terminals, not search
// results, so the curve meets its neighbours.
bool KyaUVLoopReCreator::CreateUVCurve(BothTEdge& b) const
{
    DirectedTEdge& p = b.Selected();
    const bool rev = p.isReverse;
    ON_SurfaceTreeNode const* root = Root();
    std::vector<ON_3dPoint> samples;
    // A sample holds u and v in x and y, and in z the position along the edge from 0 to 1, which
    // falls when the placement is reversed.
    samples.emplace_back(p.startUV.x, p.startUV.y, rev ? 1.0 : 0.0);

    auto edge = b.tedge->GetEdge();
    auto curve = edge ? edge->GetCurve() : nullptr;
    if (curve) {
        std::vector<ON_3dPoint> points;
        std::vector<double> positions;
        bool polyline = false;
        try {
            polyline = GetPolylineAndUpdatePrimitive(m_tolerance, m_secondTolerance, curve, &points, &positions);
        } catch (std::domain_error const&) {
            polyline = false;  // a curve without a tree gives a curve through the end samples
        }
        if (polyline && positions.size() == points.size()) {
            if (rev) {
                std::reverse(points.begin(), points.end());
                std::reverse(positions.begin(), positions.end());
            }
            auto hint = m_useExistUVTerminal ? nullptr : CachedUVCurve(*b.tedge);
            auto c3 = std::dynamic_pointer_cast<KyaNurbsCurve const>(curve->GetPrimitive());
            // Each search starts from the leaf of the previous sample, or of the hint if there is
            // one, so the samples must be visited in order along the curve.
            ON_SurfaceTreeNode const* node = LeafOrRoot(p.startUV, root, root);
            ON_2dPoint previous = p.startUV;
            for (std::size_t i = 1; i + 1 < points.size(); ++i) {
                ON_2dPoint g(0.0, 0.0);
                if (hint) {
                    // Positions count along the edge, so a reversed placement reads the hint from
                    // its other end: position 0.25 is looked up at 0.75.
                    const ON_3dPoint h = hint->GetPointByPolyline(rev ? 1.0 - positions[i] : positions[i]);
                    g = ON_2dPoint(h.x, h.y);
                    node = LeafOrRoot(g, node, root);
                }
                ON_2dPoint uv(0.0, 0.0);
                double distance = kUnboundedSearch;
                if (!CalcNearestPointOnSurface(m_tolerance, points[i], node, uv, distance, &m_nodeFinder,
                                               kUnboundedSearch)) {
                    // Without a hint a failed sample is dropped. With one, the hinted point stands
                    // in, and its huge distance makes sure that the search over the whole tree is
                    // tried next.
                    if (!hint) continue;
                    uv = g;
                    distance = kUnboundedSearch;
                }
                // The walk over neighbouring leaves can settle in a local minimum away from the edge: a sample
                // that far off is searched for once more over the whole tree.
                if (distance > 5.0 * m_tolerance) {
                    ON_2dPoint global(0.0, 0.0);
                    double globalDistance = kUnboundedSearch;
                    if (CalcNearestPointOnSurface(m_tolerance, points[i], root, global, globalDistance, &m_nodeFinder,
                                                  kUnboundedSearch) &&
                        globalDistance < distance) {
                        uv = global;
                        distance = globalDistance;
                    }
                }
                // This has to come before previous and node are updated, or the next sample would
                // continue from the wrong side of the seam.
                KeepSideOfSeam(previous, uv);
                previous = uv;
                node = LeafOrRoot(uv, node, root);
                double t = positions[i];
                // When the surface point stays well away from the sample, the sample's position no
                // longer describes it. The surface point is evaluated on the leaf's patch, in
                // coordinates local to the leaf, and the edge position nearest to it is used
                // instead.
                if (distance > 5.0 * m_tolerance && c3 && node->m_bez) {
                    const ON_2dPoint local(node->m_domain[0].NormalizedParameterAt(uv.x),
                                           node->m_domain[1].NormalizedParameterAt(uv.y));
                    ON_3dPoint s;
                    CalcPointNormal(node->m_bez, local, &s, nullptr, nullptr, nullptr);
                    double refined = t;
                    if (c3->CalcLocalClosestPointByPolyline(s, positions[i], &refined)) t = refined;
                }
                samples.emplace_back(uv.x, uv.y, t);
            }
        }
    }
    samples.emplace_back(p.endUV.x, p.endUV.y, rev ? 0.0 : 1.0);

    double length = 0.0;
    if (auto geometry = curve ? curve->GetPrimitive() : nullptr) geometry->GetLength(&length, 1e-8, nullptr);
    // Smallest advance between kept samples, as a share of the edge's length: one tolerance in 3D,
    // so a length of 20 with tolerance 0.01 gives 0.0005. Very short edges and trims without a
    // curve use 0.5, which lets positions 0 and 1 through.
    const double step = length > 2.0 * m_tolerance ? m_tolerance / length : 0.5;
    std::vector<ON_2dPoint> uvs;
    std::vector<double> params;
    // Starts far outside the range so that the first sample is kept in either direction.
    double last = rev ? 1e12 : -1e12;
    for (ON_3dPoint const& sample : samples) {
        // Keeps the parameters strictly rising, or strictly falling when reversed. A position
        // refined above may fall behind its predecessor, and such a sample is left out.
        if (rev ? !(sample.z < last - step) : !(sample.z > last + step)) continue;
        last = sample.z;
        uvs.emplace_back(sample.x, sample.y);
        params.push_back(sample.z);
    }
    p.uvCurve = std::make_shared<KyaNurbsUVCurve>(m_tolerance, uvs, params);
    return true;
}

// Writes the chosen result to the trim. It makes a new UV curve object and leaves the one the trim
// had unaltered.
void KyaUVLoopReCreator::UpdateUVCurve(BothTEdge const& b) const
{
    DirectedTEdge const& p = b.Selected();
    b.tedge->SetReverse3D(p.isReverse);
    auto uvCurve = b.tedge->GetModel()->Create<KymUVCurve>();
    uvCurve->SetPrimitive(p.uvCurve);
    b.tedge->SetUVCurve(uvCurve);
}

KyaUVLoopReCreator::Error KyaUVLoopReCreator::Execute(bool isOuter, boost::intrusive_ptr<KymLoop> loop)
{
    if (!IsNeedReCreate(loop)) return NoError;
    if (!CreateSurfaceTree(m_tolerance, *m_surface, nullptr) || !Root()) return SurfaceTreeFailed;

    std::list<BothTEdge> candidates[2];
    // A copy, because the final step erases these trims from the loop while walking the list.
    const KymTEdge::List tedges = loop->GetTEdges();
    if (!CanUseExistUVTerminal(loop)) {
        std::list<BothTEdge> chain;
        for (auto const& t : tedges) {
            // Old degenerate trims are left out here; ValidateLoop creates new ones wherever the
            // chain passes a pole.
            if (t->IsDegenerate()) continue;
            auto edge = t->GetEdge();
            auto curve = edge ? edge->GetCurve() : nullptr;
            if (!curve) return CurveNotAvailable;
            try {
                // Called without outputs, just to prepare the curve:
                // CalcTerminalUVForNonDegenTEdge needs its primitive to be a KyaNurbsCurve with a
                // polyline.
                if (!GetPolylineAndUpdatePrimitive(m_tolerance, m_secondTolerance, curve, nullptr, nullptr))
                    return CurveNotAvailable;
            } catch (std::domain_error const&) {
                return CurveNotAvailable;
            }
            BothTEdge b(t);
            if (!CalcTerminalUVForNonDegenTEdge(isOuter, b)) return TerminalUVNotFound;
            chain.push_back(std::move(b));
        }
        if (!ValidateLoop(isOuter, chain, candidates)) return WrongDirection;
    } else {
        // The present UV ends are kept, so there is a single candidate in the trims' own order and
        // direction, including its degenerate trims. No vertices are recorded, as ValidateLoop is
        // not run.
        for (auto const& t : tedges) {
            BothTEdge b(t);
            auto const& polyline = CachedUVCurve(*t)->GetPolyline();
            DirectedTEdge& d = b.directed[0];
            d.isUsable = true;
            d.isReverse = t->IsReverse3D();
            d.startUV = ON_2dPoint(polyline.front().x, polyline.front().y);
            d.endUV = ON_2dPoint(polyline.back().x, polyline.back().y);
            candidates[0].push_back(std::move(b));
        }
    }

    bool suits[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        if (candidates[k].empty()) continue;
        for (BothTEdge& b : candidates[k]) {
            // The second candidate often runs the same edges the other way. If an entry's ends are
            // those of the first candidate swapped, within the UV tolerances, its curve is copied
            // and reversed, which saves the searches. The copy matters, since reversing a shared
            // curve would also turn the first candidate's.
            if (k == 1 && !candidates[0].empty()) {
                auto same = std::find_if(candidates[0].begin(), candidates[0].end(),
                                         [&](BothTEdge const& c) { return c.tedge == b.tedge; });
                if (same != candidates[0].end() && same->Selected().uvCurve) {
                    DirectedTEdge& bp = b.Selected();
                    DirectedTEdge const& cp = same->Selected();
                    if (std::abs(bp.startUV.x - cp.endUV.x) < m_uTolerance &&
                        std::abs(bp.endUV.x - cp.startUV.x) < m_uTolerance &&
                        std::abs(bp.startUV.y - cp.endUV.y) < m_vTolerance &&
                        std::abs(bp.endUV.y - cp.startUV.y) < m_vTolerance) {
                        bp.uvCurve = std::make_shared<KyaNurbsUVCurve>(*cp.uvCurve);
                        bp.uvCurve->Reverse();
                    }
                }
            }
            if (!b.Selected().uvCurve && !CreateUVCurve(b)) return CurveNotAvailable;
        }
        const double area = CalcLoopArea(candidates[k]);
        // An outer loop has to run counter-clockwise and an inner one clockwise; a zero area suits
        // neither.
        suits[k] = isOuter ? area > 0.0 : area < 0.0;
    }

    int chosen = 0;
    if (!suits[0] && !suits[1]) return WrongDirection;
    if (suits[0] != suits[1]) {
        chosen = suits[0] ? 0 : 1;
    } else {
        // Both candidates have the right sign, so the loop's first real trim breaks the tie. If
        // its present reverse flag differs from the one in candidate 0, candidate 1 is taken.
        auto first = std::find_if(tedges.begin(), tedges.end(), [](auto const& t) { return !t->IsDegenerate(); });
        if (first == tedges.end()) return DirectionUndecided;
        auto entry = std::find_if(candidates[0].begin(), candidates[0].end(),
                                  [&](BothTEdge const& c) { return c.tedge == *first; });
        if (entry != candidates[0].end() && entry->Selected().isReverse != (*first)->IsReverse3D()) chosen = 1;
    }

    for (BothTEdge const& b : candidates[chosen]) UpdateUVCurve(b);
    // The old trims are erased before the chosen ones are added, so the loop ends up in the
    // candidate's order. Inserted degenerate trims come in, and old ones that were left out of the
    // chain do not return.
    for (auto const& t : tedges) loop->EraseTEdge(t);
    for (BothTEdge const& b : candidates[chosen]) loop->AddTEdge(b.tedge);
    return NoError;
}

}  // namespace Ky
