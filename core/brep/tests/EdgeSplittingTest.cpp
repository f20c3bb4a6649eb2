/*
 * Tests two operations on the topology of a model: splitting an edge at a curve parameter, and
 * separating loops of a face that share a vertex. A split yields a new vertex and two new edges,
 * and each trimming edge on the old edge is replaced in its loop by two, ordered as the loop runs.
 * The helpers read a loop as a closed chain of vertices, so a wrong order or direction flag shows
 * up as a break. Separating loops leaves the first loop its vertex, gives the others a common
 * copy, and moves both vertices onto their curve ends.
 */
#include <kybrep/EdgeSplitting.h>

#include <set>

#include "BrepTestModel.h"
#include "PolyhedronBodies.h"

namespace {

using namespace KyBrepTest;

// Copies the loop's list into a vector, which can be indexed and holds its own references.
std::vector<intrusive_ptr<Ky::KymTEdge>> TEdgesOf(const Ky::KymLoop& loop)
{
    return {loop.GetTEdges().begin(), loop.GetTEdges().end()};
}

// Where the trimming edge starts and ends as the loop runs.
intrusive_ptr<Ky::KymVertex> From(const Ky::KymTEdge& t)
{
    return t.GetEdge()->GetVertex(t.IsReverse3D() ? 1 : 0);
}
// Mirrors From: a reversed use of an edge v0 to v1 starts at v1 and ends at v0.
intrusive_ptr<Ky::KymVertex> To(const Ky::KymTEdge& t)
{
    return t.GetEdge()->GetVertex(t.IsReverse3D() ? 0 : 1);
}

// The modulo also joins the last trimming edge to the first: with 5 of them, k = 4 is compared
// with 0. An empty loop passes without a check.
void ExpectChained(const Ky::KymLoop& loop)
{
    const auto tedges = TEdgesOf(loop);
    for (size_t k = 0; k < tedges.size(); ++k)
        EXPECT_EQ(To(*tedges[k]), From(*tedges[(k + 1) % tedges.size()])) << "after trimming edge " << k;
}

// One edge from (0,0,0) to (10,0,0). The members depend on their order: the model has to exist
// before the body and the vertices are made in it.
struct Straight {
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymBody> body = model->Create<Ky::KymBody>();
    intrusive_ptr<Ky::KymVertex> v0 = MakeVertex(*model, ON_3dPoint(0, 0, 0)),
                                 v1 = MakeVertex(*model, ON_3dPoint(10, 0, 0));
    intrusive_ptr<Ky::KymEdge> edge;
    Straight()
    {
        auto line = std::make_shared<ON_LineCurve>(v0->GetPoint(), v1->GetPoint());
        // With the domain equal to the length, parameter t lies at (t, 0, 0), so a split at 4.0 is
        // expected at (4, 0, 0).
        line->SetDomain(0.0, 10.0);
        edge = MakeEdge(*model, v0, v1, line);
    }
};

TEST(EdgeSplitting, StraightEdgeSplitsAtTheParameterInLoopOrder)
{
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reversed trimming edge" : "forward trimming edge");
        Straight s;
        auto tedge = AddTrim(*s.model, *s.body, s.edge, reverse);
        Ky::KymLoop* loop = tedge->GetLoop();
        auto before = s.model->Create<Ky::KymTEdge>(), after = s.model->Create<Ky::KymTEdge>();
        // The loop is rebuilt with a trimming edge on either side of the one to be split, to show
        // that the new pair takes exactly its place. The local tedge keeps the old one alive while
        // the loop is empty.
        loop->ClearTEdges();
        for (auto const& t : {before, tedge, after}) loop->AddTEdge(t);

        intrusive_ptr<Ky::KymVertex> vertex;
        intrusive_ptr<Ky::KymEdge> edge0, edge1;
        ASSERT_TRUE(Ky::SplitEdge(s.edge, 4.0, vertex, edge0, edge1));
        ASSERT_TRUE(vertex && edge0 && edge1);
        EXPECT_LT(vertex->GetPoint().DistanceTo(ON_3dPoint(4, 0, 0)), 1e-12);
        EXPECT_EQ(edge0->GetVertex(0), s.v0);
        EXPECT_EQ(edge0->GetVertex(1), vertex);
        EXPECT_EQ(edge1->GetVertex(0), vertex);
        EXPECT_EQ(edge1->GetVertex(1), s.v1);
        auto c0 = edge0->GetCurve()->GetPrimitive(), c1 = edge1->GetCurve()->GetPrimitive();
        EXPECT_LT(c0->PointAtStart().DistanceTo(ON_3dPoint(0, 0, 0)), 1e-12);
        EXPECT_LT(c0->PointAtEnd().DistanceTo(ON_3dPoint(4, 0, 0)), 1e-12);
        EXPECT_LT(c1->PointAtStart().DistanceTo(ON_3dPoint(4, 0, 0)), 1e-12);
        EXPECT_LT(c1->PointAtEnd().DistanceTo(ON_3dPoint(10, 0, 0)), 1e-12);
        // The parts have curves of their own, so the old edge's curve is not shared with them.
        EXPECT_NE(edge0->GetCurve(), s.edge->GetCurve());

        const auto tedges = TEdgesOf(*loop);
        ASSERT_EQ(tedges.size(), 4u);
        EXPECT_EQ(tedges.front(), before);
        EXPECT_EQ(tedges.back(), after);
        // A reversed use enters at v1 and so meets edge1 (4 to 10) first, then edge0 (4 back to
        // 0).
        EXPECT_EQ(tedges[1]->GetEdge(), reverse ? edge1 : edge0);
        EXPECT_EQ(tedges[2]->GetEdge(), reverse ? edge0 : edge1);
        for (size_t k : {1u, 2u}) {
            EXPECT_EQ(tedges[k]->IsReverse3D(), reverse);
            EXPECT_FALSE(tedges[k]->IsDegenerate());
            EXPECT_FALSE(tedges[k]->GetUVCurve());
            EXPECT_EQ(tedges[k]->GetModel(), s.model.get());
        }
        EXPECT_EQ(To(*tedges[1]), From(*tedges[2]));
        EXPECT_EQ(From(*tedges[1]), reverse ? s.v1 : s.v0);
        // The old trimming edge has left its loop and, once let go, its edge; the old edge stays in the
        // model. The new vertex knows both new edges.
        EXPECT_EQ(tedge->GetLoop(), nullptr);
        // The vector above was read after the split and does not hold the old trimming edge. The
        // edge's list is expected to be empty only after this reference is dropped.
        tedge.reset();
        EXPECT_TRUE(s.edge->GetTEdges().empty());
        EXPECT_TRUE(s.model->IsRegistered(s.edge.get()));
        EXPECT_EQ(vertex->GetEdges().size(), 2u);
        EXPECT_TRUE(s.model->IsRegistered(vertex.get()));
    }
}

