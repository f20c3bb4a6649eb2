/*
 * Tests the mesh of a whole body: how its faces are meshed and merged into shared arrays, what an
 * observer is told, and how the mesh survives storing, loading and copying. Most cases build a
 * small solid in a fresh model, tessellate it and compare the body mesh with its face meshes. Some
 * register the result as the body's proxy mesh, through which faces find their bounds and storage
 * and duplication find the mesh. The helpers at the top compare two body meshes whose faces and
 * trim edges are different objects.
 */
#include <gtest/gtest.h>

#include <KymArchive.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "TessellationFixture.h"
#include "kygeometry/KyaNurbsCurve.h"
#include "kytest/TempDir.h"

using boost::intrusive_ptr;
using Ky::KyaMeshBody;
using Ky::KyaMeshFace;
using Ky::KyaMeshPrimitive;
using namespace KyTessellationTest;

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

// Casting to a reference makes a primitive of another type throw std::bad_cast, which fails the
// test instead of going on with a null pointer.
const KyaMeshBody& BodyMeshOf(const Ky::KymMesh& shape)
{
    return dynamic_cast<const KyaMeshBody&>(*shape.GetPrimitive());
}

// Orders the triangles by their three indices so that two arrays can be compared whatever order
// their faces were joined in. Corners within a triangle are not rotated: (0, 1, 2) and (1, 2, 0)
// still count as different.
std::vector<TriangleIndex> Sorted(std::vector<TriangleIndex> v)
{
    std::sort(v.begin(), v.end(), [](const TriangleIndex& a, const TriangleIndex& b) {
        return std::lexicographical_compare(a.index, a.index + 3, b.index, b.index + 3);
    });
    return v;
}

// Keeps only the vertex index of each entry, so the other fields of an entry take no part in the
// comparison.
std::vector<size_t> IndicesOf(const KyaMeshFace::EdgeList& list)
{
    std::vector<size_t> out;
    for (const auto& e : list) out.push_back(e.m_nIndex);
    return out;
}

// The edge lists of a face mesh in the order of the face's trim edges.
std::vector<std::vector<size_t>> EdgeListsInTrimOrder(const Ky::KymFace& face, const KyaMeshFace& mesh)
{
    // The lists are keyed by trim edge pointers, which differ between a body and its copy; walking
    // the loops gives both sides the same order. An edge without a list adds an empty one, so
    // later edges keep their position.
    std::vector<std::vector<size_t>> lists;
    for (const auto& loop : face.GetLoops())
        for (const auto& tedge : loop->GetTEdges()) {
            const auto it = mesh.GetEdgeLists().find(tedge.get());
            lists.push_back(it == mesh.GetEdgeLists().end() ? std::vector<size_t>{} : IndicesOf(*it->second));
        }
    return lists;
}

// The copy keeps every face's triangles and edge lists, and its faces share the copy's arrays.
void ExpectSameTessellation(const Ky::KymBody& body, const KyaMeshBody& mesh, const Ky::KymBody& copyBody,
                            const KyaMeshBody& copy)
{
    EXPECT_EQ(copy.GetBody(), &copyBody);
    EXPECT_EQ(copy.GetDistTole(), mesh.GetDistTole());
    EXPECT_EQ(copy.GetCurveTole(), mesh.GetCurveTole());
    EXPECT_EQ(copy.GetCreaseAngle(), mesh.GetCreaseAngle());
    EXPECT_EQ(*copy.GetVertexArray(), *mesh.GetVertexArray());
    // The joined array may follow another face order in the copy, so it is compared sorted. The
    // arrays of single faces further down must match triangle by triangle in their stored order.
    EXPECT_EQ(Sorted(*copy.GetVertexIndexArray()), Sorted(*mesh.GetVertexIndexArray()));
    const auto faces = FacesOf(body), copyFaces = FacesOf(copyBody);
    // Must hold before the loop, which pairs the faces of both bodies by position.
    ASSERT_EQ(faces.size(), copyFaces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const auto a = mesh.GetTessellatedFace(faces[i]);
        const auto b = copy.GetTessellatedFace(copyFaces[i]);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->GetFace(), copyFaces[i]);
        EXPECT_EQ(*b->GetVertexIndexArray(), *a->GetVertexIndexArray());
        EXPECT_EQ(EdgeListsInTrimOrder(*copyFaces[i], *b), EdgeListsInTrimOrder(*faces[i], *a));
        // Pointers are compared here: the face must use the very array of the copied body, and the
        // last check makes sure that it is not still the array of the source.
        EXPECT_EQ(b->GetVertexArray(), copy.GetVertexArray()) << "the face's vertices are not the body's";
        EXPECT_EQ(b->GetNormalArray(), copy.GetNormalArray());
        EXPECT_NE(b->GetVertexArray(), mesh.GetVertexArray());
    }
}

}  // namespace

