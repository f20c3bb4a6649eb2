// The VRML writer: the exact text of a mesh, the instance levels, shared arrays, lines, points, textures and
// their PNG files, paths, compression, and failures that keep the old file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atlimage.h>

#include "VrmlTestSupport.h"
#include "kyexchange/VRMLExporter.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymTexture.h"

namespace {

using namespace Ky;
using boost::intrusive_ptr;

// Reaches the protected path helpers.
class PathExporter : public VRMLExporter {
public:
    using VRMLExporter::GetRelPath;
    using VRMLExporter::QuartPath;
};

// One triangle with a single normal and one normal index for the whole face, which the expected
// text shows as normalPerVertex FALSE. Each call builds new arrays, so two meshes made here share
// nothing.
intrusive_ptr<KyaMesh> ExampleMesh()
{
    intrusive_ptr<KyaMesh> mesh(new KyaMesh);
    mesh->SetVertexArray(std::make_shared<KyaMesh::VertexArray>(KyaMesh::VertexArray{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    mesh->SetNormalArray(std::make_shared<KyaMesh::NormalArray>(KyaMesh::NormalArray{{0, 0, 1}}));
    mesh->SetNormalIndexArray(std::make_shared<KyaMesh::IndexArray>(std::vector<size_t>{0}));
    mesh->SetVertexIndexArray(std::make_shared<KyaMesh::TriangleArray>(KyaMesh::TriangleArray{{{0, 1, 2}}}));
    mesh->SetCreaseAngle(0.5);
    return mesh;
}

// Lines of tab-counted text, each ending CR LF.
std::string TabLines(std::initializer_list<std::pair<int, const char*>> lines)
{
    std::string text;
    // {2, "0 0 0,"} becomes two tabs, the text and CR LF. The parentheses in std::string(tabs,
    // '\t') matter: braces would make a string of two characters.
    for (const auto& [tabs, line] : lines) text += std::string(tabs, '\t') + line + "\r\n";
    return text;
}

// The empty line belongs to it; an export with nothing visible to write consists of just this
// text.
const std::string kHeader = "#VRML V2.0 utf8\r\n\r\n";

// GoogleTest builds a new fixture for each test, so every test starts with its own model and
// exporter. Within one test the exporter is used again, which lets a test see whether anything is
// carried over from one export to the next.
class VrmlWriter : public KyTest::TempDirTest {
protected:
    intrusive_ptr<KymInstance> Instance() { return m_model->Create<KymInstance>(); }
    // Puts the shapes into a new body in the order given, which is the order the expected texts
    // rely on. To place one body under two instances, a test passes on the child body of an
    // existing instance instead.
    intrusive_ptr<KymInstance> BodyInstance(std::initializer_list<intrusive_ptr<KymShape>> shapes)
    {
        auto body = m_model->Create<KymBody>();
        for (const auto& s : shapes) body->AddShape(s);
        auto instance = Instance();
        instance->SetChildBody(body);
        return instance;
    }
    // Wraps the primitive in a new shape, so a texture set on one result does not touch another.
    intrusive_ptr<KymMesh> MeshShape(intrusive_ptr<KyaMesh> primitive)
    {
        auto mesh = m_model->Create<KymMesh>();
        mesh->SetPrimitive(primitive);
        return mesh;
    }
    std::string Export(const intrusive_ptr<KymInstance>& instance, const std::string& name = "out.wrl",
                       const wchar_t* textureDir = nullptr)
    {
        const auto path = m_tmp / name;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed export the text read back is whatever is at the path, or
        // empty if there is no file.
        EXPECT_TRUE(m_exporter.Export(intrusive_ptr<const KymInstance>(instance), path.wstring().c_str(), textureDir));
        // The raw bytes come back, so line ends and compressed content can be compared exactly.
        return VrmlTest::ReadFile(path);
    }
    intrusive_ptr<KymModel> m_model = KymModel::CreateModel();
    VRMLExporter m_exporter;
};

TEST_F(VrmlWriter, ExampleMeshGivesExactlyItsText)
{
    // The arrays are defined first and the Shape refers to them with USE. Entries are parted by
    // commas with none after the last, and -1 closes the face. The test sets no colour or
    // material, so the Material values are the ones a mesh gets by default.
    const std::string expected = kHeader + TabLines({
                                               {0, "DEF Coord_0 Coordinate {"},
                                               {1, "point ["},
                                               {2, "0 0 0,"},
                                               {2, "1 0 0,"},
                                               {2, "0 1 0"},
                                               {1, "]"},
                                               {0, "}"},
                                               {0, "DEF Normal_0 Normal {"},
                                               {1, "vector ["},
                                               {2, "0 0 1"},
                                               {1, "]"},
                                               {0, "}"},
                                               {0, "Shape {"},
                                               {1, "appearance Appearance {"},
                                               {2, "material Material {"},
                                               {3, "diffuseColor 0.462745 0.368627 0.0862745"},
                                               {3, "specularColor 0.509804 0.509804 0.509804"},
                                               {3, "emissiveColor 0 0 0"},
                                               {3, "shininess 0.37"},
                                               {3, "transparency 0"},
                                               {2, "}"},
                                               {1, "}"},
                                               {1, "geometry IndexedFaceSet {"},
                                               {2, "solid FALSE"},
                                               {2, "coord USE Coord_0"},
                                               {2, "normal USE Normal_0"},
                                               {2, "coordIndex ["},
                                               {3, "0,1,2,-1"},
                                               {2, "]"},
                                               {2, "creaseAngle 0.5"},
                                               {2, "normalPerVertex FALSE"},
                                               {2, "normalIndex ["},
                                               {3, "0"},
                                               {2, "]"},
                                               {1, "}"},
                                               {0, "}"},
                                           });
    EXPECT_EQ(Export(BodyInstance({MeshShape(ExampleMesh())})), expected);
}

TEST_F(VrmlWriter, InstanceLevels)
{
    // An invisible root is no error: the export succeeds and leaves the header alone.
    auto invisible = Instance();
    invisible->SetVisible(false);
    invisible->SetChildBody(m_model->Create<KymBody>());
    EXPECT_EQ(Export(invisible), kHeader);

    // Unlike an invisible instance, a visible one with an empty assembly still writes its Group,
    // with an empty children list.
    auto empty = Instance();
    empty->SetChildAssembly(m_model->Create<KymAssembly>());
    EXPECT_EQ(Export(empty), kHeader + TabLines({{0, "Group {"}, {1, "children ["}, {1, "]"}, {0, "}"}}));

    // A body under two instances is written twice with new ids; an invisible sibling leaves nothing.
    auto shared = BodyInstance({MeshShape(ExampleMesh())});
    // Refers to the same body object as the first instance and not to a copy, so this shows that
    // nothing is shared between instances in the written text.
    auto twice = Instance();
    twice->SetChildBody(shared->GetChildBody());
    auto hidden = BodyInstance({MeshShape(ExampleMesh())});
    hidden->SetVisible(false);
    auto root = Instance();
    root->SetChildAssembly(m_model->Create<KymAssembly>());
    // The hidden instance stands between the two visible ones on purpose of the numbering: had it
    // used up an id, the last would be Coord_2 and not Coord_1.
    for (const auto& child : {shared, hidden, twice}) root->GetChildAssembly()->AddChildInstance(child, false);
    const std::string text = Export(root);
    // These searches look for part of a line, so a line with more tabs in front matches as well;
    // they set the least depth, not the exact one.
    EXPECT_NE(text.find("\t\tDEF Coord_0 Coordinate {\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tDEF Coord_1 Coordinate {\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Coord_2"), std::string::npos);
    EXPECT_NE(text.find("\t\t\tcoord USE Coord_1\r\n"), std::string::npos);
    // The last 7 characters are a tab, the bracket, CR LF, the brace and CR LF: the end of the
    // children list and of the Group.
    EXPECT_EQ(text.substr(text.size() - 7), "\t]\r\n}\r\n");
    // A second export starts its ids again.
    EXPECT_EQ(Export(root), text);
}

TEST_F(VrmlWriter, PolylinesPointSetsAndEmptyMeshes)
{
    auto line = m_model->Create<KymPolyline>();
    line->SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    line->SetColor(ON_Color(255, 0, 0));
    // Has no points and no colour. It is still written, with an empty point list and an index list
    // that holds just the closing -1.
    auto none = m_model->Create<KymPolyline>();
    auto points = m_model->Create<KymPointSet>();
    // Chosen for the number format of six significant digits: 1234567 is written as 1.23457e+06
    // and 0.00001 as 1e-05.
    points->SetPoints({{0.5f, 0, 0}, {1234567.0f, 0.00001f, 0}});
    // Colour channels are divided by 255: 204 gives 0.8 and 130 gives 0.509804.
    points->SetColors({ON_Color(204, 130, 0), ON_Color(0, 0, 255)});
    // An index array without triangles and no vertices at all. The expected text ends with the
    // point set, so such a mesh leaves no Coordinate and no Shape behind.
    intrusive_ptr<KyaMesh> empty(new KyaMesh);
    empty->SetVertexIndexArray(std::make_shared<KyaMesh::TriangleArray>());
    const std::string text = Export(BodyInstance({line, none, points, MeshShape(empty)}));
    // Coord numbers run on across lines and points, while Color has its own count from 0. The
    // line's red appears as emissiveColor; the point set has its colours in a Color node and gets
    // no appearance.
    const std::string expected = kHeader + TabLines({
                                               {0, "DEF Coord_0 Coordinate {"},
                                               {1, "point ["},
                                               {2, "0 0 0,"},
                                               {2, "1 0 0,"},
                                               {2, "1 2 0"},
                                               {1, "]"},
                                               {0, "}"},
                                               {0, "Shape {"},
                                               {1, "appearance Appearance {"},
                                               {2, "material Material {"},
                                               {3, "diffuseColor 0.8 0.8 0.8"},
                                               {3, "specularColor 0 0 0"},
                                               {3, "emissiveColor 1 0 0"},
                                               {3, "shininess 0.8"},
                                               {3, "transparency 0"},
                                               {2, "}"},
                                               {1, "}"},
                                               {1, "geometry IndexedLineSet {"},
                                               {2, "coord USE Coord_0"},
                                               {2, "coordIndex ["},
                                               {3, "0 1 2 -1"},
                                               {2, "]"},
                                               {1, "}"},
                                               {0, "}"},
                                               {0, "DEF Coord_1 Coordinate {"},
                                               {1, "point ["},
                                               {1, "]"},
                                               {0, "}"},
                                               {0, "Shape {"},
                                               {1, "appearance Appearance {"},
                                               {2, "material Material {"},
                                               {3, "diffuseColor 0.8 0.8 0.8"},
                                               {3, "specularColor 0 0 0"},
                                               {3, "emissiveColor 0 1 0"},
                                               {3, "shininess 0.8"},
                                               {3, "transparency 0"},
                                               {2, "}"},
                                               {1, "}"},
                                               {1, "geometry IndexedLineSet {"},
                                               {2, "coord USE Coord_1"},
                                               {2, "coordIndex ["},
                                               {3, "-1"},
                                               {2, "]"},
                                               {1, "}"},
                                               {0, "}"},
                                               {0, "DEF Coord_2 Coordinate {"},
                                               {1, "point ["},
                                               {2, "0.5 0 0,"},
                                               {2, "1.23457e+06 1e-05 0"},
                                               {1, "]"},
                                               {0, "}"},
                                               {0, "DEF Color_0 Color {"},
                                               {1, "color ["},
                                               {2, "0.8 0.509804 0,"},
                                               {2, "0 0 1"},
                                               {1, "]"},
                                               {0, "}"},
                                               {0, "Shape {"},
                                               {1, "geometry PointSet {"},
                                               {2, "coord USE Coord_2"},
                                               {2, "color USE Color_0"},
                                               {1, "}"},
                                               {0, "}"},
                                           });
    EXPECT_EQ(text, expected);
}

std::shared_ptr<ATL::CImage> SmallImage()
{
    auto image = std::make_shared<ATL::CImage>();
    image->Create(3, 2, 24);
    // No two pixels are alike: red is 0, 40 or 80 by column and green 0 or 100 by row, so the
    // pixel at (2, 1) is (80, 100, 7). A mirrored or flipped picture, or one with its channels
    // exchanged, would not compare equal.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image->SetPixelRGB(x, y, static_cast<BYTE>(40 * x), static_cast<BYTE>(100 * y), 7);
    return image;
}

TEST_F(VrmlWriter, TexturesAreSavedOnceAndReferredToRelatively)
{
    auto memory = m_model->Create<KymMemTexture>();
    memory->SetImage(SmallImage());
    auto absent = m_model->Create<KymFileTexture>();
    // Nothing creates this file, so there is no image to copy into the texture folder.
    absent->SetTextureFilePath((m_tmp / "missing.png").wstring());
    auto first = MeshShape(ExampleMesh());
    first->SetTexture(memory);
    auto second = MeshShape(ExampleMesh());
    // The same texture object as on the first mesh, which must lead to one file and two
    // references.
    second->SetTexture(memory);
    auto third = MeshShape(ExampleMesh());
    third->SetTexture(absent);
    // The folder is not made here; the export has to create it.
    const auto texDir = (m_tmp / "tex").wstring();
    const std::string text = Export(BodyInstance({first, second, third}), "out.wrl", texDir.c_str());
    // The memory texture is saved once as number 1; the unreadable one gets no texture field.
    size_t uses = 0;
    // ++at steps past the start of a match so that the next search does not find it again. The
    // name is relative to the folder of out.wrl, not the full path that was passed in.
    for (size_t at = 0; (at = text.find("\t\t\t\t\"tex/00000001.png\"\r\n", at)) != std::string::npos; ++at) ++uses;
    EXPECT_EQ(uses, 2u);
    EXPECT_EQ(text.find("00000002"), std::string::npos);
    size_t textures = 0;
    for (size_t at = 0; (at = text.find("ImageTexture", at)) != std::string::npos; ++at) ++textures;
    // Three meshes but two nodes: the one whose file is missing is written without a texture, and
    // the export still succeeds.
    EXPECT_EQ(textures, 2u);
    // The {} is a default-made iterator, which marks the end of the listing. A count of 1 also
    // rules out a second copy or a leftover temporary file.
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(m_tmp / "tex"), {}, [](auto&) { return true; }), 1);
    ATL::CImage back;
    ASSERT_EQ(back.Load((m_tmp / "tex/00000001.png").wstring().c_str()), S_OK);
    const auto original = SmallImage();
    // The sizes are asserted first, since the loop reads pixels by the original's width and
    // height.
    ASSERT_EQ(back.GetWidth(), 3);
    ASSERT_EQ(back.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back.GetPixel(x, y), original->GetPixel(x, y)) << x << "," << y;

    // Without a texture folder a file texture is referred to by its own file, any other not at all.
    auto file = m_model->Create<KymFileTexture>();
    // The name holds a quote and a backslash, both ordinary characters in a file name on this
    // platform. Nothing creates the file, so the reference comes from the path alone.
    file->SetTextureFilePath((m_tmp / "img/wo\"od\\1.jpg").wstring());
    auto withFile = MeshShape(ExampleMesh());
    withFile->SetTexture(file);
    auto withMemory = MeshShape(ExampleMesh());
    withMemory->SetTexture(memory);
    // The file goes into a folder that does not exist yet and has to be made. From sub the picture
    // lies one level up, hence the leading "../".
    const std::string plain = Export(BodyInstance({withFile, withMemory}), "sub/out.wrl");
    // In the written string the quote and the backslash each have a backslash in front.
    EXPECT_NE(plain.find("\t\t\t\t\"../img/wo\\\"od\\\\1.jpg\"\r\n"), std::string::npos);
    // The first and last matches are the same one, so there is a single ImageTexture: the memory
    // texture has no file to name and is left out.
    EXPECT_EQ(plain.find("ImageTexture"), plain.rfind("ImageTexture"));
}

TEST_F(VrmlWriter, PathsAndQuotes)
{
    PathExporter e;
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        bool file;
        const char* rel;
    };
    // The path starts from the folder that holds the first file: from /out/a/scene.wrl, one step
    // up and down again gives "../tex/". A folder keeps its closing slash, and the file's own
    // folder gives an empty string, not "./". The backslash is part of a name and no separator,
    // and the result is UTF-8: 6728 becomes E6 9C A8.
    const Case cases[] = {
        {L"/out/scene.wrl", L"/out/tex/", false, "tex/"},
        {L"/out/a/scene.wrl", L"/out/tex/", false, "../tex/"},
        {L"/out/scene.wrl", L"/out/", false, ""},
        {L"/out/scene.wrl", L"/img/wood.jpg", true, "../img/wood.jpg"},
        {L"/out/scene.wrl", L"/out/a\\b.jpg", true, "a\\b.jpg"},
        {L"/out/scene.wrl", L"/out/\u6728.png", true, "\xE6\x9C\xA8.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(e.GetRelPath(c.from, c.to, c.file), c.rel) << c.rel;
    std::string text;
    e.QuartPath(text);
    // An empty text stays empty and does not become a pair of quotes.
    EXPECT_EQ(text, "");
    text = "a\"b\\c";
    e.QuartPath(text);
    // The text is changed in place: the quote and the backslash inside are escaped, then the whole
    // is put in quotes.
    EXPECT_EQ(text, "\"a\\\"b\\\\c\"");
}

TEST_F(VrmlWriter, WrzIsCompressedWhateverTheCase)
{
    auto instance = BodyInstance({MeshShape(ExampleMesh())});
    // 1F 8B are the two bytes that begin gzip data.
    for (const char* name : {"a.WRZ", "b.Wrz", "c.wrz"})
        EXPECT_EQ(Export(instance, name).substr(0, 2), "\x1F\x8B") << name;
    // The extension has to match as a whole and in the last part of the path: "wrz2" does not
    // count, and neither does a folder named x.wrz above a file without an extension.
    for (const char* name : {"d.wrl", "e.wrz2", "x.wrz/scene"})
        EXPECT_EQ(Export(instance, name).substr(0, 5), "#VRML") << name;
    // Walks subfolders too, because x.wrz is one of them. No name with ".~" may be left once the
    // exports are done.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tmp.Path()))
        EXPECT_EQ(entry.path().string().find(".~"), std::string::npos) << entry.path();
}

TEST_F(VrmlWriter, FailuresKeepTheOldFile)
{
    const auto target = m_tmp / "keep.wrl";
    VrmlTest::WriteFile(target, "old content");
    // A model far larger than the file size the child may write.
    intrusive_ptr<KyaMesh> mesh(new KyaMesh);
    auto vertices = std::make_shared<KyaMesh::VertexArray>();
    // The text is at least 2 MB, as a line takes 10 bytes or more and there are 200000 of them.
    // The coordinates change from point to point, so that compression cannot fold them into one
    // repeated line.
    for (int k = 0; k < 200000; ++k) vertices->emplace_back(k * 0.5, k * 0.25, k);
    mesh->SetVertexArray(vertices);
    // One triangle is enough; the vertices alone make up the size.
    mesh->SetVertexIndexArray(std::make_shared<KyaMesh::TriangleArray>(KyaMesh::TriangleArray{{{0, 1, 2}}}));
    auto instance = BodyInstance({MeshShape(mesh)});
    for (const char* name : {"keep.wrl", "keep.wrz"}) {
        const auto path = m_tmp / name;
        VrmlTest::WriteFile(path, "old content");
        // The size limit applies to a whole process, and an ordinary process cannot raise a
        // lowered hard limit again. Set in a child, it leaves the test program and the tests that
        // follow untouched.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default this signal ends the process. With it ignored, a write beyond the limit
            // returns an error that the exporter can see and report.
            signal(SIGXFSZ, SIG_IGN);
            // 65536 bytes as soft and hard limit, far below the size of the model's text.
            rlimit limit{1 << 16, 1 << 16};
            setrlimit(RLIMIT_FSIZE, &limit);
            VRMLExporter exporter;
            const bool ok =
                exporter.Export(intrusive_ptr<const KymInstance>(instance), path.wstring().c_str(), nullptr);
            // Leaves at once, without exit handlers or destructors of static objects, so the child
            // does not go on into the rest of the test run. The code is 0 when the export failed,
            // as it should here.
            _exit(ok ? 1 : 0);
        }
        int status = 0;
        // Waiting comes first: the file may be judged only when the child is done with it.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by a signal has not reported a failure, so a crash does not pass for the
        // expected result.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << name << ": the export reported success";
        // The limit stops the export partway, so this holds only if the old file is left alone
        // until the new content is complete.
        EXPECT_EQ(VrmlTest::ReadFile(path), "old content") << name;
    }
    // Below a regular file no folder can be made.
    EXPECT_FALSE(
        m_exporter.Export(intrusive_ptr<const KymInstance>(instance), (target / "x.wrl").wstring().c_str(), nullptr));
    // The refused export used this file as if it were a folder; it must be neither replaced nor
    // emptied.
    EXPECT_EQ(VrmlTest::ReadFile(target), "old content");
}

}  // namespace
