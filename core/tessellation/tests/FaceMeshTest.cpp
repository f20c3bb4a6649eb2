/*
 * Checks a single face's mesh from tessellation through boundary fitting, triangle deletion and
 * short-side merging to loading from an archive. Faces built in a model go through Tessellate,
 * which yields a status, and then FitBoundaryOn3DCurve, which sets the parameters in the edge
 * lists; the editing tests use HandMadeFace meshes with edge lists added by hand. Vertex indices,
 * normal indices, three UVs per triangle and the triangle numbers in the edge lists must stay in
 * step. The stream tests write a record field by field and check what loading makes of its edge
 * list.
 */
#include <gtest/gtest.h>

#include <KyaMeshDegenJudge.h>
#include <KymArchive.h>
#include <kymodel/KymCurve.h>
#include <kymodel/KymEdge.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymLoop.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymSurface.h>
#include <kymodel/KymTEdge.h>
#include <kymodel/KymTexture.h>
#include <kymodel/KymUVCurve.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "TessellationFixture.h"
#include "kytessellation/KyaMeshFace.h"
#include "kytessellation/MergeTable.h"
#include "kytest/TempDir.h"

using boost::intrusive_ptr;
using Ky::KyaMeshFace;
using Ky::KyaMeshPrimitive;
using namespace KyTessellationTest;

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

// A face mesh made by hand: vertices on a line, triangles given, arrays set.
intrusive_ptr<KyaMeshFace> HandMadeFace(size_t vertices, const std::vector<TriangleIndex>& triangles)
{
    intrusive_ptr<KyaMeshFace> mesh(new KyaMeshFace(nullptr, 0.01, kCreaseAngle, kCurveTole));
    auto points = std::make_shared<KyaMeshPrimitive::VertexArray>();
    // The y coordinate alternates between 0 and 1, so three consecutive vertices form a real
    // triangle: (0, 0), (1, 1), (2, 0).
    for (size_t i = 0; i < vertices; ++i) points->push_back(ON_3dPoint(double(i), double(i % 2), 0));
    mesh->SetVertexArray(points);
    mesh->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>(triangles));
    mesh->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(vertices, ON_3dVector(0, 0, 1)));
    mesh->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(triangles));
    auto uv = std::make_shared<KyaMeshPrimitive::PointArray2d>();
    // Corner k of triangle t gets UV (t, k), so after a deletion a UV still tells which original
    // corner it came from.
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) uv->push_back(ON_2dPoint(double(t), double(k)));
    mesh->SetUVArray(uv);
    return mesh;
}

// Leaves the curve parameter at its default, which the fit test below expects to be -1.0 on
// entries the fit does not touch.
KyaMeshPrimitive::MeshVertex Entry(size_t index, std::initializer_list<size_t> triangles = {})
{
    KyaMeshPrimitive::MeshVertex e;
    e.m_nIndex = index;
    e.m_indices.assign(triangles.begin(), triangles.end());
    return e;
}

std::vector<size_t> TrianglesOf(const KyaMeshPrimitive::MeshVertex& e)
{
    return {e.m_indices.begin(), e.m_indices.end()};
}

}  // namespace

