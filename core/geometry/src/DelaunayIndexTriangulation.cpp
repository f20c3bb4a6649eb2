#include "DelaunayIndexTriangulation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "DelaunayHintGrid.h"
#include "DelaunayPredicates.h"
#include "kyfoundation/HugePages.h"
#include "kygeometry/PointRelations2D.h"

namespace Ky::DelaunayTriangulator {

namespace {

constexpr int kMaxWalkSteps = 4096;

}  // namespace

bool IndexTriangulation::Usable(std::vector<Point> const& points)
{
    return HintGrid<std::uint32_t>(points, kNone).Enabled();
}

IndexTriangulation::IndexTriangulation(std::vector<Point> const& points, std::size_t constraintCount,
                                       Settings const& settings)
    : m_settings(settings)
{
    double m = 0.0;
    for (Point const& p : points) m = std::max({m, std::fabs(p.point.x), std::fabs(p.point.y)});
    const double r = 3.1 * m;
    const std::size_t n = points.size();
    if (n + 3 >= kNone / 6) throw std::length_error("too many points for one triangulation");
    // Each point adds two triangles; constraint crossings add a few more.
    const std::size_t extra = 2 * constraintCount + 16;
    ReserveInHugePages(m_points, n + 3 + extra);
    ReserveInHugePages(m_attributes, n + 3 + extra);
    ReserveInHugePages(m_incident, n + 3 + extra);
    ReserveInHugePages(m_triangles, 2 * (n + extra) + 1);
    for (Point const& p : points) {
        m_points.push_back(p.point);
        m_attributes.push_back(p.attribute);
    }
    m_superBase = static_cast<std::uint32_t>(n);
    m_points.emplace_back(r, 0.0);
    m_points.emplace_back(0.0, r);
    m_points.emplace_back(-r, -r);
    m_attributes.resize(n + 3, nullptr);
    m_incident.assign(n + 3, kNone);
    m_triangles.push_back({{m_superBase, m_superBase + 1, m_superBase + 2}, {kNone, kNone, kNone}});
    // The enclosing triangle's corners hold the outside's half-edges, which have no side here.
}

std::int32_t IndexTriangulation::Id(std::uint32_t s) const
{
    if (!(m_triangles[s / 3].n[s % 3] & kIdBit)) return 0;
    return m_ids.find(s)->second;
}

void IndexTriangulation::SetId(std::uint32_t s, std::int32_t id)
{
    std::uint32_t& n = m_triangles[s / 3].n[s % 3];
    if (id == 0) {
        if (n & kIdBit) m_ids.erase(s);
        n &= ~kIdBit;
        return;
    }
    n |= kIdBit;
    m_ids[s] = id;
}

std::uint32_t IndexTriangulation::NewTriangle()
{
    if (m_triangles.size() >= kNone / 3) throw std::length_error("too many triangles");
    m_triangles.emplace_back();
    return static_cast<std::uint32_t>(m_triangles.size() - 1);
}

std::int32_t IndexTriangulation::TakeId(std::uint32_t s)
{
    auto it = m_ids.find(s);
    const std::int32_t id = it->second;
    m_ids.erase(it);
    return id;
}

// Face f = (a, b, c) becomes (c, a, v) with the new (a, b, v) and (b, c, v), as LinkFace links them.
void IndexTriangulation::SplitInside(std::uint32_t f, std::uint32_t v, std::uint32_t out[3])
{
    const std::uint32_t f1 = NewTriangle();
    const std::uint32_t f2 = NewTriangle();
    Triangle const old = m_triangles[f];
    const std::uint32_t a = old.v[0], b = old.v[1], c = old.v[2];
    const Side e0 = Take(3 * f), e1 = Take(3 * f + 1), e2 = Take(3 * f + 2);
    m_triangles[f] = {{c, a, v}, {0, 3 * f1 + 2, 3 * f2 + 1}};
    m_triangles[f1] = {{a, b, v}, {0, 3 * f2 + 2, 3 * f + 1}};
    m_triangles[f2] = {{b, c, v}, {0, 3 * f + 2, 3 * f1 + 1}};
    Put(3 * f, e2, 3 * f + 2);
    Put(3 * f1, e0, 3 * f);
    Put(3 * f2, e1, 3 * f + 1);
    m_incident[a] = 3 * f + 1;
    m_incident[b] = 3 * f1 + 1;
    m_incident[c] = 3 * f2 + 1;
    m_incident[v] = 3 * f + 2;
    out[0] = 3 * f1;
    out[1] = 3 * f2;
    out[2] = 3 * f;
}

// Side e = ab of f1 = (a, b, c), across it f2 = (b, a, d): f1 = (a, v, c), new (v, b, c), f2 = (b, v, d) and new
// (v, a, d). The halves of ab keep its ids.
void IndexTriangulation::SplitOnEdge(std::uint32_t v, std::uint32_t e, std::uint32_t out[4])
{
    const std::uint32_t t = Twin(e);
    if (t == kNone) throw std::runtime_error("cannot split an edge without a face across it");
    const std::uint32_t f1 = e / 3, i = e % 3, f2 = t / 3, j = t % 3;
    const std::uint32_t f1b = NewTriangle();
    const std::uint32_t f2b = NewTriangle();
    const std::uint32_t i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    const std::uint32_t a = m_triangles[f1].v[i], b = m_triangles[f1].v[i1], c = m_triangles[f1].v[i2];
    const std::uint32_t d = m_triangles[f2].v[j2];
    const Side se = Take(e), bc = Take(3 * f1 + i1), ca = Take(3 * f1 + i2);
    const Side st = Take(t), ad = Take(3 * f2 + j1), db = Take(3 * f2 + j2);
    const std::uint32_t fe = se.n & kIdBit, ft = st.n & kIdBit;
    m_triangles[f1] = {{a, v, c}, {(3 * f2b) | fe, 3 * f1b + 2, 0}};
    m_triangles[f1b] = {{v, b, c}, {(3 * f2) | fe, 0, 3 * f1 + 1}};
    m_triangles[f2] = {{b, v, d}, {(3 * f1b) | ft, 3 * f2b + 2, 0}};
    m_triangles[f2b] = {{v, a, d}, {(3 * f1) | ft, 0, 3 * f2 + 1}};
    if (fe) m_ids[3 * f1] = m_ids[3 * f1b] = se.id;
    if (ft) m_ids[3 * f2] = m_ids[3 * f2b] = st.id;
    Put(3 * f1b + 1, bc, 3 * f1 + i1);
    Put(3 * f1 + 2, ca, 3 * f1 + i2);
    Put(3 * f2b + 1, ad, 3 * f2 + j1);
    Put(3 * f2 + 2, db, 3 * f2 + j2);
    std::uint32_t& ia = m_incident[a];
    if (ia == e)
        ia = 3 * f1;
    else if (ia == 3 * f2 + j1)
        ia = 3 * f2b + 1;
    std::uint32_t& ib = m_incident[b];
    if (ib == 3 * f1 + i1)
        ib = 3 * f1b + 1;
    else if (ib == t)
        ib = 3 * f2;
    m_incident[v] = 3 * f2 + 1;
    m_incident[c] = 3 * f1b + 2;
    m_incident[d] = 3 * f2b + 2;
    out[0] = 3 * f2b + 1;
    out[1] = 3 * f2 + 2;
    out[2] = 3 * f1b + 1;
    out[3] = 3 * f1 + 2;
}

// Side e = ab of f1 = (a, b, c), across it f2 = (b, a, d): f1 = (a, d, c), f2 = (b, c, d).
void IndexTriangulation::FlipEdge(std::uint32_t e, std::uint32_t out[2])
{
    const std::uint32_t t = Twin(e);
    const std::uint32_t f1 = e / 3, i = e % 3, f2 = t / 3, j = t % 3;
    const std::uint32_t i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    const std::uint32_t a = m_triangles[f1].v[i], b = m_triangles[f1].v[i1], c = m_triangles[f1].v[i2];
    const std::uint32_t d = m_triangles[f2].v[j2];
    const Side bc = Take(3 * f1 + i1), ca = Take(3 * f1 + i2), ad = Take(3 * f2 + j1), db = Take(3 * f2 + j2);
    m_triangles[f1] = {{a, d, c}, {0, 3 * f2 + 1, 0}};
    m_triangles[f2] = {{b, c, d}, {0, 3 * f1 + 1, 0}};
    Put(3 * f1, ad, 3 * f2 + j1);
    Put(3 * f1 + 2, ca, 3 * f1 + i2);
    Put(3 * f2, bc, 3 * f1 + i1);
    Put(3 * f2 + 2, db, 3 * f2 + j2);
    std::uint32_t& ia = m_incident[a];
    if (ia == e || ia == 3 * f2 + j1) ia = 3 * f1;
    std::uint32_t& ib = m_incident[b];
    if (ib == t || ib == 3 * f1 + i1) ib = 3 * f2;
    m_incident[c] = 3 * f2 + 1;
    m_incident[d] = 3 * f1 + 1;
    out[0] = 3 * f1;
    out[1] = 3 * f2 + 2;
}

bool IndexTriangulation::IsIllegalEdge(std::uint32_t p, std::uint32_t e) const
{
    Triangle const& te = m_triangles[e / 3];
    const std::uint32_t i = e % 3;
    // Sides with a constraint id and the enclosing triangle's are never flipped.
    if (te.n[i] & kIdBit) return false;
    const std::uint32_t t = te.n[i];
    if (t == kNone) return false;
    Triangle const& tt = m_triangles[t / 3];
    const std::uint32_t j = t % 3;
    if (tt.n[j] & kIdBit) return false;
    const std::uint32_t a = te.v[i], b = te.v[(i + 1) % 3], d = tt.v[(j + 2) % 3];
    const int ka = Special(a), kb = Special(b), kp = Special(p), kd = Special(d);
    if (ka && kb) return false;
    return IsIllegalByCorners(m_settings.tolerance, m_settings.epsilon, m_points[p], m_points[a], m_points[b],
                              m_points[d], ka, kb, kp, kd);
}

void IndexTriangulation::LegalizeEdge(std::uint32_t p, std::uint32_t e)
{
    while (IsIllegalEdge(p, e)) {
        std::uint32_t out[2];
        FlipEdge(e, out);
        LegalizeEdge(p, out[0]);
        e = out[1];
    }
}

void IndexTriangulation::InsertPointInLeaf(std::uint32_t f, PointRelation relation, double locateTolerance,
                                           double classifyTolerance, std::uint32_t v)
{
    if (!(locateTolerance == classifyTolerance)) {
        ON_2dPoint c[3];
        Corners(f, c);
        relation = RelationOfPointToTriangle(classifyTolerance, m_points[v], c);
    }
    relation = ExactRelationIn(f, relation, m_points[v]);
    if (relation == PointRelation::Outside) {
        // Rounding or the tolerance put v in a triangle it lies outside of.
        f = ExactlyLocate(m_points[v], f);
        if (f == kNone) throw std::runtime_error("cannot insert point");
        ON_2dPoint c[3];
        Corners(f, c);
        relation = ExactRelationIn(f, GetRelationOfPointToTriangle(classifyTolerance, m_points[v], c), m_points[v]);
    }
    const int r = static_cast<int>(relation);
    if (relation == PointRelation::Inside) {
        std::uint32_t out[3];
        SplitInside(f, v, out);
        for (std::uint32_t e : out) LegalizeEdge(v, e);
    } else if (r >= 2 && r <= 4) {
        const std::uint32_t w = m_triangles[f].v[r - 2];
        m_duplicates[v] = w;
        if (m_attributes[v]) m_attributes[w] = m_attributes[v];
    } else if (r >= 5) {
        std::uint32_t out[4];
        SplitOnEdge(v, 3 * f + static_cast<std::uint32_t>(r - 5), out);
        for (std::uint32_t x : out) LegalizeEdge(v, x);
    }
}

PointRelation IndexTriangulation::ExactRelationIn(std::uint32_t f, PointRelation relation, ON_2dPoint const& p) const
{
    ON_2dPoint c[3];
    Corners(f, c);
    return ExactRelation(relation, p, c, [this, f](int i) -> ON_2dPoint const* {
        const std::uint32_t t = Twin(3 * f + static_cast<std::uint32_t>(i));
        return t == kNone ? nullptr : &m_points[Origin(Prev(t))];
    });
}

std::uint32_t IndexTriangulation::ExactlyLocate(ON_2dPoint const& p, std::uint32_t face) const
{
    constexpr std::size_t kSteps = 1u << 16;
    auto exit = [&](std::uint32_t f, std::size_t step) -> std::uint32_t {
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t i = static_cast<std::uint32_t>((step + k) % 3);
            Triangle const& t = m_triangles[f];
            if (ExactPredicates::Orientation(m_points[t.v[i]], m_points[t.v[(i + 1) % 3]], p) < 0) return 3 * f + i;
        }
        return kNone;
    };
    for (std::size_t step = 0; face != kNone && step < kSteps; ++step) {
        const std::uint32_t s = exit(face, step);
        if (s == kNone) return face;
        const std::uint32_t t = Twin(s);
        face = t == kNone ? kNone : t / 3;
    }
    for (std::uint32_t f = 0, n = static_cast<std::uint32_t>(m_triangles.size()); f < n; ++f)
        if (exit(f, 0) == kNone) return f;
    return kNone;
}

