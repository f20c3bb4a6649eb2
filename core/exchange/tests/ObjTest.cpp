// OBJ and MTL: the writer's text as expected files, the reader's fixtures (references, quadrilaterals, polygons,
// materials), round trips of real meshes with both array modes, and the same result on one thread and on eight.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "ObjFaces.h"
#include "kyexchange/KyxObjExporter.h"
#include "kyexchange/KyxObjImporter.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTexture.h"
#include "kytest/FileText.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kytest/WidePath.h"
#include "kywin32/Utf16.h"

namespace {

namespace fs = std::filesystem;
using boost::intrusive_ptr;
using namespace Ky;
using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
using TriangleArray = KyaMeshPrimitive::TriangleArray;

using KyTest::Wide;

using KyTest::ReadText;

// Binary mode keeps line ends exactly as given, which matters for fixtures that mix "\n" and
// "\r\n". The temporary stream is closed at the end of the statement, so the file is complete
// before anything reads it.
void WriteText(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// Plain input for MakeMesh. The triangles index the vertices and uvIndex indexes uvs, one entry
// per triangle. Empty normals or uvs and a null normalIndex mean that the mesh gets no such array.
struct MeshData {
    std::vector<ON_3dPoint> vertices;
    TriangleArray triangles;
    std::vector<ON_3dVector> normals;
    // Holds either one index triple per triangle, as Cube uses, or one index per triangle, as the
    // textured square uses.
    std::shared_ptr<KyaMeshPrimitive::IndexArray> normalIndex;
    std::vector<ON_2dPoint> uvs;
    TriangleArray uvIndex;
};

// Copies each vertex, triangle, normal and UV array into a new shared one, so two meshes made from
// the same data share none of these; a test that wants sharing must set the array itself. The
// normal index array is the exception: it is passed on as the same shared object.
intrusive_ptr<KymMesh> MakeMesh(KymModel& model, const MeshData& d, const std::wstring& name = L"")
{
    auto mesh = model.Create<KymMesh>();
    mesh->SetName(name);
    intrusive_ptr<KyaMesh> p(new KyaMesh);
    p->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(d.vertices));
    p->SetVertexIndexArray(std::make_shared<TriangleArray>(d.triangles));
    if (!d.normals.empty()) p->SetNormalArray(std::make_shared<std::vector<ON_3dVector>>(d.normals));
    if (d.normalIndex) p->SetNormalIndexArray(d.normalIndex);
    // uvIndex counts only together with uvs; without them both stay unset.
    if (!d.uvs.empty()) {
        p->SetTextureUVArray(std::make_shared<std::vector<ON_2dPoint>>(d.uvs));
        p->SetTextureUVIndexArray(std::make_shared<TriangleArray>(d.uvIndex));
    }
    mesh->SetPrimitive(p);
    return mesh;
}

// Ambient and specular are fixed, so two materials made with the same diffuse colour and shine
// have equal values although they are separate objects. The exporter's naming of equal materials
// is tested with that. The default shine of 255 appears in the expected MTL text as Ns 128.
intrusive_ptr<KymMaterial> MakeMaterial(KymModel& model, ON_Color diffuse, double shine = 255.0)
{
    auto material = model.Create<KymMaterial>();
    auto m = material->GetModifiablePrimitive(0);
    m->m_ambient = ON_Color(0, 0, 0);
    m->m_diffuse = diffuse;
    m->m_specular = ON_Color(128, 128, 128);
    m->SetShine(shine);
    return material;
}

// The smallest mesh, with neither normals nor UVs, so its faces are written as bare positions: the
// 0-based corners 0, 1, 2 become "f 1 2 3".
MeshData Triangle()
{
    MeshData d;
    d.vertices = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0)};
    d.triangles = {{{0, 1, 2}}};
    return d;
}

