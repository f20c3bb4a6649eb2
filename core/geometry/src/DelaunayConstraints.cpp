/*
 * Forces constraint segments into a finished triangulation, so that they appear as chains of edges
 * marked with the constraint's id. WalkConstraint repeats InsertConstraintImpl, which takes one
 * step from the current vertex: it marks an edge, flips one in the way or adds a vertex where the
 * constraint crosses. The step hands back the vertex to go on from. Ids are negative for loops and
 * positive otherwise, and meeting another loop's edge is recorded in loopIntersected. A failure is
 * reported by an exception.
 */
#include <cmath>
#include <stdexcept>

#include "DelaunayIndexTriangulation.h"
#include "DelaunayPredicates.h"
#include "kygeometry/DelaunayTriangulator.h"
#include "kygeometry/PointRelations2D.h"

namespace Ky::DelaunayTriangulator {

namespace {

// The outgoing half-edges of v with a face, from the one furthest counter-clockwise, turning clockwise.
void CollectOutgoing(VertexT* v, std::vector<HalfEdgeT*>& out)
{
    out.clear();
    HalfEdgeT* start = v->incident;
    if (!start) return;
    HalfEdgeT* first = start;
    // The sweep below cannot pass an edge without a twin. Turning back to the border first makes
    // sure that it misses no triangle; around an inner vertex this loop stops when it comes full
    // circle.
    for (HalfEdgeT* p = first->Prev() ? first->Prev()->twin : nullptr; p && p != start;
         p = p->Prev() ? p->Prev()->twin : nullptr)
        first = p;
    HalfEdgeT* h = first;
    do {
        if (h->face) out.push_back(h);
        if (!h->twin) break;
        h = h->twin->next;
    } while (h && h != first);
}

HalfEdgeT* FindOutgoing(VertexT* from, VertexT* to)
{
    thread_local std::vector<HalfEdgeT*> out;
    CollectOutgoing(from, out);
    for (HalfEdgeT* h : out)
        if (h->next->origin == to) return h;
    return nullptr;
}

double SquaredDistance(ON_2dPoint const& a, ON_2dPoint const& b)
{
    return (a - b).LengthSquared();
}

}  // namespace

// On a proper crossing the point is a + s * (b - a) = c + t * (d - c). From (0, 0) to (4, 0)
// against (1, -1) to (1, 1), det is 8 and num is 2, so s = 0.25 and t = 0.5.
bool IntersectSegments(double tolerance, double epsilon, ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c,
                       ON_2dPoint const& d, double& s, double& t, bool& parallel)
{
    const double det = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    const double num = (a.y - c.y) * (d.x - c.x) - (a.x - c.x) * (d.y - c.y);
    // Parallel lines leave s and t untouched; the result then tells whether they coincide.
    if (std::fabs(det) < epsilon) {
        parallel = true;
        return std::fabs(num) < epsilon;
    }
    parallel = false;
    s = num / det;
    t = ((a.y - c.y) * (b.x - a.x) - (a.x - c.x) * (b.y - a.y)) / det;
    // The tolerance is a length and becomes a fraction of the segment: 0.01 on a length of 4
    // allows s to overshoot by 0.0025.
    const double ms = tolerance / (a - b).Length();
    const double mt = tolerance / (c - d).Length();
    return -ms <= s && s <= 1.0 + ms && -mt <= t && t <= 1.0 + mt;
}

// Edges on the border, constrained edges and edges between two corners of the enclosing triangle
// must stay. For the rest, the line from the vertex to the far corner has to cross e clear of its
// ends.
bool DelaunayTriangulator::CanFlipNearestIntersectEdge(VertexT* from, HalfEdgeT* e) const
{
    HalfEdgeT* t = e->twin;
    if (!t || !t->face || e->attribute != 0 || t->attribute != 0) return false;
    VertexT* a = e->origin;
    VertexT* b = e->next->origin;
    if (GetSpecialVertexIndex(a) && GetSpecialVertexIndex(b)) return false;
    return CrossesClearOfTheEnds(tolerance, epsilon, from->point, a->point, b->point, t->Prev()->origin->point);
}

void DelaunayTriangulator::WalkConstraint(std::size_t k, std::size_t offset)
{
    if (indexRun) {
        if (offset != 0) throw std::logic_error("a plain run's constraints have no offset");
        return indexRun->WalkConstraint(constraints, k);
    }
    Constraint const& c = constraints[k];
    // Counting from 1 keeps 0 free for unconstrained edges: constraint 4 gets id 5, or -5 as a
    // loop.
    const int id = c.loop ? -static_cast<int>(k + 1) : static_cast<int>(k + 1);
    if (c.start + offset >= factory.vertices.size() || c.end + offset >= factory.vertices.size())
        throw std::runtime_error("constraint index out of range");
    VertexT* from = factory.vertices[c.start + offset];
    VertexT* to = factory.vertices[c.end + offset];
    // The enclosing triangle's corners follow the points in the list; they are no input point.
    if (offset == 0 && (GetSpecialVertexIndex(from) || GetSpecialVertexIndex(to)))
        throw std::runtime_error("constraint index out of range");
    VertexT* next = nullptr;
    // A flip leaves the walk at the same vertex, so progress is not certain and the steps are
    // limited.
    for (std::size_t step = 0; step < maxConstraintSteps; ++step) {
        if (InsertConstraintImpl(from, to, id, next)) return;
        from = next;
    }
    // Half inserted, the constraint would let the outside removal leak through the gap.
    constraintInsertionFailed = true;
    throw std::runtime_error("failed to insert constraint");
}

void DelaunayTriangulator::InsertConstraint(std::size_t k, std::size_t offset)
{
    WalkConstraint(k, offset);
}

// Returns true once the edge to the target is in place or none is needed, and otherwise sets next
// for the following call. The cases go from cheap to costly: an existing edge, a vertex lying on
// the way, then the nearest crossed edge.
bool DelaunayTriangulator::InsertConstraintImpl(VertexT* from, VertexT* to, int id, VertexT*& next)
{
    // Points merged into another have no edges of their own, so the walk uses the vertex kept for
    // them. Two ends merged into one leave nothing to insert.
    if (auto it = duplicateVertices.find(from); it != duplicateVertices.end()) from = it->second;
    if (auto it = duplicateVertices.find(to); it != duplicateVertices.end()) to = it->second;
    if (from == to) return true;
    // Scratch kept between the steps of a walk; FindOutgoing below has its own.
    thread_local std::vector<HalfEdgeT*> out;
    CollectOutgoing(from, out);
    for (HalfEdgeT* h : out) {
        if (h->next->origin != to) continue;
        if (h->attribute < 0 && h->attribute != id) loopIntersected = true;
        factory.SetConstraintId(h, id);
        return true;
    }
    // Back along the border of the domain: a loop whose trim ends overshoot runs to and fro there, over nothing.
    for (HalfEdgeT* h : out)
        if (HalfEdgeT* back = h->Prev(); back->origin == to && !back->twin) return true;
    const double span = SquaredDistance(from->point, to->point);
    for (HalfEdgeT* h : out) {
        VertexT* w = h->next->origin;
        if (GetSpecialVertexIndex(w) || h->attribute == id) continue;
        if (!IsPointOnLine(squaredTolerance, w->point, from->point, to->point)) continue;
        // The vertex must be strictly nearer to the target, or the walk could run backwards.
        if (!(SquaredDistance(w->point, to->point) < span)) continue;
        if (h->attribute < 0) loopIntersected = true;
        factory.SetConstraintId(h, id);
        next = w;
        return false;
    }
    HalfEdgeT* e = nullptr;
    double bestT = 0.0;
    double best = 0.0;
    // In a triangle around from, only the side opposite can be crossed; the crossing closest to
    // from is taken.
    for (HalfEdgeT* h : out) {
        if (!examineLoopCorners && h->attribute < 0 && h->next->attribute < 0) continue;
        const ON_2dPoint& B = h->next->origin->point;
        const ON_2dPoint& C = h->Prev()->origin->point;
        double s = 0.0, t = 0.0;
        bool parallel = false;
        if (!IntersectSegments(tolerance, epsilon, from->point, to->point, B, C, s, t, parallel) || parallel ||
            !(s > 0.0))
            continue;
        const double dist = SquaredDistance(B + t * (C - B), from->point);
        if (!e || dist <= best) {
            e = h->next;
            best = dist;
            bestT = t;
        }
    }
    if (!e) {
        constraintInsertionFailed = true;
        throw std::runtime_error("failed to insert constraint");
    }
    // A flip gets the edge out of the way without a new vertex. It changes the triangles around
    // from, so the next step collects them again.
    if (CanFlipNearestIntersectEdge(from, e)) {
        HalfEdgeT* flipped[2];
        FlipEdge(e, flipped);
        next = from;
        return false;
    }
    if (e->attribute < 0) loopIntersected = true;
    VertexT* b = e->origin;
    VertexT* c = e->next->origin;
    const ON_2dPoint x = b->point + bestT * (c->point - b->point);
    // A crossing within tolerance of an end of e goes through that end, which avoids a new vertex
    // almost on top of it.
    for (VertexT* end : {b, c}) {
        if (SquaredDistance(end->point, x) >= squaredTolerance) continue;
        HalfEdgeT* h = FindOutgoing(from, end);
        if (!h) {
            constraintInsertionFailed = true;
            throw std::runtime_error("failed to insert constraint");
        }
        if (h->attribute < 0 && h->attribute != id) loopIntersected = true;
        factory.SetConstraintId(h, id);
        next = end;
        return false;
    }
    if (HalfEdgeT* t = e->twin; t && t->face && e->attribute == 0 && t->attribute == 0) {
        // Rounded off the edge, x would turn a piece of a sliver; the flip, where it keeps both triangles turning,
        // takes the sliver away instead.
        ON_2dPoint const& d = t->Prev()->origin->point;
        if (!SplitKeepsTurning(b->point, c->point, from->point, &d, x) &&
            FlipKeepsTurning(b->point, c->point, from->point, d)) {
            HalfEdgeT* flipped[2];
            FlipEdge(e, flipped);
            next = from;
            return false;
        }
    }
    VertexT* v = factory.CreateVertex(x);
    TriangleNode* node = static_cast<TriangleNode*>(e->face->attribute);
    HalfEdgeT* around[4] = {};
    int arounds = 0;
    // Splitting an inner edge changes two triangles and leaves four outer edges to legalize; on
    // the border it is one triangle and two edges.
    if (e->twin) {
        node->SplitOnEdge(v, e, factory, around);
        arounds = 4;
    } else {
        HalfEdgeT* halves[2];
        node->SplitOnBorderEdge(v, e, factory, around, halves);
        arounds = 2;
    }
    // The vertex from is the corner opposite e, so the split should have joined it to v.
    HalfEdgeT* spoke = FindOutgoing(from, v);
    if (!spoke) {
        constraintInsertionFailed = true;
        throw std::runtime_error("failed to insert constraint");
    }
    factory.SetConstraintId(spoke, id);
    for (int i = 0; i < arounds; ++i) LegalizeEdge(v, around[i]);
    next = v;
    return false;
}

}  // namespace Ky::DelaunayTriangulator
