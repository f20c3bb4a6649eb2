#include <kybrep/FaceExtrusion.h>
#include <kybrep/FaceRevolution.h>
#include <kybrep/FullBoundaryFace.h>
#include <kybrep/KyaUVLoopReCreator.h>
#include <kybrep/UVLoopValidation.h>
#include <kygeometry/KyaNurbsCurve.h>
#include <kymodel/KymFace.h>
#include <kytest/BrepBodies.h>
#include <kytest/TestData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PolygonFaces.h"
#include "SampleSurfaces.h"

namespace {

using namespace KyBrepTest;
using Ky::KyaUVLoopReCreator;

std::shared_ptr<const ON_NurbsSurface> FaceNurbs(Ky::KymFace const& face)
{
    auto surface = face.GetSurface();
    if (!surface || !surface->GetPrimitive()) return nullptr;
    auto nurbs = std::make_shared<ON_NurbsSurface>();
    if (!surface->GetPrimitive()->GetNurbForm(*nurbs)) return nullptr;
    return nurbs;
}

// One loop as the UI's UV-curve pass runs it: on a wrong direction the loop is reversed and tried again,
// and reversed back when that fails too.
KyaUVLoopReCreator::Error RunLoop(KyaUVLoopReCreator& creator, bool outer, intrusive_ptr<Ky::KymLoop> const& loop)
{
    KyaUVLoopReCreator::Error error = creator.Execute(outer, loop);
    if (error != KyaUVLoopReCreator::WrongDirection) return error;
    loop->Reverse();
    error = creator.Execute(outer, loop);
    if (error != KyaUVLoopReCreator::NoError) loop->Reverse();
    return error;
}

struct FaceResult {
    std::vector<KyaUVLoopReCreator::Error> errors;
    std::vector<bool> fine;
};

// Every loop of the face through one re-creator on the face's NURBS surface, the first loop as the outer one.
FaceResult ReCreateFace(Ky::KymFace const& face, double tolerance, bool force = true)
{
    FaceResult result;
    auto surface = FaceNurbs(face);
    if (!surface) return result;
    KyaUVLoopReCreator creator(force, false, tolerance, surface, 8.0);
    bool outer = true;
    for (auto const& loop : face.GetLoops()) {
        result.errors.push_back(RunLoop(creator, outer, loop));
        result.fine.push_back(Ky::IsFineUVLoop(10.0 * tolerance, *surface, outer, loop, 8.0));
        outer = false;
    }
    return result;
}

void ExpectFaceReCreated(Ky::KymFace const& face, double tolerance)
{
    const FaceResult result = ReCreateFace(face, tolerance);
    ASSERT_FALSE(result.errors.empty());
    for (size_t i = 0; i < result.errors.size(); ++i) {
        EXPECT_EQ(result.errors[i], KyaUVLoopReCreator::NoError) << "loop " << i;
        EXPECT_TRUE(result.fine[i]) << "loop " << i;
    }
}

size_t DegenerateCount(Ky::KymLoop const& loop)
{
    size_t count = 0;
    for (auto const& tedge : loop.GetTEdges()) count += tedge->IsDegenerate() ? 1 : 0;
    return count;
}

// Every loop of the sample B-reps, forced, ends NoError and is a fine UV loop at ten times the file's
// tolerance. On two of them (v4_WishBone object 0 face 2, v4_example_file object 20 face 0) the search from
// the previous sample's leaf settles a sample 0.08 to 0.3 off the edge, which only the search over the
// whole tree mends.
TEST(UVLoopReCreator, EveryLoopOfTheSampleBrepsIsRebuilt)
{
    const auto files = KyTest::BrepSampleFiles();
    if (files.empty()) GTEST_SKIP() << "no 3dm samples in " << KyTest::TestDataDir();
    size_t loops = 0;
    for (auto const& file : files) {
        auto model = Ky::KymModel::CreateModel();
        for (auto const& sample : KyTest::LoadBrepBodiesWithEdgePerTrim(*model, file)) {
            SCOPED_TRACE(sample.name);
            size_t faceIndex = 0;
            for (auto const& shape : sample.body->GetShapes()) {
                auto* face = dynamic_cast<Ky::KymFace*>(shape.get());
                if (!face) continue;
                const std::string name = sample.name + " face " + std::to_string(faceIndex++);
                const FaceResult result = ReCreateFace(*face, sample.tolerance);
                for (size_t i = 0; i < result.errors.size(); ++i) {
                    EXPECT_EQ(result.errors[i], KyaUVLoopReCreator::NoError) << name << " loop " << i;
                    EXPECT_TRUE(result.fine[i]) << name << " loop " << i;
                    ++loops;
                }
            }
        }
    }
    EXPECT_GT(loops, 0u);
    RecordProperty("loops", static_cast<int>(loops));
}

TEST(UVLoopReCreator, FullBoundaryFacesOfClosedSurfaces)
{
    auto model = Ky::KymModel::CreateModel();
    struct Case {
        const char* name;
        std::shared_ptr<ON_NurbsSurface> surface;
        size_t poles;
    };
    const Case cases[] = {{"cylinder", CylinderSurface(2.0, 3.0), 0},
                          {"sphere", SphereSurface(2.0), 2},
                          {"torus", TorusSurface(3.0, 1.0), 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.surface);
        intrusive_ptr<Ky::KymFace> face;
        ASSERT_TRUE(Ky::CreateFullBoundaryFace(*c.surface, model, face));
        // Held, so that no new trim can take a former one's address.
        const Ky::KymTEdge::List before = face->GetLoops().front()->GetTEdges();
        ExpectFaceReCreated(*face, 1e-3);
        auto const& loop = *face->GetLoops().front();
        EXPECT_EQ(DegenerateCount(loop), c.poles);
        for (auto const& tedge : loop.GetTEdges()) {
            if (tedge->IsDegenerate()) {
                EXPECT_EQ(std::find(before.begin(), before.end(), tedge), before.end())
                    << "a former degenerate trim stayed";
            }
        }
        // Rebuilt degenerate trims are new ones, each with a UV curve along its pole side.
        for (auto const& tedge : loop.GetTEdges()) {
            ASSERT_TRUE(tedge->GetUVCurve());
            EXPECT_TRUE(std::dynamic_pointer_cast<Ky::KyaNurbsUVCurve const>(tedge->GetUVCurve()->GetPrimitive()));
        }
    }
}

// On the borders of an open surface only the placement running counter-clockwise round the rectangle stays:
// the west side downwards, whichever way its edge runs.
TEST(UVLoopReCreator, BorderEdgesRunRoundTheRectangle)
{
    auto model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymFace> face;
    ASSERT_TRUE(Ky::CreateFullBoundaryFace(*PlaneSurface(4.0, 3.0), model, face));
    auto loop = face->GetLoops().front();
    // Store the west edge the other way round, its trim flagged the opposite way.
    auto west = loop->GetTEdges().back();
    auto edge = west->GetEdge();
    auto v0 = edge->GetVertex(0), v1 = edge->GetVertex(1);
    edge->SetVertex(0, v1);
    edge->SetVertex(1, v0);
    edge->GetCurve()->GetModifiablePrimitive()->Reverse();
    west->SetReverse3D(!west->IsReverse3D());
    ExpectFaceReCreated(*face, 1e-3);
    ASSERT_EQ(loop->GetTEdges().size(), 4u);
    size_t westSides = 0;
    for (auto const& tedge : loop->GetTEdges()) {
        auto const& points =
            std::dynamic_pointer_cast<Ky::KyaNurbsCurve const>(tedge->GetUVCurve()->GetPrimitive())->GetPolyline();
        if (std::abs(points.front().x) < 1e-9 && std::abs(points.back().x) < 1e-9) {
            EXPECT_GT(points.front().y, points.back().y) << "the west side runs downwards";
            EXPECT_EQ(tedge->GetEdge(), edge);
            ++westSides;
        }
    }
    EXPECT_EQ(westSides, 1u);
}

TEST(UVLoopReCreator, FacesMadeBySweepsWithoutUVCurves)
{
    auto model = Ky::KymModel::CreateModel();
    // Inside the plane surface's unit square, off the revolution axis.
    auto plate = [&] {
        return PolygonFace(
            *model,
            {{{{0.25, 0, 0.25}, {0.75, 0, 0.25}, {0.75, 0, 0.75}, {0.25, 0, 0.75}}, {false, true, false, false}, {}}},
            ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)));
    };
    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    ASSERT_TRUE(Ky::ExtrudeFace(plate(), ON_3dVector(0, 1, 0), faces));
    ON_Arc arc;
    arc.plane = ON_Plane::World_xy;
    arc.radius = 1.0;
    arc.m_angle.Set(0.0, ON_PI / 2);
    ASSERT_TRUE(Ky::RotateExtrudeFace(1e-9, 1e-9, plate(), arc, faces));
    ASSERT_GT(faces.size(), 8u);
    size_t index = 0;
    for (auto const& face : faces) {
        SCOPED_TRACE("face " + std::to_string(index++));
        ExpectFaceReCreated(*face, 1e-4);
    }
}