// One table drives bodies of good faces, faces without a surface and shapes that are no faces. A
// body succeeds once at least one face is stored; each failed face gives one message and one
// failure entry.
TEST(BodyMesh, ObserverHearsStoredFacesFailuresAndTheStop)
{
    auto model = Ky::KymModel::CreateModel();
    enum Kind { Good, Bad, Mesh };
    struct Case {
        const char* name;
        std::vector<Kind> shapes;
        bool stopAtOnce;
        bool result;
        // Pairs of face index and face count. The index also advances over failed faces, so good,
        // bad, good reports {0, 3} and {2, 3}; shapes that are no faces are not counted, so a mesh
        // and two faces report {0, 2} and {1, 2}.
        std::vector<std::pair<int, std::int64_t>> progress;
        size_t messages;
        bool aborts;
        std::vector<std::pair<int, int>> failures;  // face index, status
    };
    constexpr int kNoSurface = KyaMeshFace::NoSurface;
    const std::vector<std::pair<int, int>> allThree = {{0, kNoSurface}, {1, kNoSurface}, {2, kNoSurface}};
    const Case cases[] = {
        {"no face", {Mesh}, false, false, {}, 0, false, {}},
        {"every face fails", {Bad, Bad, Bad}, false, false, {}, 3, false, allThree},
        {"a failed face between", {Good, Bad, Good}, false, true, {{0, 3}, {2, 3}}, 1, false, {{1, kNoSurface}}},
        {"faces among other shapes", {Mesh, Good, Good}, false, true, {{0, 2}, {1, 2}}, 0, false, {}},
        {"stop already set", {Bad, Good, Good}, true, false, {}, 1, true, {{0, kNoSurface}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, because its faces are handed over to the body under test and
        // used up from the back.
        const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3));
        auto boxFaces = FacesOf(*box.body);
        auto body = model->Create<Ky::KymBody>();
        for (Kind k : c.shapes) {
            if (k == Good) {
                body->AddShape(boxFaces.back());
                boxFaces.pop_back();
            } else if (k == Bad) {
                // A face fresh from the model has no surface, which makes it fail with NoSurface.
                body->AddShape(model->Create<Ky::KymFace>());
            } else {
                auto mesh = model->Create<Ky::KymMesh>();
                intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
                primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
                mesh->SetPrimitive(primitive);
                body->AddShape(mesh);
            }
        }
        RecordingObserver observer;
        // With the flag set beforehand, the first face is still tried: its failure is recorded,
        // and then the body aborts before a good face is reported.
        observer.m_stopRequest = c.stopAtOnce;
        intrusive_ptr<KyaMeshBody> mesh(new KyaMeshBody(body, 0.001, kCreaseAngle, kCurveTole));
        bool aborted = false, result = false;
        try {
            result = mesh->Tessellate(&observer);
        } catch (const Ky::KymTessellationAbortException&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.aborts);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(observer.progress, c.progress);
        EXPECT_EQ(observer.failures, c.failures);
        ASSERT_EQ(observer.messages.size(), c.messages);
        for (const auto& text : observer.messages) EXPECT_EQ(text, L"Failed to tessellate face.");
        // The end is announced once for a body with a result, and not at all for one that failed
        // or was aborted.
        EXPECT_EQ(observer.finished, c.result ? 1 : 0);
        if (!c.aborts) {
            // A face has a mesh exactly when the body succeeded and the face has a surface.
            // Aborted cases are left out, as no state is expected of their mesh.
            for (Ky::KymFace* face : FacesOf(*body))
                EXPECT_EQ(bool(mesh->GetTessellatedFace(face)), c.result && face->GetSurface() != nullptr);
        }
        // Without an observer the same faces are meshed, and nothing can stop it.
        if (!c.aborts) {
            intrusive_ptr<KyaMeshBody> quiet(new KyaMeshBody(body, 0.001, kCreaseAngle, kCurveTole));
            EXPECT_EQ(quiet->Tessellate(nullptr), c.result);
            EXPECT_EQ(quiet->GetAllTessellatedFaces().size(), mesh->GetAllTessellatedFaces().size());
        }
    }
}

