// Polygon faces back into triangles (large faces through the constrained Delaunay triangulator in their own
// plane) and containment of plane loops.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kygeometry/DelaunayTriangulator.h"
#include "kygeometry/PolygonConversion.h"

namespace Ky::Polygon {

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
using PolygonVertex = DoublyConnectedEdgeList::VertexT<PolygonTraits>;

// Shifted by one so that vertex 0 does not become a null pointer; TriangulateFace reads null as
// "not one of the face's corners".
void* CornerAttribute(std::size_t vertex)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(vertex + 1));
}

// Inverse of CornerAttribute. The caller must rule out null first, since 0 - 1 would wrap to a
// huge index.
std::size_t CornerOfAttribute(void* attribute)
{
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(attribute)) - 1;
}

// Triangles of one face of four or more corners, appended to the mesh's arrays.
void TriangulateFace(std::vector<PolygonVertex const*> const& corners, std::vector<ON_3dPoint>& vertices,
                     std::vector<TriangleIndex>& triangles)
{
    const std::size_t m = corners.size();
    ON_Plane plane;
    bool planeFound = false;
    // The leading corners may be collinear, so the third point moves on until a plane is found.
    // The first two stay fixed, and a face for which no plane is found adds no triangles.
    for (std::size_t i = 2; i < m && !planeFound; ++i)
        planeFound = plane.CreateFromPoints(corners[0]->point, corners[1]->point, corners[i]->point);
    if (!planeFound) return;

    std::vector<DelaunayTriangulator::Point> points;
    points.reserve(m);
    for (PolygonVertex const* v : corners) {
        double s = 0.0, t = 0.0;
        if (!plane.ClosestPointTo(v->point, &s, &t)) continue;
        points.push_back({ON_2dPoint(s, t), CornerAttribute(v->index)});
    }
    // Counts the projected corners, which can be fewer than m when one was skipped above. The
    // outline and its constraints are built from p for that reason.
    const std::size_t p = points.size();
    if (p < 3) return;
    // The plane of the first corners turns with the first corner; a face that is reflex there would run
    // clockwise and its inside would be dropped. Make the outline counter-clockwise in the plane as used.
    double area = 0.0;
    // Shoelace sum, twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 +
    // 0 = 2, and the reverse order gives -2.
    for (std::size_t k = 0; k < p; ++k) {
        ON_2dPoint const& a = points[k].point;
        ON_2dPoint const& b = points[(k + 1) % p].point;
        area += a.x * b.y - b.x * a.y;
    }
    if (area <= 0.0) {
        // Flip exchanges the plane's x and y axes, so the coordinates are swapped along with it.
        // Each point keeps its place in space, and PointAt below still maps added vertices
        // correctly. Doing one without the other would mirror them.
        plane.Flip();
        for (auto& point : points) std::swap(point.point.x, point.point.y);
    }
    std::vector<DelaunayTriangulator::Constraint> constraints(p);
    // Fixes every outline edge, the last one closing the ring: four corners give 0-1, 1-2, 2-3 and
    // 3-0.
    for (std::size_t j = 0; j < p; ++j) constraints[j] = {j, (j + 1) % p, 1, 0};

    DelaunayTriangulator::DelaunayTriangulator triangulator(false, false);
    if (!triangulator.Triangulate(points, constraints)) return;
    std::vector<DelaunayTriangulator::TriangleFace> faces;
    std::vector<DelaunayTriangulator::TriangleHalfEdge> halfEdges;
    std::vector<DelaunayTriangulator::TriangleVertex> outVertices;
    std::vector<DelaunayTriangulator::ConstraintOutput> outConstraints;
    triangulator.RetrieveTriangles(faces, halfEdges, outVertices, outConstraints);

    // Translates triangulator vertices to mesh indices. A vertex that carries an attribute reuses
    // its existing mesh vertex, so neighbouring faces stay joined; one without is lifted back from
    // the plane and appended to the shared array.
    std::vector<std::size_t> map(outVertices.size());
    for (std::size_t i = 0; i < outVertices.size(); ++i) {
        if (outVertices[i].attribute) {
            map[i] = CornerOfAttribute(outVertices[i].attribute);
        } else {
            map[i] = vertices.size();
            vertices.push_back(plane.PointAt(outVertices[i].point.x, outVertices[i].point.y));
        }
    }
    for (auto const& face : faces) {
        TriangleIndex t{};
        for (int k = 0; k < 3; ++k) t.index[k] = map[face.GetVertex(halfEdges, static_cast<char>(k))];
        triangles.push_back(t);
    }
}

}  // namespace

