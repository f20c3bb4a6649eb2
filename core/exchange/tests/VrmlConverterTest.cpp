// Parsed VRML scenes as model branches: the instance tree, transforms applied to the geometry, face sets, line
// sets, point sets, materials and textures, the fixtures' counts, and the limits that protect the model.
#include <KyaMeshPrimitive.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "VrmlTestSupport.h"
#include "kyexchange/VRMLToKyModelConverter.h"
#include "kyfoundation/GZip.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymTexture.h"
#include "kytest/TestData.h"

namespace {

using namespace Ky;
using namespace Ky::VRMLImporterNS;
using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

using VrmlTest::Collect;
using VrmlTest::Shapes;

// Each conversion in a test goes into the same model and adds one more top instance. m_top and
// m_log describe the latest conversion only.
class VrmlConvert : public KyTest::TempDirTest {
protected:
    Shapes Convert(const std::string& body, double unit = 1.0)
    {
        // A failed import is recorded with the importer's log, but the conversion still runs
        // because EXPECT does not stop the test.
        EXPECT_TRUE(VrmlTest::ImportText(m_importer, m_tmp.Path(), body)) << m_importer.GetErrLog();
        return ConvertImported(unit);
    }
    Shapes ConvertImported(double unit = 1.0)
    {
        VRMLToKyModelConverter converter;
        // The unit must be set before Convert, which applies it to the coordinates it makes.
        converter.SetUnit(unit);
        m_top = converter.Convert(&m_importer, m_model);
        m_log = converter.GetErrLog();
        Shapes shapes;
        Collect(m_top, shapes);
        // Checked for each scene that passes through here: transforms are worked into the points,
        // so no instance may be left carrying one.
        EXPECT_EQ(shapes.transforms, 0u);
        return shapes;
    }
    // Returns a copy, in the compacted vertex order of the mesh and not in the order of the VRML
    // points. The mesh must have a vertex array; one without triangles has an empty array.
    static std::vector<ON_3dPoint> Points(const boost::intrusive_ptr<KymMesh>& mesh)
    {
        return *mesh->GetPrimitive()->GetVertexArray();
    }
    static std::vector<TriangleIndex> Triangles(const boost::intrusive_ptr<KymMesh>& mesh)
    {
        return *mesh->GetPrimitive()->GetVertexIndexArray();
    }

