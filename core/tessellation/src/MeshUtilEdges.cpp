// Edge classes, separation of single-precision coincident vertices and direct surface meshes.
#include <cmath>
#include <memory>
#include <stdexcept>

#include "MeshToolsParallel.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"
#include "kymodel/KymMesh.h"
#include "kytessellation/KyaMeshEdgeTable.h"
#include "kytessellation/MeshUtil.h"
#include "ppl.h"

namespace Ky::MeshUtil {

// Classifies edges by how many triangles share them. The table keeps edges with equal keys side by
// side, so the length of a run decides: one triangle gives a free edge, two a candidate for sharp,
// three or more a multiple edge. A two-triangle edge that is smooth enough goes into none of the
// lists. The lists are appended to, not cleared.
void GetSharpFreeMultiEdges(boost::intrusive_ptr<const KyaMesh> mesh, double degrees, EdgePairs& sharp, EdgePairs& free,
                            EdgePairs& multiple)
{
    const KyaMeshEdgeTable table(mesh);
    const auto& sorted = table.GetSortedEdges();
    if (sorted.empty()) return;
    const auto triangles = mesh->GetVertexIndexArray();
    std::vector<ON_3dVector> normals;
    // Above any cosine, so with negative degrees each two-triangle edge counts as sharp and no
    // normals are computed.
    double threshold = 1.1;
    if (degrees >= 0.0) {
        // An edge is smooth when the cosine between its normals exceeds this. For 30 degrees the
        // threshold is about 0.866: normals 20 degrees apart give 0.94 and are smooth, normals 40
        // degrees apart give 0.77 and are sharp.
        threshold = std::cos(degrees * 3.141592653589793 / 180.0);
        const auto& tri = *triangles;
        normals.resize(tri.size());
        const auto normalIndex = mesh->GetNormalIndexArray();
        const auto* perTriangle = normalIndex ? boost::get<std::vector<std::size_t>>(normalIndex.get()) : nullptr;
        const auto storedNormals = mesh->GetNormalArray();
        const auto vertexArray = mesh->GetVertexArray();
        // Indices are checked before the parallel loop: nothing is computed from a mesh that does not hold together.
        if (perTriangle) {
            // A missing normal array counts as size zero, so the first index throws. The throw has
            // to happen here because an exception must not leave an OpenMP region.
            const std::size_t size = storedNormals ? storedNormals->size() : 0;
            if (perTriangle->size() < tri.size()) throw std::out_of_range("normal index array shorter than triangles");
            for (std::size_t i = 0; i < tri.size(); ++i)
                if ((*perTriangle)[i] >= size) throw std::out_of_range("normal index outside the normal array");
        } else {
            const std::size_t size = vertexArray ? vertexArray->size() : 0;
            for (const auto& t : tri)
                for (std::size_t c : t.index)
                    if (c >= size) throw std::out_of_range("triangle corner outside the vertex array");
        }
        const std::int64_t n = std::int64_t(tri.size());
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), kMeshToolsParallelMinimum + 1))
        for (std::int64_t i = 0; i < n; ++i) {
            ON_3dVector v;
            if (perTriangle) {
                v = (*storedNormals)[(*perTriangle)[i]];
            } else {
                const auto& p = *vertexArray;
                const ON_3dPoint p0 = p[tri[i].index[0]], p1 = p[tri[i].index[1]], p2 = p[tri[i].index[2]];
                // The normal follows the corner order. A triangle without area gives a zero
                // vector, which Unitize leaves at zero; its dot products are then 0, and its
                // two-triangle edges are sharp for angles up to 90 degrees.
                v = ON_CrossProduct(p1 - p0, p2 - p1);
            }
            v.Unitize();
            normals[i] = v;
        }
    }
    // Walks run by run: keys 5 5 7 9 9 9 give a pair, a free edge and a multiple edge, with k at
    // 0, 2 and 3.
    for (std::size_t k = 0; k < sorted.size();) {
        std::size_t end = k + 1;
        while (end < sorted.size() && sorted[end]->m_key == sorted[k]->m_key) ++end;
        const auto pair = std::make_pair(std::size_t(sorted[k]->GetVertexS()), std::size_t(sorted[k]->GetVertexL()));
        const std::size_t run = end - k;
        if (run == 1) {
            free.push_back(pair);
        } else if (run == 2) {
            // The first test must come first, as normals is empty when the threshold is 1.1. The
            // negated comparison also sends a NaN dot product to sharp.
            if (threshold > 1.0 ||
                !(ON_DotProduct(normals[sorted[k]->GetTriangle()], normals[sorted[k + 1]->GetTriangle()]) > threshold))
                sharp.push_back(pair);
        } else {
            multiple.push_back(pair);
        }
        k = end;
    }
}

