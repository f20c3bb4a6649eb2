// The 3dm writer: small models whose files are read back with our reader (topology, groups, colours, ids,
// materials and texture files), and the gearbox imported and exported, checked by 3dm-facts, the 3dm oracle and a
// second import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "RhinoTestSupport.h"
#include "gdiplus.h"
#include "kyexchange/KyxRhinoExporter.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kyfoundation/Strings.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymTexture.h"
#include "kymodel/KymVertex.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/Process.h"
#include "kytest/SolidBodies.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kytest/WidePath.h"
#include "kywin32/Utf16.h"

namespace {

namespace fs = std::filesystem;
using boost::intrusive_ptr;
using namespace Ky;

using KyTest::Wide;
using RhinoTest::Collect;

// Hangs the body under the model's root assembly through a new instance. The body is shared, not
// copied, so placing one body twice gives two instances of the same shapes. The instance is
// returned for callers that change it afterwards, for example to hide it.
intrusive_ptr<KymInstance> Place(KymModel& model, intrusive_ptr<KymBody> body, const std::wstring& name)
{
    auto instance = model.Create<KymInstance>();
    instance->SetName(name);
    instance->SetChildBody(body);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    return instance;
}

// Sets only the diffuse colour of the first primitive and leaves the rest at its defaults. Each
// call makes a new material object, even for a colour used before.
intrusive_ptr<KymMaterial> Material(KymModel& model, ON_Color diffuse)
{
    auto material = model.Create<KymMaterial>();
    material->GetModifiablePrimitive(0)->m_diffuse = diffuse;
    return material;
}

// A triangle mesh shape with one vertex colour for all corners.
intrusive_ptr<KymMesh> ColoredTriangle(KymModel& model, ON_Color colour)
{
    auto mesh = model.Create<KymMesh>();
    intrusive_ptr<KyaMesh> p(new KyaMesh);
    p->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(
        std::vector<ON_3dPoint>{ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0)}));
    p->SetVertexIndexArray(
        std::make_shared<KyaMeshPrimitive::TriangleArray>(KyaMeshPrimitive::TriangleArray{{{0, 1, 2}}}));
    p->SetColorArray(std::make_shared<std::vector<ON_Color>>(std::vector<ON_Color>{colour}));
    // The colour array has a single entry, so all three corners index entry 0. The writer has to
    // spread it: the file holds one colour per vertex, three in all.
    p->SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(KyaMeshPrimitive::TriangleArray{{{0, 0, 0}}}));
    mesh->SetPrimitive(p);
    return mesh;
}

// The outcome of one export. The model is filled only when ok is true; after a refused export it
// stays empty.
struct Written {
    ONX_Model onx;
    bool ok = false;
};

// Writes the model and reads the file back with openNURBS. The flag ok speaks of the export alone:
// a file that can't be read is recorded as a test failure, but the result is still returned with
// ok set. An ASSERT could not be used here, because it returns without a value. Pass guids to
// receive the pairs of shape and object id.
std::unique_ptr<Written> ExportAndRead(intrusive_ptr<KymModel> model, const fs::path& file,
                                       KyxRhinoExporter::ShapeGuids* guids = nullptr, int version = 4)
{
    auto w = std::make_unique<Written>();
    w->ok = KyxRhinoExporter().Export(model, Wide(file), version, guids, false);
    if (w->ok) {
        EXPECT_TRUE(w->onx.Read(file.string().c_str()));
    }
    return w;
}

// The cast gives null when the object is of another class, so callers assert the pointer before
// they use it. The index must lie inside the object table.
const ON_Brep* BrepAt(const ONX_Model& onx, int i)
{
    return ON_Brep::Cast(onx.m_object_table[i].m_object);
}

// A 32-bit image with alpha (or a 24-bit one) saved as PNG through GDI+.
void SavePng(const fs::path& file, bool alpha)
{
    Gdiplus::Bitmap image(4, 4, alpha ? Gdiplus::PixelFormat32bppARGB : Gdiplus::PixelFormat24bppRGB);
    // The first argument of the colour is alpha, so alpha rises with x as 10, 50, 90, 130 in each
    // row while red, green and blue stay 200, 100, 50. The alpha test below relies on these
    // values. A 24-bit image has no room for alpha and drops it.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.SetPixel(x, y, Gdiplus::Color(static_cast<BYTE>(40 * x + 10), 200, 100, 50));
    CLSID png;
    // A negative result means that no PNG encoder was found and the class id is not usable. An
    // ASSERT in this helper leaves only the helper, not the calling test.
    ASSERT_GE(GetEncoderClsid(L"image/png", &png), 0);
    ASSERT_EQ(image.Save(Wide(file).c_str(), &png), Gdiplus::Ok);
}