TEST(FaceMesh, StatusOfFacesThatCannotBeMeshed)
{
    auto model = Ky::KymModel::CreateModel();
    auto noSurface = model->Create<Ky::KymFace>();
    auto noGeometry = model->Create<Ky::KymFace>();
    noGeometry->SetSurface(model->Create<Ky::KymSurface>());
    const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 1, 1));
    Ky::KymFace* boxFace = FacesOf(*box.body).front();
    const auto unitSquare = [&] {
        auto surface = model->Create<Ky::KymSurface>();
        // Dimension 3, not rational, order 2 and two control points each way: a flat bilinear
        // patch. openNURBS keeps order + count - 2 = 2 knots per direction, so the knots 0 and 1
        // give the domain [0, 1] and a UV point equals its x and y.
        auto plane = std::make_shared<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
        for (int i = 0; i < 2; ++i) {
            plane->SetKnot(0, i, i);
            plane->SetKnot(1, i, i);
            for (int j = 0; j < 2; ++j) plane->SetCV(i, j, ON_3dPoint(i, j, 0));
        }
        surface->SetPrimitive(plane);
        return surface;
    };
    auto noLoops = model->Create<Ky::KymFace>();
    noLoops->SetSurface(unitSquare());
    // A loop of one straight trim there and back encloses nothing at any tolerance.
    auto flat = model->Create<Ky::KymFace>();
    flat->SetSurface(unitSquare());
    auto loop = model->Create<Ky::KymLoop>();
    for (int i = 0; i < 2; ++i) {
        auto tedge = model->Create<Ky::KymTEdge>();
        auto uv = model->Create<Ky::KymUVCurve>();
        auto line = std::make_shared<ON_NurbsCurve>();
        // The first trim runs from u = 0.2 to 0.8 at v = 0.5 and the second from 0.8 back to 0.2,
        // so the loop closes with zero area.
        ON_LineCurve(ON_2dPoint(0.2 + 0.6 * i, 0.5), ON_2dPoint(0.8 - 0.6 * i, 0.5)).GetNurbForm(*line);
        uv->SetPrimitive(line);
        tedge->SetUVCurve(uv);
        loop->AddTEdge(tedge);
    }
    flat->AddLoop(loop);

    struct Case {
        intrusive_ptr<Ky::KymFace> face;
        KyaMeshFace::EStatus status;
        // The surface is handed out once the face has usable geometry, even when the boundary then
        // fails.
        bool surfaceOut;
    };
    const Case cases[] = {{noSurface, KyaMeshFace::NoSurface, false},
                          {noGeometry, KyaMeshFace::NoSurface, false},
                          {noLoops, KyaMeshFace::NoBoundary, true},
                          {flat, KyaMeshFace::NoBoundary, true},
                          {boxFace, KyaMeshFace::Success, true}};
    for (const Case& c : cases) {
        intrusive_ptr<KyaMeshFace> mesh(new KyaMeshFace(c.face, 0.001, kCreaseAngle, kCurveTole));
        std::shared_ptr<ON_NurbsSurface> surface;
        EXPECT_EQ(mesh->Tessellate(&surface), c.status);
        EXPECT_EQ(bool(surface), c.surfaceOut);
    }
}

// A disc of radius 4 with a hole of radius 1 near its rim, meshed at 0.05: the chords of the rim dip up to 0.05
// inside it. Where the rim and the hole only come close, the sampled polylines cross but the trims do not: both
// loops are sampled finer and the face is meshed whole. Where the circles themselves cross, the face fails.
TEST(FaceMesh, LoopsThatComeCloseAreSampledFinerAndLoopsThatCrossFail)
{
    auto model = Ky::KymModel::CreateModel();
    const auto circleLoop = [&](const ON_2dPoint& center, double radius, bool clockwise) {
        auto loop = model->Create<Ky::KymLoop>();
        auto tedge = model->Create<Ky::KymTEdge>();
        auto uv = model->Create<Ky::KymUVCurve>();
        auto circle = std::make_shared<ON_NurbsCurve>();
        ON_ArcCurve(ON_Circle(ON_3dPoint(center.x, center.y, 0), radius)).GetNurbForm(*circle);
        if (clockwise) circle->Reverse();
        uv->SetPrimitive(circle);
        tedge->SetUVCurve(uv);
        loop->AddTEdge(tedge);
        return loop;
    };
    struct Case {
        const char* name;
        // Negative when the hole sticks out: at -0.05 its centre is 3.05 from the rim's centre and
        // its far point at 4.05, beyond the radius 4. At 0.0005 the far point is at 3.9995, inside
        // the circle but outside a chord that dips 0.05.
        double gap;  // between the hole and the rim
        KyaMeshFace::EStatus status;
    };
    const Case cases[] = {
        {"far apart", 1.0, KyaMeshFace::Success},
        {"closer than the sampling", 0.0005, KyaMeshFace::Success},
        {"crossing trims", -0.05, KyaMeshFace::LoopIntersected},
    };
    const double R = 4.0, r = 1.0;
    // The hole goes round the rim, so that it meets the middle of some rim chord.
    for (int step = 0; step < 24; ++step)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(step);
            // Steps of 15 degrees cover the full turn; the extra 0.01 keeps the hole off the point
            // at angle 0 where the rim's curve starts and ends.
            const double angle = step * ON_PI / 12.0 + 0.01, distance = R - r - c.gap;
            auto face = model->Create<Ky::KymFace>();
            auto surface = model->Create<Ky::KymSurface>();
            auto plane = std::make_shared<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
            // Knots and control points both run from 0 to 10, so UV lengths equal model lengths,
            // and the tolerance and the areas below hold in either space. The rim about (5, 5)
            // reaches from 1 to 9 and stays inside the patch.
            for (int i = 0; i < 2; ++i) {
                plane->SetKnot(0, i, 10 * i);
                plane->SetKnot(1, i, 10 * i);
                for (int j = 0; j < 2; ++j) plane->SetCV(i, j, ON_3dPoint(10 * i, 10 * j, 0));
            }
            surface->SetPrimitive(plane);
            face->SetSurface(surface);
            face->AddLoop(circleLoop(ON_2dPoint(5, 5), R, false));
            face->AddLoop(
                circleLoop(ON_2dPoint(5 + distance * std::cos(angle), 5 + distance * std::sin(angle)), r, true));
            intrusive_ptr<KyaMeshFace> mesh(new KyaMeshFace(face, 0.05, kCreaseAngle, kCurveTole));
            ASSERT_EQ(mesh->Tessellate(nullptr), c.status);
            if (c.status != KyaMeshFace::Success) continue;
            // Inscribed polylines: a little more than the exact area, never less than the rim's own at 0.05.
            const double exact = ON_PI * (R * R - r * r);
            // Chords off by at most 0.05 change the area by at most about circumference times
            // 0.05. The exact area is 15 pi, about 47.12, so the mesh must lie between about 45.87
            // and 47.44.
            EXPECT_GT(MeshArea(*mesh), exact - 2 * ON_PI * R * 0.05);
            EXPECT_LT(MeshArea(*mesh), exact + 2 * ON_PI * r * 0.05);
        }
}

