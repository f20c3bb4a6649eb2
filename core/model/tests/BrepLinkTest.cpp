// Both sides of every B-rep link, the bodies the objects belong to, and what moves and copies.
#include <kymodel/KymFace.h>

#include <cmath>
#include <sstream>

#include "BrepFixture.h"
#include "kytest/ScopedLanguage.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

intrusive_ptr<KymTEdge> MakeTEdgeOf(KymModel& model, intrusive_ptr<KymEdge> edge)
{
    auto tedge = model.Create<KymTEdge>();
    tedge->SetEdge(std::move(edge));
    return tedge;
}

intrusive_ptr<KymFace> MakeFaceOfTEdges(KymModel& model, std::vector<intrusive_ptr<KymTEdge>> tedges)
{
    auto face = model.Create<KymFace>();
    auto loop = model.Create<KymLoop>();
    for (auto& t : tedges) loop->AddTEdge(t);
    face->AddLoop(loop);
    return face;
}

using KyTest::ScopedLanguage;

}  // namespace

TEST(Edge, OneVertexAtBothEndsIsListedTwiceAndErasedFromBoth)
{
    auto model = KymModel::CreateModel();
    auto edge = model->Create<KymEdge>();
    auto v = model->Create<KymVertex>();
    edge->SetVertex(0, v);
    edge->SetVertex(1, v);
    ASSERT_EQ(v->GetEdges().size(), 2u);
    EXPECT_EQ(v->GetEdges().front(), edge.get());
    EXPECT_EQ(v->GetEdges().back(), edge.get());
    edge->EraseVertex(v);
    EXPECT_TRUE(v->GetEdges().empty());
    EXPECT_FALSE(edge->GetVertex(0));
    EXPECT_FALSE(edge->GetVertex(1));
}

TEST(Edge, ReplacingAVertexDropsTheOldOnesEntryAndADyingEdgeLeavesItsVertices)
{
    auto model = KymModel::CreateModel();
    auto a = model->Create<KymVertex>();
    auto b = model->Create<KymVertex>();
    {
        auto edge = model->Create<KymEdge>();
        edge->SetVertex(0, a);
        edge->SetVertex(0, b);
        EXPECT_TRUE(a->GetEdges().empty());
        ASSERT_EQ(b->GetEdges().size(), 1u);
        edge->SetVertex(1, a);
        EXPECT_EQ(a->GetEdges().size(), 1u);
    }
    EXPECT_TRUE(a->GetEdges().empty());
    EXPECT_TRUE(b->GetEdges().empty());
}

TEST(Edge, ACurveTakenByAnotherEdgeLeavesTheFirst)
{
    auto model = KymModel::CreateModel();
    KymBody* body = model->GetWorkBody();
    auto e1 = model->Create<KymEdge>();
    auto e2 = model->Create<KymEdge>();
    body->AddShape(e2);
    auto c = model->Create<KymCurve>();
    e1->SetCurve(c);
    EXPECT_EQ(c->GetEdge(), e1.get());
    EXPECT_EQ(c->GetBodyBelongTo(), nullptr);
    e2->SetCurve(c);
    EXPECT_FALSE(e1->GetCurve());
    EXPECT_EQ(e2->GetCurve(), c);
    EXPECT_EQ(c->GetEdge(), e2.get());
    EXPECT_EQ(c->GetBodyBelongTo(), body);
}

TEST(Edge, ACurveThatOutlivesItsEdgeForgetsIt)
{
    auto model = KymModel::CreateModel();
    auto curve = model->Create<KymCurve>();
    auto other = model->Create<KymEdge>();
    {
        auto edge = model->Create<KymEdge>();
        model->GetWorkBody()->AddShape(edge);
        edge->SetCurve(curve);
        EXPECT_EQ(curve->GetBodyBelongTo(), model->GetWorkBody());
        model->GetWorkBody()->EraseShape(edge);
    }
    EXPECT_EQ(curve->GetEdge(), nullptr);
    EXPECT_EQ(curve->GetBodyBelongTo(), nullptr);
    // Taking it afterwards must not reach the dead edge.
    other->SetCurve(curve);
    EXPECT_EQ(curve->GetEdge(), other.get());
}