// A square on the plane z = 0 over [0, 10]², its UV curves cached at `tolerance`.
struct SquareFace {
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymFace> face;
    std::shared_ptr<ON_NurbsSurface> surface = PlaneSurface(10.0, 10.0);
    explicit SquareFace(bool clockwise = false)
    {
        std::vector<ON_3dPoint> points = {{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}};
        if (clockwise) std::reverse(points.begin() + 1, points.end());
        face = PolygonFace(*model, {{points, {false, true, false, false}, {}}});
    }
    intrusive_ptr<Ky::KymLoop> Loop() const { return face->GetLoops().front(); }
};

TEST(UVLoopReCreator, LoopNeedingNothingIsUntouched)
{
    SquareFace square;
    {
        KyaUVLoopReCreator creator(true, false, 1e-3, square.surface, 8.0);
        ASSERT_EQ(creator.Execute(true, square.Loop()), KyaUVLoopReCreator::NoError);
    }
    ASSERT_TRUE(Ky::IsFineUVLoop(1e-3, *square.surface, true, square.Loop(), 8.0));
    std::vector<std::shared_ptr<ON_Curve const>> before;
    const auto tedges = square.Loop()->GetTEdges();
    for (auto const& tedge : tedges) before.push_back(tedge->GetUVCurve()->GetPrimitive());
    // A tolerance exactly the curves' own does not ask for a rebuild; a finer one does.
    KyaUVLoopReCreator same(false, false, 1e-3, square.surface, 8.0);
    EXPECT_EQ(same.Execute(true, square.Loop()), KyaUVLoopReCreator::NoError);
    size_t i = 0;
    for (auto const& tedge : square.Loop()->GetTEdges()) EXPECT_EQ(tedge->GetUVCurve()->GetPrimitive(), before[i++]);
    EXPECT_EQ(square.Loop()->GetTEdges(), tedges);
    KyaUVLoopReCreator finer(false, false, 1e-4, square.surface, 8.0);
    EXPECT_EQ(finer.Execute(true, square.Loop()), KyaUVLoopReCreator::NoError);
    EXPECT_NE(square.Loop()->GetTEdges().front()->GetUVCurve()->GetPrimitive(), before.front());
}

