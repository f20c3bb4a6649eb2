/*
 * Turns one trimmed face into a triangle mesh. Tessellate samples the trimming loops into
 * polylines on the surface's parameter plane, refines those that cross, and triangulates them as
 * closed constraint chains. The helper functions share a Triangulation, from which they fill the
 * point, normal and parameter arrays and the list of mesh vertices along each trim edge. Merging
 * of short segments and removal of degenerate triangles come afterwards, and texture coordinates
 * last. The order matters, since later steps use the vertex and triangle numbers left by earlier
 * ones.
 */
#include "kytessellation/KyaMeshFace.h"

#include <kygeometry/DelaunayTriangulator.h>
#include <kygeometry/SurfaceTree.h>
#include <kymodel/KymEdge.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymTEdge.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "TrimLoopCrossing.h"
#include "kygeometry/TessellatorFactory.h"
#include "kytessellation/MergeTable.h"

namespace Ky {

// The schema number is written to the archive with the object; VERSIONABLE_SCHEMA lets loading
// code read the stored number and handle other versions by it.
IMPLEMENT_SERIAL(KyaMeshFace, KyaMesh, VERSIONABLE_SCHEMA | 16)

namespace DT = DelaunayTriangulator;

KyaMeshFace::KyaMeshFace() = default;

// The face is kept as a plain pointer without a reference, so the caller must keep it alive until
// Tessellate has run.
KyaMeshFace::KyaMeshFace(boost::intrusive_ptr<KymFace> face, double distTole, double creaseAngle, double curveTole)
    : m_pFace(face.get()), m_dDistTole(distTole), m_dCurveTole(curveTole)
{
    SetCreaseAngle(creaseAngle);
}

KyaMeshFace::~KyaMeshFace() = default;

namespace {

// The triangulation's records with the workspace that gives their vertices points and normals.
struct Triangulation {
    Tessellator::Factory& factory;
    ON_SurfaceTreeNode const* root;
    std::vector<DT::TriangleFace> faces;
    std::vector<DT::TriangleHalfEdge> halfEdges;
    std::vector<DT::TriangleVertex> vertices;
    std::vector<DT::ConstraintOutput> outputs;

    // A half-edge stores the vertex it starts from, so its end is the start of the next half-edge
    // in the triangle.
    int Origin(std::size_t output) const { return halfEdges[outputs[output].halfEdge].vertex; }
    int Destination(std::size_t output) const { return halfEdges[halfEdges[outputs[output].halfEdge].next].vertex; }
    // The user data is the trim edge pointer that TriangulateFaceBoundary put on the constraint.
    KymTEdge* TEdgeOf(std::size_t output) const { return reinterpret_cast<KymTEdge*>(outputs[output].userData); }

    // The tessellation vertex of a triangulation vertex, made at its UV point when the triangulator added it.
    Tessellator::Vertex* VertexOf(int v)
    {
        void*& attribute = vertices[static_cast<std::size_t>(v)].attribute;
        // Boundary vertices arrive with their attribute already set. A created vertex is stored
        // back, so later calls return the same one.
        if (!attribute) attribute = factory.CreateFreeVertex(vertices[static_cast<std::size_t>(v)].point, root);
        return static_cast<Tessellator::Vertex*>(attribute);
    }
    KyaMeshPrimitive::MeshVertex Entry(int v)
    {
        KyaMeshPrimitive::MeshVertex entry;
        entry.m_nIndex = static_cast<std::size_t>(VertexOf(v)->GetPointIndex(factory));
        entry.m_dValue = -1.0;
        return entry;
    }