TEST(BodyMesh, AFaceThatThrowsIsAFailedFaceAndTheBodyGoesOn)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3));
    // An edge curve whose polyline cannot be refined: fitting the two faces along it throws std::domain_error.
    Ky::KymEdge* broken = *EdgesOf(*box.body).begin();
    broken->GetCurve()->SetPrimitive(std::make_shared<Ky::KyaNurbsCurve>());
    RecordingObserver observer;
    intrusive_ptr<KyaMeshBody> mesh(new KyaMeshBody(box.body, 0.001, kCreaseAngle, kCurveTole));
    // The exception must be caught inside the body's tessellation; the two failed faces are
    // reported and the remaining four still make a successful result.
    ASSERT_NO_THROW(EXPECT_TRUE(mesh->Tessellate(&observer)));
    EXPECT_EQ(observer.messages.size(), 2u);
    EXPECT_EQ(mesh->GetAllTessellatedFaces().size(), 4u);
    // Only the faces along the broken edge lack a mesh, found by going from the edge's trim edges
    // to their loops and faces.
    for (Ky::KymTEdge* tedge : broken->GetTEdges()) EXPECT_FALSE(mesh->GetTessellatedFace(tedge->GetLoop()->GetFace()));
}

// Faces narrower than the short-segment length (min(d, 0.01)) lose every triangle to it at the body's tolerance;
// they are meshed finer, so that the body stays whole and closed, among normal faces too.
TEST(BodyMesh, FacesNarrowerThanTheShortSegmentLengthAreMeshedFiner)
{
    auto model = Ky::KymModel::CreateModel();
    struct Case {
        const char* name;
        ON_3dVector sides;
    };
    const Case cases[] = {
        {"a thin bar: every face narrow", ON_3dVector(1, 0.004, 0.004)},
        {"a thin plate: narrow side faces between wide ones", ON_3dVector(1, 1, 0.004)},
    };
    // The short-segment length becomes min(0.05, 0.01) = 0.01, which is more than the 0.004 sides
    // of both solids.
    const double d = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), c.sides);
        RecordingObserver observer;
        intrusive_ptr<KyaMeshBody> mesh(new KyaMeshBody(box.body, d, kCreaseAngle, kCurveTole));
        ASSERT_TRUE(mesh->Tessellate(&observer));
        EXPECT_TRUE(observer.failures.empty());
        EXPECT_EQ(observer.progress.size(), 6u);
        ExpectSoundSolidMesh(box, *mesh, d);
        // A narrow face may be meshed at a smaller tolerance than the body's, but never at a
        // larger one.
        for (const auto& [face, faceMesh] : mesh->GetAllTessellatedFaces()) EXPECT_LE(faceMesh->GetDistTole(), d);
    }
}

// Checks the wording for each status, with the body's name and the face index put in.
TEST(BodyMesh, AFailedFaceIsToldWithItsBodyIndexAndReason)
{
    struct Case {
        const char* name;
        std::wstring body;
        int index;
        int status;
        std::wstring text;
    };
    const Case cases[] = {
        {"crossing loops", L"Pinion", 61, KyaMeshFace::LoopIntersected,
         L"Body \"Pinion\": face 61 is not meshed: its trimming loops cross."},
        {"no surface", L"Plate", 0, KyaMeshFace::NoSurface,
         L"Body \"Plate\": face 0 is not meshed: it has no surface."},
        {"no triangle", L"Rib", 6, KyaMeshFace::NoTriangle,
         L"Body \"Rib\": face 6 is not meshed: it is narrower than the tolerance and keeps no triangle."},
        {"a name with marks is taken as it stands", L"%2 %3", 2, KyaMeshFace::NoBoundary,
         L"Body \"%2 %3\": face 2 is not meshed: no trimming loop gives a boundary."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ky::DescribeFailedFace(c.body, c.index, c.status), c.text);
    }
}