TEST(EdgeSplitting, ParameterAtTheDomainStartFailsWithTheVertexAlreadyMade)
{
    Straight s;
    auto tedge = AddTrim(*s.model, *s.body, s.edge, false);
    intrusive_ptr<Ky::KymVertex> vertex;
    intrusive_ptr<Ky::KymEdge> edge0, edge1;
    // At the start of the domain the first part would have no length. The call fails after making
    // the vertex, so a caller is left with a registered vertex that no edge uses, while the old
    // edge and its loop are unchanged.
    EXPECT_FALSE(Ky::SplitEdge(s.edge, 0.0, vertex, edge0, edge1));
    ASSERT_TRUE(vertex);
    EXPECT_TRUE(vertex->GetEdges().empty());
    EXPECT_TRUE(s.model->IsRegistered(vertex.get()));
    EXPECT_FALSE(edge0);
    EXPECT_FALSE(edge1);
    EXPECT_EQ(tedge->GetEdge(), s.edge);
    EXPECT_EQ(tedge->GetLoop()->GetTEdges().size(), 1u);
}

TEST(EdgeSplitting, EdgeWithoutCurveGeometryIsNotSplit)
{
    Straight s;
    // The edge keeps its curve object, but that object now has no geometry. The split then fails
    // earlier than at a domain end: not even the vertex is made.
    s.edge->GetCurve()->SetPrimitive(nullptr);
    intrusive_ptr<Ky::KymVertex> vertex;
    intrusive_ptr<Ky::KymEdge> edge0, edge1;
    EXPECT_FALSE(Ky::SplitEdge(s.edge, 4.0, vertex, edge0, edge1));
    EXPECT_FALSE(vertex);
}