    VRMLImporter m_importer;
    boost::intrusive_ptr<KymModel> m_model = KymModel::CreateModel();
    boost::intrusive_ptr<KymInstance> m_top;
    std::wstring m_log;
};

// Fields to be placed inside an IndexedFaceSet. The index list has no closing -1, so each use also
// relies on the end of the list closing the face.
const char* kTriangle = "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ]";

// The appearance is a complete field or empty. The line feed lets callers join several shapes into
// one scene.
std::string FaceShape(const std::string& faceSet, const std::string& appearance = "")
{
    return "Shape { " + appearance + " geometry IndexedFaceSet { " + faceSet + " } }\n";
}

void ExpectPoint(const ON_3dPoint& p, double x, double y, double z, double tolerance = 1e-6)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

TEST_F(VrmlConvert, BranchShapeAndOrder)
{
    // The count is taken first so that the test doesn't depend on what a new model already
    // contains.
    const size_t before = m_model->GetRootInstance()->GetChildAssembly()->GetChildInstances().size();
    // An empty scene still yields a top instance, with neither an assembly nor a body below it,
    // appended after the existing children.
    auto shapes = Convert("");
    EXPECT_FALSE(m_top->GetChildAssembly());
    EXPECT_FALSE(m_top->GetChildBody());
    const auto& top = m_model->GetRootInstance()->GetChildAssembly()->GetChildInstances();
    ASSERT_EQ(top.size(), before + 1);
    EXPECT_EQ(top.back(), m_top);

    // Three top nodes: a shape, a group and a shape. The NULL child of the group is passed over,
    // which leaves the group one child instead of two.
    shapes = Convert(FaceShape(kTriangle) + "Group { children [ NULL " + FaceShape(kTriangle) + " ] }" +
                     FaceShape("coord Coordinate { point [ 5 5 5, 6 5 5, 5 6 5 ] } coordIndex [ 0 1 2 ]"));
    ASSERT_EQ(shapes.meshes.size(), 3u);
    const auto& children = m_top->GetChildAssembly()->GetChildInstances();
    ASSERT_EQ(children.size(), 3u);
    // A shape becomes an instance with a body, a group an instance with an assembly.
    EXPECT_TRUE(children.front()->GetChildBody());
    const auto group = *std::next(children.begin());
    ASSERT_TRUE(group->GetChildAssembly());
    EXPECT_EQ(group->GetChildAssembly()->GetChildInstances().size(), 1u);
    // The third mesh is the one starting at 5 5 5, so the order of the file is kept across the
    // group.
    EXPECT_EQ(Points(shapes.meshes[2])[2].x, 5.0);
}

TEST_F(VrmlConvert, TransformsLandInTheCoordinates)
{
    auto shapes = Convert("Transform { translation 1 2 3 children " + FaceShape(kTriangle) +
                          " }"
                          "Transform { scale 2 2 2 center 1 0 0 children " +
                          FaceShape("coord Coordinate { point [ 1 0 0, 2 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ]") +
                          " }"
                          "Transform { rotation 0 0 1 1.5708 children " +
                          FaceShape(kTriangle) +
                          " }"
                          "Transform { translation 1 0 0 children Transform { translation 0 1 0 children " +
                          FaceShape(kTriangle) + " } }" + "Transform { children " + FaceShape(kTriangle) + " }");
    ASSERT_EQ(shapes.meshes.size(), 5u);
    // The fan puts a triangle's first point last: vertex 2 is point 0, vertex 0 is point 1.
    ExpectPoint(Points(shapes.meshes[0])[2], 1, 2, 3);
    // Scaling works about the centre (1, 0, 0), so that point stays in place, while (2, 0, 0)
    // moves to 1 + 2 * (2 - 1) = 3.
    ExpectPoint(Points(shapes.meshes[1])[2], 1, 0, 0);
    ExpectPoint(Points(shapes.meshes[1])[0], 3, 0, 0);
    // 1.5708 is about 0.0000037 more than a quarter turn, which is beyond the default tolerance.
    ExpectPoint(Points(shapes.meshes[2])[0], 0, 1, 0, 1e-4);  // (1, 0, 0) turned a quarter
    // Nested translations add up: (1, 0, 0) and (0, 1, 0) carry the origin to (1, 1, 0).
    ExpectPoint(Points(shapes.meshes[3])[2], 1, 1, 0);
    ExpectPoint(Points(shapes.meshes[4])[0], 1, 0, 0);

    // The unit multiplies the transformed coordinates: 0.001 * 1000 = 1.
    shapes = Convert("Transform { translation 0.001 0 0 children " + FaceShape(kTriangle) + " }", 1000.0);
    ExpectPoint(Points(shapes.meshes[0])[2], 1, 0, 0, 1e-3);
}

TEST_F(VrmlConvert, FacesAreFannedAndCompacted)
{
    struct Case {
        std::string index;
        std::vector<TriangleIndex> triangles;  // compacted
        // Points used by at least one triangle; the scene always offers five.
        size_t vertices;
    };
    // Take the fifth case. The -2 ends a face just as -1 does, giving the triangles (1 2 0) and (2
    // 3 1). Numbering the points by first use makes 1, 2, 0, 3 into 0, 1, 2, 3, so the result is
    // (0 1 2) and (1 3 0). Runs of fewer than three points give no triangle.
    const Case cases[] = {
        {"0 1 2 3 -1", {{{0, 1, 2}}, {{1, 3, 2}}}, 4},
        {"0 1 2 3", {{{0, 1, 2}}, {{1, 3, 2}}}, 4},
        {"0 1 -1 2 3 4 -1", {{{0, 1, 2}}}, 3},
        {"-1 0 1 2", {{{0, 1, 2}}}, 3},
        {"0 1 2 -2 1 2 3", {{{0, 1, 2}}, {{1, 3, 0}}}, 4},
        {"", {}, 0},
        {"0 1", {}, 0},
        {"0 1 9 -1 1 2 3", {{{0, 1, 2}}}, 3},  // outside the points: dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto shapes =
            Convert(FaceShape("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0 ] } "
                              "coordIndex [ " +
                              c.index + " ]"));
        // A mesh is made even where the index list gives no triangles, so the reads below work for
        // the empty cases too.
        ASSERT_EQ(shapes.meshes.size(), 1u);
        EXPECT_EQ(Triangles(shapes.meshes[0]), c.triangles);
        EXPECT_EQ(Points(shapes.meshes[0]).size(), c.vertices);
    }
    // The fan of the quad: triangles (1 2 0) and (2 3 0), vertices in order of first use.
    const auto shapes =
        Convert(FaceShape("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 ]"));
    const auto points = Points(shapes.meshes[0]);
    ExpectPoint(points[0], 1, 0, 0);
    ExpectPoint(points[1], 1, 1, 0);
    ExpectPoint(points[2], 0, 0, 0);
    ExpectPoint(points[3], 0, 1, 0);
    std::vector<VRMLTriangle> fan;
    // The fan itself still holds the point numbers of the scene; renumbering is a later step. The
    // second triangle is therefore (2 3 0) here and (1 3 2) in the mesh.
    TriangulateIndex({0, 1, 2, 3, -1}, fan);
    ASSERT_EQ(fan.size(), 2u);
    EXPECT_EQ(fan[1].index[0], 2u);
    EXPECT_EQ(fan[1].index[2], 0u);
}

TEST_F(VrmlConvert, NormalsAndColorsPerFaceAndPerCorner)
{
    // Two faces, the quad and a triangle, which fan out to three triangles. The index arrays below
    // have one entry for each of these three.
    const std::string quads =
        "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 3 -1 0 1 2 -1 ] ";
    auto shapes = Convert(FaceShape(quads + "normalPerVertex FALSE normal Normal { vector [ 0 0 1, 0 0 -1 ] } "
                                            "normalIndex [ 1 0 1 ] colorPerVertex FALSE "
                                            "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorIndex [ 2 0 ]"));
    auto mesh = shapes.meshes.at(0)->GetPrimitive();
    // The array is a variant: one number per triangle or three per corner. boost::get on the wrong
    // kind throws, so this line checks the kind as well. The entries 1 0 1 are renumbered by first
    // use to 0 1 0, which puts the old normal 1, with z -1, at position 0.
    EXPECT_EQ(boost::get<std::vector<size_t>>(*mesh->GetNormalIndexArray()), (std::vector<size_t>{0, 1, 0}));
    EXPECT_EQ(mesh->GetNormalArray()->at(0).z, -1.0);
    // The two entries 2 0 become positions 0 and 1, and the third triangle, which has no entry,
    // keeps position 0. That position holds the old colour 2, blue.
    EXPECT_EQ(boost::get<std::vector<size_t>>(*mesh->GetColorIndexArray()), (std::vector<size_t>{0, 1, 0}));
    EXPECT_EQ(mesh->GetColorArray()->at(0), ON_Color(0, 0, 255, 255));

    shapes = Convert(FaceShape(quads +
                               "normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0 0 -1 ] } "
                               "color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 1 ] } colorIndex [ 3 2 1 0 -1 0 0 0 ]"));
    mesh = shapes.meshes.at(0)->GetPrimitive();
    // Without normalIndex the corners take the normal of their point: (1 2 0), (2 3 0), (1 2 0).
    const auto corners = boost::get<std::vector<TriangleIndex>>(*mesh->GetNormalIndexArray());
    ASSERT_EQ(corners.size(), 3u);
    // Corner 1 of the second triangle (2 3 0) is point 3, and so has the fourth normal.
    EXPECT_EQ(mesh->GetNormalArray()->at(corners[1].index[1]).z, -1.0);
    const auto colorCorners = boost::get<std::vector<TriangleIndex>>(*mesh->GetColorIndexArray());
    // The colour indices follow the corners of the face through the fan. The first triangle is (1
    // 2 0), so its last corner is the face's first and takes entry 3, white. The second face names
    // colour 0 throughout, red.
    EXPECT_EQ(mesh->GetColorArray()->at(colorCorners[0].index[2]), ON_Color(255, 255, 255, 255));
    EXPECT_EQ(mesh->GetColorArray()->at(colorCorners[2].index[0]), ON_Color(255, 0, 0, 255));

    // No normal node: per triangle, or per vertex with a crease angle.
    shapes = Convert(FaceShape(quads) + FaceShape(quads + "creaseAngle 0.5"));
    EXPECT_EQ(shapes.meshes.at(0)->GetPrimitive()->GetNormalIndexArray()->which(), 0);
    EXPECT_TRUE(shapes.meshes.at(1)->GetPrimitive()->GetNormalArray());

    // A normal or colour index outside its list drops that attribute; the faces stay.
    shapes = Convert(FaceShape(quads + "normalPerVertex FALSE normal Normal { vector [ 0 0 1 ] } normalIndex [ 0 5 0 ] "
                                       "color Color { color [ 1 0 0 ] } colorIndex [ 0 0 0 0 -1 0 0 7 ] "
                                       "texCoord TextureCoordinate { point [ 0 0 ] } texCoordIndex [ 0 0 0 -1 ]"));
    mesh = shapes.meshes.at(0)->GetPrimitive();
    EXPECT_EQ(mesh->GetVertexIndexArray()->size(), 3u);
    EXPECT_FALSE(mesh->GetColorArray());
    EXPECT_EQ(mesh->GetNormalArray()->size(), 3u);  // made from the triangles
    // texCoordIndex triangulates to fewer triangles: those without a source keep position 0.
    EXPECT_EQ(mesh->GetTextureUVIndexArray()->size(), 3u);
    // Both dropped attributes must leave a trace in the log, since the mesh alone doesn't show why
    // they are missing.
    EXPECT_NE(m_log.find(L"normal index"), std::wstring::npos);
    EXPECT_NE(m_log.find(L"colour index"), std::wstring::npos);
}

TEST_F(VrmlConvert, LinesPointsAndTheirColors)
{
    const auto shapes = Convert(
        "Shape { appearance Appearance { material Material { emissiveColor 1 0.5 0 } } geometry IndexedLineSet { "
        "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 1, 1 0 1 ] } coordIndex [ 0 1 2 -1 3 -1 4 5 ] } }"
        "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 1 1, 2 2 2, 3 3 3, 4 4 4 ] } "
        "coordIndex [ 0 9 1 -1 ] } }"
        "Shape { geometry PointSet { coord Coordinate { point [ 0.1 0.2 0.3 ] } } }"
        "Shape { geometry PointSet { coord Coordinate { point [ 1 2 3 ] } color Color { color [ 0 1 0 ] } } }"
        "Shape { geometry IndexedFaceSet { coord Normal { vector [ 0 0 1 ] } coordIndex [ 0 0 0 ] } }");
    // The first set holds the runs 0 1 2, then 3, then 4 5. The lone point gives no line and the
    // last run ends with the list, so two lines come from it and one from the second set.
    ASSERT_EQ(shapes.polylines.size(), 3u);
    EXPECT_EQ(shapes.polylines[0]->GetPoints().size(), 3u);
    EXPECT_EQ(shapes.polylines[1]->GetPoints().size(), 2u);
    // Colour parts are cut off, not rounded: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(shapes.polylines[0]->GetColor(), ON_Color(255, 127, 0, 0));  // the material keeps no alpha
    // Index 9 lies outside the five points and is skipped without breaking the line, so point 1
    // follows point 0 directly.
    EXPECT_EQ(shapes.polylines[2]->GetPoints()[1].x, 1.0);
    ASSERT_EQ(shapes.pointSets.size(), 2u);
    EXPECT_TRUE(shapes.pointSets[0]->GetColors().empty());
    // Coordinates are read in single precision, so the comparison must be with 0.1f; the double
    // 0.1 would differ.
    EXPECT_EQ(shapes.pointSets[0]->GetPoints()[0].x, 0.1f);
    EXPECT_EQ(shapes.pointSets[1]->GetColors()[0], ON_Color(0, 255, 0, 255));
    // The face set has a Normal node where its coordinates belong and gives no mesh at all, unlike
    // an empty index list.
    EXPECT_TRUE(shapes.meshes.empty());
}

TEST_F(VrmlConvert, MaterialsAndTextures)
{
    const std::string appearances[] = {
        "appearance Appearance { material Material {} }",
        "appearance Appearance { material Material { transparency 0.5 diffuseColor 1 0.5 0 ambientIntensity 1 } }",
        "appearance Appearance { texture ImageTexture { url [ \"textures/wood.png\" \"other.png\" ] } }",
        "appearance Appearance { texture ImageTexture { url \"http://x/y.png\" } }",
        "appearance Appearance { texture ImageTexture { url \"a\\\\\\\\b.png\" } }",
        "appearance Appearance { texture PixelTexture { image 1 1 1 0 } material Material {} }",
        "appearance Appearance { material Transform {} }",
        "appearance NULL",
    };
    std::string body;
    for (const auto& a : appearances) body += FaceShape(kTriangle, a);
    const auto shapes = Convert(body);
    // One mesh per appearance, in the same order, so an index into the list above is also the
    // index of its mesh.
    ASSERT_EQ(shapes.meshes.size(), std::size(appearances));
    // Follows the material without a check, so it may be called only for shapes that have one.
    const auto front = [&](size_t k) { return *shapes.meshes[k]->GetMaterial()->GetPrimitive(0); };
    EXPECT_EQ(front(0).Diffuse(), ON_Color(204, 204, 204));
    // Ambient is the intensity times the diffuse colour: 0.2 * 0.8 * 255 = 40.8, cut to 40. In the
    // next shape the intensity is 1, so ambient equals diffuse.
    EXPECT_EQ(front(0).Ambient(), ON_Color(40, 40, 40));
    EXPECT_EQ(front(0).Specular(), ON_Color(0, 0, 0));
    EXPECT_NEAR(front(0).Shine(), 0.8 * ON_Material::MaxShine(), 1e-4);
    EXPECT_EQ(front(1).Diffuse(), ON_Color(255, 127, 0));
    EXPECT_EQ(front(1).Ambient(), ON_Color(255, 127, 0));
    EXPECT_NEAR(front(1).Transparency(), 0.5, 1e-6);
    EXPECT_FALSE(shapes.meshes[2]->GetMaterial());
    // The cast result is used unchecked, so this too is only for shapes that have a file texture.
    const auto file = [&](size_t k) {
        return dynamic_cast<KymFileTexture*>(shapes.meshes[k]->GetTexture().get())->GetTextureFilePath();
    };
    // The first url of the list wins. A relative one is resolved against the folder of the
    // imported file, while the http address below stays as written.
    EXPECT_EQ(file(2), (m_tmp.Path() / "textures/wood.png").wstring());
    EXPECT_EQ(file(3), L"http://x/y.png");
    // The C++ literal puts four backslashes into the VRML text, and a single one is left in the
    // path.
    EXPECT_EQ(file(4), (m_tmp.Path() / "a\\b.png").wstring());
    // A texture whose node has no url, or a material node that is no material: the shape goes without.
    EXPECT_FALSE(shapes.meshes[5]->GetTexture());
    EXPECT_TRUE(shapes.meshes[5]->GetMaterial());
    EXPECT_FALSE(shapes.meshes[6]->GetMaterial());
    EXPECT_FALSE(shapes.meshes[7]->GetMaterial());
    EXPECT_NE(m_log.find(L"Texture dropped"), std::wstring::npos);
    EXPECT_NE(m_log.find(L"Material dropped"), std::wstring::npos);
}

TEST_F(VrmlConvert, UsesGiveIndependentCopies)
{
    const auto shapes = Convert(
        "DEF S Shape { appearance Appearance { material Material {} texture ImageTexture { "
        "url \"t.png\" } } geometry IndexedFaceSet { " +
        std::string(kTriangle) + " } } USE S USE S");
    // The definition and both uses name one parsed node, yet each occurrence gets its own mesh
    // data, material and texture, so changing one shape can't alter the others.
    ASSERT_EQ(shapes.meshes.size(), 3u);
    EXPECT_NE(shapes.meshes[0]->GetPrimitive(), shapes.meshes[1]->GetPrimitive());
    EXPECT_NE(shapes.meshes[0]->GetMaterial(), shapes.meshes[2]->GetMaterial());
    EXPECT_NE(shapes.meshes[1]->GetTexture(), shapes.meshes[2]->GetTexture());
}

TEST_F(VrmlConvert, DoublingIsRefusedBeforeAnythingIsMade)
{
    // Each level uses the one below it twice, so L40 alone stands for 2 to the power 40 shapes,
    // about a million million. The text stays short and the import succeeds because a use only
    // refers to its definition.
    std::string text = "DEF L0 " + FaceShape(kTriangle);
    for (int k = 1; k <= 40; ++k)
        text += "DEF L" + std::to_string(k) + " Group { children [ USE L" + std::to_string(k - 1) + " USE L" +
                std::to_string(k - 1) + " ] }\n";
    ASSERT_TRUE(VrmlTest::ImportText(m_importer, m_tmp.Path(), text));
    // Both counts are taken before the conversion, so that the checks at the end can show that a
    // refusal leaves nothing behind in the model.
    const size_t registered = m_model->GetRegisteredCount();
    const size_t children = m_model->GetRootInstance()->GetChildAssembly()->GetChildInstances().size();
    const auto start = std::chrono::steady_clock::now();
    VRMLToKyModelConverter converter;
    try {
        converter.Convert(&m_importer, m_model);
        // Reached only if no exception came; without it a conversion that went through would pass
        // this block unnoticed.
        ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "vrml scene too large");
    }
    // The limit has to be found without walking all the copies; otherwise the test would not end
    // in any useful time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(m_model->GetRegisteredCount(), registered);
    EXPECT_EQ(m_model->GetRootInstance()->GetChildAssembly()->GetChildInstances().size(), children);
}