// A unit cube with one normal per side.
MeshData Cube()
{
    MeshData d;
    // The bits of i are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z, so vertex 6
    // (binary 110) is (0, 1, 1).
    for (int i = 0; i < 8; ++i) d.vertices.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    // Each side lists its corners counter-clockwise as seen from outside, in the order of the
    // normals below. The first, 0 2 3 1, runs (0,0,0), (0,1,0), (1,1,0), whose cross product
    // points to -z like n[0]. A changed order would turn the triangles against their normals.
    const size_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const ON_3dVector n[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    std::vector<TriangleIndex> normalIndex;
    for (size_t f = 0; f < 6; ++f) {
        d.normals.push_back(n[f]);
        // Both triangles start at the side's first corner: 0 2 3 1 becomes 0 2 3 and 0 3 1.
        d.triangles.push_back({{quads[f][0], quads[f][1], quads[f][2]}});
        d.triangles.push_back({{quads[f][0], quads[f][2], quads[f][3]}});
        // Pushed twice because the index array has one entry per triangle, not per side; the three
        // equal values give all corners the flat normal of side f.
        normalIndex.push_back({{f, f, f}});
        normalIndex.push_back({{f, f, f}});
    }
    d.normalIndex = std::make_shared<KyaMeshPrimitive::IndexArray>(normalIndex);
    return d;
}

class ObjExport : public KyTest::TempDirTest {};

TEST_F(ObjExport, AnEmptyListWritesTheCountLinesOnly)
{
    WriteText(m_tmp / "empty.obj", "an older file, replaced");
    ASSERT_TRUE(KyxObjExporter().Export(Wide(m_tmp / "empty.obj").c_str(), std::vector<intrusive_ptr<KymMesh>>(), true,
                                        nullptr));
    EXPECT_EQ(
        ReadText(m_tmp / "empty.obj"),
        "o empty\r\n\r\n# 0 vertices\r\n\r\n# 0 normals\r\n\r\n# 0 texture vertices\r\n\r\n# 0 obj_polys\r\n\r\n");
    // With no material in use the text above has no mtllib line, and no MTL file may appear
    // either.
    EXPECT_FALSE(fs::exists(m_tmp / "empty.mtl"));
}

TEST_F(ObjExport, TextOfUnnamedGroupsMaterialsAndSharedArrays)
{
    auto model = KymModel::CreateModel();
    auto a = MakeMesh(*model, Triangle());
    a->SetMaterial(MakeMaterial(*model, ON_Color(255, 0, 0)));
    auto b = MakeMesh(*model, Triangle());
    // b shares a's vertex array and is moved.
    b->GetModifiablePrimitive()->SetVertexArray(a->GetModifiablePrimitive()->GetModifiableVertexArray());
    auto c = MakeMesh(*model, Cube(), L"cube");
    // A second material object with the same values as a's. In the merged export below both groups
    // must refer to mat.0001, so materials are matched by value and not by address.
    c->SetMaterial(MakeMaterial(*model, ON_Color(255, 0, 0)));
    ON_Xform move = ON_Xform::TranslationTransformation(ON_3dVector(0, 0, 2));
    // Listing b twice tests the sharing: unmoved it reuses a's three positions, moved by 2 in z it
    // needs its own. The file therefore has 6 vertices instead of 9, with faces 1 2 3, 1 2 3 and 4
    // 5 6. b has no material, so its groups have no usemtl line.
    std::vector<std::pair<intrusive_ptr<KymMesh>, ON_Xform>> meshes = {{a, ON_Xform(1)}, {b, ON_Xform(1)}, {b, move}};
    ASSERT_TRUE(KyxObjExporter().Export(Wide(m_tmp / "t.obj").c_str(), meshes, true, nullptr));
    // Compared byte for byte, line ends included: an unnamed group's line has an extra "\n" before
    // its "\r\n", which the named "g cube" further down does not have.
    EXPECT_EQ(ReadText(m_tmp / "t.obj"),
              "o t\r\n\r\nmtllib t.mtl\r\n\r\n"
              "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 0 0 2\r\nv 1 0 2\r\nv 0 1 2\r\n# 6 vertices\r\n\r\n"
              "# 0 normals\r\n\r\n# 0 texture vertices\r\n\r\n"
              "g group0\n\r\n\r\nusemtl mat.0001\r\nf 1 2 3\r\n\r\n"
              "g group1\n\r\n\r\nf 1 2 3\r\n\r\n"
              "g group2\n\r\n\r\nf 4 5 6\r\n\r\n"
              "# 3 obj_polys\r\n\r\n");
    // Colour channels are written as fractions of 255 with six significant digits, so 128 becomes
    // 0.501961. One entry is enough, since a is the only exported mesh here that has a material.
    EXPECT_EQ(ReadText(m_tmp / "t.mtl"),
              "newmtl mat.0001\r\nKa 0 0 0\r\nKd 1 0 0\r\nKs 0.501961 0.501961 0.501961\r\nNs 128\r\nNi 1\r\n"
              "illum 2\r\n\r\n");

    // Merged values, per-corner normals: the cube's 8 corners and 6 normals, and the equal material's name.
    meshes = {{a, ON_Xform(1)}, {c, ON_Xform(1)}};
    // Records the positions the exporter passes in and supplies one line of its own, so the test
    // sees both directions of the callback.
    struct Header : KyxObjExporter::HeaderCreator {
        std::vector<int> positions;
        bool CreateHeader(const KyxObjExporter::VertexIndexMap& map, std::vector<std::string>& lines) override
        {
            // The map has one list of positions per vertex array; joining the lists makes the
            // total easy to check whatever order the map has.
            for (const auto& [array, p] : map) positions.insert(positions.end(), p.begin(), p.end());
            lines = {"# made by the test"};
            return true;
        }
    } header;
    ASSERT_TRUE(KyxObjExporter().Export(Wide(m_tmp / "m.obj").c_str(), meshes, false, &header));
    const std::string text = ReadText(m_tmp / "m.obj");
    // rfind with start 0 can match only at the beginning, so this tests a prefix: the header's
    // line must come before the "o" line and gets the file's "\r\n".
    EXPECT_EQ(text.rfind("# made by the test\r\no m\r\n\r\nmtllib m.mtl\r\n", 0), 0u);
    EXPECT_NE(text.find("# 8 vertices\r\n"), std::string::npos);
    EXPECT_NE(text.find("# 6 normals\r\n"), std::string::npos);
    // The cube's first triangle has corners 0 2 3, which become positions 1 2 3, so merged
    // positions are numbered by first use. The form is position//normal, with nothing between the
    // slashes because there are no UVs.
    EXPECT_NE(text.find("g cube\r\n\r\nusemtl mat.0001\r\nf 1//1 2//1 3//1\r\n"), std::string::npos) << text;
    // Shows the merging across meshes. The cube's first side uses its corners in the order 0 2 3
    // 1, which gives (0,0,0) number 1, (0,1,0) number 2 and (1,0,0) number 4. The triangle's
    // points (0,0,0), (1,0,0), (0,1,0) coincide with these and so read 1 4 2.
    EXPECT_NE(text.find("g group0\n\r\n\r\nusemtl mat.0001\r\nf 1 4 2\r\n"), std::string::npos) << text;
    // Positions are reported for each source vertex, so 11 are listed although the file has just 8
    // vertex lines.
    EXPECT_EQ(header.positions.size(), 11u);  // the cube's 8 and the triangle's 3

    // A declining header writes nothing.
    struct No : KyxObjExporter::HeaderCreator {
        bool CreateHeader(const KyxObjExporter::VertexIndexMap&, std::vector<std::string>&) override { return false; }
    } no;
    EXPECT_FALSE(KyxObjExporter().Export(Wide(m_tmp / "no.obj").c_str(), meshes, true, &no));
    // The answer of the header creator must take effect before the OBJ file is created, not merely
    // leave it empty.
    EXPECT_FALSE(fs::exists(m_tmp / "no.obj"));
}

TEST_F(ObjExport, FailuresToWriteAnswerFalse)
{
    auto model = KymModel::CreateModel();
    auto a = MakeMesh(*model, Triangle(), L"a");
    a->SetMaterial(MakeMaterial(*model, ON_Color(10, 20, 30)));
    // The folder "missing" does not exist, and the exporter is expected to fail rather than create
    // it.
    EXPECT_FALSE(KyxObjExporter().Export(Wide(m_tmp / "missing" / "x.obj").c_str(), {a}, true, nullptr));
    // The MTL path is taken by a folder: the OBJ stays, the answer is false.
    fs::create_directory(m_tmp / "x.mtl");
    EXPECT_FALSE(KyxObjExporter().Export(Wide(m_tmp / "x.obj").c_str(), {a}, true, nullptr));
    EXPECT_TRUE(fs::exists(m_tmp / "x.obj"));
    EXPECT_NE(ReadText(m_tmp / "x.obj").find("mtllib x.mtl"), std::string::npos);
}

TEST_F(ObjExport, TextureFilesOfOneNameGetFreeNames)
{
    auto model = KymModel::CreateModel();
    fs::create_directories(m_tmp / "a");
    fs::create_directories(m_tmp / "b");
    fs::create_directories(m_tmp / "out");
    WriteText(m_tmp / "a" / "wood.png", "a");
    WriteText(m_tmp / "b" / "wood.png", "b");
    WriteText(m_tmp / "out" / "wood.png", "from an earlier export");
    std::vector<intrusive_ptr<KymMesh>> meshes;
    // The folder name is also the group name, so the first and third mesh form group a and refer
    // to one source file through two texture objects, while the second refers to a different file
    // that has the same name.
    for (const char* folder : {"a", "b", "a"}) {
        auto mesh = MakeMesh(*model, Triangle(), Wide(folder));
        mesh->SetMaterial(MakeMaterial(*model, ON_Color(200, 100, 50)));
        auto texture = model->Create<KymFileTexture>();
        texture->SetTextureFilePath(Wide(m_tmp / folder / "wood.png"));
        mesh->SetTexture(texture);
        meshes.push_back(mesh);
    }
    ASSERT_TRUE(KyxObjExporter().Export(Wide(m_tmp / "out" / "w.obj").c_str(), meshes, true, nullptr));
    const std::string mtl = ReadText(m_tmp / "out" / "w.mtl");
    // Materials are numbered by first use (group a holds both a meshes, then group b) and listed in that order.
    std::map<std::string, std::string> maps;
    // Name of the latest newmtl line; a map_Kd line belongs to the material named last before it.
    std::string current;
    std::istringstream in(mtl);
    for (std::string line; std::getline(in, line);) {
        // The file ends lines with "\r\n" and getline removes just the "\n". A "\r" left behind
        // would make every name comparison below fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // 7 is the length of "newmtl " and of "map_Kd " with their trailing space.
        if (line.rfind("newmtl ", 0) == 0) current = line.substr(7);
        if (line.rfind("map_Kd ", 0) == 0) maps[current] = line.substr(7);
    }
    // Three entries although the colours are equal: each mesh has its own texture object, and that
    // keeps the materials apart.
    ASSERT_EQ(maps.size(), 3u) << mtl;
    // The two materials of group a come from one source file and so must share one output name,
    // not get a copy each.
    EXPECT_EQ(maps["mat.0001"], maps["mat.0002"]);
    ASSERT_NE(maps["mat.0001"], maps["mat.0003"]);
    // One source keeps the name (the earlier file stays), the other gets wood_0.png with its own bytes.
    const bool aFirst = maps["mat.0001"] == "wood.png";
    // Which of the two sources keeps the plain name is left open. If mat.0001 has wood.png, then
    // b's texture must be wood_0.png; otherwise a's must be.
    EXPECT_EQ(maps[aFirst ? "mat.0003" : "mat.0001"], "wood_0.png");
    EXPECT_EQ(ReadText(m_tmp / "out" / "wood.png"), "from an earlier export");
    EXPECT_EQ(ReadText(m_tmp / "out" / "wood_0.png"), aFirst ? "b" : "a");
}

// The MTL file lists the materials in the order they were named, not by their textures' addresses: textures made
// in the opposite order of their use give the same file.
TEST_F(ObjExport, MaterialsAreListedInTheOrderNamed)
{
    auto model = KymModel::CreateModel();
    std::vector<intrusive_ptr<KymFileTexture>> textures;
    // All three are created before sorting, so they exist together and have different addresses to
    // sort by.
    for (int i = 0; i < 3; ++i) textures.push_back(model->Create<KymFileTexture>());
    // The first used at the highest address.
    std::sort(textures.begin(), textures.end(),
              [](const auto& x, const auto& y) { return std::greater<>()(x.get(), y.get()); });
    std::vector<intrusive_ptr<KymMesh>> meshes;
    // Files and names are given after the sort, so "a" belongs to the highest address and "c" to
    // the lowest. An exporter that walked its textures by address would list c.png first and fail
    // the comparison at the end.
    for (int i = 0; i < 3; ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        WriteText(m_tmp / (name + ".png"), name);
        textures[static_cast<std::size_t>(i)]->SetTextureFilePath(Wide(m_tmp / (name + ".png")));
        auto mesh = MakeMesh(*model, Triangle(), Wide(name));
        mesh->SetMaterial(MakeMaterial(*model, ON_Color(200, 100, 50)));
        mesh->SetTexture(textures[static_cast<std::size_t>(i)]);
        meshes.push_back(mesh);
    }
    fs::create_directories(m_tmp / "out");
    ASSERT_TRUE(KyxObjExporter().Export(Wide(m_tmp / "out" / "t.obj").c_str(), meshes, true, nullptr));
    std::vector<std::string> listed;
    std::istringstream in(ReadText(m_tmp / "out" / "t.mtl"));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Keeps newmtl and map_Kd lines in one list, so that the order of the materials and the
        // pairing with their textures are checked together.
        if (line.rfind("newmtl ", 0) == 0 || line.rfind("map_Kd ", 0) == 0) listed.push_back(line);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"newmtl mat.0001", "map_Kd a.png", "newmtl mat.0002", "map_Kd b.png",
                                                "newmtl mat.0003", "map_Kd c.png"}));
}