namespace {

// A vertex rounded to single precision, with its place in the vertex array so that it can be found
// again after sorting.
struct FloatEntry {
    ON_3fPoint point;
    std::size_t index;
};

bool SamePoint(ON_3fPoint const& a, ON_3fPoint const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// Moves vertices that become equal when rounded to float, so that they differ in single precision
// too. Sorting brings equal points together; in each run of equal points the last one stays and
// the others may step to a neighbouring float. Comparisons use the values rounded before any move.
void SeparateFloatDegenVertex(boost::intrusive_ptr<KymMesh> mesh)
{
    if (!mesh) return;
    const auto primitive = mesh->GetModifiablePrimitive();
    if (!primitive) return;
    const auto vertices = primitive->GetModifiableVertexArray();
    if (!vertices || vertices->size() < 2) return;
    auto& V = *vertices;
    std::vector<FloatEntry> entries(V.size());
    const std::int64_t n = std::int64_t(V.size());
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), kMeshToolsParallelMinimum + 1))
    for (std::int64_t i = 0; i < n; ++i)
        entries[i] = {ON_3fPoint(float(V[i].x), float(V[i].y), float(V[i].z)), std::size_t(i)};
    concurrency::parallel_buffered_sort(entries.begin(), entries.end(), [](FloatEntry const& a, FloatEntry const& b) {
        // The index as last key makes the order total, so which vertex of a run stays does not
        // depend on how the parallel sort splits its work.
        if (a.point.x != b.point.x) return a.point.x < b.point.x;
        if (a.point.y != b.point.y) return a.point.y < b.point.y;
        if (a.point.z != b.point.z) return a.point.z < b.point.z;
        return a.index < b.index;
    });
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), kMeshToolsParallelMinimum + 1))
    // Safe to share among threads: entries is only read here, and each iteration writes the one
    // vertex named by its own index.
    for (std::int64_t i = 0; i < n - 1; ++i) {
        if (!SamePoint(entries[i].point, entries[i + 1].point)) continue;
        ON_3dPoint& v = V[entries[i].index];
        const ON_3fPoint& f = entries[i].point;
        // What rounding took away from the vertex, as a direction. A vertex that is exactly a
        // float point has a zero vector here, fails the test on each axis and stays.
        ON_3dVector d = v - ON_3dPoint(double(f.x), double(f.y), double(f.z));
        d.Unitize();
        for (int axis = 0; axis < 3; ++axis) {
            // A unit vector has at least one component of 0.577 or more, so a nonzero direction
            // moves at least one axis. A direction of (0.8, 0.6, 0) moves x and y and leaves z.
            if (std::fabs(d[axis]) < 0.5) continue;
            const float towards = d[axis] < 0.0 ? -INFINITY : INFINITY;
            // Steps to the next float on the side where the exact value lay: 1.00000003 rounds to
            // 1.0 and becomes about 1.00000012.
            v[axis] = double(std::nextafter(f[axis], towards));
        }
    }
}

namespace {

// Gathers the leaves depth first, the first child before the second, which fixes the order of the
// triangles built from them. Leaves without a cell are left out.
void CollectLeaves(ON_SurfaceTreeNode const* node, std::vector<ON_SurfaceTreeNode const*>& leaves)
{
    if (!node) return;
    if (node->IsLeaf()) {
        if (node->m_cell) leaves.push_back(node);
        return;
    }
    CollectLeaves(node->m_down[0], leaves);
    CollectLeaves(node->m_down[1], leaves);
}

}  // namespace