class RhinoExport : public KyTest::TempDirTest {};

TEST_F(RhinoExport, BoxesGroupsColorsAndIds)
{
    struct Case {
        const char* name;
        int materials;  // 0: no material on the faces, 1: one for all, 2: two
        // Faces, edges and vertices of each expected object, in the order of the object table.
        std::vector<std::array<int, 3>> breps;
        // Expected size of the material table. Faces without a material still lead to one entry,
        // the default one.
        int tableEntries;
    };
    // A box has 6 faces, 12 edges and 8 vertices. In the split case bottom and top bring 4 edges
    // each and one side adds 2 uprights, which makes 10. The other three sides have 4 uprights, 3
    // edges below and 3 above, again 10. Together that is 20, so 8 of the 12 edges are written in
    // both parts.
    const std::vector<Case> cases = {
        {"default material", 0, {{6, 12, 8}}, 1},
        {"one material", 1, {{6, 12, 8}}, 1},
        // Bottom, top and one side, then the other three sides: the edges between the groups are in both.
        {"two materials", 2, {{3, 10, 8}, {3, 10, 8}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = KymModel::CreateModel();
        auto box = KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(10, 20, 30));
        Place(*model, box.body, L"Box");
        const auto red = Material(*model, ON_Color(200, 0, 0, 255)), blue = Material(*model, ON_Color(0, 0, 200, 255));
        int i = 0;
        for (const auto& shape : box.body->GetShapes())
            if (auto face = boost::dynamic_pointer_cast<KymFace>(shape)) {
                // With two materials the first three faces in shape order turn red and the rest
                // blue, which sets the two groups of the last case. With none, the surfaces are
                // left without a material.
                if (c.materials >= 1) face->GetSurface()->SetMaterial(c.materials == 2 && i >= 3 ? blue : red);
                ++i;
            }
        KyxRhinoExporter::ShapeGuids guids;
        auto w = ExportAndRead(model, m_tmp / "box.3dm", &guids);
        ASSERT_TRUE(w->ok);
        const ONX_Model& onx = w->onx;
        ASSERT_EQ(onx.m_layer_table.Count(), 1);
        EXPECT_EQ(std::wstring(onx.m_layer_table[0].LayerName()), L"Box_1");  // the work body used up 0
        EXPECT_EQ(onx.m_material_table.Count(), c.tableEntries);
        EXPECT_EQ(onx.m_settings.m_ModelUnitsAndTolerances.m_unit_system, ON::LengthUnitSystem::Millimeters);
        ASSERT_EQ(onx.m_object_table.Count(), static_cast<int>(c.breps.size()));
        for (int b = 0; b < onx.m_object_table.Count(); ++b) {
            const ON_Brep* brep = BrepAt(onx, b);
            ASSERT_TRUE(brep);
            // The outer parentheses are needed: without them the preprocessor would split the
            // braced list at its commas into several macro arguments.
            EXPECT_EQ((std::array<int, 3>{brep->m_F.Count(), brep->m_E.Count(), brep->m_V.Count()}), c.breps[b]);
            for (int e = 0; e < brep->m_E.Count(); ++e) {
                EXPECT_EQ(brep->m_E[e].m_tolerance, 0.1);
                // Only in the undivided box does every edge join two faces. After the split, the
                // edges between the groups have one trim in each part.
                if (c.breps.size() == 1) {
                    EXPECT_EQ(brep->m_E[e].TrimCount(), 2);
                }
            }
            for (int t = 0; t < brep->m_T.Count(); ++t) EXPECT_EQ(brep->m_T[t].m_tolerance[0], 0.1);
            for (int v = 0; v < brep->m_V.Count(); ++v) EXPECT_EQ(brep->m_V[v].m_tolerance, 0.1);
            const auto& a = onx.m_object_table[b].m_attributes;
            // Alpha is turned round on the way out: the model's 255 is opaque, while openNURBS
            // counts transparency and writes opaque as 0. The first colour is the one expected for
            // faces without a material.
            const ON_Color expected = c.materials == 0 ? ON_Color(118, 94, 22, 0)
                                      : b == 0         ? ON_Color(200, 0, 0, 0)
                                                       : ON_Color(0, 0, 200, 0);
            EXPECT_EQ(static_cast<unsigned>(a.m_color), static_cast<unsigned>(expected));
            // Each object holds the faces of one material here, so object and material numbers run
            // in step.
            EXPECT_EQ(a.m_material_index, b);
            EXPECT_EQ(a.MaterialSource(), ON::material_from_object);
        }
        // Each half of the divided box is an open shell, so only the whole box can be solid.
        if (c.breps.size() == 1) {
            EXPECT_TRUE(BrepAt(onx, 0)->IsSolid());
        }
        EXPECT_TRUE(guids.empty());  // B-reps add no pair
    }
}

// The sphere's loop runs pole, seam, pole, seam: each pole trim gets a point-like edge of its own at its vertex.
TEST_F(RhinoExport, PoleTrimsGetPointLikeEdges)
{
    auto model = KymModel::CreateModel();
    Place(*model, KyTest::MakeSphereSolid(*model, ON_3dPoint(1, 2, 3), 5).body, L"Ball");
    auto w = ExportAndRead(model, m_tmp / "ball.3dm");
    ASSERT_TRUE(w->ok);
    ASSERT_EQ(w->onx.m_object_table.Count(), 1);
    const ON_Brep* brep = BrepAt(w->onx, 0);
    ASSERT_TRUE(brep);
    EXPECT_EQ(brep->m_F.Count(), 1);
    EXPECT_EQ(brep->m_V.Count(), 2);
    // One edge for the seam and one for each pole. The seam edge is used by two trims and each
    // pole by one, which gives the four trims.
    ASSERT_EQ(brep->m_E.Count(), 3);
    ASSERT_EQ(brep->m_T.Count(), 4);
    EXPECT_EQ(brep->m_L[0].m_type, ON_BrepLoop::outer);
    int singular = 0, pointLike = 0;
    for (int t = 0; t < brep->m_T.Count(); ++t)
        if (brep->m_T[t].m_type == ON_BrepTrim::singular) {
            ++singular;
            // A singular trim lies on a single point of the surface, so it names no edge, although
            // the pole has an edge in the table.
            EXPECT_EQ(brep->m_T[t].m_ei, -1);
        }
    for (int e = 0; e < brep->m_E.Count(); ++e)
        if (brep->m_E[e].m_c3i < 0) {
            ++pointLike;
            EXPECT_EQ(brep->m_E[e].m_vi[0], brep->m_E[e].m_vi[1]);
        }
    EXPECT_EQ(singular, 2);
    EXPECT_EQ(pointLike, 2);
}

TEST_F(RhinoExport, ShapesOfEveryKindWithIdsAndColors)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto mesh = ColoredTriangle(*model, ON_Color(10, 20, 30, 255));
    body->AddShape(mesh);
    auto points = model->Create<KymPointSet>();
    points->SetPoints({ON_3fPoint(1, 2, 3), ON_3fPoint(4, 5, 6)});
    points->SetColors({ON_Color(10, 20, 30, 200), ON_Color(1, 2, 3, 255)});
    points->SetColor(ON_Color(1, 1, 1, 255));
    body->AddShape(points);
    // A hidden shape in a visible body: it must give neither an object nor an id pair.
    auto hidden = model->Create<KymPointSet>();
    hidden->SetPoints({ON_3fPoint(0, 0, 0)});
    hidden->SetVisible(false);
    body->AddShape(hidden);
    // The same body is placed three times and the third instance is hidden. Two visible instances
    // with two visible shapes each give the 4 objects and 2 layers expected below. Equal instance
    // names are told apart by the number added to the layer name.
    Place(*model, body, L"Name");
    Place(*model, body, L"Name");
    auto invisible = Place(*model, body, L"Hidden");
    invisible->SetVisible(false);

    KyxRhinoExporter::ShapeGuids guids;
    auto w = ExportAndRead(model, m_tmp / "shapes.3dm", &guids);
    ASSERT_TRUE(w->ok);
    const ONX_Model& onx = w->onx;
    ASSERT_EQ(onx.m_layer_table.Count(), 2);
    EXPECT_EQ(std::wstring(onx.m_layer_table[0].LayerName()), L"Name_1");
    EXPECT_EQ(std::wstring(onx.m_layer_table[1].LayerName()), L"Name_2");
    // Per instance: the mesh (material group) and the point cloud (colour group).
    ASSERT_EQ(onx.m_object_table.Count(), 4);
    ASSERT_EQ(guids.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The id pairs come in the order of the objects, two for each instance, so i / 2 is the
        // layer: objects 0 and 1 lie on layer 0, objects 2 and 3 on layer 1.
        EXPECT_EQ(onx.m_object_table[i].m_attributes.m_uuid, guids[static_cast<size_t>(i)].second);
        EXPECT_EQ(onx.m_object_table[i].m_attributes.m_layer_index, i / 2);
    }
    const ON_Mesh* m = ON_Mesh::Cast(onx.m_object_table[0].m_object);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->m_C.Count(), 3);
    EXPECT_EQ(static_cast<unsigned>(m->m_C[0]), static_cast<unsigned>(ON_Color(10, 20, 30, 0)));
    const ON_PointCloud* cloud = ON_PointCloud::Cast(onx.m_object_table[1].m_object);
    ASSERT_TRUE(cloud);
    ASSERT_EQ(cloud->m_C.Count(), 2);
    // The point's alpha of 200 becomes 255 - 200 = 55 in the file, as openNURBS stores
    // transparency. The object's own colour, checked next, comes from the point set and not from
    // its points.
    EXPECT_EQ(static_cast<unsigned>(cloud->m_C[0]), static_cast<unsigned>(ON_Color(10, 20, 30, 55)));
    EXPECT_EQ(static_cast<unsigned>(onx.m_object_table[1].m_attributes.m_color),
              static_cast<unsigned>(ON_Color(1, 1, 1, 0)));
    EXPECT_EQ(onx.m_object_table[1].m_attributes.m_material_index, -1);

    // With a provider, the ids are the provider's.
    std::map<const KymShape*, GUID> ids;
    std::function<GUID(KyxRhinoExporter::ShapePtr)> provider = [&](KyxRhinoExporter::ShapePtr shape) {
        // A new map entry starts as the nil id, so the first call for a shape creates its id and
        // later calls return the same one. Asking twice therefore never changes the id that the
        // test looks up afterwards.
        auto& id = ids[shape.get()];
        if (ON_UuidIsNil(id)) ON_CreateUuid(id);
        return id;
    };
    KyxRhinoExporter writer;
    writer.SetShapeToUUIDFunc(provider);
    ASSERT_TRUE(writer.Export(model, Wide(m_tmp / "ids.3dm"), 4, nullptr, false));
    ONX_Model again;
    ASSERT_TRUE(again.Read((m_tmp / "ids.3dm").string().c_str()));
    ASSERT_EQ(again.m_object_table.Count(), 4);
    EXPECT_EQ(again.m_object_table[0].m_attributes.m_uuid, ids.at(mesh.get()));
    // The second instance's objects repeat the ids; the reader makes repeated ids unique.
    EXPECT_EQ(again.m_object_table[1].m_attributes.m_uuid, ids.at(points.get()));
}