TEST(Edge, PutIntoABodyItLeavesEveryTrimmingEdge)
{
    auto model = KymModel::CreateModel();
    auto edge = model->Create<KymEdge>();
    auto t1 = MakeTEdgeOf(*model, edge);
    auto t2 = MakeTEdgeOf(*model, edge);
    ASSERT_EQ(edge->GetTEdges().size(), 2u);
    auto body = model->Create<KymBody>();
    body->AddShape(edge);
    EXPECT_FALSE(t1->GetEdge());
    EXPECT_FALSE(t2->GetEdge());
    EXPECT_TRUE(edge->GetTEdges().empty());
    EXPECT_EQ(edge->GetBodyBelongTo(), body.get());
}

TEST(Edge, BelongsToItsTrimmingEdgesBodyBeforeItsOwn)
{
    auto model = KymModel::CreateModel();
    auto a = model->Create<KymBody>();
    auto b = model->Create<KymBody>();
    auto edge = model->Create<KymEdge>();
    auto vertex = model->Create<KymVertex>();
    auto curve = model->Create<KymCurve>();
    edge->SetVertex(0, vertex);
    edge->SetCurve(curve);
    auto loose = MakeTEdgeOf(*model, edge);
    b->AddShape(edge);
    EXPECT_EQ(edge->GetBodyBelongTo(), b.get());
    EXPECT_EQ(vertex->GetBodyBelongTo(), b.get());
    auto face = MakeFaceOfTEdges(*model, {MakeTEdgeOf(*model, edge)});
    EXPECT_EQ(edge->GetBodyBelongTo(), b.get());
    a->AddShape(face);
    EXPECT_EQ(edge->GetBodyBelongTo(), a.get());
    EXPECT_EQ(curve->GetBodyBelongTo(), a.get());
    EXPECT_EQ(vertex->GetBodyBelongTo(), a.get());
    EXPECT_EQ(edge->GetParentBody(), b.get());
}

TEST(Edge, OtherSideBoxAndName)
{
    auto model = KymModel::CreateModel();
    auto edge = model->Create<KymEdge>();
    auto a = model->Create<KymVertex>();
    auto b = model->Create<KymVertex>();
    auto stranger = model->Create<KymVertex>();
    edge->SetVertex(0, a);
    edge->SetVertex(1, b);
    EXPECT_EQ(edge->GetOtherSide(a), b);
    EXPECT_EQ(edge->GetOtherSide(b), a);
    EXPECT_EQ(edge->GetOtherSide(stranger), a);
    EXPECT_THROW(edge->GetVertex(2), std::out_of_range);
    EXPECT_THROW(edge->SetVertex(0, nullptr), std::invalid_argument);

    ON_BoundingBox box(ON_3dPoint(7, 7, 7), ON_3dPoint(8, 8, 8));
    EXPECT_FALSE(edge->CalcBoundingBox(box));
    auto curve = model->Create<KymCurve>();
    edge->SetCurve(curve);
    EXPECT_FALSE(edge->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(7, 7, 7));
    curve->SetPrimitive(LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3)));
    ASSERT_TRUE(edge->CalcBoundingBox(box));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 2, 3));

    ScopedLanguage english(kywin32::kLangEnglish);
    EXPECT_EQ(edge->GetShapeName(), L"Edge");
    ScopedLanguage japanese(kywin32::kLangJapanese);
    EXPECT_EQ(edge->GetShapeName(), L"エッジ");
}

