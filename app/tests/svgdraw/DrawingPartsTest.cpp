// The pieces of the line drawing that need no window: the remembered folder, the mapping through the reference
// line and the placed meshes made from the bodies' caches.
#include <gtest/gtest.h>

#include <KyaMeshPrimitive.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "merovant/CalcSilhouetteCommand.h"
#include "merovant/DrawingMeshes.h"

namespace {

// Runs of separators before the last element are dropped as a whole, yet a root keeps its
// separator: "/out.svg" gives "/" and "C:/out.svg" gives "C:/", since "C:" alone would name
// something else. Both separator kinds count within one path, so "a/b\c.svg" is cut at the
// backslash. A bare file name gives an empty folder.
TEST(SvgFolderOf, ThePathWithoutItsLastElementAndTheSeparatorsBefore)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/home/u/out.svg", L"/home/u"},
        {L"/home/u//out.svg", L"/home/u"},
        {L"C:\\data\\out.svg", L"C:\\data"},
        {L"C:\\data\\\\out.svg", L"C:\\data"},
        {L"/out.svg", L"/"},
        {L"C:\\out.svg", L"C:\\"},
        {L"C:/out.svg", L"C:/"},
        {L"out.svg", L""},
        {L"a/b\\c.svg", L"a/b"},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(SvgFolderOf(path), folder) << std::wstring(path).size();
}

// Braces fill StrokeLine in member order, points first and type second, the reverse of this
// helper's arguments.
KyHLR::StrokeLine Stroke(int type, std::vector<ON_2dPoint> points)
{
    return {std::move(points), type};
}

TEST(MapStrokesToWindow, TheReferenceLineGoesAndEveryPointIsMappedByIt)
{
    // The reference from (-1, 1) to (1, -1) stands for the client corners (10, 20) and (410, 320).
    std::vector<KyHLR::StrokeLine> strokes = {Stroke(0, {{-1, 1}, {1, -1}}), Stroke(3, {{0, 0}, {-1, 1}, {1, -1}}),
                                              Stroke(6, {{0.5, 0.5}})};
    // A point's share of the reference's extent becomes the same share of the client. For (0, 0),
    // x is (0 + 1) / 2 * 400 + 10 = 210 and y is (0 - 1) / -2 * 300 + 20 = 170. The reference's y
    // falls while the client's grows, so the sign of the extent must be kept.
    ASSERT_TRUE(MapStrokesToWindow(strokes, CRect(10, 20, 410, 320)));
    // The reference is erased on success, so every later index is one lower than in the input.
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].m_type, 3);
    const ON_2dPoint expected[] = {{210, 170}, {10, 20}, {410, 320}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(strokes[0].m_points[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(strokes[0].m_points[i].y, expected[i].y);
    }
    EXPECT_EQ(strokes[1].m_type, 6);
    EXPECT_DOUBLE_EQ(strokes[1].m_points[0].x, 310);
    EXPECT_DOUBLE_EQ(strokes[1].m_points[0].y, 95);
}

TEST(MapStrokesToWindow, AReferenceThatCannotMapIsRefusedAndNothingChanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In order: no point, one point, three points, no width, no height, then values that are not
    // finite. A missing width or height would divide by zero, and a NaN or infinity would spread
    // into every mapped point.
    const std::vector<std::vector<ON_2dPoint>> references = {
        {},
        {{0, 0}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {0, 1}},
        {{0, 0}, {1, 0}},
        {{nan, 0}, {1, 1}},
        {{0, 0}, {1, nan}},
        {{0, 0}, {inf, 1}},
        {{-inf, 0}, {1, 1}},
    };
    for (const auto& reference : references) {
        // The second stroke is the witness. It must keep its exact coordinate, and the count of
        // two shows that the bad reference was not erased either.
        std::vector<KyHLR::StrokeLine> strokes = {Stroke(0, reference), Stroke(0, {{0.25, 0.5}})};
        EXPECT_FALSE(MapStrokesToWindow(strokes, CRect(0, 0, 100, 100))) << reference.size();
        ASSERT_EQ(strokes.size(), 2u);
        EXPECT_EQ(strokes[1].m_points[0].x, 0.25);
    }
    // With no strokes at all there is no first one to take as the reference, which is also a
    // refusal and not an empty success.
    std::vector<KyHLR::StrokeLine> none;
    EXPECT_FALSE(MapStrokesToWindow(none, CRect(0, 0, 100, 100)));
}

TEST(DropDotStrokes, StrokesShorterThanAHundredthOfAPixelGoAndTheOthersKeepTheirOrder)
{
    // Length is summed along the stroke and not taken between its ends. The type 6 stroke runs
    // 0.006 + 0.006 = 0.012 and stays, although its ends are only about 0.0085 apart, below the
    // limit of 0.01.
    std::vector<KyHLR::StrokeLine> strokes = {
        Stroke(0, {{10, 10}, {10, 10}}),                  // an edge seen end-on
        Stroke(3, {{0, 0}, {40, 30}}),                    // 50 pixels
        Stroke(1, {{5, 5}}),                              // one point
        Stroke(2, {{7, 7}, {7.004, 7}, {7.008, 7}}),      // 0.008 pixels in two steps
        Stroke(6, {{1, 1}, {1.006, 1}, {1.006, 1.006}}),  // 0.012 pixels in two steps
        Stroke(0, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}),
        Stroke(1, {{0, 0}, {0, 0.02}}),
    };
    DropDotStrokes(strokes);
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].m_type, 3);
    EXPECT_EQ(strokes[1].m_type, 6);
    EXPECT_EQ(strokes[2].m_type, 1);
    // Type 1 occurs twice in the input, so the type alone does not tell the survivor; the 0.02
    // belongs to the longer one.
    EXPECT_EQ(strokes[2].m_points[1].y, 0.02);
}