std::uint32_t IndexTriangulation::Locate(ON_2dPoint const& p, double margin, std::uint32_t face) const
{
    std::uint32_t previous = kNone;
    for (int step = 0; face != kNone && step < kMaxWalkSteps; ++step) {
        ON_2dPoint c[3];
        Corners(face, c);
        const int exit = WalkExit(p, c);
        if (exit < 0) return ClearlyInside(margin, p, c) ? face : kNone;
        const std::uint32_t across = m_triangles[face].n[exit] & ~kIdBit;
        // Straight back means p is on the edge between them as far as rounding can tell.
        if (across == kNone || across / 3 == previous) return kNone;
        previous = face;
        face = across / 3;
    }
    return kNone;
}

// As the half-edge structure's search around a walk's end: the same faces tried in the same order, round the
// enclosing triangle's corners through the outside too.
std::uint32_t IndexTriangulation::SearchAround(double tolerance, ON_2dPoint const& p, std::uint32_t start,
                                               PointRelation& relation) const
{
    const std::size_t faceCount = m_triangles.size();
    std::uint32_t face = start;
    std::uint32_t previous = kNone;
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        ON_2dPoint c[3];
        Corners(face, c);
        std::uint32_t next = kNone;
        for (int i = 0; i < 3 && next == kNone; ++i) {
            // Only a clear sign leads on: a point not a number stays where the walk starts.
            if (!(ExactPredicates::Orientation(c[i], c[i == 2 ? 0 : i + 1], p) < 0)) continue;
            const std::uint32_t across = Twin(3 * face + static_cast<std::uint32_t>(i));
            if (across != kNone && across / 3 != previous) next = across / 3;
        }
        if (next == kNone) break;
        previous = face;
        face = next;
    }
    thread_local std::vector<std::uint32_t> tried;
    tried.clear();
    auto attempt = [&](std::uint32_t f) {
        if (std::find(tried.begin(), tried.end(), f) != tried.end()) return false;
        tried.push_back(f);
        ON_2dPoint c[3];
        Corners(f, c);
        relation = Relation(tolerance, p, c);
        return relation != PointRelation::Outside;
    };
    if (attempt(face)) return face;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t corner = 3 * face + i;
        // Round the corner one way; past the outside of a corner of the enclosing triangle the next side is
        // that corner's own side of it.
        std::uint32_t h = corner;
        bool outside = false;
        bool closed = false;
        for (std::size_t guard = 0; guard < faceCount; ++guard) {
            if (!outside && attempt(h / 3)) return h / 3;
            if (outside) {
                while (Twin(h) != kNone) h = Next(Twin(h));
                outside = false;
            } else if (const std::uint32_t t = Twin(Prev(h)); t != kNone) {
                h = t;
            } else {
                outside = true;
            }
            if (!outside && h == corner) {
                closed = true;
                break;
            }
        }
        if (closed) continue;
        // And the other way.
        for (h = Twin(corner) == kNone ? kNone : Next(Twin(corner)); h != kNone;) {
            if (attempt(h / 3)) return h / 3;
            if (h == corner) break;
            h = Twin(h) == kNone ? kNone : Next(Twin(h));
        }
    }
    for (std::uint32_t k = 0; k < faceCount; ++k) {
        ON_2dPoint c[3];
        Corners(k, c);
        relation = Relation(tolerance, p, c);
        if (relation != PointRelation::Outside) return k;
    }
    return kNone;
}

