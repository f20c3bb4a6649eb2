#pragma once
// Constrained Delaunay triangulation in the plane: points go in one at a time with legalizing flips, found by a
// walk or through a history graph of triangles (kept where it is searched later), constraints are walked in by
// flips and splits, and the triangles inside the boundary loops come out as flat index records. Plain runs work
// on compact triangle records of their own, the others on the half-edge structure. Also
// triangulates a face's parameter domain over a surface tree, starting from two triangles per leaf cell.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kygeometry/DoublyConnectedEdgeList.h"
#include "kygeometry/PointRelation.h"
#include "opennurbs.h"

namespace Ky::Tessellator {
class Boundary;
class Cell;
class Factory;
}  // namespace Ky::Tessellator

namespace Ky::DelaunayTriangulator {

// Every cycle is a triangle's, the enclosing triangle's outside too.
using Traits = DoublyConnectedEdgeList::Triangle_DoublyConnectedEdgeList_traits<ON_2dPoint, true>;
using VertexT = DoublyConnectedEdgeList::VertexT<Traits>;
using HalfEdgeT = DoublyConnectedEdgeList::HalfEdgeT<Traits>;
using FaceT = DoublyConnectedEdgeList::FaceT<Traits>;
static_assert(sizeof(HalfEdgeT) == 40);

// The id of the fixed sides of surface-tree cells and grid cells.
inline constexpr std::int32_t kFixedEdge = 2147483647;

struct Point {
    ON_2dPoint point;
    void* attribute = nullptr;
};

struct Constraint {
    std::size_t start = 0;
    std::size_t end = 0;
    std::uint64_t loop = 0;
    std::int64_t userData = 0;
};

struct TriangleVertex {
    ON_2dPoint point;
    void* attribute = nullptr;
    std::int32_t halfEdge = -1;
};

struct TriangleHalfEdge {
    std::int32_t vertex;
    std::int32_t face;
    std::int32_t twin;
    std::int32_t next;
    std::int32_t prev;
};

struct TriangleFace {
    // The third of the triangle's three half-edge records.
    std::int32_t halfEdge = -1;
    int GetVertex(std::vector<TriangleHalfEdge> const& halfEdges, char k) const;
};

struct ConstraintOutput {
    std::int32_t halfEdge;
    std::uint64_t loop;
    std::int64_t userData;
};

class Factory;
class Grid;
class IndexTriangulation;
namespace GridImple {
class DelaunayGrid;
}

// One cache line: the walks and flips of point insertion read a node at a time all over memory.
struct alignas(64) TriangleNode {
    FaceT* face = nullptr;
    ON_2dPoint corners[3];

    // Child i in order (0 to 2), null past the last and for a leaf. A node's children are made one after
    // another in the node store, so the first and whether there is a third say them all.
    TriangleNode* Child(int i) const
    {
        const auto first = reinterpret_cast<TriangleNode*>(m_children & ~std::uintptr_t(1));
        return first && (i < 2 || (i == 2 && (m_children & 1))) ? first + i : nullptr;
    }
    bool IsLeaf() const { return m_children == 0; }
    // Makes this an internal node over the two or three consecutive nodes from first.
    void SetChildren(TriangleNode* first, int count)
    {
        face = nullptr;
        m_children = reinterpret_cast<std::uintptr_t>(first) | (count == 3 ? 1u : 0u);
    }

    // The leaf under this node that holds p (tolerance a squared distance), with p's relation to it.
    TriangleNode* Find(double tolerance, ON_2dPoint const& p, PointRelation& relation);
    void SplitInside(VertexT* v, Factory& factory, HalfEdgeT* out[3]);
    void SplitOnEdge(VertexT* v, HalfEdgeT* e, Factory& factory, HalfEdgeT* out[4]);
    void SplitOnBorderEdge(VertexT* v, HalfEdgeT* e, Factory& factory, HalfEdgeT* opposite[2], HalfEdgeT* halves[2]);

private:
    std::uintptr_t m_children = 0;
};
static_assert(sizeof(TriangleNode) == 64);

class TriangleTree {
public:
    TriangleTree() = default;
    TriangleTree(TriangleTree const&) = delete;
    TriangleTree& operator=(TriangleTree const&) = delete;
    virtual ~TriangleTree() = default;

    TriangleNode* Find(double tolerance, ON_2dPoint const& p, PointRelation& relation) const
    {
        return root ? root->Find(tolerance, p, relation) : nullptr;
    }

