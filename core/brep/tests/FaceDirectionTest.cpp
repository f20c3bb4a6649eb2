#include <kybrep/FaceDirection.h>

#include <pthread.h>

#include <cmath>

#include "BrepTestModel.h"
#include "PolyhedronBodies.h"

namespace {

using namespace KyBrepTest;
using Orientations = std::vector<std::vector<std::pair<Ky::KymEdge*, bool>>>;

Orientations OrientationsOf(const std::vector<intrusive_ptr<Ky::KymFace>>& faces)
{
    Orientations result;
    for (auto const& face : faces) result.push_back(Orientation(*face));
    return result;
}

// Every edge used by two faces is used once each way.
void ExpectConsistent(const Polyhedron& p)
{
    for (auto const& [key, edge] : p.edges) {
        if (edge->GetTEdges().size() != 2) continue;
        EXPECT_NE(edge->GetTEdges().front()->IsReverse3D(), edge->GetTEdges().back()->IsReverse3D())
            << "edge " << key.first << "-" << key.second;
    }
}

TEST(FaceDirection, BodyWithoutFacesIsLeftAsItIs)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    body->AddShape(MakeVertex(*model, ON_3dPoint(1, 2, 3)));
    const auto count = body->GetChangedCount();
    EXPECT_TRUE(Ky::AlignFaceDirection(body));
    EXPECT_EQ(body->GetChangedCount(), count);
}

TEST(FaceDirection, BoxWithOneFaceTurnedIsTurnedBackOrTheOthersFollowTheSeed)
{
    for (int turned = -1; turned < 6; ++turned) {
        SCOPED_TRACE("turned face " + std::to_string(turned));
        auto model = Ky::KymModel::CreateModel();
        Polyhedron box;
        AddBox(*model, box);
        const Orientations built = OrientationsOf(box.faces);
        if (turned >= 0) {
            ASSERT_TRUE(box.faces[turned]->Reverse());
        }
        std::vector<long long> counts;
        for (auto const& face : box.faces) counts.push_back(face->GetSurface()->GetPrimitiveChangedCount());

        EXPECT_TRUE(Ky::AlignFaceDirection(box.body));
        ExpectConsistent(box);
        const Orientations now = OrientationsOf(box.faces);
        for (size_t f = 0; f < box.faces.size(); ++f) {
            // The seed (the first face) keeps whatever orientation it has.
            const bool seedTurned = turned == 0;
            EXPECT_EQ(now[f], seedTurned ? Turned(built[f]) : built[f]) << "face " << f;
            const bool reversedNow = seedTurned ? f != 0 : static_cast<int>(f) == turned;
            EXPECT_EQ(box.faces[f]->GetSurface()->GetPrimitiveChangedCount() != counts[f], reversedNow) << "face " << f;
        }
    }
}

TEST(FaceDirection, TwoGroupsEachFollowTheirOwnFirstFace)
{
    auto model = Ky::KymModel::CreateModel();
    Polyhedron boxes;
    AddBox(*model, boxes);
    AddBox(*model, boxes, ON_3dPoint(5, 0, 0));
    const Orientations built = OrientationsOf(boxes.faces);
    // The second box's first face is its seed: turned with another, it turns the rest of that box only.
    ASSERT_TRUE(boxes.faces[6]->Reverse());
    ASSERT_TRUE(boxes.faces[9]->Reverse());
    EXPECT_TRUE(Ky::AlignFaceDirection(boxes.body));
    ExpectConsistent(boxes);
    const Orientations now = OrientationsOf(boxes.faces);
    for (size_t f = 0; f < 12; ++f) EXPECT_EQ(now[f], f < 6 ? built[f] : Turned(built[f])) << "face " << f;
}

// A tube face closed along one seam edge that it uses twice, between two caps. Its seam trimming
// edges run the same way: that is no disagreement, since a face is not its own neighbour.
TEST(FaceDirection, SeamFaceIsNotItsOwnNeighbour)
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    auto bottom = MakeVertex(*model, ON_3dPoint(1, 0, 0)), top = MakeVertex(*model, ON_3dPoint(1, 0, 1));
    auto circle = [](double z) {
        return std::make_shared<ON_ArcCurve>(ON_Circle(ON_Plane(ON_3dPoint(0, 0, z), ON_3dVector(0, 0, 1)), 1.0));
    };
    auto lower = MakeEdge(*model, bottom, bottom, circle(0)), upper = MakeEdge(*model, top, top, circle(1));
    auto seam = MakeEdge(*model, bottom, top, std::make_shared<ON_LineCurve>(bottom->GetPoint(), top->GetPoint()));
    auto face = [&](std::vector<std::pair<intrusive_ptr<Ky::KymEdge>, bool>> uses) {
        auto f = model->Create<Ky::KymFace>();
        auto surface = model->Create<Ky::KymSurface>();
        surface->SetPrimitive(std::make_shared<ON_PlaneSurface>(ON_Plane::World_xy));
        f->SetSurface(surface);
        auto loop = model->Create<Ky::KymLoop>();
        for (auto const& [edge, reverse] : uses) {
            auto t = model->Create<Ky::KymTEdge>();
            t->SetEdge(edge);
            t->SetReverse3D(reverse);
            loop->AddTEdge(t);
        }
        f->AddLoop(loop);
        body->AddShape(f);
        return f;
    };
    auto tube = face({{lower, false}, {seam, false}, {upper, true}, {seam, false}});
    auto lowerCap = face({{lower, false}});  // disagrees with the tube: turned
    auto upperCap = face({{upper, false}});  // agrees
    const auto tubeBefore = Orientation(*tube), lowerBefore = Orientation(*lowerCap),
               upperBefore = Orientation(*upperCap);
    EXPECT_TRUE(Ky::AlignFaceDirection(body));
    EXPECT_EQ(Orientation(*tube), tubeBefore);
    EXPECT_EQ(Orientation(*lowerCap), Turned(lowerBefore));
    EXPECT_EQ(Orientation(*upperCap), upperBefore);
}

