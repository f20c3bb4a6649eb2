/*
 * Builds a lookup from a position in the plane to three datum indices and their weights.
 * TriangulateBaseDatum must run first: it triangulates, then gives an attribute to each vertex
 * that lacks one, the enclosing triangle's corners from a neighbour and the rest along their
 * constraint. GetNearestTriangleDatumUV then finds the leaf triangle through the tree and reads
 * those attributes. InterpolateFaceImple copies the stored points and constraints, adds a face's
 * loops and polylines, and triangulates them in a separate object, so the lookup stays unchanged.
 */
#include "kygeometry/DelaunayInterpolatorImple.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace Ky::DelaunayTriangulator {

namespace {

// The outgoing half-edges of v in counter-clockwise order (h -> h.prev.twin), from its incident one.
std::vector<HalfEdgeT*> Around(VertexT const* v, std::size_t limit)
{
    std::vector<HalfEdgeT*> out;
    HalfEdgeT* start = v->incident;
    // A vertex without an incident half-edge gives an empty list, which TriangulateBaseDatum turns
    // into an exception.
    if (!start) return out;
    HalfEdgeT* h = start;
    do {
        out.push_back(h);
        // The walk ends back at the start, at a missing prev or twin, or once the list outgrows
        // limit, so badly linked half-edges cannot keep it running forever.
        h = h->Prev() ? h->Prev()->twin : nullptr;
    } while (h && h != start && out.size() <= limit);
    if (!h) {
        // An open fan: pick up the half-edges on the other side of the start as well.
        std::vector<HalfEdgeT*> before;
        // A twin ends at v, so its next leaves v again: this turns clockwise, opposite to the
        // first loop.
        for (HalfEdgeT* e = start->twin ? start->twin->next : nullptr; e && before.size() <= limit;
             e = e->twin ? e->twin->next : nullptr)
            before.push_back(e);
        // These were gathered walking away from start; reversed and put in front, they keep the
        // whole list counter-clockwise.
        out.insert(out.begin(), before.rbegin(), before.rend());
    }
    return out;
}

// Solves p - c[0] = u * e1 + v * e2 by Cramer's rule. The result weighs c[1] by u and c[2] by v,
// and c[0] takes 1 - u - v.
ON_2dPoint Barycentric(ON_2dPoint const& p, ON_2dPoint const c[3])
{
    const ON_2dVector d = p - c[0], e1 = c[1] - c[0], e2 = c[2] - c[0];
    const double det = e1.x * e2.y - e1.y * e2.x;
    if (det == 0.0) throw std::runtime_error("cannot convert cod to uv");
    double u = (d.x * e2.y - d.y * e2.x) / det;
    double v = (e1.x * d.y - e1.y * d.x) / det;
    u = std::max(u, 0.0);
    v = std::max(v, 0.0);
    // Past the side c[1]c[2] the weights are scaled, which pulls the point towards c[0] rather
    // than to the nearest spot on that side. With corners (0,0), (1,0), (0,1), the point (3,1)
    // gives 3 and 1, hence 0.75 and 0.25.
    if (u + v > 1.0) {
        const double s = u + v;
        u /= s;
        v /= s;
    }
    return ON_2dPoint(u, v);
}

}  // namespace

DelaunayInterpolatorImple::DelaunayInterpolatorImple() : DelaunayTriangulator(false, true)
{
    keepHistory = true;
}
DelaunayInterpolatorImple::~DelaunayInterpolatorImple() = default;

void DelaunayInterpolatorImple::TriangulateBaseDatum(std::vector<Point> const& input,
                                                     std::vector<Constraint> const& constraintInput)
{
    if (!Triangulate(input, constraintInput)) throw std::runtime_error("cannot triangulate base datum");
    const std::size_t limit = factory.halfEdges.size();
    for (VertexT* corner : superVertices) {
        VertexT* best = nullptr;
        double bestDistance = 0.0;
        for (HalfEdgeT* h : Around(corner, limit)) {
            if (!h->next) continue;
            VertexT* w = h->next->origin;
            // Only a neighbour that already has a datum can lend it; the nearest such one wins,
            // the first on a tie.
            if (!w->attribute) continue;
            const double d = w->point.DistanceTo(corner->point);
            if (!best || d < bestDistance) {
                best = w;
                bestDistance = d;
            }
        }
        if (!best) throw std::runtime_error("cannot set initial triangle datum");
        corner->attribute = best->attribute;
    }
    for (VertexT* v : factory.vertices) {
        if (v->attribute) continue;
        // Ids are signed and count from 1. The smallest absolute value wins, so ids -7 and 3 round
        // v give k = 3 and constraints[2].
        int k = 0;
        for (HalfEdgeT* h : Around(v, limit))
            if (h->attribute != 0 && (k == 0 || std::abs(h->attribute) < k)) k = std::abs(h->attribute);
        if (k == 0) throw std::runtime_error("cannot find constraint edge");
        Constraint const& c = constraints[static_cast<std::size_t>(k) - 1];
        // The constraint's point indices are used directly on the vertex list, so the input points
        // must stand there first and in input order.
        VertexT const* a = factory.vertices[c.start];
        VertexT const* b = factory.vertices[c.end];
        if (a->attribute == b->attribute) {
            v->attribute = a->attribute;
            continue;
        }
        const double length = a->point.DistanceTo(b->point);
        // The share of the way from a to b: with a at (0,0), b at (10,0) and v at (4,0) it is 0.4.
        // A constraint of zero length gives 0 instead of a division by zero.
        const double ratio = length > 0.0 ? a->point.DistanceTo(v->point) / length : 0.0;
        v->attribute = IndexToAttr(InterpolateDatum(AttrToIndex(a->attribute), AttrToIndex(b->attribute), ratio));
    }
}