TEST(BodyMesh, TheStopRequestEndsTheBodyAfterTheFirstStoredFace)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3));
    // Raises the stop flag from inside the second progress call. The callback itself goes on
    // returning true, so it is the flag alone that ends the body.
    struct StopAfterTwo : RecordingObserver {
        bool OnProgress(Ky::KymFace* face, int index, std::int64_t count) override
        {
            RecordingObserver::OnProgress(face, index, count);
            if (progress.size() == 2) m_stopRequest = true;
            return true;
        }
    } observer;
    EXPECT_THROW(box.body->Tessellate(0.001, kCreaseAngle, kCurveTole, &observer), Ky::KymTessellationAbortException);
    // The face that raised the flag is still reported, and none of the other four follow it.
    EXPECT_EQ(observer.progress, (std::vector<std::pair<int, std::int64_t>>{{0, 6}, {1, 6}}));
    EXPECT_EQ(observer.finished, 0);
}

TEST(BodyMesh, MergedFacesShareTheBodyArraysAndTheBodyComputesItsIndices)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3));
    const auto shape = box.body->Tessellate(0.001, kCreaseAngle, kCurveTole, nullptr);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GetModel(), model.get());
    // The shape gives read access only; the cast is needed for the setters and the erasing below.
    auto& mesh = const_cast<KyaMeshBody&>(BodyMeshOf(*shape));
    EXPECT_EQ(mesh.GetBody(), box.body.get());
    size_t triangles = 0;
    for (const auto& [face, faceMesh] : mesh.GetAllTessellatedFaces()) {
        EXPECT_EQ(faceMesh->GetVertexArray(), mesh.GetVertexArray());
        EXPECT_EQ(faceMesh->GetNormalArray(), mesh.GetNormalArray());
        EXPECT_EQ(faceMesh->GetColorArray(), mesh.GetColorArray());
        // Parameter points serve the stitching of neighbouring faces only and are dropped from the
        // faces once the body is done.
        EXPECT_FALSE(faceMesh->GetUVArray()) << "the stitching's parameter points outlived it";
        // Face triangles index the body's joined vertex array directly, so each index must lie
        // below its size.
        for (const auto& t : *faceMesh->GetVertexIndexArray())
            for (size_t i : t.index) EXPECT_LT(i, mesh.GetVertexArray()->size());
        triangles += faceMesh->GetVertexIndexArray()->size();
    }
    EXPECT_EQ(mesh.GetVertexIndexArray()->size(), triangles);
    EXPECT_TRUE(mesh.IsNormalPerVertex());
    EXPECT_EQ(boost::get<std::vector<TriangleIndex>>(*mesh.GetNormalIndexArray()).size(), triangles);
    EXPECT_FALSE(mesh.GetColorIndexArray());
    // Computed arrays are new every time; what a caller sets or edits changes nothing.
    auto first = mesh.GetModifiableVertexIndexArray();
    auto second = mesh.GetModifiableVertexIndexArray();
    EXPECT_NE(first, second);
    first->clear();
    mesh.SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>());
    mesh.SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>{1, 2}));
    EXPECT_EQ(*mesh.GetVertexIndexArray(), *second);
    EXPECT_FALSE(mesh.GetColorIndexArray());
    // An erased face's triangles leave the body; its vertices stay in the shared array.
    Ky::KymFace* erased = mesh.GetAllTessellatedFaces().begin()->first;
    const size_t erasedTriangles = mesh.GetTessellatedFace(erased)->GetVertexIndexArray()->size();
    const size_t vertices = mesh.GetVertexArray()->size();
    mesh.EraseTessellatedFace(erased);
    EXPECT_FALSE(mesh.GetTessellatedFace(erased));
    EXPECT_EQ(mesh.GetVertexIndexArray()->size(), triangles - erasedTriangles);
    EXPECT_EQ(mesh.GetVertexArray()->size(), vertices);
    // Faces of the proxy mesh give the face boxes and points.
    box.body->AddProxyMesh(Ky::ProxyMeshMapKey(0.001, kCurveTole), shape);
    Ky::KymFace* kept = mesh.GetAllTessellatedFaces().begin()->first;
    ON_BoundingBox fromMesh, fromSurface;
    ASSERT_TRUE(kept->CalcBoundingBoxFromProxyMesh(fromMesh));
    ASSERT_TRUE(mesh.GetTessellatedFace(kept)->CalcBoundingBox(fromSurface));
    EXPECT_EQ(fromMesh.m_min, fromSurface.m_min);
    std::vector<ON_3fPoint> points;
    kept->CollectBoundingPoints(points);
    // The points come from the shared array, so a single face yields the vertices of the whole
    // body, those of the erased face included.
    EXPECT_EQ(points.size(), vertices);
    ON_BoundingBox own;
    // The erased face has no mesh in the proxy, so the call still succeeds and gives the same box
    // as the face's own.
    ASSERT_TRUE(erased->CalcBoundingBoxFromProxyMesh(fromMesh));
    ASSERT_TRUE(erased->CalcBoundingBox(own));
    EXPECT_EQ(fromMesh.m_min, own.m_min);
    EXPECT_EQ(fromMesh.m_max, own.m_max);
}