TEST(EdgeSplitting, SeamUsedTwiceInOneLoopGrowsItByTwo)
{
    Straight s;
    auto first = AddTrim(*s.model, *s.body, s.edge, false);
    Ky::KymLoop* loop = first->GetLoop();
    // A second, opposite use of the same edge in the same loop, as on a face closed along a seam.
    auto second = s.model->Create<Ky::KymTEdge>();
    second->SetEdge(s.edge);
    second->SetReverse3D(true);
    loop->AddTEdge(second);
    intrusive_ptr<Ky::KymVertex> vertex;
    intrusive_ptr<Ky::KymEdge> edge0, edge1;
    ASSERT_TRUE(Ky::SplitEdge(s.edge, 2.5, vertex, edge0, edge1));
    const auto tedges = TEdgesOf(*loop);
    ASSERT_EQ(tedges.size(), 4u);
    const std::vector<intrusive_ptr<Ky::KymEdge>> order = {tedges[0]->GetEdge(), tedges[1]->GetEdge(),
                                                           tedges[2]->GetEdge(), tedges[3]->GetEdge()};
    // The forward use becomes edge0, edge1 and the reversed one edge1, edge0. Both are replaced in
    // the one loop, which grows from 2 to 4.
    EXPECT_EQ(order, (std::vector{edge0, edge1, edge1, edge0}));
    EXPECT_EQ(edge0->GetTEdges().size(), 2u);
    EXPECT_EQ(edge1->GetTEdges().size(), 2u);
}

TEST(EdgeSplitting, BoxEdgeSplitGivesBothFacesTwoNewTrimmingEdges)
{
    auto model = Ky::KymModel::CreateModel();
    Polyhedron box;
    AddBox(*model, box);
    auto edge = box.Edge(0, 1);  // bottom and front
    std::vector<intrusive_ptr<Ky::KymLoop>> loops;
    // The loops are collected before the split, because the old trimming edges leave them during
    // it.
    for (auto const* t : edge->GetTEdges()) loops.push_back(t->GetLoop());
    ASSERT_EQ(loops.size(), 2u);
    intrusive_ptr<Ky::KymVertex> vertex;
    intrusive_ptr<Ky::KymEdge> edge0, edge1;
    const double mid = edge->GetCurve()->GetPrimitive()->Domain().Mid();
    ASSERT_TRUE(Ky::SplitEdge(edge, mid, vertex, edge0, edge1));
    EXPECT_LT(vertex->GetPoint().DistanceTo(ON_3dPoint(0.5, 0, 0)), 1e-12);
    for (auto const& loop : loops) {
        // Four sides, less the split one, plus its two parts.
        EXPECT_EQ(loop->GetTEdges().size(), 5u);
        ExpectChained(*loop);
    }
    // Both parts are used once by each face, in opposite directions.
    for (auto const& part : {edge0, edge1}) {
        ASSERT_EQ(part->GetTEdges().size(), 2u);
        EXPECT_NE(part->GetTEdges().front()->IsReverse3D(), part->GetTEdges().back()->IsReverse3D());
        EXPECT_NE(part->GetTEdges().front()->GetLoop(), part->GetTEdges().back()->GetLoop());
    }
    // All faces are walked, so those that do not border the split edge are checked too.
    for (auto const& face : box.faces) ExpectChained(*face->GetLoops().front());
}

// A square face with an inner triangle touching the outer loop at `corner`; curve ends near the
// corner lie a little off it, each loop's by its own amount.
struct TouchingLoops {
    // The model comes first because the initialisers after it create their objects in it.
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymFace> face = model->Create<Ky::KymFace>();
    intrusive_ptr<Ky::KymVertex> corner = MakeVertex(*model, ON_3dPoint(0, 0, 0));
    std::vector<intrusive_ptr<Ky::KymLoop>> loops;

    // A loop corner -> p -> q -> corner whose curves meet near the corner at corner + offset.
    void AddLoop(ON_3dPoint p, ON_3dPoint q, ON_3dVector offset)
    {
        // These two vertices are new for each loop, so the corner is the only vertex that loops
        // have in common.
        auto vp = MakeVertex(*model, p), vq = MakeVertex(*model, q);
        const ON_3dPoint c = corner->GetPoint() + offset;
        auto loop = model->Create<Ky::KymLoop>();
        for (auto const& edge : {MakeEdge(*model, corner, vp, std::make_shared<ON_LineCurve>(c, p)),
                                 MakeEdge(*model, vp, vq, std::make_shared<ON_LineCurve>(p, q)),
                                 MakeEdge(*model, vq, corner, std::make_shared<ON_LineCurve>(q, c))}) {
            auto tedge = model->Create<Ky::KymTEdge>();
            tedge->SetEdge(edge);
            loop->AddTEdge(tedge);
        }
        face->AddLoop(loop);
        loops.push_back(loop);
    }