TEST(FaceMesh, EdgeListsRunAlongTheirEdgesAndTexturesSpanTheDomain)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody cylinder = KyTest::MakeCylinderSolid(*model, ON_3dPoint(1, 2, 3), 2.0, 5.0);
    for (Ky::KymFace* face : FacesOf(*cylinder.body)) {
        face->GetSurface()->SetTexture(model->Create<Ky::KymFileTexture>());
        intrusive_ptr<KyaMeshFace> mesh(new KyaMeshFace(face, 0.002, kCreaseAngle, kCurveTole));
        ASSERT_EQ(mesh->Tessellate(nullptr), KyaMeshFace::Success);
        ASSERT_TRUE(mesh->FitBoundaryOn3DCurve());
        const auto points = mesh->GetVertexArray();
        const auto triangles = mesh->GetVertexIndexArray();
        size_t trims = 0;
        for (const auto& loop : face->GetLoops()) trims += loop->GetTEdges().size();
        // Lists are kept per trim edge, not per edge, so an edge used by two trims of this face
        // has two lists.
        EXPECT_EQ(mesh->GetEdgeLists().size(), trims);
        for (const auto& [tedge, list] : mesh->GetEdgeLists()) {
            ASSERT_GE(list->size(), 2u);
            const auto edge = tedge->GetEdge();
            // After the fit the first entry is the edge's start and parameters rise from 0 to 1.
            EXPECT_LT(points->at(list->front().m_nIndex).DistanceTo(edge->GetVertex(0)->GetPoint()), 1e-9);
            EXPECT_EQ(list->front().m_dValue, 0.0);
            EXPECT_EQ(list->back().m_dValue, 1.0);
            // Below the first valid parameter 0, so the strict rise can be tested from the first
            // entry on; an entry left at -1 would fail.
            double previous = -1.0;
            for (const auto& entry : *list) {
                EXPECT_GT(entry.m_dValue, previous);
                previous = entry.m_dValue;
                EXPECT_FALSE(entry.m_indices.empty());
                for (size_t t : entry.m_indices) {
                    const auto& tri = triangles->at(t);
                    EXPECT_TRUE(std::count(tri.index, tri.index + 3, entry.m_nIndex))
                        << "not a triangle around the entry";
                }
            }
        }
        const auto textureUV = mesh->GetTextureUVArray();
        const auto textureIndices = mesh->GetTextureUVIndexArray();
        ASSERT_TRUE(textureUV && textureIndices);
        // Texture coordinates are stored per triangle corner without sharing, which is why the
        // index array checked at the end is a plain count: triangle 2 has 6, 7, 8.
        ASSERT_EQ(textureUV->size(), 3 * triangles->size());
        ASSERT_EQ(mesh->GetUVArray()->size(), 3 * triangles->size());
        for (const ON_2dPoint& p : *textureUV) {
            EXPECT_GE(p.x, -1e-12);
            EXPECT_LE(p.x, 1 + 1e-12);
            EXPECT_GE(p.y, -1e-12);
            EXPECT_LE(p.y, 1 + 1e-12);
        }
        for (size_t t = 0; t < textureIndices->size(); ++t)
            EXPECT_EQ((*textureIndices)[t], (TriangleIndex{{3 * t, 3 * t + 1, 3 * t + 2}}));
    }
}