// Meshes a surface through its NURBS form: the factory drives the subdivision into a surface tree,
// and each leaf with both boundaries gives two triangles. The mesh is written only after
// everything has succeeded, so a false return leaves it as it was.
bool SetDataAsSurface(boost::intrusive_ptr<KyaMeshPrimitive> mesh, ON_Surface const& surface, double angleTolerance,
                      double distanceTolerance)
{
    if (!mesh) return false;
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
    auto normals = std::make_shared<std::vector<ON_3dVector>>();
    auto uvs = std::make_shared<std::vector<ON_2dPoint>>();
    auto triangles = std::make_shared<KyaMeshPrimitive::TriangleArray>();
    std::vector<KyaMeshPrimitive::TriangleIndex> normalTriples;
    const std::unique_ptr<ON_NurbsSurface> nurbs(surface.NurbsSurface(nullptr, 0.0));
    if (!nurbs) return false;
    {
        // The factory works on the vertex and normal arrays through plain pointers. The block ends
        // its life before these arrays are handed to the mesh.
        Tessellator::Factory factory(angleTolerance, *nurbs, vertices.get(), normals.get());
        if (!CreateSurfaceTree(distanceTolerance, *nurbs, &factory)) return false;
        ON_SurfaceTree const* tree = nurbs->SurfaceTree();
        if (!tree) return false;
        std::vector<ON_SurfaceTreeNode const*> leaves;
        CollectLeaves(tree->Root(), leaves);
        const auto index = [&factory](Tessellator::Vertex* v) { return std::size_t(v->GetPointIndex(factory)); };
        const auto normal = [&factory](Tessellator::Vertex* v, Tessellator::Vertex* next, Tessellator::Vertex* prev) {
            return std::size_t(v->GetNormalIndex(factory, next, prev));
        };
        for (ON_SurfaceTreeNode const* leaf : leaves) {
            Tessellator::Cell const* cell = Tessellator::CellOf(leaf);
            Tessellator::Boundary const* low = cell->Side(0, 0);
            Tessellator::Boundary const* high = cell->Side(0, 1);
            if (!low || !high) continue;
            Tessellator::Vertex *A = low->m_start, *B = low->m_end, *C = high->m_start, *D = high->m_end;
            const std::size_t b1 = index(B), c1 = index(C), a1 = index(A);
            // The cell is split along B-C into A-C-B and C-D-B. The shared edge runs from C to B
            // in the first and from B to C in the second, so both triangles have the same
            // orientation.
            triangles->push_back({{a1, c1, b1}});
            // Each normal is asked for with the corners that follow and precede it in this
            // triangle; for B in A-C-B these are A and C. The triple keeps the triangle's corner
            // order.
            const std::size_t nb1 = normal(B, A, C), nc1 = normal(C, B, A), na1 = normal(A, C, B);
            normalTriples.push_back({{na1, nc1, nb1}});
            const std::size_t b2 = index(B), d2 = index(D), c2 = index(C);
            triangles->push_back({{c2, d2, b2}});
            const std::size_t nb2 = normal(B, C, D), nd2 = normal(D, B, C), nc2 = normal(C, D, B);
            normalTriples.push_back({{nc2, nd2, nb2}});
            // Parameters are stored under the vertex index, so the array has to reach the highest
            // one: corners 4, 5, 9 and 7 need size 10.
            const std::size_t top = std::max({a1, b2, c2, d2}) + 1;
            if (uvs->size() < top) uvs->resize(top);
            (*uvs)[a1] = A->m_uv, (*uvs)[b2] = B->m_uv, (*uvs)[c2] = C->m_uv, (*uvs)[d2] = D->m_uv;
        }
    }
    mesh->SetCreaseAngle(angleTolerance);
    mesh->SetVertexArray(vertices);
    mesh->SetNormalArray(normals);
    mesh->SetUVArray(uvs);
    mesh->SetVertexIndexArray(triangles);
    mesh->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::move(normalTriples)));
    return true;
}

// Meshes the sphere's NURBS form with SetDataAsSurface. The angle tolerance is fixed here, the
// caller chooses only the distance tolerance, and a failed conversion returns before the mesh is
// touched.
bool SetDataAsSphere(boost::intrusive_ptr<KyaMeshPrimitive> mesh, ON_3dPoint const& center, double radius,
                     double distanceTolerance)
{
    const ON_Sphere sphere(center, radius);
    ON_NurbsSurface nurbs;
    if (!sphere.GetNurbForm(nurbs)) return false;
    return SetDataAsSurface(std::move(mesh), nurbs, 0.03490658503988659, distanceTolerance);
}

}  // namespace Ky::MeshUtil