TEST_F(ObjExport, NumbersAreClassicWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the string setlocale returns may be overwritten by the next call.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale returns null and leaves the locale as it was, so the second name can be
    // tried and a skip needs no restoring.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    auto model = KymModel::CreateModel();
    MeshData d = Triangle();
    d.vertices[1] = ON_3dPoint(0.5, 0, 0);
    auto mesh = MakeMesh(*model, d);
    mesh->SetMaterial(MakeMaterial(*model, ON_Color(128, 0, 0)));
    // Both results are stored instead of asserted on the spot: a failing ASSERT returns from the
    // test and would leave the comma locale set for the tests after it.
    const bool written = KyxObjExporter().Export(Wide(m_tmp / "l.obj").c_str(), {mesh}, true, nullptr);
    std::vector<intrusive_ptr<KymMesh>> back;
    const bool read = KyxObjImporter().Import(Wide(m_tmp / "l.obj").c_str(), model, back);
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(written && read);
    // Under the comma locale a plain printf would have written "0,5".
    EXPECT_NE(ReadText(m_tmp / "l.obj").find("v 0.5 0 0\r\n"), std::string::npos);
    EXPECT_NE(ReadText(m_tmp / "l.mtl").find("Kd 0.501961 0 0\r\n"), std::string::npos);
    ASSERT_EQ(back.size(), 1u);
    // Exact equality is fair here, because 0.5 has an exact binary value and a short decimal form.
    EXPECT_EQ((*back[0]->GetPrimitive()->GetVertexArray())[1], ON_3dPoint(0.5, 0, 0));
}