// The listed numbers refer to the triangles as they were before the call. Those that stay close up
// in their old order, and the numbers in the edge lists follow: after deleting 1 and 3, the old 0,
// 2, 4 become 0, 1, 2. A number listed twice deletes one triangle.
TEST(FaceMesh, DeletingTrianglesRenumbersTheEdgeListsWhateverOrderTheyAreListedIn)
{
    const std::vector<TriangleIndex> five{{{0, 1, 2}}, {{1, 2, 3}}, {{2, 3, 4}}, {{3, 4, 5}}, {{4, 5, 6}}};
    struct Case {
        std::vector<size_t> listed;
        std::vector<TriangleIndex> left;
        std::vector<size_t> entryLeft;
    };
    const Case cases[] = {
        {{1, 3}, {five[0], five[2], five[4]}, {0, 1, 2}},
        {{3, 1, 3}, {five[0], five[2], five[4]}, {0, 1, 2}},  // runs of two edges and a seam's repeats
        {{4, 0, 2, 0}, {five[1], five[3]}, {0, 1}},
        {{}, five, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        auto mesh = HandMadeFace(7, five);
        auto list = std::make_shared<KyaMeshFace::EdgeList>();
        // Lists all five triangles, though vertex 2 lies on just the first three, so that this one
        // entry shows the new number of any survivor.
        list->push_back(Entry(2, {0, 1, 2, 3, 4}));
        mesh->GetModifiableEdgeLists()[nullptr] = list;
        mesh->DeleteFacetFaces(c.listed);
        EXPECT_EQ(*mesh->GetVertexIndexArray(), c.left);
        EXPECT_EQ(boost::get<std::vector<TriangleIndex>>(*mesh->GetNormalIndexArray()), c.left);
        EXPECT_EQ(mesh->GetUVArray()->size(), 3 * c.left.size());
        EXPECT_EQ(TrianglesOf(list->front()), c.entryLeft);
    }
    // Without edge lists the primitive's deletion, also for an unsorted list.
    auto plain = HandMadeFace(7, five);
    plain->DeleteFacetFaces({3, 1});
    EXPECT_EQ(*plain->GetVertexIndexArray(), (std::vector<TriangleIndex>{five[0], five[2], five[4]}));
}

// Triangle 1 names vertex 1 twice and so has no area. Removing it takes its three UVs along and
// renumbers triangle 2 to 1 in the edge list; the two neighbouring entries for vertex 1 shrink to
// one.
TEST(FaceMesh, DegenerateTrianglesLeaveWithTheirCornersAndRepeatedEntries)
{
    auto mesh = HandMadeFace(5, {{{0, 1, 2}}, {{1, 1, 3}}, {{2, 3, 4}}});
    auto list = std::make_shared<KyaMeshFace::EdgeList>();
    list->push_back(Entry(1, {0, 1}));
    list->push_back(Entry(1, {1}));
    list->push_back(Entry(3, {1, 2}));
    mesh->GetModifiableEdgeLists()[nullptr] = list;
    ASSERT_TRUE(mesh->RemoveDegenerateMesh());
    EXPECT_EQ(*mesh->GetVertexIndexArray(), (std::vector<TriangleIndex>{{{0, 1, 2}}, {{2, 3, 4}}}));
    const std::vector<ON_2dPoint> uv{{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_EQ(*mesh->GetUVArray(), uv);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->front().m_nIndex, 1u);
    EXPECT_EQ(TrianglesOf(list->front()), (std::vector<size_t>{0}));
    EXPECT_EQ(TrianglesOf(list->back()), (std::vector<size_t>{1}));
}

// The line is 10 long, so a vertex at x gets the parameter x / 10 unless order or the ends demand
// otherwise. End entries are pulled to the ends: 0.3 and 9.6 become 0 and 1. An entry that would
// fall behind its predecessor is set 1e-6 past it, as 0.4 after 0.6, and entries crowding the end
// are spaced 1e-6 back from it.
TEST(FaceMesh, FitPutsBoundaryVerticesOnTheEdgeCurveInOrder)
{
    auto model = Ky::KymModel::CreateModel();
    const LineEdge line = MakeLineEdge(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0));
    struct Case {
        std::vector<double> x;         // positions along the line of the entries' vertices (1e-3 off it)
        std::vector<double> expected;  // their parameters after the fit
    };
    const Case cases[] = {
        {{0.3, 9.6}, {0.0, 1.0}},
        {{0.0, 2.5, 5.0, 10.0}, {0.0, 0.25, 0.5, 1.0}},
        {{0.0, 6.0, 4.0, 10.0}, {0.0, 0.6, 0.6 + 1e-6, 1.0}},                             // out of order: pushed apart
        {{0.0, 10.0, 10.0, 10.0, 10.0}, {0.0, 1.0 - 3e-6, 1.0 - 2e-6, 1.0 - 1e-6, 1.0}},  // crowding the end
    };
    for (const Case& c : cases) {
        auto mesh = HandMadeFace(c.x.size(), {});
        auto points = mesh->GetModifiableVertexArray();
        auto list = std::make_shared<KyaMeshFace::EdgeList>();
        for (size_t i = 0; i < c.x.size(); ++i) {
            (*points)[i] = ON_3dPoint(c.x[i], 1e-3, 0);
            list->push_back(Entry(i));
        }
        mesh->GetModifiableEdgeLists()[line.tedge.get()] = list;
        ASSERT_TRUE(mesh->FitBoundaryOn3DCurve());
        size_t i = 0;
        for (const auto& entry : *list) {
            EXPECT_NEAR(entry.m_dValue, c.expected[i], 1e-9) << i;
            EXPECT_NEAR((*points)[entry.m_nIndex].DistanceTo(ON_3dPoint(10 * c.expected[i], 0, 0)), 0.0, 1e-7) << i;
            ++i;
        }
        EXPECT_EQ((*points)[list->front().m_nIndex], ON_3dPoint(0, 0, 0));
        EXPECT_EQ((*points)[list->back().m_nIndex], ON_3dPoint(10, 0, 0));
    }
    // A list whose trim edge has no edge, or with one entry, is left as it is.
    auto mesh = HandMadeFace(2, {});
    auto alone = std::make_shared<KyaMeshFace::EdgeList>(1, Entry(0));
    mesh->GetModifiableEdgeLists()[line.tedge.get()] = alone;
    auto loose = std::make_shared<KyaMeshFace::EdgeList>(2, Entry(1));
    auto noEdge = model->Create<Ky::KymTEdge>();
    mesh->GetModifiableEdgeLists()[noEdge.get()] = loose;
    ASSERT_TRUE(mesh->FitBoundaryOn3DCurve());
    EXPECT_EQ(alone->front().m_dValue, -1.0);
    EXPECT_EQ(loose->front().m_dValue, -1.0);
    EXPECT_EQ((*mesh->GetVertexArray())[1], ON_3dPoint(1, 1, 0));
}

TEST(FaceMesh, ShortSidesMergeIntoTheLowerIndexAndTheirNormalsWithThem)
{
    auto mesh = HandMadeFace(4, {{{0, 1, 2}}, {{1, 3, 2}}});
    auto points = mesh->GetModifiableVertexArray();
    *points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0.25, 0}};
    auto normals = mesh->GetModifiableNormalArray();
    // Six normals, one per triangle corner, so merging normals can be told from merging vertices.
    // The short side joins corners 0 and 1 of the second triangle: vertices 1 and 3, normals 3 and
    // 4.
    normals->assign(6, ON_3dVector(0, 0, 1));
    mesh->SetNormalIndexArray(
        std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<TriangleIndex>{{{0, 1, 2}}, {{3, 4, 5}}}));
    auto list = std::make_shared<KyaMeshFace::EdgeList>();
    list->push_back(Entry(3));
    mesh->GetModifiableEdgeLists()[nullptr] = list;
    // The side from (1, 0) to (1, 0.25) is exactly 0.25 long, a value a double holds exactly, so
    // the first pass tests the limit itself. The remaining sides are 1 or longer.
    for (const double length : {0.25, 0.2501}) {
        Ky::MergeTable vertices, normalTable;
        vertices.Resize(4);
        normalTable.Resize(6);
        mesh->CreateShortSegmentMergeTable(length, vertices, normalTable);
        // A side exactly as long as the length is kept; a shorter one goes, and its two corner normals with it.
        const bool merged = length > 0.25;
        EXPECT_EQ(vertices.Find(3), merged ? 1u : 3u);
        EXPECT_EQ(normalTable.Find(4), merged ? 3u : 4u);
        if (merged) {
            mesh->ApplyMergeTable(vertices, normalTable);
            // Applying the tables renames indices and removes nothing: the second triangle becomes
            // degenerate but stays, and the vertex array keeps its four points.
            EXPECT_EQ((*mesh->GetVertexIndexArray())[1], (TriangleIndex{{1, 1, 2}}));
            EXPECT_EQ(list->front().m_nIndex, 1u);
            EXPECT_EQ(points->size(), 4u);
        }
    }
}

