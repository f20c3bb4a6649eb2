#pragma once
// Point location for the plain triangulation by a short walk through the current triangles, starting from a
// triangle at a vertex inserted near the point. With random insertion order the history graph answers from the root in
// logarithmic time but touches a node per level all over memory; the walk touches a handful of triangles
// around the point. The walk's answer is taken only where it is the answer of the two searches from the root
// too (the first with the tiny location tolerance, the second with the classification tolerance when the
// first fails): the point lies inside the leaf by more than rounding can blur and by more than twice the
// classification tolerance's distance. The first search then returns that leaf or nothing, as no other leaf
// comes that close. It can return nothing although the point is inside: a flip or split edge of an older
// triangle through the point may count it outside both sides by rounding. The second search absorbs such
// rounding, and again only that leaf is within its tolerance. Anything closer to an edge goes back to the
// history graph, or in a run that keeps none, to a search around where a walk ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "DelaunayHintGrid.h"
#include "kygeometry/DelaunayTriangulator.h"

namespace Ky::DelaunayTriangulator {

// Half-edges and vertices are not line aligned: the fields that insertion reads often straddle two lines,
// and asking for the first alone leaves a miss on the second.
inline void PrefetchEdgeLines(HalfEdgeT const* h)
{
    if (!h) return;
    __builtin_prefetch(h);
    __builtin_prefetch(&h->attribute);
}
inline void PrefetchVertexLines(VertexT const* v)
{
    if (!v) return;
    __builtin_prefetch(v);
    __builtin_prefetch(&v->incident);
}

class WalkLocator {
public:
    // A pyramid of square grids over the points' box, the finest with about one cell per four points.
    explicit WalkLocator(std::vector<Point> const& points) : m_grid(points, nullptr) {}

    bool Enabled() const { return m_grid.Enabled(); }

    // The leaf that the history graph would find for p, or null when the walk cannot tell; p must lie farther
    // inside it than the squared distance margin. The walk starts at start when given (any triangle of the
    // current triangulation will do), else at the grid's triangle.
    TriangleNode* Locate(ON_2dPoint const& p, double margin, FaceT const* start = nullptr) const
    {
        if (!Enabled()) return nullptr;
        FaceT const* face = start ? start : m_grid.Hint(p);
        if (!face) return nullptr;
        FaceT const* previous = nullptr;
        for (int step = 0; step < kMaxSteps; ++step) {
            // A face's attribute is always its leaf: a node is made for every face a split or flip leaves, and
            // only the nodes that lose their face become internal.
            auto const* node = static_cast<TriangleNode const*>(face->attribute);
            if (!node) return nullptr;
            // The corners sit in the node: the half-edges are read only along the way out.
            ON_2dPoint const* c = node->corners;
            const int exit = WalkExit(p, c);
            if (exit < 0) return ClearlyInside(margin, p, c) ? const_cast<TriangleNode*>(node) : nullptr;
            HalfEdgeT const* across = ExitEdge(face, exit)->twin;
            // Straight back means p is on the edge between them as far as rounding can tell.
            if (!across || !across->face || across->face == previous) return nullptr;
            previous = face;
            face = across->face;
        }
        return nullptr;
    }

    // The triangle added last near p, or null.
    FaceT const* Start(ON_2dPoint const& p) const { return Enabled() ? m_grid.Hint(p) : nullptr; }

    // The walk of a point a few places ahead of the insertion, taken one dependent read at a time: each
    // Advance reads only what the one before asked for, then asks for the next line. Points go in at random
    // places, so every step of a walk is a chain of misses; spread over the insertions before the point's own,
    // the chains of several points overlap. The walk follows the triangulation as it is at each step and
    // checks nothing: it only leaves the lines of the point's triangle in the cache and that triangle as the
    // start of the real walk.
    struct Ahead {
        FaceT const* face = nullptr;
        FaceT const* previous = nullptr;
        HalfEdgeT const* exit = nullptr;
        bool third = false;
        int phase = 0;
        int steps = 0;
    };
    enum AheadPhase {
        kCellPhase = 1,
        kStartPhase,
        kFacePhase,
        kNodePhase,
        kThirdPhase,
        kExitPhase,
        kAcrossPhase,
        kArrivedPhase
    };

    // One read of the walk ahead for p; true once it has arrived (or given up) at a triangle.
    bool Advance(Ahead& a, ON_2dPoint const* p) const
    {
        switch (a.phase) {
            case 0:
                __builtin_prefetch(p);
                break;
            case kCellPhase:
                __builtin_prefetch(m_grid.FinestCell(*p));
                break;
            case kStartPhase:
                a.face = m_grid.Hint(*p);
                if (!a.face) return Arrive(a);
                __builtin_prefetch(a.face);
                break;
            case kFacePhase:
                __builtin_prefetch(a.face->attribute);
                PrefetchEdgeLines(a.face->edge);
                break;
            case kNodePhase: {
                auto const* node = static_cast<TriangleNode const*>(a.face->attribute);
                const int exit = node ? WalkExit(*p, node->corners) : -1;
                if (exit < 0) return Arrive(a);
                // The third edge is the second's next: one read more.
                a.exit = exit == 0 ? a.face->edge : a.face->edge->next;
                a.third = exit == 2;
                PrefetchEdgeLines(a.exit);
                break;
            }
            case kThirdPhase:
                if (a.third) {
                    a.third = false;
                    a.exit = a.exit->next;
                    PrefetchEdgeLines(a.exit);
                    return false;
                }
                a.phase = kExitPhase;
                [[fallthrough]];
            case kExitPhase:
                if (!a.exit->twin) return Arrive(a);
                PrefetchEdgeLines(a.exit->twin);
                break;
            case kAcrossPhase: {
                FaceT const* next = a.exit->twin->face;
                if (!next || next == a.previous || ++a.steps > kAheadSteps) return Arrive(a);
                a.previous = a.face;
                a.face = next;
                __builtin_prefetch(next);
                a.phase = kFacePhase;
                return false;
            }
            default:
                return true;
        }
        ++a.phase;
        return false;
    }

    // v is in the triangulation: a triangle at v becomes the start for points near it. Faces are never
    // dropped while points go in, and the splits and flips that reuse one keep it close to where it was.
    void Add(VertexT* v)
    {
        if (Enabled() && v->incident && v->incident->face) m_grid.Set(v->point, v->incident->face);
    }

private:
    static constexpr int kMaxSteps = 4096;
    static constexpr int kAheadSteps = 64;

    static bool Arrive(Ahead& a)
    {
        a.phase = kArrivedPhase;
        return true;
    }

    // The half-edge of edge i (0 to 2 from the face's edge); the third one back from the first.
    static HalfEdgeT const* ExitEdge(FaceT const* face, int i)
    {
        HalfEdgeT const* h = face->edge;
        return i == 0 ? h : i == 1 ? h->next : h->Prev();
    }

    HintGrid<FaceT*> m_grid;
};

}  // namespace Ky::DelaunayTriangulator