TEST(Vertex, LabelBoxAndBody)
{
    auto model = KymModel::CreateModel();
    auto v = model->Create<KymVertex>();
    v->SetPoint(ON_3dPoint(1, 2.5, -3));
    {
        ScopedLanguage english(kywin32::kLangEnglish);
        EXPECT_EQ(v->GetLabelName(), L"Vertex: (1, 2.5, -3)");
        v->SetPoint(ON_3dPoint(0.1234567, 0, 0));
        EXPECT_EQ(v->GetLabelName(), L"Vertex: (0.123457, 0, 0)");
    }
    EXPECT_EQ(v->GetShapeName(), L"Vertex");
    ON_BoundingBox box;
    ASSERT_TRUE(v->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, v->GetPoint());
    EXPECT_EQ(box.m_max, v->GetPoint());

    // A vertex is a shape of a body or an end of edges, not both.
    KymBody* body = model->GetWorkBody();
    body->AddShape(v);
    EXPECT_EQ(v->GetBodyBelongTo(), body);
    auto edge = model->Create<KymEdge>();
    edge->SetVertex(0, v);
    EXPECT_EQ(v->GetParentBody(), nullptr);
    EXPECT_TRUE(body->GetShapes().empty());
    EXPECT_EQ(v->GetBodyBelongTo(), nullptr);
    edge->SetVertex(1, v);
    body->AddShape(v);
    EXPECT_TRUE(v->GetEdges().empty());
    EXPECT_FALSE(edge->GetVertex(0));
    EXPECT_FALSE(edge->GetVertex(1));
}

TEST(Edge, SharedVertexAndGeometryMoveOncePerPass)
{
    auto model = KymModel::CreateModel();
    auto shared = model->Create<KymVertex>();
    shared->SetPoint(ON_3dPoint(1, 0, 0));
    auto geometry = LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    std::vector<intrusive_ptr<KymEdge>> edges;
    for (int i = 0; i < 2; ++i) {
        auto edge = model->Create<KymEdge>();
        edge->SetVertex(i, shared);
        auto curve = model->Create<KymCurve>();
        curve->SetPrimitive(geometry);
        edge->SetCurve(curve);
        edges.push_back(edge);
    }
    std::set<void*> done;
    const ON_Xform move = Translation(0, 0, 5);
    EXPECT_TRUE(edges[0]->Transform(move, done));
    EXPECT_TRUE(edges[1]->Transform(move, done));
    EXPECT_EQ(shared->GetPoint(), ON_3dPoint(1, 0, 5));
    EXPECT_EQ(geometry->PointAtEnd(), ON_3dPoint(1, 0, 5));
    const auto count = edges[0]->GetChangedCount();
    EXPECT_TRUE(edges[0]->Transform(move, done));
    EXPECT_EQ(edges[0]->GetChangedCount(), count);
    EXPECT_EQ(shared->GetPoint(), ON_3dPoint(1, 0, 5));
}

TEST(Curve, CurvesSharingGeometryShareOneCopy)
{
    auto model = KymModel::CreateModel();
    auto geometry = LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    auto a = model->Create<KymCurve>();
    auto b = model->Create<KymCurve>();
    a->SetPrimitive(geometry);
    b->SetPrimitive(geometry);
    KyuDuplicateMap map;
    auto ca = boost::static_pointer_cast<KymCurve>(a->Duplicate(map, model));
    auto cb = boost::static_pointer_cast<KymCurve>(b->Duplicate(map, model));
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->GetPrimitive(), cb->GetPrimitive());
    EXPECT_NE(ca->GetPrimitive(), a->GetPrimitive());
    EXPECT_EQ(ca->GetPrimitive()->PointAtEnd(), ON_3dPoint(1, 0, 0));
    auto empty = model->Create<KymCurve>();
    EXPECT_TRUE(empty->Duplicate(model));
}