void IndexTriangulation::InsertPoints(std::vector<Point>& points, std::vector<std::size_t> const& order)
{
    HintGrid<std::uint32_t> grid(points, kNone);
    std::vector<Point>().swap(points);
    const double locate = m_settings.epsilon * m_settings.epsilon;
    const double squaredTolerance = m_settings.squaredTolerance;
    // The walk answers only where the searches from a history graph's root would find its leaf; a tolerance
    // not a number leaves every point to the search around the walk's end.
    const double walkMargin =
        std::isnan(squaredTolerance) ? squaredTolerance : std::max(locate, 4.0 * squaredTolerance);
    // Points go in at random places, so nearly every line an insertion reads is a miss. The walks of a window of
    // points ahead are taken one read at a time, twice a point (before and after its insertion); once a walk has
    // arrived, the triangles round its end are asked for in stages: the neighbours with the corners' incident
    // entries, then their far corners (points and incident entries) and the triangles beyond, then those
    // triangles' far corners, which the in-circle tests and flips read. The real walk starts where the walk
    // ahead ended.
    constexpr std::size_t kWindow = 14;
    constexpr std::size_t kRing = 16;
    constexpr std::size_t kPrefetchPoints = 4096;
    constexpr int kAheadSteps = 64;
    constexpr int kRingStages = 3;
    static_assert(kWindow < kRing);
    enum Phase { kPointPhase, kCellPhase, kStartPhase, kCornersPhase, kExitPhase, kArrivedPhase };
    struct Ahead {
        std::uint32_t face = kNone;
        std::uint32_t previous = kNone;
        int phase = kPointPhase;
        int steps = 0;
        int ring = 0;
    };
    Ahead ahead[kRing] = {};
    // The corner across from a side, by its twin.
    auto far = [this](std::uint32_t twin) { return m_triangles[twin / 3].v[(twin % 3 + 2) % 3]; };
    // One read of the walk ahead for p; true once it has arrived (or given up) at a triangle.
    auto advance = [&](Ahead & a, ON_2dPoint const& p) __attribute__((always_inline))
    {
        Triangle const* const triangles = m_triangles.data();
        switch (a.phase) {
            case kPointPhase:
                __builtin_prefetch(&p);
                break;
            case kCellPhase:
                __builtin_prefetch(grid.FinestCell(p));
                break;
            case kStartPhase:
                a.face = grid.Hint(p);
                if (a.face == kNone) {
                    a.phase = kArrivedPhase;
                    return true;
                }
                __builtin_prefetch(triangles + a.face);
                break;
            case kCornersPhase:
                for (std::uint32_t c : triangles[a.face].v) __builtin_prefetch(&m_points[c]);
                break;
            case kExitPhase: {
                ON_2dPoint c[3];
                Corners(a.face, c);
                const int exit = WalkExit(p, c);
                const std::uint32_t across = exit < 0 ? kNone : triangles[a.face].n[exit] & ~kIdBit;
                if (across == kNone || across / 3 == a.previous || ++a.steps > kAheadSteps) {
                    a.phase = kArrivedPhase;
                    return true;
                }
                a.previous = a.face;
                a.face = across / 3;
                __builtin_prefetch(triangles + a.face);
                a.phase = kCornersPhase;
                return false;
            }
            default:
                return true;
        }
        ++a.phase;
        return false;
    };
    auto ring = [&](std::uint32_t face, int stage) __attribute__((always_inline))
    {
        Triangle const* const triangles = m_triangles.data();
        Triangle const& t = triangles[face];
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t n = t.n[i] & ~kIdBit;
            if (stage == 0) __builtin_prefetch(&m_incident[t.v[i]], 1);
            if (n == kNone) continue;
            if (stage == 0) {
                __builtin_prefetch(triangles + n / 3, 1);
                continue;
            }
            Triangle const& u = triangles[n / 3];
            if (stage == 1) {
                __builtin_prefetch(&m_points[far(n)]);
                // A flip gives the far corner a new incident side.
                __builtin_prefetch(&m_incident[far(n)], 1);
            }
            for (int k = 1; k < 3; ++k) {
                const std::uint32_t m = u.n[(n % 3 + k) % 3] & ~kIdBit;
                if (m == kNone) continue;
                if (stage == 1)
                    __builtin_prefetch(triangles + m / 3, 1);
                else
                    __builtin_prefetch(&m_points[far(m)]);
            }
        }
    };
    const std::size_t n = order.size();
    // Small sets stay in cache: asking ahead would only cost.
    const bool prefetch = grid.Enabled() && n >= kPrefetchPoints;
    auto slot = [&](std::size_t k) __attribute__((always_inline))
    {
        for (std::size_t j = k + 1; j <= k + kWindow && j < n; ++j) {
            Ahead& a = ahead[j % kRing];
            if (advance(a, m_points[order[j]]) && a.face != kNone && a.ring < kRingStages) ring(a.face, a.ring++);
        }
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (prefetch) {
            if (k + kWindow < n) ahead[(k + kWindow) % kRing] = {};
            slot(k);
        }
        const auto v = static_cast<std::uint32_t>(order[k]);
        ON_2dPoint const& p = m_points[v];
        const std::uint32_t hint = grid.Hint(p);
        const std::uint32_t begin = prefetch && ahead[k % kRing].face != kNone ? ahead[k % kRing].face : hint;
        std::uint32_t leaf = Locate(p, walkMargin, begin);
        if (prefetch) slot(k);
        if (leaf != kNone) {
            InsertPointInLeaf(leaf, PointRelation::Inside, locate, squaredTolerance, v);
        } else {
            const std::uint32_t start = hint == kNone ? 0 : hint;
            PointRelation relation;
            double used = locate;
            leaf = SearchAround(locate, p, start, relation);
            if (leaf == kNone) leaf = SearchAround(used = squaredTolerance, p, start, relation);
            if (leaf == kNone) throw std::runtime_error("cannot insert point");
            InsertPointInLeaf(leaf, relation, used, squaredTolerance, v);
        }
        if (m_incident[v] != kNone) grid.Set(p, m_incident[v] / 3);
    }
}