void DelaunayInterpolatorImple::GetNearestTriangleDatumUV(ON_2dPoint const& p, std::array<std::size_t, 3>& datum,
                                                          ON_2dPoint& uv) const
{
    if (!tree.root) throw std::runtime_error("cannot find triangle node");
    PointRelation relation;
    ON_2dPoint q = p;
    TriangleNode* leaf = tree.Find(0.0, q, relation);
    if (!leaf) {
        // No leaf was found, so p is clamped to the root triangle and rebuilt from its weights.
        // The point now tends to lie on the border, hence the second search with a tolerance.
        ON_2dPoint const* c = tree.root->corners;
        const ON_2dPoint w = Barycentric(p, c);
        q = ON_2dPoint((1.0 - w.x - w.y) * c[0].x + w.x * c[1].x + w.y * c[2].x,
                       (1.0 - w.x - w.y) * c[0].y + w.x * c[1].y + w.y * c[2].y);
        leaf = tree.Find(squaredTolerance, q, relation);
        if (!leaf) throw std::runtime_error("cannot find triangle node");
    }
    // Weights come from q, the point the leaf was found for, not from p. They match datum only if
    // leaf->corners runs in the same order as the ring from face->edge.
    uv = Barycentric(q, leaf->corners);
    HalfEdgeT* h = leaf->face->edge;
    for (int i = 0; i < 3; ++i, h = h->next) datum[i] = AttrToIndex(h->origin->attribute);
}

void DelaunayInterpolatorImple::InterpolateFaceImple(TrimmedFace2D const& face,
                                                     std::vector<std::vector<ON_2dPoint>> const& polylines,
                                                     std::vector<TriangleFace>& faces,
                                                     std::vector<TriangleHalfEdge>& halfEdges,
                                                     std::vector<TriangleVertex>& vertices,
                                                     std::vector<ConstraintOutput>& constraintOutputs) const
{
    std::vector<Point> pts = points;
    std::vector<Constraint> cons = constraints;
    // New loops are numbered above the stored ones: with stored loops 0, 1 and 4 the first new key
    // is 5.
    std::uint64_t key = 1;
    for (Constraint const& c : cons) key = std::max(key, c.loop + 1);
    auto addLoop = [&](std::vector<ON_2dPoint> const& loop) {
        if (loop.empty()) return;
        const std::size_t first = pts.size(), m = loop.size();
        for (ON_2dPoint const& p : loop) pts.push_back({p, nullptr});
        // The last point links back to the first: three points from index 10 give 10-11, 11-12 and
        // 12-10.
        for (std::size_t i = 0; i < m; ++i) cons.push_back({first + i, i + 1 < m ? first + i + 1 : first, key, 0});
        ++key;
    };
    addLoop(face.m_outerLoop);
    for (auto const& inner : face.m_innerLoops) addLoop(inner);
    for (auto const& line : polylines) {
        const std::size_t first = pts.size();
        for (ON_2dPoint const& p : line) pts.push_back({p, nullptr});
        // Polylines stay open, and one with fewer than two points adds no constraint.
        for (std::size_t i = 0; i + 1 < line.size(); ++i) cons.push_back({first + i, first + i + 1, key, 0});
        ++key;
    }
    DelaunayTriangulator t(false, false);
    if (!t.Triangulate(pts, cons)) throw std::runtime_error("cannot triangulate face");
    t.RetrieveTriangles(faces, halfEdges, vertices, constraintOutputs);
}

}  // namespace Ky::DelaunayTriangulator