namespace {

// Bytes of one face mesh stream written by hand through a storing archive, then loaded.
class OldStreamTest : public KyTest::TempDirTest {
protected:
    // Writes a face mesh record of schema `schema` whose edge list holds `elements` (old form) or `indices`.
    void Write(WORD schema, Ky::KymTEdge* tedge, const std::function<void(Ky::KymArchive&)>& edgeElements)
    {
        CFile file((m_tmp / "face.bin").wstring().c_str(), CFile::modeCreate | CFile::modeWrite);
        Ky::KymArchive ar(&file, CArchive::store);
        // The header MFC writes for a class seen for the first time: new-class tag, schema, name
        // length, then the name without a terminator. Written by hand it can carry an old schema
        // number.
        ar << WORD(0xFFFF) << WORD(schema) << WORD(11);
        ar.Write("KyaMeshFace", 11);
        // The class record and the object take the first two numbers of the stream.
        Ky::KyaMesh classSlot, objectSlot;
        ar.MapObject(&classSlot);
        ar.MapObject(&objectSlot);
        ar << 0.25;                                         // crease angle
        // An array that is present is written as a 1, a number and its element count, an absent
        // one as a single 0.
        ar << BYTE(1) << ULONGLONG(1001) << ULONGLONG(24);  // vertices
        for (int i = 0; i < 24; ++i) ar << double(i) << 0.0 << 0.0;
        ar << BYTE(0) << BYTE(0);                          // normals, colours
        ar << BYTE(1) << ULONGLONG(1002) << ULONGLONG(8);  // triangles (3t, 3t+1, 3t+2)
        // Each of the 24 vertices belongs to one triangle, so corner c of triangle t is vertex 3t
        // + c.
        for (ULONGLONG t = 0; t < 8; ++t) ar << 3 * t << 3 * t + 1 << 3 * t + 2;
        ar << BYTE(0) << BYTE(0);  // normal and colour indices
        // Of the two places for the UV byte at most one is used. Schema 16 has it before the face,
        // schema 10 after the distance tolerance, and schemas 0 and 1 have none.
        const std::uint32_t s = schema;
        if (!(s < 20 && s % 10 < 2)) ar << BYTE(0);          // UV array of newer streams
        ar.WriteObject(nullptr);                             // face
        ar << 0.125;                                         // distance tolerance
        if (s >= 10 && s < 20 && s % 10 < 2) ar << BYTE(0);  // the old place of the UV array
        ar << ULONGLONG(1);
        ar.WriteObject(tedge);
        ar << BYTE(1) << ULONGLONG(1003);
        edgeElements(ar);
        ar.Close();
    }
    // keep holds the loaded trim edge's model, and loadedTEdge the trim edge, which only the face mesh refers to.
    intrusive_ptr<KyaMeshFace> Load(intrusive_ptr<Ky::KymModel>* keep)
    {
        CFile file((m_tmp / "face.bin").wstring().c_str(), CFile::modeRead);
        Ky::KymArchive ar(&file, CArchive::load);
        KyaMeshFace* loaded = nullptr;
        ar >> loaded;
        intrusive_ptr<KyaMeshFace> mesh(loaded);
        // The key can be null, as in the damaged streams, and then there is no model to hold.
        if (keep && mesh && !mesh->GetEdgeLists().empty() && mesh->GetEdgeLists().begin()->first) {
            *keep = mesh->GetEdgeLists().begin()->first->GetModel();
            loadedTEdge = mesh->GetEdgeLists().begin()->first;
        }
        ar.Close();
        return mesh;
    }
    intrusive_ptr<Ky::KymTEdge> loadedTEdge;
    // Whether loading fails with a bad-index archive exception.
    bool LoadFailsWithBadIndex()
    {
        try {
            Load(nullptr);
        } catch (CArchiveException* e) {
            const bool bad = e->m_cause == CArchiveException::badIndex;
            // MFC throws its exceptions by pointer: the cause is read first because Delete ends
            // the object's life.
            e->Delete();
            return bad;
        }
        return false;
    }
};

// An old list is a count followed by triangle sides, each given as a triangle number and the
// corner the side starts from.
void OldSides(Ky::KymArchive& ar, std::initializer_list<std::pair<ULONGLONG, BYTE>> sides)
{
    ar << ULONGLONG(sides.size());
    for (auto [t, corner] : sides) ar << t << corner;
}

}  // namespace