// The outgoing sides of v, from the one after its incident side turning clockwise, the incident side last.
void IndexTriangulation::CollectOutgoing(std::uint32_t v, std::vector<std::uint32_t>& out) const
{
    out.clear();
    const std::uint32_t start = m_incident[v];
    if (start == kNone || Twin(start) == kNone) return;
    const std::uint32_t first = Next(Twin(start));
    std::uint32_t h = first;
    do {
        out.push_back(h);
        const std::uint32_t t = Twin(h);
        if (t == kNone) break;
        h = Next(t);
    } while (h != first);
}

std::uint32_t IndexTriangulation::FindOutgoing(std::uint32_t from, std::uint32_t to) const
{
    thread_local std::vector<std::uint32_t> out;
    CollectOutgoing(from, out);
    for (std::uint32_t h : out)
        if (Origin(Next(h)) == to) return h;
    return kNone;
}

bool IndexTriangulation::CanFlipNearestIntersectEdge(std::uint32_t from, std::uint32_t e) const
{
    const std::uint32_t t = Twin(e);
    if (t == kNone || Id(e) != 0 || Id(t) != 0) return false;
    const std::uint32_t a = Origin(e), b = Origin(Next(e));
    if (Special(a) && Special(b)) return false;
    return CrossesClearOfTheEnds(m_settings.tolerance, m_settings.epsilon, m_points[from], m_points[a], m_points[b],
                                 m_points[Origin(Prev(t))]);
}