TEST(Face, LoopsAndTrimmingEdgesMoveBetweenOwners)
{
    auto model = KymModel::CreateModel();
    auto body1 = model->Create<KymBody>();
    auto body2 = model->Create<KymBody>();
    auto f1 = model->Create<KymFace>();
    auto f2 = model->Create<KymFace>();
    body1->AddShape(f1);
    body2->AddShape(f2);
    EXPECT_FALSE(f1->HasInnerLoop());
    auto loop = model->Create<KymLoop>();
    f1->AddLoop(loop);
    EXPECT_TRUE(f1->HasInnerLoop());
    EXPECT_EQ(loop->GetBodyBelongTo(), body1.get());
    f2->AddLoop(loop);
    EXPECT_TRUE(f1->GetLoops().empty());
    ASSERT_EQ(f2->GetLoops().size(), 1u);
    EXPECT_EQ(loop->GetFace(), f2.get());
    EXPECT_EQ(loop->GetBodyBelongTo(), body2.get());
    EXPECT_THROW(f1->EraseLoop(loop), std::invalid_argument);

    auto other = model->Create<KymLoop>();
    auto t = model->Create<KymTEdge>();
    other->AddTEdge(t);
    loop->AddTEdge(t);
    EXPECT_TRUE(other->GetTEdges().empty());
    EXPECT_EQ(t->GetLoop(), loop.get());
    EXPECT_EQ(t->GetBodyBelongTo(), body2.get());
}

TEST(Face, ReversingALoopTogglesAllButDegenerateEdges)
{
    auto model = KymModel::CreateModel();
    auto loop = model->Create<KymLoop>();
    std::vector<intrusive_ptr<KymTEdge>> t;
    for (int i = 0; i < 3; ++i) {
        t.push_back(model->Create<KymTEdge>());
        auto uv = model->Create<KymUVCurve>();
        uv->SetPrimitive(LineCurve(ON_3dPoint(i, 0, 0), ON_3dPoint(i + 1, 0, 0)));
        t[i]->SetUVCurve(uv);
        loop->AddTEdge(t[i]);
    }
    t[1]->SetDegenerate(true);
    loop->Reverse();
    const std::vector<intrusive_ptr<KymTEdge>> order(loop->GetTEdges().begin(), loop->GetTEdges().end());
    EXPECT_EQ(order, (std::vector<intrusive_ptr<KymTEdge>>{t[2], t[1], t[0]}));
    EXPECT_TRUE(t[0]->IsReverse3D());
    EXPECT_FALSE(t[1]->IsReverse3D());
    EXPECT_TRUE(t[2]->IsReverse3D());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i]->GetUVCurve()->GetPrimitive()->PointAtStart(), ON_3dPoint(i + 1, 0, 0));
    // The new positions are the trimming edges' own: erasing the middle one leaves the others.
    loop->EraseTEdge(t[1]);
    EXPECT_EQ(loop->GetTEdges().front(), t[2]);
    EXPECT_EQ(loop->GetTEdges().back(), t[0]);
}

TEST(Face, ReversingTwiceRestoresOrderFlagsAndDomain)
{
    auto model = KymModel::CreateModel();
    Box box = MakeBox(*model, nullptr, 2.0);
    auto face = box.faces.front();
    const auto before = std::vector<intrusive_ptr<KymTEdge>>(face->GetLoops().front()->GetTEdges().begin(),
                                                             face->GetLoops().front()->GetTEdges().end());
    std::vector<bool> flags;
    for (auto& t : before) flags.push_back(t->IsReverse3D());
    ASSERT_TRUE(face->Reverse());
    EXPECT_EQ(face->GetSurface()->GetPrimitive()->Domain(0), ON_Interval(-2.0, 0.0));
    const auto& reversed = face->GetLoops().front()->GetTEdges();
    EXPECT_EQ(reversed.front(), before.back());
    // The mirrored trim curves still lie on the mirrored parameter square.
    ON_BoundingBox uvBox;
    ASSERT_TRUE(reversed.front()->GetUVCurve()->CalcBoundingBox(uvBox));
    EXPECT_LE(uvBox.m_max.x, 0.0);
    ASSERT_TRUE(face->Reverse());
    EXPECT_EQ(face->GetSurface()->GetPrimitive()->Domain(0), ON_Interval(0.0, 2.0));
    const auto after = std::vector<intrusive_ptr<KymTEdge>>(face->GetLoops().front()->GetTEdges().begin(),
                                                            face->GetLoops().front()->GetTEdges().end());
    EXPECT_EQ(after, before);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i]->IsReverse3D(), flags[i]);

    auto bare = model->Create<KymFace>();
    EXPECT_FALSE(bare->Reverse());
    ON_BoundingBox bbox;
    EXPECT_FALSE(bare->CalcBoundingBox(bbox));
    EXPECT_FALSE(bare->CalcBoundingBoxFromProxyMesh(bbox));
}