// A cube with one normal per side is split into 24 vertices; the same cube with its normals on its vertices keeps
// its 8 in their order; normals per triangle become face normals.
TEST_F(RhinoExport, MeshesInPlaceOrSplit)
{
    using TriangleArray = KyaMeshPrimitive::TriangleArray;
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    std::vector<ON_3dPoint> corners;
    // The bits of i are the coordinates: corner 5 is binary 101 and lies at (1, 0, 1). The quads
    // below name corners by these numbers.
    for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    // Quad f runs counter-clockwise seen from outside and belongs to normal f of the next table.
    // Both tables must keep the same order, since f serves as the index into each.
    const size_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const ON_3dVector sides[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    TriangleArray triangles, perSide;
    std::vector<size_t> perTriangle;
    for (size_t f = 0; f < 6; ++f) {
        // Each quad is cut along the diagonal from its first to its third corner. Triangles 2f and
        // 2f + 1 therefore belong to side f, so triangle 11 lies on side 5.
        triangles.push_back({{quads[f][0], quads[f][1], quads[f][2]}});
        triangles.push_back({{quads[f][0], quads[f][2], quads[f][3]}});
        // Two ways to say the same thing: perSide names the normal for each of the three corners,
        // perTriangle names it once for the whole triangle. The writer treats them differently, as
        // the checks on splitting and face normals show.
        perSide.push_back({{f, f, f}});
        perSide.push_back({{f, f, f}});
        perTriangle.push_back(f);
        perTriangle.push_back(f);
    }
    // Adds a cube whose points and triangles are the same each time; only the normals and their
    // index differ. The index is either a list of corner triples or a flat list with one entry per
    // triangle.
    auto make = [&](std::vector<ON_3dVector> normals, KyaMeshPrimitive::IndexArray index) {
        auto mesh = model->Create<KymMesh>();
        intrusive_ptr<KyaMesh> p(new KyaMesh);
        p->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(corners));
        p->SetVertexIndexArray(std::make_shared<TriangleArray>(triangles));
        p->SetNormalArray(std::make_shared<std::vector<ON_3dVector>>(std::move(normals)));
        p->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::move(index)));
        mesh->SetPrimitive(p);
        body->AddShape(mesh);
    };
    // One normal per corner, pointing away from the cube's centre. Passing the triangles
    // themselves as the normal index gives each vertex just one normal, so nothing has to be
    // split. The normals are not of unit length.
    std::vector<ON_3dVector> radial;
    for (const auto& c : corners) radial.push_back(ON_3dVector(c.x - 0.5, c.y - 0.5, c.z - 0.5));
    // Each corner touches three sides with different normals and so needs three vertices: 8 * 3 =
    // 24.
    make(std::vector<ON_3dVector>(sides, sides + 6), perSide);
    make(radial, triangles);
    make(std::vector<ON_3dVector>(sides, sides + 6), perTriangle);
    Place(*model, body, L"Cubes");
    // The meshes as handed to the model (face normals are not stored in the file).
    struct Keeping : KyxRhinoExporter {
        std::vector<ON_Mesh> meshes;
        void ConvertKymMeshToRhino(boost::intrusive_ptr<const KymMesh> mesh, RhinoExportCrit& crit) override
        {
            // The base class has to run first, because it appends the converted mesh to
            // crit.meshes and the last entry is then the one just made. The mesh is copied so that
            // it can be examined after the export.
            KyxRhinoExporter::ConvertKymMeshToRhino(mesh, crit);
            meshes.push_back(*crit.meshes.back().first);
        }
    } writer;
    ASSERT_TRUE(writer.Export(model, Wide(m_tmp / "cubes.3dm"), 4, nullptr, false));
    ASSERT_EQ(writer.meshes.size(), 3u);
    const ON_Mesh* split = &writer.meshes[0];
    const ON_Mesh* kept = &writer.meshes[1];
    const ON_Mesh* faceNormals = &writer.meshes[2];
    EXPECT_EQ(split->VertexCount(), 24);
    EXPECT_EQ(split->m_N.Count(), 24);
    EXPECT_EQ(split->FaceCount(), 12);
    EXPECT_EQ(kept->VertexCount(), 8);
    // Vertices are stored as floats, but 0 and 1 are exact in them, so the points can be compared
    // without a tolerance.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ON_3dPoint(kept->m_V[i]), corners[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(faceNormals->VertexCount(), 8);
    EXPECT_FALSE(faceNormals->HasVertexNormals());
    ASSERT_EQ(faceNormals->m_FN.Count(), 12);
    // The last triangle belongs to side 5, whose normal is (1, 0, 0). A shift by one triangle pair
    // would show here as another axis.
    EXPECT_EQ(ON_3dVector(faceNormals->m_FN[11]), sides[5]);
}