void IndexTriangulation::FailConstraint()
{
    *m_settings.constraintInsertionFailed = true;
    throw std::runtime_error("failed to insert constraint");
}

void IndexTriangulation::WalkConstraint(std::vector<Constraint> const& constraints, std::size_t k)
{
    Constraint const& c = constraints[k];
    const int id = c.loop ? -static_cast<int>(k + 1) : static_cast<int>(k + 1);
    if (c.start >= m_points.size() || c.end >= m_points.size())
        throw std::runtime_error("constraint index out of range");
    auto from = static_cast<std::uint32_t>(c.start);
    const auto to = static_cast<std::uint32_t>(c.end);
    // The enclosing triangle's corners follow the points; they are no input point.
    if (Special(from) || Special(to)) throw std::runtime_error("constraint index out of range");
    std::uint32_t next = kNone;
    for (std::size_t step = 0; step < m_settings.maxConstraintSteps; ++step) {
        if (InsertConstraintStep(from, to, id, next)) return;
        from = next;
    }
    // Half inserted, the constraint would let the outside removal leak through the gap.
    FailConstraint();
}

bool IndexTriangulation::InsertConstraintStep(std::uint32_t from, std::uint32_t to, std::int32_t id,
                                              std::uint32_t& next)
{
    if (auto it = m_duplicates.find(from); it != m_duplicates.end()) from = it->second;
    if (auto it = m_duplicates.find(to); it != m_duplicates.end()) to = it->second;
    if (from == to) return true;
    bool& loopIntersected = *m_settings.loopIntersected;
    auto squared = [this](std::uint32_t x, std::uint32_t y) { return (m_points[x] - m_points[y]).LengthSquared(); };
    thread_local std::vector<std::uint32_t> out;
    CollectOutgoing(from, out);
    for (std::uint32_t h : out) {
        if (Origin(Next(h)) != to) continue;
        if (Id(h) < 0 && Id(h) != id) loopIntersected = true;
        SetId(h, id);
        return true;
    }
    const double span = squared(from, to);
    for (std::uint32_t h : out) {
        const std::uint32_t w = Origin(Next(h));
        if (Special(w) || Id(h) == id) continue;
        if (!IsPointOnLine(m_settings.squaredTolerance, m_points[w], m_points[from], m_points[to])) continue;
        if (!(squared(w, to) < span)) continue;
        if (Id(h) < 0) loopIntersected = true;
        SetId(h, id);
        next = w;
        return false;
    }
    std::uint32_t e = kNone;
    double bestT = 0.0;
    double best = 0.0;
    for (std::uint32_t h : out) {
        if (!m_settings.examineLoopCorners && Id(h) < 0 && Id(Next(h)) < 0) continue;
        ON_2dPoint const& B = m_points[Origin(Next(h))];
        ON_2dPoint const& C = m_points[Origin(Prev(h))];
        double s = 0.0, t = 0.0;
        bool parallel = false;
        if (!IntersectSegments(m_settings.tolerance, m_settings.epsilon, m_points[from], m_points[to], B, C, s, t,
                               parallel) ||
            parallel || !(s > 0.0))
            continue;
        const double dist = (B + t * (C - B) - m_points[from]).LengthSquared();
        if (e == kNone || dist <= best) {
            e = Next(h);
            best = dist;
            bestT = t;
        }
    }
    if (e == kNone) FailConstraint();
    if (CanFlipNearestIntersectEdge(from, e)) {
        std::uint32_t flipped[2];
        FlipEdge(e, flipped);
        next = from;
        return false;
    }
    if (Id(e) < 0) loopIntersected = true;
    const std::uint32_t b = Origin(e);
    const std::uint32_t c = Origin(Next(e));
    const ON_2dPoint x = m_points[b] + bestT * (m_points[c] - m_points[b]);
    for (std::uint32_t end : {b, c}) {
        if ((m_points[end] - x).LengthSquared() >= m_settings.squaredTolerance) continue;
        const std::uint32_t h = FindOutgoing(from, end);
        if (h == kNone) FailConstraint();
        if (Id(h) < 0 && Id(h) != id) loopIntersected = true;
        SetId(h, id);
        next = end;
        return false;
    }
    if (const std::uint32_t t = Twin(e); t != kNone && Id(e) == 0 && Id(t) == 0) {
        // Rounded off the edge, x would turn a piece of a sliver; the flip, where it keeps both triangles turning,
        // takes the sliver away instead.
        ON_2dPoint const& d = m_points[Origin(Prev(t))];
        if (!SplitKeepsTurning(m_points[b], m_points[c], m_points[from], &d, x) &&
            FlipKeepsTurning(m_points[b], m_points[c], m_points[from], d)) {
            std::uint32_t flipped[2];
            FlipEdge(e, flipped);
            next = from;
            return false;
        }
    }
    if (m_points.size() >= kNone / 6) throw std::length_error("too many vertices");
    const auto v = static_cast<std::uint32_t>(m_points.size());
    m_points.push_back(x);
    m_attributes.push_back(nullptr);
    m_incident.push_back(kNone);
    std::uint32_t around[4];
    SplitOnEdge(v, e, around);
    const std::uint32_t spoke = FindOutgoing(from, v);
    if (spoke == kNone) FailConstraint();
    SetId(spoke, id);
    for (std::uint32_t h : around) LegalizeEdge(v, h);
    next = v;
    return false;
}