// Triangle 4 has vertices 12, 13, 14, so its side from corner 2 wraps round from 14 to 12.
// Triangle 7 has 21, 22, 23, and its side from corner 0 ends at 22. The list takes the start of
// the first side and the end of each: 14, 12, 22; the start 21 is dropped. A trim edge reversed in
// 3D gives the opposite order.
TEST_F(OldStreamTest, OldEdgeListsBecomeTheVerticesAlongTheirSides)
{
    for (const bool reversed : {false, true}) {
        auto model = Ky::KymModel::CreateModel();
        auto tedge = model->Create<Ky::KymTEdge>();
        tedge->SetReverse3D(reversed);
        Write(10, tedge.get(), [](Ky::KymArchive& ar) { OldSides(ar, {{4, 2}, {7, 0}}); });
        intrusive_ptr<Ky::KymModel> loadedModel;
        const auto mesh = Load(&loadedModel);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->GetDistTole(), 0.125);
        ASSERT_EQ(mesh->GetEdgeLists().size(), 1u);
        std::vector<size_t> indices;
        for (const auto& e : *mesh->GetEdgeLists().begin()->second) {
            indices.push_back(e.m_nIndex);
            // The old form has neither parameters nor triangles around a vertex, so the entries
            // keep the unset values.
            EXPECT_EQ(e.m_dValue, -1.0);
            EXPECT_TRUE(e.m_indices.empty());
        }
        EXPECT_EQ(indices, reversed ? (std::vector<size_t>{22, 12, 14}) : (std::vector<size_t>{14, 12, 22}));
        loadedTEdge.reset();  // before its model goes
    }
}

TEST_F(OldStreamTest, DamagedEdgeListsFailTheLoad)
{
    // Without a trim edge: nothing else is read that a failed load would have to free.
    Ky::KymTEdge* const tedge = nullptr;
    // A corner above 2 would read past the triangle's three indices.
    Write(10, tedge, [](Ky::KymArchive& ar) { OldSides(ar, {{4, 3}}); });
    EXPECT_TRUE(LoadFailsWithBadIndex());
    // A vertex index beyond the 24 vertices, in the current form.
    Write(16, tedge, [](Ky::KymArchive& ar) { ar << ULONGLONG(2) << ULONGLONG(3) << ULONGLONG(24); });
    EXPECT_TRUE(LoadFailsWithBadIndex());
    // 23 is the last valid index, so the limit is tested from both sides.
    Write(16, tedge, [](Ky::KymArchive& ar) { ar << ULONGLONG(2) << ULONGLONG(3) << ULONGLONG(23); });
    intrusive_ptr<Ky::KymModel> loadedModel;
    const auto mesh = Load(&loadedModel);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetEdgeLists().size(), 1u);
    EXPECT_EQ(mesh->GetEdgeLists().begin()->second->back().m_nIndex, 23u);
}
