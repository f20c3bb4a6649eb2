#include "kygeometry/DelaunayTriangulator.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "DelaunayIndexTriangulation.h"
#include "DelaunayPredicates.h"
#include "DelaunayWalkLocator.h"
#include "kyfoundation/HugePages.h"
#include "kygeometry/DelaunayInsertionOrder.h"
#include "kygeometry/PointRelations2D.h"
#include "kygeometry/TessellatorBoundary.h"
#include "kygeometry/TessellatorCell.h"

namespace Ky::DelaunayTriangulator {

namespace {

using DoublyConnectedEdgeList::SetOriginVertex;

HalfEdgeT* NewHalfEdge(Factory& factory, VertexT* origin, std::int32_t id = 0)
{
    HalfEdgeT* h = factory.CreateHalfEdge();
    SetOriginVertex(h, origin);
    factory.SetConstraintId(h, id);
    return h;
}

void MakeTwins(HalfEdgeT* a, HalfEdgeT* b)
{
    a->twin = b;
    b->twin = a;
}

// Links the cycle h0, h1, h2 into face, which starts at h0.
void LinkFace(FaceT* face, HalfEdgeT* h0, HalfEdgeT* h1, HalfEdgeT* h2)
{
    HalfEdgeT* h[3] = {h0, h1, h2};
    for (int i = 0; i < 3; ++i) {
        h[i]->next = h[(i + 1) % 3];
        h[i]->face = face;
    }
    face->edge = h0;
}

TriangleNode* NodeOf(FaceT const* face)
{
    return static_cast<TriangleNode*>(face->attribute);
}

}  // namespace

Factory::~Factory() = default;

namespace {

void MakeLeaf(TriangleNode* node, FaceT* face)
{
    node->face = face;
    HalfEdgeT* h = face->edge;
    for (int i = 0; i < 3; ++i, h = h->next) node->corners[i] = h->origin->point;
    face->attribute = node;
}

}  // namespace

TriangleNode* Factory::CreateTriangleNode(FaceT* face)
{
    TriangleNode* node = m_nodes.CreateOne();
    MakeLeaf(node, face);
    return node;
}

TriangleNode* Factory::CreateTriangleNodes(FaceT* const* faces, int n)
{
    TriangleNode* first = m_nodes.CreateRun(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) MakeLeaf(first + i, faces[i]);
    return first;
}

void Factory::Refine(TriangleNode* parent, TriangleNode* alsoParent, FaceT* const* pieces, int n)
{
    if (!m_keepHistory) {
        for (int i = 0; i < n; ++i) {
            auto* node = static_cast<TriangleNode*>(pieces[i]->attribute);
            MakeLeaf(node ? node : m_nodes.CreateOne(), pieces[i]);
        }
        return;
    }
    TriangleNode* first = CreateTriangleNodes(pieces, n);
    parent->SetChildren(first, n);
    if (alsoParent) alsoParent->SetChildren(first, n);
}

void Factory::DropNodes()
{
    if (m_keepHistory) return;
    for (std::size_t k = 0, n = FaceCount(); k < n; ++k) FaceAt(k)->attribute = nullptr;
    m_nodes.Clear();
}

void Factory::Reserve(std::size_t vertexCount, std::size_t halfEdgeCount, std::size_t faceCount)
{
    ReserveInHugePages(vertices, vertexCount);
    ReserveInHugePages(halfEdges, halfEdgeCount);
    ReserveInHugePages(faces, faceCount);
}

TriangleNode* GetCellNode(Tessellator::Cell const& cell, int i)
{
    return static_cast<TriangleNode*>(cell.m_triangles[i]);
}
void SetCellNode(Tessellator::Cell& cell, int i, TriangleNode* node)
{
    cell.m_triangles[i] = node;
}
HalfEdgeT* GetSideHalfEdge(Tessellator::Boundary const& side)
{
    return static_cast<HalfEdgeT*>(side.m_halfEdge);
}
void SetSideHalfEdge(Tessellator::Boundary& side, HalfEdgeT* e)
{
    side.m_halfEdge = e;
}

int TriangleFace::GetVertex(std::vector<TriangleHalfEdge> const& halfEdges, char k) const
{
    int h = halfEdge;
    for (char i = 0; i < k; ++i) h = halfEdges[h].next;
    return halfEdges[h].vertex;
}

TriangleNode* TriangleNode::Find(double tolerance, ON_2dPoint const& p, PointRelation& relation)
{
    // Depth first in child order, without recursion: a history graph made from sorted input can be deep.
    struct Frame {
        TriangleNode* node;
        int child;
    };
    relation = Relation(tolerance, p, corners);
    if (relation == PointRelation::Outside) return nullptr;
    if (IsLeaf()) return this;
    thread_local std::vector<Frame> stack;
    stack.clear();
    stack.push_back({this, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        TriangleNode* child = top.node->Child(top.child);
        if (!child) {
            stack.pop_back();
            continue;
        }
        ++top.child;
        PointRelation r = Relation(tolerance, p, child->corners);
        if (r == PointRelation::Outside) continue;
        if (child->IsLeaf()) {
            relation = r;
            return child;
        }
        stack.push_back({child, 0});
    }
    return nullptr;
}

void TriangleNode::SplitInside(VertexT* v, Factory& factory, HalfEdgeT* out[3])
{
    FaceT* old = face;
    HalfEdgeT* e0 = old->edge;
    HalfEdgeT* e1 = e0->next;
    HalfEdgeT* e2 = e1->next;
    VertexT* a = e0->origin;
    VertexT* b = e1->origin;
    VertexT* c = e2->origin;
    HalfEdgeT* av = NewHalfEdge(factory, a);
    HalfEdgeT* va = NewHalfEdge(factory, v);
    HalfEdgeT* bv = NewHalfEdge(factory, b);
    HalfEdgeT* vb = NewHalfEdge(factory, v);
    HalfEdgeT* cv = NewHalfEdge(factory, c);
    HalfEdgeT* vc = NewHalfEdge(factory, v);
    MakeTwins(av, va);
    MakeTwins(bv, vb);
    MakeTwins(cv, vc);
    FaceT* f1 = factory.CreateFace();
    FaceT* f2 = factory.CreateFace();
    LinkFace(old, e2, av, vc);
    LinkFace(f1, e0, bv, va);
    LinkFace(f2, e1, cv, vb);
    FaceT* pieces[3] = {old, f1, f2};
    factory.Refine(this, nullptr, pieces, 3);
    out[0] = e0;
    out[1] = e1;
    out[2] = e2;
}

void TriangleNode::SplitOnEdge(VertexT* v, HalfEdgeT* e, Factory& factory, HalfEdgeT* out[4])
{
    HalfEdgeT* t = e->twin;
    if (!t || !t->face) throw std::runtime_error("cannot split an edge without a face across it");
    TriangleNode* otherNode = NodeOf(t->face);
    FaceT* f1 = e->face;
    FaceT* f2 = t->face;
    HalfEdgeT* bc = e->next;
    HalfEdgeT* ca = e->Prev();
    HalfEdgeT* ad = t->next;
    HalfEdgeT* db = t->Prev();
    VertexT* a = e->origin;
    VertexT* b = t->origin;
    VertexT* c = ca->origin;
    VertexT* d = db->origin;
    HalfEdgeT* vb = NewHalfEdge(factory, v, e->attribute);
    HalfEdgeT* va = NewHalfEdge(factory, v, t->attribute);
    MakeTwins(e, va);
    MakeTwins(t, vb);
    HalfEdgeT* vc = NewHalfEdge(factory, v);
    HalfEdgeT* cv = NewHalfEdge(factory, c);
    HalfEdgeT* vd = NewHalfEdge(factory, v);
    HalfEdgeT* dv = NewHalfEdge(factory, d);
    MakeTwins(vc, cv);
    MakeTwins(vd, dv);
    (void)a;
    (void)b;
    FaceT* f1b = factory.CreateFace();
    FaceT* f2b = factory.CreateFace();
    LinkFace(f1, e, vc, ca);
    LinkFace(f1b, vb, bc, cv);
    LinkFace(f2, t, vd, db);
    LinkFace(f2b, va, ad, dv);
    FaceT* pieces[2] = {f1, f1b};
    factory.Refine(this, nullptr, pieces, 2);
    FaceT* otherPieces[2] = {f2, f2b};
    factory.Refine(otherNode, nullptr, otherPieces, 2);
    out[0] = ad;
    out[1] = db;
    out[2] = bc;
    out[3] = ca;
}

void TriangleNode::SplitOnBorderEdge(VertexT* v, HalfEdgeT* e, Factory& factory, HalfEdgeT* opposite[2],
                                     HalfEdgeT* halves[2])
{
    FaceT* f1 = e->face;
    HalfEdgeT* bc = e->next;
    HalfEdgeT* ca = e->Prev();
    VertexT* c = ca->origin;
    HalfEdgeT* vb = NewHalfEdge(factory, v, e->attribute);
    HalfEdgeT* vc = NewHalfEdge(factory, v);
    HalfEdgeT* cv = NewHalfEdge(factory, c);
    MakeTwins(vc, cv);
    FaceT* f2 = factory.CreateFace();
    LinkFace(f1, e, vc, ca);
    LinkFace(f2, bc, cv, vb);
    FaceT* pieces[2] = {f1, f2};
    factory.Refine(this, nullptr, pieces, 2);
    opposite[0] = bc;
    opposite[1] = ca;
    halves[0] = e;
    halves[1] = vb;
}

DelaunayTriangulator::DelaunayTriangulator(bool enableTriangleSearch, bool examineLoopCorners_)
    : searchEnabled(enableTriangleSearch), examineLoopCorners(examineLoopCorners_)
{
}

DelaunayTriangulator::~DelaunayTriangulator() = default;

namespace {

std::atomic<std::uint32_t> shuffleSeed{0};

// The shuffle's seed for one run: the process's seed mixed with every input coordinate, so that the same points
// always go in in the same order, whatever ran before on the thread.
std::uint32_t InputSeed(std::uint32_t seed, std::vector<Point> const& points)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ seed;
    auto mix = [&h](std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    mix(points.size());
    for (Point const& p : points) {
        mix(std::bit_cast<std::uint64_t>(p.point.x));
        mix(std::bit_cast<std::uint64_t>(p.point.y));
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

std::mt19937& DelaunayTriangulator::ShuffleEngine()
{
    thread_local std::mt19937 engine;
    return engine;
}

void DelaunayTriangulator::SeedShuffle(std::uint32_t seed)
{
    shuffleSeed.store(seed, std::memory_order_relaxed);
}

std::uint32_t DelaunayTriangulator::ShuffleSeed()
{
    return shuffleSeed.load(std::memory_order_relaxed);
}

void DelaunayTriangulator::SetTolerance(double tolerance_, double epsilon_)
{
    tolerance = tolerance_;
    epsilon = epsilon_;
    squaredTolerance = tolerance_ * tolerance_;
    toleranceSet = true;
}

void DelaunayTriangulator::ScaleTolerance(std::vector<Point> const& input)
{
    if (toleranceSet || input.empty()) return;
    double x0, y0, x1, y1;
    BoxOfPoints(input, x0, y0, x1, y1);
    const double extent = std::max(x1 - x0, y1 - y0);
    // A single point or a box beyond any scale keeps the values of an extent of one.
    const double scale = extent > 1e-150 && extent < 1e150 ? extent : 1.0;
    tolerance = kRelativeTolerance * scale;
    epsilon = kRelativeEpsilon * scale * scale;
    squaredTolerance = tolerance * tolerance;
}

void DelaunayTriangulator::Reset(std::vector<Point> const& input, std::vector<Constraint> const& constraintInput)
{
    indexRun.reset();
    factory.ClearLists();
    factory.ClearLoopHalfEdges();
    factory.KeepHistory(true);
    tree.root = nullptr;
    duplicateVertices.clear();
    faceIndices.clear();
    ReserveInHugePages(points, input.size());
    points = input;
    ReserveInHugePages(constraints, constraintInput.size());
    constraints = constraintInput;
    loopIntersected = false;
    constraintInsertionFailed = false;
    ScaleTolerance(input);
}

std::vector<std::size_t> DelaunayTriangulator::InsertionOrder(bool shuffle) const
{
    if (shuffle && points.size() > 1) {
        std::mt19937& engine = ShuffleEngine();
        engine.seed(InputSeed(ShuffleSeed(), points));
        return BiasedRandomizedOrder(points, engine);
    }
    std::vector<std::size_t> order;
    ReserveInHugePages(order, points.size());
    for (std::size_t i = 0; i < points.size(); ++i) order.push_back(i);
    return order;
}

void DelaunayTriangulator::BeginTriangulation()
{
    // The walk and the search around it locate every point unless the graph is asked for after the run.
    if (indexForm && !searchEnabled && !keepHistory && !checkWalkAgainstRoot && IndexTriangulation::Usable(points)) {
        const IndexTriangulation::Settings settings{
            tolerance,          epsilon,          squaredTolerance,          examineLoopCorners,
            maxConstraintSteps, &loopIntersected, &constraintInsertionFailed};
        indexRun = std::make_unique<IndexTriangulation>(points, constraints.size(), settings);
        return;
    }
    CreateInitialTriangle();
}

void DelaunayTriangulator::CreateInitialTriangle()
{
    double m = 0.0;
    for (Point const& p : points) m = std::max({m, std::fabs(p.point.x), std::fabs(p.point.y)});
    const double r = 3.1 * m;
    const std::size_t n = points.size();
    // Each point adds three edges and two faces; constraint crossings add a few more.
    const std::size_t extra = 2 * constraints.size() + 16;
    factory.Reserve(n + 3 + extra, 6 * (n + extra), 2 * (n + extra) + 1);
    VertexT* block = factory.CreateVertices(n + 3);
    for (std::size_t i = 0; i < n; ++i) {
        block[i].point = points[i].point;
        block[i].attribute = points[i].attribute;
    }
    block[n].point = ON_2dPoint(r, 0.0);
    block[n + 1].point = ON_2dPoint(0.0, r);
    block[n + 2].point = ON_2dPoint(-r, -r);
    for (int i = 0; i < 3; ++i) superVertices[i] = &block[n + i];
    HalfEdgeT* inner[3];
    HalfEdgeT* outer[3];
    for (int i = 0; i < 3; ++i) inner[i] = NewHalfEdge(factory, superVertices[i]);
    for (int i = 0; i < 3; ++i) {
        outer[i] = NewHalfEdge(factory, superVertices[(i + 1) % 3]);
        MakeTwins(inner[i], outer[i]);
    }
    FaceT* face = factory.CreateFace();
    LinkFace(face, inner[0], inner[1], inner[2]);
    // The outer cycle runs the other way and has no face.
    for (int i = 0; i < 3; ++i) outer[i]->next = outer[(i + 2) % 3];
    tree.root = factory.CreateTriangleNode(face);
}

bool DelaunayTriangulator::InsertPoint(double locateTolerance, double classifyTolerance, VertexT* v,
                                       TriangleNode* start)
{
    if (!start) return false;
    PointRelation relation;
    TriangleNode* leaf = start->Find(locateTolerance, v->point, relation);
    if (!leaf) return false;
    InsertPointInLeaf(leaf, relation, locateTolerance, classifyTolerance, v);
    return true;
}

namespace {

// The relation of p to face's triangle that insertion may act on (see ExactRelation).
PointRelation ExactRelationIn(FaceT const* face, PointRelation relation, ON_2dPoint const& p)
{
    ON_2dPoint c[3];
    HalfEdgeT const* h[3] = {face->edge, face->edge->next, face->edge->next->next};
    for (int i = 0; i < 3; ++i) c[i] = h[i]->origin->point;
    return ExactRelation(relation, p, c, [&h](int i) -> ON_2dPoint const* {
        HalfEdgeT const* t = h[i]->twin;
        return t && t->face ? &t->Prev()->origin->point : nullptr;
    });
}

// The face that holds p by exact orientation, its edges included: a walk from start across an edge that has p on
// its right (turning the first edge tried with the step, so that no cycle lasts), then every face in list order.
FaceT* ExactlyLocate(ON_2dPoint const& p, FaceT* start, Factory const& factory)
{
    constexpr std::size_t kSteps = 1u << 16;
    auto exit = [&p](FaceT const* f, std::size_t step) -> HalfEdgeT* {
        HalfEdgeT* h = f->edge;
        for (std::size_t i = 0; i < step % 3; ++i) h = h->next;
        for (int i = 0; i < 3; ++i, h = h->next)
            if (ExactPredicates::Orientation(h->origin->point, h->next->origin->point, p) < 0) return h;
        return nullptr;
    };
    FaceT* face = start;
    for (std::size_t step = 0; face && step < kSteps; ++step) {
        HalfEdgeT* h = exit(face, step);
        if (!h) return face;
        face = h->twin ? h->twin->face : nullptr;
    }
    for (std::size_t k = 0, n = factory.FaceCount(); k < n; ++k)
        if (!exit(factory.FaceAt(k), 0)) return factory.FaceAt(k);
    return nullptr;
}

}  // namespace

void DelaunayTriangulator::InsertPointInLeaf(TriangleNode* leaf, PointRelation relation, double locateTolerance,
                                             double classifyTolerance, VertexT* v)
{
    if (!(locateTolerance == classifyTolerance))
        relation = RelationOfPointToTriangle(classifyTolerance, v->point, leaf->corners);
    relation = ExactRelationIn(leaf->face, relation, v->point);
    if (relation == PointRelation::Outside) {
        // Rounding or the tolerance put v in a triangle it lies outside of.
        FaceT* holder = ExactlyLocate(v->point, leaf->face, factory);
        if (!holder) throw std::runtime_error("cannot insert point");
        leaf = NodeOf(holder);
        relation =
            ExactRelationIn(holder, GetRelationOfPointToTriangle(classifyTolerance, v->point, leaf->corners), v->point);
    }
    FaceT* face = leaf->face;
    const int r = static_cast<int>(relation);
    if (relation == PointRelation::Inside) {
        HalfEdgeT* out[3];
        leaf->SplitInside(v, factory, out);
        for (HalfEdgeT* e : out) LegalizeEdge(v, e);
    } else if (r >= 2 && r <= 4) {
        HalfEdgeT* h = face->edge;
        for (int i = 2; i < r; ++i) h = h->next;
        duplicateVertices[v] = h->origin;
        if (v->attribute) h->origin->attribute = v->attribute;
    } else if (r >= 5) {
        HalfEdgeT* e = face->edge;
        for (int i = 5; i < r; ++i) e = e->next;
        if (e->twin) {
            HalfEdgeT* out[4];
            leaf->SplitOnEdge(v, e, factory, out);
            for (HalfEdgeT* x : out) LegalizeEdge(v, x);
        } else {
            HalfEdgeT* opposite[2];
            HalfEdgeT* halves[2];
            leaf->SplitOnBorderEdge(v, e, factory, opposite, halves);
            for (HalfEdgeT* x : opposite) LegalizeEdge(v, x);
        }
    }
}

bool DelaunayTriangulator::IsIllegalEdge(VertexT* p, HalfEdgeT* e) const
{
    HalfEdgeT* t = e->twin;
    // A border (no twin, or the outside of the enclosing triangle) is never flipped. The face across is read
    // only once the circle has said flip: most edges are legal, and that face is one more miss.
    if (!t || !t->Prev()) return false;
    if (e->attribute != 0 || t->attribute != 0) return false;
    VertexT* a = e->origin;
    VertexT* b = e->next->origin;
    VertexT* d = t->Prev()->origin;
    const int ka = GetSpecialVertexIndex(a), kb = GetSpecialVertexIndex(b);
    const int kp = GetSpecialVertexIndex(p), kd = GetSpecialVertexIndex(d);
    if (ka && kb) return false;
    if (!t->face) return false;
    return IsIllegalByCorners(tolerance, epsilon, p->point, a->point, b->point, d->point, ka, kb, kp, kd);
}

void DelaunayTriangulator::FlipEdge(HalfEdgeT* e, HalfEdgeT* out[2])
{
    HalfEdgeT* t = e->twin;
    FaceT* f1 = e->face;
    FaceT* f2 = t->face;
    TriangleNode* n1 = NodeOf(f1);
    TriangleNode* n2 = NodeOf(f2);
    HalfEdgeT* bc = e->next;
    HalfEdgeT* ca = e->Prev();
    HalfEdgeT* ad = t->next;
    HalfEdgeT* db = t->Prev();
    VertexT* c = ca->origin;
    VertexT* d = db->origin;
    SetOriginVertex(e, d);
    SetOriginVertex(t, c);
    LinkFace(f1, ad, e, ca);
    LinkFace(f2, bc, t, db);
    out[0] = ad;
    out[1] = db;
    FaceT* pieces[2] = {f1, f2};
    factory.Refine(n1, n2, pieces, 2);
}

void DelaunayTriangulator::LegalizeEdge(VertexT* p, HalfEdgeT* e)
{
    while (IsIllegalEdge(p, e)) {
        HalfEdgeT* out[2];
        FlipEdge(e, out);
        LegalizeEdge(p, out[0]);
        e = out[1];
    }
}

namespace {

void Prefetch(void const* p)
{
    if (p) __builtin_prefetch(p);
}

// Asking ahead for what splitting a face and legalizing the edges around it will read, one depth of reads a
// stage: stage s asks for the lines that lie s reads away from the face, found through the lines of stage s - 1,
// which have arrived by then. Depth 0 is the face's node and first half-edge; then its other half-edges (the
// third is the second's next), corners and twins; the neighbours across with their next, previous and far
// corners and nodes, which the in-circle tests and flips read; and the same one triangle further out, where
// flips lead next.
struct RingPrefetch {
    int stage;

    // h's lines when they lie at this depth; true when they have arrived and h can be read.
    bool Edge(HalfEdgeT const* h, int depth) const
    {
        if (!h) return false;
        if (depth == stage) PrefetchEdgeLines(h);
        return depth < stage;
    }
    void Vertex(VertexT const* v, int depth) const
    {
        if (depth == stage) PrefetchVertexLines(v);
    }
    void FaceAndNode(FaceT const* f, int depth) const
    {
        if (!f) return;
        if (depth == stage) Prefetch(f);
        if (depth + 1 == stage) Prefetch(f->attribute);
    }
    // The triangle across the half-edge whose twin is t (at depth), and with further those across its other two
    // sides.
    void Across(HalfEdgeT const* t, int depth, bool further) const
    {
        if (!Edge(t, depth)) return;
        FaceAndNode(t->face, depth + 1);
        HalfEdgeT const* a = t->next;
        if (!Edge(a, depth + 1)) return;
        if (further) Across(a->twin, depth + 2, false);
        HalfEdgeT const* b = a->next;
        if (!Edge(b, depth + 2)) return;
        Vertex(b->origin, depth + 3);
        if (further) Across(b->twin, depth + 3, false);
    }
};
// The depth of the last lines RingPrefetch asks for, plus one.
constexpr int kRingStages = 10;

void PrefetchAround(FaceT const* face, int stage)
{
    if (!face) return;
    const RingPrefetch ring{stage};
    if (stage == 0) Prefetch(face->attribute);
    HalfEdgeT const* e = face->edge;
    for (int i = 0; i < 3 && ring.Edge(e, i); ++i, e = e->next) {
        ring.Vertex(e->origin, i + 1);
        ring.Across(e->twin, i + 1, true);
    }
}

// Without a history graph, the leaf that holds p within the tolerance (a squared distance) and p's relation
// to it. A walk by the signs of the orientations ends at the triangle that holds p, or beside the edge that p
// lies on as far as rounding can tell; the triangles that come within the tolerance of p then share a corner
// with that one. The walk tries its triangle first, then those around its corners; when none holds p (a
// walk cut short, slivers thinner than the tolerance), every face is tried in list order.
// The steps of SearchAround's walk, as many as the plain walk's.
constexpr int kSearchWalkSteps = 4096;

TriangleNode* SearchAround(double tolerance, ON_2dPoint const& p, FaceT const* start, Factory const& factory,
                           PointRelation& relation)
{
    const std::size_t faceCount = factory.FaceCount();
    FaceT const* face = start;
    FaceT const* previous = nullptr;
    for (int step = 0; face && step < kSearchWalkSteps; ++step) {
        ON_2dPoint const* c = NodeOf(face)->corners;
        HalfEdgeT const* h = face->edge;
        FaceT const* next = nullptr;
        for (int i = 0; i < 3 && !next; ++i, h = h->next) {
            // Only a clear sign leads on: a point not a number stays where the walk starts.
            if (!(ExactPredicates::Orientation(c[i], c[i == 2 ? 0 : i + 1], p) < 0)) continue;
            FaceT const* across = h->twin ? h->twin->face : nullptr;
            if (across && across != previous) next = across;
        }
        if (!next) break;
        previous = face;
        face = next;
    }
    if (face) {
        thread_local std::vector<FaceT const*> tried;
        tried.clear();
        auto attempt = [&](FaceT const* f) -> TriangleNode* {
            if (!f || std::find(tried.begin(), tried.end(), f) != tried.end()) return nullptr;
            tried.push_back(f);
            TriangleNode* node = NodeOf(f);
            relation = Relation(tolerance, p, node->corners);
            return relation == PointRelation::Outside ? nullptr : node;
        };
        if (TriangleNode* node = attempt(face)) return node;
        HalfEdgeT const* corner = face->edge;
        for (int i = 0; i < 3; ++i, corner = corner->next) {
            // Round the corner one way, and the other way from a border.
            HalfEdgeT const* h = corner;
            bool closed = false;
            for (std::size_t guard = 0; h && guard < faceCount; ++guard) {
                if (TriangleNode* node = attempt(h->face)) return node;
                h = h->Prev()->twin;
                if (h == corner) {
                    closed = true;
                    break;
                }
            }
            for (h = closed || !corner->twin ? nullptr : corner->twin->next; h && h->face;
                 h = h->twin ? h->twin->next : nullptr) {
                if (TriangleNode* node = attempt(h->face)) return node;
                if (h == corner) break;
            }
        }
    }
    for (std::size_t k = 0; k < faceCount; ++k) {
        TriangleNode* node = NodeOf(factory.FaceAt(k));
        relation = Relation(tolerance, p, node->corners);
        if (relation != PointRelation::Outside) return node;
    }
    return nullptr;
}

}  // namespace

void DelaunayTriangulator::InsertPoints()
{
    if (indexRun) {
        const std::vector<std::size_t> order = InsertionOrder(shufflePoints);
        indexRun->InsertPoints(points, order);
        return;
    }
    WalkLocator locator(points);
    const double locate = epsilon * epsilon;
    // The walk answers where both attempts of InsertPoint from the root would find its leaf (see the locator);
    // a tolerance not a number leaves every point to them.
    const double walkMargin =
        std::isnan(squaredTolerance) ? squaredTolerance : std::max(locate, 4.0 * squaredTolerance);
    const std::vector<std::size_t> order = InsertionOrder(shufflePoints);
    // The walk and the search around it locate every point unless the graph is asked for after the run.
    const bool flat = locator.Enabled() && !searchEnabled && !keepHistory && !checkWalkAgainstRoot;
    if (flat) {
        factory.KeepHistory(false);
        // Retrieval reaches every half-edge through the faces.
        factory.ListHalfEdges(false);
        factory.ListFaces(false);
        tree.root = nullptr;
        // The vertices hold the points now, and nothing after this stage reads the copy.
        std::vector<Point>().swap(points);
    }
    // Points go in at random places, so nearly every line an insertion reads is a miss. The points of a window
    // ahead are walked one read at a time, twice a point (before and after its walk), and once a walk has
    // arrived, the ring around its triangle is asked for in seven stages: the half-edges, twins and corners,
    // then the neighbours across with the far corners and nodes that the in-circle tests and flips read.
    // The misses of the coming points so overlap the work on this one, and the real walk starts where the
    // walk ahead ended.
    constexpr std::size_t kWindow = 14;
    constexpr std::size_t kRing = 16;
    constexpr std::size_t kPrefetchPoints = 4096;
    static_assert(kWindow < kRing);
    struct InFlight {
        WalkLocator::Ahead walk;
        int ring = 0;
    };
    InFlight ahead[kRing] = {};
    // Vertex i is input point i, all in one block.
    VertexT* const block = factory.vertices.empty() ? nullptr : factory.vertices[0];
    const std::size_t n = order.size();
    auto slot = [&](std::size_t k) {
        for (std::size_t j = k + 1; j <= k + kWindow && j < n; ++j) {
            InFlight& f = ahead[j % kRing];
            if (locator.Advance(f.walk, &block[order[j]].point) && f.ring < kRingStages)
                PrefetchAround(f.walk.face, f.ring++);
        }
    };
    // Small sets stay in cache: asking ahead would only cost.
    const bool prefetch = locator.Enabled() && n >= kPrefetchPoints;
    for (std::size_t k = 0; k < n; ++k) {
        if (prefetch) {
            if (k + kWindow < n) ahead[(k + kWindow) % kRing] = {};
            slot(k);
        }
        VertexT* v = &block[order[k]];
        TriangleNode* leaf = locator.Locate(v->point, walkMargin, prefetch ? ahead[k % kRing].walk.face : nullptr);
        if (prefetch) slot(k);
        if (leaf && checkWalkAgainstRoot) {
            // The leaf of InsertPoint's first attempt from the root, or of its second.
            PointRelation relation;
            TriangleNode* searched = tree.Find(locate, v->point, relation);
            if (!searched) searched = tree.Find(squaredTolerance, v->point, relation);
            ++walkLocated;
            if (searched != leaf || relation != PointRelation::Inside) ++walkMismatches;
        }
        if (leaf) {
            InsertPointInLeaf(leaf, PointRelation::Inside, locate, squaredTolerance, v);
        } else if (flat) {
            FaceT const* start = locator.Start(v->point);
            if (!start) start = factory.FaceAt(0);
            PointRelation relation;
            double used = locate;
            leaf = SearchAround(locate, v->point, start, factory, relation);
            if (!leaf) leaf = SearchAround(used = squaredTolerance, v->point, start, factory, relation);
            if (!leaf) throw std::runtime_error("cannot insert point");
            InsertPointInLeaf(leaf, relation, used, squaredTolerance, v);
        } else if (!InsertPoint(locate, squaredTolerance, v, tree.root) &&
                   !InsertPoint(squaredTolerance, squaredTolerance, v, tree.root))
            throw std::runtime_error("cannot insert point");
        locator.Add(v);
    }
}

bool DelaunayTriangulator::Triangulate(std::vector<Point> const& input, std::vector<Constraint> const& constraintInput)
{
    try {
        Reset(input, constraintInput);
        BeginTriangulation();
        InsertPoints();
        for (std::size_t k = 0; k < constraints.size(); ++k)
            if (constraints[k].userData == 0) WalkConstraint(k, 0);
        for (std::size_t k = 0; k < constraints.size(); ++k)
            if (constraints[k].userData != 0) InsertConstraint(k, 0);
        return true;
    } catch (...) {
        return false;
    }
}

int DelaunayTriangulator::FindIncludingTriangle(ON_2dPoint const& p, double tol) const
{
    if (!searchEnabled) throw std::runtime_error("enabled triangle search!");
    PointRelation relation;
    TriangleNode* leaf = tree.Find(0.0, p, relation);
    if (!leaf) leaf = tree.Find(tol, p, relation);
    if (!leaf) return -1;
    auto it = faceIndices.find(leaf->face);
    if (it != faceIndices.end()) return it->second;
    HalfEdgeT* h = leaf->face->edge;
    for (int i = 0; i < 3; ++i, h = h->next) {
        if (!h->twin || !h->twin->face) continue;
        TriangleNode* other = NodeOf(h->twin->face);
        if (GetRelationOfPointToTriangle(tol, p, other->corners) == PointRelation::Outside) continue;
        auto found = faceIndices.find(h->twin->face);
        if (found != faceIndices.end()) return found->second;
    }
    return -1;
}

}  // namespace Ky::DelaunayTriangulator
