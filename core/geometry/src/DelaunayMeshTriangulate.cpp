/*
 * Triangulates over an existing surface tree. MeshTriangulate lays out the tessellation's vertices
 * followed by the input points, turns each leaf cell into two triangles, stitches neighbouring
 * cells along their shared boundaries, and then inserts the points and, last, the constraints. The
 * boundaries carry state between cells: the first cell to reach an undivided piece leaves its
 * half-edge there and the next one pairs with it. The two triangle nodes stored on each cell are
 * where point insertion later starts.
 */
#include <stdexcept>

#include "kygeometry/DelaunayTriangulator.h"
#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorBoundary.h"
#include "kygeometry/TessellatorCell.h"
#include "kygeometry/TessellatorFactory.h"
#include "kygeometry/TessellatorVertex.h"

namespace Ky::DelaunayTriangulator {

namespace {

HalfEdgeT* NewSide(Factory& factory, VertexT* origin, std::int32_t id)
{
    HalfEdgeT* h = factory.CreateHalfEdge();
    DoublyConnectedEdgeList::SetOriginVertex(h, origin);
    factory.SetConstraintId(h, id);
    return h;
}

// Closes the three half-edges into a ring in the order given, so each must start where the one
// before it ends; h0 becomes the face's first edge.
void Link(FaceT* face, HalfEdgeT* h0, HalfEdgeT* h1, HalfEdgeT* h2)
{
    HalfEdgeT* h[3] = {h0, h1, h2};
    for (int i = 0; i < 3; ++i) {
        h[i]->next = h[(i + 1) % 3];
        h[i]->face = face;
    }
    face->edge = h0;
}

}  // namespace

namespace {

void ClearSide(Tessellator::Boundary* side)
{
    // Recurses into child 0 and loops along child 1, so the call depth grows only with first
    // children. A null side ends it at once.
    for (; side; side = side->m_children[1]) {
        SetSideHalfEdge(*side, nullptr);
        ClearSide(side->m_children[0]);
    }
}

// Half-edges left in the sides by an earlier run over the same workspace would be stitched to.
void ClearSides(ON_SurfaceTreeNode const* node)
{
    std::vector<ON_SurfaceTreeNode const*> stack{node};
    while (!stack.empty()) {
        ON_SurfaceTreeNode const* n = stack.back();
        stack.pop_back();
        for (ON_SurfaceTreeNode const* child : n->m_down)
            if (child) stack.push_back(child);
        if (Tessellator::Cell* cell = Tessellator::CellOf(n))
            for (Tessellator::Boundary* side : cell->m_boundaries) ClearSide(side);
    }
}

}  // namespace

bool DelaunayTriangulator::MeshTriangulate(ON_SurfaceTreeNode const* root, Tessellator::Factory const* tessellation,
                                           std::vector<Point> const& input,
                                           std::vector<Constraint> const& constraintInput)
{
    // Failures further down are thrown and end here as false, which can leave the structure partly
    // built.
    try {
        Reset(input, constraintInput);
        if (constraints.size() < 3 || !root || !tessellation) return false;
        const std::size_t base = tessellation->m_vertices.size();
        VertexT* block = factory.CreateVertices(base + points.size());
        // TriangulateLeafPatch looks vertices up by m_index, so vertex i of the tessellation has
        // to keep position i.
        for (std::size_t i = 0; i < base; ++i) {
            block[i].point = tessellation->m_vertices[i]->m_uv;
            block[i].attribute = tessellation->m_vertices[i];
        }
        ClearSides(root);
        TriangulateLeafPatch(root);
        const std::vector<std::size_t> order = InsertionOrder(true);
        for (std::size_t i = 0; i < points.size(); ++i) {
            block[base + i].point = points[i].point;
            block[base + i].attribute = points[i].attribute;
        }
        // The order changes only when a point goes in, not its slot: point i stays at base + i,
        // where constraints expect it. With base 100, a constraint from 2 to 3 joins vertices 102
        // and 103.
        for (std::size_t i : order) InsertPointForPatch(&block[base + i], root);
        for (std::size_t k = 0; k < constraints.size(); ++k) InsertConstraint(k, base);
        return true;
    } catch (...) {
        return false;
    }
}

void DelaunayTriangulator::TriangulateLeafPatch(ON_SurfaceTreeNode const* node)
{
    // Depth first, child 0 before child 1, without recursion.
    std::vector<ON_SurfaceTreeNode const*> stack{node};
    while (!stack.empty()) {
        ON_SurfaceTreeNode const* n = stack.back();
        stack.pop_back();
        if (n->m_down[0] || n->m_down[1]) {
            if (n->m_down[1]) stack.push_back(n->m_down[1]);
            if (n->m_down[0]) stack.push_back(n->m_down[0]);
            continue;
        }
        Tessellator::Cell* cell = Tessellator::CellOf(n);
        if (!cell) throw std::runtime_error("invalid surface tree leaf");
        Tessellator::Boundary* const* sides = cell->m_boundaries;
        for (int i = 0; i < 4; ++i)
            if (!sides[i]) throw std::runtime_error("invalid surface tree leaf");
        auto vertexOf = [&](Tessellator::Vertex const* t) {
            if (!t || t->m_index >= factory.vertices.size()) throw std::runtime_error("invalid surface tree leaf");
            return factory.vertices[t->m_index];
        };
        // Side 0 runs A to B and side 1 C to D; side 2 joins A to C and side 3 B to D. The
        // diagonal BC cuts the cell into the rings A-C-B and D-B-C, which turn the same way, as
        // the opposed twins cb and bc need.
        VertexT* A = vertexOf(sides[0]->m_start);
        VertexT* B = vertexOf(sides[0]->m_end);
        VertexT* C = vertexOf(sides[1]->m_start);
        VertexT* D = vertexOf(sides[1]->m_end);
        HalfEdgeT* ac = NewSide(factory, A, kFixedEdge);
        // The diagonal gets id 0, while the four outer sides are marked as fixed.
        HalfEdgeT* cb = NewSide(factory, C, 0);
        HalfEdgeT* ba = NewSide(factory, B, kFixedEdge);
        HalfEdgeT* db = NewSide(factory, D, kFixedEdge);
        HalfEdgeT* bc = NewSide(factory, B, 0);
        HalfEdgeT* cd = NewSide(factory, C, kFixedEdge);
        cb->twin = bc;
        bc->twin = cb;
        FaceT* f1 = factory.CreateFace();
        FaceT* f2 = factory.CreateFace();
        Link(f1, ac, cb, ba);
        Link(f2, db, bc, cd);
        SetCellNode(*cell, 0, factory.CreateTriangleNode(f1));
        SetCellNode(*cell, 1, factory.CreateTriangleNode(f2));
        // The flag says whether the half-edge runs against its side: ba goes from B to A while
        // side 0 goes from A to B, so it is true there and for db.
        InsertBoundaryMidPoints(sides[0], ba, true);
        InsertBoundaryMidPoints(sides[1], cd, false);
        InsertBoundaryMidPoints(sides[2], ac, false);
        InsertBoundaryMidPoints(sides[3], db, true);
    }
}

void DelaunayTriangulator::InsertBoundaryMidPoints(Tessellator::Boundary* side, HalfEdgeT* e, bool reversed)
{
    // An undivided side ends the recursion. The first cell to arrive leaves its half-edge, the
    // neighbour finds it and links both as twins; on the outer border no second one comes and the
    // twin is not set here.
    if (!side->m_children[0] || !side->m_children[1]) {
        if (HalfEdgeT* other = GetSideHalfEdge(*side)) {
            other->twin = e;
            e->twin = other;
        } else {
            SetSideHalfEdge(*side, e);
        }
        return;
    }
    Tessellator::Vertex const* mid = side->m_children[0]->m_end;
    if (!mid || mid->m_index >= factory.vertices.size()) throw std::runtime_error("invalid surface tree leaf");
    VertexT* m = factory.vertices[mid->m_index];
    // Read from the half-edge's present face, since splits and flips for the cell's earlier sides
    // may have changed which triangle it belongs to.
    auto* node = static_cast<TriangleNode*>(e->face->attribute);
    HalfEdgeT* opposite[2];
    HalfEdgeT* halves[2];
    node->SplitOnBorderEdge(m, e, factory, opposite, halves);
    // The split can leave the sides facing m illegal; after a flip, the two edges it returns are
    // checked in turn.
    for (HalfEdgeT* x : opposite) {
        if (!IsIllegalEdge(m, x)) continue;
        HalfEdgeT* out[2];
        FlipEdge(x, out);
        LegalizeEdge(m, out[0]);
        LegalizeEdge(m, out[1]);
    }
    // The halves follow e, the children follow the side. For side A to B with middle M and e from
    // B to A, the halves are B-M and M-A; swapped, M-A meets the first child, A-M.
    if (reversed) std::swap(halves[0], halves[1]);
    InsertBoundaryMidPoints(side->m_children[0], halves[0], reversed);
    InsertBoundaryMidPoints(side->m_children[1], halves[1], reversed);
}

void DelaunayTriangulator::InsertPointForPatch(VertexT* v, ON_SurfaceTreeNode const* root)
{
    ON_SurfaceTreeNode const* leaf = FindLeafNodeInUV(v->point, root);
    Tessellator::Cell const* cell = leaf ? Tessellator::CellOf(leaf) : nullptr;
    if (!cell) throw std::runtime_error("failed to insert delaunay point. leaf patch is not found.");
    // Both triangles are tried with the tight tolerance before either gets the wide one, so a
    // close match in the second wins over a loose one in the first.
    for (double locate : {epsilon * epsilon, squaredTolerance})
        for (int i = 0; i < 2; ++i)
            if (InsertPoint(locate, squaredTolerance, v, GetCellNode(*cell, i))) return;
    // Ends the whole run: MeshTriangulate catches this and returns false.
    throw std::runtime_error("failed to insert delaunay point.");
}

}  // namespace Ky::DelaunayTriangulator