    TriangleNode* root = nullptr;
};

class Factory : public DoublyConnectedEdgeList::Factory<Traits> {
public:
    ~Factory() override;
    // A leaf node for face, kept in the face's attribute.
    TriangleNode* CreateTriangleNode(FaceT* face);
    // Leaf nodes for faces[0..n), one after another in the store: the children of one split or flip.
    TriangleNode* CreateTriangleNodes(FaceT* const* faces, int n);
    // Room in the element lists for a run of about this size, so that they grow without copying.
    void Reserve(std::size_t vertexCount, std::size_t halfEdgeCount, std::size_t faceCount);
    // The nodes of pieces[0..n), the faces a split or flip of the faces under parent (and alsoParent) leaves.
    // With history they are new leaves under the parents; without, every face keeps one node, a leaf made
    // again in place, and the graph shrinks to the faces' corners.
    void Refine(TriangleNode* parent, TriangleNode* alsoParent, FaceT* const* pieces, int n);
    void KeepHistory(bool keep) { m_keepHistory = keep; }
    // Without history, once the triangles are final: frees the nodes and clears the faces' attributes.
    void DropNodes();
    bool KeepsHistory() const { return m_keepHistory; }
    // Gives h a constraint id. The half-edges that are given a loop's id are kept until the next run: the outside
    // removal starts from them, without a search through every half-edge.
    void SetConstraintId(HalfEdgeT* h, std::int32_t id)
    {
        h->attribute = id;
        if (id < 0) m_loopHalfEdges.push_back(h);
    }
    std::vector<HalfEdgeT*> const& LoopHalfEdges() const { return m_loopHalfEdges; }
    void ClearLoopHalfEdges() { m_loopHalfEdges.clear(); }

private:
    DoublyConnectedEdgeList::ElementStore<TriangleNode> m_nodes;
    std::vector<HalfEdgeT*> m_loopHalfEdges;
    bool m_keepHistory = true;
};

// The triangulator's slots in the tessellation cells and sides.
TriangleNode* GetCellNode(Tessellator::Cell const& cell, int i);
void SetCellNode(Tessellator::Cell& cell, int i, TriangleNode* node);
HalfEdgeT* GetSideHalfEdge(Tessellator::Boundary const& side);
void SetSideHalfEdge(Tessellator::Boundary& side, HalfEdgeT* e);

// Segments ab and cd: s on ab, t on cd; true when both lie in their segments within tolerance.
bool IntersectSegments(double tolerance, double epsilon, ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c,
                       ON_2dPoint const& d, double& s, double& t, bool& parallel);

class DelaunayTriangulator {
public:
    explicit DelaunayTriangulator(bool enableTriangleSearch = false, bool examineLoopCorners = false);
    DelaunayTriangulator(DelaunayTriangulator const&) = delete;
    DelaunayTriangulator& operator=(DelaunayTriangulator const&) = delete;
    virtual ~DelaunayTriangulator();

    // The seed every later shuffle mixes with its input points (0 at start): the same points and seed always give
    // the same insertion order, on any thread, in any run.
    static void SeedShuffle(std::uint32_t seed);
    static std::uint32_t ShuffleSeed();
    static std::mt19937& ShuffleEngine();

    // The tolerance and epsilon of every later run. Unset, each run takes them from its points' extent (the larger
    // side of their box): kRelativeTolerance and kRelativeEpsilon times the extent and its square.
    void SetTolerance(double tolerance, double epsilon);
    static constexpr double kRelativeTolerance = 1e-8;
    static constexpr double kRelativeEpsilon = 1e-24;
    void DontShufflePointOrder() { shufflePoints = false; }

    bool Triangulate(std::vector<Point> const& points, std::vector<Constraint> const& constraints);
    bool MeshTriangulate(ON_SurfaceTreeNode const* root, Tessellator::Factory const* tessellation,
                         std::vector<Point> const& points, std::vector<Constraint> const& constraints);
    // A regular grid of fixed cells: twin cells along the given diagonals, cross cells without them.
    bool GridTriangulate(Grid const& grid, std::vector<Point> const& points, std::vector<Constraint> const& constraints,
                         std::vector<char> const* directions);
    // The output triangle holding p (tolerance a squared distance), or -1.
    int FindIncludingTriangle(ON_2dPoint const& p, double tolerance) const;

    void RetrieveTriangles(std::vector<TriangleFace>& faces, std::vector<TriangleHalfEdge>& halfEdges,
                           std::vector<TriangleVertex>& vertices, std::vector<ConstraintOutput>& constraintOutputs);
    void RetrieveTriangles(std::vector<TriangleFace>& faces, std::vector<TriangleHalfEdge>& halfEdges,
                           std::vector<TriangleVertex>& vertices);
    void RetrieveTriangles(std::vector<TriangleHalfEdge>& halfEdges, std::vector<TriangleVertex>& vertices,
                           std::vector<ConstraintOutput>& constraintOutputs);