// --- reading ---

struct ImportedObj {
    std::vector<intrusive_ptr<KymMesh>> meshes;
    // Kept with the result because its comments are asked for after the import.
    KyxObjImporter importer;
    bool ok = false;
};

// Writes the text as in.obj, replacing that of an earlier call in the same folder, and imports it.
// Files the text refers to, such as an MTL library, must be in the folder before the call. Without
// a model a new one is made.
ImportedObj ImportText(const fs::path& folder, const std::string& obj, intrusive_ptr<KymModel> model = nullptr)
{
    const fs::path file = folder / "in.obj";
    WriteText(file, obj);
    ImportedObj r;
    r.ok = r.importer.Import(Wide(file).c_str(), model ? model : KymModel::CreateModel(), r.meshes);
    return r;
}

// The reference leads into an array the mesh holds, so the mesh must outlive its use.
const TriangleArray& Triangles(const intrusive_ptr<KymMesh>& m)
{
    return *m->GetPrimitive()->GetVertexIndexArray();
}

class ObjImport : public KyTest::TempDirTest {};

TEST_F(ObjImport, FacesBecomeTheTrianglesOfTheirCorners)
{
    struct Case {
        const char* name;
        std::string faces;  // after the vertex lines below
        // Expected 0-based corners, in exact order; an empty list means that no mesh at all may
        // result.
        std::vector<std::array<size_t, 3>> triangles;
    };
    // Vertices 1-6; a pentagon lies in z = 1 (7-11), a reflex one in z = 2 (12-16), one with three collinear first
    // corners in z = 3 (17-21), five collinear points (22-26) and the concave quadrilateral 27-30.
    const std::string vertices =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
        "v 0 0 1\nv 2 0 1\nv 3 1 1\nv 1 2 1\nv -1 1 1\n"
        "v 0 0 2\nv 1 1 2\nv 2 0 2\nv 2 2 2\nv 0 2 2\n"
        "v 0 0 3\nv 1 0 3\nv 2 0 3\nv 2 2 3\nv 0 2 3\n"
        "v 0 0 4\nv 1 0 4\nv 2 0 4\nv 3 0 4\nv 4 0 4\n"
        "v 0 0 5\nv 2 1 5\nv 4 0 5\nv 2 4 5\n";
    // There are 30 vertices before each face. Negative references count back from there, so -3 -2
    // -1 are the indices 27, 28, 29. The concave quadrilateral must be split from its fourth
    // corner, index 29, giving 29 26 27 and 29 27 28. A face with a missing reference is dropped
    // whole, not trimmed, and so is a triangle that names vertex 31 before its line.
    const std::vector<Case> cases = {
        {"triangle", "f 1 2 3\n", {{0, 1, 2}}},
        {"negative", "f -3 -2 -1\n", {{27, 28, 29}}},
        {"square from corner 0", "f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}},
        {"concave quadrilateral, apex c3", "f 27 28 29 30\n", {{29, 26, 27}, {29, 27, 28}}},
        {"one and two corners", "f 1\nf 1 2\n", {}},
        {"missing reference", "f 1 0 3\n", {}},
        {"later vertex", "f 1 2 31\nv 9 9 9\n", {}},
        {"all collinear", "f 22 23 24 25 26\n", {}},
        {"pentagon with a missing reference", "f 7 8 0 10 11\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ImportText(m_tmp.Path(), vertices + c.faces);
        ASSERT_TRUE(r.ok);
        if (c.triangles.empty()) {
            EXPECT_TRUE(r.meshes.empty());
            continue;
        }
        ASSERT_EQ(r.meshes.size(), 1u);
        const auto& t = Triangles(r.meshes[0]);
        ASSERT_EQ(t.size(), c.triangles.size());
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_EQ((std::array<size_t, 3>{t[i].index[0], t[i].index[1], t[i].index[2]}), c.triangles[i]) << i;
    }

    // Pentagons: three triangles covering the face, every triangle facing the face's own way round.
    struct Polygon {
        const char* name;
        std::string face;
        double area;
        ON_3dVector up;
    };
    // The areas follow from the corners. The reflex pentagon is a 2 by 2 square with a notch of
    // area 1 cut into one side, which leaves 3; the one with collinear corners is the full square,
    // 4.
    const std::vector<Polygon> polygons = {
        {"convex", "f 7 8 9 10 11\n", 5.0, ON_3dVector(0, 0, 1)},
        {"corner 1 reflex", "f 12 13 14 15 16\n", 3.0, ON_3dVector(0, 0, 1)},
        {"first three collinear", "f 17 18 19 20 21\n", 4.0, ON_3dVector(0, 0, 1)},
        {"a later vertex", "f 7 8 9 10 32\nv -1 1 1\n", 5.0, ON_3dVector(0, 0, 1)},
    };
    for (const auto& p : polygons) {
        SCOPED_TRACE(p.name);
        // The added line is vertex 31, so a face that names 32 refers to the line after it. That
        // vertex repeats the place of vertex 11, hence the area 5 again: a polygon may use a later
        // vertex, unlike the triangle above.
        auto r = ImportText(m_tmp.Path(), vertices + "v 0 0 0\n" + p.face);
        ASSERT_EQ(r.meshes.size(), 1u);
        const auto& t = Triangles(r.meshes[0]);
        const auto& v = *r.meshes[0]->GetPrimitive()->GetVertexArray();
        EXPECT_EQ(t.size(), 3u);
        double area = 0;
        for (const auto& tri : t) {
            const ON_3dVector n = ON_CrossProduct(v[tri.index[1]] - v[tri.index[0]], v[tri.index[2]] - v[tri.index[0]]);
            // Sums unsigned areas, so overlaps and triangles outside the face make the total too
            // large. A fan from the first corner of the reflex pentagon would give 1 + 2 + 2 = 5
            // instead of 3.
            area += 0.5 * n.Length();
            EXPECT_GT(std::abs(n * p.up), 0.0);
        }
        EXPECT_NEAR(area, p.area, 1e-9);
    }
}

TEST_F(ObjImport, QuadrilateralApex)
{
    const ON_3dPoint square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(ObjFaces::QuadApex(square), 0);
    // Corner 1 at (2, 1) lies inside the triangle of the other three, so just the diagonal between
    // corners 1 and 3 stays within the face; 3 is the end that is answered.
    const ON_3dPoint concave[4] = {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 4, 0}};
    EXPECT_EQ(ObjFaces::QuadApex(concave), 3);
    const ON_3dPoint flat[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // With four collinear points no split is better than another, and the answer is corner 0.
    EXPECT_EQ(ObjFaces::QuadApex(flat), 0);
}

TEST_F(ObjImport, GroupsMaterialsCommentsAndMissingReferences)
{
    // Has one relative texture name and three absolute forms: with a leading slash, with a drive
    // and with a leading backslash. It must exist before the import below, whose mtllib line names
    // it.
    WriteText(
        m_tmp / "lib.mtl",
        "newmtl red\nKd 1 0 0\nNs 64\nmap_Kd wood.png\n"
        "newmtl abs\nmap_Kd /textures/x.png\nnewmtl drive\nmap_Kd C:\\tex\\y.png\nnewmtl back\nmap_Kd \\tex\\z.png\n");
    auto model = KymModel::CreateModel();
    auto r = ImportText(m_tmp.Path(),
                        "# first comment\n#touching\nmtllib lib.mtl\n"
                        "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv\t1\t1\t1\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
                        "g one\ng two\nusemtl red\nf 1/1/1 2/2/1 3/3/1\n"
                        "usemtl nowhere\nf 1//1 2//1 3//1\n"
                        "g three\nusemtl abs\nf 1/1 2/2 3\n"
                        "usemtl drive\nf 1 2 3\nusemtl back\nf 1 2 3\n",
                        model);
    ASSERT_TRUE(r.ok);
    // "#touching" is not reported: a comment counts only with a space after the "#", and that
    // space is not part of the text.
    EXPECT_EQ(r.importer.GetComments(), (std::vector<std::string>{"first comment"}));
    // A mesh is made for each run of faces under one group and material: two with red, two with
    // nowhere, then three with abs, drive and back. Group one has no faces and gives none.
    ASSERT_EQ(r.meshes.size(), 5u);
    EXPECT_EQ(r.meshes[0]->GetName(), L"two");
    EXPECT_EQ(r.meshes[0]->GetPrimitive()->GetVertexArray()->size(), 3u);  // the tab-separated line is no vertex
    auto red = r.meshes[0]->GetMaterial();
    ASSERT_TRUE(red);
    EXPECT_EQ(static_cast<unsigned>(red->GetPrimitive(0)->m_diffuse), static_cast<unsigned>(ON_Color(255, 0, 0)));
    // Ns 64 becomes half of the largest shine, the reverse of the exporter's 255 to 128.
    EXPECT_NEAR(red->GetPrimitive(0)->Shine(), ON_Material::MaxShine() / 2, 1e-4);
    auto texture = boost::dynamic_pointer_cast<KymFileTexture>(r.meshes[0]->GetTexture());
    ASSERT_TRUE(texture);
    // A relative texture name is resolved against the folder of the files.
    EXPECT_EQ(texture->GetTextureFilePath(), Wide(m_tmp / "wood.png"));
    // Complete references keep UVs and the read normals.
    const auto p0 = r.meshes[0]->GetPrimitive();
    ASSERT_TRUE(p0->GetTextureUVIndexArray());
    // References in the file start at 1, so 1/1/1 2/2/1 3/3/1 gives UV indices 0 1 2 and normal
    // index 0 at each corner.
    EXPECT_EQ((*p0->GetTextureUVIndexArray())[0], (TriangleIndex{{0, 1, 2}}));
    EXPECT_EQ(boost::get<TriangleArray>(*p0->GetNormalIndexArray())[0], (TriangleIndex{{0, 0, 0}}));

    // An unknown material: none; no texture references: no UVs.
    EXPECT_EQ(r.meshes[1]->GetName(), L"two");
    EXPECT_FALSE(r.meshes[1]->GetMaterial());
    EXPECT_FALSE(r.meshes[1]->GetPrimitive()->GetTextureUVArray());
    // A corner without normal: the normals are computed.
    EXPECT_EQ(r.meshes[2]->GetName(), L"three");
    // The last corner of "f 1/1 2/2 3" has no texture reference, and one such corner is enough for
    // the mesh to go without UVs.
    EXPECT_FALSE(r.meshes[2]->GetPrimitive()->GetTextureUVArray());
    // The arrays are compared by address: this mesh must have one of its own instead of the one
    // read from the file.
    EXPECT_NE(r.meshes[2]->GetPrimitive()->GetNormalArray(), p0->GetNormalArray());
    // Absolute texture names stand as written.
    auto path = [](const intrusive_ptr<KymMesh>& m) {
        return boost::dynamic_pointer_cast<KymFileTexture>(m->GetTexture())->GetTextureFilePath();
    };
    EXPECT_EQ(path(r.meshes[2]), L"/textures/x.png");
    EXPECT_EQ(path(r.meshes[3]), L"C:\\tex\\y.png");
    EXPECT_EQ(path(r.meshes[4]), L"\\tex\\z.png");

    // An empty file: true, nothing, and the default entry's material in the model.
    auto empty = ImportText(m_tmp.Path(), "");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.meshes.empty());
    ImportedObj missing;
    // No meshes is not a failure by itself: the empty file above answers true, the missing one
    // false.
    EXPECT_FALSE(missing.importer.Import(Wide(m_tmp / "none.obj").c_str(), KymModel::CreateModel(), missing.meshes));
}

// Many faces of every size with every kind of reference, negative ones too.
std::string BigFile()
{
    std::ostringstream out;
    // Number of vertices written so far. Every v line comes with one vt and one vn, so the same
    // number is valid as a position, texture and normal reference.
    int v = 0;
    for (int i = 0; i < 4000; ++i) {
        // The integer division is meant: the faces stand on a grid 70 wide with spacing 1, and
        // with a radius of 0.4 they do not overlap.
        const double x = i % 70, y = i / 70;
        for (int k = 0; k < 5; ++k) {
            // For every third face corner 1 is turned by 0.9, from about 1.26 to 2.16 radians.
            // That is still before corner 2 at 2.51, so the pentagon becomes irregular without
            // crossing itself.
            const double a = 2 * M_PI * k / 5 + (k == 1 && i % 3 == 0 ? 0.9 : 0.0);
            out << "v " << x + 0.4 * std::cos(a) << ' ' << y + 0.4 * std::sin(a) << ' ' << 0.01 * (i % 7) << "\n";
            out << "vt " << 0.2 * k << ' ' << 0.1 * (i % 10) << "\nvn 0 0 1\n";
        }
        // Advanced before the face is written, so v - 4 to v are the five vertices just written: 1
        // to 5 for the first face.
        v += 5;
        // Four kinds in turn: a triangle with full references, a quadrilateral with negative ones,
        // a pentagon with negative positions alone, and a pentagon with positions and normals.
        switch (i % 4) {
            case 0:
                out << "f " << v - 4 << '/' << v - 4 << '/' << v - 4 << ' ' << v - 3 << '/' << v - 3 << '/' << v - 3
                    << ' ' << v - 2 << '/' << v - 2 << '/' << v - 2 << "\n";
                break;
            case 1:
                out << "f -5/-5/-5 -4/-4/-4 -3/-3/-3 -2/-2/-2\n";
                break;
            case 2:
                out << "f -5 -4 -3 -2 -1\n";
                break;
            default:
                out << "f " << v - 4 << "//" << v - 4 << ' ' << v - 3 << "//" << v - 3 << ' ' << v - 2 << "//" << v - 2
                    << ' ' << v - 1 << "//" << v - 1 << ' ' << v << "//" << v << "\n";
                break;
        }
        // Starts a new group after every 1000 faces. The last such line comes after the final
        // face.
        if (i % 1000 == 999) out << "g part" << i << "\n";
    }
    return out.str();
}

TEST_F(ObjImport, OneThreadAndEightGiveTheSameMeshes)
{
    const std::string text = BigFile();
    struct Result {
        std::vector<TriangleArray> arrays;
        std::vector<std::vector<ON_3dVector>> normals;  // per corner: computed normals may be stored in any order
        size_t vertexCount = 0;
    };
    std::vector<Result> results;
    // The thread count outlasts this test, so the number found is put back after the loop.
    const int saved = omp_get_max_threads();
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        auto r = ImportText(m_tmp.Path(), text);
        ASSERT_TRUE(r.ok);
        Result result;
        for (const auto& m : r.meshes) {
            auto p = m->GetPrimitive();
            result.arrays.push_back(*p->GetVertexIndexArray());
            // An empty array takes the place of missing UV indices, so each mesh adds exactly two
            // entries and four meshes make the 8 expected below.
            result.arrays.push_back(p->GetTextureUVIndexArray() ? *p->GetTextureUVIndexArray() : TriangleArray());
            std::vector<ON_3dVector> corners;
            // boost::get throws if the index array has the one-index-per-triangle form, so this
            // also requires normals per corner.
            const auto& n = boost::get<TriangleArray>(*p->GetNormalIndexArray());
            for (const auto& t : n)
                for (size_t i : t.index) corners.push_back((*p->GetNormalArray())[i]);
            result.normals.push_back(std::move(corners));
        }
        result.vertexCount = r.meshes.front()->GetPrimitive()->GetVertexArray()->size();
        results.push_back(std::move(result));
    }
    omp_set_num_threads(saved);
    ASSERT_EQ(results[0].arrays.size(), 8u);  // four meshes: the last group has no faces
    EXPECT_TRUE(results[0].arrays == results[1].arrays);
    // Compares doubles exactly: computed normals must be the same values whatever the number of
    // threads, not merely close ones.
    EXPECT_TRUE(results[0].normals == results[1].normals);
    EXPECT_EQ(results[0].vertexCount, results[1].vertexCount);
    // 1000 faces per mesh: 250 each of 1, 2, 3 and 3 triangles.
    EXPECT_EQ(results[0].arrays[0].size(), 2250u);
}