TEST(Face, TwoFacesSharingAnEdgeMoveItOnce)
{
    auto model = KymModel::CreateModel();
    Box box = MakeBox(*model, model->GetWorkBody());
    ASSERT_TRUE(model->GetWorkBody()->Transform(Translation(10, 0, 0)));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(box.vertices[i]->GetPoint(), BoxCorner(i) + ON_3dVector(10, 0, 0));
    const auto& edge = box.edges.at({0, 1});
    EXPECT_EQ(edge->GetCurve()->GetPrimitive()->PointAtStart(), ON_3dPoint(10, 0, 0));
    ON_BoundingBox bbox;
    ASSERT_TRUE(model->GetWorkBody()->GetBoundingBox(bbox, false, false));
    EXPECT_EQ(bbox.m_min, ON_3dPoint(10, 0, 0));
    EXPECT_EQ(bbox.m_max, ON_3dPoint(11, 1, 1));
    // The trim curves stay in the parameter plane.
    ON_BoundingBox uvBox;
    ASSERT_TRUE(box.faces[0]->GetLoops().front()->GetTEdges().front()->GetUVCurve()->CalcBoundingBox(uvBox));
    EXPECT_EQ(uvBox.m_min, ON_3dPoint(0, 0, 0));
}

TEST(TEdge, AUVCurveThatOutlivesItsTrimmingEdgeForgetsIt)
{
    auto model = KymModel::CreateModel();
    auto uv = model->Create<KymUVCurve>();
    auto edge = model->Create<KymEdge>();
    {
        auto face = MakeFaceOfTEdges(*model, {MakeTEdgeOf(*model, edge)});
        model->GetWorkBody()->AddShape(face);
        face->GetLoops().front()->GetTEdges().front()->SetUVCurve(uv);
        EXPECT_EQ(uv->GetBodyBelongTo(), model->GetWorkBody());
        EXPECT_EQ(edge->GetTEdges().size(), 1u);
        model->GetWorkBody()->EraseShape(face);
    }
    EXPECT_EQ(uv->GetTEdge(), nullptr);
    EXPECT_EQ(uv->GetBodyBelongTo(), nullptr);
    EXPECT_TRUE(edge->GetTEdges().empty());
    auto other = model->Create<KymTEdge>();
    other->SetUVCurve(uv);
    EXPECT_EQ(uv->GetTEdge(), other.get());
}

TEST(Surface, BodyShapeAndFaceSurfaceExcludeEachOther)
{
    auto model = KymModel::CreateModel();
    KymBody* body = model->GetWorkBody();
    auto surface = model->Create<KymSurface>();
    body->AddShape(surface);
    auto other = model->Create<KymBody>();
    auto face = model->Create<KymFace>();
    other->AddShape(face);
    face->SetSurface(surface);
    EXPECT_TRUE(body->GetShapes().empty());
    EXPECT_EQ(surface->GetFace(), face.get());
    EXPECT_EQ(surface->GetBodyBelongTo(), other.get());
    auto face2 = model->Create<KymFace>();
    face2->SetSurface(surface);
    EXPECT_FALSE(face->GetSurface());
    body->AddShape(surface);
    EXPECT_FALSE(face2->GetSurface());
    EXPECT_EQ(surface->GetFace(), nullptr);
    EXPECT_EQ(surface->GetBodyBelongTo(), body);
    EXPECT_EQ(surface->GetShapeName(), L"Surface");
    ON_BoundingBox box;
    EXPECT_FALSE(surface->CalcBoundingBox(box));
}