// Merging face by face and stitching's split triangles grow the arrays by appends; a meshed body keeps no room
// beyond what it holds (at 5,000 small bodies the spare room was hundreds of megabytes).
TEST(BodyMesh, AMeshedBodyKeepsNoSpareRoomInItsArrays)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody solids[] = {
        KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3)),
        KyTest::MakeCylinderSolid(*model, ON_3dPoint(5, 0, 0), 1.0, 2.0),
        KyTest::MakeTorusSolid(*model, ON_3dPoint(-5, 0, 0), 2.0, 0.5),
    };
    // The box has flat faces only, while the cylinder and the torus add curved and closed ones, so
    // the arrays grow in different ways.
    for (const KyTest::SolidBody& solid : solids) {
        SCOPED_TRACE(&solid - solids);
        const auto shape = solid.body->Tessellate(0.001, kCreaseAngle, kCurveTole, nullptr);
        ASSERT_TRUE(shape);
        const KyaMeshBody& mesh = BodyMeshOf(*shape);
        // Takes shared and plain pointers alike; an array that is absent holds no spare room and
        // passes.
        const auto exact = [](const auto& array) { return !array || array->capacity() == array->size(); };
        EXPECT_TRUE(exact(mesh.GetVertexArray()));
        EXPECT_TRUE(exact(mesh.GetNormalArray()));
        for (const auto& [face, faceMesh] : mesh.GetAllTessellatedFaces()) {
            EXPECT_TRUE(exact(faceMesh->GetVertexIndexArray()));
            // Held in a local so that the array stays alive while its address is passed on.
            const auto normals = faceMesh->GetNormalIndexArray();
            ASSERT_TRUE(normals);
            EXPECT_TRUE(exact(&boost::get<std::vector<TriangleIndex>>(*normals)));
        }
    }
}