// --- round trips ---

struct Corners {
    // One entry per triangle corner, three in a row for each triangle. With the values written
    // out, two meshes can be compared although their arrays are shared, merged or numbered
    // differently.
    std::vector<ON_3dPoint> points;
    std::vector<ON_3dVector> normals;
    std::vector<ON_2dPoint> uvs;
};

// Resolves the indices of a mesh into plain values. Normals or UVs stay empty when the mesh has no
// index array for them, so a lost array shows up as a difference in size.
Corners CornersOf(const KyaMeshPrimitive& p)
{
    Corners c;
    const auto& t = *p.GetVertexIndexArray();
    const auto& v = *p.GetVertexArray();
    const auto n = p.GetNormalIndexArray();
    for (size_t i = 0; i < t.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            c.points.push_back(v[t[i].index[k]]);
            if (n) {
                // Alternative 1 holds a triple per triangle; otherwise there is one index per
                // triangle, which is repeated for its three corners. The indices {0, 0} of the
                // textured square thus give six equal normals.
                const size_t ni = n->which() == 1 ? boost::get<TriangleArray>(*n)[i].index[k]
                                                  : boost::get<std::vector<size_t>>(*n)[i];
                c.normals.push_back((*p.GetNormalArray())[ni]);
            }
            if (p.GetTextureUVIndexArray())
                c.uvs.push_back((*p.GetTextureUVArray())[(*p.GetTextureUVIndexArray())[i].index[k]]);
        }
    return c;
}