TEST(FaceDirection, FacesMeetingOnlyAtDegenerateTrimmingEdgesAreNotNeighbours)
{
    auto model = Ky::KymModel::CreateModel();
    Polyhedron two;
    AddFaces(*model, two, {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(0, -1, 0)},
             {{0, 1, 2}, {0, 3, 1}});
    // Their common edge 0-1, both uses flagged degenerate as at a pole, both running the same way.
    for (auto* t : two.Edge(0, 1)->GetTEdges()) {
        t->SetDegenerate(true);
        t->SetReverse3D(false);
    }
    const Orientations before = OrientationsOf(two.faces);
    EXPECT_TRUE(Ky::AlignFaceDirection(two.body));
    EXPECT_EQ(OrientationsOf(two.faces), before);
}

// A ring of quads closed with a half twist: no orientation agrees all round.
TEST(FaceDirection, OneSidedRingReportsFalse)
{
    auto model = Ky::KymModel::CreateModel();
    const int n = 8;
    std::vector<ON_3dPoint> points;  // bottom i = 2i, top i = 2i + 1
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * ON_PI * i / n, twist = 0.5 * a;
        const ON_3dVector radial(std::cos(a), std::sin(a), 0.0), up(0, 0, 1);
        const ON_3dVector across = std::cos(twist) * up + std::sin(twist) * radial;
        points.push_back(ON_3dPoint(0, 0, 0) + 3.0 * radial - 0.5 * across);
        points.push_back(ON_3dPoint(0, 0, 0) + 3.0 * radial + 0.5 * across);
    }
    std::vector<std::vector<int>> quads;
    for (int i = 0; i + 1 < n; ++i) quads.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    quads.push_back({2 * (n - 1), 1, 0, 2 * (n - 1) + 1});  // the twist: bottom meets top
    Polyhedron ring;
    AddFaces(*model, ring, points, quads);
    EXPECT_FALSE(Ky::AlignFaceDirection(ring.body));
}

TEST(FaceDirection, FaceWithoutSurfaceThatMustTurnReportsFalse)
{
    auto model = Ky::KymModel::CreateModel();
    Polyhedron box;
    AddBox(*model, box);
    ASSERT_TRUE(box.faces[3]->Reverse());
    box.faces[3]->EraseSurface();
    EXPECT_FALSE(Ky::AlignFaceDirection(box.body));
}

struct Chain {
    Polyhedron strip;
    Orientations built;
    bool result = false;
};

void* AlignOnThread(void* chain)
{
    auto* c = static_cast<Chain*>(chain);
    c->result = Ky::AlignFaceDirection(c->strip.body);
    return nullptr;
}

// A strip of quads, every other one turned: the spreading runs the whole strip deep. A recursion
// would need at least 64 bytes a level (return address, frame, neighbour table), so 6,000 levels
// overflow a 256 KB stack.
TEST(FaceDirection, LongFaceChainAlignsOnASmallStack)
{
    auto model = Ky::KymModel::CreateModel();
    const int n = 6000;
    std::vector<ON_3dPoint> points;
    for (int i = 0; i <= n; ++i) {
        points.push_back(ON_3dPoint(i, 0, 0));
        points.push_back(ON_3dPoint(i, 1, 0));
    }
    std::vector<std::vector<int>> quads;
    for (int i = 0; i < n; ++i) quads.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    Chain chain;
    AddFaces(*model, chain.strip, points, quads);
    chain.built = OrientationsOf(chain.strip.faces);
    for (int i = 1; i < n; i += 2) ASSERT_TRUE(chain.strip.faces[i]->Reverse());

    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, AlignOnThread, &chain), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);

    EXPECT_TRUE(chain.result);
    EXPECT_EQ(OrientationsOf(chain.strip.faces), chain.built);
}

}  // namespace
