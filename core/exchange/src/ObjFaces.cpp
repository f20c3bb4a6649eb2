// OBJ faces into triangles: fans for three and four corners, a constrained triangulation in the face's plane for
// more.
#include "ObjFaces.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "kyfoundation/ParallelPolicy.h"
#include "kygeometry/DelaunayTriangulator.h"

namespace Ky::ObjFaces {

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

// An added point's vertex index until the points are appended: its number within the worker, flagged.
constexpr std::size_t kAddedFlag = std::size_t(1) << 63;

// One thread's output. Flagged indices in triangles count into added, so both must come from the
// same worker and stay together until the flags are resolved.
struct Worker {
    Triangles triangles;
    std::vector<ON_3dPoint> added;
};

// Also rejects the -1 that an absent reference resolves to, so callers need no separate test for
// missing ones.
bool Valid(std::int32_t index, std::int32_t count)
{
    return index >= 0 && index < count;
}

// Appends one fan triangle's three triangles as far as their references allow.
void AppendTriangle(const Corner& a, const Corner& b, const Corner& c, const Face& face, bool checkVertices,
                    Triangles& out)
{
    const Corner* k[3] = {&a, &b, &c};
    if (checkVertices)
        for (const Corner* corner : k)
            if (!Valid(corner->ref[0], face.counts[0])) return;
    out.vertex.push_back(
        {{static_cast<size_t>(a.ref[0]), static_cast<size_t>(b.ref[0]), static_cast<size_t>(c.ref[0])}});
    // Once a list has fallen behind the vertex triangles it stays behind: the mesh then loses that kind.
    KyaMeshPrimitive::TriangleArray* lists[2] = {&out.uv, &out.normal};
    // The vertex triangle is already in, so a list that has kept up is exactly one shorter: with 5
    // vertex triangles, a uv list of 4 may grow and one of 3 is skipped.
    for (int kind = 1; kind <= 2; ++kind) {
        auto& list = *lists[kind - 1];
        if (list.size() + 1 != out.vertex.size()) continue;
        bool ok = true;
        for (const Corner* corner : k) ok = ok && Valid(corner->ref[kind], face.counts[kind]);
        if (ok)
            list.push_back({{static_cast<size_t>(a.ref[kind]), static_cast<size_t>(b.ref[kind]),
                             static_cast<size_t>(c.ref[kind])}});
    }
}

// Projects the corners onto a plane, triangulates them there with the outline as constraints and
// maps the result back to corners. A bad vertex reference, corners all on one line or a failed
// triangulation leaves the worker untouched, so the face yields no triangles.
void TriangulatePolygon(const Corner* corners, std::size_t n, const Face& face, const std::vector<ON_3dPoint>& vertices,
                        Worker& worker)
{
    for (std::size_t k = 0; k < n; ++k)
        if (!Valid(corners[k].ref[0], static_cast<std::int32_t>(vertices.size()))) return;
    auto at = [&](std::size_t k) { return vertices[static_cast<size_t>(corners[k].ref[0])]; };

    ON_Plane plane;
    bool found = false;
    // The leading corners may lie on one straight edge, so triples are tried until one spans a
    // plane: if 0, 1, 2 are collinear, 0, 1, 3 comes next.
    for (std::size_t i = 0; i < n && !found; ++i)
        for (std::size_t j = i + 1; j < n && !found; ++j)
            for (std::size_t k = j + 1; k < n && !found; ++k) {
                const ON_Line line(at(i), at(j));
                if (line.DistanceTo(at(k)) > 1e-12 && plane.CreateFromPoints(at(i), at(j), at(k))) found = true;
            }
    if (!found) return;

    std::vector<DelaunayTriangulator::Point> points(n);
    double area = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        double s = 0.0, t = 0.0;
        plane.ClosestPointTo(at(k), &s, &t);
        // The corner number travels as the attribute, shifted by one so that corner 0 is not a
        // null pointer.
        points[k] = {ON_2dPoint(s, t), reinterpret_cast<void*>(static_cast<std::uintptr_t>(k + 1))};
    }
    for (std::size_t k = 0; k < n; ++k) {
        const ON_2dPoint& p = points[k].point;
        const ON_2dPoint& q = points[(k + 1) % n].point;
        // Sums to twice the signed area: the unit square taken counter-clockwise gives 2,
        // clockwise -2.
        area += p.x * q.y - q.x * p.y;
    }
    // Makes the outline run counter-clockwise in plane coordinates. Flip exchanges the plane's
    // axes, so each point's coordinates are exchanged too: (2, 5) becomes (5, 2) and is still the
    // same point in space. Doing only one of the two would misplace the added points, which go
    // back through this plane.
    if (area / 2.0 <= 0.0) {
        plane.Flip();
        for (auto& p : points) std::swap(p.point.x, p.point.y);
    }
    std::vector<DelaunayTriangulator::Constraint> constraints(n);
    // Each corner is tied to the next and the last to the first; with five corners the closing
    // edge is 4 to 0.
    for (std::size_t k = 0; k < n; ++k) constraints[k] = {k, (k + 1) % n, 1, 0};