    // The set drops repeats: the six edge ends of a triangle give three vertices.
    std::set<Ky::KymVertex*> VerticesOf(const Ky::KymLoop& loop) const
    {
        std::set<Ky::KymVertex*> vertices;
        for (auto const& t : loop.GetTEdges())
            for (size_t i = 0; i < 2; ++i) vertices.insert(t->GetEdge()->GetVertex(i).get());
        return vertices;
    }
};

TEST(EdgeSplitting, OneLoopKeepsItsVertices)
{
    TouchingLoops f;
    f.AddLoop(ON_3dPoint(4, 0, 0), ON_3dPoint(0, 4, 0), ON_3dVector(0.1, 0, 0));
    const auto before = f.VerticesOf(*f.loops[0]);
    const auto count = f.corner->GetChangedCount();
    Ky::SplitSharedVertexInDifferentLoop(f.face);
    EXPECT_EQ(f.VerticesOf(*f.loops[0]), before);
    // The curve ends lie at (0.1, 0, 0), but with a single loop the vertex is not shared between
    // loops, so it is neither moved nor marked as changed.
    EXPECT_EQ(f.corner->GetChangedCount(), count);
    EXPECT_EQ(f.corner->GetPoint(), ON_3dPoint(0, 0, 0));
}

TEST(EdgeSplitting, LoopsTouchingAtAVertexGetOneCopyFittedToTheirCurves)
{
    TouchingLoops f;
    f.AddLoop(ON_3dPoint(4, 0, 0), ON_3dPoint(0, 4, 0), ON_3dVector(0.1, 0, 0));
    f.AddLoop(ON_3dPoint(1, 1, 0), ON_3dPoint(2, 1, 0), ON_3dVector(0, 0.2, 0));
    f.AddLoop(ON_3dPoint(1, 2, 0), ON_3dPoint(1, 3, 0), ON_3dVector(0, 0, 0.4));
    Ky::SplitSharedVertexInDifferentLoop(f.face);

    const auto outer = f.VerticesOf(*f.loops[0]);
    EXPECT_TRUE(outer.count(f.corner.get()));
    // The second and the third loop share one copy at the corner.
    Ky::KymVertex* copy = nullptr;
    for (size_t l : {1u, 2u}) {
        const auto vertices = f.VerticesOf(*f.loops[l]);
        EXPECT_FALSE(vertices.count(f.corner.get()));
        EXPECT_EQ(vertices.size(), 3u);
        // No vertex of an inner loop may still belong to the outer one.
        for (Ky::KymVertex* v : vertices) EXPECT_FALSE(outer.count(v));
        for (auto const& t : f.loops[l]->GetTEdges())
            if (t->GetEdge()->GetVertex(0) != t->GetEdge()->GetVertex(1)) {
                for (size_t i = 0; i < 2; ++i) {
                    auto v = t->GetEdge()->GetVertex(i);
                    // The limit of 0.5 singles out the copy: it is expected about 0.22 from the
                    // origin, while the nearest other vertex, (1, 1, 0), is about 1.41 away.
                    if (v->GetPoint().DistanceTo(ON_3dPoint(0, 0, 0)) < 0.5) {
                        if (!copy) copy = v.get();
                        EXPECT_EQ(v.get(), copy);
                    }
                }
            }
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetModel(), f.model.get());
    // Two loops share the copy and each has two edges ending there.
    EXPECT_EQ(copy->GetEdges().size(), 4u);
    // Each vertex sits at the mean of its own edges' curve ends.
    EXPECT_LT(f.corner->GetPoint().DistanceTo(ON_3dPoint(0.1, 0, 0)), 1e-12);
    // Of the copy's four curve ends, two lie at (0, 0.2, 0) and two at (0, 0, 0.4), with mean (0,
    // 0.1, 0.2). The outer loop's offset does not enter into it.
    EXPECT_LT(copy->GetPoint().DistanceTo(ON_3dPoint(0, 0.1, 0.2)), 1e-12);
}

}  // namespace