TEST_F(RhinoExport, VersionsAndHiddenRoots)
{
    auto model = KymModel::CreateModel();
    Place(*model, KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 1, 1)).body, L"Box");
    // A refused version must not leave a file behind, not even an empty one. All calls use the
    // same path, so the export with version 4 has to come after these checks.
    for (int version : {0, 5, -1}) {
        EXPECT_FALSE(KyxRhinoExporter().Export(model, Wide(m_tmp / "v.3dm"), version, nullptr, false)) << version;
        EXPECT_FALSE(fs::exists(m_tmp / "v.3dm"));
    }
    // The library writes version 4 only.
    for (int version : {1, 2, 3})
        EXPECT_FALSE(KyxRhinoExporter().Export(model, Wide(m_tmp / "v.3dm"), version, nullptr, false));
    EXPECT_TRUE(KyxRhinoExporter().Export(model, Wide(m_tmp / "v.3dm"), 4, nullptr, false));

    // Hiding the root hides everything below it. The export still succeeds and writes a readable
    // file without objects; it does not count as an error.
    model->GetRootInstance()->SetVisible(false);
    auto w = ExportAndRead(model, m_tmp / "hidden.3dm");
    ASSERT_TRUE(w->ok);
    // No layer of ours (the library may write its default layer) and no object.
    for (int i = 0; i < w->onx.m_layer_table.Count(); ++i)
        EXPECT_EQ(std::wstring(w->onx.m_layer_table[i].LayerName()).find(L"Box"), std::wstring::npos);
    EXPECT_EQ(w->onx.m_object_table.Count(), 0);
    EXPECT_TRUE(KyxRhinoExporter().Export(model, Wide(m_tmp / "all.3dm"), 4, nullptr, true));
}