    DelaunayTriangulator::DelaunayTriangulator triangulator(false, false);
    // Insertion in corner order: the same face gives the same triangles on every run.
    triangulator.DontShufflePointOrder();
    if (!triangulator.Triangulate(points, constraints)) return;
    std::vector<DelaunayTriangulator::TriangleFace> faces;
    std::vector<DelaunayTriangulator::TriangleHalfEdge> halfEdges;
    std::vector<DelaunayTriangulator::TriangleVertex> tvertices;
    std::vector<DelaunayTriangulator::ConstraintOutput> outputs;
    triangulator.RetrieveTriangles(faces, halfEdges, tvertices, outputs);

    // Corners of the face and of the points the triangulator added, which have no other references.
    std::vector<Corner> local(corners, corners + n);
    std::vector<std::size_t> vertexOf(n);
    for (std::size_t k = 0; k < n; ++k) vertexOf[k] = static_cast<size_t>(corners[k].ref[0]);
    std::vector<std::size_t> cornerOf(tvertices.size());
    for (std::size_t i = 0; i < tvertices.size(); ++i) {
        const auto id = reinterpret_cast<std::uintptr_t>(tvertices[i].attribute);
        // Corners are recognised by attribute, not by position in the output. Anything outside 1
        // to n is treated as an added point.
        if (id >= 1 && id <= n) {
            cornerOf[i] = id - 1;
            continue;
        }
        worker.added.push_back(plane.PointAt(tvertices[i].point.x, tvertices[i].point.y));
        // local and vertexOf grow in step, so one corner number serves both: in a five-cornered
        // face the first added point becomes corner 5.
        cornerOf[i] = local.size();
        // The -1 entries fail Valid, so a triangle touching an added point gets no uv or normal
        // triangle and both lists fall behind from there. The 0 is never used as a vertex;
        // vertexOf holds that index.
        local.push_back({{0, -1, -1}});
        // The number counts over all of this worker's faces, not just this one.
        vertexOf.push_back(kAddedFlag | (worker.added.size() - 1));
    }
    auto& out = worker.triangles;
    for (const auto& f : faces) {
        std::size_t c[3];
        for (int k = 0; k < 3; ++k) c[k] = cornerOf[static_cast<size_t>(f.GetVertex(halfEdges, static_cast<char>(k)))];
        out.vertex.push_back({{vertexOf[c[0]], vertexOf[c[1]], vertexOf[c[2]]}});
        KyaMeshPrimitive::TriangleArray* lists[2] = {&out.uv, &out.normal};
        for (int kind = 1; kind <= 2; ++kind) {
            auto& list = *lists[kind - 1];
            if (list.size() + 1 != out.vertex.size()) continue;
            bool ok = true;
            for (std::size_t corner : c) ok = ok && Valid(local[corner].ref[kind], face.counts[kind]);
            if (ok)
                list.push_back({{static_cast<size_t>(local[c[0]].ref[kind]), static_cast<size_t>(local[c[1]].ref[kind]),
                                 static_cast<size_t>(local[c[2]].ref[kind])}});
        }
    }
}

// Resolves the face's references, then triangulates it. This must run once per face: a second pass
// would turn a resolved 0 into -1. Faces handled by different threads must not share corners,
// since these are rewritten without a lock.
void TriangulateFace(const Face& face, std::vector<Corner>& corners, const std::vector<ON_3dPoint>& vertices,
                     Worker& worker)
{
    Corner* c = corners.data() + face.first;
    const std::size_t n = face.count;
    for (std::size_t k = 0; k < n; ++k)
        for (int kind = 0; kind < 3; ++kind) {
            std::int32_t& r = c[k].ref[kind];
            // From 1-based to 0-based, with negatives counting back from the face line: with 8
            // vertices read, 3 becomes 2 and -1 becomes 7. Absent gives -1, and a negative
            // reaching too far back stays negative, so Valid rejects both.
            r = r > 0 ? r - 1 : r < 0 ? r + face.counts[kind] : -1;
        }
    if (n < 3) return;
    if (n > 4) {
        TriangulatePolygon(c, n, face, vertices, worker);
        return;
    }
    Corner fan[4];
    std::copy(c, c + n, fan);
    if (n == 4) {
        bool valid = true;
        for (std::size_t k = 0; k < 4; ++k) valid = valid && Valid(c[k].ref[0], face.counts[0]);
        // QuadApex needs all four positions. With a bad reference the written order stays, and a
        // triangle that avoids the bad corner is still appended.
        if (valid) {
            const ON_3dPoint p[4] = {
                vertices[static_cast<size_t>(c[0].ref[0])], vertices[static_cast<size_t>(c[1].ref[0])],
                vertices[static_cast<size_t>(c[2].ref[0])], vertices[static_cast<size_t>(c[3].ref[0])]};
            const int apex = QuadApex(p);
            // Rotating keeps the winding: apex 2 gives the order 2, 3, 0, 1 and the triangles 2,
            // 3, 0 and 2, 0, 1.
            for (int k = 0; k < 4; ++k) fan[k] = c[(apex + k) % 4];
        }
    }
    AppendTriangle(fan[0], fan[1], fan[2], face, true, worker.triangles);
    if (n == 4) AppendTriangle(fan[0], fan[2], fan[3], face, true, worker.triangles);
}

}  // namespace