// Exports the mesh with kept and with merged arrays, reads each file back and compares corner by
// corner. This requires the order of the triangles and the first corner of each to survive, not
// just the shape.
void ExpectRoundTrip(const fs::path& folder, const intrusive_ptr<KymMesh>& mesh, const char* name)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(std::string(name) + (keep ? " kept" : " merged"));
        // Different names keep the files of the two passes apart, so the second cannot succeed by
        // reading what the first wrote.
        const fs::path file = folder / (std::string(name) + (keep ? "-k" : "-m") + ".obj");
        ASSERT_TRUE(KyxObjExporter().Export(Wide(file).c_str(), {mesh}, keep, nullptr));
        std::vector<intrusive_ptr<KymMesh>> back;
        ASSERT_TRUE(KyxObjImporter().Import(Wide(file).c_str(), KymModel::CreateModel(), back));
        ASSERT_EQ(back.size(), 1u);
        const Corners a = CornersOf(*mesh->GetPrimitive()), b = CornersOf(*back[0]->GetPrimitive());
        ASSERT_EQ(a.points.size(), b.points.size());
        for (size_t i = 0; i < a.points.size(); ++i) {
            // The tolerance grows with the distance from the origin, since text keeps a number of
            // digits and not a fixed step: a point 500 away may be off by 5e-10. Below distance 1
            // it stays at 1e-12.
            const double scale = std::max(1.0, ON_3dVector(a.points[i]).Length());
            ASSERT_LE(a.points[i].DistanceTo(b.points[i]), 1e-12 * scale) << i;
        }
        ASSERT_EQ(a.normals.size(), b.normals.size());
        for (size_t i = 0; i < a.normals.size(); ++i) ASSERT_LE((a.normals[i] - b.normals[i]).Length(), 1e-12) << i;
        ASSERT_EQ(a.uvs.size(), b.uvs.size());
        for (size_t i = 0; i < a.uvs.size(); ++i) ASSERT_LE(a.uvs[i].DistanceTo(b.uvs[i]), 1e-12) << i;
        if (auto material = mesh->GetMaterial()) {
            ASSERT_TRUE(back[0]->GetMaterial());
            const ON_Color x = material->GetPrimitive(0)->m_diffuse,
                           y = back[0]->GetMaterial()->GetPrimitive(0)->m_diffuse;
            // A channel goes through a rounded decimal, such as 200 to 0.784314, and back to a
            // whole number, so a difference of one step is accepted.
            EXPECT_LE(std::abs(x.Red() - y.Red()), 1);
            EXPECT_LE(std::abs(x.Green() - y.Green()), 1);
            EXPECT_LE(std::abs(x.Blue() - y.Blue()), 1);
        }
        if (auto texture = boost::dynamic_pointer_cast<KymFileTexture>(mesh->GetTexture())) {
            auto copied = boost::dynamic_pointer_cast<KymFileTexture>(back[0]->GetTexture());
            ASSERT_TRUE(copied);
            // The texture must have been copied next to the OBJ file under its own name. Both
            // passes expect that name, although the second already finds the first one's copy
            // there.
            EXPECT_EQ(copied->GetTextureFilePath(), Wide(folder / fs::path(texture->GetTextureFilePath()).filename()));
            EXPECT_EQ(ReadText(kywin32::ToFsPath(copied->GetTextureFilePath())),
                      ReadText(kywin32::ToFsPath(texture->GetTextureFilePath())));
        }
    }
}

