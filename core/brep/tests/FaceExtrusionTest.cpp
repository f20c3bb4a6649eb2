#include <kybrep/FaceExtrusion.h>

#include "PolygonFaces.h"

namespace {

using namespace KyBrepTest;

std::vector<ON_3dPoint> Square(double lo, double hi, bool clockwise = false)
{
    std::vector<ON_3dPoint> points = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    if (clockwise) std::reverse(points.begin() + 1, points.end());
    return points;
}

std::vector<intrusive_ptr<Ky::KymFace>> WithInput(intrusive_ptr<Ky::KymFace> face,
                                                  std::vector<intrusive_ptr<Ky::KymFace>> faces)
{
    faces.push_back(std::move(face));
    return faces;
}

TEST(FaceExtrusion, SquareGivesCapAndFourSides)
{
    auto model = Ky::KymModel::CreateModel();
    // Two sides' edges run against the loop: the flags must come out right either way.
    auto face = PolygonFace(*model, {{Square(0, 1), {false, true, false, true}, {}}});
    face->SetName(L"plate");
    auto material = model->Create<Ky::KymMaterial>();
    face->GetSurface()->SetMaterial(material);
    face->GetLoops().front()->GetTEdges().front()->GetEdge()->SetColor(ON_Color(10, 20, 30));
    const auto inputLoop = LoopPoints(*face->GetLoops().front());

    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    ASSERT_TRUE(Ky::ExtrudeFace(face, ON_3dVector(0, 0, -1), faces));
    ASSERT_EQ(faces.size(), 5u);
    ExpectPointsNear(LoopPoints(*faces[0]->GetLoops().front()), {{0, 0, -1}, {0, 1, -1}, {1, 1, -1}, {1, 0, -1}});
    ExpectPointsNear(LoopPoints(*faces[1]->GetLoops().front()), {{1, 0, 0}, {0, 0, 0}, {0, 0, -1}, {1, 0, -1}});
    for (auto const& f : faces) {
        ExpectLoopChains(*f->GetLoops().front());
        EXPECT_EQ(f->GetName(), L"plate");
        EXPECT_EQ(f->GetSurface()->GetMaterial(), material);
        EXPECT_EQ(f->GetModel(), model.get());
    }
    for (size_t i = 1; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i]->GetLoops().front()->GetTEdges().size(), 4u);
        auto const& ruled = *faces[i]->GetSurface()->GetPrimitive();
        EXPECT_NE(dynamic_cast<ON_NurbsSurface const*>(&ruled), nullptr);
    }

    const auto all = WithInput(face, faces);
    EXPECT_EQ(EdgeUses(all).size(), 12u);
    ExpectClosedShell(all);
    ExpectNormalsOutward(all, ON_3dPoint(0.5, 0.5, -0.5));
    // The input face keeps its loop; its edges now also belong to the side faces.
    ExpectPointsNear(LoopPoints(*face->GetLoops().front()), inputLoop);
    // The vertical edge of the first side face's end takes the colour of the edge that made it.
    auto const& firstSide = faces[1]->GetLoops().front()->GetTEdges();
    EXPECT_EQ(std::next(firstSide.begin())->get()->GetEdge()->GetColor(), ON_Color(10, 20, 30));
    // The ruled surface of the first side face spans its four corners.
    auto const& side = *faces[1]->GetSurface()->GetPrimitive();
    ON_BoundingBox box = side.BoundingBox();
    EXPECT_NEAR(box.m_min.z, -1.0, 1e-12);
    EXPECT_NEAR(box.m_max.y, 0.0, 1e-12);
}

TEST(FaceExtrusion, HoleAndDegenerateTEdges)
{
    auto model = Ky::KymModel::CreateModel();
    // The outer loop has a degenerate trimming edge between its second and third sides.
    auto face = PolygonFace(*model, {{Square(0, 3), {}, {1}}, {Square(1, 2, true), {true, false, false, false}, {}}});
    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    ASSERT_TRUE(Ky::ExtrudeFace(face, ON_3dVector(0.5, 0, 2), faces));
    ASSERT_EQ(faces.size(), 9u);  // the cap and one side face per edge of both loops
    const auto all = WithInput(face, faces);
    // 8 edges of the face, 8 of the cap, 8 vertical: the degenerate trim's sides meet in one.
    EXPECT_EQ(EdgeUses(all).size(), 24u);
    ExpectClosedShell(all);
    for (auto const& loop : faces[0]->GetLoops()) ExpectLoopChains(*loop);
}

TEST(FaceExtrusion, FacesAlreadyHeldTakeMaterialAndName)
{
    auto model = Ky::KymModel::CreateModel();
    auto face = PolygonFace(*model, {{Square(0, 1), {}, {}}});
    face->SetName(L"named");
    auto other = PolygonFace(*model, {{Square(5, 6), {}, {}}});
    std::vector<intrusive_ptr<Ky::KymFace>> faces = {other};
    ASSERT_TRUE(Ky::ExtrudeFace(face, ON_3dVector(0, 0, 1), faces));
    EXPECT_EQ(faces.size(), 6u);
    EXPECT_EQ(faces.front(), other);
    EXPECT_EQ(other->GetName(), L"named");
}

TEST(FaceExtrusion, Failures)
{
    auto model = Ky::KymModel::CreateModel();
    std::vector<intrusive_ptr<Ky::KymFace>> faces;

    // No loops: the cap alone.
    auto bare = model->Create<Ky::KymFace>();
    auto surface = model->Create<Ky::KymSurface>();
    surface->SetPrimitive(std::make_shared<ON_PlaneSurface>(ON_Plane::World_xy));
    bare->SetSurface(surface);
    EXPECT_TRUE(Ky::ExtrudeFace(bare, ON_3dVector(0, 0, 1), faces));
    EXPECT_EQ(faces.size(), 1u);

    // No surface: the cap cannot be reversed, nothing is appended.
    faces.clear();
    auto noSurface = model->Create<Ky::KymFace>();
    EXPECT_FALSE(Ky::ExtrudeFace(noSurface, ON_3dVector(0, 0, 1), faces));
    EXPECT_TRUE(faces.empty());

    // A trimming edge that is not degenerate but has no edge: false, with the cap and the side faces
    // made before it kept.
    auto face = PolygonFace(*model, {{Square(0, 1), {}, {}}});
    auto loop = face->GetLoops().front();
    auto broken = model->Create<Ky::KymTEdge>();
    loop->EraseTEdge(loop->GetTEdges().back());
    loop->AddTEdge(broken);
    EXPECT_FALSE(Ky::ExtrudeFace(face, ON_3dVector(0, 0, 1), faces));
    EXPECT_EQ(faces.size(), 4u);
}

}  // namespace