TEST_F(RhinoExport, MaterialsAndTextureFiles)
{
    fs::create_directories(m_tmp / "a");
    fs::create_directories(m_tmp / "b");
    fs::create_directories(m_tmp / "out");
    SavePng(m_tmp / "out" / "wood.png", true);  // beside the file: referenced, not copied
    // Two different images with the same file name as the one already in the output folder. Their
    // copies need new names, wood_0.png and wood_1.png, or one would overwrite another.
    SavePng(m_tmp / "a" / "wood.png", false);
    SavePng(m_tmp / "b" / "wood.png", false);

    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    // Adds one triangle with its own material and texture. The meshes go into the body in call
    // order, and the checks below rely on that: object i uses material i.
    auto textured = [&](intrusive_ptr<KymTexture> texture, ON_Color diffuse) {
        auto mesh = ColoredTriangle(*model, ON_Color(0, 0, 0, 255));
        mesh->SetMaterial(Material(*model, diffuse));
        mesh->SetTexture(texture);
        body->AddShape(mesh);
        return mesh;
    };
    auto file = [&](const fs::path& path) {
        auto t = model->Create<KymFileTexture>();
        t->SetTextureFilePath(Wide(path));
        return t;
    };
    textured(file(m_tmp / "out" / "wood.png"), ON_Color(1, 1, 1));
    textured(file(m_tmp / "a" / "wood.png"), ON_Color(2, 2, 2));
    textured(file(m_tmp / "b" / "wood.png"), ON_Color(3, 3, 3));
    auto memory = model->Create<KymMemTexture>();
    auto image = std::make_shared<ATL::CImage>();
    // 24 bits per pixel, so this image has no alpha and its material gets a single texture.
    image->Create(2, 2, 24);
    memory->SetImage(image);
    // The colour is repeated in the next call on purpose: the two materials differ only in the
    // texture, and merging them by colour would leave four table entries instead of five.
    textured(memory, ON_Color(4, 4, 4));
    // The same material value without texture is a material of its own.
    textured(nullptr, ON_Color(4, 4, 4));
    Place(*model, body, L"T");

    auto w = ExportAndRead(model, m_tmp / "out" / "textures.3dm");
    ASSERT_TRUE(w->ok);
    const auto& materials = w->onx.m_material_table;
    ASSERT_EQ(materials.Count(), 5);
    // The 32-bit image: its alpha companion first, then the colour texture pointing at it.
    ASSERT_EQ(materials[0].m_textures.Count(), 2);
    EXPECT_EQ(std::wstring(materials[0].m_textures[0].m_filename), L"wood_alpha.png");
    // The companion is switched off in the list; the colour texture reaches it through its id,
    // which is why the two ids are compared below.
    EXPECT_FALSE(materials[0].m_textures[0].m_bOn);
    EXPECT_EQ(materials[0].m_textures[0].m_type, ON_Texture::transparency_texture);
    EXPECT_EQ(std::wstring(materials[0].m_textures[1].m_filename), L"wood.png");
    EXPECT_EQ(materials[0].m_textures[1].m_transparency_texture_id, materials[0].m_textures[0].m_texture_id);
    EXPECT_TRUE(fs::exists(m_tmp / "out" / "wood_alpha.png"));
    ASSERT_EQ(materials[1].m_textures.Count(), 1);
    EXPECT_EQ(std::wstring(materials[1].m_textures[0].m_filename), L"wood_0.png");
    ASSERT_EQ(materials[2].m_textures.Count(), 1);
    EXPECT_EQ(std::wstring(materials[2].m_textures[0].m_filename), L"wood_1.png");
    EXPECT_TRUE(fs::exists(m_tmp / "out" / "wood_0.png"));
    EXPECT_TRUE(fs::exists(m_tmp / "out" / "wood_1.png"));
    EXPECT_FALSE(fs::exists(m_tmp / "out" / "wood_0_alpha.png"));
    ASSERT_EQ(materials[3].m_textures.Count(), 1);
    // An image in memory has no file name to take over, so the file is named after the texture's
    // url, with the extension added.
    const std::wstring memoryName = memory->GetTextureUrl() + L".png";
    EXPECT_EQ(std::wstring(materials[3].m_textures[0].m_filename), memoryName);
    EXPECT_TRUE(fs::exists(m_tmp / "out" / kywin32::ToFsPath(memoryName)));
    EXPECT_EQ(materials[4].m_textures.Count(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w->onx.m_object_table[i].m_attributes.m_material_index, i);
}

TEST(RhinoExportAlpha, AFailedSaveNamesNoFile)
{
    KyTest::TempDir tmp;
    const fs::path colour = tmp / "argb.png";
    SavePng(colour, true);
    // Starts with text in the output so that the check shows the failed save clearing it, not just
    // leaving it alone.
    std::wstring alpha = L"stale";
    // The companion's place is taken by a folder: nothing can be saved there.
    fs::create_directory(tmp / "argb_alpha.png");
    AlphaImageSavingHook()(Wide(colour), alpha);
    EXPECT_EQ(alpha, L"");
    // With the folder gone, the same call succeeds, so the blocked place was the only reason for
    // the failure above.
    fs::remove(tmp / "argb_alpha.png");
    AlphaImageSavingHook()(Wide(colour), alpha);
    EXPECT_EQ(alpha, Wide(tmp / "argb_alpha.png"));
    Gdiplus::Bitmap grey(alpha.c_str());
    ASSERT_EQ(grey.GetLastStatus(), Gdiplus::Ok);
    Gdiplus::Color pixel;
    ASSERT_EQ(grey.GetPixel(2, 1, &pixel), Gdiplus::Ok);
    // Column 2 of the test image has alpha 40 * 2 + 10 = 90, and the companion carries that value
    // as grey in its colour channels.
    EXPECT_EQ(pixel.GetR(), 90);
    EXPECT_EQ(pixel.GetG(), 90);
    SavePng(tmp / "rgb.png", false);
    // The output still holds the path from the call before. An image without alpha must empty it,
    // or the caller would link a companion of another image.
    AlphaImageSavingHook()(Wide(tmp / "rgb.png"), alpha);
    EXPECT_EQ(alpha, L"");
}

// --- the gearbox ---

std::vector<intrusive_ptr<KymBody>> Bodies(const intrusive_ptr<KymModel>& model)
{
    std::vector<intrusive_ptr<KymBody>> bodies;
    for (const auto& instance : model->GetRootInstance()->GetChildAssembly()->GetChildInstances())
        if (auto body = instance->GetChildBody(); body && !body->GetShapes().empty()) bodies.push_back(body);
    return bodies;
}

// Faces, edges, vertices and the sorted vertex points of a body; the mesh vertices of its meshes.
struct BodyFacts {
    size_t faces = 0, edges = 0, vertices = 0;
    std::vector<ON_3dPoint> points;
    std::vector<ON_3dPoint> meshPoints;
    bool operator==(const BodyFacts&) const = default;
};

// Both point lists are sorted, so two bodies with the same points give the same lists whatever
// order their shapes are visited in. Meshes without a primitive add nothing, and the mesh points
// of all meshes go into one list.
BodyFacts FactsOf(const intrusive_ptr<KymBody>& body)
{
    BodyFacts f;
    const RhinoTest::BrepParts parts = RhinoTest::PartsOf(body);
    f.faces = parts.faces;
    f.edges = parts.edges.size();
    f.vertices = parts.vertices.size();
    for (const auto* v : parts.vertices) f.points.push_back(v->GetPoint());
    std::sort(f.points.begin(), f.points.end());
    for (const auto& mesh : Collect<KymMesh>(body))
        if (mesh->GetPrimitive()) {
            const auto& p = *mesh->GetPrimitive()->GetVertexArray();
            f.meshPoints.insert(f.meshPoints.end(), p.begin(), p.end());
        }
    std::sort(f.meshPoints.begin(), f.meshPoints.end());
    return f;
}

// Returns the value of key in a line of key=value pairs, or an empty string if it is absent. The
// space before the key keeps it from matching the tail of a longer one. For "object type=Mesh
// verts=266" and verts, the space is at 16 and the value starts at 16 + 5 + 2 = 23. At the end of
// the line find returns npos, and substr stops at the end by itself. A value with a space in it
// would be cut there.
std::string Field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

std::vector<std::string> ObjectLines(const std::string& facts)
{
    std::vector<std::string> lines;
    std::istringstream in(facts);
    std::string line;
    // rfind with start 0 can match only at the beginning of the line, so this is a prefix test.
    // The lines keep the order of the tool's output.
    while (std::getline(in, line))
        if (line.rfind("object ", 0) == 0) lines.push_back(line);
    return lines;
}

TEST_F(RhinoExport, TheGearboxGoesOutAndComesBack)
{
    size_t seen = 0;
    for (const char* name : {"3dm/samples/gearbox-v4.3dm", "3dm/samples/gearbox-v7.3dm"}) {
        const auto source = KyTest::FindTestData(name);
        // A sample that isn't installed is passed over. The counter below tells whether at least
        // one was used, and only when none was found is the whole test reported as skipped.
        if (!source) continue;
        ++seen;
        SCOPED_TRACE(name);
        auto model = KymModel::CreateModel();
        KyxRhinoIO(0.01, false, true, false, false).Import(Wide(*source).c_str(), model, nullptr, nullptr);
        const auto bodies = Bodies(model);
        ASSERT_EQ(bodies.size(), 25u);
        const fs::path file = m_tmp / (fs::path(name).stem().string() + "-out.3dm");
        ASSERT_TRUE(KyxRhinoExporter().Export(model, Wide(file), 4, nullptr, false));

        const auto ours = KyTest::RunProcess({KY_FACTS_TOOL, file.string()});
        ASSERT_EQ(ours.exitCode, 0) << ours.errors;
        // One layer per body instance, numbered after the work body's 0.
        std::vector<std::string> layers;
        {
            std::istringstream in(ours.output);
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("layer ", 0) == 0) layers.push_back(line);
        }
        ASSERT_EQ(layers.size(), 25u);
        const auto instances = model->GetRootInstance()->GetChildAssembly()->GetChildInstances();
        size_t k = 0;
        // The first instance is the work body, which has no layer in the file. Starting one later
        // makes layers[0] belong to the second instance, whose name ends in _1.
        for (auto it = std::next(instances.begin()); it != instances.end(); ++it, ++k) {
            std::string expected;
            ASSERT_TRUE(ConvertUnicode2UTF8((*it)->GetName() + L"_" + std::to_wstring(k + 1), expected));
            // The " color=" after the name marks its end: without it, a name ending in _1 would
            // also be found in one ending in _12.
            EXPECT_NE(layers[k].find("name=" + expected + " color="), std::string::npos) << layers[k];
        }
        // Every closed B-rep comes back solid with its body's counts; the oil plug keeps its mesh.
        const auto objects = ObjectLines(ours.output);
        // b walks through the bodies in step with the B-rep lines and passes bodies without faces,
        // which appear as meshes. This works as long as each body gives one B-rep; a body split by
        // material would put all later pairs out of step.
        size_t b = 0, meshes = 0;
        for (const auto& line : objects) {
            if (Field(line, "type") == "Mesh") {
                ++meshes;
                EXPECT_EQ(Field(line, "verts"), "266");
                EXPECT_EQ(Field(line, "tris"), "528");
                // As many normals as vertices, so the mesh went out with its vertices unsplit.
                EXPECT_EQ(Field(line, "normals"), "266");
                continue;
            }
            ASSERT_EQ(Field(line, "type"), "Brep") << line;
            while (b < bodies.size() && Collect<KymFace>(bodies[b]).empty()) ++b;
            ASSERT_LT(b, bodies.size());
            const BodyFacts f = FactsOf(bodies[b++]);
            EXPECT_EQ(Field(line, "faces"), std::to_string(f.faces)) << line;
            EXPECT_EQ(Field(line, "edges"), std::to_string(f.edges)) << line;
            EXPECT_EQ(Field(line, "vertices"), std::to_string(f.vertices)) << line;
            EXPECT_EQ(Field(line, "solid"), "true") << line;
        }
        EXPECT_EQ(meshes, 1u);

        // openNURBS reads the file as we do.
        if (const auto oracle = KyTest::OracleDir()) {
            const auto theirs = KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", file.string()});
            ASSERT_EQ(theirs.exitCode, 0) << theirs.errors;
            // compare.py takes file paths, so both outputs are saved first. Each stream is a
            // temporary that closes at the end of its statement, so the files are complete before
            // the script starts.
            std::ofstream(m_tmp / "theirs.facts", std::ios::binary) << theirs.output;
            std::ofstream(m_tmp / "ours.facts", std::ios::binary) << ours.output;
            const auto compare =
                KyTest::RunProcess({"python3", (*oracle / "compare.py").string(), (m_tmp / "theirs.facts").string(),
                                    (m_tmp / "ours.facts").string()});
            EXPECT_EQ(compare.exitCode, 0) << compare.output << compare.errors;
        } else {
            std::cout << "the 3dm oracle is not installed: only 3dm-facts checked the file\n";
        }

        // A second import gives the same bodies.
        auto again = KymModel::CreateModel();
        // Uses the same settings as the first import, so that any difference comes from the
        // exported file and not from the way it was read.
        KyxRhinoIO(0.01, false, true, false, false).Import(Wide(file).c_str(), again, nullptr, nullptr);
        const auto back = Bodies(again);
        ASSERT_EQ(back.size(), bodies.size());
        for (size_t i = 0; i < bodies.size(); ++i) {
            const BodyFacts x = FactsOf(bodies[i]), y = FactsOf(back[i]);
            EXPECT_EQ(x.faces, y.faces) << i;
            EXPECT_EQ(x.edges, y.edges) << i;
            EXPECT_EQ(x.vertices, y.vertices) << i;
            // Stops here if the counts differ, since the loop below uses the size of one list to
            // index the other. The sorted points are then compared pair by pair within 1e-9, while
            // the mesh points must be exactly equal.
            ASSERT_EQ(x.points.size(), y.points.size()) << i;
            for (size_t j = 0; j < x.points.size(); ++j) EXPECT_LE(x.points[j].DistanceTo(y.points[j]), 1e-9) << i;
            EXPECT_TRUE(x.meshPoints == y.meshPoints) << i;
        }
    }
    if (seen == 0) GTEST_SKIP() << "no gearbox samples";
}

}  // namespace