// The body's triangle areas are those of its joined arrays, triangle by triangle (answered by the face meshes),
// and -1 past the last triangle.
TEST(BodyMesh, TriangleAreasAreThoseOfTheJoinedArrays)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody cylinder = KyTest::MakeCylinderSolid(*model, ON_3dPoint(1, 2, 3), 2.0, 5.0);
    const auto shape = cylinder.body->Tessellate(0.002, kCreaseAngle, kCurveTole, nullptr);
    ASSERT_TRUE(shape);
    const KyaMeshBody& mesh = BodyMeshOf(*shape);
    // With a single face, the mapping from a body triangle to its face and the triangle within it
    // would go untested.
    ASSERT_GT(mesh.GetAllTessellatedFaces().size(), 1u);
    const auto triangles = mesh.GetVertexIndexArray();
    const auto& p = *mesh.GetVertexArray();
    ASSERT_TRUE(triangles);
    for (size_t t = 0; t < triangles->size(); ++t) {
        const auto& i = (*triangles)[t].index;
        // Half the length of the cross product of two sides: corners (0,0,0), (2,0,0) and (0,3,0)
        // give a vector of length 6 and an area of 3. The comparison is exact, so the mesh must
        // compute from the same corners in the same way.
        const double expected = 0.5 * ON_CrossProduct(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]).Length();
        ASSERT_EQ(mesh.GetTriangleArea(t), expected) << t;
    }
    // The index equal to the size is the first one past the end.
    EXPECT_EQ(mesh.GetTriangleArea(triangles->size()), -1.0);
}

// Queries on a mesh without faces must answer with null arrays and false flags and must not fail.
// Removing degenerate triangles succeeds, as there is nothing to remove, while tessellating
// reports false because no face is stored.
TEST(BodyMesh, AnEmptyBodyMeshAnswersForNoFaces)
{
    auto model = Ky::KymModel::CreateModel();
    const auto body = model->Create<Ky::KymBody>();  // the mesh holds no reference to it
    intrusive_ptr<KyaMeshBody> mesh(new KyaMeshBody(body, 0.1, 0.5, 8.0));
    EXPECT_TRUE(mesh->IsEmpty());
    EXPECT_FALSE(mesh->IsNormalPerVertex());
    EXPECT_FALSE(mesh->IsColorPerVertex());
    EXPECT_FALSE(mesh->GetVertexIndexArray());
    EXPECT_FALSE(mesh->GetNormalIndexArray());
    EXPECT_FALSE(mesh->GetColorIndexArray());
    EXPECT_TRUE(mesh->RemoveDegenerateMesh());
    EXPECT_FALSE(mesh->Tessellate(nullptr));
}

TEST(BodyMesh, ABodyOutsideAModelGivesNoMesh)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 1, 1));
    // Created through the runtime class and not by the model, so the body belongs to no model
    // although it can still hold faces.
    intrusive_ptr<Ky::KymBody> orphan(static_cast<Ky::KymBody*>(RUNTIME_CLASS(Ky::KymBody)->CreateObject()));
    for (Ky::KymFace* face : FacesOf(*box.body)) orphan->AddShape(face);
    // Shows that the body does have six faces, so the missing mesh below cannot come from an empty
    // body.
    ASSERT_EQ(FacesOf(*orphan).size(), 6u);
    RecordingObserver observer;
    EXPECT_FALSE(orphan->Tessellate(0.001, kCreaseAngle, kCurveTole, &observer));
    // No face is reported either, so the refusal comes before a face has been stored.
    EXPECT_TRUE(observer.progress.empty());
}

// Gives the storage tests the temporary directory m_tmp for their files.
class BodyMeshStorage : public KyTest::TempDirTest {};

TEST_F(BodyMeshStorage, StoredAndLoadedKeepsFacesListsAndSharing)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody cylinder = KyTest::MakeCylinderSolid(*model, ON_3dPoint(1, 1, 1), 1.0, 2.0);
    const auto shape = cylinder.body->Tessellate(0.0004, kCreaseAngle, kCurveTole, nullptr);
    ASSERT_TRUE(shape);
    cylinder.body->AddProxyMesh(Ky::ProxyMeshMapKey(0.0004, kCurveTole), shape);
    const std::wstring path = (m_tmp / "body.bin").wstring();
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        Ky::KymArchive ar(&file, CArchive::store);
        ar.WriteObject(cylinder.body.get());
        ar.Close();
    }
    CFile file(path.c_str(), CFile::modeRead);
    Ky::KymArchive ar(&file, CArchive::load);
    Ky::KymBody* loaded = nullptr;
    ar >> loaded;
    ar.Close();
    ASSERT_TRUE(loaded);
    // Loading hands out a plain pointer, so the model and the body are held here for the rest of
    // the test.
    intrusive_ptr<Ky::KymModel> loadedModel(loaded->GetModel());
    intrusive_ptr<Ky::KymBody> keep(loaded);
    ASSERT_EQ(loaded->GetProxyMeshes().size(), 1u);
    const auto& loadedMesh = BodyMeshOf(*loaded->GetProxyMeshes().begin()->second);
    ExpectSameTessellation(*cylinder.body, BodyMeshOf(*shape), *loaded, loadedMesh);
    for (const auto& [face, faceMesh] : loadedMesh.GetAllTessellatedFaces())
        for (const auto& [tedge, list] : faceMesh->GetEdgeLists())
            for (const auto& entry : *list) {
                // The value and the index list of an edge entry do not come back from storage:
                // after loading, the entry has -1 and an empty list, and only its vertex index is
                // kept.
                EXPECT_EQ(entry.m_dValue, -1.0);
                EXPECT_TRUE(entry.m_indices.empty());
            }
}