    bool IsLoopIntersected() const { return loopIntersected; }
    bool IsFailedToInsertConstraint() const { return constraintInsertionFailed; }
    bool IsFailedToTraceLoop() const { return loopTracingFailed; }

    static void DebugSVG(std::wstring const& path, std::vector<Point> const& points,
                         std::vector<Constraint> const& constraints);
    static void DebugSVG(std::wstring const& path, std::vector<TriangleFace> const& faces,
                         std::vector<TriangleHalfEdge> const& halfEdges, std::vector<TriangleVertex> const& vertices);

protected:
    // The enclosing triangle of Triangulate's run: in the compact index records where the run is plain (see
    // InsertPoints), else in the half-edge structure.
    void BeginTriangulation();
    void CreateInitialTriangle();
    bool InsertPoint(double locateTolerance, double classifyTolerance, VertexT* v, TriangleNode* start);
    // InsertPoint after the search: classifies v against the leaf and splits it.
    void InsertPointInLeaf(TriangleNode* leaf, PointRelation relation, double locateTolerance, double classifyTolerance,
                           VertexT* v);
    // Triangulate's point stage: every point in insertion order into the enclosing triangle.
    void InsertPoints();
    void LegalizeEdge(VertexT* p, HalfEdgeT* e);
    bool IsIllegalEdge(VertexT* p, HalfEdgeT* e) const;
    void FlipEdge(HalfEdgeT* e, HalfEdgeT* out[2]);
    int GetSpecialVertexIndex(VertexT const* v) const
    {
        if (!v) return 0;
        return v == superVertices[0] ? -1 : v == superVertices[1] ? -2 : v == superVertices[2] ? -3 : 0;
    }

    void InsertConstraint(std::size_t k, std::size_t offset);
    bool InsertConstraintImpl(VertexT* from, VertexT* to, int id, VertexT*& next);
    bool CanFlipNearestIntersectEdge(VertexT* from, HalfEdgeT* e) const;
    void RetrieveImple(std::vector<TriangleFace>* faces, std::vector<TriangleHalfEdge>& halfEdges,
                       std::vector<TriangleVertex>& vertices, std::vector<ConstraintOutput>* constraintOutputs);

    void TriangulateLeafPatch(ON_SurfaceTreeNode const* node);
    void InsertBoundaryMidPoints(Tessellator::Boundary* side, HalfEdgeT* e, bool reversed);
    void InsertPointForPatch(VertexT* v, ON_SurfaceTreeNode const* root);
    void InsertPointForGrid(VertexT* v, GridImple::DelaunayGrid const* grid);

    // The run's tolerances from the extent of its points, unless set.
    void ScaleTolerance(std::vector<Point> const& input);
    // Starts a run: empty lists, no tree, no duplicates, cleared constraint flags, copied input, the tolerances.
    void Reset(std::vector<Point> const& input, std::vector<Constraint> const& constraintInput);
    // Walks constraint k in from vertex start + offset; a walk that runs out of steps is a failure.
    void WalkConstraint(std::size_t k, std::size_t offset);
    // The order in which the points go in: with shuffle, a biased randomized insertion order seeded from the seed
    // and the points (see DelaunayInsertionOrder.h); without, their input order.
    std::vector<std::size_t> InsertionOrder(bool shuffle) const;

    bool searchEnabled;
    std::vector<Point> points;
    std::vector<Constraint> constraints;
    TriangleTree tree;
    Factory factory;
    VertexT* superVertices[3] = {nullptr, nullptr, nullptr};
    std::map<VertexT*, VertexT*> duplicateVertices;
    bool loopIntersected = false;
    bool constraintInsertionFailed = false;
    std::map<FaceT const*, int> faceIndices;
    bool shufflePoints = true;
    double tolerance = 1e-8;
    double epsilon = 1e-24;
    double squaredTolerance = 1e-16;
    bool toleranceSet = false;
    bool loopTracingFailed = false;
    bool examineLoopCorners;
    // Calls a constraint walk may take before it counts as failed.
    std::size_t maxConstraintSteps = 100001;
    // A subclass that searches the history graph after the run keeps it; plain runs locate points by walking,
    // on compact index records (on the half-edge structure with one node per face where indexForm is off).
    bool keepHistory = false;
    // Checking for tests: every leaf the plain entry point's walk finds is also searched from the root; the
    // points the walk found and those where the two disagree are counted.
    bool checkWalkAgainstRoot = false;
    std::size_t walkLocated = 0;
    std::size_t walkMismatches = 0;
    // Plain runs use the index records; off, they run on the half-edge structure (for tests that compare).
    bool indexForm = true;
    std::unique_ptr<IndexTriangulation> indexRun;
};

}  // namespace Ky::DelaunayTriangulator