// The committed fixtures, plain and gzipped: each converts to the counts its "# expect:" line notes.
TEST_F(VrmlConvert, FixturesGiveTheirCounts)
{
    const auto folder = KyTest::SourceDir() / "core/exchange/tests/vrml";
    size_t fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wrl") continue;
        ++fixtures;
        const std::string text = VrmlTest::ReadFile(entry.path());
        // A fixture without the note stops the test, so a new file can't be added without its
        // expected counts.
        const auto noted = text.find("# expect: ");
        ASSERT_NE(noted, std::string::npos) << entry.path();
        unsigned long m[5] = {};
        ASSERT_EQ(std::sscanf(text.c_str() + noted, "# expect: meshes=%lu triangles=%lu polylines=%lu pointsets=%lu",
                              &m[1], &m[2], &m[3], &m[4]),
                  4)
            << entry.path();
        // The packed copy goes to the temporary folder, which keeps the source folder unchanged.
        const auto packed = m_tmp / (entry.path().stem().string() + ".wrz");
        ASSERT_TRUE(Ky::GZipCompress(entry.path().string(), packed.string(), 6));
        for (const auto& path : {entry.path(), packed}) {
            SCOPED_TRACE(path.string());
            VrmlTest::CountingObserver observer;
            // The same importer reads file after file, so each import has to replace the previous
            // scene; leftovers would raise the counts.
            ASSERT_TRUE(m_importer.Import(path.string().c_str(), observer)) << m_importer.GetErrLog();
            const auto shapes = ConvertImported();
            EXPECT_EQ(shapes.meshes.size(), m[1]);
            EXPECT_EQ(shapes.triangles, m[2]);
            EXPECT_EQ(shapes.polylines.size(), m[3]);
            EXPECT_EQ(shapes.pointSets.size(), m[4]);
            if (entry.path().stem() == "japanese-texture") {
                const auto* texture = dynamic_cast<KymFileTexture*>(shapes.meshes.at(0)->GetTexture().get());
                ASSERT_TRUE(texture);
                // The texture path follows the folder of the file that was read, so the expected
                // folder differs between the plain and the packed copy.
                EXPECT_EQ(texture->GetTextureFilePath(),
                          path.parent_path().wstring() + L"/\u30C6\u30AF\u30B9\u30C1\u30E3/\u6728\u76EE.png");
                EXPECT_EQ(shapes.meshes[0]->GetPrimitive()->GetTextureUVArray()->size(), 4u);
            }
            if (entry.path().stem() == "nested-transforms") {
                // As in the transform test, vertex 2 of a mesh is the first point of its triangle
                // and vertex 0 the second.
                ExpectPoint(Points(shapes.meshes.at(0))[2], 1, 1, 0);
                ExpectPoint(Points(shapes.meshes.at(1))[0], 3, 0, 0);
            }
        }
    }
    // Guards against a folder with no fixtures, where the loop would check nothing and the test
    // would still pass.
    EXPECT_GE(fixtures, 7u);
}

}  // namespace