// root > assembly turned about Z > part shifted along X > the body; the body also hangs twice more under the
// assembly, shifted along Y and Z.
struct ThreeTimes {
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymBody> body;
    boost::intrusive_ptr<Ky::KymMesh> proxy;
    boost::intrusive_ptr<Ky::KymInstance> turned;
    std::vector<ON_Xform> world;

    ThreeTimes()
    {
        auto root = model->GetRootInstance();
        if (!root->GetChildAssembly()) root->SetChildAssembly(model->Create<Ky::KymAssembly>());
        ON_Xform turn;
        // A quarter turn about Z takes (x, y) to (-y, x), so the shift by (10, 0, 0) below it ends
        // at (0, 10, 0) in the world.
        turn.Rotation(ON_PI / 2, ON_3dVector::ZAxis, ON_3dPoint::Origin);
        turned = Add(*root, turn);
        auto& assembly = turned;
        // This has to come before the loop, because Add puts the new instance into the parent's
        // child assembly.
        assembly->SetChildAssembly(model->Create<Ky::KymAssembly>());
        body = model->Create<Ky::KymBody>();
        auto shape = model->Create<Ky::KymMesh>();
        boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh);
        box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
        shape->SetPrimitive(box);
        body->AddShape(shape);
        for (const ON_3dVector& shift : {ON_3dVector(10, 0, 0), ON_3dVector(0, 5, 0), ON_3dVector(0, 0, 7)}) {
            const ON_Xform move = ON_Xform::TranslationTransformation(shift);
            Add(*assembly, move)->SetChildBody(body);
            // The outer transform stands on the left: a point is shifted first and turned
            // afterwards. The entries follow the order in which the instances are added, and the
            // tests compare mesh i with entry i.
            world.push_back(turn * move);
        }
    }

    // The parent must already have a child assembly; it is dereferenced without a check.
    boost::intrusive_ptr<Ky::KymInstance> Add(Ky::KymInstance& parent, const ON_Xform& xform)
    {
        auto instance = model->Create<Ky::KymInstance>();
        instance->SetTransform(xform);
        parent.GetChildAssembly()->AddChildInstance(instance, false);
        return instance;
    }

    // A cached tessellation of the key: the box moved by (0.5, 0, 0), so that it differs from the shape.
    void Cache(double tolerance)
    {
        proxy = model->Create<Ky::KymMesh>();
        boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh);
        box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0.5, 0, 0), ON_3dPoint(1.5, 1, 1)));
        // The normals give the cached box an array that the sharing test can compare by address.
        box->CreateNormalPerTriangle();
        proxy->SetPrimitive(box);
        body->AddProxyMesh(Ky::ProxyMeshMapKey(tolerance, kDrawingBoundaryStep), proxy);
    }
};

// Vertices are compared index by index, so the placed mesh must keep the source's vertex order as
// well as its positions.
void ExpectPlaced(const Ky::KymMesh& placed, const Ky::KyaMesh& source, const ON_Xform& xform)
{
    const auto& moved = *placed.GetPrimitive()->GetVertexArray();
    const auto& original = *source.GetVertexArray();
    ASSERT_EQ(moved.size(), original.size());
    for (std::size_t i = 0; i < moved.size(); ++i) EXPECT_LT(moved[i].DistanceTo(xform * original[i]), 1e-12);
}