TEST(UVLoopReCreator, ClockwiseOuterLoopIsWrongUntilReversed)
{
    SquareFace square(true);
    KyaUVLoopReCreator creator(false, false, 1e-3, square.surface, 8.0);
    const auto tedges = square.Loop()->GetTEdges();
    EXPECT_EQ(creator.Execute(true, square.Loop()), KyaUVLoopReCreator::WrongDirection);
    // A failing call leaves the loop as it was.
    EXPECT_EQ(square.Loop()->GetTEdges(), tedges);
    for (auto const& tedge : tedges) EXPECT_FALSE(tedge->GetUVCurve());
    square.Loop()->Reverse();
    EXPECT_EQ(creator.Execute(true, square.Loop()), KyaUVLoopReCreator::NoError);
    EXPECT_TRUE(Ky::IsFineUVLoop(1e-3, *square.surface, true, square.Loop(), 8.0));
    // As an inner loop the clockwise square needs no reversal.
    SquareFace inner(true);
    KyaUVLoopReCreator innerCreator(false, false, 1e-3, inner.surface, 8.0);
    EXPECT_EQ(innerCreator.Execute(false, inner.Loop()), KyaUVLoopReCreator::NoError);
    EXPECT_TRUE(Ky::IsFineUVLoop(1e-3, *inner.surface, false, inner.Loop(), 8.0));
}