TEST(BodyMeshCopy, DuplicatedWithAndWithoutItsBody)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody torus = KyTest::MakeTorusSolid(*model, ON_3dPoint(0, 0, 0), 3.0, 1.0);
    const auto shape = torus.body->Tessellate(0.0016, kCreaseAngle, kCurveTole, nullptr);
    ASSERT_TRUE(shape);
    torus.body->AddProxyMesh(Ky::ProxyMeshMapKey(0.0016, kCurveTole), shape);
    const auto& mesh = BodyMeshOf(*shape);

    // With the body: the face map is keyed by the face copies and the body is the body copy.
    const auto bodyCopy = boost::static_pointer_cast<Ky::KymBody>(torus.body->Duplicate(nullptr));
    ASSERT_TRUE(bodyCopy && bodyCopy->GetProxyMeshes().size() == 1);
    ExpectSameTessellation(*torus.body, mesh, *bodyCopy, BodyMeshOf(*bodyCopy->GetProxyMeshes().begin()->second));

    // Without it: the faces copied through the same map into another body, then the mesh.
    Ky::KyuDuplicateMap map;
    auto other = model->Create<Ky::KymBody>();
    for (Ky::KymFace* face : FacesOf(*torus.body))
        other->AddShape(boost::static_pointer_cast<Ky::KymShape>(face->Duplicate(map, model)));
    const auto meshCopy = boost::dynamic_pointer_cast<KyaMeshBody>(mesh.Duplicate(map));
    ASSERT_TRUE(meshCopy);
    ExpectSameTessellation(*torus.body, mesh, *other, *meshCopy);
}

TEST_F(BodyMeshStorage, OlderBodyMeshesTakeTheDefaultCurveTolerance)
{
    const std::wstring path = (m_tmp / "old.bin").wstring();
    // Writes the stream by hand in two schemas: 13 ends without a curve tolerance, 16 stores one.
    for (const WORD schema : {13, 16}) {
        {
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            Ky::KymArchive ar(&file, CArchive::store);
            // An MFC archive announces a class it has not met before with the tag 0xFFFF, followed
            // by the schema, the length of the class name and the name; "KyaMeshBody" has 11
            // letters.
            ar << WORD(0xFFFF) << WORD(schema) << WORD(11);
            ar.Write("KyaMeshBody", 11);
            ar << 0.25;                                 // crease angle
            for (int i = 0; i < 7; ++i) ar << BYTE(0);  // no arrays, no UV array
            ar << WORD(0);                              // no body
            ar << 0.5;                                  // distance tolerance
            ar << ULONGLONG(0);                         // no faces
            if (schema == 16) ar << 2.5;                // curve tolerance
            // Shows that loading stops at the right byte. If schema 13 were read as if it had a
            // curve tolerance, 1234.5 would be taken for it and the next read would miss its
            // value.
            ar << 1234.5;                               // what follows the body mesh
            ar.Close();
        }
        CFile file(path.c_str(), CFile::modeRead);
        Ky::KymArchive ar(&file, CArchive::load);
        KyaMeshBody* loaded = nullptr;
        ar >> loaded;
        intrusive_ptr<KyaMeshBody> mesh(loaded);
        double next = 0;
        ar >> next;
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->GetDistTole(), 0.5);
        EXPECT_EQ(mesh->GetCreaseAngle(), 0.25);
        // Schema 13 falls back to the default of 8, and schema 16 gives the stored 2.5.
        EXPECT_EQ(mesh->GetCurveTole(), schema == 13 ? 8.0 : 2.5);
        EXPECT_EQ(next, 1234.5);
    }
}