class ObjRoundTrip : public KyTest::TempDirTest {};

TEST_F(ObjRoundTrip, CubeAndTexturedSquare)
{
    auto model = KymModel::CreateModel();
    auto cube = MakeMesh(*model, Cube(), L"cube");
    cube->SetMaterial(MakeMaterial(*model, ON_Color(12, 200, 77), 80.64));
    // Covers normals with an index per corner; the square below covers an index per triangle, UVs
    // and a texture.
    ExpectRoundTrip(m_tmp.Path(), cube, "cube");

    // Source and output folders differ, so the comparison of the texture's bytes reads a real copy
    // and not the source itself.
    fs::create_directories(m_tmp / "src");
    fs::create_directories(m_tmp / "out");
    WriteText(m_tmp / "src" / "checker.png", "not really an image, only bytes to copy");
    MeshData square;
    square.vertices = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0), ON_3dPoint(0, 1, 0)};
    square.triangles = {{{0, 1, 2}}, {{0, 2, 3}}};
    square.uvs = {ON_2dPoint(0, 0), ON_2dPoint(1, 0), ON_2dPoint(1, 1), ON_2dPoint(0, 1)};
    // The UVs are listed in the order of the vertices, so the same triples serve for both.
    square.uvIndex = square.triangles;
    square.normals = {ON_3dVector(0, 0, 1)};
    square.normalIndex = std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>{0, 0});
    auto mesh = MakeMesh(*model, square, L"square");
    mesh->SetMaterial(MakeMaterial(*model, ON_Color(255, 255, 255)));
    auto texture = model->Create<KymFileTexture>();
    texture->SetTextureFilePath(Wide(m_tmp / "src" / "checker.png"));
    mesh->SetTexture(texture);
    ExpectRoundTrip(m_tmp / "out", mesh, "square");
}

TEST_F(ObjRoundTrip, TheOilPlugWithBrass)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/gearbox-v4.3dm");
    auto model = KymModel::CreateModel();
    KyxRhinoIO(0.01, false, true, false, false).Import(Wide(file).c_str(), model, nullptr, nullptr);
    Ky::KyaElementCollectVisitor<KymMesh> visitor;
    model->GetRootInstance()->Traverse(visitor);
    intrusive_ptr<KymMesh> plug;
    // The part is recognised by its 266 vertices; if several meshes had that number, the last
    // would be taken. Meshes without a primitive are passed over.
    for (const auto& m : visitor.m_elements)
        if (m->GetPrimitive() && m->GetPrimitive()->GetVertexArray()->size() == 266) plug = m;
    ASSERT_TRUE(plug);
    ASSERT_TRUE(plug->GetMaterial());
    // A second check that the intended mesh was picked, before its round trip is judged.
    EXPECT_EQ(plug->GetPrimitive()->GetVertexIndexArray()->size(), 528u);
    ExpectRoundTrip(m_tmp.Path(), plug, "plug");
}

}  // namespace