TEST(CollectPlacedDrawingMeshes, ABodyOnThreePathsStandsAtEachPlaceAndItsCacheIsOnlyRead)
{
    ThreeTimes fixture;
    const double tolerance = DrawingTolerance(*fixture.model);
    // The turned set spans x -6..0, y 0..11, z 0..8.
    EXPECT_NEAR(tolerance, 0.0002 * 11.0, 1e-15);
    // The key holds the tolerance itself, so the tolerance is worked out first and the very same
    // double is used for storing and for looking up.
    fixture.Cache(tolerance);
    const Ky::KyaMesh& cached = *fixture.proxy->GetPrimitive();
    // Holding the shared pointer keeps the original array alive, so a new array cannot take its
    // address and pass for it.
    const auto vertices = cached.GetVertexArray();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): what the cache held, to check it is unchanged
    const Ky::KyaMeshPrimitive::VertexArray before = *vertices;
    const auto changes = fixture.proxy->GetPrimitiveChangedCount();

    auto scratch = Ky::KymModel::CreateModel();
    const auto meshes = CollectPlacedDrawingMeshes(*fixture.model, tolerance, *scratch);
    ASSERT_EQ(meshes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The cached box lies 0.5 away from the body's own shape, so this also fails if the shape
        // was placed instead of the cache.
        ExpectPlaced(*meshes[i], cached, fixture.world[i]);
        const auto& placed = *meshes[i]->GetPrimitive();
        EXPECT_NE(placed.GetVertexArray(), vertices);
        // The other arrays are the cache's own.
        EXPECT_EQ(placed.GetVertexIndexArray(), cached.GetVertexIndexArray());
        EXPECT_EQ(placed.GetNormalArray(), cached.GetNormalArray());
        // The placed meshes belong to the scratch model; the document's model must not learn of
        // them.
        EXPECT_EQ(meshes[i]->GetModel(), scratch.get());
        EXPECT_FALSE(fixture.model->IsRegistered(meshes[i].get()));
    }
    EXPECT_EQ(cached.GetVertexArray(), vertices);
    EXPECT_EQ(*vertices, before);
    EXPECT_EQ(fixture.proxy->GetPrimitiveChangedCount(), changes);
}

TEST(CollectPlacedDrawingMeshes, WithoutACacheOfTheKeyTheMeshShapesArePlaced)
{
    // A coarser cache is not found; a finer one is found by the lookup but is not the drawing's key either.
    for (const double factor : {2.0, 0.5}) {
        // A new fixture for each factor keeps the two caches apart, since both would otherwise
        // hang on one body.
        ThreeTimes fixture;
        const double tolerance = DrawingTolerance(*fixture.model);
        fixture.Cache(factor * tolerance);
        auto scratch = Ky::KymModel::CreateModel();
        const auto meshes = CollectPlacedDrawingMeshes(*fixture.model, tolerance, *scratch);
        ASSERT_EQ(meshes.size(), 3u);
        // The shape spans x 0..1 and the cached box 0.5..1.5, so placing the wrong one misses by
        // 0.5, far above the limit in ExpectPlaced.
        const auto& shape = static_cast<const Ky::KymMesh&>(*fixture.body->GetShapes().front());
        for (std::size_t i = 0; i < 3; ++i) ExpectPlaced(*meshes[i], *shape.GetPrimitive(), fixture.world[i]);
    }
}

TEST(CollectPlacedDrawingMeshes, HiddenInstancesAreLeftOut)
{
    ThreeTimes fixture;
    auto assembly = fixture.turned;
    (*std::next(assembly->GetChildAssembly()->GetChildInstances().begin()))->SetVisible(false);
    auto scratch = Ky::KymModel::CreateModel();
    // No cache was made here, so the tolerance of 1.0 does not matter; the body's mesh shape is
    // placed on each visible path.
    EXPECT_EQ(CollectPlacedDrawingMeshes(*fixture.model, 1.0, *scratch).size(), 2u);
    // Hiding the assembly hides what hangs below it, although two of its instances are still
    // visible themselves.
    assembly->SetVisible(false);
    EXPECT_TRUE(CollectPlacedDrawingMeshes(*fixture.model, 1.0, *scratch).empty());
}

}  // namespace