TEST(UVLoopReCreator, LoopOfDegenerateTrimsOnlyIsWrongDirection)
{
    auto model = Ky::KymModel::CreateModel();
    auto loop = model->Create<Ky::KymLoop>();
    for (int i = 0; i < 2; ++i) {
        auto tedge = model->Create<Ky::KymTEdge>();
        tedge->SetDegenerate(true);
        loop->AddTEdge(tedge);
    }
    KyaUVLoopReCreator creator(true, false, 1e-3, SphereSurface(1.0), 8.0);
    EXPECT_EQ(creator.Execute(true, loop), KyaUVLoopReCreator::WrongDirection);
    EXPECT_EQ(loop->GetTEdges().size(), 2u);
}

// A KyaNurbsCurve given its NURBS data through ON_NurbsCurve's own assignment keeps an empty polyline cache,
// as one read from a document whose curve tree could not be made.
std::shared_ptr<Ky::KyaNurbsCurve> UncachedLine(ON_3dPoint a, ON_3dPoint b)
{
    auto curve = std::make_shared<Ky::KyaNurbsCurve>();
    ON_NurbsCurve nurbs;
    ON_LineCurve(a, b).GetNurbForm(nurbs);
    static_cast<ON_NurbsCurve&>(*curve) = nurbs;
    return curve;
}

TEST(UVLoopReCreator, UVCurveWithEmptyCacheIsRebuiltWithoutItsPolyline)
{
    for (bool useExist : {false, true})
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string(useExist ? "existing terminals" : "computed terminals") +
                         (force ? ", forced" : ""));
            SquareFace square;
            // UV curves along the loop, each a cached curve without its cache.
            for (auto const& tedge : square.Loop()->GetTEdges()) {
                auto edge = tedge->GetEdge();
                ON_3dPoint a = edge->GetVertex(0)->GetPoint(), b = edge->GetVertex(1)->GetPoint();
                if (tedge->IsReverse3D()) std::swap(a, b);
                auto uvCurve = square.model->Create<Ky::KymUVCurve>();
                auto geometry = UncachedLine(a, b);
                ASSERT_TRUE(geometry->GetPolyline().empty());
                uvCurve->SetPrimitive(geometry);
                tedge->SetUVCurve(uvCurve);
            }
            // Its tolerance (1.0) is not above the one asked: the empty cache alone asks for the rebuild.
            KyaUVLoopReCreator creator(force, useExist, 1.0, square.surface, 8.0);
            EXPECT_EQ(creator.Execute(true, square.Loop()), KyaUVLoopReCreator::NoError);
            for (auto const& tedge : square.Loop()->GetTEdges()) {
                auto geometry = std::dynamic_pointer_cast<Ky::KyaNurbsCurve const>(tedge->GetUVCurve()->GetPrimitive());
                ASSERT_TRUE(geometry);
                EXPECT_GE(geometry->GetPolyline().size(), 2u);
            }
            EXPECT_TRUE(Ky::IsFineUVLoop(1.0, *square.surface, true, square.Loop(), 8.0));
        }
}

TEST(UVLoopReCreator, SurfaceWithoutTreeFailsCleanly)
{
    auto broken = SphereSurface(1.0);
    ASSERT_TRUE(broken);
    // Knots running backwards: no valid NURBS form, so no surface tree, while the poles stay.
    broken->m_knot[0][0] = broken->m_knot[0][broken->KnotCount(0) - 1] + 1.0;
    ASSERT_FALSE(broken->IsValid());
    ASSERT_TRUE(broken->IsSingular(0));
    ASSERT_EQ(broken->SurfaceTree(), nullptr);
    SquareFace square;
    KyaUVLoopReCreator creator(true, false, 1e-3, broken, 8.0);
    EXPECT_EQ(creator.Execute(true, square.Loop()), KyaUVLoopReCreator::SurfaceTreeFailed);
    EXPECT_FALSE(square.Loop()->GetTEdges().front()->GetUVCurve());
}

}  // namespace