int QuadApex(const ON_3dPoint p[4])
{
    int apex = 0;
    double best = 0.0;
    for (int j = 0; j < 4; ++j) {
        // The sides j -> j+1 and j+3 -> j touch corner j; the other two do not.
        const int e1 = (j + 1) % 4, e2 = (j + 2) % 4;
        const double d1 = ON_Line(p[e1], p[(e1 + 1) % 4]).DistanceTo(p[j]);
        const double d2 = ON_Line(p[e2], p[(e2 + 1) % 4]).DistanceTo(p[j]);
        const double kept = std::min(d1, d2);
        // Strictly greater, so ties go to the lowest corner: a square is fanned from 0, as is a
        // quadrilateral whose distances are all zero.
        if (kept > best) {
            best = kept;
            apex = j;
        }
    }
    return apex;
}

void Triangulate(const std::vector<Face>& faces, std::size_t begin, std::size_t end, std::vector<Corner>& corners,
                 std::vector<ON_3dPoint>& vertices, Triangles& out)
{
    const std::size_t count = end > begin ? end - begin : 0;
    const int threads =
        std::max(1, std::min<int>(omp_get_max_threads(), static_cast<int>(std::max<std::size_t>(count / 64, 1))));
    std::vector<Worker> workers(static_cast<size_t>(threads));
    // Rounded up, with the ends clamped below: 1000 faces on 15 threads make runs of 67, the last
    // one 938 to 1000. Runs follow thread order, so joining the workers in order restores face
    // order.
    const std::size_t chunk = (count + threads - 1) / threads;
#pragma omp parallel for schedule(static, 1) \
    num_threads(threads) if (Ky::Parallel::Worth(count, Ky::Parallel::kHeavyUnits))
    for (int t = 0; t < threads; ++t) {
        const std::size_t from = begin + std::min(count, static_cast<size_t>(t) * chunk);
        const std::size_t to = begin + std::min(count, static_cast<size_t>(t + 1) * chunk);
        std::size_t expected = 0;
        // A polygon of n corners gives n - 2 triangles; added points can raise that, so this is a
        // reservation and not a limit.
        for (std::size_t f = from; f < to; ++f) expected += faces[f].count > 2 ? faces[f].count - 2 : 0;
        // Each thread fills a worker of its own and hands it over at the end: neighbouring workers share cache lines.
        Worker worker;
        worker.triangles.vertex.reserve(expected);
        worker.triangles.uv.reserve(expected);
        worker.triangles.normal.reserve(expected);
        for (std::size_t f = from; f < to; ++f) TriangulateFace(faces[f], corners, vertices, worker);
        workers[static_cast<size_t>(t)] = std::move(worker);
    }
    // Added points take their indices in face order, after the file's vertices.
    std::size_t next = vertices.size();
    // With 100 vertices and two points added by the first worker, those become 100 and 101 and the
    // second worker's start at 102. Appending waits until the parallel loop is over because the
    // threads read vertices, which may reallocate here.
    for (auto& worker : workers) {
        const std::size_t base = next;
        for (auto& tri : worker.triangles.vertex)
            for (auto& i : tri.index)
                if (i & kAddedFlag) i = base + (i & ~kAddedFlag);
        vertices.insert(vertices.end(), worker.added.begin(), worker.added.end());
        next += worker.added.size();
    }
    // Moving replaces the contents of out, so it is allowed only when there is nothing to keep;
    // otherwise the new triangles are appended.
    if (workers.size() == 1 && out.vertex.empty() && out.uv.empty() && out.normal.empty()) {
        out = std::move(workers.front().triangles);
        return;
    }
    std::size_t total[3] = {0, 0, 0};
    for (const auto& w : workers) {
        total[0] += w.triangles.vertex.size();
        total[1] += w.triangles.uv.size();
        total[2] += w.triangles.normal.size();
    }
    out.vertex.reserve(out.vertex.size() + total[0]);
    out.uv.reserve(out.uv.size() + total[1]);
    out.normal.reserve(out.normal.size() + total[2]);
    // A uv or normal list that fell behind in one worker leaves the joined list short as well, and
    // its later entries no longer line up with the vertex triangles.
    for (const auto& w : workers) {
        out.vertex.insert(out.vertex.end(), w.triangles.vertex.begin(), w.triangles.vertex.end());
        out.uv.insert(out.uv.end(), w.triangles.uv.begin(), w.triangles.uv.end());
        out.normal.insert(out.normal.end(), w.triangles.normal.begin(), w.triangles.normal.end());
    }
}

}  // namespace Ky::ObjFaces