    // The triangles around triangulation vertex v: round its fan, and from the other side when the fan is open.
    void CollectTriangles(int v, std::vector<std::size_t>& out) const
    {
        const int h0 = vertices[static_cast<std::size_t>(v)].halfEdge;
        // A vertex without a half-edge belongs to no triangle.
        if (h0 < 0) return;
        // The step limit ends the walk even if the links do not lead back to the start.
        const std::size_t limit = halfEdges.size() + 1;
        int h = h0;
        bool open = false;
        for (std::size_t step = 0; step < limit; ++step) {
            out.push_back(static_cast<std::size_t>(halfEdges[h].face));
            // The previous half-edge ends at v, so its twin starts at v in the neighbouring
            // triangle. No twin means that the fan ends at a border.
            const int t = halfEdges[halfEdges[h].prev].twin;
            if (t < 0) {
                open = true;
                break;
            }
            h = t;
            if (h == h0) break;
        }
        if (!open) return;
        // Starts across h0, so the triangle of h0 itself is not added a second time.
        h = halfEdges[h0].twin;
        for (std::size_t step = 0; h >= 0 && step < limit; ++step) {
            out.push_back(static_cast<std::size_t>(halfEdges[h].face));
            h = halfEdges[halfEdges[h].next].twin;
        }
    }
};

// The boundary polylines of every trimming loop that gives one.
std::vector<KyaMeshFace::TrimLoopPolyline> BuildFaceBoundaryPolylines(KymFace* face, double distTole,
                                                                      const std::shared_ptr<ON_NurbsSurface>& nurbs,
                                                                      Tessellator::Factory& factory, double curveTole)
{
    std::vector<KyaMeshFace::TrimLoopPolyline> records;
    for (const auto& loop : face->GetLoops()) {
        records.emplace_back();
        records.back().loop = loop.get();
        // A loop that gives no polyline is dropped again, so the records can be fewer than the
        // loops of the face.
        if (!KyaMeshFace::BuildTrimLoopPolyline(0, distTole, face, nurbs, &factory, &records.back(), curveTole))
            records.pop_back();
    }
    return records;
}

// Two loops that come closer than their sampling can give polylines that cross where the trims do not: the
// two loops are sampled finer, down to the finest boundary tolerance. A crossing that stays is the file's own,
// and so is one reaching further than the sampling can stray from the trims (each polyline lies within its
// chord tolerance, in approximate model lengths, of its curve). False: the loops intersect.
bool SeparateCrossingTrimLoops(std::vector<KyaMeshFace::TrimLoopPolyline>& records, KymFace* face, double distTole,
                               const std::shared_ptr<ON_NurbsSurface>& nurbs, ON_SurfaceTreeNode const* root,
                               Tessellator::Factory& factory, double curveTole)
{
    double su = 0.0, sv = 0.0;  // asked for at the first crossing only: the size of a surface costs
    // Each loop has its own tolerance, so only the loops that take part in a crossing are sampled
    // finer.
    std::vector<double> tolerances(records.size(), distTole);
    for (TrimLoopCrossing crossing; FindTrimLoopCrossing(records, crossing);) {
        // Zero means not yet computed; both branches below give a positive scale.
        if (su == 0.0) {
            double width = 0.0, height = 0.0;
            const ON_Interval du = root->m_domain[0], dv = root->m_domain[1];
            const bool scaled = nurbs->GetSurfaceSize(&width, &height) && du.Length() > 0.0 && dv.Length() > 0.0;
            // Model length per unit of parameter: a width of 200 over a domain of length 2 gives
            // 100. Without a usable size the depth is measured in plain parameter units.
            su = scaled ? std::max(width, KyaMeshFace::kFinestBoundaryTolerance) / du.Length() : 1.0;
            sv = scaled ? std::max(height, KyaMeshFace::kFinestBoundaryTolerance) / dv.Length() : 1.0;
        }
        const std::size_t a = crossing.a, b = crossing.b;
        // With both loops at a tolerance of 0.1 the limit is 0.4, so a crossing 0.5 deep is
        // reported at once without refining.
        if (CrossingDepth(crossing, su, sv) > 4.0 * std::max(tolerances[a], tolerances[b])) return false;
        bool refined = false;
        for (const std::size_t r : {a, b}) {
            // For a loop that crosses itself, a equals b, and this keeps it from being refined
            // twice in one round.
            if ((r == b && a == b && refined) || tolerances[r] <= KyaMeshFace::kFinestBoundaryTolerance) continue;
            // Halving runs 0.1, 0.05, 0.025 and so on down to the finest tolerance. Since it stops
            // there, the outer loop ends too.
            tolerances[r] = std::max(0.5 * tolerances[r], KyaMeshFace::kFinestBoundaryTolerance);
            KyaMeshFace::TrimLoopPolyline finer;
            finer.loop = records[r].loop;
            // A failed attempt keeps the old polyline, but its tolerance stays halved.
            if (!KyaMeshFace::BuildTrimLoopPolyline(0, tolerances[r], face, nurbs, &factory, &finer, curveTole))
                continue;
            records[r] = std::move(finer);
            refined = true;
        }
        // Neither loop could be refined, so the same crossing would be found again forever.
        if (!refined) return false;
    }
    return true;
}

// The triangulation of the boundary polylines as closed constraint chains, keeping the outputs along the loops.
KyaMeshFace::EStatus TriangulateFaceBoundary(const std::vector<KyaMeshFace::TrimLoopPolyline>& records,
                                             Triangulation& tri)
{
    std::vector<DT::Point> points;
    std::vector<DT::Constraint> constraints;
    for (const KyaMeshFace::TrimLoopPolyline& record : records) {
        const std::size_t first = points.size();
        for (const KyaMeshFace::TrimEdgePolyline& edge : record.edges)
            for (Tessellator::Vertex* v : edge.vertices) {
                const std::size_t i = points.size();
                // The tessellation vertex goes along as the attribute of the point, which later
                // leads from the triangulation back to it.
                points.push_back({v->m_uv, v});
                constraints.push_back({i, i + 1, 1, reinterpret_cast<std::intptr_t>(edge.tedge)});
            }
        // The last constraint of a loop points one past its own points and is bent back to the
        // first. A loop of four points starting at 0 gets 0-1, 1-2, 2-3 and 3-0.
        if (!constraints.empty()) constraints.back().end = first;
    }
    {
        DT::DelaunayTriangulator triangulator(false, false);
        const bool ok = triangulator.MeshTriangulate(tri.root, &tri.factory, points, constraints);
        // Tested before the general failure, so that crossing loops are reported with their own
        // status.
        if (triangulator.IsLoopIntersected()) return KyaMeshFace::LoopIntersected;
        if (!ok) return KyaMeshFace::TriangulationFailed;
        triangulator.RetrieveTriangles(tri.faces, tri.halfEdges, tri.vertices, tri.outputs);
    }
    tri.outputs.erase(std::remove_if(tri.outputs.begin(), tri.outputs.end(),
                                     [](const DT::ConstraintOutput& o) { return o.loop == 0; }),
                      tri.outputs.end());
    return tri.outputs.empty() ? KyaMeshFace::NoBoundary : KyaMeshFace::Success;
}

// Where the chain of outputs [s, e) is walked from: the start of its first trim edge, or, for a chain along one
// trim edge, the output leaving that loop's first vertex. False: a one-edge chain without that vertex is skipped.
bool FindEdgeChainStart(const std::vector<KyaMeshFace::TrimLoopPolyline>& records, const Triangulation& tri,
                        std::size_t s, std::size_t e, std::size_t& k)
{
    // Looks for the first change of trim edge, so that no edge is cut in two by where the chain
    // happens to begin. For edges A A B B A this gives position 2, and the walk reads B B A A A.
    k = s + 1;
    while (k < e && tri.TEdgeOf(k) == tri.TEdgeOf(k - 1)) ++k;
    if (k != e) return true;
    KymTEdge* const tedge = tri.TEdgeOf(s);
    // Only a loop's first edge is compared, which is enough for a loop made of a single trim edge.
    const auto record = std::find_if(records.begin(), records.end(), [&](const KyaMeshFace::TrimLoopPolyline& r) {
        return !r.edges.empty() && r.edges.front().tedge == tedge;
    });
    if (record == records.end() || record->edges.front().vertices.empty()) return false;
    Tessellator::Vertex* const start = record->edges.front().vertices.front();
    // Boundary points keep their tessellation vertex as attribute, so comparing pointers finds the
    // start.
    for (std::size_t i = s; i < e; ++i)
        if (tri.vertices[static_cast<std::size_t>(tri.Origin(i))].attribute == start) {
            k = i;
            return true;
        }
    return false;
}

// The chain of outputs [s, e) walked from k round to k, its vertices appended to the edge list of each trim edge.
void AppendEdgeChain(Triangulation& tri, std::size_t s, std::size_t e, std::size_t k, KyaMeshFace::EdgeLists& lists)
{
    KymTEdge* current = nullptr;
    bool started = false;
    KyaMeshFace::EdgeList* list = nullptr;
    for (std::size_t step = 0; step < e - s; ++step) {
        // The walk wraps at the end of the chain: from s = 4, e = 9 and k = 7 it visits 7, 8, 4,
        // 5, 6.
        const std::size_t i = k + step < e ? k + step : s + (k + step - e);
        KymTEdge* const tedge = tri.TEdgeOf(i);
        if (!started || tedge != current) {
            started = true;
            current = tedge;
            list = nullptr;
            // Trim edges without a model edge get no list, so the keys of the lists are never
            // null.
            if (tedge && tedge->GetEdge()) {
                auto& slot = lists[tedge];
                if (!slot) slot = std::make_shared<KyaMeshFace::EdgeList>();
                list = slot.get();
            }
            // The origin is added only where a run begins, then each output adds its destination.
            // A run of n outputs gives n + 1 entries, and the vertex between two trim edges
            // appears in both their lists.
            if (list) list->push_back(tri.Entry(tri.Origin(i)));
        }
        if (list) list->push_back(tri.Entry(tri.Destination(i)));
    }
}

// Edge lists: the constraint outputs cut into closed chains, each walked from the start of a trim edge.
void BuildFaceEdgeLists(const std::vector<KyaMeshFace::TrimLoopPolyline>& records, Triangulation& tri,
                        KyaMeshFace::EdgeLists& lists)
{
    const std::size_t n = tri.outputs.size();
    for (std::size_t s = 0; s < n;) {
        // A chain ends when it returns to its first vertex, or when the next output does not start
        // where the last one ended.
        std::size_t e = s + 1;
        while (e < n && tri.Destination(e - 1) != tri.Origin(s) && tri.Origin(e) == tri.Destination(e - 1)) ++e;
        std::size_t k = 0;
        if (FindEdgeChainStart(records, tri, s, e, k)) AppendEdgeChain(tri, s, e, k, lists);
        s = e;
    }
    // Reversed only after all chains are appended, because appending follows the direction of the
    // trim.
    for (auto& [tedge, list] : lists)
        if (tedge->IsReverse3D()) list->reverse();
}

// Triangles, with per-corner normals and parameter points.
void EmitFaceTriangles(Triangulation& tri, KyaMeshPrimitive::TriangleArray& triangles,
                       std::vector<KyaMeshPrimitive::TriangleIndex>& normalCorners, KyaMeshPrimitive::PointArray2d& uvs)
{
    triangles.reserve(tri.faces.size());
    normalCorners.reserve(tri.faces.size());
    // Parameter points are not shared between triangles: corner c of triangle t is at 3 * t + c,
    // which SetFaceTextureUVs relies on.
    uvs.reserve(3 * tri.faces.size());
    for (const DT::TriangleFace& f : tri.faces) {
        const int h = f.halfEdge;
        const int corner[3] = {tri.halfEdges[h].vertex, tri.halfEdges[tri.halfEdges[h].next].vertex,
                               tri.halfEdges[tri.halfEdges[tri.halfEdges[h].next].next].vertex};
        Tessellator::Vertex* v[3] = {tri.VertexOf(corner[0]), tri.VertexOf(corner[1]), tri.VertexOf(corner[2])};
        KyaMeshPrimitive::TriangleIndex points3{}, normals3{};
        for (int c = 0; c < 3; ++c) {
            points3.index[c] = static_cast<std::size_t>(v[c]->GetPointIndex(tri.factory));
            // The normal is asked for with the other two corners, so one point can have different
            // normals in different triangles.
            normals3.index[c] =
                static_cast<std::size_t>(v[c]->GetNormalIndex(tri.factory, v[(c + 1) % 3], v[(c + 2) % 3]));
            uvs.push_back(v[c]->m_uv);
        }
        triangles.push_back(points3);
        normalCorners.push_back(normals3);
    }
}

// Incident triangles of the edge-list entries, through every triangulation vertex of their merged vertex.
void CollectEdgeListTriangles(const Triangulation& tri, MergeTable& vertexTable, std::size_t vertexCount,
                              KyaMeshFace::EdgeLists& lists)
{
    // Groups the triangulation vertices by the mesh vertex they were merged into, so an entry
    // finds the triangles of all of them.
    std::vector<std::vector<int>> buckets(vertexCount);
    for (std::size_t v = 0; v < tri.vertices.size(); ++v) {
        auto* tv = static_cast<Tessellator::Vertex*>(tri.vertices[v].attribute);
        // Vertices that no earlier step asked for have no tessellation vertex and are passed over.
        if (!tv) continue;
        const std::size_t index = vertexTable.Root(static_cast<std::size_t>(tv->GetPointIndex(tri.factory)));
        if (index < buckets.size()) buckets[index].push_back(static_cast<int>(v));
    }
    std::vector<std::size_t> collected, merged;
    for (auto& [tedge, list] : lists)
        for (KyaMeshPrimitive::MeshVertex& entry : *list) {
            if (entry.m_nIndex >= buckets.size()) continue;
            for (int v : buckets[entry.m_nIndex]) {
                collected.clear();
                tri.CollectTriangles(v, collected);
                // The first fan is taken over in walking order; only when another one joins it are
                // the numbers sorted.
                if (entry.m_indices.empty()) {
                    entry.m_indices.assign(collected.begin(), collected.end());
                    continue;
                }
                std::sort(entry.m_indices.begin(), entry.m_indices.end());
                std::sort(collected.begin(), collected.end());
                merged.clear();
                // The union needs both ranges sorted and drops triangles found twice: 4, 7 and 7,
                // 9 give 4, 7, 9.
                std::set_union(entry.m_indices.begin(), entry.m_indices.end(), collected.begin(), collected.end(),
                               std::back_inserter(merged));
                entry.m_indices.assign(merged.begin(), merged.end());
            }
        }
}

// The per-vertex merge lengths: the vertices along an edge with a finer merge length keep it. Empty: none.
std::vector<double> EdgeMergeRootLengths(const KyaMeshFace::EdgeLists& lists,
                                         const std::map<const KymEdge*, double>& mergeLengths, double shortest,
                                         std::size_t vertexCount)
{
    // Left empty until an edge with a finer length turns up, which tells the caller that one
    // length serves all vertices.
    std::vector<double> rootLengths;
    for (const auto& [tedge, list] : lists) {
        const auto limit = mergeLengths.find(tedge->GetEdge().get());
        if (limit == mergeLengths.end() || limit->second >= shortest) continue;
        if (rootLengths.empty()) rootLengths.assign(vertexCount, shortest);
        // A vertex where two such edges meet keeps the smaller length: with 0.1 in general and
        // 0.05 and 0.02 on the edges it gets 0.02. The entries must still hold the vertex numbers
        // from before merging.
        for (const KyaMeshPrimitive::MeshVertex& entry : *list)
            if (entry.m_nIndex < rootLengths.size())
                rootLengths[entry.m_nIndex] = std::min(rootLengths[entry.m_nIndex], limit->second);
    }
    return rootLengths;
}

// Texture coordinates: the parameter points scaled onto the unit square, one per triangle corner.
void SetFaceTextureUVs(KyaMeshFace& mesh, ON_SurfaceTreeNode const* root, const KyaMeshPrimitive::PointArray2d& uvs,
                       std::size_t triangleCount)
{
    const ON_Interval du = root->m_domain[0], dv = root->m_domain[1];
    // Scales a copy, so the parameter points of the mesh stay as they are.
    auto textureUV = std::make_shared<KyaMeshPrimitive::PointArray2d>(uvs);
    // In a domain from 2 to 6, a parameter of 3 becomes (3 - 2) / 4 = 0.25.
    for (ON_2dPoint& p : *textureUV)
        p = ON_2dPoint((p.x - du.Min()) / (du.Max() - du.Min()), (p.y - dv.Min()) / (dv.Max() - dv.Min()));
    auto textureIndices = std::make_shared<KyaMeshPrimitive::TriangleArray>(triangleCount);
    // Triangle 2 takes points 6, 7 and 8, so uvs must hold three points for each of the
    // triangleCount triangles, in the same order.
    for (std::size_t t = 0; t < textureIndices->size(); ++t) (*textureIndices)[t] = {{3 * t, 3 * t + 1, 3 * t + 2}};
    mesh.SetTextureUVArray(textureUV);
    mesh.SetTextureUVIndexArray(textureIndices);
}

}  // namespace

// Returns the status of the first step that fails. The arrays are attached to the mesh early, so
// after a later failure it holds whatever was filled so far.
KyaMeshFace::EStatus KyaMeshFace::Tessellate(std::shared_ptr<ON_NurbsSurface>* surfaceOut)
{
    KymFace* face = m_pFace;
    boost::intrusive_ptr<KymSurface> surfaceShape = face ? face->GetSurface() : nullptr;
    if (!surfaceShape) return NoSurface;
    std::shared_ptr<const ON_Surface> geometry = surfaceShape->GetPrimitive();
    if (!geometry) return NoSurface;
    // NurbsSurface with a null argument allocates a new surface, which the shared pointer takes
    // over. The tree below belongs to that surface.
    std::shared_ptr<ON_NurbsSurface> nurbs(geometry->NurbsSurface(nullptr, 0.0));
    if (!nurbs) return NoSurface;
    ON_SurfaceTree* tree = nurbs->SurfaceTree();
    if (!tree || !tree->Root()) return NoSurface;

    auto vertexArray = std::make_shared<VertexArray>();
    auto normalArray = std::make_shared<NormalArray>();
    auto uvArray = std::make_shared<PointArray2d>();
    auto triangleArray = std::make_shared<TriangleArray>();
    // Built from a vector of triangle indices to select that alternative of the variant; the
    // boost::get below would throw on another one.
    auto normalIndexArray = std::make_shared<IndexArray>(std::vector<TriangleIndex>());
    SetVertexArray(vertexArray);
    SetNormalArray(normalArray);
    SetUVArray(uvArray);
    SetVertexIndexArray(triangleArray);
    SetNormalIndexArray(normalIndexArray);

    // The factory writes points and normals through plain pointers into these two arrays, which
    // the shared pointers here keep alive.
    Tessellator::Factory factory(GetCreaseAngle(), *nurbs, vertexArray.get(), normalArray.get());
    CreateSurfaceTree(m_dDistTole, *nurbs, &factory);
    // Handed out before the boundary is examined, so the caller receives the surface even when a
    // later step fails.
    if (surfaceOut) *surfaceOut = nurbs;
    // Read after CreateSurfaceTree, so that it belongs to the tree as it stands now.
    ON_SurfaceTreeNode const* root = tree->Root();

    std::vector<TrimLoopPolyline> records = BuildFaceBoundaryPolylines(face, m_dDistTole, nurbs, factory, m_dCurveTole);
    if (records.empty()) return NoBoundary;
    if (!SeparateCrossingTrimLoops(records, face, m_dDistTole, nurbs, root, factory, m_dCurveTole))
        return LoopIntersected;

    Triangulation tri{factory, root, {}, {}, {}, {}};
    if (const EStatus status = TriangulateFaceBoundary(records, tri); status != Success) return status;
    BuildFaceEdgeLists(records, tri, m_edgeLists);
    EmitFaceTriangles(tri, *triangleArray, boost::get<std::vector<TriangleIndex>>(*normalIndexArray), *uvArray);

    MergeTable vertexTable, normalTable;
    // Sized only now that the triangles have been emitted, since making vertices and normals for
    // them can lengthen both arrays.
    vertexTable.Resize(vertexArray->size());
    normalTable.Resize(normalArray->size());
    const double shortest = GetShortSegmentLength();
    std::vector<double> rootLengths =
        EdgeMergeRootLengths(m_edgeLists, m_edgeMergeLengths, shortest, vertexArray->size());
    CreateShortSegmentMergeTable(shortest, vertexTable, normalTable, rootLengths.empty() ? nullptr : &rootLengths);
    ApplyMergeTable(vertexTable, normalTable);
    // Runs after the merge, because it looks up each vertex under the root it was merged into.
    CollectEdgeListTriangles(tri, vertexTable, vertexArray->size(), m_edgeLists);

    if (!RemoveDegenerateMesh()) return DegenerateRemovalFailed;
    // Comes last so that the texture arrays match the triangles left after the removal.
    if (surfaceShape->GetTexture()) SetFaceTextureUVs(*this, root, *uvArray, triangleArray->size());
    return Success;
}

}  // namespace Ky