// Each thread works on a model of its own, with solids of another size and place, so state shared
// between models would show up as a broken mesh.
TEST(BodyMeshThreads, ModelsTessellateOnThreadsAtOnce)
{
    constexpr int kThreads = 8;
    std::vector<intrusive_ptr<Ky::KymModel>> models;
    std::vector<std::vector<KyTest::SolidBody>> solids;
    for (int i = 0; i < kThreads; ++i) {
        models.push_back(Ky::KymModel::CreateModel());
        solids.push_back(KyTest::MakeSolidSet(*models.back(), 1.0 + i, ON_3dVector(i, 2 * i, -i)));
    }
    // Sized before the threads start: each one appends only to its own inner vector, and the outer
    // vector never moves.
    std::vector<std::vector<intrusive_ptr<Ky::KymMesh>>> meshes(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (const auto& solid : solids[i])
                meshes[i].push_back(solid.body->Tessellate(0.0002 * solid.size, kCreaseAngle, kCurveTole, nullptr));
        });
    // Checks wait until all threads have ended, so the results are read by one thread only.
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i)
        for (size_t s = 0; s < solids[i].size(); ++s) {
            ASSERT_TRUE(meshes[i][s]);
            // The tolerance grows with the solid, so the meshes are equally fine relative to their
            // size.
            ExpectSoundSolidMesh(solids[i][s], BodyMeshOf(*meshes[i][s]), 0.0002 * solids[i][s].size);
        }
}

// A face is bounded by its mesh in the body's finest proxy mesh when that is a body mesh (the model reaches the
// body mesh through the hook tessellation installs), by its own surface before.
TEST(BodyMesh, AFaceIsBoundedByItsMeshInTheProxyBodyMesh)
{
    auto model = Ky::KymModel::CreateModel();
    const KyTest::SolidBody sphere = KyTest::MakeSphereSolid(*model, ON_3dPoint(1, 2, 3), 2.0);
    ASSERT_FALSE(sphere.body->GetShapes().empty());
    const auto* face = dynamic_cast<const Ky::KymFace*>(sphere.body->GetShapes().front().get());
    ASSERT_NE(face, nullptr);
    std::vector<ON_3fPoint> ownPoints;
    // Taken before a proxy mesh exists, so these points come from the face's own surface.
    face->CollectBoundingPoints(ownPoints);

    const auto shape = sphere.body->Tessellate(0.001, kCreaseAngle, kCurveTole, nullptr);
    ASSERT_TRUE(shape);
    sphere.body->AddProxyMesh(Ky::ProxyMeshMapKey(0.001, kCreaseAngle), shape);
    const auto faceMesh = BodyMeshOf(*shape).GetTessellatedFace(face);
    ASSERT_TRUE(faceMesh);
    ON_BoundingBox expected;
    ASSERT_TRUE(faceMesh->CalcBoundingBox(expected));
    // If both sources gave the same number of points, the size check further down could not tell
    // which of them was used.
    ASSERT_NE(faceMesh->GetVertexArray()->size(), ownPoints.size()) << "the mesh's points are not the surface's";

    ON_BoundingBox fromProxy;
    ASSERT_TRUE(face->CalcBoundingBoxFromProxyMesh(fromProxy));
    EXPECT_EQ(fromProxy.m_min, expected.m_min);
    EXPECT_EQ(fromProxy.m_max, expected.m_max);
    std::vector<ON_3fPoint> points;
    face->CollectBoundingPoints(points);
    ASSERT_EQ(points.size(), faceMesh->GetVertexArray()->size());
    // Mesh vertices are rounded to single precision before comparing, because bounding points are
    // collected as floats.
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i], ON_3fPoint((*faceMesh->GetVertexArray())[i]));
}