TEST(Surface, SharedGeometryMovesOnceAndCopiesOnce)
{
    auto model = KymModel::CreateModel();
    auto geometry = std::make_shared<ON_PlaneSurface>(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
    auto a = model->Create<KymSurface>();
    auto b = model->Create<KymSurface>();
    a->SetPrimitive(geometry);
    b->SetPrimitive(geometry);
    const auto ca = a->GetPrimitiveChangedCount(), cb = b->GetPrimitiveChangedCount();
    std::set<void*> done;
    EXPECT_TRUE(a->Transform(Translation(0, 0, 1), done));
    EXPECT_TRUE(b->Transform(Translation(0, 0, 1), done));
    EXPECT_EQ(a->GetPrimitiveChangedCount(), ca + 1);
    EXPECT_EQ(b->GetPrimitiveChangedCount(), cb);
    EXPECT_EQ(geometry->PointAt(0, 0).z, 1.0);
    KyuDuplicateMap map;
    auto da = boost::static_pointer_cast<KymSurface>(a->Duplicate(map, model));
    auto db = boost::static_pointer_cast<KymSurface>(b->Duplicate(map, model));
    ASSERT_TRUE(da && db);
    EXPECT_EQ(da->GetPrimitive(), db->GetPrimitive());
    EXPECT_NE(da->GetPrimitive(), a->GetPrimitive());
}

namespace {

// A line whose geometry openNURBS cannot duplicate.
struct UncopyableLine : ON_LineCurve {
    using ON_LineCurve::ON_LineCurve;
    ON_Object* DuplicateObject() const override { return nullptr; }
};

// A vertex whose copy comes out as a curve.
struct MisfitVertex : KymVertex {
    MisfitVertex() = default;

protected:
    intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap&, intrusive_ptr<KymModel> model) const override
    {
        return model->Create<KymCurve>();
    }
};

}  // namespace

TEST(BrepDuplication, AChildThatCannotBeCopiedOrComesOutWrongRefusesTheCopy)
{
    auto model = KymModel::CreateModel();
    auto uv = model->Create<KymUVCurve>();
    uv->SetPrimitive(std::make_shared<UncopyableLine>(ON_2dPoint(0, 0), ON_2dPoint(1, 0)));
    auto tedge = model->Create<KymTEdge>();
    tedge->SetUVCurve(uv);
    auto face = MakeFaceOfTEdges(*model, {tedge});
    EXPECT_FALSE(uv->Duplicate(model));
    EXPECT_FALSE(face->Duplicate(model));

    auto edge = model->Create<KymEdge>();
    edge->SetVertex(1, model->Create<MisfitVertex>());
    EXPECT_FALSE(edge->Duplicate(model));
    auto body = model->Create<KymBody>();
    body->AddShape(MakeFaceOfTEdges(*model, {MakeTEdgeOf(*model, edge)}));
    EXPECT_FALSE(body->Duplicate(model));

    auto surface = model->Create<KymSurface>();
    EXPECT_TRUE(surface->Duplicate(model));
}

TEST(BrepDuplication, ASharedEdgeIsCopiedOnceAndKnowsBothCopiedTrimmingEdges)
{
    auto model = KymModel::CreateModel();
    auto edge = model->Create<KymEdge>();
    auto t1 = MakeTEdgeOf(*model, edge);
    auto t2 = MakeTEdgeOf(*model, edge);
    t2->SetReverse3D(true);
    t1->SetDegenerate(true);
    KyuDuplicateMap map;
    auto c1 = boost::static_pointer_cast<KymTEdge>(t1->Duplicate(map, model));
    auto c2 = boost::static_pointer_cast<KymTEdge>(t2->Duplicate(map, model));
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->GetEdge(), c2->GetEdge());
    EXPECT_NE(c1->GetEdge(), edge);
    const std::list<KymTEdge*> expected = {c1.get(), c2.get()};
    EXPECT_EQ(c1->GetEdge()->GetTEdges(), expected);
    EXPECT_TRUE(c1->IsDegenerate());
    EXPECT_FALSE(c1->IsReverse3D());
    EXPECT_TRUE(c2->IsReverse3D());
    EXPECT_EQ(edge->GetTEdges().size(), 2u);
}