// A null polygon yields a mesh with empty arrays, not a null pointer. Three-cornered faces are
// copied directly, larger ones go through TriangulateFace, and smaller ones are dropped. Only the
// outer boundary of a face is read.
boost::intrusive_ptr<KyaMeshPrimitive> ConvertPolygon(std::shared_ptr<PolygonFactory const> polygon)
{
    boost::intrusive_ptr<KyaMeshPrimitive> mesh(new KyaMeshPrimitive());
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
    auto triangles = std::make_shared<std::vector<TriangleIndex>>();
    mesh->SetVertexArray(vertices);
    mesh->SetVertexIndexArray(triangles);
    if (!polygon) return mesh;

    vertices->reserve(polygon->vertices.size());
    // Copied in order, because the triangles refer to these points by each vertex's index, which
    // therefore has to equal its position in this list. Vertices added by TriangulateFace come
    // after them.
    for (auto const* v : polygon->vertices) vertices->push_back(v->point);
    triangles->reserve(polygon->faces.size());
    std::vector<PolygonVertex const*> corners;
    for (auto const* face : polygon->faces) {
        corners.clear();
        // The ring is walked with a do-while because it starts and ends on the same half-edge; a
        // null link also ends it.
        auto const* h = face->outer;
        if (h) do {
                corners.push_back(h->origin);
                h = h->next;
            } while (h && h != face->outer);
        if (corners.size() < 3) continue;
        if (corners.size() == 3) {
            triangles->push_back({{corners[0]->index, corners[1]->index, corners[2]->index}});
            continue;
        }
        TriangulateFace(corners, *vertices, *triangles);
    }
    return mesh;
}

// Even-odd test with a ray towards larger x. It returns true on the boundary as well as inside,
// and onBoundary tells the two apart. The tolerance here applies to plain coordinate differences,
// not to squared distances.
bool InsidePolygonUV(double const& tolerance, ON_2dPoint point, std::vector<ON_2dPoint> const& loop, int& onBoundary)
{
    onBoundary = 0;
    if (loop.empty()) return false;
    const double x = point.x, y = point.y, tol = tolerance;
    const std::size_t n = loop.size();
    ON_2dPoint prev = loop[0];
    int count = 0;
    auto boundary = [&onBoundary] {
        onBoundary = 1;
        return true;
    };
    // Runs to n inclusive so that the closing edge back to loop[0] is covered and each corner
    // serves once as prev in the corner test.
    for (std::size_t i = 1; i <= n; ++i) {
        const ON_2dPoint cur = loop[i % n];
        if (std::abs(x - prev.x) < tol && std::abs(y - prev.y) < tol) return boundary();
        const double lo = std::min(prev.y, cur.y), hi = std::max(prev.y, cur.y);
        if (y < lo || y > hi) {
            // No crossing.
        } else if (lo < y && y < hi) {
            // The whole edge lies left of the point, so the ray cannot meet it.
            if (std::max(prev.x, cur.x) < x) {
                // No crossing.
            } else if (std::abs(prev.y - cur.y) < tol && x >= std::min(prev.x, cur.x)) {
                return boundary();
            } else if (std::abs(prev.x - cur.x) < tol) {
                // A nearly vertical edge skips the interpolation: it is either within tolerance of
                // the point or, having passed the test above, counted as lying to the right.
                if (std::abs(prev.x - x) < tol) return boundary();
                ++count;
            } else {
                // Where the edge reaches height y. From (0, 0) to (4, 2) with y = 1, xi = 2, so a
                // point at x = 1 gets one crossing and a point at x = 3 none.
                const double xi = prev.x + (cur.x - prev.x) * (y - prev.y) / (cur.y - prev.y);
                if (std::abs(x - xi) < 1e-7) return boundary();
                if (xi > x) ++count;
            }
        } else if (std::abs(y - cur.y) < tol && cur.x >= x) {
            // The ray meets the corner cur. With y = 1, neighbours at heights 0 and 2 mean the
            // outline passes through and adds 1; neighbours both at 0 mean it only touches and
            // adds 2, which leaves the parity alone. Handling only the end corner of an edge
            // avoids counting the corner again from the next edge.
            const ON_2dPoint next = loop[(i + 1) % n];
            const bool between = (prev.y <= y && y <= next.y) || (next.y <= y && y <= prev.y);
            count += between ? 1 : 2;
        }
        prev = cur;
    }
    return count % 2 == 1;
}

// Judged from corners alone. The result is 2 when b has corners inside a and none outside, 3 when
// no corner of a is outside b, 5 when all corners of each lie on the other, 4 when one loop has
// corners both inside and outside the other, and 1 otherwise. It stays 0 if either loop is empty.
void JudgePolygonRelationUV(double tolerance, std::vector<ON_2dPoint> const& a, std::vector<ON_2dPoint> const& b,
                            int& relation)
{
    struct Counts {
        int on = 0, inside = 0, outside = 0;
    };
    auto classify = [tolerance](std::vector<ON_2dPoint> const& corners, std::vector<ON_2dPoint> const& loop) {
        Counts c;
        for (ON_2dPoint const& p : corners) {
            int onLoop = 0;
            const bool in = InsidePolygonUV(tolerance, p, loop, onLoop);
            // The boundary flag has to be read before the return value, which is true for boundary
            // points too.
            if (onLoop)
                ++c.on;
            else if (in)
                ++c.inside;
            else
                ++c.outside;
        }
        return c;
    };
    relation = 0;
    const Counts ofB = classify(b, a);
    if (ofB.inside > 0) {
        relation = ofB.outside > 0 ? 4 : 2;
        return;
    }
    bool bOnA = false;
    if (ofB.outside == 0) {
        // With nothing inside, outside or on the boundary, b has no corners.
        if (ofB.on == 0) return;
        bOnA = true;
    }
    if (a.empty()) return;
    const Counts ofA = classify(a, b);
    // Tested before the next case, which would also accept it and report 3.
    if (bOnA && ofA.inside == 0 && ofA.outside == 0)
        relation = 5;
    else if (ofA.outside == 0)
        relation = 3;
    else
        relation = ofA.inside > 0 ? 4 : 1;
}

}  // namespace Ky::Polygon