namespace {

constexpr std::uint32_t kNotOut = 0xFFFFFFFFu;
constexpr std::uint32_t kOutside = 0xFFFFFFFEu;

}  // namespace

void IndexTriangulation::Retrieve(std::vector<TriangleFace>* faces, std::vector<TriangleHalfEdge>& halfEdges,
                                  std::vector<TriangleVertex>& vertices,
                                  std::vector<ConstraintOutput>* constraintOutputs,
                                  std::vector<Constraint> const& constraints)
{
    const auto faceCount = static_cast<std::uint32_t>(m_triangles.size());
    // Per triangle: outside, not out, or the number of its first record over three.
    std::vector<std::uint32_t> state;
    ReserveInHugePages(state, faceCount);
    state.assign(faceCount, kNotOut);
    {
        // Outside removal: a fill from the right side of every loop edge that never crosses a loop edge.
        std::vector<std::uint32_t> stack;
        for (auto const& [s, id] : m_ids) {
            if (id >= 0) continue;
            if (const std::uint32_t t = Twin(s); t != kNone) stack.push_back(t / 3);
        }
        while (!stack.empty()) {
            const std::uint32_t f = stack.back();
            stack.pop_back();
            if (state[f] == kOutside) continue;
            state[f] = kOutside;
            for (std::uint32_t i = 0; i < 3; ++i) {
                const std::uint32_t t = Twin(3 * f + i);
                if (t != kNone && Id(t) >= 0 && state[t / 3] != kOutside) stack.push_back(t / 3);
            }
        }
    }
    ReserveInHugePages(halfEdges, faceCount * 3);
    ReserveInHugePages(vertices, m_points.size());
    if (faces) ReserveInHugePages(*faces, faceCount);
    // Each vertex's output number, in the room of the incident sides: nothing is inserted after this.
    std::vector<std::uint32_t>& number = m_incident;
    number.assign(m_points.size(), kNone);
    // Always inlined, as the asking ahead of the insertion: a call of code that only prefetches has no effect the
    // compiler keeps, and would be dropped whole.
    // The triangles are read in order, but their corners and twins lie anywhere: each face asks for its
    // corners' numbers and its twins' states some faces ahead, then, fewer faces ahead, for what those say it
    // will read or write: a new corner's point, an old one's record, a twin's records.
    constexpr std::uint32_t kNumbersAhead = 24;
    constexpr std::uint32_t kRecordsAhead = 10;
    auto ahead = [&](std::uint32_t g) __attribute__((always_inline))
    {
        if (g + kNumbersAhead < faceCount) {
            Triangle const& t = m_triangles[g + kNumbersAhead];
            for (int i = 0; i < 3; ++i) {
                __builtin_prefetch(&number[t.v[i]]);
                if (const std::uint32_t u = t.n[i] & ~kIdBit; u != kNone) __builtin_prefetch(&state[u / 3]);
            }
        }
        if (g + kRecordsAhead < faceCount) {
            Triangle const& t = m_triangles[g + kRecordsAhead];
            for (int i = 0; i < 3; ++i) {
                if (const std::uint32_t out = number[t.v[i]]; out == kNone) {
                    __builtin_prefetch(&m_points[t.v[i]]);
                    __builtin_prefetch(&m_attributes[t.v[i]]);
                } else {
                    __builtin_prefetch(vertices.data() + out, 1);
                }
                const std::uint32_t u = t.n[i] & ~kIdBit;
                if (u != kNone && state[u / 3] < kOutside)
                    __builtin_prefetch(halfEdges.data() + 3 * state[u / 3] + u % 3, 1);
            }
        }
    };
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        ahead(f);
        if (state[f] == kOutside) continue;
        Triangle const& tri = m_triangles[f];
        // A face on a corner of the enclosing triangle stays out.
        if (Special(tri.v[0]) || Special(tri.v[1]) || Special(tri.v[2])) continue;
        std::int32_t corner[3];
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t v = tri.v[i];
            if (number[v] == kNone) {
                number[v] = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back({m_points[v], m_attributes[v], -1});
            }
            corner[i] = static_cast<std::int32_t>(number[v]);
        }
        int face = 0;
        if (faces) {
            face = static_cast<int>(faces->size());
            faces->push_back({});
        }
        const int base = static_cast<int>(halfEdges.size());
        state[f] = static_cast<std::uint32_t>(base / 3);
        for (int i = 0; i < 3; ++i) {
            const int index = base + i;
            int twin = -1;
            const std::uint32_t t = tri.n[i] & ~kIdBit;
            if (t != kNone && state[t / 3] < kOutside) {
                twin = static_cast<int>(3 * state[t / 3] + t % 3);
                halfEdges[static_cast<std::size_t>(twin)].twin = index;
            }
            halfEdges.push_back(
                {corner[i], face, twin, i == 2 ? index - 2 : index + 1, i == 0 ? index + 2 : index - 1});
            vertices[static_cast<std::size_t>(corner[i])].halfEdge = index;
            if (constraintOutputs && (tri.n[i] & kIdBit)) {
                const std::int32_t id = m_ids.find(3 * f + static_cast<std::uint32_t>(i))->second;
                if (IsConstraintId(id)) {
                    Constraint const& c = constraints[static_cast<std::size_t>(std::abs(id)) - 1];
                    constraintOutputs->push_back({index, c.loop, c.userData});
                }
            }
        }
        if (faces) (*faces)[static_cast<std::size_t>(face)].halfEdge = base + 2;
    }
}

}  // namespace Ky::DelaunayTriangulator
